#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

class wxActivityIndicator;

// Runs work on a worker thread and returns once it has ended. Work that takes
// more than a moment shows a modal window with an activity indicator saying
// text, so that the program repaints and its timers run, while the user can
// start nothing that would meet the work half done. The work must touch no
// window, and nothing the main thread uses while a modal window is open.
// An exception from work is thrown again here.
void RunWhileWorking(wxWindow* parent, const wxString& text, const std::function<void()>& work);

// The window RunWhileWorking shows; it ends by itself when done() holds.
class WorkingWindow : public wxDialog {
public:
    static constexpr wxWindowID ID = 10080;
    static constexpr wxWindowID ID_INDICATOR = 10081;
    static constexpr wxWindowID ID_TEXT = 10082;

    WorkingWindow(wxWindow* parent, const wxString& text, std::function<bool()> done);

private:
    void OnPoll(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    std::function<bool()> Done;
    wxTimer Poll;
    wxActivityIndicator* Indicator = nullptr;
};
