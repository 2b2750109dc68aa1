#include "EventGate.h"

#include <wx/app.h>

#include <utility>

EventGate::EventGate()
{
    wxEvtHandler::AddFilter(this);
}

EventGate::~EventGate()
{
    wxEvtHandler::RemoveFilter(this);
}

void EventGate::Close(std::function<void()> finish)
{
    Finish = std::move(finish);
}

void EventGate::Open()
{
    if (Finish) {
        // Cleared first: the finish may show a message, whose events pass.
        const std::function<void()> finish = std::exchange(Finish, nullptr);
        finish();
    }
}

int EventGate::FilterEvent(wxEvent& event)
{
    if (Finish && !PassesWhileClosed(event.GetEventType())) {
        Open();
    }
    return Event_Skip;
}

bool EventGate::PassesWhileClosed(wxEventType type)
{
    static const wxEventType passing[] = {
        wxEVT_PAINT,
        wxEVT_ERASE_BACKGROUND,
        wxEVT_NC_PAINT,
        wxEVT_SIZE,
        wxEVT_MOVE,
        wxEVT_IDLE,
        wxEVT_SET_FOCUS,
        wxEVT_KILL_FOCUS,
        wxEVT_CHILD_FOCUS,
        wxEVT_ACTIVATE,
        wxEVT_ACTIVATE_APP,
        wxEVT_SHOW,
        wxEVT_MOTION,
        wxEVT_ENTER_WINDOW,
        wxEVT_LEAVE_WINDOW,
        wxEVT_MOUSEWHEEL,
        wxEVT_UPDATE_UI,
        wxEVT_CREATE,
        // Queued before the gate closed, to lay windows out, or by one of
        // these: a call that reads the data comes from a handler held here.
        wxEVT_ASYNC_METHOD_CALL,
        wxEVT_DESTROY,
        wxEVT_SYS_COLOUR_CHANGED,
        wxEVT_DPI_CHANGED,
        wxEVT_MOUSE_CAPTURE_CHANGED,
        wxEVT_MOUSE_CAPTURE_LOST,
        wxEVT_MAXIMIZE,
        wxEVT_SCROLLWIN_TOP,
        wxEVT_SCROLLWIN_BOTTOM,
        wxEVT_SCROLLWIN_LINEUP,
        wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP,
        wxEVT_SCROLLWIN_PAGEDOWN,
        wxEVT_SCROLLWIN_THUMBTRACK,
        wxEVT_SCROLLWIN_THUMBRELEASE,
    };
    for (const wxEventType passes : passing) {
        if (type == passes) {
            return true;
        }
    }
    return false;
}
