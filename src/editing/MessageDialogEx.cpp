/*
 * Builds and runs a modal message box whose icon, buttons and check box all come from one style
 * value. The constructors fill the labels first, and Create stores the style and message before it
 * makes the controls, since CreateControls reads all of them. The handlers of Yes, No, OK and the
 * two "to all" buttons go through EndWith, which copies the check box into DisplayNextTime and
 * then closes with the button's id. Cancel, the close box and Escape end with wxID_CANCEL and skip
 * that copy.
 */
#include "MessageDialogEx.h"

#include "HelpPages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "exclamation32.xpm"
#include "info32.xpm"
#include "question32.xpm"

wxBEGIN_EVENT_TABLE(wxMessageDialogEx, wxDialog)
    EVT_BUTTON(wxID_YES, wxMessageDialogEx::OnYesClick)
    EVT_BUTTON(wxID_YESTOALL, wxMessageDialogEx::OnYesToAllClick)
    EVT_BUTTON(wxID_NO, wxMessageDialogEx::OnNoClick)
    EVT_BUTTON(wxID_NOTOALL, wxMessageDialogEx::OnNoToAllClick)
    EVT_BUTTON(wxID_OK, wxMessageDialogEx::OnOkClick)
    EVT_BUTTON(wxID_CANCEL, wxMessageDialogEx::OnCancelClick)
    EVT_CLOSE(wxMessageDialogEx::OnCloseWindow)
    EVT_CHAR_HOOK(wxMessageDialogEx::OnKey)
wxEND_EVENT_TABLE()

wxMessageDialogEx::wxMessageDialogEx()
{
    SetLabels();
}

wxMessageDialogEx::wxMessageDialogEx(const wxString& message, const wxString& caption, long style)
{
    SetLabels();
    Create(nullptr, message, caption, style);
}

bool wxMessageDialogEx::Create(wxWindow* parent, const wxString& message, const wxString& caption,
                               long style)
{
    Style = style;
    MessageText = message;
    // Added to the flags already set, so that command events from the buttons stop at this dialog
    // instead of travelling on to its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::Message);
    // The size is known only once the controls are in the sizer, so fitting comes after
    // CreateControls and centring comes last.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    CentreOnScreen();
    return true;
}

void wxMessageDialogEx::SetLabels()
{
    YesLabel = _("&Yes");
    NoLabel = _("&No");
    OkLabel = _("&OK");
    YesToAllLabel = _("Yes to &All");
    NoToAllLabel = _("No &to All");
    CancelLabel = _("&Cancel");
    DisplayNextTimeLabel = _("&Display next time");
}

// The question bit wins over the others, and an error shares the exclamation image. A style of
// wxYES | wxNO without an icon bit falls through to "info.xpm".
wxString wxMessageDialogEx::IconName(long style)
{
    if (style & wxICON_QUESTION) {
        return "question.xpm";
    }
    if (style & (wxICON_EXCLAMATION | wxICON_ERROR)) {
        return "exclamation.xpm";
    }
    return "info.xpm";
}

wxBitmap wxMessageDialogEx::GetBitmapResource(const wxString& name)
{
    if (name == "info.xpm") {
        return wxBitmap(info32_xpm);
    }
    if (name == "question.xpm") {
        return wxBitmap(question32_xpm);
    }
    if (name == "exclamation.xpm") {
        return wxBitmap(exclamation32_xpm);
    }
    return wxNullBitmap;
}

void wxMessageDialogEx::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* box = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(messageRow, 0, wxEXPAND | wxALL, 5);
    Icon = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource(IconName(Style)),
                              wxDefaultPosition, wxSize(32, 32), 0);
    messageRow->Add(Icon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    messageRow->Add(10, 5, 0);
    messageRow->Add(new wxStaticText(this, wxID_STATIC, MessageText), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);

    box->Add(5, 10, 0);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The validator ties the check box to DisplayNextTime: the value is shown when the dialog
    // initialises and read back by TransferDataFromWindow. SetDisplayNextTime therefore has to be
    // called before ShowModal to have an effect on the box.
    if (Style & wxMDX_DISPLAY_NEXT_TIME) {
        auto* check = new wxCheckBox(this, wxID_ANY, DisplayNextTimeLabel, wxDefaultPosition,
                                     wxDefaultSize, 0, wxGenericValidator(&DisplayNextTime));
        buttonRow->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        buttonRow->AddStretchSpacer();
    }
    // The order of this array is the order on screen, however the bits were combined: wxNO | wxYES
    // | wxMDX_YES_TO_ALL gives Yes, Yes to All, No. A style with none of these bits gives no
    // button.
    const struct {
        long Bit;
        int Id;
        const wxString& Label;
    } buttons[] = {
        {wxYES, wxID_YES, YesLabel}, {wxMDX_YES_TO_ALL, wxID_YESTOALL, YesToAllLabel},
        {wxNO, wxID_NO, NoLabel},    {wxMDX_NO_TO_ALL, wxID_NOTOALL, NoToAllLabel},
        {wxOK, wxID_OK, OkLabel},    {wxCANCEL, wxID_CANCEL, CancelLabel},
    };
    for (const auto& button : buttons) {
        if (Style & button.Bit) {
            buttonRow->Add(new wxButton(this, button.Id, button.Label), 0,
                           wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
    }
}

void wxMessageDialogEx::EndWith(int id)
{
    TransferDataFromWindow();
    EndModal(id);
}

void wxMessageDialogEx::OnYesClick(wxCommandEvent& WXUNUSED(event))
{
    EndWith(wxID_YES);
}

void wxMessageDialogEx::OnYesToAllClick(wxCommandEvent& WXUNUSED(event))
{
    EndWith(wxID_YESTOALL);
}

void wxMessageDialogEx::OnNoClick(wxCommandEvent& WXUNUSED(event))
{
    EndWith(wxID_NO);
}

void wxMessageDialogEx::OnNoToAllClick(wxCommandEvent& WXUNUSED(event))
{
    EndWith(wxID_NOTOALL);
}

void wxMessageDialogEx::OnOkClick(wxCommandEvent& WXUNUSED(event))
{
    EndWith(wxID_OK);
}

void wxMessageDialogEx::OnCancelClick(wxCommandEvent& WXUNUSED(event))
{
    EndModal(wxID_CANCEL);
}

// The toolkit would press OK for the close box and Escape when there is no
// Cancel button, taking the check box with it.
void wxMessageDialogEx::OnCloseWindow(wxCloseEvent& WXUNUSED(event))
{
    // EndDialog ends the modal loop if one is running and otherwise just hides the window, whereas
    // EndModal needs a running loop.
    EndDialog(wxID_CANCEL);
}

// The hook sees a key before the focused control does. Skip passes on everything but Escape;
// without it Tab, Return and the label shortcuts would stop working.
void wxMessageDialogEx::OnKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        EndDialog(wxID_CANCEL);
    } else {
        event.Skip();
    }
}
