// The main window's one-time code row: shown only for a site with a code, and
// copied the way the password is.
#include "OneTimeCode.h"
#include "SiteListFixture.h"
#include "UiHelpers.h"

#include <wx/button.h>

#include <ctime>

namespace {

using gui::Find;

const char* const kSeed = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

class OneTimeCodeRow : public SiteListTest {
protected:
    // Site000 has a code, Site001 none, Site002 a key that cannot be read.
    DataFileSnapshot CodeSites(const char* erase = "15")
    {
        DataFileSnapshot s = Sites(3, erase);
        // The key sits on a line of its own below a note, so the row appears only if the key is
        // found past other text.
        s.Sites[0].AdditionalData = wxString("note\nTOTP: ") + kSeed;
        s.Sites[2].AdditionalData = "TOTP: 01!";
        return s;
    }
    static wxString CodeNow()
    {
        return CodeAt(*ReadOneTimeCodeKey(kSeed).Key, std::time(nullptr))->Code;
    }
};

TEST_F(OneTimeCodeRow, ShowsOnlyForASiteWithAReadableCode)
{
    Clavorium* frame = StartUnlocked(CodeSites());
    wxButton* code = Find<wxButton>(frame, ID_COPY_CODE);
    wxTextCtrl* seconds = Field(frame, ID_CODE_SECONDS);
    // Site001 has no code, so the window's size now is the measure for Site002 at the end: an
    // unreadable key must take no more room than none.
    gui::Select(List(frame), 1);
    gui::Pump(100);
    const wxSize without = frame->GetSize();
    EXPECT_FALSE(code->IsShown());
    EXPECT_FALSE(seconds->IsShown());

    gui::Select(List(frame), 0);
    gui::Pump(100);
    EXPECT_TRUE(code->IsShown());
    EXPECT_TRUE(seconds->IsShown());
    EXPECT_EQ(code->GetLabel(), "4. Copy one-&time code");
    EXPECT_EQ(AccessibleName(seconds), "Seconds the one-time code has left");
    long left = 0;
    ASSERT_TRUE(seconds->GetValue().ToLong(&left)) << seconds->GetValue();
    // A code with no seconds left has already given way to the next, so the range starts at 1 and
    // not 0.
    EXPECT_GE(left, 1);
    EXPECT_LE(left, 30);
    gui::Screenshot("main-one-time-code");

    gui::Select(List(frame), 2);
    gui::Pump(100);
    EXPECT_FALSE(code->IsShown());
    EXPECT_EQ(frame->GetSize(), without);
}

TEST_F(OneTimeCodeRow, CopiesTheCurrentCodeAndTheGreenBoxErasesIt)
{
    TicksByHand();
    // Two seconds until erasing, instead of the helper's 15, let two ticks end the countdown.
    Clavorium* frame = StartUnlocked(CodeSites("2"));
    gui::Select(List(frame), 0);
    const auto key = *ReadOneTimeCodeKey(kSeed).Key;
    gui::Click(Find<wxButton>(frame, ID_COPY_CODE));
    const wxString copied = ClipboardText();
    // The expected code is worked out from the fixture's clock, which moves by PassSeconds here,
    // so real time passing cannot bring in the next code between the copy and the check.
    EXPECT_EQ(copied, CodeAt(key, Clock->Now())->Code);
    EXPECT_EQ(copied.length(), 6u);
    EXPECT_EQ(Field(frame, ID_ERASE_COUNT)->GetValue(), "2");
    EXPECT_EQ(Field(frame, ID_CODE_SECONDS)->GetValue(),
              DecimalText(CodeAt(key, Clock->Now())->SecondsLeft));
    // Settings stays disabled while the copied code waits to be erased, and comes back once the
    // countdown is over.
    EXPECT_FALSE(Find<wxButton>(frame, ID_SETTINGS)->IsEnabled());
    PassSeconds(1);
    // The seconds of the code follow the clock.
    EXPECT_EQ(Field(frame, ID_CODE_SECONDS)->GetValue(),
              DecimalText(CodeAt(key, Clock->Now())->SecondsLeft));
    PassSeconds(1);
    ASSERT_EQ(frame->GetEraseCountdown(), 0);
    // The countdown has reached 0, but the clipboard is given up to two seconds to turn out empty.
    EXPECT_TRUE(gui::WaitUntil([&] { return ClipboardText().empty(); }, 2000));
    EXPECT_TRUE(Find<wxButton>(frame, ID_SETTINGS)->IsEnabled());
}

}  // namespace
