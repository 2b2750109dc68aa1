// Closing with the desktop: the screen lock, sleep, a switch of user.
#include "Clavorium.h"

#include "LastClose.h"
#include "ModalWindows.h"

namespace {

wxString ClosedByText(DesktopEvent event)
{
    switch (event) {
        case DesktopEvent::ScreenSaver:
        case DesktopEvent::GnomeScreenSaver:
        case DesktopEvent::XfceScreenSaver:
        case DesktopEvent::XScreenSaver:
            return _("Clavorium closed itself last time when the screen saver started.");
        case DesktopEvent::SessionIdle:
            return _("Clavorium closed itself last time when the session became idle.");
        case DesktopEvent::Sleep:
            return _("Clavorium closed itself last time before the computer went to sleep.");
        case DesktopEvent::SessionLock:
        case DesktopEvent::SessionLocked:
            return _("Clavorium closed itself last time when the screen was locked.");
        case DesktopEvent::SessionInactive:
            return _("Clavorium closed itself last time when another user took the screen.");
    }
    return wxString();
}

}  // namespace

void Clavorium::StartDesktopWatch()
{
    if (Desktop) {
        return;
    }
    // The window may be closing when the news comes: it is acted on once the
    // signal's own call has returned.
    Desktop = std::make_unique<DesktopWatch>(
        [this](DesktopEvent event) { CallAfter([this, event] { OnDesktopEvent(event); }); });
    Desktop->HoldOffSleep();
}

void Clavorium::StopDesktopWatch()
{
    Desktop.reset();
}

void Clavorium::OnDesktopEvent(DesktopEvent event)
{
    if (!Desktop || ClosingFor || IsBeingDeleted()) {
        return;
    }
    ClosingFor = event;
    NoteLastClose(event);
    // A modal window, or a long file still filling its database, first ends:
    // the red box's timer tries again each tick until then.
    if (ModalWindowOpen() || IsFilling()) {
        DismissUpdateQuestion();
        ShutdownTimer.Start(250);
        return;
    }
    ShutDownUnattended();
}

void Clavorium::ShowLastClose()
{
    const std::optional<DesktopEvent> last = TakeLastClose();
    if (!last) {
        return;
    }
    const wxString text = ClosedByText(*last);
    const wxString shown = GetChangesNotice();
    ShowChangesNotice(shown.empty() ? text : shown + "\n" + text);
}
