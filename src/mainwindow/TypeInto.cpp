// "Type": the login id and the password typed into the window the user came
// from, instead of handed over through the clipboard.
#include "Clavorium.h"

#include "SecretBytes.h"
#include "Typing.h"
#include "UiHelpers.h"
#include "WipeString.h"
#include "XTyping.h"

#include <wx/button.h>
#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

namespace {

// A look every 100 ms: the focus back first, then 1.5 s of count-down.
constexpr int kLookMs = 100;
// At one look every 100 ms, this gives the window manager 2 s to hand the focus back under X;
// TypeThroughPortal takes ten times as many looks, 20 s.
constexpr int kLooksForFocus = 20;
constexpr int kLooksBeforeTyping = 15;

// Gives 0 for a window that GTK has not realised yet, which has no GdkWindow, and for one that is
// not on X.
unsigned long XidOf(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    return gdk != nullptr && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
}

}  // namespace

// Sets at most one of Typist.Keyboard and Typist.Portal, and the handlers below branch on which
// one it is. With no display neither is set and the button is disabled, so Steps->Type must exist
// before this runs.
void Clavorium::SetUpTyping()
{
    // Only an X display of GTK's own: under Wayland, X's keyboard would reach
    // only the programs that run on Xwayland.
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        Typist.Keyboard = std::make_unique<XKeyboard>();
    } else if (display != nullptr) {
        Typist.Portal = std::make_unique<PortalKeyboard>(PortalTokenPath());
        // A portal that cannot type is dropped, so a non-null Portal alone means a usable one.
        // TypingAvailable relies on this, while it asks the X keyboard for its state each time.
        if (!Typist.Portal->Available()) {
            Typist.Portal.reset();
        }
    }
    if (!TypingAvailable()) {
        Steps->Type->Disable();
        Steps->Type->SetToolTip(
            _("Typing is not available in this session: it needs an X "
              "display with the XTEST extension, or a desktop portal that "
              "offers a keyboard."));
        return;
    }
    // By the time Type is clicked the focus is on our own window, so under X the window to type
    // into has to be noted beforehand, here twice a second.
    if (Typist.Keyboard) {
        FocusTimer.Start(500);
    }
}

bool Clavorium::TypingAvailable() const
{
    return (Typist.Keyboard != nullptr && Typist.Keyboard->Available()) || Typist.Portal != nullptr;
}

// Asks the toolkit, not the X server, so it also answers under Wayland. Dialogs count as well as
// the main window.
bool Clavorium::OwnWindowActive() const
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window);
            top != nullptr && top->IsActive()) {
            return true;
        }
    }
    return false;
}

// Needs Typist.Keyboard to be set. Our windows pass through TopLevelOf just as the caller's window
// did, so the two sides compare alike even where a window manager has put ours inside a frame of
// its own.
bool Clavorium::IsOwnTopLevel(unsigned long topLevel)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (Typist.Keyboard->TopLevelOf(XidOf(window)) == topLevel) {
            return true;
        }
    }
    return false;
}

void Clavorium::NoteFocus()
{
    if (!Typist.Keyboard || !Typist.Keyboard->Available()) {
        return;
    }
    const unsigned long focused = Typist.Keyboard->FocusedWindow();
    const unsigned long topLevel = Typist.Keyboard->TopLevelOf(focused);
    // While the focus is on one of our windows, or on none, the earlier target stays; otherwise
    // the click on Type would replace it. Zero is ruled out first because XidOf also gives 0 for a
    // window of ours without an X window.
    if (topLevel != 0 && !IsOwnTopLevel(topLevel)) {
        Typist.Target = focused;
        Typist.TargetTop = topLevel;
    }
}

void Clavorium::OnFocusTimer(wxTimerEvent&)
{
    NoteFocus();
}

void Clavorium::OnTypeClick(wxCommandEvent&)
{
    if (!TypingAvailable() || Typist.Active) {
        return;
    }
    // The focus may have moved since the last tick, up to 500 ms ago. Under the portal this does
    // nothing, as there is no X keyboard.
    NoteFocus();
    std::optional<SiteRecord> record;
    try {
        const wxString name = SelectedLine();
        record = name.empty() ? std::nullopt : Run.Database().ReadSite(name);
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        return;
    }
    if (!record) {
        ShowMessage(this, _("Select a site first."));
        return;
    }
    // The Utf8Secret temporaries live until the end of this statement, so the views into them stay
    // valid throughout the call.
    SiteKeys keys =
        KeysForSite(Utf8Secret(record->AdditionalData).View(), Run.Settings().TypeEndsWithReturn,
                    Utf8Secret(record->UserId).View(), Utf8Secret(record->UserPassword).View());
    // Wiped as soon as the keys are built, ahead of the refusals below, so each later return
    // leaves the record without its password.
    WipeString(record->UserPassword);
    if (keys.Refused == SiteKeys::Problem::TypeLine) {
        ShowMessage(this, _("The Type: line of this site's additional data cannot be read."));
        return;
    }
    if (keys.Refused == SiteKeys::Problem::ControlCharacter) {
        ShowMessage(this, _("The login id or the password holds a control character, which "
                            "cannot be typed."));
        return;
    }
    if (Typist.Portal) {
        // Wayland tells no program where the focus is, only each whether it
        // has it: the user clicks into the window to type into, and from then
        // on none of ours may have it.
        Typist.PendingKeys = std::move(keys.Keys);
        Typist.Active = true;
        Typist.FocusLooks = 0;
        Typist.Countdown.reset();
        Steps->Type->SetLabel(_("Click into the window to type into…"));
        TypeTimer.Start(kLookMs);
        return;
    }
    // No window but ours has been noted yet. The keys are wiped here because EndTyping, which
    // wipes them once a try is under way, will not run.
    if (Typist.TargetTop == 0) {
        WipeKeys(keys.Keys);
        ShowMessage(this, _("Click into the window to type into first, then come back to "
                            "Clavorium and press Type."));
        return;
    }
    Typist.PendingKeys = std::move(keys.Keys);
    Typist.Active = true;
    Typist.FocusLooks = 0;
    Typist.Countdown.reset();
    Steps->Type->SetLabel(_("Typing… (any key stops)"));
    // This only asks for the focus; OnTypeTimer checks that it arrived before it starts the
    // count-down.
    Typist.Keyboard->Activate(Typist.Target);
    TypeTimer.Start(kLookMs);
}

// An empty Countdown marks the first phase, waiting for the focus; once it is set, each tick feeds
// it the keys held down and the focus until it says stop or go.
void Clavorium::OnTypeTimer(wxTimerEvent&)
{
    if (Typist.Portal) {
        TypeThroughPortal();
        return;
    }
    const unsigned long focus = Typist.Keyboard->TopLevelOf(Typist.Keyboard->FocusedWindow());
    if (!Typist.Countdown) {
        // Waits for the window manager to give the focus back.
        if (focus == Typist.TargetTop) {
            Typist.Countdown.emplace(kLooksBeforeTyping, Typist.Keyboard->KeysDown(),
                                     Typist.TargetTop);
        } else if (++Typist.FocusLooks >= kLooksForFocus) {
            EndTyping(
                _("The window to type into could not be given the focus; nothing was "
                  "typed."));
        }
        return;
    }
    switch (Typist.Countdown->Observe(Typist.Keyboard->KeysDown(), focus)) {
        case TypeCountdown::State::Counting:
            return;
        case TypeCountdown::State::Stopped:
            EndTyping(Typist.Countdown->StoppedBy() == TypeCountdown::Reason::Key
                          ? _("A key was pressed: nothing was typed.")
                          : _("The focus moved: nothing was typed."));
            return;
        case TypeCountdown::State::Go:
            break;
    }
    // Stopped before the keys go out, so that a tick handled during Type could not find the
    // count-down still set and act on it again.
    TypeTimer.Stop();
    // Never into one of our own windows, whatever came meanwhile.
    const auto stillThere = [this] {
        // Reads the focus afresh at each call, since the value from the start of this tick may be
        // out of date by then.
        const unsigned long now = Typist.Keyboard->TopLevelOf(Typist.Keyboard->FocusedWindow());
        return now == Typist.TargetTop && !IsOwnTopLevel(now);
    };
    const bool typed = Typist.Keyboard->Type(Typist.PendingKeys, stillThere);
    EndTyping(typed ? wxString() : _("The focus moved while typing: the rest was not typed."));
    // As after a copy: the red box gives the time to log in, then closes.
    Boxes.Shutdown.Restart(Run.Settings().SecondsToErasePassword +
                           Run.Settings().SecondsShutoffLag);
    ShowShutdownCountdown();
}

// Runs the same two phases as under X, but with the two made-up window numbers below in place of
// real ones, as the focus is known only as ours or not ours.
void Clavorium::TypeThroughPortal()
{
    // Our windows stand for "the focus is here"; any other for "elsewhere".
    const unsigned long here = 1;
    const unsigned long elsewhere = 2;
    const unsigned long focus = OwnWindowActive() ? here : elsewhere;
    if (!Typist.Countdown) {
        if (focus == elsewhere) {
            Steps->Type->SetLabel(_("Typing… (any key stops)"));
            Typist.Countdown.emplace(kLooksBeforeTyping, std::set<unsigned>{}, elsewhere);
        } else if (++Typist.FocusLooks >= 10 * kLooksForFocus) {
            // Reached on the 200th look, 20 s after the click. The wait is longer than under X
            // because the user, not the window manager, has to move the focus.
            EndTyping(_("No other window was clicked into; nothing was typed."));
        }
        return;
    }
    switch (Typist.Countdown->Observe({}, focus)) {
        case TypeCountdown::State::Counting:
            return;
        case TypeCountdown::State::Stopped:
            EndTyping(_("The focus moved: nothing was typed."));
            return;
        case TypeCountdown::State::Go:
            break;
    }
    TypeTimer.Stop();
    const bool typed =
        Typist.Portal->Type(Typist.PendingKeys, [this] { return !OwnWindowActive(); });
    EndTyping(typed ? wxString()
                    : _("The desktop portal refused, or the focus came back: the rest was not "
                        "typed."));
    // Also restarted when typing broke off, since part of the keys may already have gone out. The
    // returns above, where nothing was typed, leave the shutdown countdown alone.
    Boxes.Shutdown.Restart(Run.Settings().SecondsToErasePassword +
                           Run.Settings().SecondsShutoffLag);
    ShowShutdownCountdown();
}

// The one way out of a try once Active is set, for success and failure alike; success passes an
// empty problem. It resets the state that OnTypeClick tests, so Type can be pressed again.
void Clavorium::EndTyping(const wxString& problem)
{
    TypeTimer.Stop();
    WipeKeys(Typist.PendingKeys);
    Typist.Countdown.reset();
    Typist.Active = false;
    Steps->Type->SetLabel(_("Typ&e"));
    Typist.LastProblem = problem;
    if (!problem.empty()) {
        Steps->Type->SetToolTip(problem);
        // Said beside the button, not in a box that would take the focus.
        ShowChangesNotice(problem);
    }
}
