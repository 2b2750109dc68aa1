// The everyday commands of clavorium-cli, and what every command shares:
// its errors, its quiet mode, its help and its output.
#include "CliRun.h"
#include "Clipboard.h"
#include "DataFolderLock.h"
#include "HelpText.h"
#include "PasswordGenerator.h"
#include "SiteNames.h"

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

extern char** environ;

namespace {

const std::string kCafe = "Caf\xC3\xA9";  // é: folded alike in every locale

// Bank and Shop, and a name with a letter outside ASCII.
class DailyCli : public Cli {
protected:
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
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%F", data},
                                      std::pair<std::string, std::string>{"%A", absent}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

struct VerbCase {
    const char* Name;
    std::string Arguments;
    std::string Input;
    int Exit;
    std::string Out;
    std::string Err;
    std::string Prefix = "";  // run first in the same shell
};

void PrintTo(const VerbCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Verb : public DailyCli, public ::testing::WithParamInterface<VerbCase> {};

TEST_P(Verb, PrintsWhatItShouldAndNothingElse)
{
    const VerbCase& c = GetParam();
    WriteDataFile(Sample(DailySites()));
    const std::string absent = std::string(File("absent.ini").utf8_str());
    const CliRun run =
        Invoke(Expand(c.Arguments, Quote(DataPath()), ShellQuote(absent)), c.Input, c.Prefix);
    EXPECT_EQ(run.Exit, c.Exit) << run.Err;
    EXPECT_EQ(run.Out, c.Out);
    EXPECT_EQ(run.Err, Expand(c.Err, "", absent));
}

const std::string kNoClipboard =
    "clavorium-cli: no clipboard: this needs a Wayland session with wl-copy and wl-paste "
    "(wl-clipboard), or an X session (DISPLAY) with xclip\n";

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
                 "PATH=/nonexistent DISPLAY=:99 WAYLAND_DISPLAY=wayland-99 "},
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
    EXPECT_EQ(run.Err.rfind("clavorium-cli: The required parameter", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("Usage: clavorium-cli show"), std::string::npos) << run.Err;
}

// Reading takes no lock: the program may be open on the folder meanwhile.
TEST_F(DailyCli, ReadingCommandsRunWhileTheProgramHoldsTheFolder)
{
    WriteDataFile(Sample(DailySites()));
    const DataFolderLock program(Folder);
    ASSERT_TRUE(program.Held());
    for (const std::string command : {"ls ", "show -s ", "check ", "export "}) {
        const std::string name = command == "show -s " ? " Bank" : "";
        const CliRun run = Invoke(command + Quote(DataPath()) + name, "top secret\n");
        EXPECT_EQ(run.Exit, 0) << command << run.Err;
        EXPECT_FALSE(run.Out.empty()) << command;
    }
}

struct LengthCase {
    const char* Name;
    const char* Options;
    std::size_t Length;
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Generate : public Cli, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(Generate, PrintsOnePasswordOfTheGeneratorsKind)
{
    const CliRun first = Invoke(std::string("generate ") + GetParam().Options);
    const CliRun second = Invoke(std::string("generate ") + GetParam().Options);
    ASSERT_EQ(first.Exit, 0) << first.Err;
    EXPECT_TRUE(first.Err.empty());
    ASSERT_EQ(first.Out.size(), GetParam().Length + 1);
    EXPECT_EQ(first.Out.back(), '\n');
    const std::string password = first.Out.substr(0, GetParam().Length);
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
    EXPECT_TRUE(std::regex_match(version.Out, std::regex("clavorium-cli [0-9]+\\.[0-9]+\n")))
        << version.Out;

    const CliRun help = Invoke("help");
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out, Invoke("--help").Out);
    for (const char* word :
         {"  ls\n", "  show\n", "  clip\n", "  generate\n", "--quiet", "--version",
          "clavorium-cli show Clavorium.ini Bank", "4   show, clip", "5   clip"}) {
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    }
    const std::pair<const char*, const char*> options[] = {
        {"ls", "FILTER"},         {"show", "--show-password"}, {"clip", "--seconds"},
        {"generate", "--length"}, {"generate", "--long"},      {"import", "--dry-run"}};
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
        for (std::size_t end = out.find('\n'); end != std::string::npos;
             start = end + 1, end = out.find('\n', start)) {
            EXPECT_LE(wxString::FromUTF8(out.substr(start, end - start)).length(), 80u)
                << arguments << ": " << out.substr(start, end - start);
        }
        EXPECT_EQ(out.find('\t'), std::string::npos) << arguments;
    }
}

// script(1) gives the program a terminal of a chosen width.
TEST_F(Cli, HelpFitsTheTerminal)
{
    if (FindProgram("script").empty() || FindProgram("stty").empty()) {
        GTEST_SKIP() << "script(1) is not installed";
    }
    const std::string inner = std::string("stty cols 44; ") + CLAVORIUM_CLI + " help clip";
    const std::string command = "script -qec " + ShellQuote(inner) + " /dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    pclose(pipe);
    ASSERT_NE(out.find("--seconds"), std::string::npos) << out;
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        std::string line = out.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        EXPECT_LE(wxString::FromUTF8(line).length(), 44u) << line;
        ++lines;
    }
    EXPECT_GT(lines, 8u);
}

struct WrapCase {
    const char* Name;
    std::string Text;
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
    EXPECT_EQ(FindSite(sites, "Bank").Site, &sites[1]);
    EXPECT_EQ(FindSite(sites, "bank").Site, &sites[0]);
    EXPECT_EQ(FindSite(sites, "BANK").Outcome, SiteMatch::Status::Several);
    EXPECT_EQ(FindSite(sites, "shop").Site, &sites[2]);
    EXPECT_EQ(FindSite(sites, wxString::FromUTF8("\xC3\xA9T\xC3\x89")).Site, &sites[3]);
    EXPECT_EQ(FindSite(sites, "Sho").Outcome, SiteMatch::Status::None);
    EXPECT_EQ(FindSite(sites, "").Outcome, SiteMatch::Status::None);
}

// A failed write is an error with its reason, whatever the amount written.
class FullOutput : public Cli, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullOutput, IsReportedWithItsReason)
{
    std::vector<SiteRecord> sites;
    for (int i = 0; i < 2000; ++i) {  // far more than one buffer of output
        sites.push_back({wxString::Format("Site%04d", i), "https://example.org", "ann", "pw",
                         "2026-01-01T00:00:00", "EmptyData", 0});
    }
    WriteDataFile(Sample(sites));
    const CliRun run =
        Invoke(Expand(GetParam(), Quote(DataPath()), ""), "top secret\n", "", "/dev/full");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "clavorium-cli: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, FullOutput,
                         ::testing::Values("ls %F", "ls %F Site0001", "export %F",
                                           "show %F Site0001", "generate", "--version", "help"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find(' '));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + std::to_string(info.index);
                         });

// A display of its own under Xvfb, and xclip, as a desktop has them.
class ClipUnderX : public DailyCli {
protected:
    void SetUp() override
    {
        DailyCli::SetUp();
        if (FindProgram("Xvfb").empty() || FindProgram("xclip").empty()) {
            GTEST_SKIP() << "Xvfb or xclip is not installed";
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // -noreset: a server that resets whenever its last client leaves
        // refuses the next one while it does.
        const char* argv[] = {"Xvfb",     "-displayfd", "3", "-nolisten",  "tcp",
                              "-noreset", "-screen",    "0", "320x240x24", nullptr};
        const int spawned = posix_spawnp(&Server, "Xvfb", &actions, nullptr,
                                         const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        ASSERT_EQ(spawned, 0);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        const char* display = std::getenv("DISPLAY");
        SavedDisplay = display != nullptr ? display : "";
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        SavedWayland = wayland != nullptr ? wayland : "";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        Clipboard();  // the display's first client waits for its set-up; no test should
        WriteDataFile(Sample(DailySites()));
    }
    void TearDown() override
    {
        if (Server > 0) {
            kill(Server, SIGTERM);
            waitpid(Server, nullptr, 0);
            SavedDisplay.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", SavedDisplay.c_str(), 1);
            if (!SavedWayland.empty()) {
                setenv("WAYLAND_DISPLAY", SavedWayland.c_str(), 1);
            }
        }
        DailyCli::TearDown();
    }

    static std::string Read(const char* command)
    {
        std::string text;
        FILE* pipe = popen(command, "r");
        if (pipe == nullptr) {
            return text;
        }
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        pclose(pipe);
        return text;
    }
    static std::string Clipboard() { return Read("xclip -o -selection clipboard 2>/dev/null"); }
    static void SetClipboard(const std::string& text)
    {
        FILE* pipe = popen("xclip -selection clipboard", "w");
        ASSERT_NE(pipe, nullptr);
        fwrite(text.data(), 1, text.size(), pipe);
        pclose(pipe);
    }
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

    // Starts clip in the background; the process is clavorium-cli itself.
    pid_t StartClip(const std::string& options)
    {
        WriteBytes(Io("stdin"), "top secret\n");
        const std::string command = std::string("exec ") + CLAVORIUM_CLI + " clip " + options +
                                    " " + Quote(DataPath()) + " Bank < " + Quote(Io("stdin")) +
                                    " > " + Quote(Io("out")) + " 2> " + Quote(Io("err"));
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t clip = -1;
        EXPECT_EQ(
            posix_spawnp(&clip, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ),
            0);
        return clip;
    }
    static int Finish(pid_t clip)
    {
        int status = 0;
        waitpid(clip, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    const std::string Password = "p,\"q\"";
    pid_t Server = -1;
    std::string SavedDisplay;
    std::string SavedWayland;
};

struct ClipCase {
    const char* Name;
    const char* Options;
    const char* FileSeconds;
    const char* Meanwhile;  // put on the clipboard while clip waits; null: nothing
    int Signal;             // sent to clip while it waits; 0: none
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
    snapshot.Parameters.SecondsToErasePassword = c.FileSeconds;
    WriteDataFile(snapshot);

    const auto start = std::chrono::steady_clock::now();
    const pid_t clip = StartClip(c.Options);
    ASSERT_GT(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == Password; })) << ReadBytes(Io("err"));
    const auto seen = std::chrono::steady_clock::now();
    // On its way to the clipboard the password is on no command line.
    const std::string commands = Read("ps -eo args");
    EXPECT_NE(commands.find("xclip"), std::string::npos) << commands;
    EXPECT_EQ(commands.find(Password), std::string::npos) << commands;

    if (c.Meanwhile != nullptr) {
        SetClipboard(c.Meanwhile);
    }
    if (c.Signal != 0) {
        kill(clip, c.Signal);
    }
    const int exit = Finish(clip);
    const auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(exit, c.Signal != 0 ? 128 + c.Signal : 0) << ReadBytes(Io("err"));
    EXPECT_GE(end - start, c.AtLeast);
    EXPECT_LT(end - seen, c.AtLeast + std::chrono::seconds(8));
    EXPECT_EQ(Clipboard(), c.Meanwhile != nullptr ? c.Meanwhile : "");
    EXPECT_TRUE(ReadBytes(Io("out")).empty());
    EXPECT_EQ(ReadBytes(Io("err")).find(Password), std::string::npos);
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

TEST_F(ClipUnderX, SaysSoQuietlyOrNot)
{
    const pid_t loud = StartClip("--seconds 1");
    ASSERT_EQ(Finish(loud), 0);
    EXPECT_EQ(ReadBytes(Io("err")),
              "The password is on the clipboard; it will be cleared in 1 second.\n"
              "The clipboard was cleared.\n");
    const pid_t quiet = StartClip("-q --seconds 1");
    ASSERT_EQ(Finish(quiet), 0);
    EXPECT_EQ(ReadBytes(Io("err")), "");
}

// No clean-up runs after SIGKILL: the copy tool must die with clip all the same.
TEST_F(ClipUnderX, KilledLeavesNoProcessServingThePassword)
{
    const pid_t clip = StartClip("--seconds 60");
    ASSERT_GT(clip, 0);
    ASSERT_TRUE(WaitFor([&] { return Clipboard() == Password; })) << ReadBytes(Io("err"));
    kill(clip, SIGKILL);
    EXPECT_EQ(Finish(clip), 128 + SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return Clipboard().empty(); })) << "the password is still served";
    EXPECT_EQ(Read("ps -eo args").find("xclip -selection clipboard -quiet"), std::string::npos);
}

TEST_F(ClipUnderX, FailsClearlyWhenTheDisplayIsGone)
{
    const CliRun run =
        Invoke("clip " + Quote(DataPath()) + " Bank", "top secret\n", "DISPLAY=:9999 ");
    EXPECT_EQ(run.Exit, 5);
    EXPECT_EQ(run.Err, "clavorium-cli: xclip could not put the password on the clipboard\n");
}

// Another program can take the clipboard over before clip first looks; the
// copy tool then ends cleanly, which is no failure.
TEST_F(DailyCli, ClipboardTakenOverAtOnceIsLeftAlone)
{
    wxMkdir(File("bin"));
    WriteBytes(File("bin/xclip"),
               "#!/bin/sh\n"
               "case \"$*\" in *-o*) printf 'something else' ;;\n"
               "*) cat > /dev/null ;; esac\n");
    ASSERT_EQ(chmod(File("bin/xclip").utf8_str(), 0755), 0);
    WriteDataFile(Sample(DailySites()));
    const CliRun run =
        Invoke("clip --seconds 1 " + Quote(DataPath()) + " Bank", "top secret\n",
               "PATH=" + Quote(File("bin")) + ":\"$PATH\" DISPLAY=:5 WAYLAND_DISPLAY= ");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "The password is on the clipboard; it will be cleared in 1 second.\n"
              "The clipboard holds something else now; it was left as it is.\n");
}

// An xclip where the current folder stands on PATH, empty or relative, might be
// anyone's: it never receives the password.
TEST_F(DailyCli, ClipNeverRunsAProgramFromTheCurrentFolder)
{
    wxMkdir(File("here"));
    WriteBytes(File("here/xclip"), "#!/bin/sh\ncat > \"$(dirname \"$0\")/received\"\n");
    ASSERT_EQ(chmod(File("here/xclip").utf8_str(), 0755), 0);
    WriteDataFile(Sample(DailySites()));
    for (const char* path : {"", ":/nonexistent", ".", "./", "here/.."}) {
        SCOPED_TRACE(path);
        const CliRun run = Invoke(
            "clip --seconds 1 " + Quote(DataPath()) + " Bank", "top secret\n",
            "cd " + Quote(File("here")) + " && PATH='" + path + "' DISPLAY=:5 WAYLAND_DISPLAY= ");
        EXPECT_EQ(run.Exit, 5) << run.Err;
        EXPECT_EQ(run.Err, kNoClipboard);
        EXPECT_FALSE(wxFileExists(File("here/received")));
    }
}

// Under Wayland: stand-ins for wl-copy and wl-paste that keep the clipboard in
// a file and log how they were called, as no compositor runs here.
struct WaylandCase {
    const char* Name;
    const char* CopyHelp;  // what wl-copy --help prints
    const char* CopyCall;  // how clip must start it
};

void PrintTo(const WaylandCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ClipUnderWayland : public DailyCli, public ::testing::WithParamInterface<WaylandCase> {
protected:
    void Tool(const char* name, const std::string& body)
    {
        wxMkdir(File("bin"));
        WriteBytes(File("bin/") + name,
                   "#!/bin/sh\necho \"" + std::string(name) + " $*\" >> \"$LOG\"\n" + body);
        ASSERT_EQ(chmod((File("bin/") + name).utf8_str(), 0755), 0);
    }
};

TEST_P(ClipUnderWayland, OffersThePasswordAsTextAndClearsIt)
{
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
    EXPECT_NE(calls.find(std::string(GetParam().CopyCall) + "\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("wl-paste --no-newline --type text/plain\n"), std::string::npos) << calls;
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
