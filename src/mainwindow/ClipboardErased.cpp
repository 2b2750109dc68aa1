#include "ClipboardErased.h"

#include "DialogPlacement.h"
#include "HelpPages.h"
#include "UiHelpers.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(ClipboardErased, wxDialog);

wxBEGIN_EVENT_TABLE(ClipboardErased, wxDialog)
    EVT_BUTTON(ClipboardErased::ID_OK_BUTTON, ClipboardErased::OnClipboardErasedOk)
    EVT_CHAR_HOOK(ClipboardErased::OnKey)
wxEND_EVENT_TABLE();

ClipboardErased::ClipboardErased(wxWindow* parent, wxWindowID id, const wxString& caption,
                                 const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool ClipboardErased::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::ErasedNotice);
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    // Grow when the font turns out larger once drawn, keeping the right edge.
    AfterEachDraw(this, [this] {
        if (OutgrownAfterRemeasure(this)) {
            FitBesideOwner();
        } else if (GetSize() != PlacedSize) {
            PlaceBesideOwner();  // refitted elsewhere since it was placed
        }
    });
    return true;
}

void ClipboardErased::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* text = new wxStaticText(
        this, wxID_STATIC,
        _("Password copy no longer available for pasting.\n\nFor a new copy, click 'Click here "
          "then Paste password'\nagain"),
        wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    top->Add(text, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    DoNotShowBox =
        new wxCheckBox(this, ID_DO_NOT_SHOW, _("&Do not display anymore (see Settings)"));
    DoNotShowBox->SetValue(false);
    top->Add(DoNotShowBox, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK_BUTTON, _("&OK"));
    top->Add(ok, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Return closes the notice; it must not tick the box instead.
    ok->SetDefault();
    OkButton = ok;
}

bool ClipboardErased::TransferDataToWindow()
{
    if (Dtx.Font.IsOk()) {
        ApplyFontWithinScreen(this, Dtx.Font);
    }
    FitBesideOwner();
    OkButton->SetFocus();
    return true;
}

void ClipboardErased::FitBesideOwner()
{
    Fit();
    Layout();
    PlaceBesideOwner();
}

void ClipboardErased::PlaceBesideOwner()
{
    // Beside the main window, so the notice does not cover the site list.
    Move(Dtx.OwnerLeft - GetSize().GetWidth(), GetPosition().y);
    KeepOnScreen(this);
    PlacedSize = GetSize();
}

void ClipboardErased::OnKey(wxKeyEvent& event)
{
    // As the close box: the notice goes, the box is not taken.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        EndModal(wxID_CANCEL);
        return;
    }
    event.Skip();
}

void ClipboardErased::OnClipboardErasedOk(wxCommandEvent&)
{
    // Closing the dialog any other way leaves DoNotShowAgain as the caller set it.
    Dtx.DoNotShowAgain = DoNotShowBox->GetValue();
    if (Dtx.DoNotShowAgain && Dtx.Database != nullptr) {
        // Anything but "OuiAfficher" turns the notice off at the next load.
        Dtx.Database->SetParameter(WorkingDatabase::Parameter::DisplayPasswordMessage,
                                   "NONAfficher");
    }
    // ID_OK_BUTTON is not wxID_OK, so the stock wxDialog handling would not end the modal loop.
    EndModal(wxID_OK);
}
