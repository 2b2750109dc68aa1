// Time from a key typed in the find field to the redrawn site list, with 10
// and with 100,000 sites, measured side by side in one run. Each round types
// a name piece by piece, rubs three keys out and ends with Escape, as real
// key events; the sum over those keys is compared. Then a click on a site
// counts its use (a write) and Ctrl+F is timed again: the finder must not
// read the sites back for that. Needs a display
// (bench/site_find.sh runs it under Xvfb).
#include "AppPassword.h"
#include "BenchData.h"
#include "Clavorium.h"
#include "GuiBench.h"
#include "SiteListView.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wxString Password = "application password";

class BenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        // Each round destroys its main window before the next one opens, and the loss of the last
        // window must not end the application in between.
        SetExitOnFrameDelete(false);
        return true;
    }
};

// Types the password at the prompt; answers any message box.
class PasswordTyper : public wxModalDialogHook {
public:
    // The hook is in force for the life of the object, so it has to exist before the window whose
    // startup shows the prompt.
    PasswordTyper() { Register(); }
    ~PasswordTyper() override { Unregister(); }

protected:
    // wxID_NONE lets the dialog appear as usual. Another value becomes the result of ShowModal
    // without the dialog being shown, so a message box counts as answered with OK.
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<AppPassword*>(dialog) == nullptr) {
            return wxID_OK;
        }
        // Enter runs before the dialog's modal loop. The typing is queued so that it happens
        // inside that loop, after TransferDataToWindow has set the fields up and when EndModal has
        // a loop to end.
        dialog->CallAfter([dialog] {
            auto* field = dynamic_cast<wxTextCtrl*>(
                wxWindow::FindWindowById(AppPassword::ID_ROW2_MASKED, dialog));
            // SetValue sends a text event, unlike ChangeValue; OnRowText needs that event to take
            // the password over and to enable OK.
            field->SetValue(Password);
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(wxWindow::FindWindowById(wxID_OK, dialog));
            wxWindow::FindWindowById(wxID_OK, dialog)->GetEventHandler()->ProcessEvent(click);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

double Milliseconds(const wxStopWatch& clock)
{
    return static_cast<double>(clock.TimeInMicro().GetValue()) / 1000.0;
}

struct Typed {
    double FocusMs = 0;         // from Ctrl+F to a field ready to find
    double DrawnMs = 0;         // every key, each to the list drawn again
    double SlowestDrawnMs = 0;  // the slowest of them
    double SettledMs = 0;       // every key, each until nothing is left to do
    double SlowestSettledMs = 0;
    double ClickedFocusMs = 0;  // Ctrl+F again, after a click on a site
    unsigned Found = 0;  // lines shown after the whole name was typed
};

// When the list's view is first drawn after the clock started.
struct FirstDraw {
    const wxStopWatch* Clock = nullptr;
    // Below zero means no draw since the current key; TypeInFindField sets it back before each
    // key.
    double Ms = -1;
};

gboolean OnListDrawn(GtkWidget*, cairo_t*, gpointer data)
{
    auto* first = static_cast<FirstDraw*>(data);
    // One key can cause several draws; only the first after it counts.
    if (first->Ms < 0) {
        first->Ms = static_cast<double>(first->Clock->TimeInMicro().GetValue()) / 1000.0;
    }
    return FALSE;
}

// The piece of a name typed, then three keys rubbed out, then Escape.
std::vector<guint> Keys()
{
    // Nine characters, three BackSpaces and Escape make 13 keys: the text grows to "site00042",
    // shrinks to "site00" and is then emptied.
    std::vector<guint> keys;
    for (const char c : std::string("site00042")) {
        keys.push_back(gdk_unicode_to_keyval(static_cast<guint32>(c)));
    }
    keys.insert(keys.end(), {GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_BackSpace});
    keys.push_back(GDK_KEY_Escape);
    return keys;
}

Typed TypeInFindField(const wxString& root, int count)
{
    const wxString dataFolder = root + "/ClavoriumData";
    wxFileName::Mkdir(dataFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    WriteFileAtomically(dataFolder + "/Clavorium.ini", EncipherDataFile(ManySites(count), context));
    wxSetEnv("XDG_DATA_HOME", root);

    PasswordTyper typer;
    auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {"/usr/bin/clavorium"});
    while (!frame->StartupFinished()) {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    frame->Update();
    DrainEvents();
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(frame->GetHandle())), GDK_CURRENT_TIME);
    for (int wait = 0; wait < 200 && !frame->IsActive(); ++wait) {
        DrainEvents();
        wxMilliSleep(5);
    }

    Typed typed;
    auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(ID_FIND_FIELD, frame));
    auto* list = dynamic_cast<SiteListView*>(wxWindow::FindWindowById(ID_SITE_LIST, frame));
    wxStopWatch clock;
    PressKey(list->GtkGetTreeView(), GDK_KEY_f, GDK_CONTROL_MASK);  // Ctrl+F
    for (int wait = 0; wait < 200 && wxWindow::FindFocus() != field; ++wait) {
        DrainEvents();
        wxMilliSleep(1);
    }
    DrainEvents();
    typed.FocusMs = Milliseconds(clock);
    if (wxWindow::FindFocus() != field) {
        std::fprintf(stderr, "the find field did not take the focus\n");
        std::exit(1);
    }

    GtkWidget* entry = GTK_WIDGET(field->GetHandle());
    FirstDraw drawn;
    drawn.Clock = &clock;
    g_signal_connect_after(list->GtkGetTreeView(), "draw", G_CALLBACK(OnListDrawn), &drawn);
    const std::vector<guint> keys = Keys();
    for (std::size_t key = 0; key < keys.size(); ++key) {
        drawn.Ms = -1;
        clock.Start();
        PressKey(entry, keys[key]);
        frame->Update();
        DrainEvents();
        const double settled = Milliseconds(clock);
        const double redrawn = drawn.Ms < 0 ? settled : drawn.Ms;
        typed.DrawnMs += redrawn;
        typed.SlowestDrawnMs = std::max(typed.SlowestDrawnMs, redrawn);
        typed.SettledMs += settled;
        typed.SlowestSettledMs = std::max(typed.SlowestSettledMs, settled);
        if (key + 1 == keys.size() - 4) {  // the whole name typed
            typed.Found = static_cast<unsigned>(list->GetCount());
        }
    }
    if (!field->IsEmpty() || list == nullptr) {
        std::fprintf(stderr, "Escape left the field as it was\n");
        std::exit(1);
    }

    list->SetSelection(0);
    wxDataViewEvent click(wxEVT_DATAVIEW_SELECTION_CHANGED, list,
                          list->wxDataViewCtrl::GetSelection());
    list->GetEventHandler()->ProcessEvent(click);
    frame->Update();
    DrainEvents();
    if (frame->Database().ReadSite(list->GetString(0))->AccessCount == 0) {
        std::fprintf(stderr, "the click counted no use\n");
        std::exit(1);
    }
    clock.Start();
    PressKey(list->GtkGetTreeView(), GDK_KEY_f, GDK_CONTROL_MASK);
    for (int wait = 0; wait < 200 && wxWindow::FindFocus() != field; ++wait) {
        DrainEvents();
        wxMilliSleep(1);
    }
    DrainEvents();
    typed.ClickedFocusMs = Milliseconds(clock);

    frame->Destroy();  // no close handler: nothing is saved
    while (wxTopLevelWindows.GetCount() > 0) {
        DrainEvents();
        wxTheApp->ProcessIdle();
    }
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
    return typed;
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
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    constexpr int Few = 10;
    constexpr int Many = 100000;
    struct Series {
        std::vector<double> Focus, Drawn, SlowestDrawn, Settled, SlowestSettled, ClickedFocus;
        unsigned Found = 0;
        void Add(const Typed& t)
        {
            Focus.push_back(t.FocusMs);
            Drawn.push_back(t.DrawnMs);
            SlowestDrawn.push_back(t.SlowestDrawnMs);
            Settled.push_back(t.SettledMs);
            SlowestSettled.push_back(t.SlowestSettledMs);
            ClickedFocus.push_back(t.ClickedFocusMs);
            Found = t.Found;
        }
    } few, many;
    TypeInFindField(base + "/warm", Few);  // first window: fonts, themes, caches
    for (int round = 0; round < rounds; ++round) {
        few.Add(TypeInFindField(wxString::Format("%s/few%d", base, round), Few));
        many.Add(TypeInFindField(wxString::Format("%s/many%d", base, round), Many));
    }
    const std::size_t keys = Keys().size();
    std::printf("the find field, %zu keys typed, median of %d rounds (ms)\n", keys, rounds);
    std::printf("%7s  %-28s  %-28s  %8s\n", "", "key to the list drawn again",
                "key to nothing left to do", "");
    std::printf("%7s  %9s %9s %8s  %9s %9s %8s  %8s\n", "sites", "all keys", "per key", "slowest",
                "all keys", "per key", "slowest", "Ctrl+F");
    for (const auto& [count, series] : {std::pair{Few, &few}, std::pair{Many, &many}}) {
        std::printf("%7d  %9.1f %9.2f %8.1f  %9.1f %9.2f %8.1f  %8.1f   (%u found)\n", count,
                    Median(series->Drawn), Median(series->Drawn) / static_cast<double>(keys),
                    Median(series->SlowestDrawn), Median(series->Settled),
                    Median(series->Settled) / static_cast<double>(keys),
                    Median(series->SlowestSettled), Median(series->Focus), series->Found);
    }
    const double ratio = Median(many.Drawn) / Median(few.Drawn);
    const double settled = Median(many.Settled) / Median(few.Settled);
    const double slowest = Median(many.SlowestSettled);
    const double focus = Median(many.Focus);
    const double clickedFocus = Median(many.ClickedFocus);
    std::printf("key to the list drawn again, ratio: %5.2f (target 1.30 or less)\n", ratio);
    std::printf("key to nothing left to do, ratio:   %5.2f (target 2.00 or less)\n", settled);
    std::printf("slowest key, %d sites:          %6.1f ms (target 50 or less)\n", Many, slowest);
    std::printf("Ctrl+F, %d sites:               %6.1f ms (target 10 or less)\n", Many, focus);
    std::printf("Ctrl+F after a click, %d sites: %6.1f ms (target 10 or less; %.1f ms at %d)\n",
                Many, clickedFocus, Median(few.ClickedFocus), Few);
    std::printf("spread over the rounds (ms): drawn %.1f / %.1f, settled %.1f / %.1f\n",
                Spread(few.Drawn), Spread(many.Drawn), Spread(few.Settled), Spread(many.Settled));
    const bool quick =
        ratio <= 1.3 && settled <= 2.0 && slowest <= 50.0 && focus <= 10.0 && clickedFocus <= 10.0;
    wxFileName::Rmdir(base, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return quick ? 0 : 2;
}
