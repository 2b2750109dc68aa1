#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

class wxCloseEvent;
class wxKeyEvent;
class wxStaticBitmap;

// Style bits of wxMessageDialogEx besides the toolkit's wxYES, wxNO, wxOK,
// wxCANCEL and icon bits.
constexpr long wxMDX_YES_TO_ALL = 0x100000;
constexpr long wxMDX_NO_TO_ALL = 0x200000;
constexpr long wxMDX_DISPLAY_NEXT_TIME = 0x400000;

// The program's own message box: a built-in icon, the message, and the
// buttons and check box the style asks for. ShowModal returns the id of the
// button that ended it (wxID_YES, wxID_YESTOALL, wxID_NO, wxID_NOTOALL,
// wxID_OK, wxID_CANCEL).
//
// It derives from wxDialog, not from the toolkit's message dialog classes, so
// wxModalDialogHook sees it as an ordinary dialog.
class wxMessageDialogEx : public wxDialog {
public:
    wxMessageDialogEx();
    // A parentless box centred on the screen.
    wxMessageDialogEx(const wxString& message, const wxString& caption, long style = wxOK);
    bool Create(wxWindow* parent, const wxString& message, const wxString& caption,
                long style = wxOK);

    // The image "info.xpm", "question.xpm" or "exclamation.xpm"; an empty
    // bitmap for any other name.
    static wxBitmap GetBitmapResource(const wxString& name);
    // The image name the style shows.
    static wxString IconName(long style);

    const wxString& GetMessageText() const { return MessageText; }
    long GetStyle() const { return Style; }
    // The check box as it was when Yes, Yes to All, No, No to All or OK ended
    // the dialog; Cancel, the close box and Escape leave it as it was.
    bool GetDisplayNextTime() const { return DisplayNextTime; }
    void SetDisplayNextTime(bool display) { DisplayNextTime = display; }

private:
    void SetLabels();
    void CreateControls();

    void OnYesClick(wxCommandEvent& event);
    void OnYesToAllClick(wxCommandEvent& event);
    void OnNoClick(wxCommandEvent& event);
    void OnNoToAllClick(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);
    void OnCancelClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnKey(wxKeyEvent& event);
    void EndWith(int id);

    wxString MessageText;
    long Style = wxOK;
    bool DisplayNextTime = true;

    wxString YesLabel;
    wxString NoLabel;
    wxString OkLabel;
    wxString YesToAllLabel;
    wxString NoToAllLabel;
    wxString CancelLabel;
    wxString DisplayNextTimeLabel;

    wxStaticBitmap* Icon = nullptr;

    wxDECLARE_EVENT_TABLE();
};
