#pragma once

#include "AppPassword.h"
#include "Clavorium.h"
#include "DataFile.h"
#include "DataSession.h"
#include "GuiHarness.h"
#include "PlainText.h"
#include "TempFolder.h"

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

// Types password into the password prompt and presses OK.
// A sealed file's password is judged on a worker thread: waits until the try
// has ended, with the prompt closed or ready for another.
inline void WaitForTry(wxDialog* d)
{
    const auto* prompt = dynamic_cast<AppPassword*>(d);
    EXPECT_TRUE(gui::WaitUntil(
        [prompt] { return prompt == nullptr || !prompt->IsModal() || !prompt->IsWorking(); },
        30000));
}

inline gui::ModalScript::Action EnterPassword(const wxString& password)
{
    return [password](wxDialog* d) {
        gui::Type(gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), password);
        gui::Click(gui::Find<wxWindow>(d, wxID_OK));
        WaitForTry(d);
    };
}

// A main window on a temporary data folder, as the installed program would
// run it.
class MainWindowTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        wxSetEnv("XDG_DATA_HOME", Folder);
        wxSetEnv("XDG_STATE_HOME", Folder + "/state");
        DataFolder = Folder + "/ClavoriumData";
        wxMkdir(DataFolder);
        DataFile = DataFolder + "/Clavorium.ini";
    }

    void TearDown() override
    {
        for (Clavorium* frame : Started) {
            if (Alive(frame)) {
                frame->Destroy();
            }
        }
        gui::Pump(50);
        TempFolderTest::TearDown();
    }

    // Starts the program; its start-up sequence runs 200 ms later. No update server, whatever
    // the build's: the tests make no request outside the machine.
    Clavorium* Start(std::function<void()> fillingStarts = {})
    {
        auto* frame =
            new Clavorium("Clavorium", wxSize(600, 500),
                          {"/usr/bin/clavorium", UpdateServer{}, fillingStarts, {}, Clock});
        Started.push_back(frame);
        return frame;
    }

    // From the next Start on, the count-downs' seconds pass only by PassSeconds.
    void TicksByHand() { Clock = std::make_shared<ManualClock>(); }
    // Seconds pass on the count-downs, one at a time, each followed by the
    // events it queued. Inside a window a tick opened too.
    void PassSeconds(int seconds)
    {
        for (int second = 0; second < seconds; ++second) {
            Clock->AdvanceSeconds(1);
            gui::Settle();
        }
    }

    // Starts and waits until the start-up sequence has ended, one way or another.
    Clavorium* StartAndWait(gui::ModalScript& script)
    {
        Clavorium* frame = Start();
        EXPECT_TRUE(gui::WaitUntil(
            [&] {
                return !Alive(frame) || frame->StartupFinished() ||
                       (script.Done() && StartupGaveUp(frame));
            },
            8000));
        return frame;
    }

    static bool StartupGaveUp(Clavorium* frame)
    {
        return frame->Database().IsOpen() && !frame->IsSaveAllowed();
    }

    static bool Alive(wxWindow* frame)
    {
        return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), frame) !=
                   wxTopLevelWindows.end() &&
               !frame->IsBeingDeleted();
    }

    bool WaitClosed(wxWindow* frame, int timeoutMs = 5000)
    {
        return gui::WaitUntil([&] { return !Alive(frame); }, timeoutMs);
    }

    void WriteDataFile(const DataFileSnapshot& snapshot)
    {
        BlowfishContext context;
        BlowfishInit(context, 0, 0);
        WriteBytes(DataFile, AsString(EncipherDataFile(snapshot, context)));
    }

    // The saved file, in whichever layout it was written; a sealed one is
    // opened with password.
    ParsedDataFile ReadBack(const wxString& password = wxString())
    {
        DataSession session(DataFile);
        if (session.Open() == SessionProblem::None && !session.HasContent()) {
            session.Unlock(password);
        }
        if (!session.HasContent()) {
            ParsedDataFile unread;
            unread.Verdict = DataFileVerdict::Empty;
            return unread;
        }
        return std::move(session.File());
    }

    bool SavedSealed() { return IsSealedFile(ReadBytes(DataFile)); }

    static DataFileSnapshot Snapshot(const wxString& password, int sites, long secondsToShut = 120)
    {
        DataFileSnapshot s;
        s.Parameters = {"",
                        "1.634 2026-03-14 21:30",
                        password,
                        wxString::Format("%ld", secondsToShut),
                        "15",
                        "3",
                        "OuiAfficher",
                        "11",
                        "NON",
                        "10",
                        "03"};
        s.LoginIds = {"ann"};
        for (int i = 0; i < sites; ++i) {
            s.Sites.push_back({wxString::Format("Site%03d", i), "https://example.org", "ann",
                               wxString::Format("pw%d", i), "2026-01-01T10:00:00", "EmptyData", 0});
        }
        return s;
    }

    // At the start-up prompt: "Change password", the current one, the new one twice, OK.
    static gui::ModalScript::Action ChangePassword(const wxString& from, const wxString& to)
    {
        return [from, to](wxDialog* d) {
            gui::Click(gui::Find<wxWindow>(d, AppPassword::ID_CHANGE_PASSWORD));
            gui::Type(gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW1_MASKED), from);
            gui::Type(gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED), to);
            gui::Type(gui::Find<wxTextCtrl>(d, AppPassword::ID_ROW3_MASKED), to);
            gui::Click(gui::Find<wxWindow>(d, wxID_OK));
            WaitForTry(d);
        };
    }

    // Starts on a data file and unlocks it with its password.
    Clavorium* StartUnlocked(const DataFileSnapshot& snapshot)
    {
        WriteDataFile(snapshot);
        gui::ModalScript script;
        script.Then(EnterPassword(snapshot.Parameters.ApplicationPassword));
        Clavorium* frame = StartAndWait(script);
        EXPECT_TRUE(frame->StartupFinished());
        return frame;
    }

    wxString DataFolder;
    wxString DataFile;
    std::vector<Clavorium*> Started;
    std::shared_ptr<ManualClock> Clock;  // none: real seconds
};
