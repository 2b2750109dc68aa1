/*
 * Opens the notice modally over a real frame and checks which way of ending it switches later
 * notices off, where it sits and what it says, and what Return and Escape do to it. Show queues
 * the test's action before calling ShowModal, because ShowModal returns only once that action has
 * ended the dialog. The outcome is read in three places: the modal result, the DTX copied into
 * Out, and the flag stored in the working database. That database lives for a whole test, so
 * successive Show calls within one test see what the earlier ones stored.
 */
#include "ClipboardErased.h"
#include "GuiHarness.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

namespace {

class ClipboardErasedNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        Owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(900, 600), wxSize(300, 300));
        Owner->Show();
        Db.Open();
        ParametersText row;
        // The stored flag starts in the state that keeps the notice on; only the tickedOk case
        // expects it to change.
        row.DisplayPasswordMessage = "OuiAfficher";
        Db.InsertParameters(row);
    }

    void TearDown() override
    {
        EXPECT_EQ(Script.Unexpected(), 0);
        EXPECT_TRUE(Script.Done());
        Owner->Destroy();
        // wx deletes a destroyed top-level window later, from the event loop, so the loop has to
        // run before the next test creates its own owner.
        gui::Pump(20);
    }

    // Shows the notice as the main window does and lets user act on it.
    int Show(const std::function<void(wxDialog*)>& user)
    {
        Script.Then(user);
        ClipboardErasedDTX dtx;
        dtx.Font = wxFont(wxFontInfo(12));
        dtx.Database = &Db;
        // The notice is given only the owner's left edge, as a screen coordinate, and places
        // itself against it.
        dtx.OwnerLeft = Owner->GetPosition().x;
        ClipboardErased notice(Owner);
        notice.SetDTX(dtx);
        const int result = notice.ShowModal();
        // The dialog is a local that is gone after the return, so its answer is copied out for the
        // test to read.
        Out = notice.GetDTX();
        return result;
    }

    wxString StoredFlag() { return Db.ReadParameters()->DisplayPasswordMessage; }

    wxFrame* Owner = nullptr;
    WorkingDatabase Db;
    gui::ModalScript Script;
    ClipboardErasedDTX Out;
};

wxCheckBox* DoNotShow(wxWindow* notice)
{
    return gui::Find<wxCheckBox>(notice, ClipboardErased::ID_DO_NOT_SHOW);
}

struct EndCase {
    const char* Name;
    bool Tick;
    bool PressOk;  // otherwise the close box
    int Result;
    bool DoNotShowAgain;
    const char* Stored;
};

TEST_F(ClipboardErasedNotice, OnlyTickAndOkTurnItOff)
{
    // The order matters: the cases share one database and only the last may change the flag, so
    // the first three can each expect the starting value.
    const EndCase cases[] = {
        {"untickedOk", false, true, wxID_OK, false, "OuiAfficher"},
        {"untickedClose", false, false, wxID_CANCEL, false, "OuiAfficher"},
        {"tickedClose", true, false, wxID_CANCEL, false, "OuiAfficher"},
        {"tickedOk", true, true, wxID_OK, true, "NONAfficher"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int result = Show([&c](wxDialog* d) {
            // Checked at each opening, so the tick dropped in tickedClose must not show up again
            // in tickedOk.
            EXPECT_FALSE(DoNotShow(d)->GetValue());
            if (c.Tick) {
                gui::Click(DoNotShow(d));
            }
            if (c.PressOk) {
                gui::Click(gui::Find<wxButton>(d, ClipboardErased::ID_OK_BUTTON));
            } else {
                d->Close();
            }
        });
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(Out.DoNotShowAgain, c.DoNotShowAgain);
        EXPECT_EQ(StoredFlag(), c.Stored);
    }
}

TEST_F(ClipboardErasedNotice, SitsLeftOfTheMainWindowWithItsTexts)
{
    Show([this](wxDialog* d) {
        EXPECT_EQ(d->GetId(), ClipboardErased::ID);
        EXPECT_EQ(d->GetTitle(), "Password not available");  // as Settings names it
        // Whole at the sizes the font really has once drawn, not clipped.
        gui::Pump(200);
        for (wxWindow* child : d->GetChildren()) {
            // A cached best size could date from before the font was drawn; dropping it makes
            // GetMinSize below measure the children afresh.
            child->InvalidateBestSize();
        }
        EXPECT_EQ(d->GetClientSize(), d->GetSizer()->GetMinSize());
        const wxRect frame = d->GetRect();
        // GetRight is the last column inside the dialog, hence the one added: for an owner at x
        // 900 it must be 899.
        EXPECT_EQ(frame.GetRight() + 1, Owner->GetPosition().x);
        EXPECT_EQ(DoNotShow(d)->GetLabel(), "&Do not display anymore (see Settings)");
        EXPECT_EQ(DoNotShow(d)->GetFont().GetPointSize(), 12);
        auto* ok = gui::Find<wxButton>(d, ClipboardErased::ID_OK_BUTTON);
        EXPECT_EQ(ok->GetLabel(), "&OK");
        auto* text = gui::Find<wxStaticText>(d, wxID_STATIC);
        EXPECT_EQ(text->GetLabel(),
                  "Password copy no longer available for pasting.\n\nFor a new copy, click 'Click "
                  "here then Paste password'\nagain");
        gui::Screenshot("clipboard-erased");
        gui::Click(ok);
    });
}

struct KeyCase {
    const char* Name;
    unsigned Key;
    int Result;
};

class ClipboardErasedKeys : public ClipboardErasedNotice,
                            public ::testing::WithParamInterface<KeyCase> {};

// The focus starts on "Ok": Return closes the notice, as Escape does, and neither ticks the box.
TEST_P(ClipboardErasedKeys, AKeyClosesTheNoticeAndLeavesItOn)
{
    const int result = Show([](wxDialog* d) {
        gui::GiveKeyboard(d);
        auto* ok = gui::Find<wxButton>(d, ClipboardErased::ID_OK_BUTTON);
        EXPECT_TRUE(gui::FocusOn(ok));
        gui::Press(d, GetParam().Key);
        EXPECT_FALSE(d->IsModal());
        // A key that failed to end the dialog would leave ShowModal waiting for good. wxID_ABORT
        // matches neither expected result, so the case still fails.
        if (d->IsModal()) {
            d->EndModal(wxID_ABORT);
        }
    });
    EXPECT_EQ(result, GetParam().Result);
    EXPECT_FALSE(Out.DoNotShowAgain);
    EXPECT_EQ(StoredFlag(), "OuiAfficher");
}

INSTANTIATE_TEST_SUITE_P(Keys, ClipboardErasedKeys,
                         ::testing::Values(KeyCase{"Return", GDK_KEY_Return, wxID_OK},
                                           KeyCase{"Escape", GDK_KEY_Escape, wxID_CANCEL}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
