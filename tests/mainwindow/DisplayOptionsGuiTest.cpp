/*
 * Works the main window's display controls, namely the font button, the compact display, the
 * letter picker and the settings dialog, and compares what the window shows with what its database
 * holds. ExpectAnchored follows changes of size, because the window has to keep to the bottom
 * right corner of the screen whatever its size. Steps for modal dialogs are queued before the
 * click that opens them, since that click returns only when the dialog has ended. Tests that read
 * a count-down switch to ticks by hand before starting the window.
 */
#include "LetterSelector.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "SiteListView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using gui::Find;

class DisplayOptions : public MainWindowTest {
protected:
    static void ExpectAnchored(Clavorium* frame)
    {
        // The window manager carries out moves and resizes later, so the rectangle is settled only
        // after the loop has run.
        gui::Pump(200);
        const wxRect area = wxDisplay(0u).GetClientArea();
        // GetRight is the last column inside the window, hence the one added: on an area 1920 wide
        // it must be 1919. The same holds for the bottom edge.
        EXPECT_EQ(frame->GetRect().GetRight() + 1, area.width);
        EXPECT_EQ(frame->GetRect().GetBottom() + 1, area.height);
    }

    // Clicks a letter cell of the open picker as the mouse would.
    static gui::ModalScript::Action ClickLetter(int column, int row)
    {
        return [column, row](wxDialog* picker) {
            wxWindow* panel = picker->GetChildren().front();
            wxMouseEvent release(wxEVT_LEFT_UP);
            release.SetEventObject(panel);
            // The cells are 20 pixels square and the 10 aims at the middle of one. Nine letters
            // make a row, counted from A at 0: column 3 of row 1 is letter 12, M, clicked at 70,
            // 30.
            release.m_x = column * 20 + 10;
            release.m_y = row * 20 + 10;
            panel->GetEventHandler()->ProcessEvent(release);
            // A picker that the click did not close is ended here, or the test would wait for it
            // for good.
            if (picker->IsModal()) {
                picker->EndModal(wxID_CANCEL);
            }
        };
    }
};

TEST_F(DisplayOptions, TheFontGrowsByAPointPerClickAndIsKept)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    auto* larger = Find<wxWindow>(frame, ID_FONT_LARGER);
    // Five clicks of one point each take the size from 11 to 16.
    for (int i = 0; i < 5; ++i) {
        gui::Click(larger);
    }
    EXPECT_EQ(frame->Database().ReadParameters()->FontSize, "16");
    ExpectAnchored(frame);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBack().Header.FontSize, 16);

    // The second start reads the size from the file, so the controls below, taken from different
    // parts of the window, show that it is applied on loading and not only on a click.
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* again = StartAndWait(script);
    ASSERT_TRUE(again->StartupFinished());
    for (int id :
         {ID_SITE_LIST, ID_LOGIN_ID_FIELD, ID_KEEP_OPEN, ID_COPY_PASSWORD, ID_QUIT, ID_ADD}) {
        EXPECT_EQ(Find<wxWindow>(again, id)->GetFont().GetPointSize(), 16) << id;
    }
    EXPECT_EQ(Find<wxWindow>(again, ID_LOGIN_ID_FIELD)->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    ExpectAnchored(again);
}

TEST_F(DisplayOptions, TheFontStopsAtItsBounds)
{
    DataFileSnapshot s = Snapshot("pw", 1);
    s.Parameters.FontSize = "40";  // brought to the largest size when loaded
    Clavorium* frame = StartUnlocked(s);
    EXPECT_EQ(Find<wxWindow>(frame, ID_QUIT)->GetFont().GetPointSize(), 32);
    // The size is already at 32, so a further click must change nothing.
    gui::Click(Find<wxWindow>(frame, ID_FONT_LARGER));
    EXPECT_EQ(Find<wxWindow>(frame, ID_QUIT)->GetFont().GetPointSize(), 32);
}

TEST_F(DisplayOptions, TheConnectLinkShrinksTheWindowUntilFullDisplay)
{
    DataFileSnapshot s = Snapshot("pw", 2);
    for (auto& site : s.Sites) {
        // Without an address the link has no page to hand to a browser, and the click is left with
        // its effect on the window.
        site.SiteUrl.clear();
    }
    // Has to precede the start, or real seconds could disturb the exact counts checked at the end.
    TicksByHand();
    Clavorium* frame = StartUnlocked(s);
    gui::Select(Find<SiteListView>(frame, ID_SITE_LIST), 0);
    const wxSize full = frame->GetSize();
    gui::Click(Find<wxHyperlinkCtrl>(frame, ID_CONNECT_LINK));
    EXPECT_FALSE(Find<wxWindow>(frame, ID_SITE_LIST)->IsShown());
    EXPECT_FALSE(Find<wxWindow>(frame, ID_ADD)->IsShown());
    EXPECT_TRUE(Find<wxWindow>(frame, ID_FULL_DISPLAY)->IsShown());
    EXPECT_TRUE(Find<wxWindow>(frame, ID_LOGIN_ID_FIELD)->IsShown());
    EXPECT_LT(frame->GetSize().y, full.y);
    // Nothing hidden keeps its room: the steps start at the window's top left.
    const wxPoint loginId = Find<wxWindow>(frame, ID_LOGIN_ID_FIELD)->GetPosition();
    EXPECT_LT(loginId.y, 30);
    EXPECT_LT(Find<wxWindow>(frame, ID_ACTIONS_PANEL)->GetParent()->GetPosition().x, 30);
    ExpectAnchored(frame);
    gui::Screenshot("compact-display");

    // One tick first moves the count to 119; without it, the 120 after the click would not show
    // that returning to the full display restarts the red box.
    PassSeconds(1);
    ASSERT_EQ(frame->GetShutdownCountdown(), 119);
    gui::Click(Find<wxWindow>(frame, ID_FULL_DISPLAY));
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);
    EXPECT_TRUE(Find<wxWindow>(frame, ID_SITE_LIST)->IsShown());
    EXPECT_FALSE(Find<wxWindow>(frame, ID_FULL_DISPLAY)->IsShown());
    ExpectAnchored(frame);
}

TEST_F(DisplayOptions, ALetterJumpsBelowTheSection)
{
    DataFileSnapshot s = Snapshot("pw", 0);
    // Neither sorted nor in one case, so the position of M below depends on the list's own
    // ordering.
    for (const char* name : {"Alpha", "Mail", "Zeta", "map", "Bank"}) {
        s.Sites.push_back({name, "", "ann", "x", "2026-01-01T00:00:00", "EmptyData", 0});
    }
    for (int i = 0; i < 40; ++i) {
        s.Sites.push_back({wxString::Format("Nx%02d", i), "", "", "", "t", "EmptyData", 0});
    }
    s.Sites[1].AccessCount = 20;  // Mail heads the list above the separator
    Clavorium* frame = StartUnlocked(s);
    auto* list = Find<SiteListView>(frame, ID_SITE_LIST);
    ASSERT_EQ(list->GetString(0), "Mail");

    gui::ModalScript script;
    script.Then(ClickLetter(3, 1));  // M
    gui::Click(Find<wxWindow>(frame, ID_LETTERS));
    // Line 4: below the section, its separator, Alpha and Bank.
    // GTK counts the line above as the top one while a pixel of it shows.
    EXPECT_TRUE(gui::WaitUntil([&] { return list->GetTopLine() >= 3; }, 2000));
    EXPECT_LE(list->GetTopLine(), 4);
    // The jump only scrolls. A selection would also have counted as an access, which the next
    // check looks for in the database.
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(frame->Database().ReadSite("Alpha")->AccessCount, 0);  // nothing was selected

    // Column 4 of row 2 is letter 22, W. No site begins with it, so a message box follows the
    // picker and needs an answer of its own. The jump to M showed none, which is why one message
    // is expected in total.
    script.Then(ClickLetter(4, 2)).Answer(wxID_OK);  // W: no site
    gui::Click(Find<wxWindow>(frame, ID_LETTERS));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text, "No items");
}

// The settings dialog ended by OK or Cancel, seen from the main window.
struct SettingsEnd {
    const char* Name;
    int Button;
    // What the red box must show right after the dialog has closed; the stored delay is compared
    // with the same number.
    int Shutdown;  // the running values afterwards
    int Erase;
    const char* StoredFlag;
};

void PrintTo(const SettingsEnd& c, std::ostream* out)
{
    *out << c.Name;
}

class SettingsFromTheMainWindow : public DisplayOptions,
                                  public ::testing::WithParamInterface<SettingsEnd> {};

TEST_P(SettingsFromTheMainWindow, TakesTheValuesOnOkAndRestartsTheRedBoxEitherWay)
{
    const SettingsEnd& c = GetParam();
    TicksByHand();
    Clavorium* frame = StartUnlocked(Snapshot("pw", 1));
    PassSeconds(1);  // the red box has moved
    ASSERT_EQ(frame->GetShutdownCountdown(), 119);
    gui::ModalScript script;
    script.Then([&c](wxDialog* d) {
        gui::Type(Find<wxTextCtrl>(d, ID_SETTINGS_SHUTDOWN), "300");
        gui::Type(Find<wxTextCtrl>(d, ID_SETTINGS_ERASE), "20");
        // Clicked in both cases, so Cancel has three edits to discard: the two delays and this
        // flag.
        gui::Click(Find<wxCheckBox>(d, ID_SETTINGS_HIDE_MESSAGE));
        gui::Screenshot("settings");
        gui::Click(Find<wxWindow>(d, c.Button));
    });
    gui::Click(Find<wxWindow>(frame, ID_SETTINGS));
    // The count stood at 119. OK starts it from the new 300, while Cancel still restarts it, from
    // the old 120, so 119 would be wrong in both cases.
    EXPECT_EQ(frame->GetShutdownCountdown(), c.Shutdown);
    EXPECT_EQ(Find<wxTextCtrl>(frame, ID_SHUTDOWN_COUNT)->GetValue(),
              wxString::Format("%d", c.Shutdown));
    const auto p = frame->Database().ReadParameters();
    // The database keeps the delays as text, so they are parsed before the comparison.
    EXPECT_EQ(ParseDecimal(p->SecondsToShutApplication), c.Shutdown);
    EXPECT_EQ(ParseDecimal(p->SecondsToErasePassword), c.Erase);
    EXPECT_EQ(p->DisplayPasswordMessage, c.StoredFlag);
    PassSeconds(1);
    EXPECT_EQ(frame->GetShutdownCountdown(), c.Shutdown - 1);

    // The erase delay in use is the one the green box starts from.
    gui::Select(Find<SiteListView>(frame, ID_SITE_LIST), 0);
    gui::Click(Find<wxWindow>(frame, ID_COPY_PASSWORD));
    EXPECT_EQ(frame->GetEraseCountdown(), c.Erase);
    // Copying a password also sets the red box to ten seconds more than the green one, so the
    // erase comes due before the program closes: 20 gives 30 after OK, and 15 gives 25 after
    // Cancel.
    EXPECT_EQ(frame->GetShutdownCountdown(), c.Erase + 10);
}

// The Cancel row repeats the values in force before the dialog opened, 120 and 15 with the message
// still on.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsFromTheMainWindow,
                         ::testing::Values(SettingsEnd{"Ok", wxID_OK, 300, 20, "NonAfficher"},
                                           SettingsEnd{"Cancel", wxID_CANCEL, 120, 15,
                                                       "OuiAfficher"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
