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
constexpr int kLooksForFocus = 20;
constexpr int kLooksBeforeTyping = 15;

unsigned long XidOf(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    return gdk != nullptr && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_window_get_xid(gdk) : 0;
}

}  // namespace

void Clavorium::SetUpTyping()
{
    // Only an X display of GTK's own: under Wayland, X's keyboard would reach
    // only the programs that run on Xwayland.
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display)) {
        Keyboard = std::make_unique<XKeyboard>();
    } else if (display != nullptr) {
        Portal = std::make_unique<PortalKeyboard>(PortalTokenPath());
        if (!Portal->Available()) {
            Portal.reset();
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
    if (Keyboard) {
        FocusTimer.Start(500);
    }
}

bool Clavorium::TypingAvailable() const
{
    return (Keyboard != nullptr && Keyboard->Available()) || Portal != nullptr;
}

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

bool Clavorium::IsOwnTopLevel(unsigned long topLevel)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (Keyboard->TopLevelOf(XidOf(window)) == topLevel) {
            return true;
        }
    }
    return false;
}

void Clavorium::NoteFocus()
{
    if (!Keyboard || !Keyboard->Available()) {
        return;
    }
    const unsigned long focused = Keyboard->FocusedWindow();
    const unsigned long topLevel = Keyboard->TopLevelOf(focused);
    if (topLevel != 0 && !IsOwnTopLevel(topLevel)) {
        TypeTarget = focused;
        TypeTargetTop = topLevel;
    }
}

void Clavorium::OnFocusTimer(wxTimerEvent&)
{
    NoteFocus();
}

void Clavorium::OnTypeClick(wxCommandEvent&)
{
    if (!TypingAvailable() || Typing) {
        return;
    }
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
    SiteKeys keys =
        KeysForSite(Utf8Secret(record->AdditionalData).View(), Run.Settings().TypeEndsWithReturn,
                    Utf8Secret(record->UserId).View(), Utf8Secret(record->UserPassword).View());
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
    if (Portal) {
        // Wayland tells no program where the focus is, only each whether it
        // has it: the user clicks into the window to type into, and from then
        // on none of ours may have it.
        PendingKeys = std::move(keys.Keys);
        Typing = true;
        FocusLooks = 0;
        Countdown.reset();
        Steps->Type->SetLabel(_("Click into the window to type into…"));
        TypeTimer.Start(kLookMs);
        return;
    }
    if (TypeTargetTop == 0) {
        WipeKeys(keys.Keys);
        ShowMessage(this, _("Click into the window to type into first, then come back to "
                            "Clavorium and press Type."));
        return;
    }
    PendingKeys = std::move(keys.Keys);
    Typing = true;
    FocusLooks = 0;
    Countdown.reset();
    Steps->Type->SetLabel(_("Typing… (any key stops)"));
    Keyboard->Activate(TypeTarget);
    TypeTimer.Start(kLookMs);
}

void Clavorium::OnTypeTimer(wxTimerEvent&)
{
    if (Portal) {
        TypeThroughPortal();
        return;
    }
    const unsigned long focus = Keyboard->TopLevelOf(Keyboard->FocusedWindow());
    if (!Countdown) {
        // Waits for the window manager to give the focus back.
        if (focus == TypeTargetTop) {
            Countdown.emplace(kLooksBeforeTyping, Keyboard->KeysDown(), TypeTargetTop);
        } else if (++FocusLooks >= kLooksForFocus) {
            EndTyping(
                _("The window to type into could not be given the focus; nothing was "
                  "typed."));
        }
        return;
    }
    switch (Countdown->Observe(Keyboard->KeysDown(), focus)) {
        case TypeCountdown::State::Counting:
            return;
        case TypeCountdown::State::Stopped:
            EndTyping(Countdown->StoppedBy() == TypeCountdown::Reason::Key
                          ? _("A key was pressed: nothing was typed.")
                          : _("The focus moved: nothing was typed."));
            return;
        case TypeCountdown::State::Go:
            break;
    }
    TypeTimer.Stop();
    // Never into one of our own windows, whatever came meanwhile.
    const auto stillThere = [this] {
        const unsigned long now = Keyboard->TopLevelOf(Keyboard->FocusedWindow());
        return now == TypeTargetTop && !IsOwnTopLevel(now);
    };
    const bool typed = Keyboard->Type(PendingKeys, stillThere);
    EndTyping(typed ? wxString() : _("The focus moved while typing: the rest was not typed."));
    // As after a copy: the red box gives the time to log in, then closes.
    Boxes.Shutdown.Restart(Run.Settings().SecondsToErasePassword +
                           Run.Settings().SecondsShutoffLag);
    ShowShutdownCountdown();
}

void Clavorium::TypeThroughPortal()
{
    // Our windows stand for "the focus is here"; any other for "elsewhere".
    const unsigned long here = 1;
    const unsigned long elsewhere = 2;
    const unsigned long focus = OwnWindowActive() ? here : elsewhere;
    if (!Countdown) {
        if (focus == elsewhere) {
            Steps->Type->SetLabel(_("Typing… (any key stops)"));
            Countdown.emplace(kLooksBeforeTyping, std::set<unsigned>{}, elsewhere);
        } else if (++FocusLooks >= 10 * kLooksForFocus) {
            EndTyping(_("No other window was clicked into; nothing was typed."));
        }
        return;
    }
    switch (Countdown->Observe({}, focus)) {
        case TypeCountdown::State::Counting:
            return;
        case TypeCountdown::State::Stopped:
            EndTyping(_("The focus moved: nothing was typed."));
            return;
        case TypeCountdown::State::Go:
            break;
    }
    TypeTimer.Stop();
    const bool typed = Portal->Type(PendingKeys, [this] { return !OwnWindowActive(); });
    EndTyping(typed ? wxString()
                    : _("The desktop portal refused, or the focus came back: the rest was not "
                        "typed."));
    Boxes.Shutdown.Restart(Run.Settings().SecondsToErasePassword +
                           Run.Settings().SecondsShutoffLag);
    ShowShutdownCountdown();
}

void Clavorium::EndTyping(const wxString& problem)
{
    TypeTimer.Stop();
    WipeKeys(PendingKeys);
    Countdown.reset();
    Typing = false;
    Steps->Type->SetLabel(_("Typ&e"));
    LastTypeProblem = problem;
    if (!problem.empty()) {
        Steps->Type->SetToolTip(problem);
        // Said beside the button, not in a box that would take the focus.
        ShowChangesNotice(problem);
    }
}
