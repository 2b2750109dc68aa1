/*
 * Unlocks a data file, finds one site and prints its current one-time code. Each step that fails
 * ends Execute with its own exit code, before anything reaches standard output. The code alone
 * goes there; the seconds left go to standard error.
 */
#include "CodeCommand.h"

#include "OneTimeCode.h"

#include <ctime>
#include <iostream>

const char* CodeCommand::Description() const
{
    return "ask for the data file's application password, then print the current one-time code "
           "of the site NAME, from the TOTP line of its additional data; the seconds it has left "
           "go to standard error";
}

const char* CodeCommand::Example() const
{
    return "clavorium-cli code Clavorium.ini Bank";
}

void CodeCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddParam("DATAFILE");
    parser.AddParam("NAME");
}

int CodeCommand::Execute(const wxCmdLineParser& arguments)
{
    if (const int refused = OpenAndUnlock(arguments.GetParam(0)); refused != Exit::Success) {
        return refused;
    }
    int exitCode = Exit::Success;
    const SiteRecord* site = SiteNamed(arguments.GetParam(1), exitCode);
    if (site == nullptr) {
        return exitCode;
    }
    const auto key = SiteCodeKey(*site, exitCode);
    if (!key) {
        return exitCode;
    }
    // The code belongs to this moment's clock. No value here is reported as a secret that cannot
    // be decoded.
    const auto code = CodeAt(*key, std::time(nullptr));
    if (!code) {
        Error(wxString::Format("%s: %s", site->WebSite,
                               KeyProblemMessage(KeyProblem::UndecodableSecret)));
        return Exit::FileProblem;
    }
    std::cout << code->Code.utf8_str() << '\n';
    // Flushed before the note, so the code shows ahead of its remaining time even when standard
    // output is buffered.
    std::cout.flush();
    Note(wxString::Format("%d %s left", code->SecondsLeft,
                          code->SecondsLeft == 1 ? "second" : "seconds"));
    return Exit::Success;
}
