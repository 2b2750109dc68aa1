// Time from the password's Return, and from a click on its OK, to the drawn
// site list, with 10 and with 100,000 sites, measured side by side in one
// run, for a classic file or (--sealed after the rounds) a sealed one; or,
// with --memory N, the resident memory of one run unlocked on N sites (N 0:
// a bare wx frame's). Needs a display (bench/list_fill.sh runs it under Xvfb).
#include "AppPassword.h"
#include "BenchData.h"
#include "Clavorium.h"
#include "GuiBench.h"
#include "DataSession.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const wxString Password = "application password";

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        return true;
    }
};

// Types the password when the prompt is on screen and starts the clock as
// Return, or a click on OK, is pressed; answers any message box.
class PasswordTyper : public wxModalDialogHook {
public:
    PasswordTyper(wxStopWatch& clock, bool byReturn) : Clock(clock), ByReturn(byReturn)
    {
        Register();
    }
    ~PasswordTyper() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<AppPassword*>(dialog) == nullptr) {
            return wxID_OK;
        }
        dialog->CallAfter([this, dialog] {
            // A typist takes a second or more, longer than everything the
            // program does behind the prompt, on this thread or another:
            // start from a program that has done it.
            for (wxStopWatch typing; typing.Time() < 1000;) {
                DrainEvents();
                wxMilliSleep(5);
            }
            DrainEvents();
            auto* field = dynamic_cast<wxTextCtrl*>(
                wxWindow::FindWindowById(AppPassword::ID_ROW2_MASKED, dialog));
            field->SetValue(Password);
            if (ByReturn) {
                field->SetFocus();
                DrainEvents();
                Clock.Start();
                PressKey(field->GetHandle(), GDK_KEY_Return);
                return;
            }
            wxWindow* ok = wxWindow::FindWindowById(wxID_OK, dialog);
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(ok);
            Clock.Start();
            ok->GetEventHandler()->ProcessEvent(click);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    wxStopWatch& Clock;
    bool ByReturn;
};

// The lines the title counts: "Clavorium <version> (<lines> Items)".
long TitleCount(const wxString& title)
{
    const int open = title.Find('(', true);
    long lines = -1;
    if (open == wxNOT_FOUND || !title.Mid(open + 1).BeforeFirst(' ').ToLong(&lines)) {
        return -1;
    }
    return lines;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

struct Unlocked {
    double Milliseconds = 0;
    // Until the first click would be handled: a long sealed file's list is
    // drawn while its sites still go into the database.
    double ReadyMilliseconds = 0;
    long ResidentKiB = 0;
};

// One start on a data file of count sites; milliseconds from OK to the list
// drawn with every pending event handled, and the memory held then.
Unlocked TimeUnlock(const wxString& root, int count, bool sealed = false, bool byReturn = true)
{
    const wxString dataFolder = root + "/ClavoriumData";
    wxFileName::Mkdir(dataFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (sealed) {
        DataSession session(dataFolder + "/Clavorium.ini");
        session.StartNew();
        session.Write(ManySites(count));
    } else {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        WriteFileAtomically(dataFolder + "/Clavorium.ini",
                            EncipherDataFile(ManySites(count), context));
    }
    wxSetEnv("XDG_DATA_HOME", root);

    wxStopWatch clock;
    clock.Pause();
    PasswordTyper typer(clock, byReturn);
    auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {"/usr/bin/clavorium"});
    while (!frame->StartupFinished()) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    frame->Update();
    DrainEvents();
    const double elapsed = static_cast<double>(clock.TimeInMicro().GetValue()) / 1000.0;
    if (TitleCount(frame->GetTitle()) < count) {
        std::fprintf(stderr, "the list was not filled\n");
        std::exit(1);
    }
    // Held, as a click is, until the sites are in.
    wxCommandEvent click(wxEVT_BUTTON, wxID_ANY);
    frame->GetEventHandler()->ProcessEvent(click);
    const double ready = static_cast<double>(clock.TimeInMicro().GetValue()) / 1000.0;
    // At rest: what is given back behind the first click counts as given back.
    for (wxStopWatch rest; rest.Time() < 300;) {
        DrainEvents();
        wxMilliSleep(5);
    }
    const long resident = ResidentKiB();
    frame->Destroy();  // no close handler: nothing is saved
    // Deleted at idle time; its locale must be gone before the next frame's.
    while (wxTopLevelWindows.GetCount() > 0) {
        DrainEvents();
        wxTheApp->ProcessIdle();
    }
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return {elapsed, ready, resident};
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return 1;
    }
    const wxString base = wxFileName::CreateTempFileName("clavorium-bench");
    wxRemoveFile(base);
    int status = 0;
    if (argc > 2 && std::string(argv[1]) == "--memory") {
        // One start per process: freed memory is not always given back.
        const int count = std::atoi(argv[2]);
        const bool sealed = argc > 3 && std::string(argv[3]) == "--sealed";
        if (count == 0) {
            auto* frame =
                new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(600, 500));
            frame->Show(true);
            frame->Update();
            DrainEvents();
            std::printf("bare frame: %ld KiB resident\n", ResidentKiB());
            frame->Destroy();
        } else {
            std::printf("%d sites: %ld KiB resident\n", count,
                        TimeUnlock(base, count, sealed).ResidentKiB);
        }
    } else {
        const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
        // A sealed file is read only once its password is known.
        const bool sealed = argc > 2 && std::string(argv[2]) == "--sealed";
        constexpr int Few = 10;
        constexpr int Many = 100000;
        struct Series {
            std::vector<double> Drawn, Ready;
            void Add(const Unlocked& u)
            {
                Drawn.push_back(u.Milliseconds);
                Ready.push_back(u.ReadyMilliseconds);
            }
        };
        // By Return, as users unlock, and by a click on OK.
        Series fewReturn, manyReturn, fewClick, manyClick;
        TimeUnlock(base + "/warm", Few);  // first window: fonts, themes, caches
        for (int round = 0; round < rounds; ++round) {
            const auto folder = [&](const char* name) {
                return wxString::Format("%s/%s%d", base, name, round);
            };
            fewReturn.Add(TimeUnlock(folder("few"), Few, sealed, true));
            manyReturn.Add(TimeUnlock(folder("many"), Many, sealed, true));
            fewClick.Add(TimeUnlock(folder("fewclick"), Few, sealed, false));
            manyClick.Add(TimeUnlock(folder("manyclick"), Many, sealed, false));
        }
        std::printf("password to drawn list, %s file, median of %d rounds (ms, spread)\n",
                    sealed ? "sealed" : "classic", rounds);
        for (const auto& [name, count, series] :
             {std::tuple{"Return", Few, &fewReturn}, std::tuple{"Return", Many, &manyReturn},
              std::tuple{"click", Few, &fewClick}, std::tuple{"click", Many, &manyClick}}) {
            std::printf("%-6s %7d sites: %8.1f ms (%.1f)  a click handled after %.1f ms (%.1f)\n",
                        name, count, Median(series->Drawn), Spread(series->Drawn),
                        Median(series->Ready), Spread(series->Ready));
        }
        const double fewMs = Median(fewReturn.Drawn);
        const double manyMs = Median(manyReturn.Drawn);
        // Return costs what a click does, within a frame or so.
        const double returnLate =
            std::max(fewMs - Median(fewClick.Drawn), manyMs - Median(manyClick.Drawn));
        std::printf("   Return after a click: %+8.1f ms (target 10 or less)\n", returnLate);
        // A sealed file is parsed and inserted after its password; a classic
        // one behind the prompt.
        const double limit = sealed ? 1.6 : 1.4;
        std::printf("        ratio: %8.2f (target %.2f or less)\n", manyMs / fewMs, limit);
        if (sealed) {
            const double ready = Median(manyReturn.Ready) / Median(fewReturn.Ready);
            std::printf("  click ratio: %8.2f (target 2.00 or less)\n", ready);
        }
        status = manyMs / fewMs <= limit && returnLate <= 10.0 ? 0 : 2;
    }
    wxFileName::Rmdir(base, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
