// The everyday commands of clavorium-cli, and what every command shares:
// its errors, its quiet mode, its help and its output.
#include "CliRun.h"
#include "Clipboard.h"
#include "DataFolderLock.h"
#include "HelpText.h"
#include "PasswordGenerator.h"
#include "PrivateBuses.h"
#include "PrivateDisplay.h"
#include "SiteNames.h"
#include "XClipboard.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration to the program. It is handed to posix_spawn below, so that the
// typing target inherits DISPLAY.
extern char** environ;

namespace {

const std::string kCafe = "Caf\xC3\xA9";  // é: folded alike in every locale

// Bank and Shop, and a name with a letter outside ASCII.
class DailyCli : public Cli {
protected:
    // The third site has a password with an accent that Latin-1 can hold, which the clipboard
    // tests need beside the plain one of Bank and the euro sign of Shop.
    static std::vector<SiteRecord> DailySites()
    {
        std::vector<SiteRecord> sites = DefaultSites();
        sites.push_back({wxString::FromUTF8(kCafe), "https://cafe.example", "ann",
                         wxString::FromUTF8("cr\xC3\xA8me"), "2026-03-01T00:00:00", "EmptyData",
                         0});
        return sites;
    }
};

// %F stands for the data file, %A for a file that is not there.
std::string Expand(std::string text, const std::string& data, const std::string& absent)
{
    // Replaces one mark after the other, %F first. The search starts again from the beginning
    // after each replacement, so a value must not contain its own mark, or the loop would not end.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%F", data},
                                      std::pair<std::string, std::string>{"%A", absent}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// One run of the program: what goes in, and the exact exit status and output expected. In the rows
// below, 1 stands for a file or output that fails, 2 for a wrong password, 4 for an unknown site,
// 5 for no clipboard and 64 for wrong arguments.
struct VerbCase {
    const char* Name;
    std::string Arguments;
    // Fed to standard input; for commands that open the data file it is the password and a
    // newline.
    std::string Input;
    int Exit;
    std::string Out;
    std::string Err;
    // Shell text put before the command, such as "LC_ALL=C ". It must end in a blank, or it would
    // run into the program's name.
    std::string Prefix = "";  // run first in the same shell
};

void PrintTo(const VerbCase& c, std::ostream* out)
{
    *out << c.Name;
}

// The fixture already brings in ::testing::Test through Cli, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class Verb : public DailyCli, public ::testing::WithParamInterface<VerbCase> {};

TEST_P(Verb, PrintsWhatItShouldAndNothingElse)
{
    const VerbCase& c = GetParam();
    WriteDataFile(Sample(DailySites()));
    const std::string absent = std::string(File("absent.ini").utf8_str());
    // The paths are quoted here because the arguments pass through a shell. The expected error
    // below gets the bare path, since messages print it without quotes.
    const CliRun run =
        Invoke(Expand(c.Arguments, Quote(DataPath()), ShellQuote(absent)), c.Input, c.Prefix);
    EXPECT_EQ(run.Exit, c.Exit) << run.Err;
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, Expand(c.Err, "", absent));
}

const std::string kNoClipboard =
    "clavorium-cli: no clipboard: this needs a Wayland session with wl-copy and wl-paste "
    "(wl-clipboard), or an X session (DISPLAY)\n";

// The filter looks at site names alone: "aN" finds Bank but not the accented site, whose login id
// is ann. Show, by contrast, wants the whole name, so "Ban" finds nothing. "Top secret" differs
// from the password by one capital and is refused. The LC_ALL=C rows check that letters outside
// ASCII are folded even where the locale knows none.
INSTANTIATE_TEST_SUITE_P(
    Commands, Verb,
    ::testing::Values(
        VerbCase{"LsAll", "ls %F", "top secret\n", 0, "Bank\n" + kCafe + "\nShop\n", ""},
        VerbCase{"LsFilterIgnoresCase", "ls %F aN", "top secret\n", 0, "Bank\n", ""},
        VerbCase{"LsFilterFoldsAccentsWhateverTheLocale", "ls %F \xC3\x89", "top secret\n", 0,
                 kCafe + "\n", "", "LC_ALL=C "},
        VerbCase{"LsFilterMatchesNothing", "ls %F zz", "top secret\n", 0, "", ""},
        VerbCase{"LsWrongPassword", "ls %F", "wrong\n", 2, "", "clavorium-cli: Password error\n"},
        VerbCase{"ShowHidesThePassword", "show %F Bank", "top secret\n", 0,
                 "Website: Bank\nURL: https://b\nLogin id: ann\nAdditional data: \n", ""},
        VerbCase{"ShowPasswordWhenAsked", "show --show-password %F Bank", "top secret\n", 0,
                 "Website: Bank\nURL: https://b\nLogin id: ann\nPassword: p,\"q\"\n"
                 "Additional data: \n",
                 ""},
        VerbCase{"ShowIndentsLaterLines", "show %F Shop", "top secret\n", 0,
                 "Website: Shop\nURL: \nLogin id: bob\nAdditional data: line1\n  line2\n", ""},
        VerbCase{"ShowIgnoresCaseWhateverTheLocale", "show -s %F CAF\xC3\x89", "top secret\n", 0,
                 "Website: " + kCafe +
                     "\nURL: https://cafe.example\nLogin id: ann\nPassword: cr\xC3\xA8me\n"
                     "Additional data: \n",
                 "", "LC_ALL=C "},
        VerbCase{"ShowUnknownSite", "show %F Nowhere", "top secret\n", 4, "",
                 "clavorium-cli: Nowhere: no such site\n"},
        VerbCase{"ShowPartOfAName", "show %F Ban", "top secret\n", 4, "",
                 "clavorium-cli: Ban: no such site\n"},
        VerbCase{"ShowWrongPassword", "show -s %F Bank", "Top secret\n", 2, "",
                 "clavorium-cli: Password error\n"},
        VerbCase{"ClipWithoutDisplay", "clip %F Bank", "top secret\n", 5, "", kNoClipboard,
                 "DISPLAY= WAYLAND_DISPLAY= "},
        VerbCase{"ClipWithoutTool", "clip %F Bank", "top secret\n", 5, "", kNoClipboard,
                 "PATH=/nonexistent DISPLAY= WAYLAND_DISPLAY=wayland-99 "},
        VerbCase{"ClipZeroSeconds", "clip --seconds 0 %F Bank", "top secret\n", 64, "",
                 "clavorium-cli: --seconds takes a number from 1 to 86400\n"},
        VerbCase{"LsMissingFile", "ls %A", "top secret\n", 1, "",
                 "clavorium-cli: %A: no such file\n"},
        VerbCase{"ShowMissingFile", "show %A Bank", "top secret\n", 1, "",
                 "clavorium-cli: %A: no such file\n"},
        VerbCase{"ClipMissingFile", "clip %A Bank", "top secret\n", 1, "",
                 "clavorium-cli: %A: no such file\n"},
        VerbCase{"CheckMissingFile", "check %A", "", 1, "", "clavorium-cli: %A: no such file\n"},
        VerbCase{"ExportMissingFile", "export %A", "top secret\n", 1, "",
                 "clavorium-cli: %A: no such file\n"},
        VerbCase{"ProtectMissingFile", "protect on --yes %A", "top secret\n", 1, "",
                 "clavorium-cli: %A: no such file\n"},
        VerbCase{"ImportMissingFile", "import %A %F", "top secret\n", 1, "",
                 "clavorium-cli: %A: no such file\n"},
        VerbCase{"ImportMissingCsv", "import %F %A", "top secret\n", 1, "",
                 "clavorium-cli: %A: cannot open the file: No such file or directory\n"},
        VerbCase{"QuietLeavesOutInformation", "-q protect off --yes %F", "top secret\n", 0, "", ""},
        VerbCase{"QuietAfterTheCommandToo", "protect off --quiet --yes %F", "top secret\n", 0, "",
                 ""},
        VerbCase{"NotQuietInforms", "protect off --yes %F", "top secret\n", 0, "",
                 "The data file is classic already.\n"},
        VerbCase{"QuietKeepsErrors", "-q ls %F", "wrong\n", 2, "",
                 "clavorium-cli: Password error\n"},
        VerbCase{"UnknownCommand", "frobnicate", "", 64, "",
                 "clavorium-cli: unknown command frobnicate; clavorium-cli help lists them\n"},
        VerbCase{"UnknownOption", "--frobnicate ls", "", 64, "",
                 "clavorium-cli: unknown option --frobnicate; clavorium-cli --help lists the "
                 "options\n"},
        VerbCase{"HelpOfUnknownCommand", "help frobnicate", "", 64, "",
                 "clavorium-cli: help takes one command name; clavorium-cli help lists them\n"},
        VerbCase{"GenerateTooShort", "generate --length 2", "", 64, "",
                 "clavorium-cli: the length must be from 3 to 9999\n"},
        VerbCase{"GenerateLengthAndLong", "generate --length 8 --long", "", 64, "",
                 "clavorium-cli: give --length or --long, not both\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A parse error is prefixed too; the usage that follows it is not an error.
TEST_F(Cli, ArgumentErrorsArePrefixed)
{
    const CliRun run = Invoke("show");
    EXPECT_EQ(run.Exit, 64);
    // rfind with position 0 can match at the start of the text only, so this checks the prefix of
    // the message. The usage is searched for anywhere after it.
    EXPECT_EQ(run.Err.rfind("clavorium-cli: The required parameter", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("Usage: clavorium-cli show"), std::string::npos) << run.Err;
}

// Reading takes no lock: the program may be open on the folder meanwhile.
TEST_F(DailyCli, ReadingCommandsRunWhileTheProgramHoldsTheFolder)
{
    WriteDataFile(Sample(DailySites()));
    // The lock belongs to this process and lasts until the end of the test, so each command in the
    // loop runs as a second process against a folder that is taken.
    const DataFolderLock program(Folder);
    ASSERT_TRUE(program.Held());
    for (const std::string command : {"ls ", "show -s ", "check ", "export "}) {
        // Of these commands, show alone needs a site name after the data file.
        const std::string name = command == "show -s " ? " Bank" : "";
        const CliRun run = Invoke(command + Quote(DataPath()) + name, "top secret\n");
        EXPECT_EQ(run.Exit, 0) << command << run.Err;
        // An exit status of 0 with no output would hide a command that gave up quietly.
        EXPECT_FALSE(run.Out.empty()) << command;
    }
}

struct LengthCase {
    const char* Name;
    const char* Options;
    // Characters of the password without the newline that ends the output.
    std::size_t Length;
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Generate : public Cli, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(Generate, PrintsOnePasswordOfTheGeneratorsKind)
{
    // Two runs with the same options, compared at the end: equal passwords would mean that the
    // generator starts from a fixed state.
    const CliRun first = Invoke(std::string("generate ") + GetParam().Options);
    const CliRun second = Invoke(std::string("generate ") + GetParam().Options);
    ASSERT_EQ(first.Exit, 0) << first.Err;
    EXPECT_TRUE(first.Err.empty());
    // The default of 20 gives 21 bytes with the newline. This has to stop the test when it fails,
    // as the lines below cut the password out by its length.
    ASSERT_EQ(first.Out.size(), GetParam().Length + 1);
    EXPECT_EQ(first.Out.back(), '\n');
    const std::string password = first.Out.substr(0, GetParam().Length);
    // First no character may come from outside the alphabet, then a capital, a digit and a sign
    // must each be there. With --length 3 these checks leave exactly one place for each kind.
    EXPECT_EQ(password.find_first_not_of(PasswordAlphabet), std::string::npos) << password;
    EXPECT_NE(password.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    EXPECT_NE(password.find_first_of("0123456789"), std::string::npos);
    EXPECT_NE(password.find_first_of("!()[]?+-=%*$@&"), std::string::npos);
    EXPECT_NE(first.Out, second.Out);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Generate,
                         ::testing::Values(LengthCase{"Default", "", 20},
                                           LengthCase{"Long", "--long", 36},
                                           LengthCase{"Shortest", "--length 3", 3},
                                           LengthCase{"Given", "-l 120", 120}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Cli, VersionAndHelpNameEveryCommand)
{
    const CliRun version = Invoke("--version");
    EXPECT_EQ(version.Exit, 0);
    // regex_match has to cover the whole output, so anything before or after the version line
    // fails, a second newline included.
    EXPECT_TRUE(std::regex_match(version.Out, std::regex("clavorium-cli [0-9]+\\.[0-9]+\n")))
        << version.Out;

    const CliRun help = Invoke("help");
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out, Invoke("--help").Out);
    // The command names are searched for with their indent and newline, as lines of their own;
    // "ls" alone would be found inside other words.
    for (const char* word :
         {"  ls\n", "  show\n", "  clip\n", "  generate\n", "--quiet", "--version",
          "clavorium-cli show Clavorium.ini Bank", "4   show, clip", "5   clip"}) {
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    }
    const std::pair<const char*, const char*> options[] = {
        {"ls", "FILTER"},         {"show", "--show-password"}, {"clip", "--seconds"},
        {"generate", "--length"}, {"generate", "--long"},      {"import", "--dry-run"}};
    // The help of a command must name its own option and the shared --quiet, and must read the
    // same whether asked for as "help ls" or as "ls --help".
    for (const auto& [command, option] : options) {
        const CliRun one = Invoke(std::string("help ") + command);
        EXPECT_EQ(one.Exit, 0) << command;
        EXPECT_NE(one.Out.find(option), std::string::npos) << command << ": " << one.Out;
        EXPECT_NE(one.Out.find("--quiet"), std::string::npos) << command;
        EXPECT_EQ(one.Out, Invoke(std::string(command) + " --help").Out) << command;
    }
}

// Not a terminal: 80 columns, whatever the text.
TEST_F(Cli, HelpFitsEightyColumnsOffATerminal)
{
    for (const char* arguments : {"--help", "help clip", "help show", "help import"}) {
        const std::string out = Invoke(arguments).Out;
        ASSERT_FALSE(out.empty()) << arguments;
        std::size_t start = 0;
        // Each pass measures one line ended by a newline, then moves start behind it.
        for (std::size_t end = out.find('\n'); end != std::string::npos;
             start = end + 1, end = out.find('\n', start)) {
            // Counted in characters after decoding UTF-8, as a letter such as é takes two bytes
            // but one column.
            EXPECT_LE(wxString::FromUTF8(out.substr(start, end - start)).length(), 80u)
                << arguments << ": " << out.substr(start, end - start);
        }
        // A tab counts as one character above but can take up to eight columns, so a line holding
        // one could pass the limit and still be too wide.
        EXPECT_EQ(out.find('\t'), std::string::npos) << arguments;
    }
}

// script(1) gives the program a terminal of a chosen width.
TEST_F(Cli, HelpFitsTheTerminal)
{
    // Both tools come from the system. Without them the test is skipped rather than failed, since
    // it could say nothing about the program.
    if (FindProgram("script").empty() || FindProgram("stty").empty()) {
        GTEST_SKIP() << "script(1) is not installed";
    }
    // stty must run inside script, as it sets the width of the terminal it finds itself on, and
    // script has just made that one.
    const std::string inner = std::string("stty cols 44; ") + CLAVORIUM_CLI + " help clip";
    // -q leaves out script's own messages, which would be measured as help lines, and -c names the
    // command to run. The recording goes to /dev/null, as the output is read from the pipe.
    const std::string command = "script -qec " + ShellQuote(inner) + " /dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    // fread gives fewer bytes than asked for at the end and then 0, which ends the loop.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    pclose(pipe);
    // Stops here when the command failed inside the terminal: short error lines would pass the
    // width check without showing any help.
    ASSERT_NE(out.find("--seconds"), std::string::npos) << out;
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        std::string line = out.substr(start, end - start);
        // The terminal turns each newline into a carriage return and a newline. Left in place, the
        // carriage return would make a full line of 44 characters count as 45.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        EXPECT_LE(wxString::FromUTF8(line).length(), 44u) << line;
        ++lines;
    }
    // The width check passes on few or empty lines too; at 44 columns the help of clip must take
    // more lines than this.
    EXPECT_GT(lines, 8u);
}

struct WrapCase {
    const char* Name;
    std::string Text;
    // The most characters a line may have; a line of exactly this length stays whole.
    std::size_t Width;
    std::string Wrapped;
};

void PrintTo(const WrapCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksAtBlanksUnderTheRightIndent)
{
    EXPECT_EQ(WrapText(GetParam().Text, GetParam().Width), GetParam().Wrapped);
}

// In OptionUnderItsDescription the description starts at column 17. "aaa bbb ccc" ends at 28 and
// fits into 30, but " ddd" would reach 32, so ddd moves down under 17 blanks. TabAlignedOption
// turns the tab into two blanks, and its description starts at 10. ColumnsAreCharacters has 11
// bytes but 6 characters, so it fits. In DeepIndentFallsBack the indent would be 21 of 22 columns;
// the text goes on from the left edge instead.
INSTANTIATE_TEST_SUITE_P(
    Texts, Wrap,
    ::testing::Values(
        WrapCase{"ShortLinesStay", "one two\n  three\n\n", 20, "one two\n  three\n\n"},
        WrapCase{"ExactWidthStays", "aaaa bbbb", 9, "aaaa bbbb"},
        WrapCase{"ParagraphUnderItsIndent", "    aaaa bbbb cccc dddd", 14,
                 "    aaaa bbbb\n    cccc dddd"},
        WrapCase{"OptionUnderItsDescription", "  -s, --seconds  aaa bbb ccc ddd", 30,
                 "  -s, --seconds  aaa bbb ccc\n                 ddd"},
        WrapCase{"ExitCodeUnderItsText", "  1   aaa bbb ccc", 14, "  1   aaa bbb\n      ccc"},
        WrapCase{"TabAlignedOption", "  --long\taaa bbb ccc", 17,
                 "  --long  aaa bbb\n          ccc"},
        WrapCase{"LongWordStaysWhole", "a bbbbbbbbbbbb c", 6, "a\nbbbbbbbbbbbb\nc"},
        WrapCase{"ColumnsAreCharacters", "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 6,
                 "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9"},
        WrapCase{"DeepIndentFallsBack", "                 -x  aaa bbb", 22,
                 "                 -x\naaa bbb"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SiteNames, FindExactNameBeforeOneIgnoringCase)
{
    const std::vector<SiteRecord> sites = {
        {"bank", "", "", "", "", "", 0},
        {"Bank", "", "", "", "", "", 0},
        {"Shop", "", "", "", "", "", 0},
        {wxString::FromUTF8("\xC3\x89t\xC3\xA9"), "", "", "", "", "", 0}};
    // The result points into the vector passed in, so comparing addresses tells which of two like
    // names was found, and the vector must outlive the result.
    EXPECT_EQ(FindSite(sites, "Bank").Site, &sites[1]);
    EXPECT_EQ(FindSite(sites, "bank").Site, &sites[0]);
    // "BANK" equals neither name exactly and both when case is ignored. Picking one would be a
    // guess, so the outcome is Several and not the first match.
    EXPECT_EQ(FindSite(sites, "BANK").Outcome, SiteMatch::Status::Several);
    EXPECT_EQ(FindSite(sites, "shop").Site, &sites[2]);
    EXPECT_EQ(FindSite(sites, wxString::FromUTF8("\xC3\xA9T\xC3\x89")).Site, &sites[3]);
    // The start of a name is no match, and neither is the empty name below, which would otherwise
    // fit every site.
    EXPECT_EQ(FindSite(sites, "Sho").Outcome, SiteMatch::Status::None);
    EXPECT_EQ(FindSite(sites, "").Outcome, SiteMatch::Status::None);
}

// A failed write is an error with its reason, whatever the amount written.
class FullOutput : public Cli, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullOutput, IsReportedWithItsReason)
{
    std::vector<SiteRecord> sites;
    // ls prints 9 bytes for each of these sites, 18000 in all, so its writes fail along the way.
    // The cases with one short line fail only when what is buffered gets written out, which the
    // program must check as well.
    for (int i = 0; i < 2000; ++i) {  // far more than one buffer of output
        sites.push_back({wxString::Format("Site%04d", i), "https://example.org", "ann", "pw",
                         "2026-01-01T00:00:00", "EmptyData", 0});
    }
    WriteDataFile(Sample(sites));
    // Standard output goes to /dev/full, a Linux device on which every write fails for want of
    // space.
    const CliRun run =
        Invoke(Expand(GetParam(), Quote(DataPath()), ""), "top secret\n", "", "/dev/full");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "clavorium-cli: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, FullOutput,
                         ::testing::Values("ls %F", "ls %F Site0001", "export %F",
                                           "show %F Site0001", "generate", "--version", "help"),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores only and must
                             // differ. The first word is kept, its dashes go and the index is
                             // added: "ls %F Site0001" becomes ls1 and "--version" becomes
                             // version5.
                             std::string name = info.param;
                             name = name.substr(0, name.find(' '));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + std::to_string(info.index);
                         });

// A display of its own under Xvfb, as a desktop has one; xclip reads its clipboard.
class ClipUnderX : public DailyCli {
protected:
    void SetUp() override
    {
        DailyCli::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so
        // Display.Stop has to accept a display that was never started.
        if (FindProgram("Xvfb").empty() || FindProgram("xclip").empty()) {
            GTEST_SKIP() << "Xvfb or xclip is not installed";
        }
        ASSERT_TRUE(Display.Start()) << "Xvfb did not start";
        // Written for all the tests on this fixture; one that needs other parameters writes the
        // file again before it starts the program.
        WriteDataFile(Sample(DailySites()));
    }
    void TearDown() override
    {
        Display.Stop();
        DailyCli::TearDown();
    }

    static std::string Read(const std::string& command) { return PrivateDisplay::Read(command); }
    static std::string Clipboard(const std::string& target = "UTF8_STRING")
    {
        return PrivateDisplay::Clipboard(target);
    }
    static void SetClipboard(const std::string& text) { PrivateDisplay::SetClipboard(text); }
    // Tries the condition at least once, then about every 50 milliseconds, and gives up after 20
    // seconds. The conditions here run programs such as xclip, so a slow one can stretch the last
    // try beyond that limit.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Returns while clip is still running, so that the test can look at the clipboard meanwhile.
    // The caller has to end it with Finish, which waits for it and gives its exit status.
    pid_t StartClip(const std::string& options, const std::string& site = "Bank")
    {
        return Start("clip " + options + " " + Quote(DataPath()) + " " + ShellQuote(site),
                     "top secret\n");
    }

    // Must equal the password of Bank in the sample data, as the tests wait until the clipboard
    // holds exactly this text.
    const std::string Password = "p,\"q\"";
    PrivateDisplay Display;
};

struct ClipCase {
    const char* Name;
    const char* Options;
    // The delay stored in the data file. Where --seconds is given too, this is 30, so that taking
    // the wrong one of the two would show in the time measured.
    const char* FileSeconds;
    const char* Meanwhile;  // put on the clipboard while clip waits; null: nothing
    int Signal;             // sent to clip while it waits; 0: none
    // The shortest time clip may take; the test allows 8 seconds more as the upper limit. It is 0
    // where a signal cuts a wait of 60 seconds short.
    std::chrono::seconds AtLeast;
};

void PrintTo(const ClipCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Clip : public ClipUnderX, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(Clip, PutsThePasswordAndClearsOnlyIt)
{
    const ClipCase& c = GetParam();
    DataFileSnapshot snapshot = Sample(DailySites());
    // Has to be in the file before clip starts; it replaces the file SetUp wrote.
    snapshot.Parameters.SecondsToErasePassword = c.FileSeconds;
    WriteDataFile(snapshot);

    // Taken before clip starts, so its whole delay lies between here and the end, and the lower
    // limit cannot fail because of a slow start.
    const auto start = std::chrono::steady_clock::now();
    const pid_t clip = StartClip(c.Options);
    // kill takes a pid of 0 or less for a whole group of processes, so the test must not go on
    // without a real one.
    ASSERT_GT(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == Password; })) << ReadBytes(Io("err"));
    // Taken once the password is visible, so the time clip needs to start does not count against
    // the upper limit. With --seconds 1 the end must come within 9 seconds from here, far below
    // the 30 of the file.
    const auto seen = std::chrono::steady_clock::now();
    // clavorium-cli serves the password itself: no other program ever holds it.
    const std::string children = Read("ps -o args= --ppid " + std::to_string(clip));
    EXPECT_EQ(children, "");
    // Other users can read command lines through ps, so the password must not stand in any of
    // them.
    const std::string commands = Read("ps -eo args");
    EXPECT_EQ(commands.find(Password), std::string::npos) << commands;

    // Done only after the password was seen; put there earlier, the other text would be replaced
    // by clip and the case would test nothing.
    if (c.Meanwhile != nullptr) {
        SetClipboard(c.Meanwhile);
    }
    if (c.Signal != 0) {
        kill(clip, c.Signal);
    }
    const int exit = Finish(clip);
    const auto end = std::chrono::steady_clock::now();
    // A run ended by a signal reports 128 plus its number, as shells do: SIGINT is 2 and gives
    // 130, SIGTERM is 15 and gives 143. The clipboard is still cleared first, as the checks below
    // show.
    EXPECT_EQ(exit, c.Signal != 0 ? 128 + c.Signal : 0) << ReadBytes(Io("err"));
    EXPECT_GE(end - start, c.AtLeast);
    EXPECT_LT(end - seen, c.AtLeast + std::chrono::seconds(8));
    EXPECT_EQ(Clipboard(), c.Meanwhile != nullptr ? c.Meanwhile : "");
    EXPECT_TRUE(ReadBytes(Io("out")).empty());
    const std::string err = ReadBytes(Io("err"));
    EXPECT_EQ(err.find(Password), std::string::npos);
    const std::string last = c.Meanwhile != nullptr
                                 ? "The clipboard holds something else now; it was left as it is.\n"
                                 : "The clipboard was cleared.\n";
    // Compares the end of the output with the last message. For the 27 bytes of "The clipboard was
    // cleared." and its newline, an output of 10 bytes gives a start of 0; without min the
    // subtraction would wrap round and substr would throw.
    EXPECT_EQ(err.substr(err.size() - std::min(err.size(), last.size())), last) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Delays, Clip,
    ::testing::Values(
        ClipCase{"AfterTheFilesDelay", "", "2", nullptr, 0, std::chrono::seconds(2)},
        ClipCase{"AfterTheGivenSeconds", "--seconds 1", "30", nullptr, 0, std::chrono::seconds(1)},
        ClipCase{"NotWhenReplaced", "--seconds 2", "30", "something else", 0,
                 std::chrono::seconds(2)},
        ClipCase{"OnAnInterrupt", "--seconds 60", "30", nullptr, SIGINT, std::chrono::seconds(0)},
        ClipCase{"OnTermination", "--seconds 60", "30", nullptr, SIGTERM, std::chrono::seconds(0)},
        ClipCase{"OnQuit", "--seconds 60", "30", nullptr, SIGQUIT, std::chrono::seconds(0)}),
    [](const auto& info) { return std::string(info.param.Name); });

// Sleep ends the wait as the window closes: logind mocked on a bus of the test's own.
TEST_F(ClipUnderX, EndsBeforeTheComputerSleeps)
{
    PrivateBuses buses;
    ASSERT_TRUE(buses.Start());
    using Bus = PrivateBuses::Bus;
    // The mock has to stand on the system bus before clip looks for logind there.
    ASSERT_TRUE(buses.Mock(Bus::System, "org.freedesktop.login1", {"--template", "logind"}));
    // Asks the mocked logind for the list of its inhibitors and looks for the one clip takes out
    // against sleep.
    const auto inhibited = [] {
        return PrivateBuses::Call(Bus::System, "org.freedesktop.login1", "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager.ListInhibitors")
                   .find("'sleep', 'Clavorium'") != std::string::npos;
    };
    const pid_t clip = StartClip("--seconds 60");
    ASSERT_GT(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == Password; })) << ReadBytes(Io("err"));
    // Signals on the bus are not kept for later listeners. The inhibitor shows that clip has
    // reached logind; a signal sent before that could be lost, and clip would wait its 60 seconds.
    ASSERT_TRUE(WaitFor(inhibited));

    // The value true announces that sleep is about to begin; logind sends false after waking up.
    PrivateBuses::Emit(Bus::System, "org.freedesktop.login1", "/org/freedesktop/login1",
                       "org.freedesktop.login1.Manager", "PrepareForSleep", "b", "[<true>]");
    // Sleep is an ordinary end of the wait, so the status is 0 and not 128 plus a number as for a
    // signal.
    EXPECT_EQ(Finish(clip), 0);
    EXPECT_EQ(Clipboard(), "");
    // The inhibitor must be gone, or it would hold up the sleep it was taken out to hear about.
    EXPECT_FALSE(inhibited());
    const std::string err = ReadBytes(Io("err"));
    EXPECT_NE(err.find("The desktop says nobody is at the screen (sleep).\nThe clipboard was "
                       "cleared.\n"),
              std::string::npos)
        << err;
}

// type, started from a keyboard shortcut (no terminal): into the window
// that had the focus, a GTK program of the test's own whose fields are read back.
struct TypeCase {
    const char* Name;
    const char* Options;
    const char* Site;
    // What the target writes to its file: the login id and the password, each with a newline, then
    // "enter" if Return was pressed.
    std::string Fields;
};

void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TypeUnderX : public ClipUnderX, public ::testing::WithParamInterface<TypeCase> {
protected:
    void TearDown() override
    {
        // Target is still -1 when the test stopped before the program was started, and kill with
        // -1 would reach every process of the user. The target is ended and waited for while its
        // display still runs, so it leaves no zombie behind.
        if (Target > 0) {
            kill(Target, SIGTERM);
            waitpid(Target, nullptr, 0);
        }
        ClipUnderX::TearDown();
    }
    pid_t Target = -1;
};

TEST_P(TypeUnderX, TypesIntoTheWindowThatHadTheFocus)
{
    const TypeCase& c = GetParam();
    const std::string fields = std::string(Io("fields").utf8_str());
    const std::string helper = CLAVORIUM_TYPE_TARGET;
    // The list must end in a null pointer. The const_cast below is there for the old signature of
    // posix_spawn, which does not change the strings.
    const char* argv[] = {"/usr/bin/python3", helper.c_str(), fields.c_str(), nullptr};
    ASSERT_EQ(
        posix_spawn(&Target, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ),
        0);
    // Two empty fields, each with its newline, show that the target has started and written its
    // file for the first time.
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(fields) == "\n\n"; }));
    // The window maps and takes the focus a moment after it first writes.
    ASSERT_TRUE(
        WaitFor([&] { return Read("xdotool getwindowfocus getwindowname") == "Type target\n"; }));

    // Key presses go to whatever window has the focus, so type may start only after the wait
    // above.
    const pid_t type = Start(
        std::string("type ") + c.Options + " " + Quote(DataPath()) + " " + c.Site, "top secret\n");
    ASSERT_GT(type, 0);
    EXPECT_EQ(Finish(type), 0) << ReadBytes(Io("err"));
    // The key presses reach the target as events of its own loop, which may handle the last ones
    // after type has ended; hence a wait and not one comparison.
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(fields) == c.Fields; })) << ReadBytes(fields);
    // The password must reach the window as key presses, without a detour over the clipboard that
    // would leave it there.
    EXPECT_EQ(Clipboard(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sites, TypeUnderX,
    ::testing::Values(TypeCase{"LoginTabPassword", "", "Bank", "ann\np,\"q\"\n"},
                      TypeCase{"BeyondTheLayout", "", "Shop", "bob\n\xE2\x82\xACuro\n"},
                      TypeCase{"ThenReturn", "--return", "Bank", "ann\np,\"q\"\nenter"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without X, through a fake RemoteDesktop portal on a session bus of the
// test's own, which records the keysyms it is asked to press.
class TypeThroughPortal : public DailyCli {
protected:
    void SetUp() override
    {
        DailyCli::SetUp();
        const char* display = std::getenv("DISPLAY");
        // Copied before unsetenv, which can make the pointer from getenv invalid. An empty DISPLAY
        // is treated like a missing one and is not put back.
        SavedDisplay = display != nullptr ? display : "";
        unsetenv("DISPLAY");
        ASSERT_TRUE(Buses.Start());
        ASSERT_TRUE(wxMkdir(File("state")));
        // The program keeps the portal's token in this folder; set to one of the test's own, it
        // starts without a token and leaves the user's alone.
        setenv("XDG_STATE_HOME", File("state").utf8_str(), 1);
        WriteDataFile(Sample(DailySites()));
    }
    void TearDown() override
    {
        Buses.Stop();
        unsetenv("XDG_STATE_HOME");
        if (!SavedDisplay.empty()) {
            setenv("DISPLAY", SavedDisplay.c_str(), 1);
        }
        DailyCli::TearDown();
    }
    // The devices are bits, as the RemoteDesktop portal defines them: 1 is a keyboard, 2 a pointer
    // and 4 a touch screen, so 7 offers all three.
    bool StartPortal(const std::string& devices = "7")
    {
        return Buses.Serve(PrivateBuses::Bus::Session, "org.freedesktop.portal.Desktop",
                           {"/usr/bin/python3", CLAVORIUM_FAKE_PORTAL,
                            std::string(Io("portal").utf8_str()), devices});
    }
    CliRun Type(const std::string& options)
    {
        return Invoke("type " + options + " " + Quote(DataPath()) + " Bank", "top secret\n");
    }
    // What the portal records for each keysym pressed and released.
    static std::string Pressed(const std::vector<const char*>& keysyms)
    {
        std::string record;
        for (const char* keysym : keysyms) {
            // The 1 is a press and the 0 a release: "61" gives "key 61 1" and then "key 61 0",
            // each on its own line. A key left pressed would therefore show in the comparison.
            record += std::string("key ") + keysym + " 1\nkey " + keysym + " 0\n";
        }
        return record;
    }

    PrivateBuses Buses;
    std::string SavedDisplay;
};

TEST_F(TypeThroughPortal, TypesTheLoginIdTabAndThePasswordAndAsksConsentOnce)
{
    ASSERT_TRUE(StartPortal());
    // Keysyms in hexadecimal: for ASCII characters they equal the character code, so 61 is a and
    // 2c the comma, while Tab is ff09.
    const std::string typed =
        Pressed({"61", "6e", "6e", "ff09", "70", "2c", "22", "71", "22"});  // ann, Tab, p,"q"
    const CliRun first = Type("");
    EXPECT_EQ(first.Exit, 0) << first.Err;
    // With no token kept yet, restore is empty. types=1 asks for the keyboard alone, and persist=2
    // for a permission that lasts until it is withdrawn.
    EXPECT_EQ(ReadBytes(Io("portal")), "select types=1 persist=2 restore=\n" + typed + "close\n");
    EXPECT_EQ(ReadBytes(File("state/clavorium/remote-desktop-token")), "token-1\n");

    // The next run brings the kept token, so the portal need not ask again.
    const CliRun second = Type("--return");
    EXPECT_EQ(second.Exit, 0) << second.Err;
    // The portal adds to its record, so the text of the first run stands before that of the
    // second. ff0d is Return, pressed after the password and before the session closes.
    EXPECT_EQ(ReadBytes(Io("portal")), "select types=1 persist=2 restore=\n" + typed +
                                           "close\nselect types=1 persist=2 restore=token-1\n" +
                                           typed + Pressed({"ff0d"}) + "close\n");
    // Each session answers with a new token, and the new one must replace the old in the file, as
    // the next run has to bring the latest.
    EXPECT_EQ(ReadBytes(File("state/clavorium/remote-desktop-token")), "token-2\n");
}

TEST_F(TypeThroughPortal, SaysWhenNoPortalOffersAKeyboard)
{
    ASSERT_TRUE(StartPortal("2"));  // a pointer only
    const CliRun run = Type("");
    EXPECT_EQ(run.Exit, 6);
    EXPECT_NE(run.Err.find("or a desktop portal whose RemoteDesktop offers a keyboard"),
              std::string::npos)
        << run.Err;
    // No key may be pressed once the portal has offered no keyboard, not even the start of the
    // login id.
    EXPECT_EQ(ReadBytes(Io("portal")).find("key "), std::string::npos);
}

TEST_F(ClipUnderX, TypeSaysWhenThereIsNothingToTypeOn)
{
    Display.Stop();
    // Nor the display the tests themselves may run under.
    const char* outer = std::getenv("DISPLAY");
    // Saved as a copy before DISPLAY is unset. The program takes its environment when it starts,
    // so the value is put back after Finish and before the checks.
    const std::string saved = outer != nullptr ? outer : "";
    unsetenv("DISPLAY");
    const pid_t type = Start("type " + Quote(DataPath()) + " Bank", "top secret\n");
    const int exit = Finish(type);
    if (!saved.empty()) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
    EXPECT_EQ(exit, 6);
    EXPECT_NE(ReadBytes(Io("err")).find("this needs an X display (DISPLAY) with the XTEST "
                                        "extension"),
              std::string::npos)
        << ReadBytes(Io("err"));
}

// What a paste asks for, by target, and what it gets; empty: refused.
struct TargetCase {
    const char* Name;
    const char* Site;
    const char* Target;
    // The exact bytes xclip reads for the target, in the encoding the target calls for.
    std::string Given;
};

void PrintTo(const TargetCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ClipTarget : public ClipUnderX, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ClipTarget, ServesTheTextAsAskedAndMarksItSecret)
{
    const TargetCase& c = GetParam();
    const pid_t clip = StartClip("--seconds 60", c.Site);
    ASSERT_GT(clip, 0);
    // Waits for the list of targets and not for the text, as the sites have different passwords
    // and some targets are refused.
    ASSERT_TRUE(WaitFor([&] { return !Clipboard("TARGETS").empty(); })) << ReadBytes(Io("err"));
    EXPECT_EQ(Clipboard(c.Target), c.Given);
    // Clipboard managers leave out of their history what carries the hint.
    std::string targets = Clipboard("TARGETS");
    // The list has one target to a line, and the newlines on both sides make sure that a whole
    // name is found: "TEXT" alone would also match inside a longer one.
    EXPECT_NE(targets.find("\nx-kde-passwordManagerHint\n"), std::string::npos) << targets;
    EXPECT_NE(targets.find("\nUTF8_STRING\n"), std::string::npos) << targets;
    EXPECT_NE(targets.find("\nTEXT\n"), std::string::npos) << targets;
    // STRING carries Latin-1 only, so it must be listed exactly when asking for it gives
    // something. A target listed but refused would make a paste fail.
    const bool latin1 = !Clipboard("STRING").empty();
    EXPECT_EQ(targets.find("\nSTRING\n") != std::string::npos, latin1) << targets;
    EXPECT_EQ(Clipboard("x-kde-passwordManagerHint"), "secret");
    kill(clip, SIGTERM);
    EXPECT_EQ(Finish(clip), 128 + SIGTERM);
    // With clip gone nobody owns the clipboard, so there are no targets left to list.
    EXPECT_EQ(Clipboard("TARGETS"), "");
}

// The letter è is the bytes C3 A8 in UTF-8 and the single byte E8 in Latin-1, so STRING and TEXT
// give E8. The euro sign is U+20AC, beyond the FF where Latin-1 ends: STRING is refused, and TEXT
// gives UTF-8 instead.
INSTANTIATE_TEST_SUITE_P(
    Targets, ClipTarget,
    ::testing::Values(TargetCase{"Utf8", "Bank", "UTF8_STRING", "p,\"q\""},
                      TargetCase{"Text", "Bank", "TEXT", "p,\"q\""},
                      TargetCase{"String", "Bank", "STRING", "p,\"q\""},
                      TargetCase{"Hint", "Bank", "x-kde-passwordManagerHint", "secret"},
                      TargetCase{"Utf8BeyondAscii", "Caf\xC3\xA9", "UTF8_STRING", "cr\xC3\xA8me"},
                      TargetCase{"StringInLatin1", "Caf\xC3\xA9", "STRING", "cr\xE8me"},
                      TargetCase{"TextInLatin1", "Caf\xC3\xA9", "TEXT", "cr\xE8me"},
                      TargetCase{"Utf8BeyondLatin1", "Shop", "UTF8_STRING", "\xE2\x82\xACuro"},
                      TargetCase{"StringRefusedBeyondLatin1", "Shop", "STRING", ""},
                      TargetCase{"TextInUtf8BeyondLatin1", "Shop", "TEXT", "\xE2\x82\xACuro"},
                      TargetCase{"UnknownRefused", "Bank", "image/png", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Latin1Case {
    const char* Name;
    std::string Utf8;
    // False for characters above U+00FF as well as for text that is not valid UTF-8; what the
    // result then holds is not checked.
    bool Representable;
    std::string Latin1;
};

void PrintTo(const Latin1Case& c, std::ostream* out)
{
    *out << c.Name;
}

class Latin1 : public ::testing::TestWithParam<Latin1Case> {};

TEST_P(Latin1, HoldsWhatStringCanCarry)
{
    SecretBytes converted;
    ASSERT_EQ(ToLatin1(GetParam().Utf8, converted), GetParam().Representable);
    if (GetParam().Representable) {
        EXPECT_EQ(converted.View(), GetParam().Latin1);
    }
}

// C3 A8 gives the bits 3 and 28, together E8, and C3 BF gives FF, the last character that fits. C4
// 80 is U+0100, the first one beyond. The last three rows are broken UTF-8: a sequence cut off at
// the end, a continuation byte without a lead, and a lead followed by "(", which is no
// continuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, Latin1,
    ::testing::Values(Latin1Case{"Ascii", "p,\"q\" 1~", true, "p,\"q\" 1~"},
                      Latin1Case{"Empty", "", true, ""},
                      Latin1Case{"AccentsAndNoBreakSpace", "cr\xC3\xA8me\xC2\xA0\xC3\xBF", true,
                                 "cr\xE8me\xA0\xFF"},
                      Latin1Case{"EuroSign", "\xE2\x82\xACuro", false, ""},
                      Latin1Case{"BeyondLatin1TwoBytes", "\xC4\x80", false, ""},
                      Latin1Case{"CutSequence", "cr\xC3", false, ""},
                      Latin1Case{"LoneContinuation", "\xA8", false, ""},
                      Latin1Case{"LeadWithoutContinuation", "\xC3(", false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ClipUnderX, SaysSoQuietlyOrNot)
{
    // The message must say "1 second" and not "1 seconds". The first run has to be finished before
    // the second starts, as both write to the same error file, and the empty text expected at the
    // end is that of the second run alone.
    const pid_t loud = StartClip("--seconds 1");
    ASSERT_EQ(Finish(loud), 0);
    EXPECT_EQ(ReadBytes(Io("err")),
              "The password is on the clipboard; it will be cleared in 1 second.\n"
              "The clipboard was cleared.\n");
    const pid_t quiet = StartClip("-q --seconds 1");
    ASSERT_EQ(Finish(quiet), 0);
    EXPECT_EQ(ReadBytes(Io("err")), "");
}

// No clean-up runs after SIGKILL: nothing may serve the password once clip is
// gone, neither the display nor any process clip might have left behind, which
// would carry its command line.
TEST_F(ClipUnderX, KilledLeavesNoProcessServingThePassword)
{
    const pid_t clip = StartClip("--seconds 60");
    ASSERT_GT(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == Password; })) << ReadBytes(Io("err"));
    kill(clip, SIGKILL);
    EXPECT_EQ(Finish(clip), 128 + SIGKILL);
    // The X server drops the clipboard when the connection of its owner closes. That happens a
    // moment after the kill, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return Clipboard("TARGETS").empty(); }))
        << "the password is still served";
    const std::string file(DataPath().utf8_str());
    // The path of the data file stands on clip's command line, so finding it in the list of
    // processes would mean that one is left over.
    EXPECT_EQ(Read("ps -eo args").find(file), std::string::npos);
}

TEST_F(ClipUnderX, FailsClearlyWhenTheDisplayIsGone)
{
    // The display number is one where no server listens. DISPLAY is set, so the error must name
    // the display and not say that there is no clipboard at all.
    const CliRun run =
        Invoke("clip " + Quote(DataPath()) + " Bank", "top secret\n", "DISPLAY=:9999 ");
    EXPECT_EQ(run.Exit, 5);
    EXPECT_EQ(run.Err, "clavorium-cli: cannot reach the X display :9999\n");
}

// Another program can take the clipboard over before clip first looks; wl-copy
// then ends cleanly, which is no failure.
TEST_F(DailyCli, ClipboardTakenOverAtOnceIsLeftAlone)
{
    wxMkdir(File("bin"));
    WriteBytes(File("bin/wl-copy"), "#!/bin/sh\ncat > /dev/null\n");
    WriteBytes(File("bin/wl-paste"), "#!/bin/sh\nprintf 'something else'\n");
    // The files are written as plain data and need the execute bit, or the search along PATH would
    // pass them over.
    ASSERT_EQ(chmod(File("bin/wl-copy").utf8_str(), 0755), 0);
    ASSERT_EQ(chmod(File("bin/wl-paste").utf8_str(), 0755), 0);
    WriteDataFile(Sample(DailySites()));
    const CliRun run =
        Invoke("clip --seconds 1 " + Quote(DataPath()) + " Bank", "top secret\n",
               "PATH=" + Quote(File("bin")) + ":\"$PATH\" DISPLAY= WAYLAND_DISPLAY=wayland-5 ");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "The password is on the clipboard; it will be cleared in 1 second.\n"
              "The clipboard holds something else now; it was left as it is.\n");
}

// A wl-copy where the current folder stands on PATH, empty or relative, might
// be anyone's: it never receives the password.
TEST_F(DailyCli, ClipNeverRunsAProgramFromTheCurrentFolder)
{
    wxMkdir(File("here"));
    for (const char* tool : {"wl-copy", "wl-paste"}) {
        // If run, each tool leaves a file named received beside itself, so the absence of that
        // file shows that neither was started.
        WriteBytes(File("here/") + tool, "#!/bin/sh\ncat > \"$(dirname \"$0\")/received\"\n");
        ASSERT_EQ(chmod((File("here/") + tool).utf8_str(), 0755), 0);
    }
    WriteDataFile(Sample(DailySites()));
    // An empty entry on PATH means the current folder, both when PATH is empty and before the
    // colon in ":/nonexistent". The other entries are relative and depend on the folder the
    // command starts in.
    for (const char* path : {"", ":/nonexistent", ".", "./", "here/.."}) {
        SCOPED_TRACE(path);
        const CliRun run = Invoke("clip --seconds 1 " + Quote(DataPath()) + " Bank", "top secret\n",
                                  "cd " + Quote(File("here")) + " && PATH='" + path +
                                      "' DISPLAY= WAYLAND_DISPLAY=wayland-5 ");
        EXPECT_EQ(run.Exit, 5) << run.Err;
        EXPECT_EQ(run.Err, kNoClipboard);
        EXPECT_FALSE(wxFileExists(File("here/received")));
    }
}

// Under Wayland: stand-ins for wl-copy and wl-paste that keep the clipboard in
// a file and log how they were called, as no compositor runs here.
struct WaylandCase {
    const char* Name;
    // The program reads this to learn whether wl-copy knows --sensitive, an option it may pass
    // only where the help lists it.
    const char* CopyHelp;  // what wl-copy --help prints
    const char* CopyCall;  // how clip must start it
};

void PrintTo(const WaylandCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ClipUnderWayland : public DailyCli, public ::testing::WithParamInterface<WaylandCase> {
protected:
    // Writes a script that first adds its name and arguments to the file in LOG and then runs the
    // body, so the log shows the calls in order.
    void Tool(const char* name, const std::string& body)
    {
        wxMkdir(File("bin"));
        WriteBytes(File("bin/") + name,
                   "#!/bin/sh\necho \"" + std::string(name) + " $*\" >> \"$LOG\"\n" + body);
        // A failed ASSERT returns from this function only, not from the test that called it, which
        // goes on.
        ASSERT_EQ(chmod((File("bin/") + name).utf8_str(), 0755), 0);
    }
};

TEST_P(ClipUnderWayland, OffersThePasswordAsTextAndClearsIt)
{
    // Acts like wl-copy in the foreground: it stores its input, then stays until it gets TERM and
    // empties the clipboard as it goes. The calls with --help and --clear answer and end at once,
    // before any input is read.
    Tool("wl-copy",
         "case \"$1\" in\n"
         "--help) printf '%s\\n' \"$HELP\"; exit 0 ;;\n"
         "--clear) : > \"$CLIP\"; exit 0 ;;\n"
         "esac\n"
         "cat > \"$CLIP\"\n"
         "trap ': > \"$CLIP\"; exit 0' TERM\n"
         "while :; do sleep 0.05; done\n");
    Tool("wl-paste", "cat \"$CLIP\"\n");
    WriteDataFile(Sample(DailySites()));
    const CliRun run = Invoke(
        "clip --seconds 1 " + Quote(DataPath()) + " Bank", "top secret\n",
        "PATH=" + Quote(File("bin")) +
            ":\"$PATH\" DISPLAY= " + "WAYLAND_DISPLAY=wayland-9 CLIP=" + Quote(File("clipboard")) +
            " LOG=" + Quote(File("calls")) + " HELP=" + ShellQuote(GetParam().CopyHelp) + " ");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "The password is on the clipboard; it will be cleared in 1 second.\n"
              "The clipboard was cleared.\n");
    EXPECT_EQ(ReadBytes(File("clipboard")), "");
    const std::string calls = ReadBytes(File("calls"));
    // The newline makes the end of the call count. Without it the call of the older wl-copy would
    // also be found in one that goes on with --sensitive.
    EXPECT_NE(calls.find(std::string(GetParam().CopyCall) + "\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("wl-paste --no-newline --type text/plain\n"), std::string::npos) << calls;
    // The password must go to wl-copy through its input; as an argument it would stand in the log,
    // and in the list of processes too.
    EXPECT_EQ(calls.find("p,\"q\""), std::string::npos) << calls;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ClipUnderWayland,
    ::testing::Values(WaylandCase{"MarkedSensitive",
                                  "  --sensitive   hint that the data is sensitive",
                                  "wl-copy --foreground --type text/plain --sensitive"},
                      WaylandCase{"OlderWlCopy", "  --foreground  stay in the foreground",
                                  "wl-copy --foreground --type text/plain"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// A site whose password and address were changed: the values it held before.
class HistoryCli : public Cli {
protected:
    static std::vector<SiteRecord> SitesWithHistory();
};

std::vector<SiteRecord> HistoryCli::SitesWithHistory()
{
    std::vector<SiteRecord> sites = DefaultSites();
    // Bank alone gets earlier values, one secret and one not, so a single run can show that the
    // password is hidden while the address is printed. Each entry holds the field, its old value
    // and a stamp of a time and an id; the id is what show prints before the field's name.
    for (SiteRecord& site : sites) {
        if (site.WebSite == "Bank") {
            site.Earlier = {
                {SiteField::Password, "old-bank-pw", {"2026-11-01T09:00:00.000Z", "0a1b2c3d"}},
                {SiteField::Url, "https://old.example", {"2026-10-01T09:00:00.000Z", "0a1b2c3d"}},
            };
        }
    }
    return sites;
}

// Earlier passwords are secrets as the current one is.
TEST_F(HistoryCli, ShowPrintsTheHistoryAndItsPasswordsOnlyWhenAsked)
{
    WriteDataFile(Sample(SitesWithHistory()));
    const CliRun plain = Invoke("show " + Quote(DataPath()) + " Bank", "top secret\n");
    ASSERT_EQ(plain.Exit, 0) << plain.Err;
    EXPECT_NE(plain.Out.find("Earlier versions:\n"), std::string::npos) << plain.Out;
    EXPECT_NE(plain.Out.find("0a1b2c3d URL: https://old.example\n"), std::string::npos)
        << plain.Out;
    // The entry stays in the list with its value masked, so the reader learns that the password
    // was changed. The check after it makes sure the value stands nowhere else in the output.
    EXPECT_NE(plain.Out.find("0a1b2c3d Password: (hidden)\n"), std::string::npos) << plain.Out;
    EXPECT_EQ(plain.Out.find("old-bank-pw"), std::string::npos) << plain.Out;

    // The same -s that shows the current password shows the earlier ones; there is no second
    // option for them.
    const CliRun shown = Invoke("show -s " + Quote(DataPath()) + " Bank", "top secret\n");
    ASSERT_EQ(shown.Exit, 0) << shown.Err;
    EXPECT_NE(shown.Out.find("Password: old-bank-pw\n"), std::string::npos) << shown.Out;
}

TEST_F(HistoryCli, ExportsWriteNoEarlierPassword)
{
    WriteDataFile(Sample(SitesWithHistory()));
    const CliRun run = Invoke("export " + Quote(DataPath()), "top secret\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // Shows that the export holds the site at all; from an empty output the old password would be
    // missing too, and the next check would prove nothing.
    EXPECT_NE(run.Out.find("Bank"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("old-bank-pw"), std::string::npos) << run.Out;
}

}  // namespace
