/*
 * Turns the named sites of a data file into CSV in the layout picked with --format. Execute
 * settles the layout first, then opens the file and asks for the password, so a mistyped format
 * ends the command before any question is put. The records are filtered and sorted inside the
 * session's own list, then made into lines by the layout's Write function. With --output the lines
 * are gathered into one buffer and written at once, otherwise they go to standard output one by
 * one.
 */
#include "ExportCommand.h"

#include "Csv.h"
#include "PrivateFiles.h"
#include "SecretBytes.h"
#include "formats/CsvFormat.h"

#include <algorithm>
#include <iostream>

const char* ExportCommand::Description() const
{
    return "ask for the data file's application password, then print every site as CSV (UTF-8, "
           "LF line ends), sorted by website name, in our layout or that of Chrome, Bitwarden or "
           "KeePassXC; with --output, write it to a file only its owner may read";
}

const char* ExportCommand::Example() const
{
    return "clavorium-cli export --format chrome --output passwords.csv Clavorium.ini";
}

void ExportCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddOption("f", "format", "clavorium (the default), chrome, bitwarden or keepassxc");
    parser.AddOption("o", "output",
                     "write to this file, created readable by its owner only, "
                     "whole or not at all");
    parser.AddParam("DATAFILE");
}

int ExportCommand::Execute(const wxCmdLineParser& arguments)
{
    wxString formatName = "clavorium";
    arguments.Found("format", &formatName);
    const CsvFormat* format = FindCsvFormat(formatName);
    // A layout can be known by name and still have no Write function; it is refused just like an
    // unknown name.
    if (format == nullptr || format->Write == nullptr) {
        Fail("unknown export format; use clavorium, chrome, bitwarden or keepassxc");
        return Exit::Usage;
    }
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    // Straight from the records read, in place: no second copy of every site.
    std::vector<SiteRecord>& sites = File().Sites;
    // The file itself keeps its nameless records: only the list in memory shrinks, and this
    // command never saves.
    sites.erase(std::remove_if(sites.begin(), sites.end(),
                               [](const SiteRecord& s) { return s.WebSite.empty(); }),
                sites.end());
    // The comparison heeds case, so "Zoo" comes before "apple".
    std::sort(sites.begin(), sites.end(),
              [](const SiteRecord& a, const SiteRecord& b) { return a.WebSite < b.WebSite; });
    wxString outputPath;
    if (arguments.Found("output", &outputPath)) {
        std::string csv;
        const auto addLine = [&csv](const wxString& line) {
            const wxScopedCharBuffer bytes = line.utf8_str();
            csv.append(bytes.data(), bytes.length());
            csv += '\n';
        };
        addLine(HeaderText(*format));
        for (const auto& site : sites) {
            addLine(CsvLine(format->Write(site)));
        }
        const std::string problem = WritePrivateFile(outputPath, csv);
        // Done before the result is looked at, so the plain text is overwritten when the write
        // failed too.
        WipeBytes(csv);
        if (!problem.empty()) {
            Fail(wxString::Format("%s: %s", outputPath, wxString::FromUTF8(problem)));
            return Exit::FileProblem;
        }
        return Exit::Success;
    }
    // Written by length: a field may hold a NUL character, which a C string would end at.
    const auto writeLine = [](const wxString& line) {
        const wxScopedCharBuffer bytes = line.utf8_str();
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.length()));
        std::cout << '\n';
    };
    writeLine(HeaderText(*format));
    for (const auto& site : sites) {
        writeLine(CsvLine(format->Write(site)));
    }
    // A full disk or a closed pipe may show only when the buffer is written out, so the stream is
    // tested after the flush.
    std::cout.flush();
    return std::cout ? Exit::Success : Exit::FileProblem;
}
