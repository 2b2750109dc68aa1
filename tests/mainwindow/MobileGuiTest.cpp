/*
 * Checks that the program can copy itself, its catalogues, its help books and its data to a
 * removable medium, and that the copy runs from there. The fixture lays out a small installation
 * and a folder that counts as the stick, and CopyTo replaces the folder chooser and answers the
 * closing message. Most cases then compare files on the stick with their sources. The last one
 * starts the copy as a separate process and operates it from outside with xdotool.
 */
#include "MainWindowFixture.h"

#include <wx/process.h>

#include <sys/stat.h>

namespace {

// The path of the medium and a full stop follow this text, so each test adds them to get the whole
// message.
const wxString kDone =
    "Done\n\nClick Clavorium on the support to launch the application\n\nThe copy is at the top "
    "of ";

// An installation in the temporary folder, and a folder the mount table takes
// for a USB stick.
class Mobile : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // wxMkdir makes one level at a time, so parents come before their subfolders.
        for (const char* folder :
             {"/install", "/install/fr", "/install/en", "/stick", "/stick/sub", "/other"}) {
            wxMkdir(Folder + folder);
        }
        Program = Folder + "/install/clavorium";
        // The real program is needed here, because one test starts the copy that is made from it.
        ASSERT_TRUE(wxCopyFile(CLAVORIUM_PROGRAM, Program));
        chmod(Program.fn_str(), 0755);
        // The contents are only markers to compare after copying. There is deliberately one
        // catalogue and one book, so the other language files are missing.
        WriteBytes(Folder + "/install/fr/fr_FR.mo", "catalogue");
        WriteBytes(Folder + "/install/en/en_US.htb", "English book");
        Stick = Folder + "/stick";
        // The environment belongs to the whole process and would carry over into later tests,
        // which is why TearDown removes the variable.
        wxSetEnv("CLAVORIUM_TEST_MEDIUM", Stick);
    }

    void TearDown() override
    {
        wxUnsetEnv("CLAVORIUM_TEST_MEDIUM");
        MainWindowTest::TearDown();
    }

    Clavorium* StartInstalled(const DataFileSnapshot& snapshot)
    {
        // DataFile and Program are read at the time of the call, so a test can point them
        // elsewhere before it starts the window.
        WriteDataFile(snapshot);
        gui::ModalScript script;
        script.Then(EnterPassword("pw"));
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {Program});
        Started.push_back(frame);
        EXPECT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        return frame;
    }

    // Chooses folder in the folder chooser, then answers the message.
    void CopyTo(Clavorium* frame, gui::ModalScript& script, const wxString& folder,
                wxString* prompt = nullptr)
    {
        // The window keeps this chooser after CopyTo returns. The folder is held by value, but
        // prompt is a plain pointer and must stay valid as long as the window may ask.
        frame->UseFolderChooser([folder, prompt](const wxString& asked) {
            if (prompt != nullptr) {
                *prompt = asked;
            }
            return std::optional<wxString>(folder);
        });
        // The closing message is modal and appears during the click, so its answer is queued
        // beforehand.
        script.Answer(wxID_OK);
        gui::Click(gui::Find<wxWindow>(frame, ID_MOBILE));
    }

    ParsedDataFile ReadCopy() const
    {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        return ReadDataFile(Stick + "/ClavoriumData/Clavorium.ini", context);
    }

    static mode_t Mode(const wxString& path)
    {
        // The structure starts zeroed, so a missing file gives mode 0 and fails the comparison.
        // The mask drops the file type and keeps the permission bits.
        struct stat info {};
        stat(path.fn_str(), &info);
        return info.st_mode & 07777;
    }

    wxString Program;
    wxString Stick;
};

TEST_F(Mobile, ASubfolderOfAMediumGetsTheCopyAtItsTopWithTheSitesOfThisRun)
{
    Clavorium* frame = StartInstalled(Snapshot("pw", 2));
    ASSERT_TRUE(gui::Find<wxWindow>(frame, ID_MOBILE)->IsShown());
    // Added after the start, so it was not in the file the window opened; finding it in the copy
    // shows that the current data was taken.
    frame->Database().InsertNewSite(
        {"Added", "", "ann", "fresh", "2026-01-01T00:00:00", "EmptyData", 0});
    gui::ModalScript script;
    wxString prompt;
    CopyTo(frame, script, Stick + "/sub", &prompt);
    EXPECT_EQ(script.MessageTexts(), (std::vector<wxString>{kDone + Stick + "."}));
    EXPECT_EQ(prompt, "Choose the support to save to");

    // Compared inside EXPECT_TRUE so that a difference does not print two whole programs.
    EXPECT_TRUE(ReadBytes(Stick + "/clavorium") == ReadBytes(Program));
    // The program stays executable for everyone, while the data file is open to its owner alone.
    EXPECT_EQ(Mode(Stick + "/clavorium"), 0755u);
    EXPECT_EQ(Mode(Stick + "/ClavoriumData/Clavorium.ini"), 0600u);
    EXPECT_EQ(ReadBytes(Stick + "/fr/fr_FR.mo"), "catalogue");
    // The copy's Help reads its books beside its catalogue; a missing one is left out.
    EXPECT_EQ(ReadBytes(Stick + "/en/en_US.htb"), "English book");
    EXPECT_FALSE(wxFileExists(Stick + "/fr/fr_FR.htb"));
    EXPECT_FALSE(wxDirExists(Stick + "/sub/ClavoriumData"));
    const ParsedDataFile copy = ReadCopy();
    ASSERT_EQ(copy.Verdict, DataFileVerdict::Ok) << copy.Reason;
    ASSERT_EQ(copy.Sites.size(), 4u);  // three sites and the end marker
    EXPECT_EQ(copy.Sites[0].WebSite, "Added");
    EXPECT_EQ(copy.Sites[0].UserPassword, "fresh");
    EXPECT_EQ(ReadBytes(Stick + "/ClavoriumData/Clavorium.ini"), ReadBytes(DataFile));

    // A second copy takes the data as it is then.
    frame->Database().RemoveSite("Added");
    // A new script starts with no messages, so the comparison sees only the second copy's.
    gui::ModalScript again;
    CopyTo(frame, again, Stick);
    EXPECT_EQ(again.MessageTexts(), (std::vector<wxString>{kDone + Stick + "."}));
    EXPECT_EQ(ReadCopy().Sites.size(), 3u);
}

TEST_F(Mobile, AFolderOnNoMediumCopiesNothing)
{
    Clavorium* frame = StartInstalled(Snapshot("pw", 1));
    // Kept to compare later: a refused folder must leave the program's own data file untouched
    // too.
    const std::string saved = ReadBytes(DataFile);
    gui::ModalScript script;
    CopyTo(frame, script, Folder + "/other");
    EXPECT_EQ(script.MessageTexts(),
              (std::vector<wxString>{
                  "Choose a folder on a removable medium (a USB stick or a memory card): the copy "
                  "looks for its data at the top of that medium."}));
    EXPECT_FALSE(wxFileExists(Stick + "/clavorium"));
    EXPECT_FALSE(wxFileExists(Folder + "/other/clavorium"));
    EXPECT_EQ(ReadBytes(DataFile), saved);  // not even saved
}

TEST_F(Mobile, AFailedCopyIsReportedAndNotCalledDone)
{
    Clavorium* frame = StartInstalled(Snapshot("pw", 1));
    // Removed after the start, so the first to miss the catalogue is the copying itself.
    wxRemoveFile(Folder + "/install/fr/fr_FR.mo");
    gui::ModalScript script;
    CopyTo(frame, script, Stick);
    EXPECT_EQ(script.MessageTexts(),
              (std::vector<wxString>{"The copy failed: " + Folder +
                                     "/install/fr/fr_FR.mo: No such file or directory"}));
    // After the failure no program is left on the stick, so nothing there can be taken for a
    // finished copy.
    EXPECT_FALSE(wxFileExists(Stick + "/clavorium"));
}

TEST_F(Mobile, CancellingTheChooserDoesNothing)
{
    Clavorium* frame = StartInstalled(Snapshot("pw", 1));
    gui::ModalScript script;
    // An empty optional stands for a cancelled chooser. With no answer queued, a message box would
    // show up in the script's messages.
    frame->UseFolderChooser([](const wxString&) { return std::optional<wxString>(); });
    gui::Click(gui::Find<wxWindow>(frame, ID_MOBILE));
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_FALSE(wxFileExists(Stick + "/clavorium"));
}

// Runs an xdotool command; its output lines.
wxArrayString XDoTool(const wxString& arguments)
{
    wxArrayString output;
    // The call waits for xdotool to end, and NODISABLE keeps this program's windows enabled
    // meanwhile.
    wxExecute("xdotool " + arguments, output, wxEXEC_SYNC | wxEXEC_NODISABLE);
    return output;
}

TEST_F(Mobile, ACopyNeverOffersToCopyItselfWhateverTheLayout)
{
    wxMkdir(Stick + "/ClavoriumData");
    // Both paths are moved to the stick before the start, so this window runs as a copy would.
    DataFile = Stick + "/ClavoriumData/Clavorium.ini";
    Program = Stick + "/clavorium";
    Clavorium* frame = StartInstalled(Snapshot("pw", 2));
    wxWindow* mobile = gui::Find<wxWindow>(frame, ID_MOBILE);
    EXPECT_FALSE(mobile->IsShown());
    // Each change of layout shows and hides controls again; going there and back must not bring
    // the button out.
    frame->SetFullDisplay(false);
    frame->SetFullDisplay(true);
    EXPECT_FALSE(mobile->IsShown());
    frame->SetNormalLayout(false);
    frame->SetNormalLayout(true);
    EXPECT_FALSE(mobile->IsShown());
}

TEST_F(Mobile, TheCopyStartsFromTheMediumWithTheCopiedData)
{
    Clavorium* frame = StartInstalled(Snapshot("pw", 2));
    gui::ModalScript script;
    CopyTo(frame, script, Stick);
    ASSERT_EQ(script.MessageTexts(), (std::vector<wxString>{kDone + Stick + "."}));
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));

    // Started as a person would start it from the stick; no data elsewhere.
    wxExecuteEnv env;
    // A given environment replaces the inherited one, so it starts as a full copy, which keeps the
    // display and the other settings the program needs.
    wxGetEnvMap(&env.env);
    // The usual data location is pointed at an empty folder, so the sites can only come from the
    // stick.
    env.env["XDG_DATA_HOME"] = Folder + "/other";
    env.env["CLAVORIUM_TEST_MEDIUM"] = Stick;
    env.cwd = Stick;
    bool ended = false;
    auto* process = new wxProcess();
    process->Bind(wxEVT_END_PROCESS, [&](wxProcessEvent&) { ended = true; });
    const long pid = wxExecute(Stick + "/clavorium", wxEXEC_ASYNC, process, &env);
    // An asynchronous wxExecute returns the process id, or 0 when the program could not be
    // started.
    ASSERT_GT(pid, 0);

    // Searching by process id keeps this test's own windows out. The name is a regular expression,
    // so the anchors demand the whole title and callers escape dots and brackets.
    const auto window = [pid](const wxString& name) {
        return XDoTool(
            wxString::Format("search --onlyvisible --pid %ld --name \"^%s$\"", pid, name));
    };
    wxArrayString prompt;
    EXPECT_TRUE(gui::WaitUntil(
        [&] {
            prompt = window("Clavorium - Password");
            return !prompt.empty();
        },
        8000));
    if (!prompt.empty()) {
        // Keys go to the focused window, so the focus is awaited first; the delay between keys
        // keeps them from getting lost.
        XDoTool("windowfocus --sync " + prompt[0] + " type --delay 50 pw");
        XDoTool("windowfocus --sync " + prompt[0] + " key Return");
        // The title with 2 items appears only after the password was accepted and the copied sites
        // were read.
        EXPECT_TRUE(gui::WaitUntil(
            [&] { return !window("Clavorium 1\\.634 2026-03-14 21:30 \\(2 Items\\)").empty(); },
            8000));
        gui::Screenshot("portable-copy-started");
    }
    wxProcess::Kill(static_cast<int>(pid), wxSIGKILL);
    // The handler writes to the local variable ended, so the end of the process is awaited before
    // that variable goes away.
    gui::WaitUntil([&] { return ended; }, 3000);
    // The copy must not have created a data folder in the usual location either.
    EXPECT_FALSE(wxDirExists(Folder + "/other/ClavoriumData"));
}

}  // namespace
