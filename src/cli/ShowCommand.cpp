/*
 * Prints one site's fields to standard output as "label: value" lines. Execute first opens and
 * unlocks the file and then looks the name up; each of these steps supplies the exit code to end
 * with, and no field is printed unless both succeed.
 */
#include "ShowCommand.h"

#include <iostream>

namespace {

// The additional data as the window shows it: the file's marker for "none"
// is not text the user wrote. Later lines are indented under the label.
wxString AdditionalText(const wxString& data)
{
    if (data == Markers::EmptyData) {
        return wxString();
    }
    wxString text = data;
    // Windows line ends are reduced first, or a carriage return would stay before each break.
    // "a\r\nb" comes out as "a" and, on the next line, "b" indented by two spaces.
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\n  ");
    return text;
}

void PrintField(const char* label, const wxString& value)
{
    std::cout << label << ": " << value.utf8_str() << '\n';
}

}  // namespace

const char* ShowCommand::Description() const
{
    return "ask for the data file's application password, then print the URL, login id and "
           "additional data of the site NAME (the exact name, else the name ignoring case); the "
           "password only with --show-password";
}

const char* ShowCommand::Example() const
{
    return "clavorium-cli show Clavorium.ini Bank";
}

void ShowCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddSwitch("s", "show-password", "print the password too");
    parser.AddParam("DATAFILE");
    parser.AddParam("NAME");
}

int ShowCommand::Execute(const wxCmdLineParser& arguments)
{
    if (const int refused = OpenAndUnlock(arguments.GetParam(0)); refused != Exit::Success) {
        return refused;
    }
    int exitCode = Exit::Success;
    const SiteRecord* site = SiteNamed(arguments.GetParam(1), exitCode);
    if (site == nullptr) {
        return exitCode;
    }
    PrintField("Website", site->WebSite);
    PrintField("URL", site->SiteUrl);
    PrintField("Login id", site->UserId);
    // Without the switch the Password line is missing altogether, not printed empty.
    if (arguments.Found("show-password")) {
        PrintField("Password", site->UserPassword);
    }
    PrintField("Additional data", AdditionalText(site->AdditionalData));
    return Exit::Success;
}
