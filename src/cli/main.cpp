// clavorium-cli: reads a data file without the window.
#include "Blowfish.h"
#include "Csv.h"
#include "DataFile.h"
#include "Loader.h"
#include "WorkingDatabase.h"

#include <wx/init.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

enum Exit { Success = 0, FileProblem = 1, PasswordError = 2, Usage = 64 };

const char* const kHelp =
    "Usage: clavorium-cli COMMAND FILE\n"
    "\n"
    "Reads a Clavorium data file (Clavorium.ini). Never writes it.\n"
    "\n"
    "Commands:\n"
    "  check FILE   print the file's layout version and its numbers of login ids\n"
    "               and sites; asks no password and prints no secret\n"
    "  export FILE  ask for the file's application password, then print every site\n"
    "               as CSV (UTF-8, LF line ends), sorted by website name; the\n"
    "               password is read without echo from a terminal, otherwise as one\n"
    "               line from standard input\n"
    "  --help       print this text\n"
    "\n"
    "Exit codes:\n"
    "  0   success\n"
    "  1   the file is empty, unreadable or damaged\n"
    "  2   export: the password is wrong\n"
    "  64  the command line is wrong\n";

void Fail(const wxString& message)
{
    std::cerr << "clavorium-cli: " << message.utf8_str() << '\n';
}

bool ReadFile(const char* path, ParsedDataFile& parsed)
{
    BlowfishContext context;
    BlowfishInit(context, 0, 0);
    parsed = ReadDataFile(wxString::FromUTF8(path), context);
    if (parsed.Verdict != DataFileVerdict::Ok) {
        Fail(wxString::Format("%s: %s", wxString::FromUTF8(path), parsed.Reason));
        return false;
    }
    return true;
}

wxString VersionName(const DataFileHeader& header)
{
    return header.LoadedFileVersion.empty() ? wxString("oldest layout (before FV1.00)")
                                            : header.LoadedFileVersion;
}

int Check(const char* path)
{
    ParsedDataFile parsed;
    if (!ReadFile(path, parsed)) {
        return FileProblem;
    }
    long sites = 0;
    for (const auto& site : parsed.Sites) {
        sites += site.WebSite.empty() ? 0 : 1;
    }
    std::cout << "Version: " << VersionName(parsed.Header).utf8_str() << '\n'
              << "Login ids: " << parsed.Header.LoginIds.size() << '\n'
              << "Sites: " << sites << '\n';
    return Success;
}

std::string ReadPassword()
{
    std::string line;
    if (isatty(STDIN_FILENO)) {
        std::cerr << "Password: " << std::flush;
        termios saved{};
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    } else {
        std::getline(std::cin, line);
    }
    return line;
}

int Export(const char* path)
{
    ParsedDataFile parsed;
    if (!ReadFile(path, parsed)) {
        return FileProblem;
    }
    if (wxString::FromUTF8(ReadPassword()) != parsed.Header.ApplicationPassword) {
        std::cerr << "Password error\n";
        return PasswordError;
    }
    WorkingDatabase db;
    std::vector<SiteRecord> sites;
    try {
        db.Open();
        InsertSites(db, parsed.Sites);
        sites = db.SitesForSaving();
    } catch (const wxSQLite3Exception&) {
        Fail(wxString::Format("%s: two sites have the same name", wxString::FromUTF8(path)));
        return FileProblem;
    }
    std::cout << "Website,URL,Login Id,Password,Additional data,Time stamp,Access count\n";
    for (const auto& s : sites) {
        const wxString extra =
            s.AdditionalData == Markers::EmptyData ? wxString() : s.AdditionalData;
        std::cout << CsvLine({s.WebSite, s.SiteUrl, s.UserId, s.UserPassword, extra, s.TimeStamp,
                              wxString::Format("%ld", s.AccessCount)})
                         .utf8_str()
                  << '\n';
    }
    return Success;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::cerr << "clavorium-cli: cannot initialise\n";
        return FileProblem;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::cout << kHelp;
        return Success;
    }
    if (argc == 3 && command == "check") {
        return Check(argv[2]);
    }
    if (argc == 3 && command == "export") {
        return Export(argv[2]);
    }
    std::cerr << kHelp;
    return Usage;
}
