/*
 * Runs a job on a second thread while the main thread waits for it, at first by blocking briefly
 * and then, if the job is still going, inside a modal window. Both threads meet in a Completion
 * that lives on RunWhileWorking's stack: the worker marks it finished, and the window's timer
 * keeps asking it until it says so. The worker is joined before RunWhileWorking returns, and an
 * exception from the job is carried over and thrown again on the calling thread.
 */
#include "WorkingWindow.h"

#include "UiHelpers.h"

#include <wx/activityindicator.h>
#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Most work ends at once (the same key opens the file): no window flashes for it.
constexpr std::chrono::milliseconds ShownAfter(250);

class Completion {
public:
    // Flag and failure change under one lock, so a thread that sees Finished also finds the
    // failure. The notice goes out after the lock is released, so the woken thread can take the
    // mutex at once.
    void Finish(std::exception_ptr failure)
    {
        {
            const std::lock_guard<std::mutex> lock(Mutex);
            Finished = true;
            Failure = std::move(failure);
        }
        Changed.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(Mutex);
        // The predicate covers work that ended before the wait began, which returns true at once,
        // and wake-ups without a cause. False means the time ran out first.
        return Changed.wait_for(lock, time, [this] { return Finished; });
    }
    bool IsFinished()
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        return Finished;
    }
    std::exception_ptr TakeFailure()
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        return std::move(Failure);
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Finished = false;
    std::exception_ptr Failure;
};

}  // namespace

void RunWhileWorking(wxWindow* parent, const wxString& text, const std::function<void()>& work)
{
    Completion completion;
    std::thread worker([&work, &completion] {
        std::exception_ptr failure;
        // An exception that left the thread's function would end the whole program through
        // std::terminate.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        completion.Finish(failure);
    });
    // Joined on every way out, an exception from the window's loop included.
    struct Joiner {
        // Destroying a std::thread that is still joinable ends the program. The joiner is declared
        // after completion and so destroyed before it: the worker cannot outlive the object it
        // reports to.
        std::thread& Thread;
        ~Joiner()
        {
            if (Thread.joinable()) {
                Thread.join();
            }
        }
    } joiner{worker};
    if (!completion.WaitFor(ShownAfter)) {
        WorkingWindow window(parent, text, [&completion] { return completion.IsFinished(); });
        window.ShowModal();
    }
    // Also when something else ended the window early: the caller reads what
    // work wrote as soon as this returns.
    worker.join();
    if (const std::exception_ptr failure = completion.TakeFailure()) {
        std::rethrow_exception(failure);
    }
}

WorkingWindow::WorkingWindow(wxWindow* parent, const wxString& text, std::function<bool()> done)
    : Done(std::move(done))
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // No close box and no button: the work cannot be interrupted.
    wxDialog::Create(parent, ID, wxTheApp->GetAppDisplayName(), wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSTAY_ON_TOP);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    Indicator = new wxActivityIndicator(this, ID_INDICATOR);
    row->Add(Indicator, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* label = new wxStaticText(this, ID_TEXT, text);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 10);
    SetSizer(row);
    SetAccessibleName(Indicator, text);
    if (parent != nullptr) {
        // The font comes before Fit(), which would otherwise measure the label in the default
        // font.
        ApplyFontRecursively(this, parent->GetFont());
    }
    Fit();
    CentreOnParent();
    Indicator->Start();

    Bind(wxEVT_CLOSE_WINDOW, &WorkingWindow::OnCloseWindow, this);
    // SetOwner gives the timer its id, so it has to come before the Bind that reads GetId().
    Poll.SetOwner(this);
    Bind(wxEVT_TIMER, &WorkingWindow::OnPoll, this, Poll.GetId());
    Poll.Start(50);
}

void WorkingWindow::OnPoll(wxTimerEvent&)
{
    // EndModal is valid only while the modal loop runs. A tick outside it leaves the timer going,
    // and a later one closes the window.
    if (Done() && IsModal()) {
        Poll.Stop();
        Indicator->Stop();
        EndModal(wxID_OK);
    }
}

void WorkingWindow::OnCloseWindow(wxCloseEvent& event)
{
    // A close that cannot be vetoed goes through even with work under way; RunWhileWorking then
    // still waits in join.
    if (!Done() && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}
