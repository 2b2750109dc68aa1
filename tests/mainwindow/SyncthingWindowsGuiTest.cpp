// Two real windows open on two data folders that two real Syncthing
// instances keep equal: a conflict copy that reaches both is merged, and then
// the folder settles, with no new conflict copy and no save while both are idle.
// Run under tests/support/syncthing_pair.py --folder-name ClavoriumData, which
// names the two folders in SYNC_A and SYNC_B (the ctest syncthing_windows does).
#include "ConflictCopies.h"
#include "MainWindowFixture.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <set>

namespace {

class SyncthingWindows : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const char* a = std::getenv("SYNC_A");
        const char* b = std::getenv("SYNC_B");
        if (a == nullptr || b == nullptr) {
            GTEST_SKIP() << "runs under tests/support/syncthing_pair.py";
        }
        A = a;
        B = b;
    }

    // A window on folder, as the program installed on that computer opens it.
    Clavorium* OpenOn(const wxString& folder)
    {
        wxSetEnv("XDG_DATA_HOME", wxFileName(folder, "").GetPath().BeforeLast('/'));
        gui::ModalScript script;
        script.Then(EnterPassword("pw"));
        Clavorium* frame = StartAndWait(script);
        EXPECT_TRUE(frame->StartupFinished());
        return frame;
    }

    static std::set<wxString> ConflictCopiesIn(const wxString& folder)
    {
        const std::vector<wxString> copies = FindConflictCopies(folder + "/Clavorium.ini");
        return {copies.begin(), copies.end()};
    }

    // Both folders alike, and no conflict copy in either.
    bool Settled()
    {
        const wxLogNull missingIsNoError;  // b's file may not be there yet
        const std::string a = ReadBytes(A + "/Clavorium.ini");
        return !a.empty() && a == ReadBytes(B + "/Clavorium.ini") && ConflictCopiesIn(A).empty() &&
               ConflictCopiesIn(B).empty();
    }

    wxString A;
    wxString B;
};

TEST_F(SyncthingWindows, AConflictCopyIsMergedOnceAndTheFolderSettles)
{
    DataFileSnapshot start = Snapshot("pw", 3, 3600);
    {
        DataSession first(A + "/Clavorium.ini");
        first.StartNew();
        first.Write(start);
    }
    ASSERT_TRUE(gui::WaitUntil([&] { return Settled(); }, 60000)) << "never reached b";
    Clavorium* onA = OpenOn(A);
    Clavorium* onB = OpenOn(B);
    // Two saves made apart, as Syncthing leaves the one it did not keep:
    // here it reaches both folders at once, and both windows find it.
    DataFileSnapshot apart = start;
    apart.Sites.push_back({"Planted", "", "ann", "apart", "2026-12-01T10:00:00", "EmptyData", 0,
                           "ffffffff=2026-12-01T10:00:00.000Z"});
    const wxString copy = "Clavorium.sync-conflict-20261201-100000-ABCDEF1.ini";
    {
        // Sealed as another computer's save of this file is: same salt, so
        // the key each window holds opens it without a derivation.
        DataSession left(A + "/Clavorium.ini");
        ASSERT_EQ(left.Open(), SessionProblem::None);
        ASSERT_EQ(left.Unlock("pw"), SessionProblem::None);
        const PlainBytes bytes = left.Encode(apart);
        WriteBytes(A + "/" + copy, std::string(bytes.data(), bytes.size()));
    }
    WriteBytes(B + "/" + copy, ReadBytes(A + "/" + copy));
    ASSERT_TRUE(gui::WaitUntil([&] { return Settled(); }, 90000))
        << "conflict copies: " << ConflictCopiesIn(A).size() << " in a, "
        << ConflictCopiesIn(B).size() << " in b";
    EXPECT_TRUE(onA->Database().ReadSite("Planted").has_value());
    EXPECT_TRUE(onB->Database().ReadSite("Planted").has_value());

    // Both idle for a minute: nothing is saved, no conflict copy appears.
    const std::string settled = ReadBytes(A + "/Clavorium.ini");
    const wxDateTime savedA = wxFileName(A + "/Clavorium.ini").GetModificationTime();
    const wxDateTime savedB = wxFileName(B + "/Clavorium.ini").GetModificationTime();
    gui::Pump(60000);
    EXPECT_TRUE(ConflictCopiesIn(A).empty());
    EXPECT_TRUE(ConflictCopiesIn(B).empty());
    EXPECT_TRUE(ReadBytes(A + "/Clavorium.ini") == settled) << "a changed while idle";
    EXPECT_TRUE(ReadBytes(B + "/Clavorium.ini") == settled) << "b changed while idle";
    EXPECT_EQ(wxFileName(A + "/Clavorium.ini").GetModificationTime(), savedA);
    EXPECT_EQ(wxFileName(B + "/Clavorium.ini").GetModificationTime(), savedB);
    EXPECT_TRUE(Alive(onA));
    EXPECT_TRUE(Alive(onB));
}

}  // namespace
