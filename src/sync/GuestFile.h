#pragma once

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/object.h>
#include <wx/string.h>

class wxButton;
class wxDirPickerCtrl;
class wxFileDirPickerEvent;

enum GuestFileWindowId {
    ID_GUESTFILE_DIALOG = 10012,
    ID_GUESTFILE_PICKER = 10013,
};

// True when folder holds a data file.
bool FolderHoldsDataFile(const wxString& folder);

// "No Clavorium.ini file in '*'...", with the folder in place of each "*".
wxString MissingDataFileMessage(const wxString& folder);

// What the reference folder chooser gives back.
class GuestFileDTX : public wxObject {
public:
    wxString FolderPath;  // as the picker reports it; empty until OK
};

// Chooses the reference folder: another data folder holding Clavorium.ini.
// OK stays disabled until the chosen folder holds one.
class GuestFile : public wxDialog {
public:
    static constexpr long Style = wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

    GuestFile() = default;
    explicit GuestFile(wxWindow* parent, wxWindowID id = ID_GUESTFILE_DIALOG,
                       const wxString& caption = wxEmptyString,
                       const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxSize(600, 300), long style = Style);
    bool Create(wxWindow* parent, wxWindowID id = ID_GUESTFILE_DIALOG,
                const wxString& caption = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(600, 300), long style = Style);

    void SetDTX(const GuestFileDTX& dtx) { Dtx = dtx; }
    const GuestFileDTX& GetDTX() const { return Dtx; }

    bool TransferDataToWindow() override;

private:
    void CreateControls();
    void OnFolderChanged(wxFileDirPickerEvent& event);
    void OnFolderOk(wxCommandEvent& event);

    GuestFileDTX Dtx;
    wxDirPickerCtrl* FolderPicker = nullptr;
    wxButton* OkButton = nullptr;

    wxDECLARE_DYNAMIC_CLASS(GuestFile);
    wxDECLARE_EVENT_TABLE();
};
