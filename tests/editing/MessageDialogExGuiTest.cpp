/*
 * Shows the message dialog modally and checks its style, buttons, icon, position and check box.
 * Show arms a script, runs the test's action on the open dialog and returns the id the dialog
 * ended with; afterwards the tests ask the dialog object for the check box value. A pressed button
 * ends the dialog with its own id, and a dismissal through the close box or Escape counts as
 * Cancel. Cancel in either form leaves the check box value as it was before the user changed it.
 */
#include "GuiHarness.h"
#include "MessageDialogEx.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/statbmp.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Left-to-right order of the buttons; the test of the full dialog pairs it with its labels by
// index, so both lists must keep the same order.
const std::vector<int> AllButtons = {wxID_YES,     wxID_YESTOALL, wxID_NO,
                                     wxID_NOTOALL, wxID_OK,       wxID_CANCEL};

// Shows dialog modally and runs action on it once it is on screen.
int Show(wxMessageDialogEx& dialog, const std::function<void(wxDialog*)>& action)
{
    gui::ModalScript script;
    script.Then([&](wxDialog* d) {
        action(d);
        if (d->IsModal()) {
            // No button of these dialogs uses this id, so an action that failed to end the dialog
            // shows up as a wrong result.
            d->EndModal(wxID_ABORT);
        }
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);
    return result;
}

// Returns the first check box among the direct children, or null, which the tests read as a dialog
// without one.
wxCheckBox* CheckBox(wxWindow* dialog)
{
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* check = dynamic_cast<wxCheckBox*>(child)) {
            return check;
        }
    }
    return nullptr;
}

}  // namespace

TEST(MessageDialogEx, WithMessageAndCaptionShowsInformationAndOneOk)
{
    wxMessageDialogEx dialog("kR7!x(2)Qp", "Password");
    EXPECT_EQ(dialog.GetParent(), nullptr);
    EXPECT_EQ(dialog.GetStyle(), wxOK);
    const int result = Show(dialog, [](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Password");
        for (const int id : AllButtons) {
            auto* button = gui::Find<wxButton>(d, id);
            // One check for both directions: OK has to be found, and the other five ids must give
            // null.
            EXPECT_EQ(button != nullptr, id == wxID_OK) << id;
        }
        EXPECT_EQ(gui::Find<wxButton>(d, wxID_OK)->GetLabel(), "&OK");
        EXPECT_EQ(CheckBox(d), nullptr);
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const wxRect box = d->GetScreenRect();
        // Compares centres with a play of 2 pixels, as halving an odd size drops half a pixel. It
        // assumes a display that starts at 0, 0.
        EXPECT_NEAR(box.GetLeft() + box.GetWidth() / 2, screen.GetWidth() / 2, 2);
        EXPECT_NEAR(box.GetTop() + box.GetHeight() / 2, screen.GetHeight() / 2, 2);
        gui::Screenshot("message-dialog");
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    EXPECT_EQ(result, wxID_OK);
}

TEST(MessageDialogEx, IconFollowsTheStyle)
{
    // Question wins over exclamation when both are set, an error shares the exclamation icon, and
    // a style without an icon flag gets info.
    const struct {
        long Style;
        const char* Icon;
    } cases[] = {
        {wxOK, "info.xpm"},
        {wxYES | wxNO | wxICON_QUESTION, "question.xpm"},
        {wxOK | wxICON_QUESTION | wxICON_EXCLAMATION, "question.xpm"},
        {wxOK | wxICON_EXCLAMATION, "exclamation.xpm"},
        {wxOK | wxICON_ERROR, "exclamation.xpm"},
        {wxOK | wxICON_INFORMATION, "info.xpm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wxMessageDialogEx::IconName(c.Style), c.Icon) << c.Style;
    }
    for (const char* name : {"info.xpm", "question.xpm", "exclamation.xpm"}) {
        const wxBitmap bitmap = wxMessageDialogEx::GetBitmapResource(name);
        ASSERT_TRUE(bitmap.IsOk()) << name;
        EXPECT_EQ(bitmap.GetSize(), wxSize(32, 32)) << name;
    }
    EXPECT_FALSE(wxMessageDialogEx::GetBitmapResource("other.xpm").IsOk());
}

TEST(MessageDialogEx, EachButtonEndsWithItsIdAndOnlyCancelIgnoresTheCheckBox)
{
    const long everything = wxYES | wxNO | wxOK | wxCANCEL | wxMDX_YES_TO_ALL | wxMDX_NO_TO_ALL |
                            wxMDX_DISPLAY_NEXT_TIME | wxICON_QUESTION;
    const std::vector<wxString> labels = {"&Yes",       "Yes to &All", "&No",
                                          "No &to All", "&OK",         "&Cancel"};
    for (const int pressed : AllButtons) {
        wxMessageDialogEx dialog("Replace the file?", "Message", everything);
        const int result = Show(dialog, [&](wxDialog* d) {
            // Buttons in their fixed order, after the check box.
            wxCheckBox* check = CheckBox(d);
            // A failed ASSERT leaves this lambda alone; Show then ends the dialog with wxID_ABORT.
            ASSERT_NE(check, nullptr);
            EXPECT_TRUE(check->GetValue());
            EXPECT_EQ(check->GetLabel(), "&Display next time");
            // Starts at the check box, so the first button too has to lie to its right.
            int left = check->GetPosition().x;
            for (std::size_t i = 0; i < AllButtons.size(); ++i) {
                auto* button = gui::Find<wxButton>(d, AllButtons[i]);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->GetLabel(), labels[i]);
                EXPECT_GT(button->GetPosition().x, left);
                left = button->GetPosition().x;
            }
            if (pressed == wxID_OK) {
                gui::Screenshot("message-dialog-full");
            }
            gui::Click(check);  // cleared
            gui::Click(gui::Find<wxButton>(d, pressed));
        });
        EXPECT_EQ(result, pressed);
        // The click cleared the box, so the five other buttons report false; Cancel reports the
        // initial true.
        EXPECT_EQ(dialog.GetDisplayNextTime(), pressed == wxID_CANCEL) << pressed;
    }
}

namespace {

struct Dismissal {
    const char* Name;
    std::function<void(wxDialog*)> Dismiss;
};

class MessageDialogExDismissed : public ::testing::TestWithParam<Dismissal> {};

TEST_P(MessageDialogExDismissed, CancelsAndKeepsTheCheckBoxValue)
{
    // With and without a Cancel button: without one the toolkit would press OK.
    for (const long buttons : {long{wxOK}, long{wxOK | wxCANCEL}}) {
        wxMessageDialogEx dialog("Replace the file?", "Message", buttons | wxMDX_DISPLAY_NEXT_TIME);
        const int result = Show(dialog, [](wxDialog* d) {
            gui::Click(CheckBox(d));  // cleared, then dismissed
            // GetParam is static, so the lambda reaches the parameter without a capture.
            GetParam().Dismiss(d);
        });
        EXPECT_EQ(result, wxID_CANCEL) << buttons;
        EXPECT_TRUE(dialog.GetDisplayNextTime()) << buttons;
    }
}

INSTANTIATE_TEST_SUITE_P(CloseBoxAndEscape, MessageDialogExDismissed,
                         ::testing::Values(Dismissal{"CloseBox", [](wxDialog* d) { d->Close(); }},
                                           Dismissal{"Escape",
                                                     [](wxDialog* d) {
                                                         // Sent straight to the dialog as the hook event in
                                                         // which wxDialog handles Escape, so no keyboard
                                                         // focus is needed.
                                                         wxKeyEvent escape(wxEVT_CHAR_HOOK);
                                                         escape.m_keyCode = WXK_ESCAPE;
                                                         escape.SetEventObject(d);
                                                         d->GetEventHandler()->ProcessEvent(escape);
                                                     }}),
                         [](const ::testing::TestParamInfo<Dismissal>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
