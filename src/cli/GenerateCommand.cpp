/*
 * Prints one random password from the shared generator, after settling its length from two options
 * that exclude each other. No data file is opened and no password asked.
 */
#include "GenerateCommand.h"

#include "PasswordGenerator.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace {

// A field of the data file holds no more.
constexpr long LongestPassword = 9999;

}  // namespace

const char* GenerateCommand::Description() const
{
    return "print a new random password, as the website window makes one: letters, digits and "
           "the characters !()[]?+-=%*$@&, with at least one capital, one digit and one of those "
           "characters; 20 characters unless --length or --long says otherwise; opens no file";
}

const char* GenerateCommand::Example() const
{
    return "clavorium-cli generate --length 24";
}

void GenerateCommand::DescribeArguments(wxCmdLineParser& parser) const
{
    parser.AddOption("l", "length", "the number of characters, from 3 to 9999 (default: 20)",
                     wxCMD_LINE_VAL_NUMBER);
    parser.AddSwitch("", "long", "36 characters, the window's long password");
}

int GenerateCommand::Execute(const wxCmdLineParser& arguments)
{
    // Stays at this default when --length is absent, since Found then writes nothing to it.
    long length = static_cast<long>(ShortPasswordLength);
    const bool lengthGiven = arguments.Found("length", &length);
    if (arguments.Found("long")) {
        if (lengthGiven) {
            Error("give --length or --long, not both");
            return Exit::Usage;
        }
        length = static_cast<long>(LongPasswordLength);
    }
    // Three is the least that has room for a capital, a digit and a special character. The check
    // must precede the cast to size_t below, where -1 would become a huge length; 9999 passes and
    // 10000 is refused.
    if (length < 3 || length > LongestPassword) {
        Error("the length must be from 3 to 9999");
        return Exit::Usage;
    }
    try {
        std::string password = GeneratePassword(static_cast<std::size_t>(length));
        std::cout << password << '\n';
        std::fill(password.begin(), password.end(), '\0');
    } catch (const std::runtime_error& e) {
        Error(e.what());
        return Exit::FileProblem;
    }
    return Exit::Success;
}
