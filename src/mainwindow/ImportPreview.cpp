/*
 * Words an import plan for the user and shows the two modal windows around its application. The
 * texts are built from the plan and its source alone; the preview gets them ready-made through its
 * DTX and decides nothing but OK or Cancel. The progress window shares two values with the worker:
 * Done, which the worker sets, and Stop, which the window sets. A timer on the window's side reads
 * Done and ends the window once the worker has finished, so cancelling is a request and not an
 * immediate close.
 */
#include "ImportPreview.h"

#include "HelpPages.h"
#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The format must hold one %lu. The cast makes the argument fit it where size_t is wider than
// unsigned long, as on 64-bit Windows.
wxString Count(const wxString& format, std::size_t n)
{
    return wxString::Format(format, static_cast<unsigned long>(n));
}

// The line break goes before a line, not after it, so the text neither starts nor ends with one:
// "a" and then "b" give "a\nb".
void AddLine(wxString& text, const wxString& line)
{
    text += (text.empty() ? "" : "\n") + line;
}

// Lists the sites under a heading with their number; an empty list leaves no heading. Only the
// site's name is shown, no other field of the record.
void AddNames(wxString& text, const wxString& title, const std::vector<SiteRecord>& sites)
{
    if (sites.empty()) {
        return;
    }
    AddLine(text, Count(title, sites.size()));
    for (const SiteRecord& site : sites) {
        AddLine(text, "  " + site.WebSite);
    }
}

void AddRows(wxString& text, const wxString& title, const std::vector<ImportPlan::RowNote>& rows,
             const wxString& unit)
{
    if (rows.empty()) {
        return;
    }
    AddLine(text, Count(title, rows.size()));
    for (const auto& row : rows) {
        // The reason names a column, never its content.
        AddLine(text, wxString::Format("  %s %lu: %s", unit, static_cast<unsigned long>(row.Row),
                                       wxString::FromUTF8(row.Reason)));
    }
}

// Rows that were renamed or taken with a warning are not counted, as they are imported. With 3
// skipped, 1 conflicting, 2 superseded, 4 not logins and 5 recycled the result is 15. The counts
// before and the summary after the import both use it, so the two agree.
std::size_t SkippedCount(const ImportSource& source, const ImportPlan& plan)
{
    return plan.SkippedRows.size() + plan.ConflictRows.size() + plan.SupersededRows.size() +
           plan.NotLogins + source.Recycled;
}

wxString Unit(const ImportSource& source)
{
    return source.KeePass ? _("entry") : _("row");
}

}  // namespace

wxString ImportCountsText(const ImportSource& source, const ImportPlan& plan)
{
    wxString text = wxString::Format(_("Format: %s"), source.Format);
    AddLine(text, Count(_("To be added: %lu"), plan.Added.size()));
    AddLine(text, Count(_("To be replaced by a later copy: %lu"), plan.Updated.size()));
    AddLine(text, Count(_("Already there: %lu"), plan.Unchanged.size()));
    AddLine(text, Count(_("Skipped: %lu"), SkippedCount(source, plan)));
    return text;
}

wxString ImportDetailsText(const ImportSource& source, const ImportPlan& plan)
{
    const wxString unit = Unit(source);
    wxString text;
    AddNames(text, _("To be added (%lu):"), plan.Added);
    AddNames(text, _("To be replaced by a later copy (%lu):"), plan.Updated);
    AddRows(text, _("Renamed, another login id at a known name (%lu):"), plan.RenamedRows, unit);
    AddRows(text, _("Without a date and different from the site kept: left as it is (%lu):"),
            plan.ConflictRows, unit);
    AddRows(text, _("Skipped (%lu):"), plan.SkippedRows, unit);
    // Written out here instead of through AddRows, because these lines show the row number without
    // a reason.
    if (!plan.SupersededRows.empty()) {
        AddLine(text, Count(_("Older copies of an account taken from a later one (%lu):"),
                            plan.SupersededRows.size()));
        for (const auto& row : plan.SupersededRows) {
            AddLine(text, wxString::Format("  %s %lu", unit, static_cast<unsigned long>(row.Row)));
        }
    }
    AddRows(text, _("Taken, but not quite as they were (%lu):"), plan.WarnedRows, unit);
    if (plan.NotLogins != 0) {
        AddLine(text, Count(_("Left out, not logins: %lu"), plan.NotLogins));
    }
    if (source.ShortRows != 0) {
        AddLine(text, Count(_("Rows shorter than the header, their last fields read as empty: %lu"),
                            source.ShortRows));
    }
    if (source.Recycled != 0) {
        AddLine(text, Count(_("In the recycle bin, left out: %lu"), source.Recycled));
    }
    if (!source.Attachments.empty()) {
        AddLine(text, Count(_("Attachments, not imported (%lu):"), source.Attachments.size()));
        for (const auto& [entry, name] : source.Attachments) {
            AddLine(text, wxString::Format("  %s %lu: %s", unit, static_cast<unsigned long>(entry),
                                           name));
        }
    }
    return text;
}

wxString ImportSummaryText(const ImportSource& source, const ImportPlan& plan)
{
    wxString text = wxString::Format(_("Imported from %s."), source.Format);
    AddLine(text, Count(_("Added: %lu"), plan.Added.size()));
    AddLine(text, Count(_("Replaced: %lu"), plan.Updated.size()));
    AddLine(text, Count(_("Already there: %lu"), plan.Unchanged.size()));
    AddLine(text, Count(_("Skipped: %lu"), SkippedCount(source, plan)));
    text += "\n\n";
    text += _("The changes are written to the data file at the next save, as any change is.");
    if (!source.KeePass) {
        text += "\n\n";
        text += _("The CSV file holds every password in the clear: delete it now.");
    }
    return text;
}

ImportPreview::ImportPreview(wxWindow* parent)
{
    // Keeps command events of this dialog, such as button clicks, from travelling on to the parent
    // window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, ID, _("Import"), wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    SetHelpPage(this, helppage::ImportPreview);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    Counts = new wxStaticText(this, ID_COUNTS, wxEmptyString);
    top->Add(Counts, 0, wxALL, 10);
    auto* detailsLabel = new wxStaticText(this, wxID_STATIC, _("&Sites and rows concerned:"));
    top->Add(detailsLabel, 0, wxLEFT | wxRIGHT, 10);
    Details = new wxTextCtrl(this, ID_DETAILS, wxEmptyString, wxDefaultPosition, wxSize(420, 220),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    NameAfterLabel(Details, detailsLabel);
    top->Add(Details, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* import = new wxButton(this, wxID_OK, _("&Import"));
    import->SetDefault();
    buttons->AddButton(import);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
}

// wxWidgets calls this as the dialog is initialised for showing, so SetDTX has to come before
// ShowModal. The font is applied before Fit, since it changes the sizes that Fit measures.
bool ImportPreview::TransferDataToWindow()
{
    Counts->SetLabel(Dtx.Counts);
    Details->SetValue(Dtx.Details);
    Details->SetInsertionPoint(0);
    if (Dtx.Font.IsOk()) {
        ApplyFontRecursively(this, Dtx.Font);
    }
    Fit();
    Layout();
    CentreOnParent();
    // Else the focus could start in the details, the first control that takes it, and not on the
    // default button.
    FindWindow(wxID_OK)->SetFocus();
    return true;
}

// Total is kept at 1 or more because OnPoll divides by it.
ImportProgress::ImportProgress(wxWindow* parent, std::size_t total, std::function<bool()> finished)
    : Finished(std::move(finished)), Total(std::max<std::size_t>(total, 1))
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, ID, _("Import"), wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxCLOSE_BOX);
    SetHelpPage(this, helppage::ImportPreview);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* label = new wxStaticText(this, wxID_STATIC, _("Importing the sites..."));
    top->Add(label, 0, wxALL, 10);
    // The gauge counts in thousandths: its range is an int.
    Gauge = new wxGauge(this, ID_GAUGE, 1000, wxDefaultPosition, wxSize(300, -1));
    NameAfterLabel(Gauge, label);
    top->Add(Gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    CancelButton = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    top->Add(CancelButton, 0, wxALIGN_RIGHT | wxALL, 10);
    if (parent != nullptr) {
        ApplyFontRecursively(this, parent->GetFont());
    }
    Fit();
    CentreOnParent();
    Bind(wxEVT_BUTTON, &ImportProgress::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &ImportProgress::OnCloseWindow, this);
    // SetOwner comes before Bind: it gives the timer its id, which GetId then passes on, so OnPoll
    // hears this timer only.
    Poll.SetOwner(this);
    Bind(wxEVT_TIMER, &ImportProgress::OnPoll, this, Poll.GetId());
    Poll.Start(50);
}

void ImportProgress::OnPoll(wxTimerEvent&)
{
    // Multiplied before dividing, as whole numbers would lose the fraction: 500 of 2000 gives 500
    // * 1000 / 2000 = 250. The minimum keeps the value within the gauge's 1000.
    Gauge->SetValue(static_cast<int>(std::min<std::size_t>(Done.load(), Total) * 1000 / Total));
    // EndModal is valid only while the modal loop runs. If the work is over before that, the timer
    // goes on and a later tick closes the window.
    if (Finished() && IsModal()) {
        Poll.Stop();
        EndModal(Stop ? wxID_CANCEL : wxID_OK);
    }
}

// The worker stops at its next batch; the window waits for it.
void ImportProgress::OnCancel(wxCommandEvent&)
{
    Stop = true;
    CancelButton->Disable();
}

// Handled like Cancel. The event is not skipped, so the default handling does not close the window
// while the worker still uses its members.
void ImportProgress::OnCloseWindow(wxCloseEvent&)
{
    Stop = true;
    CancelButton->Disable();
}
