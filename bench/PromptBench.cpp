// The password prompt, measured side by side in one run against a bare wx
// frame: from the start of a process to its first window drawn (the frame;
// the prompt on 10 and on 100,000 classic sites), and the CPU each uses over
// 5 s left alone (the frame, the prompt, the unlocked window). Each start is
// a process of its own, this program started again. Needs a display
// (bench/prompt.sh runs it under Xvfb).
#include "AppPassword.h"
#include "BenchData.h"
#include "Clavorium.h"
#include "GuiBench.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs in three ways, chosen by the first argument. By default it writes two data files and, round
// after round, spawns itself with --bare or --prompt; such a child prints the clock time of its
// first draw down a pipe and ends at once, and the parent subtracts the time it noted before the
// spawn. With --idle one process shows the frame, the prompt and the unlocked window in turn and
// counts the CPU time and draws of each. Modal dialog hooks let the password prompt appear and
// dismiss other dialogs. The exit status is 0 within the limits, 2 beyond them and 1 when a run
// fails.
extern char** environ;

namespace {

const wxString Password = "application password";
constexpr int IdleMs = 5000;

// The monotonic clock is shared by the processes of one machine, so a reading printed by a child
// can be compared with one taken in its parent. 12 s and 345,000,000 ns give 12345.0.
double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Sums the CPU time of all threads of this process, so work on a background thread counts too,
// while time spent asleep adds nothing.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void WriteClassicFile(const wxString& root, int count)
{
    const wxString dataFolder = root + "/ClavoriumData";
    // The full flag creates missing parents as well, so root itself need not exist yet.
    wxFileName::Mkdir(dataFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    WriteFileAtomically(dataFolder + "/Clavorium.ini", EncipherDataFile(ManySites(count), context));
}

// ---- one start, in a child process: prints when its first window was drawn

gboolean PrintDrawnAndExit(GtkWidget*, cairo_t*, gpointer)
{
    std::printf("%.3f\n", MonotonicMs());
    // Standard output is a pipe here and therefore buffered, and _exit does not flush it: without
    // this line the parent would read nothing.
    std::fflush(stdout);
    // Ending inside the first draw keeps a second one from printing, skips all window teardown,
    // and closes the pipe, which ends the parent's read.
    _exit(0);
}

class PromptDrawn : public wxModalDialogHook {
public:
    PromptDrawn() { Register(); }
    ~PromptDrawn() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        // Any value but wxID_NONE becomes the dialog's result without it being shown, so a message
        // box cannot block the run.
        if (dynamic_cast<AppPassword*>(dialog) == nullptr) {
            return wxID_OK;
        }
        // Connected after the default handler, so the time is taken once the dialog has painted
        // itself.
        g_signal_connect_after(dialog->GetHandle(), "draw", G_CALLBACK(PrintDrawnAndExit), nullptr);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class StartApp : public wxApp {
public:
    explicit StartApp(bool bare) : Bare(bare) {}
    bool OnInit() override
    {
        // As the program's own application object.
        wxImage::AddHandler(new wxXPMHandler);
        wxImage::AddHandler(new wxPNGHandler);
        wxImage::AddHandler(new wxJPEGHandler);
        wxImage::AddHandler(new wxGIFHandler);
        if (Bare) {
            auto* frame =
                new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(600, 500));
            g_signal_connect_after(frame->GetHandle(), "draw", G_CALLBACK(PrintDrawnAndExit),
                                   nullptr);
            frame->Show(true);
        } else {
            // Registered before the window is made, so that the prompt cannot open unseen; it must
            // stay alive until the prompt's draw ends the process.
            Hook = new PromptDrawn;
            auto* frame = new Clavorium(_("Clavorium"), wxSize(600, 500), {"/usr/bin/clavorium"});
            frame->Show(true);
        }
        return true;
    }

private:
    bool Bare;
    PromptDrawn* Hook = nullptr;
};

// Milliseconds from before the process is started to its first window drawn.
double TimeStart(const char* self, const char* mode, const wxString& root)
{
    // Set in the parent, because the child inherits it through environ.
    wxSetEnv("XDG_DATA_HOME", root);
    int out[2];
    if (pipe(out) != 0) {
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* const argv[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
    // Read after the pipe and the file actions are set up, so their cost is not counted.
    const double started = MonotonicMs();
    pid_t child = 0;
    if (posix_spawn(&child, self, &actions, nullptr, argv, environ) != 0) {
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the read loop, or end of file would never
    // arrive and the loop would hang after the child's exit.
    close(out[1]);
    char text[64] = {};
    std::size_t got = 0;
    // A pipe may deliver the line in pieces, so reading goes on until end of file or an error. One
    // byte of the zeroed buffer is held back, so the text stays terminated.
    while (got < sizeof text - 1) {
        const ssize_t n = read(out[0], text + got, sizeof text - 1 - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(out[0]);
    int status = 0;
    // Waiting here also keeps one child from running into the next one's measurement.
    waitpid(child, &status, 0);
    const double drawn = std::atof(text);
    // A child that ended without printing leaves an empty text, which atof turns into 0.
    if (drawn <= 0) {
        std::fprintf(stderr, "%s never drew its window\n", mode);
        std::exit(1);
    }
    return drawn - started;
}

// ---- CPU left alone, in one process

// Runs the event loop for ms, as a program waiting for its user does.
void RunAlone(int ms)
{
    wxEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    // One shot is enough: the handler leaves the loop, and Run returns before the loop and timer
    // it refers to go out of scope.
    timer.StartOnce(ms);
    loop.Run();
}

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer data)
{
    ++*static_cast<int*>(data);
    // FALSE lets the draw signal carry on to further handlers, so counting does not change what is
    // painted.
    return FALSE;
}

struct Alone {
    double CpuMs = 0;
    int Draws = 0;
};

Alone MeasureAlone(wxWindow* window, int ms)
{
    DrainEvents();
    int draws = 0;
    const gulong handler =
        g_signal_connect_after(window->GetHandle(), "draw", G_CALLBACK(CountDraw), &draws);
    const double before = CpuMs();
    RunAlone(ms);
    const double used = CpuMs() - before;
    // The handler holds a pointer to the local draws, so it must be disconnected before this
    // function returns.
    g_signal_handler_disconnect(window->GetHandle(), handler);
    return {used, draws};
}

// Measures the prompt left alone, then unlocks by Return.
class PromptAlone : public wxModalDialogHook {
public:
    PromptAlone() { Register(); }
    ~PromptAlone() override { Unregister(); }
    Alone Measured;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<AppPassword*>(dialog) == nullptr) {
            return wxID_OK;
        }
        // Enter runs before the dialog is shown, so the work is queued and runs once the prompt's
        // own event loop does.
        dialog->CallAfter([this, dialog] {
            // Settled first: what start-up leaves behind is not idling.
            RunAlone(500);
            Measured = MeasureAlone(dialog, IdleMs);
            auto* field = dynamic_cast<wxTextCtrl*>(
                wxWindow::FindWindowById(AppPassword::ID_ROW2_MASKED, dialog));
            field->SetValue(Password);
            // The key press is meant for the focused field, so the focus is set before Return is
            // sent.
            field->SetFocus();
            PressKey(field->GetHandle(), GDK_KEY_Return);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

int RunIdle()
{
    const wxString root = wxFileName::CreateTempFileName("clavorium-bench");
    // The call above creates an empty file to reserve the name; it must go before a folder can
    // take its place.
    wxRemoveFile(root);
    WriteClassicFile(root, 10);
    wxSetEnv("XDG_DATA_HOME", root);

    auto* bare = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(600, 500));
    bare->Show(true);
    RunAlone(500);
    const Alone frame = MeasureAlone(bare, IdleMs);
    bare->Destroy();
    DrainEvents();

    // Declared before the window so that the hook is in place for its prompt, and kept in scope
    // because Measured is printed at the end.
    PromptAlone prompt;
    auto* window = new Clavorium("Clavorium", wxSize(600, 500), {"/usr/bin/clavorium"});
    while (!window->StartupFinished()) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    RunAlone(500);
    const Alone unlocked = MeasureAlone(window, IdleMs);
    window->Destroy();  // no close handler: nothing is saved
    // Destroy only schedules a top-level window for deletion, which happens in idle processing, so
    // idle events are run until none is left.
    while (wxTopLevelWindows.GetCount() > 0) {
        DrainEvents();
        wxTheApp->ProcessIdle();
    }
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);

    std::printf("left alone %d s: CPU used and draws\n", IdleMs / 1000);
    std::printf("  bare wx frame    %7.1f ms  %4d draws\n", frame.CpuMs, frame.Draws);
    std::printf("  password prompt  %7.1f ms  %4d draws\n", prompt.Measured.CpuMs,
                prompt.Measured.Draws);
    std::printf("  unlocked window  %7.1f ms  %4d draws\n", unlocked.CpuMs, unlocked.Draws);
    // Idle is what a bare frame uses, within a scheduler's tick or two.
    const double most = frame.CpuMs + 20.0;
    // With 12.0 ms for the bare frame the limit is 32.0 ms, and the prompt and the unlocked window
    // must each keep to it.
    const bool idle = prompt.Measured.CpuMs <= most && unlocked.CpuMs <= most;
    std::printf("  idle: %s (at most %.1f ms each)\n", idle ? "ok" : "TOO BUSY", most);
    return idle ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // A child takes this branch before any of the parent's set-up; wxEntry calls OnInit and then
    // runs the event loop until the first draw ends the process.
    if (mode == "--bare" || mode == "--prompt") {
        wxApp::SetInstance(new StartApp(mode == "--bare"));
        return wxEntry(argc, argv);
    }

    struct IdleApp : wxApp {
        bool OnInit() override
        {
            wxInitAllImageHandlers();
            SetExitOnFrameDelete(false);
            return true;
        }
    };
    wxApp::SetInstance(new IdleApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return 1;
    }
    int status = 0;
    if (mode == "--idle") {
        status = RunIdle();
    } else {
        const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
        const wxString base = wxFileName::CreateTempFileName("clavorium-bench");
        wxRemoveFile(base);
        const wxString few = base + "/few";
        const wxString many = base + "/many";
        WriteClassicFile(few, 10);
        WriteClassicFile(many, 100000);
        std::vector<double> bare;
        std::vector<double> fewSites;
        std::vector<double> manySites;
        // The result is dropped: this start only warms what later ones share.
        TimeStart(argv[0], "--prompt", few);  // fonts, themes, caches
        // The three kinds take turns within each round, so a slow spell of the machine touches
        // them alike instead of skewing one.
        for (int round = 0; round < rounds; ++round) {
            bare.push_back(TimeStart(argv[0], "--bare", few));
            fewSites.push_back(TimeStart(argv[0], "--prompt", few));
            manySites.push_back(TimeStart(argv[0], "--prompt", many));
        }
        wxFileName::Rmdir(base, wxPATH_RMDIR_RECURSIVE);
        std::printf("start to the first window drawn, median of %d rounds (ms, spread)\n", rounds);
        std::printf("  bare wx frame                 %7.1f  (%.1f)\n", Median(bare), Spread(bare));
        std::printf("  prompt, 10 classic sites      %7.1f  (%.1f)\n", Median(fewSites),
                    Spread(fewSites));
        std::printf("  prompt, 100000 classic sites  %7.1f  (%.1f)\n", Median(manySites),
                    Spread(manySites));
        // The frame waits 200 ms before it opens the file, on purpose.
        const double most = Median(bare) + 200.0 + 50.0;
        // With a bare median of 120 ms the limit is 370 ms, and both file sizes must meet it, so a
        // prompt that waited for the large file would show up here.
        const bool quick = Median(fewSites) <= most && Median(manySites) <= most;
        std::printf("  at most %.1f: %s\n", most, quick ? "ok" : "TOO SLOW");
        status = quick ? 0 : 2;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
