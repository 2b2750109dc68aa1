// Two real windows open on two data folders that two real Syncthing
// instances keep equal: a conflict copy that reaches both is merged, edits
// made apart in the two windows are all kept, and then the folder settles,
// with no new conflict copy and no save while both are idle.
// Run under tests/support/syncthing_pair.py --folder-name ClavoriumData, which
// names the two folders in SYNC_A and SYNC_B (the ctest syncthing_windows does).
#include "ConflictCopies.h"
#include "MainWindowFixture.h"
#include "SiteListView.h"
#include "WebSite.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textctrl.h>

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

    // Both idle for a minute: nothing is saved, no conflict copy appears.
    void ExpectIdleFolderStays(Clavorium* onA, Clavorium* onB)
    {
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

    // What a window holds of the sites edited, for a failure's message.
    static std::string Holds(Clavorium* frame)
    {
        WorkingDatabase& db = frame->Database();
        std::string text;
        for (const SiteRecord& site : db.SitesForSaving()) {
            text +=
                (site.WebSite + " " + site.UserId + " " + site.UserPassword + ", ").ToStdString();
        }
        text += "removed:";
        for (const auto& removed : db.RemovedSites()) {
            text += " " + removed.Site.WebSite.ToStdString();
        }
        return text;
    }

    static void SelectSite(Clavorium* frame, const wxString& name)
    {
        auto* list = gui::Find<SiteListView>(frame, ID_SITE_LIST);
        for (unsigned line = 0; line < list->GetCount(); ++line) {
            if (list->GetString(line) == name) {
                gui::Select(list, static_cast<int>(line));
                return;
            }
        }
        ADD_FAILURE() << "no line " << name;
    }

    // Through the window: the site selected, Modify, one field typed, OK.
    static void EditSite(Clavorium* frame, const wxString& name, int field, const wxString& value)
    {
        SelectSite(frame, name);
        gui::ModalScript script;
        script.Then([&](wxDialog* d) {
            gui::Type(gui::Find<wxTextCtrl>(d, field), value);
            gui::Click(gui::Find<wxWindow>(d, wxID_OK));
            if (d->IsModal()) {
                ADD_FAILURE() << "the website dialog stayed open";
                d->EndModal(wxID_CANCEL);
            }
        });
        gui::Click(gui::Find<wxButton>(frame, ID_MODIFY));
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(script.MessageTexts().empty());
    }

    static void AddSite(Clavorium* frame, const wxString& name, const wxString& password)
    {
        gui::ModalScript script;
        script.Then([&](wxDialog* d) {
            gui::Type(gui::Find<wxTextCtrl>(d, ID_WEBSITE_NAME), name);
            gui::Type(gui::Find<wxTextCtrl>(d, ID_WEBSITE_LOGIN_ID), "ann");
            gui::Type(gui::Find<wxTextCtrl>(d, ID_WEBSITE_PASSWORD), password);
            gui::Click(gui::Find<wxWindow>(d, wxID_OK));
            if (d->IsModal()) {
                ADD_FAILURE() << "the website dialog stayed open";
                d->EndModal(wxID_CANCEL);
            }
        });
        gui::Click(gui::Find<wxButton>(frame, ID_ADD));
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(script.MessageTexts().empty());
    }

    static void RemoveSite(Clavorium* frame, const wxString& name)
    {
        SelectSite(frame, name);
        gui::ModalScript script;
        script.Answer(wxID_YES);  // "Remove"
        gui::Click(gui::Find<wxButton>(frame, ID_REMOVE));
        EXPECT_TRUE(script.Done());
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

    ExpectIdleFolderStays(onA, onB);
}

TEST_F(SyncthingWindows, EditsApartInTheTwoWindowsAreAllKeptAndTheFolderSettles)
{
    {
        DataSession first(A + "/Clavorium.ini");
        first.StartNew();
        first.Write(Snapshot("pw", 3, 3600));
    }
    ASSERT_TRUE(gui::WaitUntil([&] { return Settled(); }, 60000)) << "never reached b";
    Clavorium* onA = OpenOn(A);
    Clavorium* onB = OpenOn(B);
    // Two fields of one site, a site added on one side and one removed on the other.
    EditSite(onA, "Site000", ID_WEBSITE_PASSWORD, "from a");
    AddSite(onA, "Added", "added pw");
    EditSite(onB, "Site000", ID_WEBSITE_LOGIN_ID, "bob");
    RemoveSite(onB, "Site002");
    // Both quit at once: both files are saved before either reaches the other side.
    {
        gui::ModalScript nothingAsked;
        gui::Click(gui::Find<wxButton>(onA, ID_QUIT));
        gui::Click(gui::Find<wxButton>(onB, ID_QUIT));
        ASSERT_TRUE(WaitClosed(onA));
        ASSERT_TRUE(WaitClosed(onB));
        EXPECT_TRUE(nothingAsked.MessageTexts().empty());
        EXPECT_EQ(nothingAsked.Unexpected(), 0);
    }

    // Both programs again, whatever Syncthing made of the two saves.
    onA = OpenOn(A);
    onB = OpenOn(B);
    const auto converged = [](Clavorium* frame) {
        WorkingDatabase& db = frame->Database();
        const auto site = db.ReadSite("Site000");
        const auto removed = db.RemovedSites();
        return site && site->UserPassword == "from a" && site->UserId == "bob" &&
               db.ReadSite("Added").has_value() && db.ReadSite("Site001").has_value() &&
               !db.ReadSite("Site002").has_value() && removed.size() == 1 &&
               removed[0].Site.WebSite == "Site002";
    };
    ASSERT_TRUE(
        gui::WaitUntil([&] { return Settled() && converged(onA) && converged(onB); }, 120000))
        << "conflict copies: " << ConflictCopiesIn(A).size() << " in a, "
        << ConflictCopiesIn(B).size() << " in b; a holds " << Holds(onA) << "; b holds "
        << Holds(onB);
    EXPECT_EQ(onA->Database().SiteCount(), 3);
    EXPECT_EQ(onB->Database().SiteCount(), 3);
    ExpectIdleFolderStays(onA, onB);
}

}  // namespace
