// Behind the start-up prompt the main window shows every control in one
// font, whether the file told its font before the password or not.
#include "MainWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BackdropCase {
    const char* Name;
    bool Sealed;  // a sealed file tells nothing before its password
};

const BackdropCase kCases[] = {
    {"ClassicFile", false},
    {"SealedFile", true},
};

// The controls whose font differs from the window's.
void OtherFonts(const wxWindow* window, const wxFont& font, std::vector<std::string>& found)
{
    for (const wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) {
            continue;
        }
        const wxFont own = child->GetFont();
        if (own.GetPointSize() != font.GetPointSize() || own.GetFaceName() != font.GetFaceName()) {
            found.push_back(wxString::Format("%s %d: %s %d", child->GetClassInfo()->GetClassName(),
                                             child->GetId(), own.GetFaceName(), own.GetPointSize())
                                .utf8_string());
        }
        OtherFonts(child, font, found);
    }
}

class PromptBackdrop : public MainWindowTest, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(PromptBackdrop, ShowsOneFont)
{
    const DataFileSnapshot snapshot = Snapshot("pw", 3);
    if (GetParam().Sealed) {
        DataSession session(DataFile);
        session.StartNew();
        session.Write(snapshot);
    } else {
        WriteDataFile(snapshot);
    }
    std::vector<std::string> mixed;
    bool seen = false;
    gui::ModalScript script;
    script.Then([&](wxDialog* prompt) {
        gui::Pump(300);
        gui::Screenshot(std::string("behind-the-prompt-") + GetParam().Name);
        wxWindow* frame = prompt->GetParent();
        ASSERT_NE(frame, nullptr);
        seen = true;
        OtherFonts(frame, frame->GetFont(), mixed);
        EnterPassword("pw")(prompt);
    });
    StartAndWait(script);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(mixed.empty()) << ::testing::PrintToString(mixed);
}

INSTANTIATE_TEST_SUITE_P(Files, PromptBackdrop, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
