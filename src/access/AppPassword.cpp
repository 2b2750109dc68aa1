/*
 * Runs the modal password prompt and the small red error notice it opens on failure. Showing the
 * prompt copies the caller's DTX into the controls, typing then keeps three texts up to date, and
 * OK routes them by the current mode. A check of an existing password goes through MatchThen,
 * which compares at once or lets Verify judge on a worker thread and brings the verdict back to
 * the main thread. Success ends the modal loop with the result in the DTX; a failure shows the
 * notice and leaves the prompt open. While the worker runs, the controls are held and closing is
 * refused, and the thread is joined before the prompt ends or is destroyed.
 */
#include "AppPassword.h"

#include "HelpPages.h"
#include "UiHelpers.h"
#include "WorkingDatabase.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <exception>
#include <initializer_list>
#include <utility>

wxIMPLEMENT_DYNAMIC_CLASS(AppPassword, wxDialog);

// This table is searched before the one of wxDialog, so the Cancel and close handlers can hold an
// event back or pass it on with Skip. The six row fields share one text handler and one Return
// handler.
wxBEGIN_EVENT_TABLE(AppPassword, wxDialog)
    EVT_TEXT(AppPassword::ID_ROW1_MASKED, AppPassword::OnRowText)
    EVT_TEXT(AppPassword::ID_ROW1_PLAIN, AppPassword::OnRowText)
    EVT_TEXT(AppPassword::ID_ROW2_MASKED, AppPassword::OnRowText)
    EVT_TEXT(AppPassword::ID_ROW2_PLAIN, AppPassword::OnRowText)
    EVT_TEXT(AppPassword::ID_ROW3_MASKED, AppPassword::OnRowText)
    EVT_TEXT(AppPassword::ID_ROW3_PLAIN, AppPassword::OnRowText)
    EVT_TEXT_ENTER(wxID_ANY, AppPassword::OnRowEnter)
    EVT_BUTTON(AppPassword::ID_CHANGE_PASSWORD, AppPassword::OnChangePasswordClick)
    EVT_CHECKBOX(AppPassword::ID_SHOW_CHARACTERS, AppPassword::OnShowCharactersClick)
    EVT_BUTTON(wxID_OK, AppPassword::OnPasswordOk)
    EVT_BUTTON(wxID_CANCEL, AppPassword::OnCancel)
    EVT_CLOSE(AppPassword::OnCloseWindow)
wxEND_EVENT_TABLE();

namespace {
const wxColour MaskedBackground(202, 255, 149);
const wxColour PlainBackground(128, 255, 255);

// Each row has two such fields, one masked and one plain, of which at most one is shown. Both
// start hidden and are shown once the mode is known.
wxTextCtrl* AddField(wxWindow* parent, wxSizer* grid, wxWindowID id, bool masked)
{
    // Return is handled here: GTK presses the default button only 250 ms
    // after Return, to show it pressed.
    auto* field = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1),
                                 (masked ? wxTE_PASSWORD : 0) | wxTE_PROCESS_ENTER);
    field->SetBackgroundColour(masked ? MaskedBackground : PlainBackground);
    field->Hide();
    grid->Add(field, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return field;
}

wxStaticText* AddLabel(wxWindow* parent, wxSizer* grid)
{
    // A placeholder: every path that shows a row label sets its real text first.
    auto* label = new wxStaticText(parent, wxID_STATIC, _("Static text"));
    label->Hide();
    grid->Add(label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return label;
}

// Shows label and field with a fresh, empty field.
void ShowEmptyRow(wxStaticText* label, const wxString& text, wxTextCtrl* field)
{
    label->SetLabel(text);
    label->Show();
    // No text event: clearing is not typing and must not enable OK.
    field->ChangeValue(wxEmptyString);
    field->Show();
}

}  // namespace

wxString NewPasswordNotice()
{
    return _(
        "This password opens Clavorium and its data file. Nobody can recover it if it is "
        "forgotten: write it down and keep it somewhere safe.");
}

wxString WrongPasswordMessage()
{
    return _(
        "This is not the password of this data file. Check that Caps Lock is off and type the "
        "password again.");
}

wxString WrongCurrentPasswordMessage()
{
    return _(
        "The current password is not the password of this data file, so nothing was changed. "
        "Check that Caps Lock is off and type the current password again.");
}

AppPassword::AppPassword(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool AppPassword::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos, const wxSize& size, long style)
{
    // Keeps command events of this dialog's controls from travelling on to the parent window's
    // handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::Prompt);
    // Measured while all rows are still hidden, so this minimum is smaller than what a mode needs.
    // FitToContent enlarges the window once rows are shown.
    GetSizer()->SetSizeHints(this);
    Centre();
    // A size measured before drawing can turn out too small, hence the refit here. Recentring
    // stops once the user has pressed Change password or Show characters, so that the window does
    // not jump under the pointer.
    AfterEachDraw(this, [this] {
        if (OutgrownAfterRemeasure(this)) {
            FitToContent();
            if (CentreOnRefit) {
                CentreOnScreen();
            }
        }
    });
    return true;
}

AppPassword::~AppPassword()
{
    // Destroying a std::thread that is still joinable terminates the program, and the worker also
    // uses this window to post its verdict.
    JoinWorker();
}

// Builds the controls of all modes once; changing mode later means showing, hiding and relabelling
// them, not creating new ones.
void AppPassword::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    Notice = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    Notice->Hide();
    top->Add(Notice, 0, wxALIGN_LEFT | wxALL, 10);

    // Three columns: label, masked field, plain field. Hidden items take no room, so the visible
    // field of a row sits next to its label.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    Row1Label = AddLabel(this, grid);
    Row1Masked = AddField(this, grid, ID_ROW1_MASKED, true);
    Row1Plain = AddField(this, grid, ID_ROW1_PLAIN, false);
    Row2Label = AddLabel(this, grid);
    Row2Masked = AddField(this, grid, ID_ROW2_MASKED, true);
    Row2Plain = AddField(this, grid, ID_ROW2_PLAIN, false);
    Row3Label = AddLabel(this, grid);
    Row3Masked = AddField(this, grid, ID_ROW3_MASKED, true);
    Row3Plain = AddField(this, grid, ID_ROW3_PLAIN, false);

    auto* options = new wxBoxSizer(wxHORIZONTAL);
    top->Add(options, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    ChangePasswordButton = new wxButton(this, ID_CHANGE_PASSWORD, _("C&hange password"));
    options->Add(ChangePasswordButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    ShowCharactersBox = new wxCheckBox(this, ID_SHOW_CHARACTERS, _("&Show characters"));
    ShowCharactersBox->SetValue(false);
    options->Add(ShowCharactersBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Shown while a sealed file's key is derived, which may take a minute.
    auto* working = new wxBoxSizer(wxHORIZONTAL);
    top->Add(working, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    WorkingIndicator = new wxActivityIndicator(this, ID_WORKING_INDICATOR);
    WorkingIndicator->Hide();
    working->Add(WorkingIndicator, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    WorkingLabel = new wxStaticText(this, ID_WORKING_TEXT, wxEmptyString);
    WorkingLabel->Hide();
    working->Add(WorkingLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    OkButton = new wxButton(this, wxID_OK, _("&OK"));
    OkButton->SetDefault();
    buttons->AddButton(OkButton);
    CancelButton = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    buttons->AddButton(CancelButton);
    // Realize puts the buttons in the platform's order, so it has to follow both AddButton calls.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    ActiveRow1 = Row1Masked;
    ActiveRow2 = Row2Masked;
    ActiveRow3 = Row3Masked;
}

// Runs when the dialog is initialised on being shown, so SetDTX must be called before ShowModal.
// Fonts and texts go in first and the window is fitted and centred last, since its size depends on
// both.
bool AppPassword::TransferDataToWindow()
{
    if (Dtx.Font.IsOk()) {
        for (wxWindow* control : std::initializer_list<wxWindow*>{
                 Notice, Row1Label, Row1Masked, Row1Plain, Row2Label, Row2Masked, Row2Plain,
                 Row3Label, Row3Masked, Row3Plain, ChangePasswordButton, ShowCharactersBox,
                 WorkingLabel, OkButton, CancelButton}) {
            control->SetFont(Dtx.Font);
        }
        RestyleNow(this);
    }

    SetTitle(Dtx.Title);
    WorkingLabel->SetLabel(Dtx.WorkingText.empty() ? _("Checking the password...")
                                                   : Dtx.WorkingText);
    SetAccessibleName(WorkingIndicator, WorkingLabel->GetLabel());
    // CurrentMode is what the prompt is doing now and moves to ChangeMode on a click. Dtx.Mode
    // keeps the caller's value unless a change succeeds, so a cancelled change leaves it as it
    // was.
    CurrentMode = Dtx.Mode;
    // A file saved without a password opens with nothing typed.
    OkButton->Enable(!DefinesPassword() && !Dtx.Verify && Dtx.StoredPassword.empty());
    ActiveRow1 = Row1Masked;
    ActiveRow2 = Row2Masked;
    ActiveRow3 = Row3Masked;

    // Defining needs rows 2 and 3 and has its own title in place of the caller's. There is no
    // current password to ask for, so row 1 stays hidden.
    if (CurrentMode == AppPasswordDTX::DefineMode) {
        SetTitle(_("Define your password"));
        Row2Label->SetLabel(_("Enter password"));
        Row3Label->SetLabel(_("Reenter password"));
        Row3Label->Show();
        ActiveRow3->Show();
        ChangePasswordButton->Hide();
        // Lost with it is every site: said once, where the password is chosen.
        Notice->SetLabel(Dtx.Explanation.empty() ? NewPasswordNotice()
                                                 : Dtx.Explanation + "\n\n" + NewPasswordNotice());
        // Wrap works by putting line breaks into the label, so it must come after SetLabel, which
        // would replace them.
        Notice->Wrap(Notice->FromDIP(360));
        Notice->Show();
    } else {
        Row2Label->SetLabel(_("Password"));
        // Knowing a reference file's password must not allow replacing this one's.
        ChangePasswordButton->Show(CurrentMode != AppPasswordDTX::ReferenceMode);
    }
    // Row 2 is used in every mode: for the password to check, or for the new one.
    Row2Label->Show();
    ActiveRow2->Show();

    Layout();
    FitToContent();
    ActiveRow2->SetFocus();
    CentreOnScreen();
    CentreOnRefit = true;
    return true;
}

// Lays the sizer out in the larger of the client area and its minimum, taken separately for width
// and height. With a client area of 400x200 and a minimum of 380x260, the controls get 400x260 and
// the lower part is clipped until the window grows.
bool AppPassword::Layout()
{
    // Until CreateControls has installed a sizer there is nothing to measure.
    wxSizer* sizer = GetSizer();
    if (sizer == nullptr) {
        return wxDialog::Layout();
    }
    wxSize area = GetClientSize();
    area.IncTo(sizer->GetMinSize());
    sizer->SetDimension(wxPoint(0, 0), area);
    return true;
}

void AppPassword::FitToContent()
{
    // If Fit leaves the window size unchanged, no size event lays the controls out, so Layout is
    // called explicitly for rows just shown or hidden.
    Fit();
    Layout();
}

// Stores what was typed and decides whether OK can be pressed. The field is worked out from its
// id, so the six row ids must stay consecutive, masked before plain. ID_ROW2_PLAIN is 10004:
// offset 3, remainder 1 means plain, and 3 / 2 = 1 means the second row.
void AppPassword::OnRowText(wxCommandEvent& event)
{
    // A masked field is tested against the masked fields, a plain one against the plain ones.
    const int offset = event.GetId() - ID_ROW1_MASKED;
    const bool masked = offset % 2 == 0;
    const wxTextCtrl* first = masked ? Row1Masked : Row1Plain;
    const wxTextCtrl* second = masked ? Row2Masked : Row2Plain;
    const wxTextCtrl* third = masked ? Row3Masked : Row3Plain;

    switch (offset / 2) {
        // The current password matters only when changing, and OK waits until both new fields hold
        // text as well.
        case 0:
            if (CurrentMode == AppPasswordDTX::ChangeMode && !second->IsEmpty() &&
                !third->IsEmpty()) {
                OkButton->Enable();
            }
            CurrentText = first->GetValue();
            break;
        // Enabled in any mode here; when a new password is being defined, the test after the
        // switch takes it back if the text is empty.
        case 1:
            OkButton->Enable();
            NewText = second->GetValue();
            break;
        // Whether the repeat equals the new password is not tested while typing, but once OK is
        // pressed.
        case 2:
            if ((CurrentMode == AppPasswordDTX::DefineMode && !second->IsEmpty()) ||
                (CurrentMode == AppPasswordDTX::ChangeMode && !first->IsEmpty() &&
                 !second->IsEmpty())) {
                OkButton->Enable();
            }
            RepeatText = third->GetValue();
            break;
        default:
            break;
    }
    // A file is never written without a password: refuse an empty new one.
    if (DefinesPassword() && NewText.empty()) {
        OkButton->Disable();
    }
}

void AppPassword::OnRowEnter(wxCommandEvent&)
{
    // As the default button would: only while it can be pressed.
    if (OkButton->IsEnabled()) {
        // Sends the same event as a real click through the button, so Return and the mouse both
        // end up in OnPasswordOk.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(OkButton);
        OkButton->GetEventHandler()->ProcessEvent(click);
    }
}

bool AppPassword::DefinesPassword() const
{
    // Asks CurrentMode, not Dtx.Mode, so the answer becomes true as soon as Change password is
    // pressed.
    return CurrentMode == AppPasswordDTX::DefineMode || CurrentMode == AppPasswordDTX::ChangeMode;
}

// Turns a prompt for the password into one for a change. Row 2 switches meaning from the existing
// password to the new one, so its text must not survive the switch.
void AppPassword::OnChangePasswordClick(wxCommandEvent&)
{
    CentreOnRefit = false;
    // Stays disabled for the rest of the prompt: ShowWorking enables again only what it disabled
    // itself.
    ChangePasswordButton->Disable();
    ShowEmptyRow(Row1Label, _("Current password"), ActiveRow1);
    // The stored texts are cleared by hand, because ShowEmptyRow empties the fields without a text
    // event and OnRowText does not run.
    CurrentText.clear();
    ShowEmptyRow(Row2Label, _("Enter the new password"), ActiveRow2);
    NewText.clear();
    ShowEmptyRow(Row3Label, _("Reenter the new password"), ActiveRow3);
    RepeatText.clear();
    ActiveRow1->SetFocus();
    // Two more rows are visible now: grow to hold them.
    FitToContent();
    CurrentMode = AppPasswordDTX::ChangeMode;
    // Nothing is typed yet; OnRowText enables OK again.
    OkButton->Disable();
}

// Swaps each row between its masked and its plain field, then restores labels and focus for the
// mode.
void AppPassword::OnShowCharactersClick(wxCommandEvent&)
{
    CentreOnRefit = false;
    // Visibility is read before anything is hidden and given to the replacement field, so a row
    // not in use, such as row 1 when defining, stays hidden.
    const bool shown1 = ActiveRow1->IsShown();
    const bool shown2 = ActiveRow2->IsShown();
    const bool shown3 = ActiveRow3->IsShown();
    ActiveRow1->Hide();
    ActiveRow2->Hide();
    ActiveRow3->Hide();

    // Each row keeps the text last typed in either of its fields; nothing is copied across.
    const bool plain = ShowCharactersBox->GetValue();
    ActiveRow1 = plain ? Row1Plain : Row1Masked;
    ActiveRow2 = plain ? Row2Plain : Row2Masked;
    ActiveRow3 = plain ? Row3Plain : Row3Masked;
    ActiveRow1->Show(shown1);
    ActiveRow2->Show(shown2);
    ActiveRow3->Show(shown3);

    switch (CurrentMode) {
        case AppPasswordDTX::DefineMode:
            Row2Label->SetLabel(_("Enter A password"));
            Row3Label->SetLabel(_("Reenter the password"));
            Row2Label->Show();
            Row3Label->Show();
            ActiveRow2->Show();
            ActiveRow3->Show();
            ChangePasswordButton->Hide();
            ActiveRow2->SetFocus();
            break;
        case AppPasswordDTX::ChangeMode:
            ActiveRow1->Show();
            ActiveRow2->Show();
            ActiveRow3->Show();
            break;
        default:
            Row2Label->SetLabel(_("Password"));
            Row2Label->Show();
            ActiveRow2->Show();
            ChangePasswordButton->Show(CurrentMode != AppPasswordDTX::ReferenceMode);
            ActiveRow2->SetFocus();
            break;
    }
    FitToContent();
}

void AppPassword::OnPasswordOk(wxCommandEvent&)
{
    // Assigning a new thread to Worker while it is joinable would terminate the program, so a
    // second OK during a check is dropped. The empty test repeats the rule of OnRowText at the
    // point where the password is accepted.
    if (IsWorking() || (DefinesPassword() && NewText.empty())) {
        return;
    }
    switch (CurrentMode) {
        case AppPasswordDTX::DefineMode:
            if (NewText != RepeatText) {
                ShowMessage(this, _("The two passwords must be identical"));
                ClearNewPasswords();
                return;
            }
            // The caller reads the new password from here through GetDTX.
            Dtx.StoredPassword = NewText;
            // At first start there is no Parameters row yet; the caller inserts it.
            if (Dtx.Database != nullptr) {
                Dtx.Database->SetApplicationPassword(NewText);
            }
            EndModal(wxID_OK);
            return;

        // The current password is judged before the two new ones are compared, so a wrong one is
        // reported first and leaves the new texts in place.
        case AppPasswordDTX::ChangeMode:
            MatchThen(CurrentText, [this](bool matches) { OnMatchedInChangeMode(matches); });
            return;

        // In these modes row 2 holds the password to check, so it arrives in NewText although
        // nothing new is defined.
        default:
            MatchThen(NewText, [this](bool matches) { OnMatchedInDefaultMode(matches); });
            return;
    }
}

void AppPassword::OnMatchedInChangeMode(bool matches)
{
    if (!matches) {
        ShowPasswordError(WrongCurrentPasswordMessage());
        return;
    }
    if (NewText != RepeatText) {
        ShowPasswordError(_("The two passwords must be identical"));
        ClearNewPasswords();
        return;
    }
    Dtx.StoredPassword = NewText;
    // Tells the caller, who may have opened the prompt in another mode, that the password was
    // changed and not merely entered.
    Dtx.Mode = AppPasswordDTX::ChangeMode;
    if (Dtx.Database != nullptr) {
        Dtx.Database->SetApplicationPassword(NewText);
    }
    EndModal(wxID_OK);
}

void AppPassword::OnMatchedInDefaultMode(bool matches)
{
    // StoredPassword is left as the caller gave it; only defining or changing replaces it.
    if (matches) {
        EndModal(wxID_OK);
        return;
    }
    ShowPasswordError(WrongPasswordMessage());
    // Both are needed: ChangeValue sends no text event, so emptying the field alone would keep the
    // rejected text in NewText.
    NewText.clear();
    ActiveRow2->ChangeValue(wxEmptyString);
}

// Without Verify, next runs before this returns; with it, next runs later on the main thread.
// Callers must therefore put whatever depends on the verdict into next and do nothing after the
// call.
void AppPassword::MatchThen(const wxString& typed, std::function<void(bool)> next)
{
    if (!Dtx.Verify) {
        next(typed == Dtx.StoredPassword);
        return;
    }
    // The controls are held before the thread starts. The thread gets its own copies of Verify and
    // the typed text, so it reads neither from the dialog.
    ShowWorking(true);
    // The key derivation is slow on purpose: off the event loop, so that the
    // prompt repaints and the timers keep running meanwhile.
    Worker = std::thread([this, verify = Dtx.Verify, typed, next = std::move(next)]() mutable {
        bool matches = false;
        std::exception_ptr failure;
        // An exception leaving a thread function would terminate the program, so it is carried to
        // the main thread and thrown again there.
        try {
            matches = verify(typed);
        } catch (...) {
            failure = std::current_exception();
        }
        // The destructor joins this thread before the window's event queue
        // goes: the call is either delivered or dropped with the window.
        CallAfter([this, matches, failure, next = std::move(next)] {
            // Joined first, because IsWorking is true as long as the thread is joinable, even
            // after Verify has returned. Next may end the prompt or open the notice, and both
            // expect the work to be over.
            JoinWorker();
            ShowWorking(false);
            // Thrown only after the join and the release of the controls, so the prompt is not
            // left frozen by a failure.
            if (failure) {
                std::rethrow_exception(failure);
            }
            // If the prompt was ended meanwhile, the verdict is dropped: next could otherwise end
            // the same modal loop twice.
            if (IsModal()) {
                next(matches);
            }
        });
    });
}

void AppPassword::ShowWorking(bool working)
{
    if (working) {
        HeldWhileWorking.clear();
        // Show characters is held too, so the active fields cannot be swapped while the check
        // runs.
        for (wxWindow* control : std::initializer_list<wxWindow*>{
                 ActiveRow1, ActiveRow2, ActiveRow3, ChangePasswordButton, ShowCharactersBox,
                 OkButton, CancelButton}) {
            // Only controls that were enabled are remembered. A Change password button already
            // disabled by a click is skipped here and so is not enabled afterwards.
            if (control->IsEnabled()) {
                control->Disable();
                HeldWhileWorking.push_back(control);
            }
        }
        WorkingIndicator->Show();
        WorkingIndicator->Start();
        WorkingLabel->Show();
    } else {
        // The reverse of the start; focus is then set again because a disabled field cannot keep
        // it. It goes to the row of the password just judged: row 1 when changing, otherwise row
        // 2.
        WorkingIndicator->Stop();
        WorkingIndicator->Hide();
        WorkingLabel->Hide();
        for (wxWindow* control : HeldWhileWorking) {
            control->Enable();
        }
        HeldWhileWorking.clear();
        (CurrentMode == AppPasswordDTX::ChangeMode ? ActiveRow1 : ActiveRow2)->SetFocus();
    }
    FitToContent();
}

void AppPassword::JoinWorker()
{
    // False when no check was started or it was already joined, so the destructor, EndModal and
    // the posted call may each come here in any order.
    if (Worker.joinable()) {
        Worker.join();
    }
}

void AppPassword::EndModal(int retCode)
{
    // Ended by something else while working: the caller reads what Verify
    // writes as soon as the prompt returns, so Verify must be over.
    JoinWorker();
    // A verdict still in the queue at this point finds nothing to join and, since the dialog is no
    // longer modal, is not passed on.
    wxDialog::EndModal(retCode);
}

void AppPassword::OnCancel(wxCommandEvent& event)
{
    // A derivation cannot be interrupted: the prompt stays until it has ended.
    if (IsWorking()) {
        return;
    }
    // Leaves the actual cancelling to wxDialog.
    event.Skip();
}

void AppPassword::OnCloseWindow(wxCloseEvent& event)
{
    // A close that cannot be vetoed goes through even during a check; the destructor then waits
    // for the worker.
    if (IsWorking() && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void AppPassword::ShowPasswordError(const wxString& message)
{
    PasswordErrorDTX dtx;
    dtx.Font = Dtx.Font;
    dtx.ErrorText = message;
    PasswordError dialog(this);
    dialog.SetDTX(dtx);
    // Returns once the notice is dismissed, so callers clear fields and move the focus after the
    // user has read it.
    dialog.ShowModal();
}

// Empties only the new password and its repeat. When changing, the current password was accepted
// and stays typed. OK is disabled until text is entered again.
void AppPassword::ClearNewPasswords()
{
    OkButton->Disable();
    NewText.clear();
    RepeatText.clear();
    ActiveRow2->ChangeValue(wxEmptyString);
    ActiveRow3->ChangeValue(wxEmptyString);
    // Both are typed again, the first one first.
    ActiveRow2->SetFocus();
}

wxIMPLEMENT_DYNAMIC_CLASS(PasswordError, wxDialog);

wxBEGIN_EVENT_TABLE(PasswordError, wxDialog)
    EVT_BUTTON(PasswordError::ID_OK_BUTTON, PasswordError::OnPasswordErrorOk)
    EVT_CHAR_HOOK(PasswordError::OnCharHook)
wxEND_EVENT_TABLE();

PasswordError::PasswordError(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool PasswordError::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) {
        return false;
    }
    CreateControls();
    SetHelpPage(this, helppage::WrongPassword);
    Fit();
    CentreOnParent();
    // Refits when the drawn content needs more room, and recentres only when the size differs from
    // the one last centred. Without that comparison each draw would pull back a notice the user
    // has moved.
    AfterEachDraw(this, [this] {
        if (OutgrownAfterRemeasure(this)) {
            FitToContent();
        }
        if (GetSize() != CentredSize) {
            CentreOnParent();
            CentredSize = GetSize();
        }
    });
    return true;
}

void PasswordError::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    ErrorLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    ErrorLabel->SetForegroundColour(wxColour(255, 0, 0));
    top->Add(ErrorLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // This id is not wxID_OK, so the dialog's built-in OK handling does not apply and
    // OnPasswordErrorOk ends the modal loop.
    auto* ok = new wxButton(this, ID_OK_BUTTON, _("OK"));
    top->Add(ok, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// The steps depend on each other: text, font, wrapping by the width of that font's characters,
// then fitting and centring on the final size.
bool PasswordError::TransferDataToWindow()
{
    SetTitle(wxEmptyString);
    // The text goes in before the font so that fitting accounts for it.
    ErrorLabel->SetLabel(Dtx.ErrorText);
    if (Dtx.Font.IsOk()) {
        ApplyFontRecursively(this, Dtx.Font);
    }
    // A sentence or two: in lines of a readable width, in the font shown.
    ErrorLabel->Wrap(ErrorLabel->GetCharWidth() * 50);
    FitToContent();
    CentreOnParent();
    // Recorded so that the next draw does not centre the same size again.
    CentredSize = GetSize();
    return true;
}

void PasswordError::FitToContent()
{
    Fit();
    Layout();
}

void PasswordError::OnPasswordErrorOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

// The hook sees keys before the focused control does, so Escape works wherever the focus is.
void PasswordError::OnCharHook(wxKeyEvent& event)
{
    // There is no Cancel button for the toolkit to press on Escape.
    if (event.GetKeyCode() == WXK_ESCAPE && IsModal()) {
        // The prompt ignores the return code, so Escape and OK dismiss the notice alike.
        EndModal(wxID_CANCEL);
        return;
    }
    // Other keys must go on, or the button could not be pressed from the keyboard.
    event.Skip();
}
