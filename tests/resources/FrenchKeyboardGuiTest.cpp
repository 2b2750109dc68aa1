// Every window in French keeps a mnemonic of its own on each button and label.
#include "ClipboardErased.h"
#include "GuestFile.h"
#include "KeyboardWalk.h"
#include "LoginIds.h"
#include "MainWindowFixture.h"
#include "PasswordCheckUp.h"
#include "SampleSettings.h"
#include "SyncReport.h"
#include "WebSite.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using gui::Find;

// Starts the program with a French environment and puts the variables back afterwards, since they
// belong to the whole test process and not to one test.
class FrenchMnemonics : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            wxString value;
            // Values in braces are evaluated from left to right, so wxGetEnv has filled value
            // before it is copied into the third member.
            Saved.push_back({name, wxGetEnv(name, &value), value});
        }
        // gettext prefers LANGUAGE to LC_ALL, so a value left there could choose another language.
        wxUnsetEnv("LANGUAGE");
        wxUnsetEnv("LC_MESSAGES");
        wxSetEnv("LC_ALL", "fr_FR.UTF-8");
        wxSetEnv("LANG", "fr_FR.UTF-8");
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        for (const auto& saved : Saved) {
            // A variable that was not set is removed again instead of being set to an empty text,
            // which is a different state.
            saved.Had ? wxSetEnv(saved.Name, saved.Value) : wxUnsetEnv(saved.Name);
        }
    }

    // The mnemonic problems of dialog, once it is on screen.
    static std::vector<std::string> ProblemsOf(wxDialog& dialog)
    {
        // Replaced once the dialog is examined. If it never appears, this entry remains and the
        // caller's check for an empty list fails.
        std::vector<std::string> problems{"not opened"};
        gui::ModalScript script;
        // Must be registered before ShowModal, which blocks: the step runs while the dialog is
        // open, and EndModal lets the call return.
        script.Then([&](wxDialog* d) {
            problems = keys::MnemonicProblems(d);
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        dialog.ShowModal();
        return problems;
    }

    struct SavedVariable {
        wxString Name;
        bool Had;
        wxString Value;
    };
    std::vector<SavedVariable> Saved;
};

TEST_F(FrenchMnemonics, EveryWindowHasUniqueMnemonics)
{
    DataFileSnapshot s = Snapshot("pw", 44);
    s.Sites[0].AdditionalData = "TOTP: GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    WriteDataFile(s);
    Clavorium* frame = nullptr;
    {
        // Answers the password prompt that appears while the frame starts, so it has to exist
        // before the frame does.
        gui::ModalScript script;
        script.Then(EnterPassword("pw"));
        // The program as built, so it finds its catalogue beside itself.
        frame = new Clavorium("Clavorium", wxSize(600, 500), {CLAVORIUM_PROGRAM, UpdateServer{}});
        Started.push_back(frame);
        ASSERT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
    }
    // Proves that the French catalogue was loaded. Without this check the test could pass on the
    // English texts.
    ASSERT_EQ(Find<wxButton>(frame, ID_HELP)->GetLabelText(), "Aide");
    gui::Select(Find<wxWindow>(frame, ID_SITE_LIST), 0);
    gui::Pump(100);
    const auto mainProblems = keys::MnemonicProblems(frame);
    EXPECT_TRUE(mainProblems.empty()) << ::testing::PrintToString(mainProblems);

    // The dialogs receive pointers to these lists, so they are declared outside the lambdas and
    // outlive each dialog.
    std::vector<wxString> known{"ann"};
    std::vector<wxString> names{"Banque", "Cinéma"};
    std::vector<wxString> deleted;
    // Pairs a name for the failure text with a function that builds, fills and shows one window.
    // Nothing is created until the loop below calls it, and the dialog is gone when the function
    // returns, so one window is open beside the main one at a time.
    const std::vector<std::pair<const char*, std::function<std::vector<std::string>()>>> windows = {
        {"website",
         [&] {
             WebSiteDTX dtx;
             dtx.Database = &frame->Database();
             dtx.KnownLoginIds = &known;
             WebSite dialog(frame);
             dialog.SetData(dtx);
             return ProblemsOf(dialog);
         }},
        {"settings",
         [&] {
             Settings dialog(frame);
             dialog.SetDTX(SampleSettings(frame->Database()));
             return ProblemsOf(dialog);
         }},
        {"login ids",
         [&] {
             LoginIdsDTX dtx;
             dtx.Database = &frame->Database();
             dtx.KnownLoginIds = &known;
             LoginIds dialog(frame);
             dialog.SetDTX(dtx);
             return ProblemsOf(dialog);
         }},
        {"sync folder",
         [&] {
             GuestFile dialog(frame);
             return ProblemsOf(dialog);
         }},
        {"sync report",
         [&] {
             SyncReportDTX dtx;
             dtx.Database = &frame->Database();
             dtx.AddedSites = &names;
             dtx.ModifiedSites = &names;
             dtx.LocalOnlySites = &names;
             dtx.DeletedSites = &deleted;
             SyncReport dialog(frame);
             dialog.SetDTX(dtx);
             return ProblemsOf(dialog);
         }},
        {"erase notice",
         [&] {
             ClipboardErasedDTX dtx;
             ClipboardErased dialog(frame);
             dialog.SetDTX(dtx);
             return ProblemsOf(dialog);
         }},
        {"check-up",
         [&] {
             PasswordCheckUpDTX dtx;
             dtx.Database = &frame->Database();
             PasswordCheckUp dialog(frame);
             dialog.SetData(dtx);
             return ProblemsOf(dialog);
         }},
        {"password prompt",
         [&] {
             AppPasswordDTX dtx;
             dtx.Mode = AppPasswordDTX::StartupMode;
             // The same password as the data file has, though the script closes the prompt without
             // typing one.
             dtx.StoredPassword = "pw";
             AppPassword dialog(frame);
             dialog.SetDTX(dtx);
             return ProblemsOf(dialog);
         }},
    };
    for (const auto& [name, open] : windows) {
        const auto problems = open();
        // EXPECT instead of ASSERT, so a problem in one window does not hide those of the windows
        // after it.
        EXPECT_TRUE(problems.empty()) << name << ": " << ::testing::PrintToString(problems);
    }
}

}  // namespace
