#include "MainWindowFixture.h"
#include "NewVersion.h"
#include "UpdateSite.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/gauge.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

namespace {

using update_test::KeyPair;
using update_test::MakeZip;
using update_test::Site;

// The program builds these paths itself, so the tests must publish under exactly the same names.
// The archive name carries the announced number: 1635 here, 999 in the test that announces
// LatestVersion=999.
const char* const LatestVersionPath = "Clavorium/ClavoriumLatestVersion";
const char* const ArchivePath = "Clavorium/Clavorium1635.zip";
// The first line holds the number. The blank line ends the English notes, and the French part
// after it must not appear in the question.
const char* const Announcement =
    "LatestVersion=1635\n"
    "What's new in 1.635:\n"
    "- Faster start.\n"
    "\n"
    "Quoi de neuf dans la 1.635 :\n"
    "- D\xC3\xA9marrage plus rapide.\n";
// The number is shown with a point after its first digit, 1635 as 1.635, followed by the notes up
// to the first blank line of the announcement.
const char* const Question =
    "You are using version 1.634 of Clavorium. Version 1.635 is available\n\n"
    "What's new in 1.635:\n- Faster start.";
// The same words are expected for each refused archive, whatever the reason for the refusal.
const char* const ExtractionMessage =
    "Could not extract the installation file. Please retry later.";

// Gives each test its own site and a data file dated 2001, so that a save, a leftover file or a
// run of the installer can be seen from outside the program.
class UpdateCheck : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Server = std::make_unique<Site>(Folder + "/site");
        Marker = Folder + "/marker";
        // The scripts type this same password; with another one the window would not unlock.
        WriteDataFile(Snapshot("pw", 2));
        // Any save afterwards shows in the file's time.
        const wxDateTime past(1, wxDateTime::Jan, 2001);
        // Must follow the write, which would otherwise set the current time again. The null
        // argument leaves the creation time alone.
        wxFileName(DataFile).SetTimes(&past, &past, nullptr);
    }

    // The server stops first but the object is released last, so the Site still exists, no longer
    // serving, while the base tear-down runs.
    void TearDown() override
    {
        Server->Stop();
        MainWindowTest::TearDown();
        Server.reset();
    }

    // Starts the program pointed at server; the test's script unlocks it.
    Clavorium* StartOn(const UpdateServer& server)
    {
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500), {"/usr/bin/clavorium", server});
        Started.push_back(frame);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // After a timeout the failure is recorded and the frame is still returned. The caller's
        // script must exist before this call, since the password is asked for during the wait.
        EXPECT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        return frame;
    }

    // A closed window also counts as over. Alive is tested first so that a frame already destroyed
    // is not dereferenced; callers that need the window still open check Alive themselves
    // afterwards.
    bool WaitCheckOver(Clavorium* frame)
    {
        return gui::WaitUntil([&] { return !Alive(frame) || !frame->UpdateCheckRunning(); }, 20000);
    }

    // Relies on the 2001 date set beforehand: a write gives the file the current year. A test that
    // writes the data file again has to back-date it again.
    bool Saved() const { return wxFileName(DataFile).GetModificationTime().GetYear() != 2001; }

    // Everything in the data folder, sub-folders and hidden names included.
    wxArrayString DataFolderFiles() const { return update_test::NamesUnder(DataFolder); }

    // The names beside the data folder in the test's folder.
    std::set<wxString> TopLevelNames() const
    {
        // A set makes the comparison independent of the order in which the directory is read. Only
        // one level is listed, with files, folders and hidden names, as wxDir does by default.
        std::set<wxString> names;
        wxDir dir(Folder);
        wxString name;
        for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name)) {
            names.insert(name);
        }
        return names;
    }

    // Stands in for the real installer: the file at Marker exists only once this script has run.
    std::string Installer() const { return update_test::MarkerScript(Marker); }

    std::unique_ptr<Site> Server;
    wxString Marker;
};

// The full path: question, yes, download, check of the signature, installer started, program
// closed. Nothing in the script closes the window, so the program has to do that itself.
TEST_F(UpdateCheck, NewerVersionIsOfferedDownloadedVerifiedAndInstalled)
{
    Server->Put(LatestVersionPath, Announcement);
    Server->Put(ArchivePath,
                update_test::SignedArchive("ClavoriumSetup1635.exe", Installer(), Server->Key()));
    Server->Start();

    gui::ModalScript script;
    wxString title;
    wxString downloading;
    bool hidden = false;
    // The steps are used up in order: password dialog, question, download dialog. The last one
    // only looks at the dialog and lets the download go on.
    script.Then(EnterPassword("pw")).Answer(wxID_YES).Then([&](wxDialog* d) {
        title = d->GetTitle();
        for (wxWindow* child : d->GetChildren()) {
            if (child->GetLabel().StartsWith("Downloading")) {
                downloading = child->GetLabel();
            }
        }
        gui::Screenshot("update-download");
    });
    Clavorium* frame = StartOn(Server->Settings());
    // Read as soon as start-up ends, before the wait below lets the check proceed: the dialog
    // object exists already but stays hidden until the question has been answered with yes.
    hidden = frame->GetNewVersion() != nullptr && !frame->GetNewVersion()->IsShown();

    // From here on the frame is gone, so the remaining checks use only the script and the disk.
    EXPECT_TRUE(WaitClosed(frame, 20000));
    EXPECT_TRUE(hidden);
    // ASSERT, because the lines below index the first message.
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Caption, "New version");
    EXPECT_EQ(script.Messages()[0].Text, wxString::FromUTF8(Question));
    if (!title.empty()) {  // the download may end before the dialog's first draw
        EXPECT_EQ(title, "New version");
        EXPECT_EQ(downloading, "Downloading version 1.635");
    }
    // Shows both that the installer ran and that the marker holds exactly this switch.
    EXPECT_EQ(ReadBytes(Marker), "/SILENT");
    EXPECT_TRUE(Saved());
    // The archive and the installer are gone; the data file stays.
    EXPECT_EQ(DataFolderFiles(), wxArrayString(1, &DataFile));
}

// Versions are compared as text: "999" comes after "1634" because '9' is greater than '1', so it
// is offered although 999 is the smaller number. The point again follows the first digit, giving
// 9.99.
TEST_F(UpdateCheck, TextOrderOffersNineNinetyNine)
{
    Server->Put(LatestVersionPath, "LatestVersion=999\nWhat's new in 9.99:\n- More.\n");
    Server->Put("Clavorium/Clavorium999.zip",
                update_test::SignedArchive("ClavoriumSetup999.exe", Installer(), Server->Key()));
    Server->Start();

    gui::ModalScript script;
    script.Then(EnterPassword("pw")).Answer(wxID_NO);
    Clavorium* frame = StartOn(Server->Settings());
    ASSERT_TRUE(WaitCheckOver(frame));
    // Leaves time for a late or second dialog to appear before the messages are counted.
    gui::Pump(200);

    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text,
              "You are using version 1.634 of Clavorium. Version 9.99 is available\n\n"
              "What's new in 9.99:\n- More.");
}

// With a default UpdateServer the check does not start at all and no NewVersion object is made.
// This differs from the NoOffer cases, where the object exists and stays hidden.
TEST_F(UpdateCheck, NoHostMakesNoRequest)
{
    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartOn(UpdateServer{});
    gui::Pump(200);

    EXPECT_EQ(frame->GetNewVersion(), nullptr);
    EXPECT_FALSE(frame->UpdateCheckRunning());
    EXPECT_TRUE(script.Messages().empty());
}

// The site offers a complete, correctly signed update, so the cleared key is the only reason for
// the silence.
TEST_F(UpdateCheck, NoPublicKeyBuiltInOffersNothing)
{
    Server->Put(LatestVersionPath, Announcement);
    Server->Put(ArchivePath,
                update_test::SignedArchive("ClavoriumSetup1635.exe", Installer(), Server->Key()));
    Server->Start();
    UpdateServer settings = Server->Settings();
    settings.PublicKeyHex.clear();

    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartOn(settings);
    // There is no event to wait for when nothing should happen; the fixed pause gives a check
    // started by mistake time to ask its question.
    gui::Pump(1500);

    EXPECT_EQ(frame->GetNewVersion(), nullptr);
    EXPECT_FALSE(frame->UpdateCheckRunning());
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(script.Unexpected(), 0);
}

TEST_F(UpdateCheck, TheRedBoxClosesAnUnaskedQuestionAndSaves)
{
    // Replaces the file written by SetUp and so gives it the current date. Without the second
    // back-dating below, Saved() would be true from the start.
    WriteDataFile(Snapshot("pw", 2, 6));
    const wxDateTime past(1, wxDateTime::Jan, 2001);
    wxFileName(DataFile).SetTimes(&past, &past, nullptr);
    Server->Put(LatestVersionPath, Announcement);
    Server->Put(ArchivePath,
                update_test::SignedArchive("ClavoriumSetup1635.exe", Installer(), Server->Key()));
    Server->Start();

    gui::ModalScript script;
    bool onScreen = false;
    // Shown for real and left unanswered: only the red box may end it.
    script.Then(EnterPassword("pw")).Shown([&](wxDialog* question) {
        // The callback only watches and returns without ending the dialog, so the closing awaited
        // below cannot come from the script.
        onScreen = gui::WaitUntil([&] { return gui::MessageBoxOnScreen(question); }, 3000);
        gui::Screenshot("update-question-red-box");
    });
    Clavorium* frame = StartOn(Server->Settings());

    EXPECT_TRUE(WaitClosed(frame, 20000));
    EXPECT_TRUE(onScreen);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text, wxString::FromUTF8(Question));
    EXPECT_TRUE(Saved());
    // Closing an unanswered question must not count as a yes: the data is saved but no installer
    // runs.
    EXPECT_FALSE(wxFileExists(Marker));
    EXPECT_EQ(DataFolderFiles(), wxArrayString(1, &DataFile));
}

TEST_F(UpdateCheck, TheQuestionWaitsUntilNoOtherDialogIsOpen)
{
    Server->Put(LatestVersionPath, Announcement);
    Server->Put(ArchivePath,
                update_test::SignedArchive("ClavoriumSetup1635.exe", Installer(), Server->Key()));
    Server->Start();

    gui::ModalScript script;
    // Captured by reference and null until StartOn returns. The step that uses it belongs to the
    // dialog opened after that assignment; using it in the password step would dereference null.
    Clavorium* frame = nullptr;
    bool available = false;
    // Starts at an impossible count, so the test cannot pass if the callback is never reached.
    std::size_t questionsWhileOpen = 99;
    script.Then(EnterPassword("pw"))
        .Then([&](wxDialog* other) {
            available = gui::WaitUntil(
                [&] {
                    // From this status on the question is due, and only the open dialog holds it
                    // back.
                    return frame->GetNewVersion()->GetUpdateStatus() ==
                           NewVersion::ArchiveAvailable;
                },
                20000);
            // Half a second in which a question shown too early would be recorded. The count is
            // taken before the other dialog ends, because the question may follow right after.
            gui::Pump(500);
            questionsWhileOpen = script.Messages().size();
            other->EndModal(wxID_CANCEL);
        })
        .Answer(wxID_NO);
    frame = StartOn(Server->Settings());
    {
        // The block destroys this dialog before the wait for the check, and so before its parent
        // frame can go.
        wxDialog other(frame, wxID_ANY, "Other");
        other.ShowModal();
    }
    ASSERT_TRUE(WaitCheckOver(frame));
    gui::Pump(200);

    EXPECT_TRUE(available);
    EXPECT_EQ(questionsWhileOpen, 0u);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text, wxString::FromUTF8(Question));
    EXPECT_TRUE(Alive(frame));
}

// Each way a person may stop a download under way.
struct StopCase {
    const char* Name;
    // Called from inside the download dialog's modal loop, while the transfer is still stalled.
    std::function<void(wxDialog*)> Stop;
};

// UpdateCheck already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CancelledDownload : public UpdateCheck, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CancelledDownload, StopsAtOnceAndLeavesNothing)
{
    Server->Put(LatestVersionPath, Announcement);
    // Half the archive, then silence: without a cancel the dialog would wait 30 seconds.
    Server->Stall(ArchivePath, update_test::SignedArchive("ClavoriumSetup1635.exe",
                                                          Installer() + std::string(200000, '#'),
                                                          Server->Key()));
    Server->Start();

    gui::ModalScript script;
    bool started = false;
    bool cancelShown = false;
    std::chrono::steady_clock::time_point stopped;
    script.Then(EnterPassword("pw")).Answer(wxID_YES).Then([&](wxDialog* d) {
        auto* dialog = static_cast<NewVersion*>(d);
        cancelShown = gui::Find<wxButton>(d, wxID_CANCEL)->IsShown();
        // Something has arrived: a temporary file lies in the data folder.
        started = gui::WaitUntil([&] { return DataFolderFiles().size() > 1; }, 10000);
        // Makes sure the stop hits a transfer under way and not one that has already ended.
        EXPECT_TRUE(dialog->IsWorking());
        gui::Screenshot(std::string("update-download-") + GetParam().Name);
        // Taken after the screenshot, so that only the stop itself is timed.
        stopped = std::chrono::steady_clock::now();
        GetParam().Stop(d);
    });
    Clavorium* frame = StartOn(Server->Settings());
    // Done() is needed as well, because the dialog is also hidden before the download starts and
    // the second condition alone would hold at once.
    ASSERT_TRUE(
        gui::WaitUntil([&] { return script.Done() && !frame->GetNewVersion()->IsShown(); }, 20000));
    const auto took = std::chrono::steady_clock::now() - stopped;
    gui::Pump(100);

    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(started);
    // Far below the 30 seconds of the stall, so waiting for the time-out cannot pass for a cancel.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_FALSE(frame->GetNewVersion()->IsWorking());
    EXPECT_EQ(script.Messages().size(), 1u);  // only the question
    EXPECT_TRUE(Alive(frame));
    EXPECT_FALSE(wxFileExists(Marker));
    EXPECT_FALSE(Saved());
    EXPECT_EQ(DataFolderFiles(), wxArrayString(1, &DataFile));
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelledDownload,
                         ::testing::Values(StopCase{"CancelButton",
                                                    [](wxDialog* d) {
                                                        gui::Click(
                                                            gui::Find<wxButton>(d, wxID_CANCEL));
                                                    }},
                                           StopCase{"Escape",
                                                    [](wxDialog* d) {
                                                        // Sent straight to the dialog's handler, so the test
                                                        // does not depend on keyboard focus. wxWidgets
                                                        // dialogs handle Escape through this event.
                                                        wxKeyEvent escape(wxEVT_CHAR_HOOK);
                                                        escape.m_keyCode = WXK_ESCAPE;
                                                        escape.SetEventObject(d);
                                                        d->GetEventHandler()->ProcessEvent(escape);
                                                    }},
                                           StopCase{"CloseBox", [](wxDialog* d) { d->Close(); }}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return info.param.Name;
                         });

TEST_F(UpdateCheck, NotNowRecordsNothing)
{
    Server->Put(LatestVersionPath, Announcement);
    Server->Put(ArchivePath,
                update_test::SignedArchive("ClavoriumSetup1635.exe", Installer(), Server->Key()));
    Server->Start();

    gui::ModalScript script;
    script.Then(EnterPassword("pw")).Answer(wxID_NO);
    Clavorium* frame = StartOn(Server->Settings());
    // Read before the check is awaited, to compare with the value after the refusal.
    const auto before = frame->Database().ReadParameters();
    ASSERT_TRUE(WaitCheckOver(frame));
    gui::Pump(200);

    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].Text, wxString::FromUTF8(Question));
    EXPECT_TRUE(Alive(frame));
    EXPECT_FALSE(frame->GetNewVersion()->IsShown());
    EXPECT_FALSE(frame->UpdateCheckRunning());
    EXPECT_FALSE(wxFileExists(Marker));
    EXPECT_FALSE(Saved());
    // A no leaves the stored update preference as it was, just as Saved() shows the file
    // untouched.
    EXPECT_EQ(frame->Database().ReadParameters()->PreferredLastUpdate, before->PreferredLastUpdate);
    EXPECT_EQ(DataFolderFiles(), wxArrayString(1, &DataFile));
}

TEST_F(UpdateCheck, FailedDownloadCanBeClosed)
{
    Server->Put(LatestVersionPath, Announcement);
    Server->Break(ArchivePath,
                  update_test::SignedArchive("ClavoriumSetup1635.exe", Installer(), Server->Key()));
    Server->Start();

    gui::ModalScript script;
    bool closeShown = false;
    int status = 99;
    script.Then(EnterPassword("pw")).Answer(wxID_YES).Then([&](wxDialog* d) {
        auto* close = gui::Find<wxButton>(d, wxID_CLOSE);
        // The close button appears only once the download has failed, so its appearance marks the
        // end of the attempt.
        closeShown = gui::WaitUntil([&] { return close->IsShown(); }, 20000);
        // Read before the click, while the dialog is still in its failed state.
        status = static_cast<NewVersion*>(d)->GetUpdateStatus();
        gui::Screenshot("update-download-failed");
        gui::Click(close);
    });
    Clavorium* frame = StartOn(Server->Settings());
    ASSERT_TRUE(
        gui::WaitUntil([&] { return script.Done() && !frame->GetNewVersion()->IsShown(); }, 20000));
    gui::Pump(100);

    EXPECT_TRUE(closeShown);
    EXPECT_EQ(status, NewVersion::RequestFailed);
    EXPECT_EQ(script.Messages().size(), 1u);  // only the question: the failure stays silent
    EXPECT_TRUE(Alive(frame));
    EXPECT_FALSE(wxFileExists(Marker));
    EXPECT_EQ(DataFolderFiles(), wxArrayString(1, &DataFile));
}

// One reason for the check to end without a question. Prepare fills the site before it starts, and
// Protocol selects how it is served.
struct Silent {
    const char* Name;
    std::function<void(Site&)> Prepare;
    Site::Protocol Protocol;
    // Defaults to false, so only the case that needs an unreachable host has to name it.
    bool ServerDown = false;
};

class NoOffer : public UpdateCheck, public ::testing::WithParamInterface<Silent> {};

TEST_P(NoOffer, StopsTheCheckWithoutAWord)
{
    GetParam().Prepare(*Server);
    Server->Start(GetParam().Protocol);
    UpdateServer settings = Server->Settings();
    if (GetParam().ServerDown) {
        // Only the host changes, to a port where nothing listens; the other settings stay valid.
        settings.Host = wxString::Format("127.0.0.1:%d", update_test::UnusedPort());
    }

    gui::ModalScript script;
    script.Then(EnterPassword("pw"));
    Clavorium* frame = StartOn(settings);
    // Proves that a check really began. Without this, a program that never looks for updates would
    // pass all these cases.
    EXPECT_TRUE(frame->UpdateCheckRunning());
    ASSERT_TRUE(WaitCheckOver(frame));
    gui::Pump(200);

    EXPECT_TRUE(Alive(frame));
    EXPECT_FALSE(frame->UpdateCheckRunning());
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_FALSE(frame->GetNewVersion()->IsShown());
}

// Puts a signed archive beside the given announcement. The installer is an empty script because
// none of these cases gets as far as running it.
void WithArchive(Site& site, const char* announcement)
{
    site.Put(LatestVersionPath, announcement);
    site.Put(ArchivePath,
             update_test::SignedArchive("ClavoriumSetup1635.exe", "#!/bin/sh\n", site.Key()));
}

// The running version is 1634, so 1634 is equal and 1633 is older, and neither is offered.
INSTANTIATE_TEST_SUITE_P(
    Answers, NoOffer,
    ::testing::Values(Silent{"SameVersion", [](Site& s) { WithArchive(s, "LatestVersion=1634\n"); },
                             Site::Protocol::Https},
                      Silent{"OlderVersion",
                             [](Site& s) { WithArchive(s, "LatestVersion=1633\n"); },
                             Site::Protocol::Https},
                      Silent{"ArchiveMissing",
                             [](Site& s) { s.Put(LatestVersionPath, Announcement); },
                             Site::Protocol::Https},
                      Silent{"ServerDown", [](Site& s) { WithArchive(s, Announcement); },
                             Site::Protocol::Https, true},
                      Silent{"BodyOfOneMebibyte",
                             [](Site& s) {
                                 // The second Put takes the place of the short announcement. The
                                 // body is 19 + 1048576 + 1 = 1048596 bytes, and its first line
                                 // alone would be a valid offer, so the size is what ends the
                                 // check.
                                 WithArchive(s, Announcement);
                                 s.Put(LatestVersionPath, "LatestVersion=1635\n" +
                                                              std::string(1024 * 1024, 'x') + "\n");
                             },
                             Site::Protocol::Https},
                      Silent{"PlainHttpHost", [](Site& s) { WithArchive(s, Announcement); },
                             Site::Protocol::PlainHttp},
                      Silent{"UnknownAuthority", [](Site& s) { WithArchive(s, Announcement); },
                             Site::Protocol::UnknownAuthority}),
    [](const ::testing::TestParamInfo<Silent>& info) { return info.param.Name; });

struct Refused {
    const char* Name;
    // Receives the genuine installer script and the site's key pair, whose public key the program
    // is given, and returns the bytes of the whole archive.
    std::function<std::string(const std::string& installer, const KeyPair& maker)> Build;
};

class RefusedInstaller : public UpdateCheck, public ::testing::WithParamInterface<Refused> {};

// The person says yes and the download succeeds, but the archive is refused: one error message,
// the window stays open, and nothing is run, saved or left behind.
TEST_P(RefusedInstaller, IsNeverRun)
{
    Server->Put(LatestVersionPath, Announcement);
    Server->Put(ArchivePath, GetParam().Build(Installer(), Server->Key()));
    Server->Start();
    const UpdateServer settings = Server->Settings();
    // Taken after the site has written its own files and before the program starts, so a new name
    // can only come from the update.
    const std::set<wxString> beside = TopLevelNames();

    gui::ModalScript script;
    // The empty step lets the download dialog run on; the last answer dismisses the error message.
    script.Then(EnterPassword("pw")).Answer(wxID_YES).Then([](wxDialog*) {}).Answer(wxID_OK);
    Clavorium* frame = StartOn(settings);
    // The question is the first message and the error the second, so the index used below is
    // valid.
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Messages().size() == 2; }, 20000));
    gui::Pump(200);

    EXPECT_EQ(script.Messages()[1].Caption, "Message");
    EXPECT_EQ(script.Messages()[1].Text, ExtractionMessage);
    EXPECT_TRUE(Alive(frame));
    EXPECT_FALSE(frame->GetNewVersion()->IsShown());
    EXPECT_FALSE(wxFileExists(Marker));
    EXPECT_FALSE(Saved());
    // An entry such as "../x" unpacked from the data folder would land here, where
    // DataFolderFiles() does not look.
    EXPECT_EQ(TopLevelNames(), beside);
    EXPECT_EQ(DataFolderFiles(), wxArrayString(1, &DataFile));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, RefusedInstaller,
    ::testing::Values(Refused{"Tampered",
                              [](const std::string& installer, const KeyPair& maker) {
                                  return MakeZip(
                                      {{"ClavoriumSetup1635.exe", installer + "echo changed\n"},
                                       {"ClavoriumSetup1635.exe.sig", maker.Sign(installer)}});
                              }},
                      Refused{"SignatureMissing",
                              [](const std::string& installer, const KeyPair&) {
                                  return MakeZip({{"ClavoriumSetup1635.exe", installer}});
                              }},
                      Refused{"SignedByAnotherKey",
                              [](const std::string& installer, const KeyPair&) {
                                  // A new key pair signs the right name and version, so only the
                                  // key differs from the one the program holds.
                                  return update_test::SignedArchive("ClavoriumSetup1635.exe",
                                                                    installer, KeyPair());
                              }},
                      Refused{"EntryClimbingOut",
                              [](const std::string& installer, const KeyPair& maker) {
                                  // Signed with the right key, so the path in the name has to be
                                  // the reason for refusal.
                                  return update_test::SignedArchive("../x", installer, maker);
                              }},
                      Refused{"SignedForAnotherVersion",
                              [](const std::string& installer, const KeyPair& maker) {
                                  // The signature covers 1634 while the site announces 1635: an
                                  // older signed installer must not pass as the new one.
                                  return update_test::SignedArchive("ClavoriumSetup1635.exe",
                                                                    installer, maker, "1634");
                              }},
                      Refused{"SignedUnderAnotherName",
                              [](const std::string& installer, const KeyPair& maker) {
                                  // The signed message names the expected installer, but the entry
                                  // is stored as Clavorium.ini. Key, version and content all
                                  // match, so the refusal has to come from the name.
                                  const std::string message = update_test::MakerMessage(
                                      "1635", "ClavoriumSetup1635.exe", installer);
                                  return MakeZip({{"Clavorium.ini", installer},
                                                  {"Clavorium.ini.sig", maker.Sign(message)}});
                              }}),
    [](const ::testing::TestParamInfo<Refused>& info) { return info.param.Name; });

}  // namespace
