/*
 * Runs HttpRequest against small servers on this machine and checks the states it reports, the
 * body, the byte counts and the files it leaves behind. A Site holds what is served, and a
 * Recorder stands as the request's event handler and collects what comes in. The events are
 * delivered while WaitForEnd processes the pending queue, so the results are looked at only after
 * it has returned. The parameterized cases vary server, address and size limit; the storage tests
 * share a fixture whose server is already running and add special paths to it. In every test the
 * recorder is declared before the request, so it outlives the request that reports to it.
 */
#include "HttpRequest.h"
#include "TempFolder.h"
#include "UpdateSite.h"

#include <wx/app.h>
#include <wx/dir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using update_test::Site;

// Collects what a request reports.
class Recorder : public wxEvtHandler {
public:
    // The handlers capture this, so a Recorder has to stay where it was built. States and ids are
    // appended together, which keeps one id for each reported state.
    Recorder()
    {
        Bind(EVT_HTTP_REQUEST_STATE, [this](HttpRequestEvent& e) {
            States.push_back(e.GetState());
            Ids.push_back(e.GetId());
        });
        Bind(EVT_HTTP_REQUEST_DATA, [this](HttpRequestEvent& e) {
            Data += e.GetData();
            ++Pieces;
        });
    }

    // Only the last state counts, as Active comes first. The check for an empty list has to
    // precede back(), which is undefined on an empty vector.
    bool Ended() const
    {
        return !States.empty() && (States.back() == HttpRequest::State::Completed ||
                                   States.back() == HttpRequest::State::Failed);
    }

    // Delivers the request's events until it has ended; bounded.
    bool WaitForEnd()
    {
        // At most 4000 rounds of 5 ms, so at least 20 seconds before it gives up. That is more
        // than the 15 seconds the stall and trickle tests allow, so a late failure there is still
        // seen and measured. No event loop runs here, which is why the pending events are
        // processed by hand.
        for (int i = 0; i < 4000 && !Ended(); ++i) {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Ended();
    }

    std::vector<HttpRequest::State> States;
    std::vector<int> Ids;
    // Filled by data events alone, in order of arrival; with Storage::None it is the only place
    // where the body can be found.
    std::string Data;
    int Pieces = 0;
};

const std::string Hello = "hello from the update server\n";

// Repeats the alphabet, so byte 27 is 'b' again. A block of 1024 bytes is no multiple of 26, so a
// block lost or repeated on the way shifts the letters after it and the comparison fails.
std::string Bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

// One row of the table below. Prepare adds files to the site before it starts, while Url is a
// function because the address depends on the site of the running test. Body is compared only when
// Expected is Completed.
struct RequestCase {
    const char* Name;
    std::function<void(Site&)> Prepare;
    Site::Protocol Protocol;
    std::function<wxString(Site&)> Url;
    std::uint64_t MaxBytes;
    HttpRequest::State Expected;
    std::string Body;
};

class Request : public TempFolderTest, public ::testing::WithParamInterface<RequestCase> {};

// The order counts: files first, then Prepare, then Start, and the address is asked for once the
// server is up. The request is given the site's own trust store, so the https cases get past the
// certificate check except where the server uses an unknown authority.
TEST_P(Request, EndsAsExpected)
{
    Site site(Folder);
    site.Put("hello.txt", Hello);
    GetParam().Prepare(site);
    site.Start(GetParam().Protocol);

    Recorder recorder;
    HttpRequest::Options options;
    options.MaxBytes = GetParam().MaxBytes;
    options.TrustStoreFile = site.TrustStore();
    HttpRequest request(&recorder, GetParam().Url(site), options);
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());

    // Holds for the failing cases too: a request reports Active before it reports its failure,
    // even when no server is there.
    EXPECT_EQ(recorder.States.front(), HttpRequest::State::Active);
    EXPECT_EQ(recorder.States.back(), GetParam().Expected);
    EXPECT_EQ(request.GetState(), GetParam().Expected);
    for (const int id : recorder.Ids) {
        EXPECT_EQ(id, request.GetId());
    }
    if (GetParam().Expected == HttpRequest::State::Completed) {
        EXPECT_EQ(request.GetBody(), GetParam().Body);
        EXPECT_EQ(request.GetStatus(), 200);
    }
}

wxString HelloUrl(Site& site)
{
    return site.Url("hello.txt");
}

// The limit is 65536 bytes and the big file has 1048576, sixteen times as many. It is served both
// with and without an announced length, since in the second case the limit can only be noticed
// while bytes arrive. The small stream of 1000 bytes shows that a missing length alone is no
// failure. The last argument makes the name of each case, which GoogleTest allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, Request,
    ::testing::Values(
        RequestCase{"Fetched", [](Site&) {}, Site::Protocol::Https, HelloUrl, 64 * 1024,
                    HttpRequest::State::Completed, Hello},
        RequestCase{"NotFound", [](Site&) {}, Site::Protocol::Https,
                    [](Site& site) { return site.Url("missing.txt"); }, 64 * 1024,
                    HttpRequest::State::Failed, ""},
        RequestCase{"OverTheLimit", [](Site& site) { site.Put("big.txt", Bytes(1024 * 1024)); },
                    Site::Protocol::Https, [](Site& site) { return site.Url("big.txt"); },
                    64 * 1024, HttpRequest::State::Failed, ""},
        RequestCase{"OverTheLimitWithoutLength",
                    [](Site& site) { site.Stream("big.txt", Bytes(1024 * 1024)); },
                    Site::Protocol::Https, [](Site& site) { return site.Url("big.txt"); },
                    64 * 1024, HttpRequest::State::Failed, ""},
        RequestCase{"WithinTheLimitWithoutLength",
                    [](Site& site) { site.Stream("small.txt", Bytes(1000)); },
                    Site::Protocol::Https, [](Site& site) { return site.Url("small.txt"); },
                    64 * 1024, HttpRequest::State::Completed, Bytes(1000)},
        RequestCase{"CutShort", [](Site& site) { site.Break("cut.txt", Bytes(5000)); },
                    Site::Protocol::Https, [](Site& site) { return site.Url("cut.txt"); },
                    64 * 1024, HttpRequest::State::Failed, ""},
        RequestCase{"ServerDown", [](Site&) {}, Site::Protocol::Https,
                    [](Site&) {
                        return wxString::Format("https://127.0.0.1:%d/hello.txt",
                                                update_test::UnusedPort());
                    },
                    64 * 1024, HttpRequest::State::Failed, ""},
        RequestCase{"PlainHttpServer", [](Site&) {}, Site::Protocol::PlainHttp, HelloUrl, 64 * 1024,
                    HttpRequest::State::Failed, ""},
        RequestCase{"PlainHttpAddress", [](Site&) {}, Site::Protocol::PlainHttp,
                    [](Site& site) { return "http://" + site.Host() + "/hello.txt"; }, 64 * 1024,
                    HttpRequest::State::Failed, ""},
        RequestCase{"UnknownAuthority", [](Site&) {}, Site::Protocol::UnknownAuthority, HelloUrl,
                    64 * 1024, HttpRequest::State::Failed, ""},
        RequestCase{"RedirectToHttps", [](Site& site) { site.Redirect("moved.txt", "/hello.txt"); },
                    Site::Protocol::Https, [](Site& site) { return site.Url("moved.txt"); },
                    64 * 1024, HttpRequest::State::Completed, Hello}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.Name; });

class Redirect : public TempFolderTest {};

// Two servers in separate folders, so that neither serves the other's files. The plain one is
// started first because the redirect needs its host. An empty body shows that nothing from it was
// let through.
TEST_F(Redirect, ToPlainHttpIsNotFollowed)
{
    // The plain server would answer: only the scheme is refused.
    Site plain(File("plain"));
    plain.Put("hello.txt", Hello);
    plain.Start(Site::Protocol::PlainHttp);
    Site site(File("secure"));
    site.Redirect("moved.txt", "http://" + plain.Host() + "/hello.txt");
    site.Start();

    Recorder recorder;
    HttpRequest::Options options;
    options.TrustStoreFile = site.TrustStore();
    HttpRequest request(&recorder, site.Url("moved.txt"), options);
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Failed);
    EXPECT_TRUE(request.GetBody().empty());
}

// Gives each test a running server with a file of 300 KiB and a separate, empty folder for
// downloads, so that the files in that folder can be counted.
class RequestStorage : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Made here and not as a plain member, because File() needs the temporary folder that the
        // base class has just set up.
        Server = std::make_unique<Site>(File("site"));
        Server->Put("big.bin", Bytes(300 * 1024));
        Server->Start();
        Downloads = File("downloads");
        wxMkdir(Downloads);
    }
    void TearDown() override
    {
        // The server goes before the base class cleans up, as its files lie inside the temporary
        // folder.
        Server.reset();
        TempFolderTest::TearDown();
    }

    // The starting point of the storage tests, which change single fields afterwards. MaxBytes
    // keeps its default.
    HttpRequest::Options Options(HttpRequest::Storage storage) const
    {
        HttpRequest::Options options;
        options.Store = storage;
        options.TrustStoreFile = Server->TrustStore();
        options.TempFolder = Downloads;
        return options;
    }

    // GetAllFiles goes into subfolders and includes hidden files, so a partial download under a
    // hidden name would be counted too.
    std::size_t DownloadedFiles() const
    {
        wxArrayString files;
        wxDir::GetAllFiles(Downloads, &files);
        return files.size();
    }

    std::unique_ptr<Site> Server;
    wxString Downloads;
};

TEST_F(RequestStorage, UnstoredBodyArrivesInPieces)
{
    Recorder recorder;
    HttpRequest request(&recorder, Server->Url("big.bin"), Options(HttpRequest::Storage::None));
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Completed);
    EXPECT_EQ(recorder.Data, Bytes(300 * 1024));
    EXPECT_GT(recorder.Pieces, 1);
    EXPECT_TRUE(request.GetBody().empty());
    // 300 * 1024 = 307200 bytes. The counters hold the full size although the request kept no
    // body.
    EXPECT_EQ(request.GetBytesReceived(), 300 * 1024);
    EXPECT_EQ(request.GetBytesExpectedToReceive(), 300 * 1024);
}

TEST_F(RequestStorage, FileBodyGoesToTheTemporaryFolderAndCanBeTaken)
{
    Recorder recorder;
    wxString taken;
    {
        // The inner block ends the request's life before the file is read, which shows that a file
        // once taken no longer belongs to the request. After TakeDataFile the request has no file
        // name left to delete.
        HttpRequest::Options options = Options(HttpRequest::Storage::File);
        options.TempSuffix = ".zip";
        HttpRequest request(&recorder, Server->Url("big.bin"), options);
        request.Start();
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(recorder.States.back(), HttpRequest::State::Completed);
        taken = request.TakeDataFile();
        EXPECT_TRUE(request.GetDataFile().empty());
    }
    EXPECT_TRUE(taken.StartsWith(Downloads + "/"));
    EXPECT_TRUE(taken.EndsWith(".zip")) << taken;
    EXPECT_EQ(ReadBytes(taken), Bytes(300 * 1024));
}

TEST_F(RequestStorage, FileNotTakenGoesWithTheRequest)
{
    Recorder recorder;
    {
        HttpRequest request(&recorder, Server->Url("big.bin"), Options(HttpRequest::Storage::File));
        request.Start();
        ASSERT_TRUE(recorder.WaitForEnd());
        // The counterpart of the test above: while the request lives its file is there, and its
        // destructor removes a file nobody took.
        EXPECT_EQ(DownloadedFiles(), 1u);
    }
    EXPECT_EQ(DownloadedFiles(), 0u);
}

TEST_F(RequestStorage, FailedDownloadLeavesNoFile)
{
    Recorder recorder;
    HttpRequest request(&recorder, Server->Url("missing.bin"), Options(HttpRequest::Storage::File));
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Failed);
    // Counted while the request still exists, so the failure itself has to leave the folder empty
    // and not the destructor.
    EXPECT_EQ(DownloadedFiles(), 0u);
}

TEST_F(RequestStorage, HeadersOnlyFetchNoBody)
{
    Recorder recorder;
    // Memory storage would keep a body if one came, so the empty body is due to HeadersOnly.
    HttpRequest::Options options = Options(HttpRequest::Storage::Memory);
    options.HeadersOnly = true;
    HttpRequest request(&recorder, Server->Url("big.bin"), options);
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Completed);
    EXPECT_TRUE(request.GetBody().empty());
    EXPECT_EQ(request.GetBytesReceived(), 0);
}

TEST_F(RequestStorage, TransferWithoutProgressFailsAndLeavesNoFile)
{
    Server->Stall("stalled.bin", Bytes(300 * 1024));
    Recorder recorder;
    HttpRequest::Options options = Options(HttpRequest::Storage::File);
    options.StallSeconds = 2;
    HttpRequest request(&recorder, Server->Url("stalled.bin"), options);
    const auto start = std::chrono::steady_clock::now();
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());

    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Failed);
    EXPECT_TRUE(request.Stalled());
    EXPECT_FALSE(request.TooSlow());
    // Some bytes did arrive, so the failure comes from a transfer that stopped and not from a
    // connection that never worked.
    EXPECT_GT(request.GetBytesReceived(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(DownloadedFiles(), 0u);
}

TEST_F(RequestStorage, ATrickleFailsAndLeavesNoFile)
{
    // At 128 bytes a second the 307200 bytes would take 2400 seconds. Bytes keep coming, so the
    // stall limit does not apply and only the rate can end the transfer.
    Server->Trickle("slow.bin", Bytes(300 * 1024));
    Recorder recorder;
    HttpRequest::Options options = Options(HttpRequest::Storage::File);
    options.SlowSeconds = 2;  // 128 bytes a second stays below the default 1 KiB
    HttpRequest request(&recorder, Server->Url("slow.bin"), options);
    const auto start = std::chrono::steady_clock::now();
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());

    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Failed);
    EXPECT_TRUE(request.TooSlow());
    EXPECT_FALSE(request.Stalled());
    EXPECT_GT(request.GetBytesReceived(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(DownloadedFiles(), 0u);
}

// A connection cut by the server is a plain failure: both flags stay false, so a caller can tell
// it from a timeout.
TEST_F(RequestStorage, OtherFailuresAreNoStall)
{
    Server->Break("cut.bin", Bytes(300 * 1024));
    Recorder recorder;
    HttpRequest request(&recorder, Server->Url("cut.bin"), Options(HttpRequest::Storage::File));
    request.Start();
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_EQ(recorder.States.back(), HttpRequest::State::Failed);
    EXPECT_FALSE(request.Stalled());
    EXPECT_FALSE(request.TooSlow());
}

}  // namespace
