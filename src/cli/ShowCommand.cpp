/*
 * Prints one site's fields to standard output, a label before each value, then its earlier values.
 * Execute unlocks the file, looks the site up and hands the fields to PrintField; the additional
 * data goes through AdditionalText first. The current password and earlier ones depend on the same
 * switch: without it the current one gets no line at all, while an earlier one keeps its line with
 * "(hidden)" for its value.
 */
#include "ShowCommand.h"

#include "Moments.h"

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
    // Windows line ends go first, or a carriage return would stay before the break: "a\r\nb"
    // becomes "a\nb", and the next step makes it "a\n  b".
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\n  ");
    return text;
}

void PrintField(const char* label, const wxString& value)
{
    std::cout << label << ": " << value.utf8_str() << '\n';
}

const char* FieldLabel(SiteField field)
{
    switch (field) {
        case SiteField::Name:
            return "Website";
        case SiteField::Url:
            return "URL";
        case SiteField::UserId:
            return "Login id";
        case SiteField::Password:
            return "Password";
        case SiteField::AdditionalData:
            // Leaves the switch for the return below, so a value outside the enumerators gets a
            // label too.
            break;
    }
    return "Additional data";
}

// Newest first: when (local time), which computer, the field and its value.
// An earlier password is a secret as the current one is.
void PrintEarlier(const std::vector<EarlierValue>& history, bool showPasswords)
{
    if (history.empty()) {
        return;
    }
    std::cout << "Earlier versions:\n";
    // Printed in the order stored; nothing is sorted here.
    for (const EarlierValue& earlier : history) {
        wxString when = Moments::ToTimeStamp(earlier.When.Moment);
        if (when.empty()) {
            when = "(unknown)";
        }
        // Decided for each entry: an earlier login id or URL is shown either way.
        const bool hidden = earlier.Field == SiteField::Password && !showPasswords;
        const wxString value = hidden ? wxString("(hidden)") : AdditionalText(earlier.Value);
        std::cout << "  " << when.utf8_str() << ' ' << earlier.When.Device.utf8_str() << ' '
                  << FieldLabel(earlier.Field) << ": " << value.utf8_str() << '\n';
    }
}

}  // namespace

const char* ShowCommand::Description() const
{
    return "ask for the data file's application password, then print the URL, login id and "
           "additional data of the site NAME (the exact name, else the name ignoring case), then "
           "its earlier versions; passwords, current and earlier, only with --show-password";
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
    // SiteNamed has already told the user why and set exitCode.
    if (site == nullptr) {
        return exitCode;
    }
    PrintField("Website", site->WebSite);
    PrintField("URL", site->SiteUrl);
    PrintField("Login id", site->UserId);
    if (arguments.Found("show-password")) {
        PrintField("Password", site->UserPassword);
    }
    PrintField("Additional data", AdditionalText(site->AdditionalData));
    PrintEarlier(site->Earlier, arguments.Found("show-password"));
    return Exit::Success;
}
