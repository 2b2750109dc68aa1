// A sealed file's key may take a minute to derive: every prompt that opens one
// judges the password on a worker while its window stays responsive.
#include "ConflictCopies.h"
#include "MainWindowFixture.h"
#include "ReferenceLoader.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The message as one line: the dialog wraps it into lines of a readable width.
wxString Unwrapped(wxString text)
{
    // Each line break of the wrapped label stands where a space was, so putting spaces back allows
    // a comparison with the plain message.
    text.Replace("\n", " ");
    return text;
}

using gui::Find;

// Holds Verify until the test lets it go; gives up after a while, so that a
// prompt that waits for Verify on its own event loop fails instead of hanging.
class Latch {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(Mutex);
        Waiting = true;
        // The predicate covers both a wake-up without cause and a Release that came before the
        // Wait. Open is never reset, so the second try after a wrong password passes straight
        // through.
        Changed.wait_for(lock, std::chrono::seconds(5), [this] { return Open; });
        // Also reached when the five seconds run out, which is how SlowTry can tell that Verify is
        // no longer being held.
        Waiting = false;
    }
    void Release()
    {
        {
            // The inner block gives the mutex back before notify_all, so the woken worker does not
            // run straight into a lock that is still held.
            const std::lock_guard<std::mutex> lock(Mutex);
            Open = true;
        }
        Changed.notify_all();
    }
    bool IsWaiting()
    {
        // Called from the window's thread while the worker sits in Wait; wait_for releases the
        // mutex as it sleeps, so this does not block.
        const std::lock_guard<std::mutex> lock(Mutex);
        return Waiting;
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Open = false;
    bool Waiting = false;
};

// What the test saw of the prompt while Verify was held, and after.
struct Seen {
    // The flags start at the values the test rejects, so a prompt step that never ran fails the
    // test instead of passing unnoticed.
    bool VerifyHeld = false;
    int TimerTicks = 0;
    bool IndicatorRunning = false;
    wxString WorkingText;
    bool FieldEnabled = true;
    bool OkEnabled = true;
    bool CancelEnabled = true;
    bool StillOpenAfterCancel = false;
    std::vector<wxString> Errors;
    bool FieldEmptyAfterError = false;
};

enum class Prompt { DataFile, Reference, ConflictCopy };

struct Row {
    const char* Name;
    Prompt Which;
    bool RightFirst;  // else a wrong password first, then the right one
    const char* Working;
};

const Row kRows[] = {
    {"DataFileRight", Prompt::DataFile, true, "Opening the data file..."},
    {"DataFileWrong", Prompt::DataFile, false, "Opening the data file..."},
    {"ReferenceRight", Prompt::Reference, true, "Opening the reference file..."},
    {"ReferenceWrong", Prompt::Reference, false, "Opening the reference file..."},
    {"ConflictCopyRight", Prompt::ConflictCopy, true, "Opening the file..."},
    {"ConflictCopyWrong", Prompt::ConflictCopy, false, "Opening the file..."},
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.Name;
}

class DerivingPrompt : public MainWindowTest, public testing::WithParamInterface<Row> {
protected:
    void WriteSealed(const wxString& path, const DataFileSnapshot& snapshot)
    {
        // Uses a session of its own, so the file is complete on disk before the window under test
        // opens it.
        DataSession session(path);
        session.StartNew();
        session.Write(snapshot);
    }

    // The prompt's step: holds its own Verify on the latch, types typed, and
    // looks at the prompt while Verify waits; then lets it go and, after a
    // wrong password, gives the right one.
    gui::ModalScript::Action SlowTry(const wxString& typed, const wxString& right)
    {
        // The step runs later, when the prompt opens, so both passwords are captured by value. A
        // failed ASSERT in here leaves only this step, not the test.
        return [this, typed, right](wxDialog* d) {
            auto* prompt = dynamic_cast<AppPassword*>(d);
            ASSERT_NE(prompt, nullptr);
            AppPasswordDTX dtx = prompt->GetDTX();
            ASSERT_TRUE(dtx.Verify);
            // The wrapper owns a share of the latch and a copy of the original Verify, since the
            // worker may still be using them after this step has returned.
            dtx.Verify = [latch = Hold, verify = dtx.Verify](const wxString& text) {
                latch->Wait();
                return verify(text);
            };
            // Must come before the click on OK, which starts the try with whatever Verify the
            // prompt then holds.
            prompt->SetDTX(dtx);

            auto* field = Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED);
            gui::Type(field, typed);
            // The timer fires only while the window's event loop runs, so its ticks measure
            // responsiveness. At 20 ms, the 300 ms of pumping below leave room for about fifteen;
            // the test asks for more than three.
            wxTimer timer;
            timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++What.TimerTicks; });
            gui::Click(Find<wxWindow>(d, wxID_OK));
            timer.Start(20);
            What.VerifyHeld = gui::WaitUntil([this] { return Hold->IsWaiting(); }, 2000);
            gui::Pump(300);
            if (!Hold->IsWaiting()) {
                What.TimerTicks = 0;  // they ran after Verify, not during it
            }
            timer.Stop();
            auto* indicator = Find<wxActivityIndicator>(d, AppPassword::ID_WORKING_INDICATOR);
            What.IndicatorRunning = indicator->IsShown() && indicator->IsRunning();
            auto* text = Find<wxStaticText>(d, AppPassword::ID_WORKING_TEXT);
            What.WorkingText = text->IsShown() ? text->GetLabel() : wxString();
            What.FieldEnabled = field->IsEnabled();
            What.OkEnabled = Find<wxWindow>(d, wxID_OK)->IsEnabled();
            What.CancelEnabled = Find<wxWindow>(d, wxID_CANCEL)->IsEnabled();
            if (GetParam().RightFirst && GetParam().Which == Prompt::DataFile) {
                gui::Screenshot("prompt-deriving");
            }
            // Cancel and the close box are both tried while the worker is busy, and neither may
            // end the prompt before the try has its result.
            gui::Click(Find<wxWindow>(d, wxID_CANCEL));
            prompt->Close();
            What.StillOpenAfterCancel = prompt->IsModal();

            Hold->Release();
            // The result reaches the prompt through the event loop. After a wrong password the
            // error notice opens and is answered during this wait, by the step that QueueSlowTry
            // put next in the script.
            WaitForTry(d);
            // The right password has closed the prompt by now; a wrong one leaves it open, with
            // its field enabled and emptied for the next try.
            if (prompt->IsModal()) {
                What.FieldEmptyAfterError = field->IsEnabled() && field->IsEmpty();
                EnterPassword(right)(d);
            }
        };
    }

    // The usual notice of a wrong password, seen and answered.
    gui::ModalScript::Action ReadError()
    {
        return [this](wxDialog* d) {
            // Collects each static text among the notice's children; the test expects exactly one,
            // so a further label or a second notice would fail it.
            for (wxWindow* child : d->GetChildren()) {
                if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                    What.Errors.push_back(Unwrapped(label->GetLabel()));
                }
            }
            gui::Click(Find<wxWindow>(d, PasswordError::ID_OK_BUTTON));
        };
    }

    void QueueSlowTry(gui::ModalScript& script, const wxString& right)
    {
        // ReadError is queued directly behind the prompt's step because the notice opens while
        // that step is still running.
        script.Then(SlowTry(GetParam().RightFirst ? right : wxString("not it"), right));
        if (!GetParam().RightFirst) {
            script.Then(ReadError());
        }
    }

    std::shared_ptr<Latch> Hold = std::make_shared<Latch>();
    Seen What;
};

TEST_P(DerivingPrompt, KeepsTheWindowResponsiveAndThenOpensAsBefore)
{
    DataFileSnapshot data = Snapshot("pw", 3);
    gui::ModalScript script;
    Clavorium* frame = nullptr;
    switch (GetParam().Which) {
        case Prompt::DataFile: {
            WriteSealed(DataFile, data);
            QueueSlowTry(script, "pw");
            frame = StartAndWait(script);
            ASSERT_TRUE(frame->StartupFinished());
            EXPECT_EQ(frame->Database().SiteCount(), 3);
            break;
        }
        case Prompt::Reference: {
            WriteSealed(DataFile, data);
            // The data file's own prompt is answered plainly, so that only the reference file's
            // prompt goes through the latch.
            script.Then(EnterPassword("pw"));
            frame = StartAndWait(script);
            ASSERT_TRUE(frame->StartupFinished());
            const wxString reference = Folder + "/Reference.ini";
            WriteSealed(reference, Snapshot("ref pw", 2));
            // Queued before LoadDataFile, which does not return until its prompt has ended.
            QueueSlowTry(script, "ref pw");
            ReferenceLists lists;
            EXPECT_TRUE(frame->LoadDataFile("Reference folder password", reference,
                                            Clavorium::ReferenceMode, &lists));
            EXPECT_FALSE(lists.RefNames.empty());
            break;
        }
        case Prompt::ConflictCopy: {
            WriteSealed(DataFile, data);
            DataFileSnapshot copy = Snapshot("theirs", 3);
            // This site exists only in the copy, so finding it in the database afterwards shows
            // that the copy was opened and merged.
            copy.Sites.push_back({"FromCopy", "", "ann", "c1", "2026-12-01T10:00:00", "EmptyData",
                                  0, "ffffffff=2999-01-01T00:00:00.000Z"});
            WriteSealed(DataFolder + "/Clavorium (conflicted copy 2026-12-01 090000).ini", copy);
            // The script follows the order of the prompts at start-up: first the data file's, then
            // the copy's with its different password.
            script.Then(EnterPassword("pw"));
            QueueSlowTry(script, "theirs");
            frame = StartAndWait(script);
            ASSERT_TRUE(frame->StartupFinished());
            EXPECT_TRUE(frame->Database().ReadSite("FromCopy").has_value());
            EXPECT_TRUE(FindConflictCopies(DataFile).empty());
            break;
        }
    }
    EXPECT_TRUE(script.Done());

    EXPECT_TRUE(What.VerifyHeld);
    EXPECT_GT(What.TimerTicks, 3);
    EXPECT_TRUE(What.IndicatorRunning);
    EXPECT_EQ(What.WorkingText, GetParam().Working);
    EXPECT_FALSE(What.FieldEnabled);
    EXPECT_FALSE(What.OkEnabled);
    EXPECT_FALSE(What.CancelEnabled);
    EXPECT_TRUE(What.StillOpenAfterCancel);
    if (GetParam().RightFirst) {
        EXPECT_TRUE(What.Errors.empty());
    } else {
        EXPECT_EQ(What.Errors, std::vector<wxString>{WrongPasswordMessage()});
        EXPECT_TRUE(What.FieldEmptyAfterError);
    }
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
}

INSTANTIATE_TEST_SUITE_P(Prompts, DerivingPrompt, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
