/*
 * Writes the sites of a data file out in a layout other programs read. Both paths open the file,
 * unlock it with its application password, then drop the nameless records and sort the rest in
 * place. The CSV path turns a site into a line at a time, and sends the lines to standard output
 * or gathers them for a private file. The kdbx path branches off before a CSV layout is looked up,
 * asks for a new password twice and encrypts the whole database in memory before a file is
 * written. Nothing here saves the data file, so changing its records in memory leaves the file
 * itself as it was.
 */
#include "ExportCommand.h"

#include "Csv.h"
#include "Kdbx.h"
#include "KeePassFile.h"
#include "PasswordReader.h"
#include "PrivateFiles.h"
#include "SealedFile.h"
#include "SecretBytes.h"
#include "formats/CsvFormat.h"

#include <algorithm>
#include <iostream>

namespace {

// The sites that have a name, sorted by it: straight in the records read, in
// place, so that no second copy of every site is made.
const std::vector<SiteRecord>& SitesByName(std::vector<SiteRecord>& sites)
{
    // remove_if only moves the kept records to the front; without erase the leftovers at the end
    // would be exported too.
    sites.erase(std::remove_if(sites.begin(), sites.end(),
                               [](const SiteRecord& s) { return s.WebSite.empty(); }),
                sites.end());
    // The order is by character code and minds case: "Zoo" comes before "apple". Sites of equal
    // name may come out in either order, as std::sort is not stable.
    std::sort(sites.begin(), sites.end(),
              [](const SiteRecord& a, const SiteRecord& b) { return a.WebSite < b.WebSite; });
    // This is the caller's own vector, so the reference holds as long as the session's file does.
    return sites;
}

}  // namespace

const char* ExportCommand::Description() const
{
    return "ask for the data file's application password, then print every site as CSV (UTF-8, "
           "LF line ends), sorted by website name, in our layout or that of Chrome, Bitwarden or "
           "KeePassXC; with --output, write it to a file only its owner may read. With --format "
           "kdbx and --output, write a KeePass file (KDBX 4.0, Argon2id, ChaCha20) under a new "
           "password asked twice, which KeePassXC, KeePass and the phone apps open";
}

const char* ExportCommand::Example() const
{
    return "clavorium-cli export --format chrome --output passwords.csv Clavorium.ini";
}

void ExportCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddOption("f", "format",
                     "clavorium (the default), chrome, bitwarden, keepassxc or kdbx (a KeePass "
                     "file, with --output)");
    parser.AddOption("o", "output",
                     "write to this file, created readable by its owner only, "
                     "whole or not at all");
    // A parameter is mandatory unless flagged otherwise, so GetParam(0) can be read without
    // checking the count.
    parser.AddParam("DATAFILE");
}

int ExportCommand::Execute(const wxCmdLineParser& arguments)
{
    wxString formatName = "clavorium";
    // Found leaves the variable alone when the option is absent, which is how the default
    // survives.
    arguments.Found("format", &formatName);
    if (formatName == "kdbx") {
        return ExportKeePass(arguments);
    }
    const CsvFormat* format = FindCsvFormat(formatName);
    // A layout can be known for reading and still have no Write; both cases end here, before the
    // file is opened or a password asked.
    if (format == nullptr || format->Write == nullptr) {
        Error("unknown export format; use clavorium, chrome, bitwarden, keepassxc or kdbx");
        return Exit::Usage;
    }
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    const std::vector<SiteRecord>& sites = SitesByName(File().Sites);
    wxString outputPath;
    if (arguments.Found("output", &outputPath)) {
        // Wiped as it grows: it holds every password.
        PlainBytes csv;
        const auto addLine = [&csv](const wxString& line) {
            const wxScopedCharBuffer bytes = line.utf8_str();
            csv.append(bytes.data(), bytes.length());
            csv += '\n';
        };
        addLine(HeaderText(*format));
        for (const auto& site : sites) {
            addLine(CsvLine(format->Write(site)));
        }
        // The text goes over with its length, so a NUL inside a field does not cut the file short.
        const std::string problem = WritePrivateFile(outputPath, {csv.data(), csv.size()});
        if (!problem.empty()) {
            Error(wxString::Format("%s: %s", outputPath, wxString::FromUTF8(problem)));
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
    // Buffered output may fail only when it is flushed, on a full disk for example, so the flush
    // has to come before the stream's state is turned into the exit code.
    std::cout.flush();
    return std::cout ? Exit::Success : Exit::FileProblem;
}

int ExportCommand::ExportKeePass(const wxCmdLineParser& arguments)
{
    wxString outputPath;
    // Checked first, so that no password is typed for an export that has nowhere to go.
    if (!arguments.Found("output", &outputPath)) {
        Error("a KeePass file is written with --output FILE, never to the terminal");
        return Exit::Usage;
    }
    if (!Open(arguments.GetParam(0))) {
        return Exit::FileProblem;
    }
    if (const int refused = Unlock(); refused != Exit::Success) {
        return refused;
    }
    // Both prompts are answered before either answer is judged, so a mistake in the first shows
    // after the second.
    const PasswordInput first = ReadPassword("New password of the KeePass file: ");
    const PasswordInput second = ReadPassword("The same password again: ");
    if (first.Outcome == PasswordInput::Status::NotUtf8 ||
        second.Outcome == PasswordInput::Status::NotUtf8) {
        Error("The password is not valid UTF-8.");
        return Exit::PasswordError;
    }
    // Tested before the comparison: two empty answers are equal and would otherwise pass as a
    // match.
    if (first.Password.empty()) {
        Error("The KeePass file needs a password; nothing was written.");
        return Exit::PasswordError;
    }
    if (first.Password != second.Password) {
        Error("The two passwords differ; nothing was written.");
        return Exit::PasswordError;
    }
    const std::vector<SiteRecord>& sites = SitesByName(File().Sites);
    Kdbx::Credentials credentials;
    credentials.Password = Utf8Secret(first.Password);
    Kdbx::WriteSettings settings;
    // At least the sealed data file's costs.
    settings.Iterations = std::max<std::uint64_t>(settings.Iterations, Sealed::OpsLimit);
    // MemLimitKiB counts KiB and MemoryBytes bytes, hence the factor 1024. The product is made in
    // 64 bits: 4194304 KiB times 1024 is 4294967296, which would wrap to 0 in 32 bits. Taking the
    // larger value means a higher default of the writer is kept.
    settings.MemoryBytes =
        std::max<std::uint64_t>(settings.MemoryBytes, std::uint64_t{Sealed::MemLimitKiB} * 1024);
    PlainBytes bytes;
    // The file is built whole in memory, so a failure in here leaves the output path untouched.
    try {
        bytes = Kdbx::Write(KeePassDatabase(sites), credentials, settings);
    } catch (const std::runtime_error& e) {
        Error(wxString::Format("%s: %s", outputPath, wxString::FromUTF8(e.what())));
        return Exit::FileProblem;
    }
    const std::string problem = WritePrivateFile(outputPath, {bytes.data(), bytes.size()});
    if (!problem.empty()) {
        Error(wxString::Format("%s: %s", outputPath, wxString::FromUTF8(problem)));
        return Exit::FileProblem;
    }
    Note(wxString::Format("Written: %zu sites to %s", sites.size(), outputPath));
    return Exit::Success;
}
