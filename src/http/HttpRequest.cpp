/*
 * Runs one HTTPS transfer on a worker thread and reports to the handler through queued events.
 * Start queues the Active state, then either fails at once or launches Run, which drives libcurl.
 * The libcurl callbacks store or forward the body and end the transfer when it stalls, grows too
 * large or is being stopped, and Finish publishes the outcome. The getters at the end join the
 * worker first, so they block until the transfer is over.
 */
#include "HttpRequest.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <type_traits>
#include <unistd.h>

wxDEFINE_EVENT(EVT_HTTP_REQUEST_STATE, HttpRequestEvent);
wxDEFINE_EVENT(EVT_HTTP_REQUEST_DATA, HttpRequestEvent);

// curl_easy_setopt takes its callback through variadic arguments, so a mismatch between OnProgress
// and libcurl's curl_off_t parameters could otherwise go unnoticed.
static_assert(std::is_same_v<curl_off_t, std::int64_t>, "progress callback signature");

namespace {

std::atomic<int> NextId{1};

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

HttpRequest::HttpRequest(wxEvtHandler* handler, const wxString& url, const Options& options)
    : Handler(handler), Url(url), Settings(options), Id(NextId++)
{
}

HttpRequest::~HttpRequest()
{
    // Set before the join: the callbacks then abort the transfer instead of letting it run to its
    // end, and Finish queues no further event.
    Stopping = true;
    WaitForWorker();
    if (File != nullptr) {
        std::fclose(File);
    }
    // A completed download that nobody claimed through TakeDataFile is deleted along with the
    // request.
    if (!DataFile.empty()) {
        wxRemoveFile(DataFile);
    }
}

void HttpRequest::Start()
{
    InitCurlOnce();
    CurrentState = State::Active;
    wxQueueEvent(Handler, new HttpRequestEvent(EVT_HTTP_REQUEST_STATE, Id, State::Active));

    bool ready = Url.StartsWith("https://");
    if (ready && Settings.Store == Storage::File) {
        const std::string suffix = Settings.TempSuffix.utf8_string();
        std::string pattern =
            wxFileName(Settings.TempFolder, "download-XXXXXX" + Settings.TempSuffix)
                .GetFullPath()
                .utf8_string();
        // mkstemps needs the suffix length in bytes, hence the UTF-8 size: ".zip" gives 4. It
        // writes the chosen name back into pattern, which is why DataFile is read from it only
        // afterwards.
        const int descriptor = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (descriptor >= 0) {
            DataFile = wxString::FromUTF8(pattern);
            File = fdopen(descriptor, "wb");
            if (File == nullptr) {
                close(descriptor);
            }
        }
        ready = File != nullptr;
    }
    if (!ready) {
        Finish(State::Failed);
        return;
    }
    Worker = std::thread(&HttpRequest::Run, this, Url.utf8_string());
}

void HttpRequest::Run(std::string url)
{
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        Finish(State::Failed);
        return;
    }
    CURL* c = curl.get();
    const std::string trustStore = Settings.TrustStoreFile.utf8_string();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect to plain http fails instead of continuing unencrypted.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!trustStore.empty()) {
        // Only the given authorities: the system's folder of certificates is left out too.
        curl_easy_setopt(c, CURLOPT_CAINFO, trustStore.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    // A status of 400 or above becomes an error result, so the server's error page is not stored
    // as the body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which is unsuitable off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, Settings.StallSeconds);
    // A server that trickles must not keep the request alive for days; one that stops
    // sending altogether is caught sooner, by the progress callback.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, Settings.SlowBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, Settings.SlowSeconds);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Clavorium");
    if (Settings.MaxBytes > 0) {
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Settings.MaxBytes));
    }
    if (Settings.HeadersOnly) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &HttpRequest::OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_slist* headers = nullptr;
    for (const std::string& header : Settings.Headers) {
        headers = curl_slist_append(headers, header.c_str());
    }
    // libcurl keeps only a pointer to the list, so it has to stay alive until the transfer is
    // done.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(
        headers, &curl_slist_free_all);
    if (headers != nullptr) {
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    }

    // The stall clock starts here, so time spent before the first byte counts towards
    // StallSeconds.
    LastArrival = std::chrono::steady_clock::now();
    const CURLcode result = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &Status);
    TimedOut = result == CURLE_OPERATION_TIMEDOUT;
    // The range check also rejects what libcurl accepts: a 304 gives CURLE_OK but ends as Failed.
    bool ok = result == CURLE_OK && !TooLarge && Status >= 200 && Status < 300;
    if (File != nullptr) {
        // fclose stands first so that the file is closed even after a failed transfer; an error
        // while flushing the last bytes turns success into failure.
        ok = std::fclose(File) == 0 && ok;
        File = nullptr;
    }
    if (!ok && !DataFile.empty()) {
        wxRemoveFile(DataFile);
        DataFile.clear();
    }
    Finish(ok ? State::Completed : State::Failed);
}

void HttpRequest::Finish(State state)
{
    CurrentState = state;
    if (!Stopping) {
        wxQueueEvent(Handler, new HttpRequestEvent(EVT_HTTP_REQUEST_STATE, Id, state));
    }
}

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * count;
    const std::uint64_t total = static_cast<std::uint64_t>(request->Received) + bytes;
    if (request->Stopping) {
        return 0;  // ends the transfer with an error
    }
    // Counts the bytes that really arrive, so the limit holds even if no size was announced. With
    // MaxBytes 1000 and 900 received, a chunk of 100 passes and one of 101 is refused whole.
    if (request->Settings.MaxBytes > 0 && total > request->Settings.MaxBytes) {
        request->TooLarge = true;
        return 0;
    }
    switch (request->Settings.Store) {
        case Storage::Memory:
            request->Body.append(data, bytes);
            break;
        case Storage::None:
            // The chunk is copied into the event because libcurl's buffer is valid only during
            // this call.
            wxQueueEvent(request->Handler,
                         new HttpRequestEvent(EVT_HTTP_REQUEST_DATA, request->Id, State::Active,
                                              std::string(data, bytes)));
            break;
        case Storage::File:
            if (std::fwrite(data, 1, bytes, request->File) != bytes) {
                return 0;
            }
            break;
    }
    request->Received = static_cast<std::int64_t>(total);
    return bytes;
}

int HttpRequest::OnProgress(void* self, std::int64_t total, std::int64_t, std::int64_t,
                            std::int64_t)
{
    auto* request = static_cast<HttpRequest*>(self);
    // libcurl passes 0 while the size is unknown; Expected then keeps its value.
    if (total > 0) {
        request->Expected = total;
    }
    const auto now = std::chrono::steady_clock::now();
    if (request->Received != request->ReceivedAtLastArrival) {
        request->ReceivedAtLastArrival = request->Received;
        request->LastArrival = now;
    } else if (now - request->LastArrival >= std::chrono::seconds(request->Settings.StallSeconds)) {
        // Returning 1 makes libcurl report an abort, not a timeout, so TimedOut stays false and
        // this flag records the reason.
        request->NothingArrived = true;
        return 1;
    }
    return request->Stopping ? 1 : 0;
}

void HttpRequest::WaitForWorker()
{
    // Not joinable when no worker was launched or it was already joined, so repeated calls return
    // at once.
    if (Worker.joinable()) {
        Worker.join();
    }
}

long HttpRequest::GetStatus()
{
    WaitForWorker();
    return Status;
}

bool HttpRequest::Stalled()
{
    WaitForWorker();
    // A connection that never came counts as nothing arriving.
    return NothingArrived || (TimedOut && Received == 0);
}

bool HttpRequest::TooSlow()
{
    WaitForWorker();
    // libcurl gives the same result for a connect timeout and for the low-speed limit; body bytes
    // received point to the latter.
    return TimedOut && Received > 0;
}

const std::string& HttpRequest::GetBody()
{
    WaitForWorker();
    return Body;
}

wxString HttpRequest::GetDataFile()
{
    WaitForWorker();
    return DataFile;
}

wxString HttpRequest::TakeDataFile()
{
    WaitForWorker();
    wxString file = DataFile;
    // Clearing the name passes ownership to the caller: the destructor leaves the file alone, and
    // a second call returns an empty name.
    DataFile.clear();
    return file;
}
