#pragma once

// One HTTPS request, run by libcurl on a worker thread. Its state changes and, when the body
// is not stored, each piece of the body reach the handler as events through the main loop;
// the byte counters may be read at any time.

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class HttpRequestEvent;
wxDECLARE_EVENT(EVT_HTTP_REQUEST_STATE, HttpRequestEvent);
wxDECLARE_EVENT(EVT_HTTP_REQUEST_DATA, HttpRequestEvent);

class HttpRequest {
public:
    enum class State { Idle, Active, Completed, Failed };
    enum class Storage {
        Memory,  // the body is kept, GetBody()
        None,    // each piece goes out in a data event
        File,    // the body goes to a temporary file in TempFolder, GetDataFile()
    };

    struct Options {
        Storage Store = Storage::Memory;
        bool HeadersOnly = false;    // asks with HEAD: nothing but the status matters
        std::uint64_t MaxBytes = 0;  // a longer body fails the request; 0: no limit
        wxString TrustStoreFile;     // certificate authorities; empty: the system's
        wxString TempFolder;
        wxString TempSuffix;     // ends the temporary file's name, e.g. for a clean-up by pattern
        long StallSeconds = 30;  // a transfer that receives nothing for this long fails
        // A transfer slower than SlowBytesPerSecond on average over SlowSeconds fails too:
        // a trickle would otherwise keep it going for days.
        long SlowBytesPerSecond = 1024;
        long SlowSeconds = 60;
        std::vector<std::string> Headers;  // "Name: value" lines sent with the request
    };

    // Events go to handler with the request's id. Only "https://" addresses are fetched,
    // redirects included; certificates and host names are always verified.
    HttpRequest(wxEvtHandler* handler, const wxString& url, const Options& options);
    // Stops a transfer still running, silently, and deletes a temporary file not taken.
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void Start();

    int GetId() const { return Id; }
    State GetState() const { return CurrentState; }
    std::int64_t GetBytesReceived() const { return Received; }
    // -1 while unknown.
    std::int64_t GetBytesExpectedToReceive() const { return Expected; }

    // After the end of the request.
    long GetStatus();
    // Whether it failed because nothing arrived for Options::StallSeconds.
    bool Stalled();
    // Whether it failed because it stayed below Options::SlowBytesPerSecond.
    bool TooSlow();
    const std::string& GetBody();
    wxString GetDataFile();
    // The file becomes the caller's: it is no longer deleted with the request.
    wxString TakeDataFile();

private:
    void Run(std::string url);
    void Finish(State state);
    void WaitForWorker();
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, std::int64_t total, std::int64_t now, std::int64_t,
                          std::int64_t);

    wxEvtHandler* const Handler;
    const wxString Url;
    const Options Settings;
    const int Id;

    std::thread Worker;
    std::atomic<State> CurrentState{State::Idle};
    std::atomic<std::int64_t> Received{0};
    std::atomic<std::int64_t> Expected{-1};
    std::atomic<bool> Stopping{false};
    // The worker's clock for the stall check, in its progress callback.
    std::chrono::steady_clock::time_point LastArrival;
    std::int64_t ReceivedAtLastArrival = 0;

    // Written by the worker, read after it ended.
    std::string Body;
    std::FILE* File = nullptr;
    wxString DataFile;
    long Status = 0;
    bool TooLarge = false;
    bool TimedOut = false;
    bool NothingArrived = false;
};

class HttpRequestEvent : public wxEvent {
public:
    HttpRequestEvent(wxEventType type = wxEVT_NULL, int requestId = 0,
                     HttpRequest::State state = HttpRequest::State::Idle, std::string data = {})
        : wxEvent(requestId, type), RequestState(state), Data(std::move(data))
    {
    }
    wxEvent* Clone() const override { return new HttpRequestEvent(*this); }

    HttpRequest::State GetState() const { return RequestState; }
    const std::string& GetData() const { return Data; }

private:
    HttpRequest::State RequestState;
    std::string Data;
};
