#pragma once

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/intl.h>

class WorkingDatabase;
class wxCheckBox;

// What the caller gives the erase notice and gets back from it.
class ClipboardErasedDTX : public wxObject {
public:
    bool DoNotShowAgain = false;  // out: the check box when "Ok" was pressed
    wxFont Font;
    WorkingDatabase* Database = nullptr;  // borrowed
    int OwnerLeft = 0;                    // screen x of the main window's left edge
};

// Tells the user that the copied password has left the clipboard.
//
//     ClipboardErased notice(mainWindow);
//     notice.SetDTX(dtx);
//     notice.ShowModal();
//     dtx = notice.GetDTX();
class ClipboardErased : public wxDialog {
public:
    static constexpr wxWindowID ID = 10009;
    static constexpr wxWindowID ID_DO_NOT_SHOW = 10010;
    static constexpr wxWindowID ID_OK_BUTTON = 10011;
    static constexpr long Style =
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    ClipboardErased() = default;
    explicit ClipboardErased(wxWindow* parent, wxWindowID id = ID,
                             const wxString& caption = _("Password not available"),
                             const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxSize(400, 300), long style = Style);

    bool Create(wxWindow* parent, wxWindowID id = ID,
                const wxString& caption = _("Password not available"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = Style);

    void SetDTX(const ClipboardErasedDTX& dtx) { Dtx = dtx; }
    const ClipboardErasedDTX& GetDTX() const { return Dtx; }

    bool TransferDataToWindow() override;

private:
    void CreateControls();

    void OnClipboardErasedOk(wxCommandEvent& event);
    void OnKey(wxKeyEvent& event);

    void FitBesideOwner();
    void PlaceBesideOwner();

    ClipboardErasedDTX Dtx;
    wxSize PlacedSize;
    wxCheckBox* DoNotShowBox = nullptr;
    wxWindow* OkButton = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ClipboardErased);
    wxDECLARE_EVENT_TABLE();
};
