// The window closes, as the red box does at zero, when the desktop says
// nobody is at the screen: services mocked on private buses, and the X
// server's own screen saver.
#include "LastClose.h"
#include "PrivateBuses.h"
#include "Settings.h"
#include "SiteListFixture.h"

#include <wx/checkbox.h>

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Bus = PrivateBuses::Bus;

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr const char* kLogin1Path = "/org/freedesktop/login1";
// Ends in c1, the session that SetUp adds to the mock and names in XDG_SESSION_ID; the three have
// to match for session signals to reach the program.
constexpr const char* kSessionPath = "/org/freedesktop/login1/session/c1";

struct ScreenService {
    const char* Name;
    const char* Path;
    const char* Interface;
};
constexpr ScreenService kFreedesktop{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                     "org.freedesktop.ScreenSaver"};
constexpr ScreenService kGnome{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                               "org.gnome.ScreenSaver"};
constexpr ScreenService kXfce{"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver",
                              "org.xfce.ScreenSaver"};
// Not a screen saver: it reports through StatusChanged with a number, where the three above send
// ActiveChanged with a boolean.
constexpr ScreenService kPresence{"org.gnome.SessionManager", "/org/gnome/SessionManager/Presence",
                                  "org.gnome.SessionManager.Presence"};

// Gives each test private buses with a mocked logind that has one active session, c1. A test mocks
// any further service first, then starts the window, then sends signals.
class DesktopTest : public SiteListTest {
public:
    // Public because the Prepare functions of the case tables call it from outside the class.
    bool MockScreen(const ScreenService& service)
    {
        return Buses.MockService(Bus::Session, service.Name, service.Path, service.Interface);
    }

protected:
    void SetUp() override
    {
        SiteListTest::SetUp();
        ASSERT_TRUE(Buses.Start());
        ASSERT_TRUE(Buses.Mock(Bus::System, kLogin1, {"--template", "logind"}));
        // The arguments are the session, its seat, the user's number and name, and whether it is
        // active. It starts active, so that SwitchOfUser has something to change.
        PrivateBuses::Call(Bus::System, kLogin1, kLogin1Path,
                           "org.freedesktop.DBus.Mock.AddSession", "c1 seat0 1000 ann true");
        // An empty string stands for a variable that was not set, and TearDown then unsets it
        // again.
        SavedSessionId = std::getenv("XDG_SESSION_ID") ? std::getenv("XDG_SESSION_ID") : "";
        setenv("XDG_SESSION_ID", "c1", 1);
    }
    void TearDown() override
    {
        // The base class is torn down first, while the buses still run.
        SiteListTest::TearDown();
        Buses.Stop();
        SavedSessionId.empty() ? unsetenv("XDG_SESSION_ID")
                               : setenv("XDG_SESSION_ID", SavedSessionId.c_str(), 1);
    }

    // Whether logind's mock holds our delay inhibitor of sleep.
    static bool SleepInhibited()
    {
        // Searches the printed reply. What is inhibited and by whom stand side by side in an
        // entry, so they are matched as one piece; the mode comes later in it and is looked for
        // separately.
        const std::string listed = PrivateBuses::Call(
            Bus::System, kLogin1, kLogin1Path, "org.freedesktop.login1.Manager.ListInhibitors");
        return listed.find("'sleep', 'Clavorium'") != std::string::npos &&
               listed.find("'delay'") != std::string::npos;
    }

    // Unlocked on three sites, the inhibitor held, Site001 selected (its use
    // counted) and its password copied.
    Clavorium* StartSelected()
    {
        Clavorium* frame = StartUnlocked(Sites(3));
        // Waits for both sides, the window's own state and logind's list, so that no signal is
        // sent before the program has reached logind. EXPECT is used because ASSERT cannot return
        // from a function that gives back a value.
        EXPECT_TRUE(
            gui::WaitUntil([&] { return frame->HoldingOffSleep() && SleepInhibited(); }, 10000));
        gui::Select(List(frame), 1);
        gui::Click(gui::Find<wxWindow>(frame, ID_COPY_PASSWORD));
        EXPECT_TRUE(gui::WaitUntil([] { return ClipboardText() == "pw1"; }));
        return frame;
    }

    long SavedAccessCount(const wxString& site)
    {
        for (const SiteRecord& record : ReadBack().Sites) {
            if (record.WebSite == site) {
                return record.AccessCount;
            }
        }
        // Differs from 0, so a missing site is not taken for one never used.
        return -1;
    }

    PrivateBuses Buses;
    std::string SavedSessionId;
};

void ForceXScreenSaver()
{
    // A connection of its own, so the program learns of the change from the X server as it would
    // from any other client.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XForceScreenSaver(display, ScreenSaverActive);
    // Waits until the server has handled the activation before the reset is sent.
    XSync(display, False);
    // Back on for the tests that follow on this display.
    XForceScreenSaver(display, ScreenSaverReset);
    // Closing also sends the reset that is still queued.
    XCloseDisplay(display);
}

// One way the desktop can say nobody is there. Prepare runs before the window starts and Send once
// it is ready; Expected is the event the program must note as the reason for closing.
struct SignalCase {
    const char* Name;
    DesktopEvent Expected;
    // Mocks what sends the signal; false when it could not.
    std::function<bool(DesktopTest&)> Prepare;
    std::function<void()> Send;
};

std::function<bool(DesktopTest&)> Screen(const ScreenService& service)
{
    // Takes the service by value, since the function runs long after the table was built.
    return [service](DesktopTest& test) { return test.MockScreen(service); };
}

std::function<void()> ActiveChanged(const ScreenService& service, bool active)
{
    return [service, active] {
        // The arguments are the signal's name, its D-Bus signature and its values as text.
        PrivateBuses::Emit(Bus::Session, service.Name, service.Path, service.Interface,
                           "ActiveChanged", "b", active ? "[<true>]" : "[<false>]");
    };
}

std::function<void()> SessionCall(const std::string& method, const std::string& arguments = "")
{
    return [method, arguments] {
        PrivateBuses::Call(Bus::System, kLogin1, kSessionPath, method, arguments);
    };
}

// Nothing more to mock, as SetUp already provides logind. It has to stand above kSignals, which
// copies it: objects in one file are initialized from top to bottom.
const std::function<bool(DesktopTest&)> kLogindOnly = [](DesktopTest&) { return true; };

const SignalCase kSignals[] = {
    {"FreedesktopScreenSaver", DesktopEvent::ScreenSaver, Screen(kFreedesktop),
     ActiveChanged(kFreedesktop, true)},
    {"GnomeScreenSaver", DesktopEvent::GnomeScreenSaver, Screen(kGnome),
     ActiveChanged(kGnome, true)},
    {"XfceScreenSaver", DesktopEvent::XfceScreenSaver, Screen(kXfce), ActiveChanged(kXfce, true)},
    {"GnomePresenceIdle", DesktopEvent::SessionIdle, Screen(kPresence),
     [] {
         // Status 3 means idle and must close the window; DesktopHarmless sends 0, which must not.
         PrivateBuses::Emit(Bus::Session, kPresence.Name, kPresence.Path, kPresence.Interface,
                            "StatusChanged", "u", "[<uint32 3>]");
     }},
    {"PrepareForSleep", DesktopEvent::Sleep, kLogindOnly,
     [] {
         // logind sends this signal twice, with true before sleep and with false after waking.
         PrivateBuses::Emit(Bus::System, kLogin1, kLogin1Path, "org.freedesktop.login1.Manager",
                            "PrepareForSleep", "b", "[<true>]");
     }},
    {"SessionLock", DesktopEvent::SessionLock, kLogindOnly,
     SessionCall("org.freedesktop.login1.Session.Lock")},
    {"LockedHint", DesktopEvent::SessionLocked, kLogindOnly,
     SessionCall("org.freedesktop.login1.Session.SetLockedHint", "true")},
    {"SwitchOfUser", DesktopEvent::SessionInactive, kLogindOnly,
     SessionCall("org.freedesktop.DBus.Mock.UpdateProperties",
                 "org.freedesktop.login1.Session \"{'Active': <false>}\"")},
    // No screen saver answers on the bus: the X server's own is watched.
    {"XScreenSaver", DesktopEvent::XScreenSaver, kLogindOnly, ForceXScreenSaver},
};

struct CloseCase {
    SignalCase Signal;
    bool ClipboardOurs;
};

// Adds the parameter to the common fixture by a second base class, so that plain TEST_F tests can
// use DesktopTest as it is.
class DesktopSignal : public DesktopTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DesktopSignal, SavesEmptiesOurClipboardAndCloses)
{
    const CloseCase& c = GetParam();
    // Mocked before the start, so the service is already on the bus when the window looks for it.
    ASSERT_TRUE(c.Signal.Prepare(*this));
    Clavorium* frame = StartSelected();
    if (!c.ClipboardOurs) {
        // Another program now owns the clipboard, and closing must leave its text alone.
        OtherClientCopies("from another program");
    }

    c.Signal.Send();
    ASSERT_TRUE(WaitClosed(frame, 10000));

    EXPECT_EQ(ClipboardText(), c.ClipboardOurs ? "" : "from another program");
    EXPECT_EQ(SavedAccessCount("Site001"), 1);  // the selection's count, saved
    // Holding on to the delay after closing would keep the computer from going to sleep promptly.
    EXPECT_TRUE(gui::WaitUntil([] { return !SleepInhibited(); }, 5000));
    EXPECT_EQ(TakeLastClose(), c.Signal.Expected);
}

// Every signal runs twice, with the clipboard ours and with another program's text in it: nine
// signals make 18 cases.
std::vector<CloseCase> AllCloseCases()
{
    std::vector<CloseCase> cases;
    for (const SignalCase& signal : kSignals) {
        cases.push_back({signal, true});
        cases.push_back({signal, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopSignal, ::testing::ValuesIn(AllCloseCases()),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             // Gives names such as PrepareForSleep_OurCopy, where a name may hold
                             // only letters, digits and underscores.
                             return std::string(info.param.Signal.Name) +
                                    (info.param.ClipboardOurs ? "_OurCopy" : "_OtherCopy");
                         });

// A signal that says somebody is back closes nothing: the signal sent after
// it on the same bus is the one that closes.
struct HarmlessCase {
    const char* Name;
    std::function<bool(DesktopTest&)> Prepare;
    std::function<void()> Harmless;
    std::function<void()> Closing;
    DesktopEvent Expected;
};

class DesktopHarmless : public DesktopTest, public ::testing::WithParamInterface<HarmlessCase> {};

TEST_P(DesktopHarmless, ClosesNothing)
{
    const HarmlessCase& c = GetParam();
    ASSERT_TRUE(c.Prepare(*this));
    Clavorium* frame = StartSelected();
    c.Harmless();
    // Sent at once: that nothing happened cannot be waited for, but this signal gives the test a
    // definite end.
    c.Closing();
    ASSERT_TRUE(WaitClosed(frame, 10000));
    // The noted event tells which signal closed the window. In ResumeFromSleep, a close by the
    // harmless signal would be noted as Sleep and not as SessionLock.
    EXPECT_EQ(TakeLastClose(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DesktopHarmless,
    ::testing::Values(
        HarmlessCase{"ScreenSaverEnds",
                     [](DesktopTest& test) {
                         // Two screen savers, so that the end of one and the start of the other
                         // are noted as different events.
                         return test.MockScreen(kFreedesktop) && test.MockScreen(kGnome);
                     },
                     ActiveChanged(kFreedesktop, false), ActiveChanged(kGnome, true),
                     DesktopEvent::GnomeScreenSaver},
        HarmlessCase{"PresenceAvailable", Screen(kPresence),
                     [] {
                         PrivateBuses::Emit(Bus::Session, kPresence.Name, kPresence.Path,
                                            kPresence.Interface, "StatusChanged", "u",
                                            "[<uint32 0>]");
                     },
                     [] {
                         PrivateBuses::Emit(Bus::Session, kPresence.Name, kPresence.Path,
                                            kPresence.Interface, "StatusChanged", "u",
                                            "[<uint32 3>]");
                     },
                     DesktopEvent::SessionIdle},
        HarmlessCase{"ResumeFromSleep", kLogindOnly,
                     [] {
                         // The same signal that closes the window in kSignals, here with the value
                         // sent on waking.
                         PrivateBuses::Emit(Bus::System, kLogin1, kLogin1Path,
                                            "org.freedesktop.login1.Manager", "PrepareForSleep",
                                            "b", "[<false>]");
                     },
                     SessionCall("org.freedesktop.login1.Session.Lock"), DesktopEvent::SessionLock},
        HarmlessCase{"Unlocked", kLogindOnly,
                     SessionCall("org.freedesktop.login1.Session.SetLockedHint", "false"),
                     SessionCall("org.freedesktop.login1.Session.Lock"),
                     DesktopEvent::SessionLock}),
    [](const ::testing::TestParamInfo<HarmlessCase>& info) { return info.param.Name; });

TEST_F(DesktopTest, ASignalFromAnotherSenderIsIgnored)
{
    ASSERT_TRUE(MockScreen(kGnome));
    // Not the screen saver's bus name, though it speaks its interface.
    ASSERT_TRUE(Buses.MockService(Bus::Session, "org.example.Impostor", kFreedesktop.Path,
                                  kFreedesktop.Interface));
    Clavorium* frame = StartSelected();
    // Path, interface and value are those that would close the window; only the sender's bus name
    // differs.
    PrivateBuses::Emit(Bus::Session, "org.example.Impostor", kFreedesktop.Path,
                       kFreedesktop.Interface, "ActiveChanged", "b", "[<true>]");
    ActiveChanged(kGnome, true)();
    ASSERT_TRUE(WaitClosed(frame, 10000));
    // ScreenSaver here would mean that the first signal had been accepted.
    EXPECT_EQ(TakeLastClose(), DesktopEvent::GnomeScreenSaver);
}

TEST_F(DesktopTest, TheSettingOffListensToNothingAndLetsSleepCome)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    // The inhibitor must be there first, or its absence at the end would prove nothing.
    ASSERT_TRUE(
        gui::WaitUntil([&] { return frame->HoldingOffSleep() && SleepInhibited(); }, 10000));
    gui::ModalScript script;
    // Set up before the click on the settings button, because the modal dialog keeps that click
    // from returning until it is closed.
    script.Then([](wxDialog* d) {
        auto* box = gui::Find<wxCheckBox>(d, ID_SETTINGS_CLOSE_WITH_DESKTOP);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());  // on by default
        gui::Click(box);
        gui::Click(gui::Find<wxWindow>(d, wxID_OK));
    });
    gui::Click(gui::Find<wxWindow>(frame, ID_SETTINGS));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(frame->WatchingDesktop());
    // The choice must be stored as well, so that it lasts beyond this window.
    EXPECT_FALSE(frame->Database().ReadDesktopSettings().CloseWithDesktop);
    EXPECT_TRUE(gui::WaitUntil([] { return !SleepInhibited(); }, 5000));
}

TEST_F(DesktopTest, TheNextStartSaysOnceWhatClosedTheLastRun)
{
    // Has to be noted before the start, which is when the note is read.
    NoteLastClose(DesktopEvent::Sleep);
    Clavorium* frame = StartUnlocked(Sites(3));
    EXPECT_EQ(frame->GetChangesNotice(),
              "Clavorium closed itself last time before the computer went to sleep.");
    // The start has used up the note, so another one would not repeat the message.
    EXPECT_FALSE(TakeLastClose());
}

}  // namespace
