// One-time codes and the check-up of the passwords on the command line.
#include "CliRun.h"
#include "Breaches.h"
#include "Clipboard.h"
#include "OneTimeCode.h"
#include "PrivateDisplay.h"

#include <wx/datetime.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace {

// The tests both store this key in a site's notes and read it themselves with ReadOneTimeCodeKey,
// so the expected codes come from the same key that the program uses.
const char* const kSeed = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

class CodesCli : public Cli {
protected:
    // A display is named, but never reached: these fail before anything is copied.
    static std::string SomeDisplay() { return "DISPLAY=:5 WAYLAND_DISPLAY= "; }

    // The three sites cover the three outcomes: Bank holds a readable key, Mail a key that is
    // refused because base32 has no digit 1, and Shop no key at all. Bank's key sits on the second
    // line, so the round trip below can also check that the PIN line beside it survives.
    static std::vector<SiteRecord> CodeSites()
    {
        return {{"Bank", "https://b", "ann", "q7Wm4Lp2Xz9Rt", "2026-01-01T00:00:00",
                 wxString("PIN at the desk\nTOTP: ") + kSeed, 3},
                {"Mail", "https://m", "ann", "kT9#vQ2!mZ", "2026-01-01T00:00:00",
                 "otpauth://totp/Mail?secret=ZZZ1", 0},
                {"Shop", "", "bob", "aB3dE5gH7jK9mN1pQ3sT", "2026-02-02T00:00:00", "EmptyData", 0}};
    }
};

// The code depends on the clock, so the run is bracketed by a code computed before it and one
// computed after it. If the code changes while the program runs, either of the two is right.
TEST_F(CodesCli, CodePrintsTheCurrentCodeAndItsSecondsOnStandardError)
{
    WriteDataFile(Sample(CodeSites()));
    const KeyReading key = ReadOneTimeCodeKey(kSeed);
    ASSERT_TRUE(key.Key);
    const auto before = CodeAt(*key.Key, std::time(nullptr));
    // The site is stored as "Bank"; asking for "bank" also checks that the name is found whatever
    // its case.
    const CliRun run = Invoke("code " + Quote(DataPath()) + " bank", "top secret\n");
    const auto after = CodeAt(*key.Key, std::time(nullptr));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(run.Out == before->Code + "\n" || run.Out == after->Code + "\n") << run.Out;
    // The number depends on the moment of the run, so only its form is checked. The optional "s"
    // allows for "1 second left".
    EXPECT_TRUE(std::regex_search(run.Err, std::regex("^[0-9]+ seconds? left\n"))) << run.Err;
}

struct CodeFailure {
    const char* Name;
    // Must contain %F: the test replaces the mark without checking that it was found, and
    // std::string::replace throws at npos.
    const char* Arguments;
    int Exit;
    const char* Err;
    // The default is the right password, so just the case about a wrong password spells out its
    // own. It has to stay the last member for the other cases to leave it out.
    const char* Input = "top secret\n";
};

class CodeRefusal : public CodesCli, public ::testing::WithParamInterface<CodeFailure> {};

TEST_P(CodeRefusal, SaysWhyWithoutTheKey)
{
    const CodeFailure& c = GetParam();
    WriteDataFile(Sample(CodeSites()));
    std::string arguments = c.Arguments;
    arguments.replace(arguments.find("%F"), 2, Quote(DataPath()));
    // A display is named for each case, so that the clip cases cannot end with the error about a
    // missing clipboard instead of the one about the key.
    const CliRun run = Invoke(arguments, c.Input, SomeDisplay());
    EXPECT_EQ(run.Exit, c.Exit);
    EXPECT_EQ(run.Out, "");
    // The whole text is compared, so an error that quoted the unreadable key would fail here.
    EXPECT_EQ(run.Err, c.Err);
}

// The exit codes tell the causes apart: 4 for a site or code that is not there, 1 for a key that
// cannot be read, 2 for a wrong password. The code and clip commands must agree on the first two.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeRefusal,
    ::testing::Values(
        CodeFailure{"NoCode", "code %F Shop", 4,
                    "clavorium-cli: Shop: the site has no one-time code\n"},
        CodeFailure{"UnreadableKey", "code %F Mail", 1,
                    "clavorium-cli: Mail: The one-time code key is not valid base32.\n"},
        CodeFailure{"NoSite", "code %F Nowhere", 4, "clavorium-cli: Nowhere: no such site\n"},
        CodeFailure{"WrongPassword", "code %F Bank", 2, "clavorium-cli: Password error\n",
                    "Top secret\n"},
        CodeFailure{"ClipNoCode", "clip --code %F Shop", 4,
                    "clavorium-cli: Shop: the site has no one-time code\n"},
        CodeFailure{"ClipUnreadableKey", "clip --code %F Mail", 1,
                    "clavorium-cli: Mail: The one-time code key is not valid base32.\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Runs clip in the background, because the code has to be read from the clipboard during the two
// seconds before it is cleared.
TEST_F(CodesCli, ClipCodeCopiesTheCurrentCodeAndClearsIt)
{
    if (FindProgram("Xvfb").empty() || FindProgram("xclip").empty()) {
        GTEST_SKIP() << "Xvfb or xclip is not installed";
    }
    PrivateDisplay display;
    ASSERT_TRUE(display.Start()) << "Xvfb did not start";
    WriteDataFile(Sample(CodeSites()));
    const KeyReading key = ReadOneTimeCodeKey(kSeed);
    const auto before = CodeAt(*key.Key, std::time(nullptr));
    const pid_t clip =
        Start("clip --code --seconds 2 " + Quote(DataPath()) + " Bank", "top secret\n");
    ASSERT_GT(clip, 0);
    std::string copied;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls until something is on the clipboard, for 20 seconds at most. On a timeout the text
    // stays empty and the comparison with the two codes fails below.
    while (copied.empty() && std::chrono::steady_clock::now() < end) {
        copied = PrivateDisplay::Clipboard();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Waits for clip to end, which it does after clearing; the check for an empty clipboard would
    // come too early before this.
    const int exit = Finish(clip);
    const auto after = CodeAt(*key.Key, std::time(nullptr));
    ASSERT_EQ(exit, 0) << ReadBytes(Io("err"));
    EXPECT_TRUE(copied == before->Code || copied == after->Code) << copied;
    EXPECT_EQ(PrivateDisplay::Clipboard(), "");
    EXPECT_EQ(ReadBytes(Io("err")),
              "The one-time code is on the clipboard; it will be cleared in 2 seconds.\n"
              "The clipboard was cleared.\n");
}

class TotpExport : public CodesCli, public ::testing::WithParamInterface<const char*> {};

// The key leaves in the layout's own column where it has one, and comes back as the same line.
TEST_P(TotpExport, KeepsTheKeyThroughARoundTrip)
{
    const std::string format = GetParam();
    WriteDataFile(Sample(CodeSites()));
    const CliRun out =
        Invoke("export --format " + format + " " + Quote(DataPath()), "top secret\n");
    ASSERT_EQ(out.Exit, 0) << out.Err;
    // These two layouts have a column for the key. The others carry it in the notes as a "TOTP: "
    // line, just as the site stores it.
    const bool hasColumn = format == "bitwarden" || format == "keepassxc";
    // Both sides must agree: for "chrome" the line is found, so false equals false; for
    // "bitwarden" it is absent, so true equals true.
    EXPECT_EQ(out.Out.find(std::string("TOTP: ") + kSeed) == std::string::npos, hasColumn)
        << out.Out;
    EXPECT_NE(out.Out.find(kSeed), std::string::npos);
    WriteBytes(File("out.csv"), out.Out);

    // Empties the data file, so that whatever is read back can only have come from the CSV file.
    WriteDataFile(Sample({}));
    // No format is given here: the import has to recognise the layout by its header.
    const CliRun in =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("out.csv")), "top secret\n");
    ASSERT_EQ(in.Exit, 0) << in.Err;
    const ParsedDataFile file = ReadBack();
    const std::vector<SiteRecord> sites = CodeSites();
    for (const SiteRecord& site : sites) {
        const auto found =
            std::find_if(file.Sites.begin(), file.Sites.end(),
                         [&](const SiteRecord& s) { return s.WebSite == site.WebSite; });
        ASSERT_NE(found, file.Sites.end()) << site.WebSite;
        // Compares the key values for each site, so Mail's unreadable key must survive unchanged
        // too, and Shop must not gain one.
        EXPECT_EQ(OneTimeCodeValue(found->AdditionalData), OneTimeCodeValue(site.AdditionalData))
            << site.WebSite;
        EXPECT_EQ(WithoutOneTimeCodeLine(found->AdditionalData),
                  WithoutOneTimeCodeLine(site.AdditionalData));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TotpExport,
                         ::testing::Values("clavorium", "chrome", "bitwarden", "keepassxc"),
                         [](const auto& info) { return std::string(info.param); });

// Today's stamp: none of these passwords is old.
wxString Today()
{
    return wxDateTime::Now().Format("%Y-%m-%dT00:00:00");
}

// Each site is built for its findings: Bank is weak, reused and on http, Mail weak and reused,
// Shop empty, and Wiki has a strong password that is merely old. That makes 2 + 2 + 1 + 1 + 1 = 7
// lines, grouped by kind of finding and not by site.
TEST_F(Cli, CheckUpListsFindingsBySiteNeverAPasswordAndExitsWithThree)
{
    WriteDataFile(Sample(
        {{"Bank", "http://b", "ann", "password", Today(), "EmptyData", 0},
         {"Mail", "https://m", "ann", "password", Today(), "EmptyData", 0},
         {"Shop", "https://s", "bob", "", Today(), "EmptyData", 0},
         {"Wiki", "https://w", "bob", "q7Wm4Lp2Xz9Rt", "2020-01-01T00:00:00", "EmptyData", 0}}));
    const CliRun run = Invoke("check-up " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(run.Exit, 3) << run.Err;
    EXPECT_EQ(run.Out,
              "Weak: Bank: too guessable\n"
              "Weak: Mail: too guessable\n"
              "Reused: Bank: also used by Mail\n"
              "Reused: Mail: also used by Bank\n"
              "Empty: Shop: no password\n"
              "Not encrypted (http://): Bank: the address sends the password unencrypted\n"
              "Old: Wiki: unchanged since 2020-01-01\n");
    EXPECT_EQ(run.Err, "7 findings\n");
}

TEST_F(Cli, CheckUpOfSoundPasswordsExitsWithZero)
{
    WriteDataFile(Sample({{"Bank", "https://b", "ann", "q7Wm4Lp2Xz9Rt", Today(), "EmptyData", 0}}));
    const CliRun run = Invoke("check-up -q " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
}

TEST_F(Cli, CheckUpLooksPasswordsUpInABreachFile)
{
    WriteDataFile(
        Sample({{"Bank", "https://b", "ann", "q7Wm4Lp2Xz9Rt", Today(), "EmptyData", 0},
                {"Mail", "https://m", "ann", "aB3dE5gH7jK9mN1pQ3sT", Today(), "EmptyData", 0}}));
    // The hash of "q7Wm4Lp2Xz9Rt" last, between two others.
    WriteBytes(File("pwned.txt"),
               "0000000000000000000000000000000000000001:5\r\n"
               "1111111111111111111111111111111111111111:2\r\n" +
                   PasswordSha1("q7Wm4Lp2Xz9Rt") + ":12\r\n");
    const CliRun run =
        Invoke("check-up --breached-file " + Quote(File("pwned.txt")) + " " + Quote(DataPath()),
               "top secret\n");
    EXPECT_EQ(run.Exit, 3) << run.Err;
    // Mail's password is not in the list, so it gets no line.
    EXPECT_EQ(run.Out, "Breached: Bank: seen 12 times in breaches\n");
    // A list that cannot be opened ends with 1 and not with 0 or 3, so a script cannot take it for
    // a check that was made.
    const CliRun missing =
        Invoke("check-up --breached-file " + Quote(File("none.txt")) + " " + Quote(DataPath()),
               "top secret\n");
    EXPECT_EQ(missing.Exit, 1);
    EXPECT_EQ(missing.Out, "");
}

TEST_F(Cli, CheckUpTakesOneBreachLookUpAtATime)
{
    WriteDataFile(Sample());
    // The file x.txt is never written; the error is still about the two options, so they are
    // checked before the list is opened.
    const CliRun run = Invoke(
        "check-up --breached --breached-file " + Quote(File("x.txt")) + " " + Quote(DataPath()),
        "top secret\n");
    EXPECT_EQ(run.Exit, 64);
    EXPECT_EQ(run.Err, "clavorium-cli: --breached and --breached-file are one or the other\n");
}

}  // namespace
