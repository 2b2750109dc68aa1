// A long classic file is read behind the password prompt: the prompt comes
// from the file's first bytes, in the file's font, and the run then goes on
// as after any start, whichever of the read and the password comes first.
#include "AppPassword.h"
#include "MainWindowFixture.h"
#include "SiteListView.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using gui::Find;

// Holds the thread that reads the file until released, and releases it at
// the latest when it goes.
class ReadHold {
public:
    std::function<void()> Hook()
    {
        return [this] {
            Held = true;
            Released.wait();
        };
    }
    void Release()
    {
        if (!Done.exchange(true)) {
            Promise.set_value();
        }
    }
    ~ReadHold() { Release(); }
    std::atomic<bool> Held{false};

private:
    std::promise<void> Promise;
    std::shared_future<void> Released = Promise.get_future().share();
    std::atomic<bool> Done{false};
};

class LongClassicFileTest : public MainWindowTest {
protected:
    // Past a mebibyte, in a font of its own.
    static DataFileSnapshot LongFile()
    {
        DataFileSnapshot s = Snapshot("pw", 6000);
        s.Parameters.FontSize = "14";
        s.LoginIds = {"ann", "bob"};
        for (std::size_t i = 0; i < s.Sites.size(); ++i) {
            s.Sites[i].WebSite = wxString::Format("Site%04zu", i);
            s.Sites[i].UserId = i % 2 ? "bob" : "ann";
            s.Sites[i].AdditionalData = wxString('n', 150);
        }
        s.Sites[4321].AccessCount = 40;
        return s;
    }

    Clavorium* StartHeld(ReadHold& hold)
    {
        auto* frame = new Clavorium("Clavorium", wxSize(600, 500),
                                    {"/usr/bin/clavorium", UpdateServer{}, {}, hold.Hook()});
        Started.push_back(frame);
        return frame;
    }
};

// Whether the password is given while the file is still being read, or once
// its sites wait in the database.
TEST_F(LongClassicFileTest, ThePromptComesBeforeTheReadAndTheRunGoesOnWhole)
{
    for (const bool passwordFirst : {true, false}) {
        SCOPED_TRACE(passwordFirst);
        WriteDataFile(LongFile());
        ReadHold hold;
        Clavorium* frame = nullptr;
        gui::ModalScript script;
        script.Then([&](wxDialog* d) {
            EXPECT_TRUE(hold.Held);
            EXPECT_EQ(frame->Database().SiteCount(), 0);
            auto* field = Find<wxTextCtrl>(d, AppPassword::ID_ROW2_MASKED);
            EXPECT_EQ(field->GetFont().GetPointSize(), 14);
            if (!passwordFirst) {
                gui::Screenshot("long-classic-file-prompt");
            }
            if (passwordFirst) {
                // Released while OK waits for the read.
                std::thread releaser([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    hold.Release();
                });
                EnterPassword("pw")(d);
                releaser.join();
                return;
            }
            hold.Release();
            EXPECT_TRUE(gui::WaitUntil([&] { return frame->Database().SiteCount() == 6000; }));
            EXPECT_EQ(frame->GetKnownLoginIds(), (std::vector<wxString>{"ann", "bob"}));
            EnterPassword("pw")(d);
        });
        frame = StartHeld(hold);
        ASSERT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(frame->IsSaveAllowed());
        auto* list = Find<SiteListView>(frame, ID_SITE_LIST);
        ASSERT_EQ(list->GetCount(), 1u + 1 + 6000);
        EXPECT_EQ(list->GetString(0), "Site4321");
        EXPECT_EQ(frame->GetFont().GetPointSize(), 14);
        EXPECT_EQ(frame->Database().SiteCount(), 6000);
        EXPECT_EQ(frame->GetKnownLoginIds(), (std::vector<wxString>{"ann", "bob"}));
        gui::Select(list, 2 + 4321);
        EXPECT_EQ(Find<wxTextCtrl>(frame, ID_LOGIN_ID_FIELD)->GetValue(), "bob");

        frame->Close();
        ASSERT_TRUE(WaitClosed(frame));
        const ParsedDataFile saved = ReadBack();
        ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
        EXPECT_EQ(saved.Sites.size(), 6000u + 1);  // and the nameless end
        EXPECT_EQ(saved.Sites[4321].AccessCount, 41);
        EXPECT_EQ(saved.Sites[4321].AdditionalData, wxString('n', 150));
        EXPECT_EQ(saved.Header.LoginIds, (std::vector<wxString>{"ann", "bob"}));
    }
}

// Damaged past the bytes the prompt came from: refused as soon as the read
// tells, in place of the prompt, and never written.
TEST_F(LongClassicFileTest, DamagePastItsHeaderEndsThePromptAndIsRefused)
{
    PlainBytes text = BuildPlaintext(LongFile());
    const std::size_t at = text.find("0008Site5000");
    ASSERT_NE(at, PlainBytes::npos);
    text[at + 2] = 'x';  // a length prefix that is no number
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    BlowfishEncipherBuffer(context, reinterpret_cast<unsigned char*>(text.data()), text.size());
    WriteBytes(DataFile, AsString(text));
    const std::string bytes = ReadBytes(DataFile);

    ReadHold hold;
    bool promptEnded = false;
    gui::ModalScript script;
    script
        .Then([&](wxDialog* d) {
            hold.Release();
            promptEnded = gui::WaitUntil([d] { return !d->IsModal(); });
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        })
        .Answer(wxID_OK);
    Clavorium* frame = StartHeld(hold);
    ASSERT_TRUE(gui::WaitUntil([&] { return script.Done(); }, 8000));
    gui::Pump(100);
    EXPECT_TRUE(promptEnded);
    EXPECT_EQ(script.MessageTexts(),
              std::vector<wxString>{"Clavorium.ini is damaged or was not written by this "
                                    "program. It has not been changed."});
    ASSERT_TRUE(Alive(frame));
    EXPECT_FALSE(frame->StartupFinished());
    EXPECT_FALSE(frame->IsSaveAllowed());
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    EXPECT_EQ(ReadBytes(DataFile), bytes);
}

}  // namespace
