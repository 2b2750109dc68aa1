// A save looks at the file again and merges what another computer wrote there
// since it was read: nothing the other computer saved is written over.
#include "Blowfish.h"
#include "PlainText.h"
#include "ConflictCopies.h"
#include "DataSession.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

SiteRecord Site(const char* name, const char* password, const char* version)
{
    return {name, "", "me", password, "2026-12-01T10:00:00", "EmptyData", 0, version};
}

DataFileSnapshot Start(const wxString& password = "pw")
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", password, "120", "15", "3",
                    "OuiAfficher", "11",    "NON",    "10",  "12", "2026-12-01T08:00:00.000Z"};
    s.Sites = {Site("Bank", "b0", "a=2026-12-01T08:00:00.000Z"),
               Site("Mail", "m0", "a=2026-12-01T08:00:00.000Z"),
               Site("Shop", "s0", "a=2026-12-01T08:00:00.000Z")};
    return s;
}

const SiteRecord* Find(const DataFileSnapshot& s, const char* name)
{
    const auto at = std::find_if(s.Sites.begin(), s.Sites.end(),
                                 [&](const SiteRecord& site) { return site.WebSite == name; });
    return at == s.Sites.end() ? nullptr : &*at;
}

// The file as a release before change moments wrote it: nothing after the
// end marker, and the classic layout.
void WriteAsAnEarlierRelease(const wxString& path, const DataFileSnapshot& records)
{
    std::string text = AsString(BuildRecordText(records));
    text.erase(text.find("LAST_RECORD") + 11);
    text.insert(0, 8 - text.size() % 8, ' ');
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(text.data()), text.size());
    TempFolderTest::WriteBytes(path, text);
}

class SavesAfterAnotherComputer : public TempFolderTest,
                                  public testing::WithParamInterface<DataFileLayout> {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Path = Folder + "/Clavorium.ini";
        DataSession first(Path);
        first.StartNew();
        first.SetSaveLayout(GetParam());
        first.Write(Start());
    }

    // A computer that has the file open: its session and its records.
    struct Open {
        DataSession Session;
        DataFileSnapshot Records;
    };
    Open OpenFile(const wxString& password = "pw")
    {
        Open open{DataSession(Path), {}};
        EXPECT_EQ(open.Session.Open(), SessionProblem::None);
        EXPECT_EQ(open.Session.Unlock(password), SessionProblem::None);
        open.Records = SnapshotOf(open.Session.File());
        return open;
    }
    DataFileSnapshot OnDisk(const wxString& password = "pw") { return OpenFile(password).Records; }

    // An earlier release writes the classic layout: in place of a sealed file
    // it is merged only once the user agrees to it.
    static SaveAnswer SaveAgreeing(Open& here)
    {
        SaveAnswer answer = here.Session.Save(here.Records);
        if (GetParam() == DataFileLayout::Sealed) {
            EXPECT_EQ(answer.Status, SaveResult::NeedsConsent);
            EXPECT_EQ(answer.Asked, Consent::Unprotected);
            here.Session.AgreeToMerge(answer.Digest);
            answer = here.Session.Save(here.Records);
        }
        return answer;
    }

    wxString Path;
};

TEST_P(SavesAfterAnotherComputer, KeepsWhatTheOtherAddedAndChanged)
{
    Open here = OpenFile();
    Open there = OpenFile();
    there.Records.Sites.push_back(Site("Forum", "f1", "b=2026-12-01T09:00:00.000Z"));
    there.Records.Sites[0].UserPassword = "b1";  // Bank
    there.Records.Sites[0].Version += " b=2026-12-01T09:00:00.000Z";
    ASSERT_EQ(there.Session.Save(there.Records).Status, SaveResult::Written);

    here.Records.Sites[2].UserPassword = "s1";  // Shop, changed here
    here.Records.Sites[2].Version = "a=2026-12-01T09:30:00.000Z";
    const SaveAnswer answer = here.Session.Save(here.Records);
    ASSERT_EQ(answer.Status, SaveResult::Written);
    ASSERT_TRUE(answer.Merged);
    EXPECT_EQ(answer.Summary.Added, 1u);
    EXPECT_EQ(answer.Summary.Changed, 1u);

    const DataFileSnapshot disk = OnDisk();
    ASSERT_NE(Find(disk, "Forum"), nullptr);
    EXPECT_EQ(Find(disk, "Bank")->UserPassword, "b1");
    EXPECT_EQ(Find(disk, "Shop")->UserPassword, "s1");
    EXPECT_EQ(DataSession(Path).Open(), SessionProblem::None);
}

TEST_P(SavesAfterAnotherComputer, KeepsWhatTheOtherDeleted)
{
    Open here = OpenFile();
    Open there = OpenFile();
    there.Records.Sites.erase(there.Records.Sites.begin() + 1);  // Mail
    there.Records.SiteDeletions = {{"mail", "2026-12-01T09:00:00.000Z", 0, ""}};
    ASSERT_EQ(there.Session.Save(there.Records).Status, SaveResult::Written);

    ASSERT_EQ(here.Session.Save(here.Records).Status, SaveResult::Written);
    EXPECT_EQ(Find(OnDisk(), "Mail"), nullptr);
}

TEST_P(SavesAfterAnotherComputer, AChangedFileUnderAnotherPasswordIsNeverWrittenOver)
{
    if (GetParam() == DataFileLayout::Classic) {
        GTEST_SKIP() << "a classic file opens without its password";
    }
    Open here = OpenFile();
    Open there = OpenFile();
    there.Records.Parameters.ApplicationPassword = "new";
    there.Records.Parameters.Changed = "2026-12-01T09:00:00.000Z";
    there.Records.Sites.push_back(Site("Forum", "f1", "b=2026-12-01T09:00:00.000Z"));
    ASSERT_EQ(there.Session.Save(there.Records).Status, SaveResult::Written);
    const std::string theirs = ReadBytes(Path);

    EXPECT_EQ(here.Session.Save(here.Records).Status, SaveResult::NeedsPassword);
    EXPECT_EQ(ReadBytes(Path), theirs);
    const wxString copy = here.Session.WriteConflictCopy(here.Records);
    EXPECT_EQ(ReadBytes(Path), theirs);
    EXPECT_EQ(FindConflictCopies(Path), std::vector<wxString>{copy});

    // With its password, it is merged: the other computer's password is the later.
    const SaveAnswer answer = here.Session.Save(here.Records, {"new"});
    ASSERT_EQ(answer.Status, SaveResult::Written);
    EXPECT_TRUE(answer.Summary.PasswordTaken);
    EXPECT_NE(Find(OnDisk("new"), "Forum"), nullptr);
}

// An earlier release keeps no change moments: what it dropped was deleted
// there only when it was unchanged here since this computer read the file.
// The window lets the records read go once they are in its database.
TEST_P(SavesAfterAnotherComputer, AnEarlierReleasesDeletionIsReadAgainstWhatWasRead)
{
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "records let go" : "records kept");
        DataSession first(Path);
        first.StartNew();
        first.SetSaveLayout(GetParam());
        first.Write(Start());
        Open here = OpenFile();
        if (letGo) {
            here.Session.ReleaseContent();
            ASSERT_TRUE(here.Session.File().Sites.empty());
        }
        DataFileSnapshot old = Start();
        old.Sites.erase(old.Sites.begin() + 1);          // Mail deleted there
        old.Sites.erase(old.Sites.begin() + 1);          // Shop too, but changed here meanwhile
        old.Sites[0].TimeStamp = "2026-12-01T23:00:00";  // Bank only used there
        WriteAsAnEarlierRelease(Path, old);

        here.Records.Sites[0].UserPassword = "b1";  // Bank changed here
        here.Records.Sites[0].Version = "a=2026-12-01T09:30:00.000Z";
        here.Records.Sites[2].UserPassword = "s1";  // Shop changed here
        here.Records.Sites[2].Version = "a=2026-12-01T09:30:00.000Z";
        ASSERT_EQ(SaveAgreeing(here).Status, SaveResult::Written);
        const DataFileSnapshot disk = OnDisk();
        EXPECT_EQ(Find(disk, "Mail"), nullptr);
        ASSERT_NE(Find(disk, "Shop"), nullptr);
        EXPECT_EQ(Find(disk, "Shop")->UserPassword, "s1");
        // Its use there moved its stamp, not its content: the change here stands, unnoted.
        EXPECT_EQ(Find(disk, "Bank")->UserPassword, "b1");
        EXPECT_EQ(Find(disk, "Bank")->AdditionalData, "EmptyData");
    }
}

// What an earlier release changed is a change, and is kept: its content is
// not what this computer read.
TEST_P(SavesAfterAnotherComputer, AnEarlierReleasesChangeIsKept)
{
    Open here = OpenFile();
    here.Session.ReleaseContent();  // as the window lets the records go
    DataFileSnapshot old = Start();
    old.Sites[1].UserPassword = "a1";  // Mail changed there
    WriteAsAnEarlierRelease(Path, old);

    ASSERT_EQ(SaveAgreeing(here).Status, SaveResult::Written);
    const DataFileSnapshot disk = OnDisk();
    ASSERT_NE(Find(disk, "Mail"), nullptr);
    EXPECT_EQ(Find(disk, "Mail")->UserPassword, "a1");
    EXPECT_EQ(Find(disk, "Bank")->UserPassword, "b0");
}

INSTANTIATE_TEST_SUITE_P(Layouts, SavesAfterAnotherComputer,
                         testing::Values(DataFileLayout::Classic, DataFileLayout::Sealed),
                         [](const auto& info) {
                             return info.param == DataFileLayout::Classic ? "Classic" : "Sealed";
                         });

struct CopyName {
    const char* Tool;
    const char* Name;
    bool IsCopy;
};

const CopyName kNames[] = {
    {"Syncthing", "Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini", true},
    {"Nextcloud", "Clavorium (conflicted copy 2026-12-01 090000).ini", true},
    {"NextcloudNewer", "Clavorium_conflict-20261201-090000.ini", true},
    {"Dropbox", "Clavorium (Anne's conflicted copy 2026-12-01).ini", true},
    {"DropboxSecond", "Clavorium (Anne's conflicted copy 2026-12-01) (1).ini", true},
    {"Seafile", "Clavorium (SFConflict anne@example.org 2026-12-01-09-00-00).ini", true},
    {"Ours", "Clavorium.conflict-laptop-20261201-090000.ini", true},
    {"TheDataFile", "Clavorium.ini", false},
    {"AUsersBackup", "Clavorium-backup.ini", false},
    {"AnotherProgramsCopy", "Other.sync-conflict-20261201-090000-ABCDEF1.ini", false},
    {"ASaveTemporary", ".Clavorium.ini.tmp-AbC123", false},
};

class ConflictCopyName : public testing::TestWithParam<CopyName> {};

TEST_P(ConflictCopyName, IsRecognised)
{
    EXPECT_EQ(IsConflictCopyName(wxString::FromUTF8(GetParam().Name)), GetParam().IsCopy);
}

INSTANTIATE_TEST_SUITE_P(Table, ConflictCopyName, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.Tool); });

}  // namespace
