/*
 * Merges the sites of a CSV or KeePass file into a data file. Execute locks and opens the data
 * file, reads the other file and tells by its signature which path to take. Both paths turn their
 * input into ImportRow values, unlock the data file, let PlanImport compare the rows with the
 * existing sites, and hand the plan to SavePlan, which writes it unless it is a dry run or changes
 * nothing. The summary is printed to standard error once saving has succeeded, and the exit code
 * tells whether the plan was clean.
 */
#include "ImportCommand.h"

#include "ApplyImport.h"

#include "Csv.h"
#include "ImportPlan.h"
#include "Kdbx.h"
#include "KeePassFile.h"
#include "PasswordReader.h"
#include "RegularFile.h"
#include "formats/CsvFormat.h"

#include <wx/filename.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <optional>
#include <iostream>

namespace {

// What to do about a header row no layout fits: the closest layout, what it
// lacks, and how to force it.
wxString UnknownHeaderMessage(const wxString& csvPath, const std::vector<wxString>& header)
{
    const ColumnMap closest = ClosestCsvFormat(header);
    // With no column in common, naming a closest layout would be arbitrary, so the message lists
    // the known ones instead.
    if (closest.Shared == 0) {
        return wxString::Format(
            "%s: the header row shares no column name with any known layout (%s); "
            "the first row must name the columns, see clavorium-cli import --help",
            csvPath, CsvFormatNames());
    }
    wxString missing;
    for (const wxString& column : closest.Missing) {
        // The separator goes before a name unless it is the first, so two missing columns read "a,
        // b".
        missing += (missing.empty() ? "" : ", ") + column;
    }
    return wxString::Format(
        "%s: the header row is of no known layout. It is closest to %s (%s), which also needs "
        "the columns: %s. Rename those columns in the header row, or give --format %s to read "
        "the file as %s (missing columns are read as empty).",
        csvPath, closest.Format->Program, closest.Format->Name, missing, closest.Format->Name,
        closest.Format->Name);
}

// Prints a count and then a line per row with its reason; an empty list prints nothing, not even a
// zero.
void PrintRows(const char* title, const std::vector<ImportPlan::RowNote>& rows, const char* unit)
{
    if (rows.empty()) {
        return;
    }
    std::cerr << title << ": " << rows.size() << '\n';
    for (const auto& row : rows) {
        std::cerr << "  " << unit << ' ' << row.Row << ": " << row.Reason << '\n';
    }
}

// What the plan did; rows are named "row" in a CSV file, "entry" in a KeePass file.
void PrintPlan(const ImportPlan& plan, std::size_t added, bool dryRun, const char* unit)
{
    // The number of added sites comes in as an argument because plan.Added has been emptied by the
    // time a saved plan is printed.
    std::cerr << "Added: " << added << '\n'
              << "Updated: " << plan.Updated.size() << '\n'
              << "Unchanged: " << plan.Unchanged.size() << '\n';
    if (!plan.SupersededRows.empty()) {
        std::cerr << "Replaced by a later " << unit
                  << " of the same name: " << plan.SupersededRows.size() << '\n';
        for (const auto& row : plan.SupersededRows) {
            std::cerr << "  " << unit << ' ' << row.Row << ": " << unit << ' ' << row.ByRow
                      << " was taken instead\n";
        }
    }
    PrintRows("Renamed", plan.RenamedRows, unit);
    PrintRows("Conflicts, left as they are", plan.ConflictRows, unit);
    PrintRows("Warnings", plan.WarnedRows, unit);
    if (plan.NotLogins != 0) {
        std::cerr << "Left out (not logins): " << plan.NotLogins << '\n';
    }
    if (plan.LoginIdsLeftOff != 0) {
        std::cerr << "The list of login ids is full: the login ids of " << plan.LoginIdsLeftOff
                  << " sites taken were not added to it\n";
    }
    // Unlike the lists above, this count is shown even when it is zero.
    std::cerr << "Skipped: " << plan.SkippedRows.size() << '\n';
    for (const auto& row : plan.SkippedRows) {
        std::cerr << "  " << unit << ' ' << row.Row << ": " << row.Reason << '\n';
    }
    if (dryRun) {
        std::cerr << "Dry run: the data file was not changed.\n";
    }
}

void PrintSummary(const ColumnMap& map, const ImportPlan& plan, std::size_t added,
                  std::size_t shortRows, bool dryRun)
{
    std::cerr << "Format: " << map.Format->Name << '\n';
    // Columns can be missing without stopping the import; they are listed because their fields
    // arrive empty, which would otherwise look like lost data.
    if (!map.Missing.empty()) {
        std::cerr << "Columns missing, read as empty:";
        for (const wxString& column : map.Missing) {
            std::cerr << ' ' << column.utf8_str();
        }
        std::cerr << '\n';
    }
    if (shortRows != 0) {
        std::cerr << "Rows shorter than the header, their missing last fields read as empty: "
                  << shortRows << '\n';
    }
    PrintPlan(plan, added, dryRun, "row");
}

}  // namespace

const char* ImportCommand::Description() const
{
    return "merge the sites of a CSV file (UTF-8, or UTF-16 with a byte order mark) into the "
           "data file; the layout is recognised by the column names of the header row: "
           "clavorium (our export), chrome (Chrome, Edge, Brave), firefox, bitwarden, keepassxc, "
           "keepass (KeePass 2), lastpass, 1password (1Password 8), apple (Apple Passwords, "
           "Safari), protonpass, dashlane, nordpass. A site whose name (ignoring case) is new is "
           "added; another login id at a known name becomes \"name (login id)\"; a site already "
           "there is replaced only by a row with a later time stamp, and a row without one never "
           "replaces a different site (it is a conflict) unless --prefer-import is given; fields "
           "without a column of their own go to the additional data as \"label: value\" lines. "
           "The summary goes to standard error: rows skipped, renamed or in conflict are named by "
           "number, with exit code 3. A KeePass file (.kdbx, KDBX 3.1 or 4, recognised by its "
           "signature) is read under its own password, asked first, and --key-file: each entry "
           "becomes a site under the same rules, its other fields and one-time code in the "
           "additional data; the recycle bin is left out and attachments are named, not "
           "imported";
}

const char* ImportCommand::Example() const
{
    return "clavorium-cli import Clavorium.ini passwords.csv --dry-run";
}

void ImportCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddOption("f", "format",
                     "auto (the default: recognised by the header row's column names), clavorium, "
                     "chrome, firefox, bitwarden, keepassxc, keepass, lastpass, 1password, apple, "
                     "protonpass, dashlane or nordpass");
    parser.AddSwitch("p", "prefer-import",
                     "rows without a time stamp replace a different site of the same name and "
                     "login id (by default they are reported as conflicts and left alone)");
    parser.AddSwitch("n", "dry-run", "report what the import would do and write nothing");
    parser.AddOption("k", "key-file",
                     "the key file of a KeePass file (with its password, or alone when the "
                     "password asked is left empty)");
    parser.AddParam("DATAFILE");
    // The order of the two parameters is fixed: Execute takes the first as the file to change and
    // the second as the file to read.
    parser.AddParam("CSVFILE|KDBXFILE");
}

int ImportCommand::Execute(const wxCmdLineParser& arguments)
{
    wxString formatName = "auto";
    arguments.Found("format", &formatName);
    const CsvFormat* format = nullptr;
    // A null format stands for "auto" from here on. A misspelt name is refused before any file is
    // opened or locked.
    if (formatName != "auto") {
        format = FindCsvFormat(formatName);
        if (format == nullptr) {
            Error("unknown import format; use auto, " + CsvFormatNames());
            return Exit::Usage;
        }
    }
    const bool dryRun = arguments.Found("dry-run");
    ImportOptions options;
    options.PreferImport = arguments.Found("prefer-import");
    const wxString dataPath = arguments.GetParam(0);
    const wxString csvPath = arguments.GetParam(1);

    // The data file is opened and locked first, for a dry run too, so the sites compared with the
    // rows cannot be changed by the program in the meantime.
    if (!OpenForWriting(dataPath, "import")) {
        return Exit::FileProblem;
    }

    FileBytes csv = ReadRegularFile(csvPath);
    if (!csv.Ok()) {
        Error(wxString::Format("%s: %s", csvPath, csv.Problem));
        return Exit::FileProblem;
    }
    // By its signature, whatever its name.
    if (Kdbx::LooksLikeKdbx(std::string_view(csv.Bytes.data(), csv.Bytes.size()))) {
        wxString keyFile;
        // The key file stays an empty string when the option is absent, which ImportKeePass takes
        // as none given. The --format value has no part in this path.
        arguments.Found("key-file", &keyFile);
        return ImportKeePass(csvPath, csv.Bytes, keyFile, options, dryRun);
    }
    // The bytes are moved out here and csv.Bytes must not be used afterwards, so the KeePass test
    // has to come before this.
    CsvText text = CsvTextFromBytes(std::move(csv.Bytes));
    if (!text.Problem.empty()) {
        Error(wxString::Format("%s: %s", csvPath, text.Problem));
        return Exit::FileProblem;
    }
    CsvReader reader(text.Text);
    CsvRecord record;
    // The first record is the header. Reading it here leaves the reader at the first data row,
    // where ReadRows carries on.
    if (!reader.Next(record)) {
        Error(wxString::Format("%s: there is no header row", csvPath));
        return Exit::FileProblem;
    }
    const std::vector<wxString> header = Decoded(record.Fields);
    std::optional<ColumnMap> map;
    if (format == nullptr) {
        // Detection may find no layout, while a format named by the user is taken at its word as
        // long as one of its columns is there.
        map = DetectCsvFormat(header);
        if (!map) {
            Error(UnknownHeaderMessage(csvPath, header));
            return Exit::FileProblem;
        }
    } else {
        map = MapColumns(*format, header);
        // A single shared column is enough for a forced format. With none, the file is most likely
        // of another layout and its rows would come out empty.
        if (map->Shared == 0) {
            Error(wxString::Format("%s: the header row has none of the columns of %s: %s", csvPath,
                                   format->Name, HeaderText(*format)));
            return Exit::FileProblem;
        }
    }

    // The rows are read while the key is derived: the two take about as long.
    std::size_t shortRows = 0;
    // The worker uses reader, map and shortRows by reference, so they must not be touched here
    // before get() returns. They are declared before the future, which is therefore destroyed
    // first; a future from std::async waits for its thread then, so they also outlive the worker
    // on an early return.
    std::future<std::vector<ImportRow>> reading =
        std::async(std::launch::async,
                   [&reader, &map, &shortRows, stamp = FormatText::LocalStamp(std::time(nullptr))] {
                       return ReadRows(reader, *map, stamp, shortRows);
                   });
    // Unlock runs on this thread because it may ask for a password. If it refuses, the return
    // still waits for the reading to end.
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    // get() waits for the worker and passes on an exception thrown in it. After it, shortRows and
    // the reader's state are final.
    std::vector<ImportRow> rows = reading.get();
    // A quote left open takes in the text after it, later rows included, as one field. The whole
    // import is refused, since the rows after that point cannot be told apart.
    if (reader.Unterminated()) {
        Error(
            wxString::Format("%s: a quoted field opened in row %zu is never closed; nothing was "
                             "imported",
                             csvPath, reader.UnterminatedRow()));
        return Exit::FileProblem;
    }

    PlainBytes().swap(text.Text);  // the rows hold what is needed now
    ImportPlan plan = PlanImport(File().Sites, File().Header.LoginIds, std::move(rows), options);
    // Counted now, because SavePlan empties plan.Added once the sites are in the database.
    const std::size_t added = plan.Added.size();
    if (const int failed = SavePlan(plan, dryRun); failed != Exit::Success) {
        return failed;
    }
    PrintSummary(*map, plan, added, shortRows, dryRun);
    // A run that saved its changes can still end with RowsSkipped, so that exit code does not mean
    // the data file was left alone.
    return plan.Clean() ? Exit::Success : Exit::RowsSkipped;
}

// Writes the plan to the data file, or does nothing and reports success when there is nothing to
// write. It leaves plan.Added empty after a save, so callers take its size beforehand; the other
// lists stay for the summary.
int ImportCommand::SavePlan(ImportPlan& plan, bool dryRun)
{
    // Without changes the file is not rewritten, so importing the same rows again leaves it
    // untouched.
    if (dryRun || !plan.ChangesSomething()) {
        return Exit::Success;
    }
    // In the file's own layout: a sealed file stays sealed.
    const SaveOutcome outcome = Save([&plan](WorkingDatabase& db) {
        for (const auto& id : plan.NewLoginIds) {
            db.AddLoginId(id);
        }
        // New sites go in with one call, and the loop after it reads the same list for their
        // history, so the list can be released only after that loop.
        db.InsertNewSites(plan.Added);
        for (const auto& site : plan.Added) {
            AddBroughtHistory(db, site);
        }
        // In the database now: not held a second time while the file is written.
        std::vector<SiteRecord>().swap(plan.Added);
        // The updated sites replace records that exist already, and stay in the plan because the
        // summary counts them.
        for (const auto& site : plan.Updated) {
            db.OverwriteSite(site);
            AddBroughtHistory(db, site);
        }
    });
    if (!outcome.Written()) {
        Error(wxString::Format(
            "%s: the data file was not changed: %s", Path,
            outcome.Failed() ? outcome.Reason : wxString("it has no application password")));
        return Exit::FileProblem;
    }
    return Exit::Success;
}

// Does for a KeePass file what the rest of Execute does for CSV. The data file is already open and
// locked but not yet unlocked, so two passwords are asked: the KeePass file's first, then the
// application password. A wrong first one ends the command before the second is asked.
int ImportCommand::ImportKeePass(const wxString& path, const PlainBytes& file,
                                 const wxString& keyFilePath, const ImportOptions& options,
                                 bool dryRun)
{
    Kdbx::Credentials credentials;
    if (!keyFilePath.empty()) {
        // At most 1 << 20 bytes, 1048576, are accepted, so a large file named by mistake is
        // refused.
        FileBytes key = ReadRegularFile(keyFilePath, std::size_t{1} << 20);
        if (!key.Ok()) {
            Error(wxString::Format("%s: %s", keyFilePath, key.Problem));
            return Exit::FileProblem;
        }
        credentials.KeyFile = SecretBytes(std::string_view(key.Bytes.data(), key.Bytes.size()));
    }
    const PasswordInput input = ReadPassword("Password of the KeePass file: ");
    if (input.Outcome == PasswordInput::Status::NotUtf8) {
        Error("The password is not valid UTF-8.");
        return Exit::PasswordError;
    }
    // An empty password with a key file: the key file alone, as KeePassXC makes it.
    if (!input.Password.empty() || keyFilePath.empty()) {
        credentials.Password = Utf8Secret(input.Password);
    }
    Kdbx::ReadResult read = Kdbx::Read(std::string_view(file.data(), file.size()), credentials);
    if (read.Outcome != Kdbx::Problem::None) {
        Error(wxString::Format("%s: %s", path, wxString::FromUTF8(read.Message)));
        // A wrong key gets the exit code of a wrong password, so a script can tell it from a
        // damaged or unsupported file.
        return read.Outcome == Kdbx::Problem::WrongKey ? Exit::PasswordError : Exit::FileProblem;
    }
    std::vector<std::pair<std::size_t, wxString>> attachments;
    for (std::size_t i = 0; i < read.Content.Entries.size(); ++i) {
        for (const PlainBytes& name : read.Content.Entries[i].Attachments) {
            // Entries are numbered from 1 for the reader: an attachment of Entries[0] is listed
            // under "entry 1".
            attachments.emplace_back(i + 1, wxString::FromUTF8(name.data(), name.size()));
        }
    }
    const Kdbx::Database& content = read.Content;
    // This count and the version numbers are copied out before the content is turned into rows,
    // and are printed after the save.
    const std::size_t recycled = content.RecycledEntries;
    const int major = content.MajorVersion;
    const int minor = content.MinorVersion;
    std::vector<ImportRow> rows =
        KeePassRows(read.Content, FormatText::LocalStamp(std::time(nullptr)));

    // The rows are complete by now; unlike the CSV path, nothing runs beside the password prompt.
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    ImportPlan plan = PlanImport(File().Sites, File().Header.LoginIds, std::move(rows), options);
    // Taken before SavePlan for the same reason as in Execute: the list is empty after a save.
    const std::size_t added = plan.Added.size();
    if (const int failed = SavePlan(plan, dryRun); failed != Exit::Success) {
        return failed;
    }
    std::cerr << "Format: KeePass (KDBX " << major << '.' << minor << ")\n";
    if (recycled != 0) {
        std::cerr << "In the recycle bin, left out: " << recycled << '\n';
    }
    // Attachments are listed by name because they stay behind in the KeePass file; they do not
    // enter the plan and so do not affect the exit code.
    if (!attachments.empty()) {
        std::cerr << "Attachments, not imported: " << attachments.size() << '\n';
        for (const auto& [entry, name] : attachments) {
            std::cerr << "  entry " << entry << ": " << name.utf8_str() << '\n';
        }
    }
    PrintPlan(plan, added, dryRun, "entry");
    return plan.Clean() ? Exit::Success : Exit::RowsSkipped;
}
