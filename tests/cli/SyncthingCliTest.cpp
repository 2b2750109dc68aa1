// Two real Syncthing instances on this machine, one folder each, shared:
// clavorium-cli edits on either side reach the other, and the data folder's
// lock never travels. Run under tests/support/syncthing_pair.py, which names
// the two folders in SYNC_A and SYNC_B (the ctest syncthing_pair does).
#include "CliRun.h"
#include "DataFolderLock.h"
#include "DataSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

class SyncthingPair : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        const char* a = std::getenv("SYNC_A");
        const char* b = std::getenv("SYNC_B");
        if (a == nullptr || b == nullptr) {
            GTEST_SKIP() << "runs under tests/support/syncthing_pair.py";
        }
        A = a;
        B = b;
        Runtime = Io("run");
        ASSERT_TRUE(wxMkdir(Runtime, 0700));
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            OldRuntime = old;
        }
        setenv("XDG_RUNTIME_DIR", Runtime.fn_str(), 1);
    }
    void TearDown() override
    {
        OldRuntime ? setenv("XDG_RUNTIME_DIR", OldRuntime->c_str(), 1)
                   : unsetenv("XDG_RUNTIME_DIR");
        Cli::TearDown();
    }

    // Waits, a minute at most, for what the other instance brings.
    static bool Within(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return true;
    }

    static bool Holds(const wxString& folder, const char* name, const char* password)
    {
        DataSession session(folder + "/Clavorium.ini");
        if (session.Open() != SessionProblem::None ||
            (!session.HasContent() && session.Unlock("top secret") != SessionProblem::None)) {
            return false;
        }
        const auto& sites = session.File().Sites;
        return std::any_of(sites.begin(), sites.end(), [&](const SiteRecord& s) {
            return s.WebSite == name && s.UserPassword == password;
        });
    }

    // What a folder holds besides Syncthing's own marker.
    static std::set<wxString> Names(const wxString& folder)
    {
        std::set<wxString> names;
        wxDir dir(folder);
        wxString name;
        for (bool more = dir.IsOpened() && dir.GetFirst(&name, "", wxDIR_DEFAULT | wxDIR_HIDDEN);
             more; more = dir.GetNext(&name)) {
            if (name != ".stfolder") {
                names.insert(name);
            }
        }
        return names;
    }

    void Import(const wxString& folder, const std::string& row)
    {
        const wxString csv = Io("sites.csv");
        WriteBytes(csv, "name,url,username,password,note\n" + row + "\n");
        const CliRun run = Invoke("import " + Quote(folder + "/Clavorium.ini") + " " + Quote(csv),
                                  "top secret\n", "exec timeout 60 env ");
        ASSERT_EQ(run.Exit, 0) << run.Err;
    }

    wxString A;
    wxString B;
    wxString Runtime;
    std::optional<std::string> OldRuntime;
};

TEST_F(SyncthingPair, EditsOnEachSideReachTheOtherAndTheLockNeverTravels)
{
    const std::set<wxString> justTheFile{"Clavorium.ini"};
    {
        DataSession first(A + "/Clavorium.ini");
        first.StartNew();
        first.Write(Sample());
    }
    ASSERT_TRUE(Within([&] { return Holds(B, "Bank", "p,\"q\""); })) << "never reached b";

    Import(A, "Forum,https://f,ann,from a,");
    ASSERT_TRUE(Within([&] { return Holds(B, "Forum", "from a"); })) << "never reached b";
    EXPECT_EQ(Names(A), justTheFile);
    EXPECT_EQ(Names(B), justTheFile);

    // The program open on a, as the window holds its folder; b edits meanwhile.
    const DataFolderLock program(A);
    ASSERT_TRUE(program.Held()) << program.Problem();
    Import(B, "Mail,https://m,bob,from b,");
    ASSERT_TRUE(Within([&] { return Holds(A, "Mail", "from b"); })) << "never reached a";
    EXPECT_TRUE(Holds(A, "Forum", "from a"));
    EXPECT_EQ(Names(A), justTheFile);
    EXPECT_EQ(Names(B), justTheFile);
    // Syncthing put b's file in place of a's: a's lock still holds.
    EXPECT_EQ(DataFolderLock(A).Status(), DataFolderLock::State::HeldElsewhere);
    const CliRun refused =
        Invoke("import " + Quote(A + "/Clavorium.ini") + " " + Quote(Io("sites.csv")),
               "top secret\n", "exec timeout 60 env ");
    EXPECT_EQ(refused.Exit, 1) << refused.Err;
}

}  // namespace
