#include "ImportCommand.h"

#include "Csv.h"
#include "DataFolderLock.h"
#include "ImportPlan.h"
#include "RegularFile.h"
#include "formats/CsvFormat.h"

#include <wx/filename.h>

#include <ctime>
#include <iostream>

namespace {

std::vector<wxString> Decoded(const std::vector<std::string>& fields, bool& valid)
{
    std::vector<wxString> decoded;
    decoded.reserve(fields.size());
    valid = true;
    for (const auto& field : fields) {
        decoded.push_back(wxString::FromUTF8(field.data(), field.size()));
        valid = valid && (field.empty() || !decoded.back().empty());
    }
    return decoded;
}

wxString ExpectedHeaders()
{
    wxString text;
    for (const CsvFormat* format : CsvFormats()) {
        text += wxString::Format("\n  %s: %s", format->Name, HeaderText(*format));
    }
    return text;
}

// The data rows of the CSV, each made a site or given the reason it is not.
std::vector<ImportRow> ReadRows(CsvReader& reader, const CsvFormat& format,
                                const wxString& importStamp)
{
    std::vector<ImportRow> rows;
    CsvRecord record;
    while (reader.Next(record)) {
        bool valid = true;
        const std::vector<wxString> fields = Decoded(record.Fields, valid);
        ImportRow row;
        row.Row = record.Row;
        if (!record.Problem.empty()) {
            row.Problem = record.Problem;
        } else if (!valid) {
            row.Problem = "the row is not valid UTF-8";
        } else if (fields.size() != format.Columns.size()) {
            row.Problem = wxString::Format("the row has %zu fields, the header %zu", fields.size(),
                                           format.Columns.size())
                              .ToStdString();
        } else {
            row = MakeImportRow(record.Row, format.Read(fields), importStamp);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void PrintSummary(const CsvFormat& format, const ImportPlan& plan, bool dryRun)
{
    std::cerr << "Format: " << format.Name << '\n'
              << "Added: " << plan.Added.size() << '\n'
              << "Updated: " << plan.Updated.size() << '\n'
              << "Unchanged: " << plan.Unchanged.size() << '\n';
    if (!plan.SupersededRows.empty()) {
        std::cerr << "Replaced by a later row of the same name: " << plan.SupersededRows.size()
                  << '\n';
        for (const auto& row : plan.SupersededRows) {
            std::cerr << "  row " << row.Row << ": row " << row.ByRow << " was taken instead\n";
        }
    }
    if (plan.NotLogins != 0) {
        std::cerr << "Left out (not logins): " << plan.NotLogins << '\n';
    }
    std::cerr << "Skipped: " << plan.SkippedRows.size() << '\n';
    for (const auto& row : plan.SkippedRows) {
        std::cerr << "  row " << row.Row << ": " << row.Reason << '\n';
    }
    if (dryRun) {
        std::cerr << "Dry run: the data file was not changed.\n";
    }
}

}  // namespace

const char* ImportCommand::Description() const
{
    return "merge the sites of a CSV file into the data file: a site whose name (ignoring case) "
           "is new is added, a site already there is replaced only by a row with a later time "
           "stamp; rows that cannot be stored are skipped and reported; the summary goes to "
           "standard error";
}

const char* ImportCommand::Example() const
{
    return "clavorium-cli import Clavorium.ini passwords.csv --dry-run";
}

void ImportCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddOption("f", "format",
                     "auto (the default: recognised by the header row), clavorium, chrome, "
                     "firefox, bitwarden or keepassxc");
    parser.AddSwitch("n", "dry-run", "report what the import would do and write nothing");
    parser.AddParam("DATAFILE");
    parser.AddParam("CSVFILE");
}

int ImportCommand::Execute(const wxCmdLineParser& arguments)
{
    wxString formatName = "auto";
    arguments.Found("format", &formatName);
    const CsvFormat* format = nullptr;
    if (formatName != "auto") {
        format = FindCsvFormat(formatName);
        if (format == nullptr) {
            Fail(
                "unknown import format; use auto, clavorium, chrome, firefox, bitwarden or "
                "keepassxc");
            return Exit::Usage;
        }
    }
    const bool dryRun = arguments.Found("dry-run");
    const wxString dataPath = arguments.GetParam(0);
    const wxString csvPath = arguments.GetParam(1);

    // Held until the file is written, so the program cannot start on it meanwhile.
    const DataFolderLock lock(LockFolderFor(dataPath), "import");
    if (lock.Status() == DataFolderLock::State::HeldElsewhere) {
        Fail("Clavorium is running on this data folder; close it first.");
        return Exit::FileProblem;
    }
    if (!lock.Held()) {
        Fail(wxString::Format("%s: %s", dataPath, lock.Problem()));
        return Exit::FileProblem;
    }
    if (!Open(dataPath)) {
        return Exit::FileProblem;
    }

    FileBytes csv = ReadRegularFile(csvPath);
    if (!csv.Ok()) {
        Fail(wxString::Format("%s: %s", csvPath, csv.Problem));
        return Exit::FileProblem;
    }
    CsvReader reader(csv.Bytes);
    CsvRecord record;
    bool valid = true;
    if (!reader.Next(record)) {
        Fail(wxString::Format("%s: there is no header row", csvPath));
        return Exit::FileProblem;
    }
    const std::vector<wxString> header = Decoded(record.Fields, valid);
    const CsvFormat* detected = DetectCsvFormat(header);
    if (format == nullptr && detected == nullptr) {
        Fail(wxString::Format("%s: the header row is of no known format; expected one of:%s",
                              csvPath, ExpectedHeaders()));
        return Exit::FileProblem;
    }
    if (format != nullptr && detected != format) {
        Fail(wxString::Format("%s: the header row is not that of %s; expected:\n  %s", csvPath,
                              format->Name, HeaderText(*format)));
        return Exit::FileProblem;
    }
    format = detected;

    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }

    std::vector<ImportRow> rows =
        ReadRows(reader, *format, FormatText::LocalStamp(std::time(nullptr)));
    if (reader.Unterminated()) {
        Fail(
            wxString::Format("%s: a quoted field opened in row %zu is never closed; nothing was "
                             "imported",
                             csvPath, reader.UnterminatedRow()));
        return Exit::FileProblem;
    }

    std::string().swap(csv.Bytes);  // the rows hold what is needed now
    const ImportPlan plan = PlanImport(File().Sites, File().Header.LoginIds, rows);
    std::vector<ImportRow>().swap(rows);
    if (!dryRun && plan.ChangesSomething()) {
        // In the file's own layout: a sealed file stays sealed.
        const SaveOutcome outcome = Save([&plan](WorkingDatabase& db) {
            for (const auto& id : plan.NewLoginIds) {
                db.AddLoginId(id);
            }
            db.InsertSites(plan.Added);
            for (const auto& site : plan.Updated) {
                db.OverwriteSite(site);
            }
        });
        if (!outcome.Written()) {
            Fail(wxString::Format(
                "%s: the data file was not changed: %s", dataPath,
                outcome.Failed() ? outcome.Reason : wxString("it has no application password")));
            return Exit::FileProblem;
        }
    }
    PrintSummary(*format, plan, dryRun);
    return plan.SkippedRows.empty() ? Exit::Success : Exit::RowsSkipped;
}
