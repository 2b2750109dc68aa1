// Two computers sharing one data folder, as a sync tool keeps it: what the
// other one saves while this one is open is merged, never written over.
#include "ConflictCopies.h"
#include "MainWindowFixture.h"
#include "ModalWindows.h"

#include <wx/filename.h>

namespace {

class SeveralComputers : public MainWindowTest {
protected:
    // The other computer: opens the file as it is now, changes it, and saves
    // it whole under a temporary name renamed into place, as sync tools do.
    void OtherComputerSaves(const std::function<void(DataFileSnapshot&)>& change,
                            const wxString& password = "pw")
    {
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
        s.SiteDeletions = {{"site002", "2999-01-01T00:00:00.000Z", 0, ""}};
    });
    // Changed here meanwhile, as the website dialog changes it.
    SiteRecord site = *frame->Database().ReadSite("Site000");
    site.UserPassword = "new here";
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
    ASSERT_TRUE(gui::WaitUntil([&] { return !frame->GetChangesNotice().empty(); }, 5000));
    gui::Screenshot("changes-notice");
    EXPECT_FALSE(ModalWindowOpen());
    EXPECT_TRUE(frame->GetChangesNotice().Contains("1 sites added, 1 changed"));
    EXPECT_TRUE(frame->Database().ReadSite("Forum").has_value());
    EXPECT_EQ(frame->Database().ReadPassword("Site000").value_or(""), "new there");
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (4 Items)");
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
        s.Parameters.ApplicationPassword = "theirs";
        s.Parameters.Changed = "2999-01-01T00:00:00.000Z";
    });
    const std::string theirs = ReadBytes(DataFile);

    ASSERT_TRUE(WaitClosed(frame, 15000));  // the red box, with nobody there
    EXPECT_EQ(ReadBytes(DataFile), theirs);
    const std::vector<wxString> copies = FindConflictCopies(DataFile);
    ASSERT_EQ(copies.size(), 1u);
    DataSession copy(copies[0]);
    ASSERT_EQ(copy.Open(), SessionProblem::None);
    EXPECT_EQ(copy.Unlock("pw"), SessionProblem::None);
    EXPECT_EQ(copy.File().Sites.size(), 3u);  // the two sites and the end marker
}

struct CopyName {
    const char* Tool;
    const char* Name;
};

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
    EXPECT_TRUE(Has(ReadBack(), "FromCopy", "c1"));
}

INSTANTIATE_TEST_SUITE_P(Names, ConflictCopyAtStart, testing::ValuesIn(kCopyNames),
                         [](const auto& info) { return std::string(info.param.Tool); });

TEST_F(SeveralComputers, AConflictCopyThatCannotBeReadIsLeftAndNamed)
{
    const wxString copyPath = DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini";
    WriteBytes(copyPath, std::string(64, 'x'));
    Clavorium* frame = StartUnlocked(Snapshot("pw", 3));
    EXPECT_TRUE(wxFileName::Exists(copyPath));
    EXPECT_TRUE(frame->GetChangesNotice().Contains("conflicted copy"));
}

}  // namespace
