/*
 * Drives the main window's Sync button through scripted modal dialogs and checks what the merge
 * leaves behind in the database, the saved data file, the site list and the window's layout. Two
 * fixed snapshots, one local and one for the reference folder, differ in chosen ways, so a merge
 * rule shows up as a particular site in a particular report list. A test starts the window on the
 * local snapshot, writes the reference file, queues one script step per expected dialog in the
 * order the dialogs open, and then calls RunSync, which returns when the run is over. The
 * value-parameterised suites cover runs that stop before the report and expect the starting state
 * back.
 */
#include "AppPassword.h"
#include "GuestFile.h"
#include "MainWindowFixture.h"
#include "PlainText.h"
#include "SiteListView.h"
#include "SyncReport.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using gui::Find;
using Names = std::vector<wxString>;

// The shared stamp for sites whose age must not decide anything. A site that has to win or lose by
// its age gets a stamp of its own, and the later stamp wins.
const wxString Jan = "2026-01-01T10:00:00";
// Expected for a garbage file as well as for one whose layout marker is newer than the program's
// own.
const wxString Damaged =
    "The reference Clavorium.ini is damaged or was not written by this program. Nothing was "
    "changed.";

SiteRecord Site(const wxString& name, const wxString& stamp, const wxString& tag, long count)
{
    return {name, "https://" + tag + ".example", tag + "-id", tag + "-pw", stamp, "EmptyData",
            count};
}

// The working side of the merge. Gone1, Gone2 and Keep have no counterpart in Reference(), MyBank
// is older than its counterpart, Newer is younger and Same is identical. Changing a stamp, name or
// tag here moves a site to another report list and alters the expected results below.
DataFileSnapshot Local()
{
    DataFileSnapshot s;
    // Filled by position. The password, 120 and 11 are read back by the tests, and the reference
    // holds other values in those places, so a setting that leaked across would show.
    s.Parameters = {"",
                    "1.634 2026-03-14 21:30",
                    "local-pw",
                    "120",
                    "15",
                    "3",
                    "OuiAfficher",
                    "11",
                    "NON",
                    "10",
                    "03"};
    s.LoginIds = {"ann"};
    s.Sites = {Site("Gone1", Jan, "gone1", 0),
               Site("Gone2", Jan, "gone2", 0),
               Site("Keep", Jan, "keep", 0),
               Site("MyBank", Jan, "local", 7),
               Site("Newer", "2026-06-01T10:00:00", "local", 1),
               Site("Same", Jan, "same", 2)};
    return s;
}

// The other side of the merge. "mybank" differs in case from the local "MyBank" and must still
// match it, Shop is the one new site, and the login ids put the new "zed" before the known "ann".
DataFileSnapshot Reference()
{
    DataFileSnapshot s;
    s.Parameters = {
        "",  "1.634 2026-03-14 21:30", "ref-pw", "300", "20", "3", "NonAfficher", "20", "OUI", "5",
        "07"};
    s.LoginIds = {"zed", "ann"};
    s.Sites = {Site("mybank", "2026-05-01T09:00:00", "ref", 3),
               Site("Newer", "2026-02-01T10:00:00", "ref", 1), Site("Same", Jan, "same", 2),
               Site("Shop", "2026-04-01T10:00:00", "shop", 5)};
    return s;
}

// The named sites as comparable text (a file read back also gives the
// nameless record its end leaves).
std::vector<std::string> Describe(const std::vector<SiteRecord>& sites)
{
    // Leaves out the "EmptyData" field, so a difference there goes unnoticed by the comparisons.
    // The order of the sites is kept and does count.
    std::vector<std::string> lines;
    for (const auto& s : sites) {
        if (!s.WebSite.empty()) {
            lines.push_back((s.WebSite + "|" + s.SiteUrl + "|" + s.UserId + "|" + s.UserPassword +
                             "|" + s.TimeStamp + "|" + wxString::Format("%ld", s.AccessCount))
                                .ToStdString());
        }
    }
    return lines;
}

Names Lines(wxListBox* list)
{
    // Copies the strings out, so the result can still be compared after the dialog that owns the
    // list has closed.
    Names lines;
    for (const auto& line : list->GetStrings()) {
        lines.push_back(line);
    }
    return lines;
}

// Chooses folder in the reference folder chooser as the browse button would, then OK.
gui::ModalScript::Action PickFolder(const wxString& folder, const std::string& screenshot = "")
{
    // Captures by value because the step runs later, when the dialog opens, and by then the
    // arguments of PickFolder are gone.
    return [folder, screenshot](wxDialog* d) {
        auto* picker = Find<wxDirPickerCtrl>(d, ID_GUESTFILE_PICKER);
        picker->SetPath(folder);
        // The change event is built and processed by hand, so that the dialog's own handling of a
        // new folder runs before OK is looked at.
        wxFileDirPickerEvent changed(wxEVT_DIRPICKER_CHANGED, picker, picker->GetId(), folder);
        picker->GetEventHandler()->ProcessEvent(changed);
        // Holds for the program's own data folder too: the chooser lets it through, and the
        // refusal comes afterwards as a message.
        EXPECT_TRUE(Find<wxButton>(d, wxID_OK)->IsEnabled());
        if (!screenshot.empty()) {
            gui::Screenshot(screenshot);
        }
        gui::Click(Find<wxWindow>(d, wxID_OK));
    };
}

// One try at the password prompt. The prompt stays open after a wrong password, so a step may call
// this twice on the same dialog. The masked field must be the one in use.
gui::ModalScript::Action Enter(const wxString& password)
{
    return [password](wxDialog* d) {
        gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), password);
        gui::Click(Find<wxWindow>(d, wxID_OK));
        // Waits for the outcome of the try, so that the lines after an Enter(...)(d) call see its
        // effect.
        WaitForTry(d);
    };
}

void Cancel(wxDialog* d)
{
    gui::Click(Find<wxWindow>(d, wxID_CANCEL));
}

class SyncTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first: Folder, on which both reference paths are built, belongs to it.
        MainWindowTest::SetUp();
        ReferenceFolder = Folder + "/stick/ClavoriumData";
        // The full flag also creates the "stick" level in between. Just the folder is made here; a
        // test that needs a reference file writes it itself.
        wxFileName::Mkdir(ReferenceFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ReferenceFile = ReferenceFolder + "/Clavorium.ini";
    }

    void WriteReference(const DataFileSnapshot& snapshot)
    {
        // Uses a fresh context for the write, set up the same way as in the NewerLayout case
        // below. The sealed layout is written through DataSession instead.
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        WriteBytes(ReferenceFile, AsString(EncipherDataFile(snapshot, context)));
    }

    // Presses "Sync" with script queued; returns once the synchronisation has ended.
    static void RunSync(Clavorium* frame, gui::ModalScript& script)
    {
        // The click does not return until the dialogs have been dealt with, so the script has to
        // be complete before this call. A step added later would never be in time.
        gui::Click(Find<wxButton>(frame, ID_SYNC));
        // Checks the script from both sides: no queued step may be left over, and no dialog may
        // have opened without a step. Tests rely on this to show that a prompt or report did not
        // appear.
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unexpected(), 0);
    }

    // What a person finds after any synchronisation: the normal layout and a
    // full red box running.
    static void ExpectNormalLayout(Clavorium* frame)
    {
        // A braced list in a range-for needs elements of one type, which int{} provides whatever
        // type the ids have.
        for (int id : {int{ID_SYNC}, int{ID_ADD}, int{ID_LOGIN_ID_FIELD}, int{ID_AUTO_CONNECT},
                       int{ID_QUIT}}) {
            EXPECT_TRUE(Find<wxWindow>(frame, id)->IsShown()) << id;
        }
        // The windows that belong to the synchronisation layout must be hidden again.
        for (int id : {int{ID_LOCAL_INFO}, int{ID_REFERENCE_INFO}, int{ID_REFERENCE_LIST},
                       int{ID_FULL_DISPLAY}}) {
            EXPECT_FALSE(Find<wxWindow>(frame, id)->IsShown()) << id;
        }
        EXPECT_TRUE(frame->IsShutdownTimerRunning());
        // 120 is the local setting. A countdown resumed where it stopped would be lower, and one
        // taken from the reference would be 300.
        EXPECT_EQ(frame->GetShutdownCountdown(), 120);
        EXPECT_TRUE(frame->IsSaveAllowed());
    }

    // Site000 ... Site059, the second and third used often enough to head the list.
    static DataFileSnapshot SixtySites()
    {
        // Site001 and Site002 are raised to 20 uses. They then stand above a separator and again
        // in the full list, which makes 2 + 1 + 60 = 63 lines.
        DataFileSnapshot s = Snapshot("local-pw", 60);
        s.Sites[1].AccessCount = 20;
        s.Sites[2].AccessCount = 20;
        return s;
    }

    wxString ReferenceFolder;
    wxString ReferenceFile;
};

TEST_F(SyncTest, AddsModifiesAndDeletesLocalOnlySitesThenSaves)
{
    Clavorium* frame = StartUnlocked(Local());
    WriteReference(Reference());
    const std::string referenceBytes = ReadBytes(ReferenceFile);

    // Both flags start at the value that fails, so a step that never ran cannot pass the
    // expectations at the end.
    bool syncLayout = false;
    bool changeOffered = true;
    wxString promptTitle;
    Names added, modified, localOnly, localOnlyAfterDelete, names;
    gui::ModalScript script;
    script
        .Then([&](wxDialog* d) {
            // Has to be looked at from inside a dialog step, since the layout is back to normal
            // once RunSync returns.
            syncLayout = !Find<wxWindow>(frame, ID_SYNC)->IsShown() &&
                         Find<wxWindow>(frame, ID_LOCAL_INFO)->IsShown() &&
                         Find<wxWindow>(frame, ID_REFERENCE_INFO)->IsShown() &&
                         !frame->IsShutdownTimerRunning();
            // Three names are collected here and three more in the report step; the comparison
            // after the run depends on that order.
            names.push_back(AccessibleName(Find<wxWindow>(frame, ID_LOCAL_INFO)));
            names.push_back(AccessibleName(Find<wxWindow>(frame, ID_REFERENCE_INFO)));
            names.push_back(
                AccessibleName(Find<wxDirPickerCtrl>(d, ID_GUESTFILE_PICKER)->GetTextCtrl()));
            // PickFolder returns an action, which is called at once. It comes last because it
            // presses OK and so ends this dialog.
            PickFolder(ReferenceFolder, "sync-folder-chooser")(d);
        })
        .Then([&](wxDialog* d) {
            promptTitle = d->GetTitle();
            // Looked at with the characters hidden and again with them shown, as switching could
            // bring the control back. The |= keeps a sighting from either moment.
            changeOffered = Find<wxWindow>(d, AppPassword::ID_CHANGE_PASSWORD)->IsShown();
            gui::Click(Find<wxWindow>(d, AppPassword::ID_SHOW_CHARACTERS));
            changeOffered |= Find<wxWindow>(d, AppPassword::ID_CHANGE_PASSWORD)->IsShown();
            // Hides the characters again, because Enter types into the masked field.
            gui::Click(Find<wxWindow>(d, AppPassword::ID_SHOW_CHARACTERS));
            gui::Screenshot("sync-reference-password");
            // A wrong password brings nothing in.
            Enter("local-pw")(d);
            // "zed" would appear here if the reference's login ids were taken over before its
            // password was accepted. Window and database are checked separately because each holds
            // its own list.
            EXPECT_EQ(frame->GetKnownLoginIds(), Names{"ann"});
            EXPECT_EQ(frame->Database().LoginIds(), Names{"ann"});
            // The error box for the first try is handled by the next queued step while this one is
            // still running, so steps are queued by when dialogs open, not by when they close.
            Enter("ref-pw")(d);
        })
        .Then([](wxDialog* d) { gui::Click(Find<wxWindow>(d, PasswordError::ID_OK_BUTTON)); })
        .Then([&](wxDialog* d) {
            // The lists are read before any button is pressed, so they show the report as it first
            // appears.
            added = Lines(Find<wxListBox>(d, ID_SYNCREPORT_ADDED));
            modified = Lines(Find<wxListBox>(d, ID_SYNCREPORT_MODIFIED));
            auto* check = Find<wxCheckListBox>(d, ID_SYNCREPORT_LOCAL_ONLY);
            localOnly = Lines(check);
            for (int id : {int{ID_SYNCREPORT_ADDED}, int{ID_SYNCREPORT_MODIFIED},
                           int{ID_SYNCREPORT_LOCAL_ONLY}}) {
                names.push_back(AccessibleName(Find<wxWindow>(d, id)));
            }
            gui::Screenshot("sync-report");
            gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_DELETE));  // nothing checked: nothing
            // Rows 0 and 1 are Gone1 and Gone2. Keep, in row 2, stays unchecked and must survive.
            check->Check(0);
            check->Check(1);
            gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_DELETE));
            // Read before OK, while the dialog and its list still exist.
            localOnlyAfterDelete = Lines(check);
            gui::Click(Find<wxWindow>(d, wxID_OK));
        });
    RunSync(frame, script);

    EXPECT_TRUE(syncLayout);
    EXPECT_EQ(promptTitle, "Reference folder password");
    EXPECT_FALSE(changeOffered);
    EXPECT_EQ(added, Names{"Shop"});
    // Just one site counts as modified: mybank is from May against January. Newer is from February
    // against the local June, and Same has equal stamps, so neither is touched. The report shows
    // the reference's spelling.
    EXPECT_EQ(modified, Names{"mybank"});
    EXPECT_EQ(localOnly, (Names{"Gone1", "Gone2", "Keep"}));
    EXPECT_EQ(localOnlyAfterDelete, Names{"Keep"});
    // Controls no label names are named for screen readers.
    EXPECT_EQ(names, (Names{"Local data folder", "Reference data folder", "Reference folder",
                            "Added sites", "Modified sites", "Local-only sites"}));
    // A run that ends with the report shows no message box besides it.
    EXPECT_TRUE(script.MessageTexts().empty());
    ExpectNormalLayout(frame);
    gui::Screenshot("sync-after");

    // MyBank shows the merge rule: the local spelling and the local count of 7 stay, while
    // address, id, password and stamp come from the reference. Its count of 3 is dropped. Newer
    // keeps its local fields throughout.
    const std::vector<std::string> expected = {
        "Keep|https://keep.example|keep-id|keep-pw|2026-01-01T10:00:00|0",
        "MyBank|https://ref.example|ref-id|ref-pw|2026-05-01T09:00:00|7",
        "Newer|https://local.example|local-id|local-pw|2026-06-01T10:00:00|1",
        "Same|https://same.example|same-id|same-pw|2026-01-01T10:00:00|2",
        "Shop|https://shop.example|shop-id|shop-pw|2026-04-01T10:00:00|5"};
    EXPECT_EQ(Describe(frame->Database().SitesForSaving()), expected);
    const ParsedDataFile saved = ReadBack();
    // Asserted rather than expected, since the header and sites say nothing useful if the file did
    // not parse.
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(Describe(saved.Sites), expected);
    // "ann" is on both sides and must not be doubled; "zed" comes after it although the reference
    // lists it first.
    EXPECT_EQ(saved.Header.LoginIds, (Names{"ann", "zed"}));
    // The local settings stay in force.
    EXPECT_EQ(saved.Header.ApplicationPassword, "local-pw");
    // The reference has 20 here and 300 for the seconds.
    EXPECT_EQ(saved.Header.FontSize, 11);
    EXPECT_EQ(saved.Header.SecondsToShutApplication, 120);
    EXPECT_EQ(frame->GetKnownLoginIds(), (Names{"ann", "zed"}));
    // The reference is a source to read from and must stay the same byte for byte.
    EXPECT_EQ(ReadBytes(ReferenceFile), referenceBytes);

    const Names listed = Find<SiteListView>(frame, ID_SITE_LIST)->Lines();
    EXPECT_EQ(listed, (Names{"Keep", "MyBank", "Newer", "Same", "Shop"}));
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (5 Items)");
}

Names SiteRange(int first, int end)
{
    Names names;
    // The end is not included: SiteRange(30, 60) runs from Site030 to Site059. The padding to
    // three digits makes alphabetical order equal to numeric order, which the sorted comparison
    // needs.
    for (int i = first; i < end; ++i) {
        names.push_back(wxString::Format("Site%03d", i));
    }
    return names;
}

TEST_F(SyncTest, DeletingMostLocalSitesSavesExactlyTheRest)
{
    Clavorium* frame = StartUnlocked(SixtySites());
    // The reference holds the last 30 and one of its own: the first 30,
    // the frequent two among them, are local-only.
    DataFileSnapshot reference = Snapshot("ref-pw", 60);
    // Removes Site000 to Site029, so those 30 exist on the local side alone and Site030 to Site059
    // on both.
    reference.Sites.erase(reference.Sites.begin(), reference.Sites.begin() + 30);
    reference.Sites.push_back(Site("Extra", Jan, "extra", 0));
    WriteReference(reference);

    gui::ModalScript script;
    script.Then(PickFolder(ReferenceFolder)).Then(Enter("ref-pw")).Then([](wxDialog* d) {
        // Checks the 30 local-only sites at once, so a single Delete has to remove them together.
        gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_SELECT_ALL));
        gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_DELETE));
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    RunSync(frame, script);

    // "Extra" sorts before "Site030", so putting it in front keeps the expected names sorted: 1 +
    // 30 = 31, the count in the title below.
    Names expected = {"Extra"};
    const Names kept = SiteRange(30, 60);
    expected.insert(expected.end(), kept.begin(), kept.end());
    const ParsedDataFile saved = ReadBack();
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
    Names savedNames;
    for (const SiteRecord& site : saved.Sites) {
        if (!site.WebSite.empty()) {
            savedNames.push_back(site.WebSite);
        }
    }
    // The order inside the file is not under test here, so the names are sorted before comparing.
    // The list on screen is compared in the order it shows.
    std::sort(savedNames.begin(), savedNames.end());
    EXPECT_EQ(savedNames, expected);
    // Every frequent site went: no separator is left heading the list.
    EXPECT_EQ(Find<SiteListView>(frame, ID_SITE_LIST)->Lines(), expected);
    EXPECT_TRUE(Find<wxWindow>(frame, ID_LETTERS)->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (31 Items)");
    ExpectNormalLayout(frame);
}

TEST_F(SyncTest, IdenticalSetsAreSaidSoWithoutAReport)
{
    Clavorium* frame = StartUnlocked(Local());
    DataFileSnapshot same = Local();
    // The password alone differs, which does not make the sets different. It also means the prompt
    // must be answered with the reference's password, not the local one.
    same.Parameters.ApplicationPassword = "ref-pw";
    WriteReference(same);
    // Without the old file, ReadBack at the end can find sites only if the run wrote them.
    wxRemoveFile(DataFile);

    gui::ModalScript script;
    // Folder, password, then one message box. No step is queued for a report, so RunSync would
    // fail if one opened.
    script.Then(PickFolder(ReferenceFolder)).Then(Enter("ref-pw")).Answer(wxID_OK);
    RunSync(frame, script);

    EXPECT_EQ(script.MessageTexts(), Names{"The two sets are identical"});
    ExpectNormalLayout(frame);
    EXPECT_EQ(Describe(frame->Database().SitesForSaving()), Describe(Local().Sites));
    // Still written, as after every run that reaches its end.
    EXPECT_EQ(Describe(ReadBack().Sites), Describe(Local().Sites));
}

TEST_F(SyncTest, ASealedReferenceOpensWithItsPasswordAndTheLocalFileKeepsItsLayout)
{
    Clavorium* frame = StartUnlocked(Local());
    // Writes the same reference content through a session of its own, started as new, which gives
    // the sealed layout.
    DataSession sealed(ReferenceFile);
    sealed.StartNew();
    sealed.Write(Reference());
    const std::string referenceBytes = ReadBytes(ReferenceFile);

    Names added;
    gui::ModalScript script;
    script.Then(PickFolder(ReferenceFolder))
        .Then([](wxDialog* d) {
            Enter("local-pw")(d);  // not this file's password
            Enter("ref-pw")(d);
        })
        .Then([](wxDialog* d) { gui::Click(Find<wxWindow>(d, PasswordError::ID_OK_BUTTON)); })
        .Then([&](wxDialog* d) {
            added = Lines(Find<wxListBox>(d, ID_SYNCREPORT_ADDED));
            gui::Click(Find<wxWindow>(d, wxID_OK));
        });
    RunSync(frame, script);

    EXPECT_EQ(added, Names{"Shop"});
    EXPECT_TRUE(script.MessageTexts().empty());
    ExpectNormalLayout(frame);
    // The local file was unsealed at the start. Reading a sealed reference must not change the
    // layout in which the local data is saved.
    EXPECT_FALSE(SavedSealed());
    const ParsedDataFile saved = ReadBack();
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(saved.Header.ApplicationPassword, "local-pw");
    EXPECT_EQ(saved.Header.LoginIds, (Names{"ann", "zed"}));
    EXPECT_EQ(ReadBytes(ReferenceFile), referenceBytes);
}

// Runs that end early: the program stays open in its normal layout with the
// red box running, and nothing in the working database changes.
struct EarlyEnd {
    // Also becomes the test's name through the generator below, so it must be unique within a
    // suite and made of letters, digits and underscores.
    std::string Name;
    // What lies in the reference folder: a valid file, bytes that are no data file, or a valid
    // file whose layout marker is one step too new.
    enum class File { Good, Garbage, NewerLayout } Reference;
    bool PickOwnFolder;
    bool ChooserCancelled;
    bool FailingStatement;  // the insert of the reference's new site fails
    // When false, the data file must be unchanged byte for byte; when true, it is read back and
    // its sites compared.
    bool Saves;             // the data file may be written, with the same sites
    // The message boxes expected, in order. The tests also queue one OK answer per entry.
    Names Messages;
};

// GoogleTest finds this function through the namespace of EarlyEnd and prints the case's name
// instead of its raw bytes.
void PrintTo(const EarlyEnd& c, std::ostream* os)
{
    *os << c.Name;
}

// SyncTest is already a fixture, so the parameter is added through WithParamInterface rather than
// TestWithParam, which would bring in a second test base.
class SyncEndsEarly : public SyncTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(SyncEndsEarly, LeavesEverythingAsItWas)
{
    const EarlyEnd& c = GetParam();
    Clavorium* frame = StartUnlocked(Local());
    switch (c.Reference) {
        case EarlyEnd::File::Good:
            WriteReference(Reference());
            break;
        case EarlyEnd::File::Garbage:
            // 64 bytes are eight whole Blowfish blocks, so no partial block is involved; it is the
            // content that is no data file.
            WriteBytes(ReferenceFile, std::string(64, 'x'));
            break;
        case EarlyEnd::File::NewerLayout: {
            std::string plain = AsString(BuildPlaintext(Reference()));
            // Old and new marker are both six characters, so the rest of the text keeps its place
            // and length. If the marker were not found, replace would throw and the test would
            // fail rather than write a valid file.
            plain.replace(plain.find("FV1.11"), 6, "FV1.12");
            BlowfishContext context;
            BlowfishInit(context, 0, 0);
            // Enciphers in place, so from here on "plain" holds the enciphered bytes that are
            // written.
            BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(plain.data()),
                                   plain.size());
            WriteBytes(ReferenceFile, plain);
            break;
        }
    }
    // A link to the data folder is the data folder.
    const wxString ownFolder = Folder + "/own";
    // The link's path differs from DataFolder as text, so the folder has to be recognised by what
    // it leads to. It is made in every case, though one alone picks it.
    ASSERT_EQ(symlink(DataFolder.fn_str(), ownFolder.fn_str()), 0);
    if (c.FailingStatement) {
        // Can be set up only once the window has started, as it goes into the working database. In
        // SQLite, ABORT undoes the failing statement but leaves the transaction open, so changes
        // made earlier in the run have to be rolled back by the synchronisation itself.
        frame->Database().Connection().ExecuteUpdate(
            "CREATE TRIGGER refuse BEFORE INSERT ON Sites WHEN NEW.WebSite = 'Shop' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // Taken after all the preparation and right before the run, so that any difference comes from
    // the run.
    const std::string bytesBefore = ReadBytes(DataFile);
    const auto sitesBefore = Describe(frame->Database().SitesForSaving());
    const auto parametersBefore = frame->Database().ReadParameters();

    gui::ModalScript script;
    // The branches follow how far a run gets. A cancelled chooser needs one step; the own folder,
    // garbage and the newer layout are refused before any password prompt; a good file reaches the
    // prompt, which is either answered, so that the insert can fail, or cancelled.
    if (c.ChooserCancelled) {
        script.Then(Cancel);
    } else if (c.PickOwnFolder) {
        script.Then(PickFolder(ownFolder));
    } else {
        script.Then(PickFolder(ReferenceFolder));
        if (c.FailingStatement) {
            script.Then(Enter("ref-pw"));
        } else if (c.Reference == EarlyEnd::File::Good) {
            script.Then(Cancel);
        }
    }
    for (std::size_t i = 0; i < c.Messages.size(); ++i) {
        script.Answer(wxID_OK);
    }
    RunSync(frame, script);

    EXPECT_EQ(script.MessageTexts(), c.Messages);
    ExpectNormalLayout(frame);
    EXPECT_EQ(Describe(frame->Database().SitesForSaving()), sitesBefore);
    EXPECT_EQ(frame->Database().LoginIds(), Names{"ann"});
    EXPECT_EQ(frame->GetKnownLoginIds(), Names{"ann"});
    // Guards the uses of parametersBefore that follow.
    ASSERT_TRUE(parametersBefore.has_value());
    EXPECT_EQ(frame->Database().ReadParameters()->ApplicationPassword,
              parametersBefore->ApplicationPassword);
    EXPECT_EQ(frame->Database().ReadParameters()->FontSize, parametersBefore->FontSize);
    if (c.Saves) {
        EXPECT_EQ(Describe(ReadBack().Sites), sitesBefore);
    } else {
        EXPECT_EQ(ReadBytes(DataFile), bytesBefore);
    }
}

// The four flags stand in the order own folder, chooser cancelled, failing statement, saves.
// PasswordCancelled has none of the first three: a good reference without a flag is what makes the
// test cancel the prompt.
INSTANTIATE_TEST_SUITE_P(
    Sync, SyncEndsEarly,
    ::testing::Values(
        EarlyEnd{"ChooserCancelled", EarlyEnd::File::Good, false, true, false, true, {}},
        EarlyEnd{"PasswordCancelled", EarlyEnd::File::Good, false, false, false, true, {}},
        EarlyEnd{"DamagedReference", EarlyEnd::File::Garbage, false, false, false, true, {Damaged}},
        EarlyEnd{
            "NewerReference", EarlyEnd::File::NewerLayout, false, false, false, true, {Damaged}},
        EarlyEnd{"OwnDataFolder",
                 EarlyEnd::File::Good,
                 true,
                 false,
                 false,
                 false,
                 {"The reference folder is this program's own data folder."}},
        EarlyEnd{"FailingStatement",
                 EarlyEnd::File::Good,
                 false,
                 false,
                 true,
                 false,
                 {"Sync failed with Shop"}}),
    [](const ::testing::TestParamInfo<EarlyEnd>& info) { return info.param.Name; });

// Every early end gives back the list a refill builds: the frequent sites
// above their separator, and the letters.
class SyncEndsEarlyOnALongList : public SyncTest, public ::testing::WithParamInterface<EarlyEnd> {};

// Reads fewer fields than the suite above: FailingStatement and Saves are ignored, and there is no
// step for a password prompt. A case that gets as far as the prompt does not fit here without
// extending the script.
TEST_P(SyncEndsEarlyOnALongList, RebuildsTheFrequentSitesAndTheLetters)
{
    const EarlyEnd& c = GetParam();
    Clavorium* frame = StartUnlocked(SixtySites());
    // The case is about a list longer than the window, so this is made sure of before anything is
    // compared.
    ASSERT_LT(frame->GetVisibleLines(), 60);
    const Names before = Find<SiteListView>(frame, ID_SITE_LIST)->Lines();
    ASSERT_EQ(before[2], "------------------");
    const wxString ownFolder = Folder + "/own";
    ASSERT_EQ(symlink(DataFolder.fn_str(), ownFolder.fn_str()), 0);
    // The other cases end before a reference file would be read, so none is written for them, even
    // though they say Good.
    if (c.Reference == EarlyEnd::File::Garbage) {
        WriteBytes(ReferenceFile, std::string(64, 'x'));
    }

    gui::ModalScript script;
    if (c.ChooserCancelled) {
        script.Then(Cancel);
    } else {
        script.Then(PickFolder(c.PickOwnFolder ? ownFolder : ReferenceFolder));
    }
    for (std::size_t i = 0; i < c.Messages.size(); ++i) {
        script.Answer(wxID_OK);
    }
    RunSync(frame, script);

    EXPECT_EQ(script.MessageTexts(), c.Messages);
    EXPECT_EQ(Find<SiteListView>(frame, ID_SITE_LIST)->Lines(), before);
    EXPECT_TRUE(Find<wxWindow>(frame, ID_LETTERS)->IsShown());
    // 60 sites, the two frequent ones repeated at the top and the separator.
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (63 Items)");
    ExpectNormalLayout(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Sync, SyncEndsEarlyOnALongList,
    ::testing::Values(
        EarlyEnd{"ChooserCancelled", EarlyEnd::File::Good, false, true, false, true, {}},
        EarlyEnd{"DamagedReference", EarlyEnd::File::Garbage, false, false, false, true, {Damaged}},
        EarlyEnd{"OwnDataFolder",
                 EarlyEnd::File::Good,
                 true,
                 false,
                 false,
                 false,
                 {"The reference folder is this program's own data folder."}}),
    [](const ::testing::TestParamInfo<EarlyEnd>& info) { return info.param.Name; });

// Cancel in the report undoes the whole run: nothing added, changed or deleted, nothing saved.
TEST_F(SyncTest, CancelInTheReportKeepsNothingOfTheRun)
{
    Clavorium* frame = StartUnlocked(Local());
    WriteReference(Reference());
    const auto sitesBefore = Describe(frame->Database().SitesForSaving());
    const std::string fileBefore = ReadBytes(DataFile);
    gui::ModalScript script;
    script.Then(PickFolder(ReferenceFolder)).Then(Enter("ref-pw")).Then([](wxDialog* d) {
        auto* check = Find<wxCheckListBox>(d, ID_SYNCREPORT_LOCAL_ONLY);
        // Deletes Gone1 in the report before cancelling, so the undo has to cover a deletion made
        // there as well as the added Shop and the changed MyBank.
        check->Check(0);
        gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_DELETE));
        Cancel(d);
    });
    RunSync(frame, script);

    EXPECT_EQ(Describe(frame->Database().SitesForSaving()), sitesBefore);
    EXPECT_EQ(frame->Database().LoginIds(), Names{"ann"});
    EXPECT_EQ(frame->GetKnownLoginIds(), Names{"ann"});
    // Unlike a cancelled chooser, after which the file may be rewritten with the same sites, this
    // must leave the bytes alone.
    EXPECT_EQ(ReadBytes(DataFile), fileBefore);
    // Gone1 is back, Shop is absent and MyBank has its own spelling.
    EXPECT_EQ(Find<SiteListView>(frame, ID_SITE_LIST)->Lines(),
              (Names{"Gone1", "Gone2", "Keep", "MyBank", "Newer", "Same"}));
    ExpectNormalLayout(frame);
}

}  // namespace
