/*
 * Drives the real main window through start-up, locking and closing, and checks the dialogs it
 * shows and the bytes it leaves in the data file. A typical test prepares the file, queues replies
 * in a gui::ModalScript, starts the frame, closes it and reads the file back. The replies are
 * queued before the event loop reaches the dialogs they are for, since a modal dialog blocks until
 * it is answered. The parameterised suites feed in special files, older layouts and refused
 * contents, partly built by hand with Rec and Blowfish. A few tests run the program as a separate
 * process and watch it through xdotool and its stderr.
 */
#include "AppPassword.h"
#include "DataFolderLock.h"
#include "MainWindowFixture.h"

#include <wx/display.h>
#include <wx/process.h>
#include <wx/utils.h>
#include <wx/textctrl.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using gui::Find;

// Presses the red notice's OK.
void DismissError(wxDialog* d)
{
    gui::Click(Find<wxWindow>(d, PasswordError::ID_OK_BUTTON));
}

class Startup : public MainWindowTest {};

TEST_F(Startup, FrameSitsOnTheWorkAreaCornerAndOpensTheDatabase)
{
    // Captured by reference because the dialog step below needs the frame before the test body can
    // look at it. That step must therefore run after Start() has returned and the assignment is
    // done.
    Clavorium* frame = nullptr;
    wxString title;
    wxRect outer;
    std::vector<wxString> tables;
    gui::ModalScript script;
    // The first reply closes the quick start guide, the second handles the password definition.
    // Everything of interest is copied out in the second step because cancelling there closes the
    // frame, and its database is gone with it.
    script.Answer(wxID_OK).Then([&](wxDialog* d) {
        // The start-up sequence waits here for the password definition.
        title = frame->GetTitle();
        outer = frame->GetRect();
        // Runs on the frame's own connection, so it sees the tables that exist while start-up is
        // still waiting for a password. ORDER BY makes the result comparable with a fixed list.
        auto rows = frame->Database().Connection().ExecuteQuery(
            "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        while (rows.NextRow()) {
            tables.push_back(rows.GetAsString(0));
        }
        d->EndModal(wxID_CANCEL);
    });
    frame = Start();
    EXPECT_EQ(frame->GetTitle(), "Clavorium");
    const wxRect area = wxDisplay(0u).GetClientArea();
    gui::Pump(100);  // the toolkit settles the size once the window is mapped
    const wxRect first = frame->GetRect();
    // GetRight() is the last column inside the rectangle, x + width - 1, so adding 1 gives the
    // outer edge. A frame at x 200 and 800 wide has GetRight() 999 and touches the edge of an area
    // 1000 wide. The comparison with width alone takes the work area to begin at 0.
    EXPECT_EQ(first.GetRight() + 1, area.width);
    EXPECT_EQ(first.GetBottom() + 1, area.height);

    EXPECT_TRUE(WaitClosed(frame));  // the cancelled definition closes it
    // Measured inside the dialog step, later than the rectangle above: the corner must still be
    // met once start-up has reached the password definition.
    EXPECT_EQ(outer.GetRight() + 1, area.width);
    EXPECT_EQ(outer.GetBottom() + 1, area.height);
    EXPECT_EQ(title, "Clavorium 1.634 2026-03-14 21:30");
    EXPECT_EQ(tables, (std::vector<wxString>{"Deletions", "LoginIds", "Parameters", "SettingStamps",
                                             "Sites"}));
    // Cancelling the definition leaves no password to save under, so not even an empty file may
    // appear.
    EXPECT_FALSE(wxFileExists(DataFile));
}

TEST_F(Startup, FirstStartShowsTheGuideThenDefinesThePassword)
{
    gui::ModalScript script;
    std::vector<bool> rowsShown;
    wxString title;
    // Three replies in the order the windows open: the guide, the definition dialog, and the
    // refusal box. The refusal opens from inside the second step, at its first click on OK, so the
    // last reply is used while that step is still running.
    script.Answer(wxID_OK)
        .Then([&](wxDialog* d) {
            title = d->GetTitle();
            // The order of these ids is the order of the expected flags below: with no old
            // password to ask for, the first row and the change button stay hidden.
            for (int id : {AppPassword::ID_ROW1_MASKED, AppPassword::ID_ROW2_MASKED,
                           AppPassword::ID_ROW3_MASKED, AppPassword::ID_CHANGE_PASSWORD}) {
                rowsShown.push_back(Find<wxWindow>(d, id)->IsShown());
            }
            gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "first");
            gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), "other");
            gui::Click(Find<wxWindow>(d, wxID_OK));  // refused: they differ
            // The apostrophe must come back unchanged from the saved file, so a password with a
            // quote in it is covered on the whole way from the field through the database to the
            // file.
            gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "s3cret'");
            gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), "s3cret'");
            gui::Click(Find<wxWindow>(d, wxID_OK));
        })
        .Answer(wxID_OK);
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(title, "Define your password");
    EXPECT_EQ(rowsShown, (std::vector<bool>{false, true, true, false}));
    // An ASSERT, because the next lines index the first two entries and would read past the end of
    // a shorter list.
    ASSERT_GE(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[0].Caption, "Message");
    EXPECT_TRUE(script.Messages()[0].Text.StartsWith("Quick start guide\n\n\n\nAdding sites"));
    EXPECT_EQ(script.Messages()[1].Text, "The two passwords must be identical");
    EXPECT_TRUE(frame->IsSaveAllowed());
    EXPECT_FALSE(wxFileExists(DataFile));  // nothing is written before closing

    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_TRUE(SavedSealed());
    // Read back after the frame has closed, since closing is what writes the file. The values that
    // follow are what a first start stores when the user has set nothing but the password.
    const ParsedDataFile file = ReadBack("s3cret'");
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok) << file.Reason;
    EXPECT_EQ(file.Header.LoadedFileVersion, "FV1.11");
    EXPECT_EQ(file.Header.ApplicationPassword, "s3cret'");
    EXPECT_EQ(file.Header.SecondsToShutApplication, 120);
    EXPECT_EQ(file.Header.SecondsToErasePassword, 15);
    EXPECT_EQ(file.Header.FontSize, 11);
    EXPECT_EQ(file.Header.AutoConnect, wxString("NON"));
    EXPECT_EQ(file.Header.SecondsShutoffLag, 10);
    EXPECT_EQ(file.Header.PreferredLastUpdate, wxString(""));
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(Startup, AWrongPasswordIsRefusedAndTheRightOneUnlocks)
{
    WriteDataFile(Snapshot("right", 3));
    gui::ModalScript script;
    wxString title;
    wxString fieldAfterError;
    script
        .Then([&](wxDialog* d) {
            title = d->GetTitle();
            gui::Screenshot("password-prompt");
            // One trailing blank makes it a different password, so input must not be trimmed
            // before it is compared. The click inside opens the red notice modally, and this call
            // returns once DismissError has closed it.
            EnterPassword("right ")(d);  // opens the red notice, dismissed below
            // Read between the two attempts: the refused text must be gone, or the second attempt
            // would start from it.
            fieldAfterError = Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED)->GetValue();
            EnterPassword("right")(d);
        })
        .Then(DismissError);
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(title, "Clavorium - Password");
    EXPECT_EQ(fieldAfterError, "");
    // The prompt and the red notice, and no second prompt: the same dialog stays open for the
    // retry.
    EXPECT_EQ(script.Titles().size(), 2u);
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (3 Items)");
    gui::Screenshot("main-unlocked");
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(Startup, ChangingThePasswordAtThePromptStoresTheNewOne)
{
    WriteDataFile(Snapshot("old", 1));
    gui::ModalScript script;
    script.Then(ChangePassword("old", "new"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    // One site gives the singular "1 Item", where three gave "3 Items" above.
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (1 Item)");
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBack().Header.ApplicationPassword, "new");
}

TEST_F(Startup, CancellingThePromptClosesAndLeavesTheFileAsItWas)
{
    WriteDataFile(Snapshot("pw", 2));
    // The raw bytes are compared, so even a rewrite with equal contents but a different encoding
    // would show up.
    const std::string before = ReadBytes(DataFile);
    gui::ModalScript script;
    script.Then([](wxDialog* d) { gui::Click(Find<wxWindow>(d, wxID_CANCEL)); });
    // Start-up is not meant to finish here, so the test waits for the frame to close by itself.
    Clavorium* frame = Start();
    EXPECT_TRUE(WaitClosed(frame, 8000));
    EXPECT_EQ(ReadBytes(DataFile), before);
}

TEST_F(Startup, AFileWithoutAPasswordAsksForANewOneBeforeTheList)
{
    WriteDataFile(Snapshot("", 2));
    wxString secondTitle;
    gui::ModalScript script;
    // OK with an empty field is accepted because the stored password is empty. The second step
    // then meets the definition dialog, which has to come before the list is usable.
    script
        .Then([](wxDialog* d) { gui::Click(Find<wxWindow>(d, wxID_OK)); })  // nothing typed
        .Then([&](wxDialog* d) {
            secondTitle = d->GetTitle();
            gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "n3w");
            gui::Type(Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), "n3w");
            gui::Click(Find<wxWindow>(d, wxID_OK));
        });
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(secondTitle, "Define your password");
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Header.ApplicationPassword, "n3w");
    EXPECT_EQ(file.Sites.size(), 3u);  // two sites and the end marker
}

TEST_F(Startup, LeftoversOfEarlierRunsGoBeforeTheFileIsLoaded)
{
    WriteDataFile(Snapshot("pw", 1));
    const std::string file = ReadBytes(DataFile);
    // Two leftovers are planted among things that must survive: a temporary file and an update
    // folder in the program's own naming, next to a backup, a user's archive, a subfolder and a
    // link to a folder elsewhere. A clean-up by extension alone, or one that goes into every
    // subfolder, would fail below.
    WriteBytes(DataFolder + "/.Clavorium.ini.tmp-Ab12Cd", file);
    WriteBytes(DataFolder + "/Clavorium.ini.backup", file);
    WriteBytes(DataFolder + "/notes.zip", "the user's own");
    ASSERT_TRUE(wxMkdir(DataFolder + "/.Clavorium-update-Ab12Cd"));
    WriteBytes(DataFolder + "/.Clavorium-update-Ab12Cd/Clavorium1635.zip", "archive");
    ASSERT_TRUE(wxMkdir(DataFolder + "/sub"));
    WriteBytes(DataFolder + "/sub/kept.zip", "archive");
    const wxString elsewhere = Folder + "/elsewhere";
    ASSERT_TRUE(wxMkdir(elsewhere));
    WriteBytes(elsewhere + "/theirs.exe", "program");
    ASSERT_EQ(symlink(elsewhere.fn_str(), (DataFolder + "/linked").fn_str()), 0);

    // Start() returns before the database is opened, so whatever is gone at this point was removed
    // ahead of the load.
    Clavorium* frame = Start();
    EXPECT_FALSE(frame->Database().IsOpen());  // the load is still to come
    EXPECT_FALSE(wxFileExists(DataFolder + "/.Clavorium.ini.tmp-Ab12Cd"));
    EXPECT_TRUE(wxFileExists(DataFolder + "/Clavorium.ini.backup"));
    EXPECT_TRUE(wxFileExists(DataFolder + "/notes.zip"));
    EXPECT_FALSE(wxDirExists(DataFolder + "/.Clavorium-update-Ab12Cd"));
    EXPECT_TRUE(wxFileExists(DataFolder + "/sub/kept.zip"));
    // The program behind the link is still there, which shows the clean-up did not follow the link
    // out of the data folder.
    EXPECT_TRUE(wxFileExists(elsewhere + "/theirs.exe"));
    EXPECT_EQ(ReadBytes(DataFile), file);
    frame->Close();
    EXPECT_TRUE(WaitClosed(frame));
}

TEST_F(Startup, ALinkedDataFileIsReadAndSavedThroughTheLink)
{
    const wxString elsewhere = Folder + "/elsewhere";
    ASSERT_TRUE(wxMkdir(elsewhere));
    const wxString target = elsewhere + "/Vault.ini";
    WriteDataFile(Snapshot("pw", 1));
    ASSERT_TRUE(wxRenameFile(DataFile, target));
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory, so this one leads from the data folder up to Folder and into elsewhere.
    ASSERT_EQ(symlink("../elsewhere/Vault.ini", DataFile.fn_str()), 0);

    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    // A change made after loading, so that the target's contents can prove the save reached it and
    // did not merely leave the old file in place.
    frame->Database().InsertNewSite({"Added", "", "", "x", "2026-01-01T00:00:00", "EmptyData", 0});
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));

    struct stat info {};
    // lstat describes the link itself, where stat would follow it. A save that renamed a new file
    // over the path would leave a regular file here and the old data in the target.
    ASSERT_EQ(lstat(DataFile.fn_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    const ParsedDataFile saved = ReadDataFile(target, context);
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok) << saved.Reason;
    EXPECT_EQ(saved.Sites.front().WebSite, "Added");
}

// The program and clavorium-cli check judge a file by the same check.
TEST_F(Startup, TwoSitesOfOneNameAreRefusedAndNeverWritten)
{
    DataFileSnapshot snapshot = Snapshot("pw", 2);
    // Repeats the first site in full, so the file deciphers and parses but breaks the rule that a
    // site name occurs once.
    snapshot.Sites.push_back(snapshot.Sites.front());
    WriteDataFile(snapshot);
    const std::string before = ReadBytes(DataFile);
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Clavorium* frame = StartAndWait(script);
    // Waits for the message to be answered before looking at the frame, as start-up does not
    // finish normally with a refused file.
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }));
    EXPECT_EQ(script.MessageTexts(), std::vector<wxString>{"recording data failed"});
    // With saving disallowed, the close below has to leave the file alone, though the database in
    // memory does not hold what the file holds.
    EXPECT_FALSE(frame->IsSaveAllowed());
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBytes(DataFile), before);
}

TEST_F(Startup, ClosingBeforeTheDatabaseIsOpenIsClean)
{
    // The close comes right after Start(), before the event loop has got as far as loading, so
    // shutdown must cope with a database that was never opened.
    Clavorium* frame = Start();
    frame->Close();
    EXPECT_TRUE(WaitClosed(frame));
    EXPECT_FALSE(wxFileExists(DataFile));
}

TEST_F(Startup, ASecondInstanceOnTheSameFolderLeavesItAlone)
{
    WriteDataFile(Snapshot("pw", 1));
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* first = StartAndWait(script);
    ASSERT_TRUE(first->StartupFinished());
    const std::string before = ReadBytes(DataFile);

    // The second start is a real process of the program on the same folder.
    wxExecuteEnv env;
    // The map given to wxExecute becomes the child's whole environment, so it starts as a copy of
    // this one. Without that the child would lack DISPLAY and PATH; only the data location is
    // changed.
    wxGetEnvMap(&env.env);
    env.env["XDG_DATA_HOME"] = Folder;
    bool ended = false;
    auto* process = new wxProcess();
    process->Bind(wxEVT_END_PROCESS, [&](wxProcessEvent&) { ended = true; });
    // Asynchronous, so this process keeps handling events, among them the child's end. A result of
    // 0 means the command could not be started; otherwise it is the process id.
    const long pid = wxExecute(CLAVORIUM_PROGRAM, wxEXEC_ASYNC, process, &env);
    ASSERT_GT(pid, 0);

    // The message box is the process's window without a title.
    const wxString messageBox =
        wxString::Format("xdotool search --onlyvisible --pid %ld --name \"^$\"", pid);
    wxArrayString found;
    // Besides answering yes or no, this leaves the window ids in found for the key press below.
    // The list is emptied first so it holds only the current poll. wxEXEC_NODISABLE keeps this
    // process's own windows enabled while the search runs.
    const auto messageShown = [&] {
        found.clear();
        wxExecute(messageBox, found, wxEXEC_SYNC | wxEXEC_NODISABLE);
        return !found.empty();
    };
    ASSERT_TRUE(gui::WaitUntil(messageShown, 8000));
    gui::Screenshot("second-instance");
    // Dismiss it as a user would: the program then ends by itself.
    for (int attempt = 0; attempt < 5 && !ended; ++attempt) {
        if (messageShown()) {
            wxExecute("xdotool mousemove --window " + found[0] + " 20 20 sleep 0.2 key Return",
                      wxEXEC_SYNC | wxEXEC_NODISABLE);
        }
        gui::WaitUntil([&] { return ended; }, 1500);
    }
    EXPECT_TRUE(ended);
    // A child still running is killed so it does not stay behind with its message box. The wait
    // matters too: the end event writes to the local variable ended.
    if (!ended) {
        wxProcess::Kill(static_cast<int>(pid), wxSIGKILL);
        gui::WaitUntil([&] { return ended; }, 2000);
    }
    EXPECT_EQ(ReadBytes(DataFile), before);
    EXPECT_TRUE(Alive(first));
}

// The lock is the folder's own, so a second path to it (a link) finds it taken.
TEST_F(Startup, ASecondPathToTheSameFolderIsCaught)
{
    WriteDataFile(Snapshot("pw", 1));
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* first = StartAndWait(script);
    ASSERT_TRUE(first->StartupFinished());
    const std::string before = ReadBytes(DataFile);

    // The link is placed beside the test folder, not inside it, so it is removed by hand further
    // down.
    const wxString link = Folder + "-link";
    ASSERT_EQ(symlink(Folder.fn_str(), link.fn_str()), 0);
    wxSetEnv("XDG_DATA_HOME", link);
    // Appended to the script that already served the first instance. MessageTexts() lists message
    // boxes only, so the password prompt answered earlier does not appear in the expected list.
    script.Answer(wxID_OK);
    Clavorium* second = Start();
    EXPECT_TRUE(WaitClosed(second, 8000));
    unlink(link.fn_str());
    EXPECT_EQ(script.MessageTexts(), std::vector<wxString>{"Clavorium is already running."});
    EXPECT_TRUE(Alive(first));
    EXPECT_EQ(ReadBytes(DataFile), before);
}

TEST_F(Startup, AFolderHeldByAnImportSaysSo)
{
    WriteDataFile(Snapshot("pw", 1));
    // Taken by the test itself and held until the end of the scope, so the frame finds the folder
    // locked for its whole start. The word given here returns in the message as "clavorium-cli
    // import".
    const DataFolderLock import(DataFolder, "import");
    ASSERT_TRUE(import.Held());
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Clavorium* frame = Start();
    EXPECT_TRUE(WaitClosed(frame, 8000));
    EXPECT_EQ(script.MessageTexts(),
              std::vector<wxString>{"The data folder is in use by clavorium-cli import. Start "
                                    "Clavorium again once it has ended."});
}

TEST_F(Startup, AWriteProtectedMediumStartsReadOnlyAndSavesNothing)
{
    const wxString medium = Folder + "/medium";
    ASSERT_TRUE(wxMkdir(medium));
    // Mounting usually needs root, so a refusal skips the test. Its error output is dropped, as a
    // failure here is an expected outcome.
    if (std::system(("mount -t tmpfs tmpfs '" + medium + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "mounting a file system needs privileges this run lacks";
    }
    wxMkdir(medium + "/ClavoriumData");
    // The fixture's paths and the environment must both move to the new medium: the helpers write
    // and read through the former, the program finds its folder through the latter.
    DataFolder = medium + "/ClavoriumData";
    DataFile = DataFolder + "/Clavorium.ini";
    wxSetEnv("XDG_DATA_HOME", medium);
    WriteDataFile(Snapshot("pw", 2));
    const std::string before = ReadBytes(DataFile);
    // Only now made read-only, since the data file had to be written first.
    ASSERT_EQ(std::system(("mount -o remount,ro '" + medium + "'").c_str()), 0);

    gui::ModalScript script;
    // The read-only notice comes before the password prompt, so the replies must stand in this
    // order.
    script.Answer(wxID_OK).Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_TRUE(frame->IsReadOnly());
    ASSERT_EQ(script.MessageTexts().size(), 1u);
    EXPECT_TRUE(script.MessageTexts()[0].Contains("starts read-only")) << script.MessageTexts()[0];
    EXPECT_EQ(frame->Database().SiteCount(), 2);
    // Gives the session a change that cannot be stored. Closing must still raise no question,
    // which the unchanged message count below confirms.
    frame->Database().RemoveSite("Site000");
    frame->Close();
    EXPECT_TRUE(WaitClosed(frame));
    EXPECT_EQ(script.MessageTexts().size(), 1u);  // no failed save to report
    EXPECT_EQ(ReadBytes(DataFile), before);
    [[maybe_unused]] const int unmounted = std::system(("umount '" + medium + "'").c_str());
}

// One kind of thing that can stand where the data file belongs. Make creates it at path and
// returns 0 on success, like the POSIX calls it wraps; folder is there for kinds that need a
// second path.
struct SpecialFile {
    const char* Name;
    std::function<int(const wxString& path, const wxString& folder)> Make;
};

// GoogleTest finds this by argument type and uses it in its output. Without it the parameter would
// be printed as raw bytes.
void PrintTo(const SpecialFile& f, std::ostream* os)
{
    *os << f.Name;
}

class SpecialDataFile : public MainWindowTest, public ::testing::WithParamInterface<SpecialFile> {};

// Taken for a first start, a save would have replaced the folder, the pipe or
// the device a link leads to.
TEST_P(SpecialDataFile, IsRefusedByItsPathAndLeftAlone)
{
    ASSERT_EQ(GetParam().Make(DataFile, Folder), 0);
    // Taken with lstat so that for the two links the link itself is compared and not what it leads
    // to. The inode catches a replacement that happens to have the same mode.
    struct stat before {};
    ASSERT_EQ(lstat(DataFile.fn_str(), &before), 0);
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }));
    ASSERT_EQ(script.MessageTexts().size(), 1u);
    EXPECT_TRUE(script.MessageTexts()[0].StartsWith(DataFile + " is not a regular file"))
        << script.MessageTexts()[0];
    EXPECT_FALSE(frame->IsSaveAllowed());
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    struct stat after {};
    ASSERT_EQ(lstat(DataFile.fn_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Each kind tempts a different mistake. Opening a pipe for reading can block for good when nobody
// writes to it, and a folder exists but cannot be read as a file. The last lambda turns Name into
// the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialDataFile,
    ::testing::Values(SpecialFile{"Folder", [](const wxString& p,
                                               const wxString&) { return wxMkdir(p) ? 0 : 1; }},
                      SpecialFile{"Fifo", [](const wxString& p,
                                             const wxString&) { return mkfifo(p.fn_str(), 0600); }},
                      SpecialFile{"LinkToADevice",
                                  [](const wxString& p, const wxString&) {
                                      // The device reads as an empty file, so a check of the size
                                      // alone would not tell it from a blank data file.
                                      return symlink("/dev/null", p.fn_str());
                                  }},
                      SpecialFile{"LinkToNothing",
                                  [](const wxString& p, const wxString& folder) {
                                      // Following this link fails as if no file existed, so a
                                      // plain existence test would take it for a first start.
                                      return symlink((folder + "/nowhere").fn_str(), p.fn_str());
                                  }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Startup, AFolderThatCannotBeLockedIsSaidAndNotUsed)
{
    WriteDataFile(Snapshot("pw", 1));
    const std::string before = ReadBytes(DataFile);
    // The locks' folder cannot be made: a file stands where it goes.
    ASSERT_TRUE(wxMkdir(Folder + "/run", 0700));
    WriteBytes(Folder + "/run/clavorium", "");
    wxString runtime;
    // Remembers whether the variable was set at all, not just its text: an empty value and no
    // value are different states to put back.
    const bool hadRuntime = wxGetEnv("XDG_RUNTIME_DIR", &runtime);
    wxSetEnv("XDG_RUNTIME_DIR", Folder + "/run");
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Clavorium* frame = Start();
    EXPECT_TRUE(WaitClosed(frame, 8000));
    // Restored before the ASSERT that follows, which could leave the function early and carry the
    // changed variable into later tests.
    hadRuntime ? wxSetEnv("XDG_RUNTIME_DIR", runtime) : wxUnsetEnv("XDG_RUNTIME_DIR");
    ASSERT_EQ(script.MessageTexts().size(), 1u);
    EXPECT_TRUE(script.MessageTexts()[0].StartsWith("The data folder " + DataFolder))
        << script.MessageTexts()[0];
    EXPECT_TRUE(script.MessageTexts()[0].EndsWith("so Clavorium does not start."));
    EXPECT_EQ(ReadBytes(DataFile), before);
}

TEST_F(Startup, TheRedBoxSavesAndClosesByItself)
{
    // The third argument shortens the countdown to 2: after one second passed by hand the window
    // is still alive, after the second one it saves and closes.
    WriteDataFile(Snapshot("pw", 1, 2));
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    // Called before the frame starts, so no real second can slip into the count while the prompt
    // is being answered.
    TicksByHand();
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    frame->Database().InsertNewSite({"Added", "", "", "x", "2026-01-01T00:00:00", "EmptyData", 0});
    PassSeconds(1);
    EXPECT_TRUE(Alive(frame));
    PassSeconds(1);
    EXPECT_TRUE(WaitClosed(frame, 6000));
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Sites.front().WebSite, "Added");
}

}  // namespace

namespace {

// Builds one record: the content's length in bytes as four decimal digits, then the content.
// Rec("Shop") gives "0004Shop" and Rec("") gives "0000". Content above 9999 bytes would need a
// fifth digit and no longer fit the format.
std::string Rec(const std::string& content)
{
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04zu", content.size());
    return prefix + content;
}

// A file in an earlier layout, in clear text, with the two settings whose expected values differ
// between the layouts. The other expectations are the same for both and stand in the test.
struct OldFile {
    const char* Name;
    std::string Text;
    long ExpectedFontSize;
    const char* ExpectedAutoConnect;
};

void PrintTo(const OldFile& file, std::ostream* out)
{
    *out << file.Name;
}

class Migration : public MainWindowTest, public ::testing::WithParamInterface<OldFile> {};

TEST_P(Migration, OldLayoutsLoadAndAreSavedInTheCurrentOne)
{
    std::string text = GetParam().Text;
    // Blowfish works on blocks of 8 bytes, so blanks are put in front to reach a multiple. The
    // FV100 text has 83 bytes, 83 % 8 is 3, so 5 blanks make it 88. A text that already fits gets
    // 8 more, so there is always at least one, and the loader has to skip them.
    text.insert(0, 8 - text.size() % 8, ' ');
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(text.data()), text.size());
    WriteBytes(DataFile, text);

    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));

    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok) << file.Reason;
    // Loading the old layout must not carry its version along: the save writes the current one.
    EXPECT_EQ(file.Header.LoadedFileVersion, "FV1.11");
    EXPECT_EQ(file.Header.ApplicationPassword, "pw");
    EXPECT_EQ(file.Header.SecondsToShutApplication, 90);
    EXPECT_EQ(file.Header.FontSize, GetParam().ExpectedFontSize);
    EXPECT_EQ(file.Header.AutoConnect, wxString(GetParam().ExpectedAutoConnect));
    EXPECT_EQ(file.Header.SecondsShutoffLag, 10);
    ASSERT_EQ(file.Sites.size(), 2u);  // the site and the end marker
    EXPECT_EQ(file.Sites[0].WebSite, "Shop");
    EXPECT_EQ(file.Sites[0].UserPassword, "sp");
    // The FV100 file has neither this field nor an access count, so the loader must fill in both.
    EXPECT_EQ(file.Sites[0].AdditionalData, "EmptyData");
    EXPECT_EQ(file.Sites[0].AccessCount, 0);
}

// The four fields that open a site in each layout used here. What follows them differs: nothing in
// FV1.00, the extra data and then a date in FV1.08, the date, the extra data and a count in the
// current layout.
const std::string kSite = Rec("Shop") + Rec("https://shop") + Rec("me") + Rec("sp");

// In FV1.00 the two times are bare four-digit numbers, "0090" being 90 seconds, while FV1.08 wraps
// them as records, "000290". FV1.00 also has no font size or auto-connect setting, so 11 and "NON"
// are the defaults; the values 14 and "OUI" in the second file show that stored ones win over
// them.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Migration,
    ::testing::Values(OldFile{"FV100",
                              Rec("FV1.00") + Rec("1.00") + Rec("pw") +
                                  "0090"
                                  "0015" +
                                  kSite + Rec("LAST_RECORD"),
                              11, "NON"},
                      OldFile{"FV108",
                              Rec("FV1.08") + Rec("x") + Rec("1.08") + Rec("pw") + Rec("90") +
                                  Rec("15") + Rec("3") + Rec("OuiAfficher") + Rec("14") +
                                  Rec("OUI") + Rec("10") + kSite + Rec("EmptyData") +
                                  Rec("2020-01-01T00:00:00") + Rec("LAST_RECORD"),
                              14, "OUI"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// Pads in front with 1 to 8 blanks as the migration test does, then enciphers in place. The
// argument is taken by value, so the caller's text stays in clear.
std::string Enciphered(std::string text)
{
    text.insert(0, 8 - text.size() % 8, ' ');
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(text.data()), text.size());
    return text;
}

// A file as this program writes it, under another version text.
std::string FileOfVersion(const std::string& version)
{
    // The bare "0000" is an empty record, the same as Rec(""). Field order and count follow the
    // current layout, so the version text is the one thing that can get the file refused.
    return Enciphered(Rec(version) + Rec("1.634 2026-03-14 21:30") + Rec("pw") + Rec("120") +
                      Rec("15") + Rec("3") + Rec("OuiAfficher") + Rec("11") + Rec("NON") +
                      Rec("10") + Rec("03") + "0000" + kSite + Rec("2026-01-01T00:00:00") +
                      Rec("EmptyData") + Rec("0") + Rec("LAST_RECORD"));
}

// Bytes goes to disk exactly as given, already enciphered where needed, and Message is the
// complete text expected, not just its beginning.
struct RefusedFile {
    const char* Name;
    std::string Bytes;
    const char* Message;
};

void PrintTo(const RefusedFile& f, std::ostream* os)
{
    *os << f.Name;
}

class Refused : public MainWindowTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(Refused, AtStartAndNeverWritten)
{
    // Kept to compare with the file after closing: a refused file must survive both the start and
    // the close unchanged.
    const std::string bytes = GetParam().Bytes;
    WriteBytes(DataFile, bytes);
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text, GetParam().Message);
    EXPECT_FALSE(frame->IsSaveAllowed());
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBytes(DataFile), bytes);
}

const char* const kDamaged =
    "Clavorium.ini is damaged or was not written by this program. It has not been changed.";
const char* const kNewer =
    "Clavorium.ini was written by a newer version of this program. It has not been changed.";

// The 64 bytes are eight whole blocks, so the length alone does not betray the damage. FV1.12 is
// one step above the current FV1.11. FV2.00 catches a comparison of the last part only, where 00
// would pass as older than 11.
INSTANTIATE_TEST_SUITE_P(Files, Refused,
                         ::testing::Values(RefusedFile{"Damaged", std::string(64, 'x'), kDamaged},
                                           RefusedFile{"FV112", FileOfVersion("FV1.12"), kNewer},
                                           RefusedFile{"FV200", FileOfVersion("FV2.00"), kNewer}),
                         [](const auto& info) { return std::string(info.param.Name); });

class FailedSave : public MainWindowTest {};

TEST_F(FailedSave, AskBeforeLosingTheChangesAndKeepsTheWindowOnNo)
{
    gui::ModalScript script;
    script.Then([](wxDialog* d) {
        gui::Type(gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), "pw");
        gui::Click(gui::Find<wxWindow>(d, wxID_OK));
    });
    WriteDataFile(Snapshot("pw", 1));
    // With ticks passed by hand, the countdown cannot move between the refused close and the
    // comparison further down.
    TicksByHand();
    Clavorium* frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    // A folder where the file goes: the save cannot replace it.
    wxRemoveFile(DataFile);
    ASSERT_TRUE(wxMkdir(DataFile));

    const wxString question =
        "The data could not be saved. Close anyway and lose the changes "
        "made since the program started?";
    // Queued just before the close, because the question is asked while the close is being
    // handled.
    script.Answer(wxID_NO);
    frame->Close();
    gui::Pump(300);
    EXPECT_TRUE(Alive(frame));
    // After a No the countdown must stand still. If it ran on, it would reach zero and bring the
    // same question back unattended; three passed seconds must leave the value unchanged.
    const int stopped = frame->GetShutdownCountdown();
    PassSeconds(3);
    EXPECT_EQ(frame->GetShutdownCountdown(), stopped);

    script.Answer(wxID_YES);
    frame->Close();
    EXPECT_TRUE(WaitClosed(frame));
    int asked = 0;
    // Counts only the exact question, so other messages do not disturb the total. Two is one for
    // each close, the one answered No and the one answered Yes.
    for (const auto& message : script.Messages()) {
        asked += message.Text == question ? 1 : 0;
        EXPECT_EQ(message.Text.find("pw"), wxString::npos);  // no secret in any message
    }
    EXPECT_EQ(asked, 2);
    // The folder in the file's place has survived both attempts, so the failed save did not clear
    // it away.
    EXPECT_TRUE(wxDirExists(DataFile));
}

// The red box closes unattended; when it cannot save and the question is
// answered No, nothing of the data stays on screen until the password.
TEST_F(FailedSave, TheRedBoxThatCannotSaveLocksTheWindow)
{
    WriteDataFile(Snapshot("pw", 2, 2));
    TicksByHand();
    Clavorium* frame = nullptr;
    {
        // Has its own scope so that this script is gone before the next one is created, and the
        // two never compete for a dialog.
        gui::ModalScript unlock;
        unlock.Then(EnterPassword("pw"));
        frame = StartAndWait(unlock);
    }
    ASSERT_TRUE(frame->StartupFinished());
    frame->Database().RemoveSite("Site000");
    wxRemoveFile(DataFile);
    ASSERT_TRUE(wxMkdir(DataFile));  // a folder where the file goes: the save fails

    // Both start as true, the failing value, so the test cannot pass if the prompt step never
    // runs.
    bool listShown = true;
    bool loginIdShown = true;
    wxString title;
    gui::ModalScript script;
    // The No answers the failed save, then the lock prompt opens. Visibility is sampled while that
    // prompt is up, since the right password brings the list back.
    script.Answer(wxID_NO).Then([&](wxDialog* d) {
        listShown = Find<wxWindow>(frame, ID_SITE_LIST)->IsShown();
        loginIdShown = Find<wxWindow>(frame, ID_LOGIN_ID_FIELD)->IsShown();
        title = d->GetTitle();
        EXPECT_FALSE(Find<wxWindow>(d, AppPassword::ID_CHANGE_PASSWORD)->IsShown());
        gui::Screenshot("locked-after-failed-save");
        EnterPassword("pw")(d);
    });
    // Uses up the countdown of 2 given to Snapshot, which sets off the save, the question and the
    // lock without a click.
    PassSeconds(2);
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 8000));
    gui::Pump(200);
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(loginIdShown);
    EXPECT_EQ(title, "Clavorium - Password");
    ASSERT_TRUE(Alive(frame));
    EXPECT_TRUE(Find<wxWindow>(frame, ID_SITE_LIST)->IsShown());
    EXPECT_TRUE(frame->IsShutdownTimerRunning());

    // The changes stayed in memory: the next close saves them.
    ASSERT_TRUE(wxRmdir(DataFile));
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBack().Sites.size(), 2u);  // one site and the end marker
}

}  // namespace

// GTK complains on stderr when a control is given less room than its text
// needs. Starts the program, lets it lay out its first dialog, ends it and
// returns what it wrote on stderr.
std::string StderrOfAStart(const wxString& folder)
{
    const wxString errors = folder + "/stderr.txt";
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["XDG_DATA_HOME"] = folder;
    // G_DEBUG can tell GLib to abort at a critical message. Without it the program writes the
    // message and goes on, which is what this function collects.
    env.env.erase("G_DEBUG");
    bool ended = false;
    auto* process = new wxProcess();
    process->Bind(wxEVT_END_PROCESS, [&](wxProcessEvent&) { ended = true; });
    // exec replaces the shell with the program, so the process id stays the program's own.
    // Otherwise the window search and the signals below would be aimed at the shell.
    const wxString command =
        wxString::Format("sh -c 'exec \"%s\" 2>\"%s\"'", CLAVORIUM_PROGRAM, errors);
    const long pid = wxExecute(command, wxEXEC_ASYNC, process, &env);
    // An EXPECT with a separate return, because GoogleTest's ASSERT macros work only in functions
    // that return void.
    EXPECT_GT(pid, 0);
    if (pid <= 0) {
        return std::string();
    }
    // Both the first dialog and the frame are on screen.
    const wxString windows = wxString::Format("xdotool search --onlyvisible --pid %ld", pid);
    const auto dialogShown = [&] {
        wxArrayString found;
        wxExecute(windows, found, wxEXEC_SYNC | wxEXEC_NODISABLE);
        return found.size() >= 2;
    };
    EXPECT_TRUE(gui::WaitUntil(dialogShown, 8000));
    gui::Pump(1000);  // the relayouts that follow the first draws
    wxProcess::Kill(static_cast<int>(pid), wxSIGTERM);
    // SIGTERM gets 3 seconds before SIGKILL follows. Either way the end is awaited, so the error
    // file is complete when it is read and the event does not reach a variable that is gone.
    if (!gui::WaitUntil([&] { return ended; }, 3000)) {
        wxProcess::Kill(static_cast<int>(pid), wxSIGKILL);
        gui::WaitUntil([&] { return ended; }, 2000);
    }
    return TempFolderTest::ReadBytes(errors);
}

TEST_F(Startup, TheFirstStartLeavesNoGtkCriticalOnStderr)
{
    // The folder holds no data file, so the first dialog is the quick start guide.
    const std::string text = StderrOfAStart(Folder);
    EXPECT_EQ(text.find("Gtk-CRITICAL"), std::string::npos) << text;
}

// The file's font reaches the prompt after its controls were measured.
TEST_F(Startup, ThePasswordPromptLeavesNoGtkCriticalOnStderr)
{
    // With a file in place the first dialog is the password prompt, so the same helper covers a
    // different layout.
    WriteDataFile(Snapshot("pw", 3));
    const std::string text = StderrOfAStart(Folder);
    EXPECT_EQ(text.find("Gtk-CRITICAL"), std::string::npos) << text;
}
