/*
 * Runs the password check-up on one data file and turns the result into lines of output and an
 * exit code. Execute settles the options and the source of breached hashes first, then opens and
 * unlocks the file. The local checks fill a report, the findings of the hash file or of the online
 * service are added to it, and the whole is printed at the end.
 */
#include "CheckUpCommand.h"

#include "Breaches.h"
#include "CheckUp.h"

#include <iostream>
#include <memory>

namespace {

// Like import's skipped rows: done, but something asks for the user's eye.
constexpr int FindingsFound = 3;

}  // namespace

const char* CheckUpCommand::Description() const
{
    return "ask for the data file's application password, then list the sites whose password is "
           "weak (zxcvbn's estimate), reused, empty, sent over http:// or unchanged for more than "
           "a year, most serious first; with --breached, also those the breached-password service "
           "knows, and with --breached-file those found in a downloaded file of breached "
           "password hashes; prints no password, and exits with 3 when it finds any";
}

const char* CheckUpCommand::Example() const
{
    return "clavorium-cli check-up Clavorium.ini";
}

void CheckUpCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddSwitch("", "breached",
                     "also ask the breached-password service about each password, sending only "
                     "the first five hexadecimal characters of its SHA-1");
    parser.AddOption("", "breached-file",
                     "also look each password's SHA-1 up in this file of sorted \"HASH:COUNT\" "
                     "lines (the downloaded pwned-passwords list), without any connection");
    parser.AddParam("DATAFILE");
}

int CheckUpCommand::Execute(const wxCmdLineParser& arguments)
{
    wxString breachFile;
    const bool breaches = arguments.Found("breached-file", &breachFile);
    const bool online = arguments.Found("breached");
    if (breaches && online) {
        Error("--breached and --breached-file are one or the other");
        return Exit::Usage;
    }
    // Everything that can fail without the data file is tried before OpenAndUnlock, so nobody
    // types a password only to learn that an option was unusable.
    const BreachService service = BreachService::Built();
    if (online && service.RangeUrl.empty()) {
        Error("this build has no breached-password service; --breached-file works without one");
        return Exit::FileProblem;
    }
    // Stays null unless --breached-file was given; the null test further down relies on that.
    std::unique_ptr<PwnedFile> hashes;
    if (breaches) {
        hashes = std::make_unique<PwnedFile>(breachFile);
        if (!hashes->IsOpen()) {
            Error(wxString::Format("%s: cannot be read", breachFile));
            return Exit::FileProblem;
        }
    }
    if (const int refused = OpenAndUnlock(arguments.GetParam(0)); refused != Exit::Success) {
        return refused;
    }
    const std::vector<CheckedSite> sites = SitesToCheck(File().Sites);
    CheckUpReport report = CheckPasswords(sites);
    if (hashes) {
        const auto breached = FileFindings(AskAbout(sites), *hashes);
        report.Findings.insert(report.Findings.end(), breached->begin(), breached->end());
        // Appending puts the new findings after the local ones whatever their weight, so the
        // joined list has to be sorted again.
        SortFindings(report.Findings);
    }
    if (online) {
        const OnlineLookUp lookUp = LookUpOnline(AskAbout(sites), service);
        // Returns before anything is printed, the local findings included: a list without the
        // breach results could be taken for a complete one.
        if (lookUp.Outcome != OnlineLookUp::Status::Done) {
            Error("the breached-password service could not be reached; nothing was listed");
            return Exit::FileProblem;
        }
        report.Findings.insert(report.Findings.end(), lookUp.Findings.begin(),
                               lookUp.Findings.end());
        SortFindings(report.Findings);
    }
    for (const Finding& finding : report.Findings) {
        std::cout << FindingKindWords(finding.Kind).utf8_str() << ": " << finding.Site.utf8_str()
                  << ": " << FindingDetail(finding).utf8_str() << '\n';
    }
    // The count goes to standard error through Note, so standard output carries nothing but
    // findings. It counts findings, not sites: a site with two of them counts twice.
    Note(wxString::Format("%zu %s", report.Findings.size(),
                          report.Findings.size() == 1 ? "finding" : "findings"));
    // Two findings print "2 findings" and exit with 3; none print "0 findings" and exit with
    // Success, so a script can tell the two apart from a failure.
    return report.Findings.empty() ? Exit::Success : FindingsFound;
}
