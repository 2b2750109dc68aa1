// Two computers sharing one data folder, as a sync tool keeps it: what the
// other one saves while this one is open is merged, never written over.
#include "ConflictCopies.h"
#include "MainWindowFixture.h"
#include "ModalWindows.h"
#include "PlainText.h"
#include "WebSite.h"

#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>

namespace {

class SeveralComputers : public MainWindowTest {
protected:
    // The other computer: opens the file as it is now, changes it, and saves
    // it whole under a temporary name renamed into place, as sync tools do.
    void OtherComputerSaves(const std::function<void(DataFileSnapshot&)>& change,
                            const wxString& password = "pw")
    {
        // Starts from what the file holds now, so records that change leaves alone are written
        // back as they were. The password must be the one the file has at this moment. A failed
        // ASSERT leaves only this helper, and the test goes on.
        DataSession other(DataFile);
        ASSERT_EQ(other.Open(), SessionProblem::None);
        ASSERT_EQ(other.Unlock(password), SessionProblem::None);
        DataFileSnapshot records = SnapshotOf(other.File());
        change(records);
        other.Write(records);
    }

    static SiteRecord ChangedThere(SiteRecord site, const wxString& password)
    {
        site.UserPassword = password;
        site.Version += " ffffffff=2999-01-01T00:00:00.000Z";
        site.StampOf(SiteField::Password) = {"2999-01-01T00:00:00.000Z", "ffffffff"};
        return site;
    }

    // Asks for name and password in the same record, which tells a merged change from the old
    // version of the site.
    static bool Has(const ParsedDataFile& file, const wxString& name, const wxString& password)
    {
        return std::any_of(file.Sites.begin(), file.Sites.end(), [&](const SiteRecord& s) {
            return s.WebSite == name && s.UserPassword == password;
        });
    }
    static bool Has(const ParsedDataFile& file, const wxString& name)
    {
        return std::any_of(file.Sites.begin(), file.Sites.end(),
                           [&](const SiteRecord& s) { return s.WebSite == name; });
    }
};

TEST_F(SeveralComputers, WhatTheOtherSavedWhileOpenIsKeptAtClose)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    OtherComputerSaves([](DataFileSnapshot& s) {
        s.Sites.push_back({"Forum", "", "ann", "f1", "2026-12-01T10:00:00", "EmptyData", 0,
                           "ffffffff=2999-01-01T00:00:00.000Z"});
        s.Sites[1] = ChangedThere(s.Sites[1], "new there");  // Site001
        s.Sites.erase(s.Sites.begin() + 2);                  // Site002
        // The site is still in this computer's database, so its absence from the other's list is
        // backed by a dated deletion. The name is given in lower case here, while the site itself
        // is "Site002".
        s.SiteDeletions = {{"site002", "2999-01-01T00:00:00.000Z", 0, ""}};
    });
    // Changed here meanwhile, as the website dialog changes it.
    SiteRecord site = *frame->Database().ReadSite("Site000");
    site.UserPassword = "new here";
    // Changes the database only. The test waits for no notice before closing, so the close itself
    // has to bring both sides together.
    frame->Database().OverwriteSite(site);

    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    const ParsedDataFile saved = ReadBack();
    EXPECT_TRUE(Has(saved, "Forum"));
    EXPECT_TRUE(Has(saved, "Site001", "new there"));
    EXPECT_TRUE(Has(saved, "Site000", "new here"));
    EXPECT_FALSE(Has(saved, "Site002"));
}

TEST_F(SeveralComputers, AChangeThatArrivesWhileUnlockedShowsAtOnceWithoutABox)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    OtherComputerSaves([](DataFileSnapshot& s) {
        s.Sites.push_back({"Forum", "", "ann", "f1", "2026-12-01T10:00:00", "EmptyData", 0,
                           "ffffffff=2999-01-01T00:00:00.000Z"});
        s.Sites[0] = ChangedThere(s.Sites[0], "new there");
    });
    // Nothing is clicked: the window has to notice the new file by itself within five seconds.
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->GetChangesNotice().empty(); }, 5000));
    gui::Screenshot("changes-notice");
    EXPECT_FALSE(ModalWindowOpen());
    EXPECT_TRUE(frame->GetChangesNotice().Contains("1 sites added, 1 changed"));
    EXPECT_TRUE(frame->Database().ReadSite("Forum").has_value());
    EXPECT_EQ(frame->Database().ReadPassword("Site000").value_or(""), "new there");
    // Three sites at the start and Forum make four; the changed Site000 is not counted again.
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (4 Items)");
}

TEST_F(SeveralComputers, ASiteChangedOnBothComputersApartIsALinkInTheNoticeThatOpensIt)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    // Changed here, and there by a computer that had not seen it.
    SiteRecord site = *frame->Database().ReadSite("Site001");
    site.UserPassword = "new here";
    frame->Database().OverwriteSite(site);
    OtherComputerSaves(
        [](DataFileSnapshot& s) { s.Sites[1] = ChangedThere(s.Sites[1], "new there"); });
    const auto notice = [&] {
        wxString text = frame->GetChangesNotice();
        text.Replace("\n", " ");
        return text;
    };
    ASSERT_TRUE(gui::WaitUntil([&] { return notice().Contains("at once"); }, 5000)) << notice();
    gui::Screenshot("changes-notice-at-once");
    EXPECT_TRUE(notice().Contains("Changed on two computers at once: Site001")) << notice();
    std::vector<wxHyperlinkCtrl*> links;
    for (wxWindow* child : frame->GetChildren()) {
        if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(child); link && link->IsShown()) {
            links.push_back(link);
        }
    }
    // The connect link is the steps' panel's, not the frame's.
    ASSERT_EQ(links.size(), 1u);
    wxHyperlinkCtrl* link = links[0];
    EXPECT_EQ(link->GetLabel(), "Site001");

    gui::ModalScript script;
    wxString opened;
    bool paused = false;
    bool website = false;
    script.Then([&](wxDialog* d) {
        website = dynamic_cast<WebSite*>(d) != nullptr;
        opened = gui::Find<wxTextCtrl>(d, ID_WEBSITE_NAME)->GetValue();
        paused = !frame->IsShutdownTimerRunning();
        d->EndModal(wxID_CANCEL);
    });
    gui::Click(link);
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 5000));
    EXPECT_TRUE(website);
    EXPECT_EQ(opened, "Site001");
    EXPECT_TRUE(paused);
    EXPECT_TRUE(frame->IsShutdownTimerRunning());
    // The notice keeps its text and its link.
    EXPECT_TRUE(notice().Contains("Changed on two computers at once: Site001"));
}

TEST_F(SeveralComputers, AClockADayAheadIsNamedOnceAndItsChangesDatedByThisOne)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    const wxString told =
        "The clock of the computer ffffffff is more than a day ahead; its changes were dated by "
        "this computer's clock.";
    OtherComputerSaves([](DataFileSnapshot& s) { s.Sites[0] = ChangedThere(s.Sites[0], "one"); });
    // The notice is wrapped to the window's width.
    const auto notice = [&] {
        wxString text = frame->GetChangesNotice();
        text.Replace("\n", " ");
        return text;
    };
    ASSERT_TRUE(gui::WaitUntil([&] { return notice().Contains(told); }, 5000)) << notice();
    gui::Screenshot("clock-ahead-notice");
    EXPECT_EQ(frame->Database().ReadPassword("Site000").value_or(""), "one");
    // Taken in as now, not as the year 2999: a change here afterwards is later.
    EXPECT_LT(frame->Database().ReadSite("Site000")->StampOf(SiteField::Password).Moment,
              wxString("2999"));
    OtherComputerSaves([](DataFileSnapshot& s) { s.Sites[1] = ChangedThere(s.Sites[1], "two"); });
    ASSERT_TRUE(gui::WaitUntil(
        [&] { return frame->Database().ReadPassword("Site001").value_or("") == "two"; }, 5000));
    // Said once: the notice of the next change does not say it again.
    EXPECT_FALSE(notice().Contains(told)) << notice();
}

TEST_F(SeveralComputers, AtTheRedBoxAFileSealedUnderAnotherPasswordIsLeftAndOursGoesBeside)
{
    // The third argument gives the window four seconds before the red box shuts it, so the test
    // need not close it.
    DataFileSnapshot start = Snapshot("pw", 2, 4);
    {
        DataSession first(DataFile);
        first.StartNew();
        first.Write(start);
    }
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    OtherComputerSaves([](DataFileSnapshot& s) {
        // From this save on, the file opens only with "theirs", while the window knows only "pw".
        // It can neither merge the file nor replace it without losing the other's work.
        s.Parameters.ApplicationPassword = "theirs";
        s.Parameters.Changed = "2999-01-01T00:00:00.000Z";
    });
    // Taken after the other's save, so the comparison below shows any later write to the file,
    // even one with the same records.
    const std::string theirs = ReadBytes(DataFile);

    ASSERT_TRUE(WaitClosed(frame, 15000));  // the red box, with nobody there
    EXPECT_EQ(ReadBytes(DataFile), theirs);
    const std::vector<wxString> copies = FindConflictCopies(DataFile);
    ASSERT_EQ(copies.size(), 1u);
    // Our records must still open with the password this window was unlocked with.
    DataSession copy(copies[0]);
    ASSERT_EQ(copy.Open(), SessionProblem::None);
    EXPECT_EQ(copy.Unlock("pw"), SessionProblem::None);
    EXPECT_EQ(copy.File().Sites.size(), 3u);  // the two sites and the end marker
}

// At Quit somebody is there: the password of the other computer's file is
// asked; without it, ours goes beside, and the message names the copy.
TEST_F(SeveralComputers, AtQuitWithoutTheOtherPasswordOursGoesBesideAndIsNamed)
{
    {
        DataSession first(DataFile);
        first.StartNew();  // sealed
        first.Write(Snapshot("pw", 2, 4));
    }
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    OtherComputerSaves([](DataFileSnapshot& s) {
        s.Parameters.ApplicationPassword = "theirs";
        s.Parameters.Changed = "2999-01-01T00:00:00.000Z";
    });
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->GetChangesNotice().empty(); }, 5000));
    const std::string theirs = ReadBytes(DataFile);

    script.Then([](wxDialog* prompt) { prompt->EndModal(wxID_CANCEL); }).Answer(wxID_OK);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame, 15000));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(ReadBytes(DataFile), theirs);
    const std::vector<wxString> copies = FindConflictCopies(DataFile);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(script.MessageTexts().size(), 1u);
    EXPECT_TRUE(script.MessageTexts()[0].Contains(wxFileName(copies[0]).GetFullName()))
        << script.MessageTexts()[0];
}

// Somebody with write access to the synced folder only: a classic copy, with
// the planter's password and delays and a site of theirs.
DataFileSnapshot PlantedRecords()
{
    DataFileSnapshot s;
    s.Parameters = {"",
                    "1.634 2026-03-14 21:30",
                    "planted",
                    "99999",
                    "3600",
                    "3",
                    "OuiAfficher",
                    "11",
                    "NON",
                    "10",
                    "03",
                    "2999-01-01T00:00:00.000Z"};
    s.LoginIds = {"ann"};
    s.Sites.push_back({"Planted", "", "ann", "p1", "2026-12-01T10:00:00", "EmptyData", 0,
                       "ffffffff=2999-01-01T00:00:00.000Z"});
    return s;
}

class PlantedCopy : public SeveralComputers {
protected:
    void SetUp() override
    {
        SeveralComputers::SetUp();
        DataSession first(DataFile);
        first.StartNew();
        first.Write(Snapshot("pw", 2));
    }
    // Twice one site: the loader would refuse such a file, the merge reads it.
    void Plant(const wxString& path, bool twice = false)
    {
        DataFileSnapshot planted = PlantedRecords();
        if (twice) {
            planted.Sites.push_back(planted.Sites.back());
        }
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        WriteBytes(path, AsString(EncipherDataFile(planted, context)));
    }
    // The file as saved is still sealed under the user's password, with the
    // user's own delays, whatever was merged.
    void ExpectStillTheUsers()
    {
        ASSERT_TRUE(SavedSealed());
        const ParsedDataFile saved = ReadBack("pw");
        ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
        EXPECT_EQ(saved.Header.SecondsToShutApplication, 120);
        EXPECT_EQ(saved.Header.SecondsToErasePassword, 15);
        EXPECT_TRUE(Has(saved, "Site000"));
    }
    static wxString Question(const gui::ModalScript& script)
    {
        return script.Messages().empty() ? wxString() : script.Messages().back().Text;
    }
};

TEST_F(PlantedCopy, AClassicConflictCopyIsAskedAboutOnceAndRefusedIsLeftInPlace)
{
    const wxString copyPath = DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini";
    Plant(copyPath);
    gui::ModalScript script;
    script.Then(EnterPassword("pw")).Shown([](wxDialog* box) {
        gui::WaitUntil([&] { return gui::MessageBoxOnScreen(box); }, 2000);
        gui::Screenshot("classic-copy-question");
        gui::EndMessageBox(box);  // not Yes
    });
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(Question(script).Contains("conflicted copy 2026-12-01 090000"));
    EXPECT_TRUE(Question(script).Contains("anybody"));
    EXPECT_FALSE(frame->Database().ReadSite("Planted").has_value());
    EXPECT_TRUE(wxFileName::Exists(copyPath));

    frame->MergeFromFolder(true);  // asked once in a run
    EXPECT_EQ(script.Messages().size(), 1u);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    ExpectStillTheUsers();
    EXPECT_FALSE(Has(ReadBack("pw"), "Planted"));
}

TEST_F(PlantedCopy, AClassicConflictCopyTheLoaderWouldRefuseIsAskedAboutToo)
{
    const wxString copyPath = DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini";
    Plant(copyPath, true);
    gui::ModalScript script;
    script.Then(EnterPassword("pw")).Answer(wxID_NO);
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(script.Messages().size(), 1u);
    EXPECT_FALSE(frame->Database().ReadSite("Planted").has_value());
    EXPECT_TRUE(wxFileName::Exists(copyPath));
}

TEST_F(PlantedCopy, AClassicConflictCopyAcceptedBringsItsSitesAndNothingElse)
{
    const wxString copyPath = DataFolder + "/Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini";
    Plant(copyPath);
    gui::ModalScript script;
    script.Then(EnterPassword("pw")).Answer(wxID_YES);
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_TRUE(Question(script).Contains("sync-conflict-20261201-090000-ABCDEF1"));
    EXPECT_TRUE(frame->Database().ReadSite("Planted").has_value());
    EXPECT_EQ(frame->GetShutdownCountdown() <= 120, true);
    EXPECT_FALSE(wxFileName::Exists(copyPath));  // saved, then removed
    ExpectStillTheUsers();
    EXPECT_TRUE(Has(ReadBack("pw"), "Planted", "p1"));
}

TEST_F(PlantedCopy, AReplacedDataFileIsAskedAboutAtQuitAndAcceptedStaysSealed)
{
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    Plant(DataFile);
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->GetChangesNotice().empty(); }, 5000));
    EXPECT_TRUE(frame->GetChangesNotice().Contains("not protected"));
    EXPECT_FALSE(frame->Database().ReadSite("Planted").has_value());  // nothing before asking
    EXPECT_TRUE(script.Messages().empty());

    script.Answer(wxID_YES);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(Question(script).Contains("Clavorium.ini"));
    ExpectStillTheUsers();
    EXPECT_TRUE(Has(ReadBack("pw"), "Planted", "p1"));
}

// Written beside the file once, a run goes on saving: what is typed
// afterwards reaches a file, and Quit asks for the password it lacked.
TEST_F(SeveralComputers, AfterASaveBesideLaterChangesAreStillSavedAndQuitAsks)
{
    {
        DataSession first(DataFile);
        first.StartNew();
        first.Write(Snapshot("pw", 2));
    }
    // A third computer, with the file as it is now: its copy has this run's key.
    DataSession third(DataFile);
    ASSERT_EQ(third.Open(), SessionProblem::None);
    ASSERT_EQ(third.Unlock("pw"), SessionProblem::None);
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    OtherComputerSaves([](DataFileSnapshot& s) {
        s.Parameters.ApplicationPassword = "theirs";
        s.Parameters.Changed = "2999-01-01T00:00:00.000Z";
    });
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->GetChangesNotice().empty(); }, 5000));
    // A conflict copy under this run's password: merged, and saved beside.
    DataFileSnapshot copy = Snapshot("pw", 2);
    copy.Sites.push_back({"FromCopy", "", "ann", "c1", "2026-12-01T10:00:00", "EmptyData", 0,
                          "ffffffff=2999-01-01T00:00:00.000Z"});
    third.WriteConflictCopy(copy);
    ASSERT_TRUE(
        gui::WaitUntil([&] { return frame->Database().ReadSite("FromCopy").has_value(); }, 5000));
    gui::Pump(500);
    ASSERT_EQ(FindConflictCopies(DataFile).size(), 2u);  // the other's copy and ours beside

    frame->Database().InsertSite(
        {"TypedAfter", "", "ann", "t1", "2026-12-01T11:00:00", "EmptyData", 0});
    script.Then(EnterPassword("theirs"));
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame, 15000));
    EXPECT_TRUE(script.Done());
    const ParsedDataFile saved = ReadBack("theirs");
    EXPECT_TRUE(Has(saved, "TypedAfter", "t1"));
    EXPECT_TRUE(Has(saved, "FromCopy", "c1"));
    EXPECT_TRUE(FindConflictCopies(DataFile).empty());
}

// A save the writer will not make is no save: closing asks rather than
// going as if the data were on disk.
TEST_F(SeveralComputers, ASaveNotAllowedIsToldAndClosingAsks)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 2));
    const std::string before = ReadBytes(DataFile);
    frame->Database().SetApplicationPassword("");  // as a planted copy once made it
    gui::ModalScript script;
    script.Answer(wxID_NO);
    frame->Close();
    gui::Pump(300);
    EXPECT_TRUE(Alive(frame));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].Text.Contains("could not be saved"));
    EXPECT_EQ(ReadBytes(DataFile), before);
}

// Two programs on one synced folder settle: what one merges of the other's
// save, it does not write back, so the other has nothing to merge again.
TEST_F(SeveralComputers, AMergeThatBringsNothingNewWritesNothing)
{
    {
        DataSession first(DataFile);
        first.StartNew();
        first.Write(Snapshot("pw", 2));
    }
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    OtherComputerSaves([](DataFileSnapshot& s) {
        // In the order the program writes them.
        s.Sites.insert(s.Sites.begin(),
                       {"Forum", "", "ann", "f1", "2026-12-01T10:00:00", "EmptyData", 0,
                        "ffffffff=" + Moments::FromMilliseconds(Moments::NowMilliseconds())});
    });
    const std::string theirs = ReadBytes(DataFile);
    ASSERT_TRUE(
        gui::WaitUntil([&] { return frame->Database().ReadSite("Forum").has_value(); }, 5000));
    // A conflict copy that holds nothing new: merged, gone, and still no write.
    const wxString copyPath = DataFolder + "/Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini";
    WriteBytes(copyPath, theirs);
    ASSERT_TRUE(gui::WaitUntil([&] { return !wxFileName::Exists(copyPath); }, 5000));
    EXPECT_EQ(ReadBytes(DataFile), theirs);

    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBytes(DataFile), theirs);
}

// Each copy can be written; together they hold more login ids than a file
// can: the copy is refused before anything of it reaches the database.
TEST_F(SeveralComputers, AConflictCopyWhoseMergeCouldNotBeSavedIsLeftAndNamed)
{
    const auto addLoginIds = [](DataFileSnapshot& s, char prefix) {
        for (int i = 0; i < 6000; ++i) {
            s.LoginIds.push_back(wxString::Format("%c%05d", prefix, i));
        }
    };
    DataFileSnapshot start = Snapshot("pw", 2);
    DataFileSnapshot copy = start;
    addLoginIds(start, 'a');
    WriteDataFile(start);
    const wxString copyPath = DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini";
    addLoginIds(copy, 'b');
    copy.Sites[0].UserPassword = "from the copy";
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    WriteBytes(copyPath, AsString(EncipherDataFile(copy, context)));

    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_TRUE(frame->GetChangesNotice().Contains("could not be saved"));
    EXPECT_TRUE(wxFileName::Exists(copyPath));
    EXPECT_EQ(frame->Database().ReadPassword("Site000").value_or(""), "pw0");
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));  // the run's own save is not held by the copy
    EXPECT_TRUE(Has(ReadBack(), "Site000", "pw0"));
}

// While unlocked nobody may be there: a copy that needs a key derivation of
// its own is left for the next start, and no window holds the red box.
TEST_F(SeveralComputers, ACopyNeedingAKeyOfItsOwnWaitsAndTheRedBoxGoesOn)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 2));
    const wxString copyPath = DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini";
    DataFileSnapshot copy = Snapshot("pw", 2);
    copy.Sites.push_back({"FromCopy", "", "ann", "c1", "2026-12-01T10:00:00", "EmptyData", 0,
                          "ffffffff=2999-01-01T00:00:00.000Z"});
    {
        DataSession other(copyPath);
        other.StartNew();  // a salt of its own
        other.Write(copy);
    }
    bool modal = false;
    ASSERT_TRUE(gui::WaitUntil(
        [&] {
            modal = modal || ModalWindowOpen();
            return frame->GetChangesNotice().Contains("next start");
        },
        5000));
    EXPECT_FALSE(modal);
    EXPECT_TRUE(frame->IsShutdownTimerRunning());
    EXPECT_FALSE(frame->Database().ReadSite("FromCopy").has_value());
    EXPECT_TRUE(wxFileName::Exists(copyPath));
}

// Tool becomes part of the test's name, so it may hold only letters, digits and underscores and
// must be unique.
struct CopyName {
    const char* Tool;
    const char* Name;
};

// The forms differ in what follows "Clavorium" and in how they mark the conflict; what they share
// is that beginning and the ending ".ini".
const CopyName kCopyNames[] = {
    {"Syncthing", "Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini"},
    {"Nextcloud", "Clavorium (conflicted copy 2026-12-01 090000).ini"},
    {"NextcloudNewer", "Clavorium_conflict-20261201-090000.ini"},
    {"Dropbox", "Clavorium (Anne's conflicted copy 2026-12-01).ini"},
    {"Seafile", "Clavorium (SFConflict anne@example.org 2026-12-01-09-00-00).ini"},
    {"Ours", "Clavorium.conflict-laptop-20261201-090000.ini"},
};

class ConflictCopyAtStart : public SeveralComputers,
                            public testing::WithParamInterface<CopyName> {};

TEST_P(ConflictCopyAtStart, IsMergedSavedAndThenRemoved)
{
    const wxString copyPath = DataFolder + "/" + wxString::FromUTF8(GetParam().Name);
    DataFileSnapshot copy = Snapshot("pw", 3);
    copy.Sites.push_back({"FromCopy", "", "ann", "c1", "2026-12-01T10:00:00", "EmptyData", 0,
                          "ffffffff=2999-01-01T00:00:00.000Z"});
    {
        DataSession other(copyPath);
        other.StartNew();
        other.Write(copy);
    }
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    EXPECT_TRUE(frame->Database().ReadSite("FromCopy").has_value());
    EXPECT_FALSE(wxFileName::Exists(copyPath));
    EXPECT_TRUE(Has(ReadBack("pw"), "FromCopy", "c1"));
}

INSTANTIATE_TEST_SUITE_P(Names, ConflictCopyAtStart, testing::ValuesIn(kCopyNames),
                         [](const auto& info) { return std::string(info.param.Tool); });

TEST_F(SeveralComputers, AConflictCopyThatCannotBeReadIsLeftAndNamed)
{
    const wxString copyPath = DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini";
    // Filler that is no data file. Such a copy may hold sites nobody has seen, so it has to stay,
    // and the notice names it instead.
    WriteBytes(copyPath, std::string(64, 'x'));
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    EXPECT_TRUE(wxFileName::Exists(copyPath));
    EXPECT_TRUE(frame->GetChangesNotice().Contains("conflicted copy"));
}

}  // namespace
