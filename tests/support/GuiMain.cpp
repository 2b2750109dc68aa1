// Test entry point for tests that open real windows. Needs a display: the
// test command runs it under Xvfb.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        SetExitOnFrameDelete(false);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Windows listen to the desktop's buses: never the machine's own in a
    // test. A test that wants one starts its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/clavorium-tests/session", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/clavorium-tests/system", 1);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        // Otherwise a test that could not reach the display fails without a word.
        std::fprintf(stderr, "The toolkit could not start (is a display set? DISPLAY=%s)\n",
                     std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
        return 1;
    }
    // As in the program, an event loop is running while windows live: a file
    // system watcher, for one, needs it.
    wxEventLoop loop;
    const wxEventLoopActivator active(&loop);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
