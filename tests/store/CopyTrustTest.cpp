// Which copies may enter a merge and what may be taken from them: a copy
// anybody could have written never takes a sealed file over.
#include "Blowfish.h"
#include "CopyTrust.h"
#include "DataSession.h"
#include "PlainText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

// The common starting point of both sides: tests change a field or add a site on top of it, so
// whatever differs afterwards is what the test put there. The default password is the one most
// sessions below unlock with, and the "120" and "15" seconds are the values later tests expect to
// find again when a foreign row is turned down.
DataFileSnapshot Records(const wxString& password = "pw")
{
    DataFileSnapshot s;
    s.Parameters = {"FV1.11",      "1.634", password, "120", "15", "3",
                    "OuiAfficher", "11",    "NON",    "10",  "12", "2026-12-01T08:00:00.000Z"};
    s.Sites = {{"Bank", "", "me", "b0", "2026-12-01T10:00:00", "EmptyData", 0,
                "a=2026-12-01T08:00:00.000Z"}};
    return s;
}

// What another computer's copy says: a later row, and one site more.
DataFileSnapshot Planted(const wxString& password)
{
    // Starting from the same records keeps Bank equal on both sides, leaving just the row and
    // Forum to tell the copies apart.
    DataFileSnapshot s = Records(password);
    s.Parameters.SecondsToShutApplication = "99999";
    s.Parameters.SecondsToErasePassword = "3600";
    // Far later than the 2026 date in Records, so a merge that went by date alone would pick this
    // row. A test that still finds 120 seconds therefore shows the row was held back before the
    // dates were compared.
    s.Parameters.Changed = "2999-01-01T00:00:00.000Z";
    s.Sites.push_back({"Forum", "", "me", "f1", "2026-12-01T10:00:00", "EmptyData", 0,
                       "b=2026-12-01T09:00:00.000Z"});
    return s;
}

struct OutOfLimits {
    const char* Name;
    // A pointer to member, so one test body can set and read whichever setting the table row
    // names.
    wxString ParametersText::*Field;
    const char* Value;
    // True when the copy's value must stay as it was, false when ours must stand in its place.
    bool Taken;
};

// Most settings have a value just inside or well outside what is accepted: 999 seconds to erase is
// kept and 3600 is not, a lag of 2 is kept and -5 is not. The value " 300" must pass with its
// leading space intact, since the test compares the whole text and not the number.
const OutOfLimits kSettings[] = {
    {"ShutdownTooLong", &ParametersText::SecondsToShutApplication, "99999", false},
    {"ShutdownTooShort", &ParametersText::SecondsToShutApplication, "1", false},
    {"ShutdownAsTheDialogStoresIt", &ParametersText::SecondsToShutApplication, " 300", true},
    {"EraseAnHour", &ParametersText::SecondsToErasePassword, "3600", false},
    {"EraseNotANumber", &ParametersText::SecondsToErasePassword, "12a", false},
    {"EraseAtTheLimit", &ParametersText::SecondsToErasePassword, "999", true},
    {"LagNegative", &ParametersText::SecondsShutoffLag, "-5", false},
    {"LagShortest", &ParametersText::SecondsShutoffLag, "2", true},
    {"MessageFlagUnknown", &ParametersText::DisplayPasswordMessage, "Maybe", false},
    {"MessageFlagHidden", &ParametersText::DisplayPasswordMessage, "NonAfficher", true},
    {"FontHuge", &ParametersText::FontSize, "400", false},
    {"FontLarger", &ParametersText::FontSize, "14", true},
    {"AutoConnectUnknown", &ParametersText::AutoConnect, "yes", false},
    {"AutoConnectOn", &ParametersText::AutoConnect, "OUI", true},
};

class ASettingFromASealedCopy : public testing::TestWithParam<OutOfLimits> {};

TEST_P(ASettingFromASealedCopy, IsTakenOnlyWithinTheSettingsLimits)
{
    const DataFileSnapshot ours = Records();
    DataFileSnapshot theirs = Records();
    // Both snapshots are equal up to here, so this field is the one thing that can be kept or put
    // back. The member access binds tighter than .*, so GetParam().Field is read first and then
    // applied to Parameters.
    theirs.Parameters.*GetParam().Field = GetParam().Value;
    // The call edits theirs in place, with ours as the source of replacements. For
    // ShutdownTooLong, theirs goes in with "99999" and comes out with "120"; for EraseAtTheLimit,
    // "999" comes out as it went in.
    KeepOnlyWhatMayBeTaken(ours, DataFileLayout::Sealed, theirs, DataFileLayout::Sealed);
    EXPECT_EQ(theirs.Parameters.*GetParam().Field,
              GetParam().Taken ? wxString(GetParam().Value) : ours.Parameters.*GetParam().Field);
}

// Names become part of the test's name, so each must be unique and hold just letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ASettingFromASealedCopy, testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CopyTrust, EverySettingHasOneRow)
{
    std::vector<std::string> columns;
    for (const SettingRule& rule : SettingRules()) {
        columns.emplace_back(rule.Column);
    }
    // adjacent_find compares neighbours only, so the columns are sorted first to bring equal names
    // side by side. Reaching the end then means no column occurs twice.
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(std::adjacent_find(columns.begin(), columns.end()), columns.end());
    // An empty table would pass the check for duplicates too. Six is the number of different
    // settings that kSettings tries.
    EXPECT_GE(columns.size(), 6u);
}

struct PasswordCase {
    const char* Name;
    // Into is the layout of the file that receives the merge, Copy that of the file merged into
    // it; the calls below take them in that order, each after its snapshot.
    DataFileLayout Into;
    DataFileLayout Copy;
    const char* Password;
    bool Taken;
};

// Read together, the rows say that the copy's layout decides and the receiving file's does not: a
// password that is not empty is taken from a sealed copy into either layout, and from a classic
// copy into neither.
const PasswordCase kPasswords[] = {
    {"FromASealedCopy", DataFileLayout::Sealed, DataFileLayout::Sealed, "theirs", true},
    {"EmptyFromASealedCopy", DataFileLayout::Sealed, DataFileLayout::Sealed, "", false},
    {"FromAClassicCopyIntoAClassicFile", DataFileLayout::Classic, DataFileLayout::Classic, "theirs",
     false},
    {"FromASealedCopyIntoAClassicFile", DataFileLayout::Classic, DataFileLayout::Sealed, "theirs",
     true},
    {"FromAClassicCopyIntoASealedFile", DataFileLayout::Sealed, DataFileLayout::Classic, "theirs",
     false},
};

class AnApplicationPassword : public testing::TestWithParam<PasswordCase> {};

TEST_P(AnApplicationPassword, IsTakenOnlyFromASealedCopyAndNeverEmpty)
{
    const DataFileSnapshot ours = Records("ours");
    DataFileSnapshot theirs = Records(GetParam().Password);
    // A refused password is replaced by ours inside theirs, so the merge that follows cannot bring
    // it in, whichever of the two rows it picks.
    KeepOnlyWhatMayBeTaken(ours, GetParam().Into, theirs, GetParam().Copy);
    EXPECT_EQ(theirs.Parameters.ApplicationPassword,
              GetParam().Taken ? wxString(GetParam().Password) : wxString("ours"));
}

INSTANTIATE_TEST_SUITE_P(Table, AnApplicationPassword, testing::ValuesIn(kPasswords),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CopyTrust, AClassicCopyIntoASealedFileBringsNothingOfItsRow)
{
    const DataFileSnapshot ours = Records("ours");
    DataFileSnapshot theirs = Planted("planted");
    theirs.Parameters.SecondsToShutApplication = "300";  // within limits, and still not taken
    KeepOnlyWhatMayBeTaken(ours, DataFileLayout::Sealed, theirs, DataFileLayout::Classic);
    EXPECT_EQ(theirs.Parameters.SecondsToShutApplication, "120");
    EXPECT_EQ(theirs.Parameters.Changed, ours.Parameters.Changed);  // so it cannot win
    EXPECT_EQ(theirs.Sites.size(), 2u);                             // its sites stay
    // The receiving layout comes first. A classic copy needs the user's word only when the file it
    // would enter is sealed; between two classic files there is no protection to lose.
    EXPECT_FALSE(MergesWithoutAsking(DataFileLayout::Sealed, DataFileLayout::Classic));
    EXPECT_TRUE(MergesWithoutAsking(DataFileLayout::Classic, DataFileLayout::Classic));
    EXPECT_TRUE(MergesWithoutAsking(DataFileLayout::Sealed, DataFileLayout::Sealed));
}

TEST(CopyTrust, AMergeNeverLowersProtection)
{
    // One sealed side is enough for a sealed result, and the order of the two does not matter, so
    // swapping which file is merged into which cannot strip the sealing.
    EXPECT_EQ(MergedLayout(DataFileLayout::Classic, DataFileLayout::Sealed),
              DataFileLayout::Sealed);
    EXPECT_EQ(MergedLayout(DataFileLayout::Sealed, DataFileLayout::Classic),
              DataFileLayout::Sealed);
    EXPECT_EQ(MergedLayout(DataFileLayout::Classic, DataFileLayout::Classic),
              DataFileLayout::Classic);
}

// Two sessions on one folder, as two computers with one synced data file.
class TwoComputers : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Path = Folder + "/Clavorium.ini";
    }

    // Writes straight to the path without going through a session, as a sync program would. A
    // session that already has the file open is not told and has to find the change itself at its
    // next save.
    void WriteClassic(const DataFileSnapshot& snapshot)
    {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        WriteBytes(Path, AsString(EncipherDataFile(snapshot, context)));
    }

    // Each call reads the file as it is at that moment, so tests open their sessions before the
    // change they want those sessions to discover. The checks are EXPECT because ASSERT returns
    // without a value, which a function with a result does not allow.
    DataSession Opened(const wxString& password)
    {
        DataSession session(Path);
        EXPECT_EQ(session.Open(), SessionProblem::None);
        EXPECT_EQ(session.Unlock(password), SessionProblem::None);
        return session;
    }

    static bool Has(const DataFileSnapshot& s, const char* name)
    {
        return std::any_of(s.Sites.begin(), s.Sites.end(),
                           [&](const SiteRecord& site) { return site.WebSite == name; });
    }

    // One path shared by all sessions of a test: it is what makes them two computers on one synced
    // file.
    wxString Path;
};

TEST_F(TwoComputers, AClassicFileInPlaceOfASealedOneIsMergedOnlyOnceAgreedAndOnlyItsSites)
{
    {
        // The inner block ends this session before the file is opened again. No layout is set
        // between StartNew and Write, and the file comes out sealed.
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession here = Opened("pw");
    // Taken before the file is replaced, so it holds only Bank and the user's own settings.
    DataFileSnapshot ours = SnapshotOf(here.File());
    WriteClassic(Planted("planted"));
    const std::string planted = ReadBytes(Path);

    SaveAnswer answer = here.Save(ours);
    ASSERT_EQ(answer.Status, SaveResult::NeedsConsent);
    EXPECT_EQ(answer.Asked, Consent::Unprotected);
    EXPECT_EQ(ReadBytes(Path), planted);  // left as it is until the user says

    // Agreement is given for the digest the answer carried, and Save has to be called again to act
    // on it. The same snapshot now gives Written where it gave NeedsConsent before.
    here.AgreeToMerge(answer.Digest);
    answer = here.Save(ours);
    ASSERT_EQ(answer.Status, SaveResult::Written);
    ASSERT_TRUE(IsSealedFile(ReadBytes(Path)));
    DataSession back = Opened("pw");  // still sealed under the user's password
    const DataFileSnapshot disk = SnapshotOf(back.File());
    EXPECT_TRUE(Has(disk, "Forum"));
    // The planted row asked for 99999 and 3600 seconds and was dated 2999. Agreeing to the merge
    // lets Forum in but still not these.
    EXPECT_EQ(disk.Parameters.SecondsToShutApplication, "120");
    EXPECT_EQ(disk.Parameters.SecondsToErasePassword, "15");
}

// Two sites of one name make the loader refuse a file, not the merge take it:
// such a classic file is asked about all the same.
TEST_F(TwoComputers, AClassicFileWithTwoSitesOfOneNameIsAskedAboutToo)
{
    {
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession here = Opened("pw");
    DataFileSnapshot planted = Planted("planted");
    // The sites are now Bank, Forum, Forum. The expected answer is the question, not an error
    // about the file, so the user is still asked before anything is overwritten.
    planted.Sites.push_back(planted.Sites.back());
    WriteClassic(planted);
    const SaveAnswer answer = here.Save(SnapshotOf(here.File()));
    EXPECT_EQ(answer.Status, SaveResult::NeedsConsent);
}

TEST_F(TwoComputers, AClassicFileRefusedIsWrittenOverAndNothingOfItTaken)
{
    {
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession here = Opened("pw");
    DataFileSnapshot ours = SnapshotOf(here.File());
    WriteClassic(Planted("planted"));
    const SaveAnswer asked = here.Save(ours);
    ASSERT_EQ(asked.Status, SaveResult::NeedsConsent);
    // A refusal also counts for the digest that was asked about. It settles the question the other
    // way: the next Save writes ours over the classic file without merging, which is why Forum is
    // missing afterwards.
    here.RefuseToMerge(asked.Digest);
    ASSERT_EQ(here.Save(ours).Status, SaveResult::Written);
    DataSession back = Opened("pw");
    EXPECT_FALSE(Has(SnapshotOf(back.File()), "Forum"));
}

TEST_F(TwoComputers, ASealedSaveMergedIntoAClassicFileStaysSealed)
{
    WriteClassic(Records());
    // Both sessions open the classic file before either saves, so this one still saves as classic
    // when the sealed file appears under it.
    DataSession here = Opened("pw");
    DataSession there = Opened("pw");
    DataFileSnapshot theirs = SnapshotOf(there.File());
    theirs.Sites.push_back({"Forum", "", "me", "f1", "2026-12-01T10:00:00", "EmptyData", 0,
                            "b=2026-12-01T09:00:00.000Z"});
    // Must come before Write, which uses the layout set at that time.
    there.SetSaveLayout(DataFileLayout::Sealed);  // protected on the other computer
    there.Write(theirs);

    // No consent is needed in this direction, since a sealed copy going into a classic file loses
    // no protection.
    ASSERT_EQ(here.Save(SnapshotOf(here.File())).Status, SaveResult::Written);
    EXPECT_TRUE(IsSealedFile(ReadBytes(Path)));
    // The session itself has to change over as well, or its next save would write the file back as
    // classic.
    EXPECT_EQ(here.SaveLayout(), DataFileLayout::Sealed);
    DataSession back = Opened("pw");
    EXPECT_TRUE(Has(SnapshotOf(back.File()), "Forum"));
}

// Two programs open on one folder settle: once each has merged the other's
// save, neither writes again.
TEST_F(TwoComputers, AMergeThatChangesNothingWritesNothing)
{
    // Both layouts run the same steps, and the trace names the one that failed.
    for (const DataFileLayout layout : {DataFileLayout::Classic, DataFileLayout::Sealed}) {
        SCOPED_TRACE(layout == DataFileLayout::Sealed ? "sealed" : "classic");
        {
            DataSession first(Path);
            first.StartNew();
            first.SetSaveLayout(layout);
            first.Write(Records());
        }
        DataSession a = Opened("pw");
        DataSession b = Opened("pw");
        DataFileSnapshot atA = SnapshotOf(a.File());
        DataFileSnapshot atB = SnapshotOf(b.File());
        atA.Sites.push_back({"Forum", "", "me", "f1", "2026-12-01T10:00:00", "EmptyData", 0,
                             "a=2026-12-01T09:00:00.000Z"});
        ASSERT_EQ(a.Save(atA).Status, SaveResult::Written);
        const std::string afterA = ReadBytes(Path);

        // B held nothing new: it merges A's save and leaves the file alone.
        const DataSession::ChangeCheck check = b.MergeChanges(atB);
        ASSERT_EQ(check.Status, DataSession::ChangeCheck::Result::Merged);
        // MergeChanges hands back the merged records and leaves it to the caller to carry on from
        // them. With Bank and Forum now in its snapshot, B has nothing the file lacks.
        atB = check.Merged;
        SaveAnswer answer = b.Save(atB);
        // Written means the file holds what was to be saved, even when no write took place;
        // Unchanged tells the two apart, and comparing the bytes confirms it.
        ASSERT_EQ(answer.Status, SaveResult::Written);
        EXPECT_TRUE(answer.Unchanged);
        EXPECT_EQ(ReadBytes(Path), afterA);

        // Nor does A, saving again what it wrote.
        answer = a.Save(atA);
        EXPECT_TRUE(answer.Unchanged);
        EXPECT_EQ(ReadBytes(Path), afterA);
        // The next round starts a new file in the other layout, so nothing of this one may remain
        // at the path.
        wxRemoveFile(Path);
    }
}

// Each copy can be written; together they hold more login ids than a file can.
void AddLoginIds(DataFileSnapshot& snapshot, char prefix)
{
    // The prefix keeps the two sets apart: a00000 to a05999 on one side, b00000 to b05999 on the
    // other. With no id in common a merge has to hold 12000, while 6000 can still be written, as
    // the other session's Write shows.
    for (int i = 0; i < 6000; ++i) {
        snapshot.LoginIds.push_back(wxString::Format("%c%05d", prefix, i));
    }
}

TEST_F(TwoComputers, AMergeThatCouldNotBeSavedIsRefusedAndTheFileLeftAsItIs)
{
    {
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession here = Opened("pw");
    DataSession there = Opened("pw");
    DataFileSnapshot theirs = SnapshotOf(there.File());
    AddLoginIds(theirs, 'b');
    there.Write(theirs);
    // Read after the other session's write, so it is that save, with its 6000 ids, that must
    // survive the refused merge byte for byte.
    const std::string before = ReadBytes(Path);

    DataFileSnapshot ours = SnapshotOf(here.File());
    AddLoginIds(ours, 'a');
    const SaveAnswer answer = here.Save(ours);
    EXPECT_EQ(answer.Status, SaveResult::CannotMerge);
    EXPECT_NE(answer.Reason.Find("could not be saved"), wxNOT_FOUND);
    EXPECT_EQ(ReadBytes(Path), before);
}

// A derivation may take a minute: a password a copy refused is not derived
// again for it, whoever offers it next.
TEST_F(TwoComputers, EachPasswordIsTriedOncePerCopy)
{
    {
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession copy(Path);
    // Opening a sealed file succeeds before any password is given; the password is checked by
    // Unlock.
    ASSERT_EQ(copy.Open(), SessionProblem::None);
    EXPECT_EQ(copy.Unlock("wrong"), SessionProblem::WrongPassword);
    copy.DeriveNothing();  // from here on, any derivation is Deferred instead
    // Still WrongPassword and not Deferred, so the answer came from what the session remembers of
    // the first try.
    EXPECT_EQ(copy.Unlock("wrong"), SessionProblem::WrongPassword);
    // The empty session has no key to lend, which leaves just the listed passwords, and both were
    // already refused.
    EXPECT_EQ(copy.UnlockLike(DataSession(), {"wrong", "wrong"}), SessionProblem::WrongPassword);
    // This one was never tried, so it would need a derivation. Deferred says the password is
    // undecided, not wrong.
    EXPECT_EQ(copy.Unlock("other"), SessionProblem::Deferred);
    // The key of a session that has the file open needs no derivation.
    DataSession here = Opened("pw");
    // Derivations are still switched off and "wrong" is already refused, so only the key of the
    // other session can have opened it.
    EXPECT_EQ(copy.UnlockLike(here, {"wrong"}), SessionProblem::None);
}

// The prompt that checked a password opened the file: the merge that follows
// opens it with that key, not with a second derivation.
TEST_F(TwoComputers, AFileOpenedByThePromptIsMergedWithItsKey)
{
    {
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession here = Opened("pw");
    {
        DataSession there = Opened("pw");
        DataFileSnapshot theirs = SnapshotOf(there.File());
        // The new password means the key this session got from "pw" no longer opens the file.
        theirs.Parameters.ApplicationPassword = "theirs";
        there.Write(theirs);  // sealed anew, with a salt of its own
    }
    const DataFileSnapshot ours = SnapshotOf(here.File());
    // With false as the last argument the merge does not derive a key itself. It knows the right
    // password but has no key for the new salt, so it puts the merge off.
    EXPECT_EQ(here.MergeChanges(ours, {"theirs"}, false).Status,
              DataSession::ChangeCheck::Result::Deferred);
    DataSession prompt(Path);
    ASSERT_EQ(prompt.Open(), SessionProblem::None);
    ASSERT_EQ(prompt.Unlock("theirs"), SessionProblem::None);
    // The prompt has to be opened and unlocked first, or there would be no key to hand over. The
    // call below repeats the earlier one with the same arguments, so this key alone turns Deferred
    // into Merged.
    here.RememberKeyOf(prompt);
    EXPECT_EQ(here.MergeChanges(ours, {"theirs"}, false).Status,
              DataSession::ChangeCheck::Result::Merged);
}

// The copy a run wrote beside the file is replaced by its next one, but a
// link put in its place is not followed.
TEST_F(TwoComputers, ASaveBesideReplacesItsOwnCopyAndNoLinkInItsPlace)
{
    DataSession here(Path);
    here.StartNew();
    here.Write(Records());
    const wxString first = here.WriteConflictCopy(Records());
    // Passing the path of the earlier copy lets it be replaced, and the same path comes back.
    // Without this, repeated saves would leave a row of copies beside the file.
    EXPECT_EQ(here.WriteConflictCopy(Records(), first), first);

    const wxString elsewhere = Folder + "/elsewhere.txt";
    WriteBytes(elsewhere, "the user's own file");
    // symlink fails when the name is already in use, so the copy has to go first.
    wxRemoveFile(first);
    ASSERT_EQ(symlink(elsewhere.fn_str(), first.fn_str()), 0);
    const wxString second = here.WriteConflictCopy(Records(), first);
    // With a link in the old place a new name is chosen, and the file the link leads to keeps its
    // text.
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadBytes(elsewhere), "the user's own file");
}

TEST_F(TwoComputers, ACopyAskingForMoreWorkThanTheFileIsOpenedOnlyOnceAllowed)
{
    {
        DataSession first(Path);
        first.StartNew();
        first.Write(Records());
    }
    DataSession here = Opened("pw");
    // The same password, sealed with twice the passes.
    DataSession costly(Folder + "/Clavorium.sync-conflict-20261201-090000-ABCDEF1.ini");
    {
        std::string bytes = ReadBytes(Path);
        // Only this byte of the header changes; salt and content stay those of the file sealed
        // with "pw". The session thus sees a copy that claims twice the work of the one already
        // open.
        bytes[9] = static_cast<char>(Sealed::OpsLimit * 2);
        WriteBytes(costly.Path(), bytes);
    }
    ASSERT_EQ(costly.Open(), SessionProblem::None);
    EXPECT_TRUE(costly.CostsAbove(here));
    // Even the right password is not tried: the cost is compared before any derivation starts, so
    // a copy cannot make the program work longer than the user's own file does until that is
    // allowed.
    EXPECT_EQ(costly.UnlockLike(here, {"pw"}), SessionProblem::TooCostly);
    EXPECT_FALSE(costly.HasContent());
    costly.AllowHigherCosts();
    // The header is authenticated: the changed one does not open, but now it is tried.
    EXPECT_EQ(costly.UnlockLike(here, {"pw"}), SessionProblem::WrongPassword);
}

}  // namespace
