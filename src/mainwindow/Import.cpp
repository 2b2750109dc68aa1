// The import of another password manager's export, or of a KeePass file, into
// the working database: the file is written at the next save, as after any edit.
#include "Clavorium.h"

#include "AppPassword.h"
#include "ApplyImport.h"
#include "CsvImport.h"
#include "HelpPages.h"
#include "ImportPreview.h"
#include "Kdbx.h"
#include "KeePassFile.h"
#include "RegularFile.h"
#include "SiteListView.h"
#include "UiHelpers.h"
#include "WipeString.h"
#include "WorkingWindow.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <future>

namespace {

// Below this many sites the import is over before a gauge would be drawn.
constexpr std::size_t LongImport = 2000;
// A key file is small; anything larger is not one.
constexpr std::size_t MostKeyFileBytes = std::size_t{1} << 20;

// Words the refusal of a CSV file for the user. The switch has no default, so a compiler that
// checks enum switches can point at a refusal added without a case here.
wxString CsvRefusal(const CsvImport& read, const wxString& name)
{
    switch (read.Refused) {
        case CsvImport::Refusal::NotText:
            return wxString::Format(_("%s cannot be imported: %s."), name,
                                    wxString::FromUTF8(read.Problem));
        case CsvImport::Refusal::NoHeader:
            return wxString::Format(_("%s is empty: a CSV export starts with a row naming its "
                                      "columns."),
                                    name);
        case CsvImport::Refusal::UnknownHeader: {
            if (read.Closest == nullptr) {
                return wxString::Format(
                    _("The first row of %s names none of the columns of the layouts this program "
                      "reads. Import the CSV file exported by the password manager as it is; "
                      "the help's page \"Importing\" says how to export from each."),
                    name);
            }
            wxString missing;
            for (const wxString& column : read.Missing) {
                missing += (missing.empty() ? "" : ", ") + column;
            }
            return wxString::Format(_("The first row of %s is of no layout this program reads. "
                                      "It is closest to the export of %s, which also has the "
                                      "columns: %s."),
                                    name, wxString::FromUTF8(read.Closest->Program), missing);
        }
        case CsvImport::Refusal::Unterminated:
            return wxString::Format(_("In %s, a quoted field opened in row %lu is never closed: "
                                      "nothing was imported."),
                                    name, static_cast<unsigned long>(read.UnterminatedRow));
        case CsvImport::Refusal::None:
            break;
    }
    return wxString();
}

// Wipes the passwords of the sites to be written, once they are written or the user has declined
// them. The records themselves stay, so the plan can still be counted for the summary.
void WipePasswords(ImportPlan& plan)
{
    // Pointers, because a braced list of the vectors themselves would hold copies, and the wipe
    // would miss the plan's own strings.
    for (auto* sites : {&plan.Added, &plan.Updated}) {
        for (SiteRecord& site : *sites) {
            WipeString(site.UserPassword);
        }
    }
}

}  // namespace

// Puts a function in place of the file dialog, for the export and for a KeePass key file; an empty
// one brings the dialog back.
void Clavorium::UseImportFileChooser(ImportFileChooser chooser)
{
    ChooseImportFile = std::move(chooser);
}

std::optional<wxString> Clavorium::ChooseFileToImport(const wxString& title,
                                                      const wxString& wildcard)
{
    if (ChooseImportFile) {
        return ChooseImportFile(title, wildcard);
    }
    wxFileDialog dialog(this, title, wxEmptyString, wxEmptyString, wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    SetHelpPage(&dialog, helppage::ImportPreview);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return dialog.GetPath();
}

// The countdown is paused and restarted here, around the whole import, so that each early return
// in ImportChosenFile still reaches the restart.
void Clavorium::OnImportClick(wxCommandEvent&)
{
    PauseShutdownCountdown();
    CancelPendingCopy();
    ImportChosenFile();
    RestartShutdownCountdown();
}

// Reads the file into rows, plans them against the database, shows the plan, applies it, then
// refreshes the list and the title. The sites are written only after the preview is confirmed, so
// a return before that leaves them as they were.
void Clavorium::ImportChosenFile()
{
    const std::optional<wxString> path = ChooseFileToImport(
        _("Import"), _("CSV exports and KeePass files (*.csv, *.kdbx)|*.csv;*.CSV;*.kdbx;*.KDBX|"
                       "All files|*"));
    if (!path) {
        return;
    }
    const wxString name = wxFileName(*path).GetFullName();
    FileBytes file = ReadRegularFile(*path);
    if (!file.Ok()) {
        ShowMessage(this, wxString::Format(_("%s cannot be read: %s."), name,
                                           wxString::FromUTF8(file.Problem)));
        return;
    }

    const wxString stamp = CurrentTimeStamp();
    ImportSource source;
    std::vector<ImportRow> rows;
    // By its signature, whatever its name.
    if (Kdbx::LooksLikeKdbx(std::string_view(file.Bytes.data(), file.Bytes.size()))) {
        if (!ReadKeePassFile(name, file.Bytes, stamp, source, rows)) {
            return;
        }
        // Swapped with an empty temporary, which takes the bytes with it at the end of the
        // statement; else the raw file would stay in memory beside its rows until the import
        // ended.
        PlainBytes().swap(file.Bytes);
    } else {
        std::optional<CsvImport> read;
        // The bytes are moved into the reader. The lines below dereference read without a test,
        // relying on the lambda having run before this call returns.
        RunWhileWorking(this, _("Reading the file..."),
                        [&] { read = ReadCsvImport(std::move(file.Bytes), stamp); });
        if (!read->Ok()) {
            ShowMessage(this, CsvRefusal(*read, name));
            return;
        }
        source.Format = wxString::FromUTF8(read->Format->Program);
        source.ShortRows = read->ShortRows;
        rows = std::move(read->Rows);
    }

    ImportPlan plan;
    try {
        // Both database reads can throw, hence the try; nothing has been written yet. The rows are
        // moved away and are not to be used afterwards.
        plan =
            PlanImport(Run.Database().SitesForSaving(), Run.Database().LoginIds(), std::move(rows));
    } catch (const wxSQLite3Exception&) {
        ReportUpdateFailure();
        return;
    }
    if (!plan.ChangesSomething()) {
        ShowMessage(this, _("Nothing to import: every site of the file is here already, or was "
                            "skipped.") +
                              "\n\n" + ImportCountsText(source, plan));
        return;
    }

    ImportPreviewDTX preview;
    preview.Font = GetFont();
    preview.Counts = ImportCountsText(source, plan);
    preview.Details = ImportDetailsText(source, plan);
    ImportPreview window(this);
    window.SetDTX(preview);
    if (window.ShowModal() != wxID_OK) {
        WipePasswords(plan);
        return;
    }

    const ImportEnd end = ApplyImportPlan(plan);
    // Wiped before the result is looked at, so that failure, cancelling and success all pass here.
    // The summary needs only the sizes of the lists, which the wipe leaves alone.
    WipePasswords(plan);
    if (end == ImportEnd::Failed) {
        ReportUpdateFailure();
        return;
    }
    if (end == ImportEnd::Cancelled) {
        ShowMessage(this, _("The import was cancelled: nothing was changed."));
        return;
    }
    try {
        KnownLoginIds = Run.Database().LoginIds();
    } catch (const wxSQLite3Exception&) {
        // The ids offered for reuse stay as they were until the next start.
    }
    // Reached also when the ids above could not be read: the import has been applied, so the list
    // and the title must follow it.
    RefillSiteList();
    UpdateTitle();
    ShowMessage(this, ImportSummaryText(source, plan));
}

// Asks how the KeePass file is locked, opens it behind a password prompt and fills source and
// rows. False means stop: the user cancelled, or a message has already said what was wrong, so the
// caller adds none.
bool Clavorium::ReadKeePassFile(const wxString& name, const PlainBytes& file, const wxString& stamp,
                                ImportSource& source, std::vector<ImportRow>& rows)
{
    wxMessageDialog question(this,
                             _("Does this KeePass file open with its password alone, or with a "
                               "key file as well?"),
                             _("Import"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
    question.SetYesNoCancelLabels(_("&Password alone"), _("&Key file as well..."), _("&Cancel"));
    std::optional<SecretBytes> keyFile;
    // The relabelled buttons keep their ids: Yes is the password alone, No a key file as well, and
    // Cancel falls to the default.
    switch (question.ShowModal()) {
        case wxID_YES:
            break;
        case wxID_NO: {
            const std::optional<wxString> keyPath =
                ChooseFileToImport(_("Key file of the KeePass file"), _("All files|*"));
            if (!keyPath) {
                return false;
            }
            FileBytes key = ReadRegularFile(*keyPath, MostKeyFileBytes);
            if (!key.Ok()) {
                ShowMessage(this, wxString::Format(_("%s cannot be read: %s."),
                                                   wxFileName(*keyPath).GetFullName(),
                                                   wxString::FromUTF8(key.Problem)));
                return false;
            }
            keyFile = SecretBytes(std::string_view(key.Bytes.data(), key.Bytes.size()));
            break;
        }
        default:
            return false;
    }

    std::optional<Kdbx::ReadResult> read;
    AppPasswordDTX dtx;
    dtx.Font = GetFont();
    dtx.Mode = AppPasswordDTX::ReferenceMode;
    dtx.Title = _("Password of the KeePass file");
    dtx.WorkingText = _("Opening the KeePass file...");
    // Runs on the prompt's worker: the key derivation may take long. It reads
    // only file and keyFile, which nothing else touches meanwhile.
    dtx.Verify = [&](const wxString& typed) {
        Kdbx::Credentials credentials;
        if (keyFile) {
            // Copied for each try: after a wrong password the next call needs keyFile whole.
            credentials.KeyFile = SecretBytes(keyFile->View());
        }
        // An empty password with a key file: the key file alone, as KeePassXC makes it.
        if (!typed.empty() || !keyFile) {
            // Without a key file even an empty password is set, so the file is tried with a
            // password of no characters rather than with no credentials.
            credentials.Password = Utf8Secret(typed);
        }
        Kdbx::ReadResult result =
            Kdbx::Read(std::string_view(file.data(), file.size()), credentials);
        // Only a wrong key counts as a failed try. Other problems also return true, since typing
        // another password would not help; their message is shown after the prompt.
        if (result.Outcome == Kdbx::Problem::WrongKey) {
            return false;
        }
        read = std::move(result);
        return true;
    };
    AppPassword prompt(this, AppPassword::ID, dtx.Title, wxDefaultPosition, wxSize(400, 300));
    prompt.SetDTX(dtx);
    // OK alone is not enough: read is set only by a Verify that returned true, and it is
    // dereferenced below.
    if (prompt.ShowModal() != wxID_OK || !read) {
        return false;
    }
    if (read->Outcome != Kdbx::Problem::None) {
        ShowMessage(this, wxString::Format(_("%s cannot be imported: %s."), name,
                                           wxString::FromUTF8(read->Message)));
        return false;
    }
    const Kdbx::Database& content = read->Content;
    source.KeePass = true;
    source.Format =
        wxString::Format("KeePass (KDBX %d.%d)", content.MajorVersion, content.MinorVersion);
    source.Recycled = content.RecycledEntries;
    for (std::size_t i = 0; i < content.Entries.size(); ++i) {
        for (const PlainBytes& attachment : content.Entries[i].Attachments) {
            // Entries are numbered from one for the user: an attachment of Entries[0] is listed
            // under entry 1.
            source.Attachments.emplace_back(
                i + 1, wxString::FromUTF8(attachment.data(), attachment.size()));
        }
    }
    rows = KeePassRows(read->Content, stamp);
    return true;
}

// Writes the plan and sorts its outcome: the bool from ApplyImport tells applied from cancelled,
// and a database exception means failed.
Clavorium::ImportEnd Clavorium::ApplyImportPlan(const ImportPlan& plan)
{
    // Only sites to be written count: 1500 added and 499 replaced make 1999 and run right here,
    // while one more goes to the worker.
    const std::size_t total = plan.Added.size() + plan.Updated.size();
    try {
        if (total < LongImport) {
            return ApplyImport(Run.Database(), plan) ? ImportEnd::Applied : ImportEnd::Cancelled;
        }
        // On a worker, under a modal window: the merge of another computer's
        // file and the red box leave the database alone while one is open.
        std::future<bool> work;
        // The window is made before the work starts, because the worker uses its Done and Stop.
        // Until work is assigned it has no shared state, and wait_for on such a future is
        // undefined, hence valid() first. Waiting zero seconds only asks, without blocking the
        // window.
        ImportProgress progress(this, total, [&work] {
            return work.valid() &&
                   work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        work = std::async(std::launch::async, [this, &plan, &progress] {
            return ApplyImport(Run.Database(), plan, [&progress](std::size_t done, std::size_t) {
                progress.Done = done;
                return !progress.Stop;
            });
        });
        progress.ShowModal();
        // The worker's answer decides, not the code the window closed with, so a Cancel pressed
        // too late does not hide an import that went through. get() also rethrows the worker's
        // exception here, inside the try.
        return work.get() ? ImportEnd::Applied : ImportEnd::Cancelled;
    } catch (const wxSQLite3Exception&) {
        return ImportEnd::Failed;
    }
}
