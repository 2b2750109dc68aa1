/*
 * Unlocks the data file, then prints the names SiteNames picks for the filter, one a line, on
 * standard output.
 */
#include "ListCommand.h"

#include "SiteNames.h"

#include <iostream>

const char* ListCommand::Description() const
{
    return "ask for the data file's application password, then print the site names, one a line, "
           "sorted; with FILTER only the names that hold it, ignoring case";
}

const char* ListCommand::Example() const
{
    return "clavorium-cli ls Clavorium.ini bank";
}

void ListCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddParam("DATAFILE");
    parser.AddParam("FILTER", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

int ListCommand::Execute(const wxCmdLineParser& arguments)
{
    // A refusal ends the command with its own exit code, before File() is used.
    if (const int refused = OpenAndUnlock(arguments.GetParam(0)); refused != Exit::Success) {
        return refused;
    }
    // FILTER is optional, so its index is read only when the count reaches two.
    const wxString filter = arguments.GetParamCount() > 1 ? arguments.GetParam(1) : wxString();
    for (const auto& name : SiteNames(File().Sites, filter)) {
        std::cout << name.utf8_str() << '\n';
    }
    return Exit::Success;
}
