// The data file's two layouts as a person meets them: the first start, the
// unlock, the settings check box, a changed password.
#include "AppPassword.h"
#include "MainWindowFixture.h"
#include "Settings.h"
#include "SiteListView.h"

#include <wx/button.h>
#include <wx/checkbox.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using gui::Find;

class SealedFileTest : public MainWindowTest {
protected:
    void WriteSealed(const DataFileSnapshot& snapshot)
    {
        DataSession session(DataFile);
        session.StartNew();
        session.Write(snapshot);
    }

    // Opens Settings, clicks the protection check box, answers its question
    // with answer, and presses OK; returns whether the box was ticked before.
    // newPassword, when given, is the prompt's step that follows a yes.
    static bool ToggleProtection(Clavorium* frame, int answer, bool* tickedAfter = nullptr,
                                 gui::ModalScript::Action newPassword = {})
    {
        bool before = false;
        gui::ModalScript script;
        script
            .Then([&](wxDialog* d) {
                auto* box = Find<wxCheckBox>(d, ID_SETTINGS_PROTECT);
                before = box->GetValue();
                gui::Click(box);
                if (tickedAfter != nullptr) {
                    *tickedAfter = box->GetValue();
                }
                gui::Screenshot(box->GetValue() ? "settings-protected" : "settings-classic");
                gui::Click(Find<wxWindow>(d, wxID_OK));
            })
            .Answer(answer);
        if (newPassword) {
            script.Then(newPassword);
        }
        // The question comes while the dialog's action runs.
        gui::Click(Find<wxButton>(frame, ID_SETTINGS));
        EXPECT_TRUE(script.Done());
        return before;
    }
};

TEST_F(SealedFileTest, FirstStartSealsTheNewFile)
{
    gui::ModalScript script;
    script.Answer(wxID_OK).Then([](wxDialog* d) {
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "first pw");
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), "first pw");
        gui::Screenshot("first-start-define");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(frame->GetSaveLayout(), DataFileLayout::Sealed);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_TRUE(SavedSealed());
    EXPECT_EQ(ReadBack("other").Verdict, DataFileVerdict::Empty);
    EXPECT_EQ(ReadBack("first pw").Header.ApplicationPassword, "first pw");
}

TEST_F(SealedFileTest, ASealedFileOpensOnlyWithItsPasswordAndStaysSealed)
{
    WriteSealed(Snapshot("right", 3));
    gui::ModalScript script;
    script
        .Then([](wxDialog* d) {
            EnterPassword("wrong")(d);
            EnterPassword("right")(d);
        })
        .Then([](wxDialog* d) { gui::Click(Find<wxWindow>(d, PasswordError::ID_OK_BUTTON)); });
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(frame->Database().SiteCount(), 3);
    EXPECT_EQ(frame->GetKnownLoginIds(), std::vector<wxString>{"ann"});
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_TRUE(SavedSealed());
    EXPECT_EQ(ReadBack("right").Sites.size(), 4u);  // three sites and the end marker
}

TEST_F(SealedFileTest, AClassicFileStaysClassicThroughARun)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 2));
    EXPECT_EQ(frame->GetSaveLayout(), DataFileLayout::Classic);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_FALSE(SavedSealed());
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Header.LoadedFileVersion, "FV1.11");
}

// Types password twice into the prompt for a new password, after checking it says why.
gui::ModalScript::Action DefineNewPassword(const wxString& password)
{
    return [password](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Define your password");
        bool saysWhy = false;
        for (wxWindow* child : d->GetChildren()) {
            wxString label = child->GetLabel();
            label.Replace("\n", " ");  // where the text was wrapped
            saysWhy = saysWhy || label.Contains("gives its password away");
        }
        EXPECT_TRUE(saysWhy);
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), password);
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), password);
        gui::Screenshot("protect-new-password");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    };
}

TEST_F(SealedFileTest, SettingsSealsUnderANewPasswordAndUnsealsAfterItsQuestion)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 2));
    bool ticked = true;
    // Declined: the box goes back and nothing changes.
    EXPECT_FALSE(ToggleProtection(frame, wxID_NO, &ticked));
    EXPECT_FALSE(ticked);
    EXPECT_EQ(frame->GetSaveLayout(), DataFileLayout::Classic);
    // No new password given: nothing changes either.
    EXPECT_FALSE(ToggleProtection(frame, wxID_YES, &ticked,
                                  [](wxDialog* d) { gui::Click(Find<wxWindow>(d, wxID_CANCEL)); }));
    EXPECT_FALSE(ticked);
    EXPECT_EQ(frame->GetSaveLayout(), DataFileLayout::Classic);
    EXPECT_FALSE(ToggleProtection(frame, wxID_YES, &ticked, DefineNewPassword("fresh pw")));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(frame->GetSaveLayout(), DataFileLayout::Sealed);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    ASSERT_TRUE(SavedSealed());
    // The password every classic copy gives away no longer opens the file.
    EXPECT_EQ(ReadBack("pw").Verdict, DataFileVerdict::Empty);
    EXPECT_EQ(ReadBack("fresh pw").Sites.size(), 3u);

    {
        gui::ModalScript script;  // gone before Settings' own script starts
        script.Then(EnterPassword("fresh pw"));
        frame = StartAndWait(script);
    }
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_TRUE(ToggleProtection(frame, wxID_YES, &ticked));
    EXPECT_FALSE(ticked);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_FALSE(SavedSealed());
    EXPECT_EQ(ReadBack().Sites.size(), 3u);
}

TEST_F(SealedFileTest, AChangedPasswordSealsUnderTheNewOne)
{
    WriteSealed(Snapshot("old", 1));
    gui::ModalScript script;
    script.Then(ChangePassword("old", "new"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBack("old").Verdict, DataFileVerdict::Empty);
    EXPECT_EQ(ReadBack("new").Header.ApplicationPassword, "new");
}

TEST_F(SealedFileTest, ADamagedSealedFileIsRefusedAndNeverWritten)
{
    WriteSealed(Snapshot("pw", 1));
    std::string bytes = ReadBytes(DataFile);
    bytes[8] = 2;  // a layout this version does not know
    WriteBytes(DataFile, bytes);
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Clavorium* frame = StartAndWait(script);
    EXPECT_EQ(script.MessageTexts(),
              std::vector<wxString>{"Clavorium.ini is damaged or was written by a newer version "
                                    "of this program. It has not been changed."});
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBytes(DataFile), bytes);
}

// A classic file's sites are read before its password: they go into the
// database while the prompt waits. A sealed file's cannot.
TEST_F(SealedFileTest, OnlyAClassicFilesSitesWaitInTheDatabaseBehindThePrompt)
{
    for (const bool sealed : {false, true}) {
        if (sealed) {
            WriteSealed(Snapshot("pw", 5));
        } else {
            WriteDataFile(Snapshot("pw", 5));
        }
        Clavorium* frame = nullptr;
        long duringPrompt = -1;
        gui::ModalScript script;
        script.Then([&](wxDialog* d) {
            gui::Pump(100);
            duringPrompt = frame->Database().SiteCount();
            EnterPassword("pw")(d);
        });
        frame = Start();
        ASSERT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        EXPECT_EQ(duringPrompt, sealed ? 0 : 5) << sealed;
        EXPECT_EQ(frame->Database().SiteCount(), 5);
        frame->Close();
        ASSERT_TRUE(WaitClosed(frame));
    }
}

// After its password, a sealed file's sites go into the database on another
// thread while the list is laid out: both are whole when the window is ready.
TEST_F(SealedFileTest, ASealedFilesListAndDatabaseAreWholeAfterItsPassword)
{
    DataFileSnapshot s = Snapshot("pw", 60);
    for (int i : {4, 17, 42}) {
        s.Sites[i].AccessCount = 12;
    }
    WriteSealed(s);
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    ASSERT_LT(frame->GetVisibleLines(), 60);
    EXPECT_EQ(frame->Database().SiteCount(), 60);
    auto* list = Find<SiteListView>(frame, ID_SITE_LIST);
    ASSERT_EQ(list->GetCount(), 3u + 1 + 60);
    EXPECT_EQ(list->GetString(0), "Site004");
    EXPECT_EQ(list->GetString(2), "Site042");
    EXPECT_EQ(list->GetString(4), "Site000");
    EXPECT_EQ(list->GetString(63), "Site059");
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    const ParsedDataFile saved = ReadBack("pw");
    EXPECT_EQ(std::count_if(saved.Sites.begin(), saved.Sites.end(),
                            [](const SiteRecord& site) { return !site.WebSite.empty(); }),
              60);
}

// Holds the filling thread until released, and releases it at the latest
// when it goes: a window whose filling is held cannot be destroyed.
class FillingHold {
public:
    std::function<void()> Hook()
    {
        return [this] {
            Held = true;
            Released.wait();
        };
    }
    void Release()
    {
        if (!Done.exchange(true)) {
            Promise.set_value();
        }
    }
    ~FillingHold() { Release(); }
    std::atomic<bool> Held{false};

private:
    std::promise<void> Promise;
    std::shared_future<void> Released = Promise.get_future().share();
    std::atomic<bool> Done{false};
};

// A long sealed file: its list is drawn from the names read ahead while the
// sites go into the database on another thread, held here; a click waits for
// them, and the run then goes on as after any start.
TEST_F(SealedFileTest, ALongFilesListIsDrawnBeforeItsSitesAreInAndAClickWaitsForThem)
{
    for (const bool changedAtPrompt : {false, true}) {
        DataFileSnapshot s = Snapshot("pw", 6000);
        s.LoginIds = {"ann", "bob"};
        for (std::size_t i = 0; i < s.Sites.size(); ++i) {
            s.Sites[i].WebSite = wxString::Format("Site%04zu", i);
            s.Sites[i].UserId = i % 2 ? "bob" : "ann";
            s.Sites[i].AdditionalData = wxString('n', 150);  // past a mebibyte in all
        }
        s.Sites[4321].AccessCount = 40;
        WriteSealed(s);

        FillingHold hold;
        gui::ModalScript script;
        script.Then(changedAtPrompt ? ChangePassword("pw", "new pw") : EnterPassword("pw"));
        Clavorium* frame = Start(hold.Hook());
        ASSERT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        ASSERT_TRUE(hold.Held);
        EXPECT_TRUE(frame->IsFilling());
        EXPECT_FALSE(frame->IsSaveAllowed());  // nothing saves part of the file over it
        auto* list = Find<SiteListView>(frame, ID_SITE_LIST);
        ASSERT_EQ(list->GetCount(), 1u + 1 + 6000);
        EXPECT_EQ(list->GetString(0), "Site4321");
        EXPECT_EQ(list->GetString(2 + 4321), "Site4321");
        gui::Pump(100);  // drawing and idle time pass
        EXPECT_TRUE(frame->IsFilling());
        gui::Screenshot("long-sealed-file-drawn-while-filling");

        const auto clicked = std::chrono::steady_clock::now();
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            hold.Release();
        });
        gui::Select(list, 2 + 4321);
        const auto waited = std::chrono::steady_clock::now() - clicked;
        releaser.join();
        EXPECT_GE(waited, std::chrono::milliseconds(300));
        EXPECT_FALSE(frame->IsFilling());
        EXPECT_TRUE(frame->IsSaveAllowed());
        EXPECT_EQ(Find<wxTextCtrl>(frame, ID_LOGIN_ID_FIELD)->GetValue(), "bob");
        EXPECT_EQ(frame->Database().SiteCount(), 6000);
        EXPECT_EQ(frame->GetKnownLoginIds(), (std::vector<wxString>{"ann", "bob"}));
        EXPECT_EQ(frame->Database().ReadSite("Site4321")->AccessCount, 41);

        frame->Close();
        ASSERT_TRUE(WaitClosed(frame));
        const ParsedDataFile saved = ReadBack(changedAtPrompt ? "new pw" : "pw");
        ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok) << changedAtPrompt;
        EXPECT_EQ(saved.Sites.size(), 6000u + 1);  // and the nameless end
        EXPECT_EQ(saved.Sites[4321].AdditionalData, wxString('n', 150));
        EXPECT_EQ(saved.Header.LoginIds, (std::vector<wxString>{"ann", "bob"}));
    }
}

// Closed before its sites are in: the close waits for them, and saves them all.
TEST_F(SealedFileTest, ALongFileClosedWhileItsSitesGoInIsSavedWhole)
{
    DataFileSnapshot s = Snapshot("pw", 6000);
    for (std::size_t i = 0; i < s.Sites.size(); ++i) {
        s.Sites[i].WebSite = wxString::Format("Site%04zu", i);
        s.Sites[i].AdditionalData = wxString('n', 150);
    }
    WriteSealed(s);
    FillingHold hold;
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = Start(hold.Hook());
    ASSERT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
    ASSERT_TRUE(hold.Held);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        hold.Release();
    });
    frame->Close();
    releaser.join();
    ASSERT_TRUE(WaitClosed(frame));
    const ParsedDataFile saved = ReadBack("pw");
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
    ASSERT_EQ(saved.Sites.size(), 6000u + 1);
    EXPECT_EQ(saved.Sites[5999].WebSite, "Site5999");
    EXPECT_EQ(saved.Sites[5999].UserPassword, "pw5999");
}

}  // namespace
