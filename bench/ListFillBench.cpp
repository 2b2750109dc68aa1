// Time from the password's OK to the drawn site list, with 10 and with 10,000
// sites, measured side by side in one run. Needs a display (bench/list_fill.sh
// runs it under Xvfb).
#include "AppPassword.h"
#include "BenchData.h"
#include "Clavorium.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Types the password when the prompt is on screen and starts the clock as OK
// is pressed; answers any message box.
class PasswordTyper : public wxModalDialogHook {
public:
    explicit PasswordTyper(wxStopWatch& clock) : Clock(clock) { Register(); }
    ~PasswordTyper() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<AppPassword*>(dialog) == nullptr) {
            return wxID_OK;
        }
        dialog->CallAfter([this, dialog] {
            auto* field = dynamic_cast<wxTextCtrl*>(
                wxWindow::FindWindowById(AppPassword::ID_ROW2_MASKED, dialog));
            field->SetValue(Password);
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
};

void DrainEvents()
{
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
    wxTheApp->ProcessPendingEvents();
}

// One start on a data file of count sites; milliseconds from OK to the list
// drawn with every pending event handled.
double TimeUnlock(const wxString& root, int count)
{
    const wxString dataFolder = root + "/ClavoriumData";
    wxFileName::Mkdir(dataFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    WriteFileAtomically(dataFolder + "/Clavorium.ini", EncipherDataFile(ManySites(count), context));
    wxSetEnv("XDG_DATA_HOME", root);

    wxStopWatch clock;
    clock.Pause();
    PasswordTyper typer(clock);
    auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {"/usr/bin/clavorium"});
    while (!frame->StartupFinished()) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    frame->Update();
    DrainEvents();
    const double elapsed = static_cast<double>(clock.TimeInMicro().GetValue()) / 1000.0;
    auto* list = dynamic_cast<wxListBox*>(wxWindow::FindWindowById(ID_SITE_LIST, frame));
    if (list == nullptr || list->GetCount() < static_cast<unsigned>(count)) {
        std::fprintf(stderr, "the list was not filled\n");
        std::exit(1);
    }
    frame->Destroy();  // no close handler: nothing is saved
    // Deleted at idle time; its locale must be gone before the next frame's.
    while (wxTopLevelWindows.GetCount() > 0) {
        DrainEvents();
        wxTheApp->ProcessIdle();
    }
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return 1;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const wxString base = wxFileName::CreateTempFileName("clavorium-bench");
    wxRemoveFile(base);
    std::vector<double> few;
    std::vector<double> many;
    TimeUnlock(base + "/warm", 10);  // first window: fonts, themes, caches
    for (int round = 0; round < rounds; ++round) {
        few.push_back(TimeUnlock(wxString::Format("%s/few%d", base, round), 10));
        many.push_back(TimeUnlock(wxString::Format("%s/many%d", base, round), 10000));
    }
    wxFileName::Rmdir(base, wxPATH_RMDIR_RECURSIVE);
    const double fewMs = Median(few);
    const double manyMs = Median(many);
    std::printf("password to drawn list, median of %d rounds\n", rounds);
    std::printf("    10 sites: %8.1f ms\n", fewMs);
    std::printf(" 10000 sites: %8.1f ms\n", manyMs);
    std::printf("       ratio: %8.2f (target 1.40 or less)\n", manyMs / fewMs);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return manyMs / fewMs <= 1.4 ? 0 : 2;
}
