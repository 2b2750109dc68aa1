// clavorium-cli run as a user runs it: a process, its exit code and its output.
#include "CliRun.h"
#include "DataFolderLock.h"
#include "DataSession.h"
#include "formats/CsvFormat.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace {

TEST_F(Cli, CheckReportsWhatTheProgramWouldLoadWithoutSecrets)
{
    DataFileSnapshot s = Sample();
    s.LoginIds = {"ann", "bob", "ann"};  // the program keeps each once
    s.Sites.push_back({"", "", "", "", "", "", 0});
    const CliRun run = Invoke("check " + Quote(WriteDataFile(s)));
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, "Version: FV1.11\nLogin ids: 2\nSites: 2\n");
    EXPECT_EQ(run.Out.find("secret"), std::string::npos);
}

TEST_F(Cli, CheckRefusesWhatTheProgramRefusesAndChangesNothing)
{
    const wxString path = DataPath();
    const std::string good = [&] {
        WriteDataFile(Sample());
        return ReadBytes(path);
    }();
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"empty", "", "Clavorium.ini length error"},
        {"truncated", good.substr(0, good.size() - 16),
         "Clavorium.ini is damaged or was not written by this program"},
        {"other key",
         [&] {
             WriteDataFile(Sample(), "otherkey");
             return ReadBytes(path);
         }(),
         "Clavorium.ini is damaged"},
        {"same name twice",
         [&] {
             WriteDataFile(Sample({DefaultSites()[0], DefaultSites()[1], DefaultSites()[0]}));
             return ReadBytes(path);
         }(),
         "recording data failed (two sites have the same name)"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        WriteBytes(path, bytes);
        const CliRun run = Invoke("check " + Quote(path));
        EXPECT_EQ(run.Exit, 1) << what;
        EXPECT_TRUE(run.Out.empty()) << what;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << what << ": " << run.Err;
        EXPECT_NE(run.Err.find(reason), std::string::npos) << what << ": " << run.Err;
        EXPECT_EQ(ReadBytes(path), bytes) << what;
    }
    EXPECT_EQ(Invoke("check " + Quote(File("absent.ini"))).Exit, 1);
}

TEST_F(Cli, PathsReachTheFileWhateverTheLocale)
{
    const wxString folder = File(wxString::FromUTF8("caf\xC3\xA9"));
    ASSERT_TRUE(wxMkdir(folder));
    WriteBytes(folder + "/Clavorium.ini", ReadBytes(WriteDataFile(Sample())));
    for (const char* locale : {"C", "C.UTF-8"}) {
        const CliRun run = Invoke("check " + Quote(folder + "/Clavorium.ini"), "",
                                  std::string("LC_ALL=") + locale + " ");
        EXPECT_EQ(run.Exit, 0) << locale << ": " << run.Err;
    }
}

// A FIFO would block an ordinary open forever.
TEST_F(Cli, EveryCommandRefusesAFileThatIsNotRegular)
{
    ASSERT_EQ(mkfifo(File("fifo").fn_str(), 0600), 0);
    const wxString csv = File("sites.csv");
    WriteBytes(csv, "name,url,username,password,note\n");
    const wxString good = WriteDataFile(Sample());
    for (const std::string& arguments :
         {"check " + Quote(File("fifo")), "export " + Quote(File("fifo")),
          "import " + Quote(File("fifo")) + " " + Quote(csv),
          "import " + Quote(good) + " " + Quote(File("fifo"))}) {
        const CliRun run = Invoke(arguments, "top secret\n");
        EXPECT_EQ(run.Exit, 1) << arguments;
        EXPECT_NE(run.Err.find("not a regular file"), std::string::npos) << run.Err;
    }
}

TEST_F(Cli, ExportWritesSortedCsvAfterThePassword)
{
    const wxString path = WriteDataFile(Sample());
    const CliRun run = Invoke("export " + Quote(path), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "Website,URL,Login Id,Password,Additional data,Time stamp,Access count\n"
              "Bank,https://b,ann,\"p,\"\"q\"\"\",,2026-01-01T00:00:00,3\n"
              "Shop,,bob,\xE2\x82\xACuro,\"line1\nline2\",2026-02-02T00:00:00,0\n");
}

TEST_F(Cli, ExportWritesTheLayoutsOfOtherPrograms)
{
    const wxString path = WriteDataFile(Sample());
    const std::pair<const char*, const char*> cases[] = {
        {"chrome",
         "name,url,username,password,note\n"
         "Bank,https://b,ann,\"p,\"\"q\"\"\",\n"
         "Shop,,bob,\xE2\x82\xACuro,\"line1\nline2\"\n"},
        {"bitwarden",
         "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
         "login_password,login_totp\n"
         ",,login,Bank,,,0,https://b,ann,\"p,\"\"q\"\"\",\n"
         ",,login,Shop,\"line1\nline2\",,0,,bob,\xE2\x82\xACuro,\n"},
        {"keepassxc",
         "Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created\n"
         "Root,Bank,ann,\"p,\"\"q\"\"\",https://b,,,0,2025-12-31T23:00:00Z,"
         "2025-12-31T23:00:00Z\n"
         "Root,Shop,bob,\xE2\x82\xACuro,,\"line1\nline2\",,0,2026-02-01T23:00:00Z,"
         "2026-02-01T23:00:00Z\n"},
    };
    for (const auto& [format, expected] : cases) {
        const CliRun run =
            Invoke(std::string("export --format ") + format + " " + Quote(path), "top secret\n");
        EXPECT_EQ(run.Exit, 0) << format << ": " << run.Err;
        EXPECT_EQ(run.Out, expected) << format;
    }
    const CliRun firefox = Invoke("export --format firefox " + Quote(path), "top secret\n");
    EXPECT_EQ(firefox.Exit, 64);
    EXPECT_TRUE(firefox.Out.empty());
}

struct PasswordCase {
    const char* Name;
    std::string Input;
    const char* Error;
};

void PrintTo(const PasswordCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ExportPassword : public Cli, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(ExportPassword, IsRefusedWithoutOutput)
{
    const wxString path = WriteDataFile(Sample());
    const CliRun run = Invoke("export " + Quote(path), GetParam().Input);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Err, GetParam().Error);
    EXPECT_TRUE(run.Out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Wrong, ExportPassword,
    ::testing::Values(PasswordCase{"TrailingBlank", "top secret \n",
                                   "clavorium-cli: Password error\n"},
                      PasswordCase{"OtherCase", "Top secret\n", "clavorium-cli: Password error\n"},
                      PasswordCase{"Empty", "\n", "clavorium-cli: Password error\n"},
                      PasswordCase{"NotUtf8", "top secret\xFF\n",
                                   "clavorium-cli: The password is not valid UTF-8.\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// One small file of each layout: the same sites and the same traps.
struct ImportCase {
    const char* Format;
    std::string Csv;
    std::vector<SiteRecord> Added;  // an empty stamp stands for the time of the import
    std::size_t SkippedRow;
    const char* SkipReason;
};

void PrintTo(const ImportCase& c, std::ostream* out)
{
    *out << c.Format;
}

class ImportFormat : public Cli, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportFormat, AddsExactSitesReportsTheSkippedRowAndIsIdempotent)
{
    const ImportCase& c = GetParam();
    const wxString csv = File("sites.csv");
    WriteBytes(csv, c.Csv);
    WriteDataFile(Sample());
    const std::time_t before = std::time(nullptr);
    const CliRun run = Invoke("import " + Quote(DataPath()) + " " + Quote(csv), "top secret\n");
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run.Exit, 3) << run.Err;
    EXPECT_TRUE(run.Out.empty());
    const std::string skipped =
        "  row " + std::to_string(c.SkippedRow) + ": " + c.SkipReason + "\n";
    EXPECT_EQ(run.Err,
              std::string("Format: ") + c.Format + "\nAdded: 2\nUpdated: 0\nUnchanged: 0\n" +
                  (std::string(c.Format) == "bitwarden" ? "Left out (not logins): 1\n" : "") +
                  "Skipped: 1\n" + skipped);
    EXPECT_EQ(run.Err.find("pw\xE2\x9C\x93"), std::string::npos);

    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok) << file.Reason;
    EXPECT_EQ(file.Header.ApplicationPassword, "top secret");
    EXPECT_EQ(file.Header.AppVersion, "1.634 2026-03-14 21:30");
    EXPECT_EQ(file.Header.LoginIds, (std::vector<wxString>{"ann", "bob", "carol"}));
    std::vector<SiteRecord> expected = DefaultSites();
    expected.insert(expected.end(), c.Added.begin(), c.Added.end());
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.WebSite < b.WebSite; });
    ASSERT_EQ(file.Sites.size(), expected.size() + 1);  // and the end marker's empty record
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SiteRecord& got = file.Sites[i];
        const SiteRecord& want = expected[i];
        EXPECT_EQ(got.WebSite, want.WebSite);
        EXPECT_EQ(got.SiteUrl, want.SiteUrl) << want.WebSite;
        EXPECT_EQ(got.UserId, want.UserId) << want.WebSite;
        EXPECT_EQ(got.UserPassword, want.UserPassword) << want.WebSite;
        EXPECT_EQ(got.AdditionalData, want.AdditionalData) << want.WebSite;
        EXPECT_EQ(got.AccessCount, want.AccessCount) << want.WebSite;
        if (want.TimeStamp.empty()) {
            const auto when = FormatText::StampTime(got.TimeStamp);
            ASSERT_TRUE(when) << got.TimeStamp;
            EXPECT_GE(*when, before);
            EXPECT_LE(*when, after);
        } else {
            EXPECT_EQ(got.TimeStamp, want.TimeStamp) << want.WebSite;
        }
    }

    const std::string written = ReadBytes(DataPath());
    const CliRun again = Invoke("import " + Quote(DataPath()) + " " + Quote(csv), "top secret\n");
    EXPECT_EQ(again.Exit, 3);
    EXPECT_NE(again.Err.find("Added: 0\nUpdated: 0\nUnchanged: 2\n"), std::string::npos)
        << again.Err;
    EXPECT_EQ(ReadBytes(DataPath()), written);
}

const std::string kCafe = "Caf\xC3\xA9, \xE2\x82\xAC";  // é and the euro sign
const std::string kBadPassword = "pw\xE2\x9C\x93";      // a check mark: no byte for it
const char* const kBadReason = "a character of the password cannot be stored";

SiteRecord Added(const std::string& name, const std::string& url, const char* login,
                 const std::string& password, const char* notes, const char* stamp, long count = 0)
{
    return {wxString::FromUTF8(name),
            wxString::FromUTF8(url),
            login,
            wxString::FromUTF8(password),
            stamp,
            notes,
            count};
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImportFormat,
    ::testing::Values(
        ImportCase{"clavorium",
                   "\xEF\xBB\xBFWebsite,URL,Login Id,Password,Additional data,Time stamp,"
                   "Access count\r\n\"" +
                       kCafe +
                       "\",https://cafe.example,ann,\"p\"\"q\",,2026-03-01T10:00:00,4\r\n"
                       "Notes,https://n.example,carol,pw2,\"line1\r\nline2\",2026-03-02T10:00:00,"
                       "0\r\nBad,https://bad.example,bob," +
                       kBadPassword + ",,2026-03-03T10:00:00,0\r\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData",
                          "2026-03-01T10:00:00", 4),
                    Added("Notes", "https://n.example", "carol", "pw2", "line1\r\nline2",
                          "2026-03-02T10:00:00")},
                   4,
                   kBadReason},
        ImportCase{"chrome",
                   "name,url,username,password,note\n\"" + kCafe +
                       "\",https://cafe.example,ann,\"p\"\"q\",\n"
                       "Notes,https://n.example,carol,pw2,\"line1\nline2\"\n"
                       "Bad,https://bad.example,bob," +
                       kBadPassword + ",\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData", ""),
                    Added("Notes", "https://n.example", "carol", "pw2", "line1\nline2", "")},
                   4,
                   kBadReason},
        ImportCase{"firefox",
                   "url,username,password,httpRealm,formActionOrigin,guid,timeCreated,"
                   "timeLastUsed,timePasswordChanged\n"
                   "https://www.caf\xC3\xA9-\xE2\x82\xAC.example/a,ann,\"p\"\"q\",,"
                   "https://x.example,{1},1,1,1772355600000\n"
                   "\"https://n.example/a,b\",carol,\"pw\n2\",,,{2},,,1772442000000\n"
                   "https://bad.example,bob," +
                       kBadPassword + ",,,{3},,,1772528400000\n",
                   {Added("caf\xC3\xA9-\xE2\x82\xAC.example",
                          "https://www.caf\xC3\xA9-\xE2\x82\xAC.example/a", "ann", "p\"q",
                          "EmptyData", "2026-03-01T10:00:00"),
                    Added("n.example", "https://n.example/a,b", "carol", "pw\n2", "EmptyData",
                          "2026-03-02T10:00:00")},
                   4,
                   kBadReason},
        ImportCase{"bitwarden",
                   "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                   "login_password,login_totp\n,,login,\"" +
                       kCafe +
                       "\",,,0,https://cafe.example,ann,\"p\"\"q\",\n"
                       "Work,1,login,Notes,\"line1\nline2\",,0,https://n.example,carol,pw2,\n"
                       ",,note,A secure note,text,,0,,,,\n"
                       ",,login,Bad,,,0,https://bad.example,bob," +
                       kBadPassword + ",\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData", ""),
                    Added("Notes", "https://n.example", "carol", "pw2", "line1\nline2", "")},
                   5,
                   kBadReason},
        ImportCase{"keepassxc",
                   "Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created\n"
                   "Root,\"" +
                       kCafe +
                       "\",ann,\"p\"\"q\",https://cafe.example,,,0,2026-03-01T09:00:00Z,"
                       "2026-01-01T00:00:00Z\n"
                       "Root/Web,Notes,carol,pw2,https://n.example,\"line1\nline2\",,0,"
                       "2026-03-02T09:00:00Z,2026-01-01T00:00:00Z\n"
                       "Root,Bad,bob," +
                       kBadPassword + ",https://bad.example,,,0,2026-03-03T09:00:00Z,\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData",
                          "2026-03-01T10:00:00"),
                    Added("Notes", "https://n.example", "carol", "pw2", "line1\nline2",
                          "2026-03-02T10:00:00")},
                   4,
                   kBadReason}),
    [](const auto& info) { return std::string(info.param.Format); });

TEST_F(Cli, ImportMergesByNameIgnoringCaseAndOnlyForALaterStamp)
{
    WriteDataFile(Sample());
    const wxString csv = File("sites.csv");
    WriteBytes(csv,
               "Website,URL,Login Id,Password,Additional data,Time stamp,Access count\n"
               "bank,https://older,ann,old,,2025-12-31T00:00:00,0\n"  // older: kept
               "SHOP,https://newer,bob,new,,2026-02-03T00:00:00,0\n"  // later: replaces
               "shop,https://newest,bob,x,,2026-02-04T00:00:00,0\n"   // and a later one
               "Mail,https://mail,ann,m,,2026-01-01T00:00:00,0\n");   // new
    const CliRun run = Invoke("import " + Quote(DataPath()) + " " + Quote(csv), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "Format: clavorium\nAdded: 1\nUpdated: 1\nUnchanged: 1\n"
              "Replaced by a later row of the same name: 1\n"
              "  row 3: row 4 was taken instead\nSkipped: 0\n");
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    ASSERT_GE(file.Sites.size(), 3u);
    EXPECT_EQ(file.Sites[0].WebSite, "Bank");
    EXPECT_EQ(file.Sites[0].UserPassword, "p,\"q\"");
    EXPECT_EQ(file.Sites[1].WebSite, "Mail");
    EXPECT_EQ(file.Sites[2].WebSite, "Shop");  // the kept name and count stay
    EXPECT_EQ(file.Sites[2].UserPassword, "x");
    EXPECT_EQ(file.Sites[2].TimeStamp, "2026-02-04T00:00:00");
    EXPECT_EQ(file.Sites[2].SiteUrl, "https://newest");
}

class RoundTrip : public Cli, public ::testing::WithParamInterface<const char*> {};

// Out in one layout, back into an empty data file: the same sites.
TEST_P(RoundTrip, ExportThenImportGivesTheSameSites)
{
    const std::string format = GetParam();
    std::vector<SiteRecord> sites = {
        {wxString::FromUTF8(kCafe), "https://cafe.example/a,b", "ann", "p,\"q\"\n2",
         "2026-03-01T10:00:00", "say \"hi\"\r\nbye", 5},
        {"Shop", "https://shop.example", "bob", wxString::FromUTF8("\xE2\x82\xAC"),
         "2026-07-14T23:59:59", "EmptyData", 0}};
    WriteDataFile(Sample(sites));
    const CliRun out =
        Invoke("export --format " + format + " " + Quote(DataPath()), "top secret\n");
    ASSERT_EQ(out.Exit, 0) << out.Err;
    WriteBytes(File("out.csv"), out.Out);

    WriteDataFile(Sample({}));
    const CliRun in =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("out.csv")), "top secret\n");
    ASSERT_EQ(in.Exit, 0) << in.Err;
    EXPECT_NE(in.Err.find("Format: " + format + "\nAdded: 2\n"), std::string::npos) << in.Err;
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    ASSERT_EQ(file.Sites.size(), 3u);
    const bool keepsStamps = format == "clavorium" || format == "keepassxc";
    for (std::size_t i = 0; i < sites.size(); ++i) {
        EXPECT_EQ(file.Sites[i].WebSite, sites[i].WebSite);
        EXPECT_EQ(file.Sites[i].SiteUrl, sites[i].SiteUrl);
        EXPECT_EQ(file.Sites[i].UserId, sites[i].UserId);
        EXPECT_EQ(file.Sites[i].UserPassword, sites[i].UserPassword);
        EXPECT_EQ(file.Sites[i].AdditionalData, sites[i].AdditionalData);
        EXPECT_EQ(file.Sites[i].TimeStamp == sites[i].TimeStamp, keepsStamps)
            << file.Sites[i].TimeStamp;
        EXPECT_EQ(file.Sites[i].AccessCount, format == "clavorium" ? sites[i].AccessCount : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values("clavorium", "chrome", "bitwarden", "keepassxc"),
                         [](const auto& info) { return std::string(info.param); });

class ImportWrites : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        WriteDataFile(Sample());
        Before = ReadBytes(DataPath());
        std::string csv = "name,url,username,password,note\n";
        for (int i = 0; i < 20; ++i) {
            csv += "Site" + std::to_string(i) + ",https://example.org,ann,pw,\n";
        }
        WriteBytes(File("sites.csv"), csv);
    }
    std::string Arguments(const char* options = "")
    {
        return std::string("import ") + options + Quote(DataPath()) + " " +
               Quote(File("sites.csv"));
    }
    std::string Before;
};

TEST_F(ImportWrites, NothingWhileTheProgramHoldsTheFolder)
{
    const DataFolderLock program(Folder);
    ASSERT_TRUE(program.Held());
    const CliRun run = Invoke(Arguments(), "top secret\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err,
              "clavorium-cli: Clavorium is running on this data folder; close it first.\n");
    EXPECT_EQ(ReadBytes(DataPath()), Before);
}

// The lock is the folder the file really lies in, whatever path leads to it.
TEST_F(ImportWrites, NothingWhileTheProgramHoldsTheFolderReachedThroughALink)
{
    const DataFolderLock program(Folder);
    ASSERT_TRUE(program.Held());
    const wxString elsewhere = File("elsewhere");
    ASSERT_TRUE(wxMkdir(elsewhere));
    const wxString link = elsewhere + "/Clavorium.ini";
    ASSERT_EQ(symlink(DataPath().fn_str(), link.fn_str()), 0);
    const CliRun run =
        Invoke("import " + Quote(link) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err,
              "clavorium-cli: Clavorium is running on this data folder; close it first.\n");
    EXPECT_EQ(ReadBytes(DataPath()), Before);
}

TEST_F(ImportWrites, NothingWhenTheWriteFails)
{
    // A file size limit makes the new file's write fail half way.
    const CliRun run = Invoke(Arguments(), "top secret\n", "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("the data file was not changed: cannot write the data file"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(DataPath()), Before);
    wxArrayString leftovers;
    wxDir::GetAllFiles(Folder, &leftovers, "Clavorium.ini.*", wxDIR_FILES);
    EXPECT_TRUE(leftovers.empty());
}

TEST_F(ImportWrites, NothingOnADryRunButTheSameSummary)
{
    const CliRun run = Invoke(Arguments("--dry-run "), "top secret\n");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err,
              "Format: chrome\nAdded: 20\nUpdated: 0\nUnchanged: 0\nSkipped: 0\n"
              "Dry run: the data file was not changed.\n");
    EXPECT_EQ(ReadBytes(DataPath()), Before);
}

TEST_F(ImportWrites, NothingAfterAWrongPassword)
{
    EXPECT_EQ(Invoke(Arguments(), "wrong\n").Exit, 2);
    EXPECT_EQ(ReadBytes(DataPath()), Before);
}

TEST_F(ImportWrites, TheWrittenFileIsPrivate)
{
    ASSERT_EQ(Invoke(Arguments(), "top secret\n").Exit, 0);
    struct stat info {};
    ASSERT_EQ(stat(DataPath().fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBack().Sites.size(), 23u);
}

TEST_F(Cli, ImportSkipsMalformedRowsAndRefusesAnUnclosedQuote)
{
    WriteDataFile(Sample());
    const std::string before = ReadBytes(DataPath());
    WriteBytes(File("sites.csv"),
               "name,url,username,password,note\n"
               "Short,https://s,ann,pw\n"
               "Bytes,https://b,ann,p\xFFw,\n"
               "Stray,https://q,ann,p\"w,\n"
               "\n"
               "Good,https://g,ann,pw,\n");
    const CliRun run =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(run.Exit, 3);
    EXPECT_NE(run.Err.find("Added: 1\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Skipped: 3\n"
                           "  row 2: the row has 4 fields, the header 5\n"
                           "  row 3: the row is not valid UTF-8\n"
                           "  row 4: a quote appears inside a field that is not quoted\n"),
              std::string::npos)
        << run.Err;

    const std::string written = ReadBytes(DataPath());
    WriteBytes(File("sites.csv"), "name,url,username,password,note\nNew,u,ann,pw,\"open\n");
    const CliRun unclosed =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(unclosed.Exit, 1);
    EXPECT_NE(unclosed.Err.find("opened in row 2 is never closed"), std::string::npos)
        << unclosed.Err;
    EXPECT_EQ(ReadBytes(DataPath()), written);
    EXPECT_NE(written, before);
}

TEST_F(Cli, ImportRefusesAnUnknownOrWrongHeaderNamingTheColumns)
{
    WriteDataFile(Sample());
    const std::string before = ReadBytes(DataPath());
    WriteBytes(File("sites.csv"), "Name,Url,User,Pass\nx,y,z,w\n");
    const CliRun unknown =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(unknown.Exit, 1);
    for (const CsvFormat* format : CsvFormats()) {
        EXPECT_NE(unknown.Err.find(HeaderText(*format).utf8_str()), std::string::npos)
            << format->Name;
    }
    WriteBytes(File("sites.csv"), "name,url,username,password,note\n");
    const CliRun wrong =
        Invoke("import --format firefox " + Quote(DataPath()) + " " + Quote(File("sites.csv")),
               "top secret\n");
    EXPECT_EQ(wrong.Exit, 1);
    EXPECT_NE(wrong.Err.find("not that of firefox"), std::string::npos) << wrong.Err;
    EXPECT_EQ(ReadBytes(DataPath()), before);
}

TEST_F(Cli, HelpNamesTheCommandsWithAnExampleEach)
{
    const CliRun run = Invoke("--help");
    EXPECT_EQ(run.Exit, 0);
    for (const char* word : {"check", "export", "import", "clavorium-cli export --format",
                             "clavorium-cli import", "Exit codes", "3   import"}) {
        EXPECT_NE(run.Out.find(word), std::string::npos) << word;
    }
    const CliRun import = Invoke("import --help");
    EXPECT_EQ(import.Exit, 0);
    for (const char* word : {"--dry-run", "--format", "DATAFILE", "CSVFILE", "Example"}) {
        EXPECT_NE(import.Out.find(word), std::string::npos) << word << "\n" << import.Out;
    }
    EXPECT_EQ(Invoke("frobnicate").Exit, 64);
    EXPECT_EQ(Invoke("import only-one-file").Exit, 64);
    EXPECT_EQ(Invoke("import --format word a b").Exit, 64);
}

// A file sealed under the sample's password, as the program writes one.
class SealedCli : public Cli {
protected:
    void WriteSealed(const DataFileSnapshot& snapshot)
    {
        DataSession session(DataPath());
        session.StartNew();
        session.Write(snapshot);
    }
    bool Sealed() { return IsSealedFile(ReadBytes(DataPath())); }
    ParsedDataFile ReadSealed()
    {
        DataSession session(DataPath());
        session.Open();
        session.Unlock("top secret");
        return std::move(session.File());
    }
};

TEST_F(SealedCli, CheckExportAndImportOpenASealedFileAndImportKeepsItSealed)
{
    WriteSealed(Sample());
    const CliRun check = Invoke("check " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(check.Exit, 0) << check.Err;
    EXPECT_NE(check.Out.find("Layout: sealed"), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find("Sites: 2"), std::string::npos) << check.Out;
    EXPECT_EQ(Invoke("check " + Quote(DataPath()), "wrong\n").Exit, 2);

    const CliRun exported = Invoke("export " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(exported.Exit, 0) << exported.Err;
    EXPECT_NE(exported.Out.find("Bank"), std::string::npos);

    WriteBytes(File("new.csv"), "name,url,username,password\nNew,https://n,ann,pw\n");
    const CliRun imported =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("new.csv")), "top secret\n");
    EXPECT_EQ(imported.Exit, 0) << imported.Err;
    EXPECT_TRUE(Sealed());
    const ParsedDataFile after = ReadSealed();
    ASSERT_EQ(after.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(after.Sites.size(), 4u);  // three sites and the end marker
}

TEST_F(SealedCli, ProtectSealsAndUnsealsAfterItsQuestion)
{
    WriteDataFile(Sample());
    const std::string classic = ReadBytes(DataPath());
    const CliRun declined = Invoke("protect on " + Quote(DataPath()), "top secret\nn\n");
    EXPECT_EQ(declined.Exit, 0);
    EXPECT_NE(declined.Err.find("opens only with this password"), std::string::npos)
        << declined.Err;
    EXPECT_EQ(ReadBytes(DataPath()), classic);
    EXPECT_EQ(Invoke("protect on " + Quote(DataPath()), "wrong\ny\n").Exit, 2);
    EXPECT_EQ(ReadBytes(DataPath()), classic);

    const CliRun sealed = Invoke("protect on " + Quote(DataPath()), "top secret\ny\n");
    EXPECT_EQ(sealed.Exit, 0) << sealed.Err;
    ASSERT_TRUE(Sealed());
    EXPECT_EQ(ReadSealed().Sites.size(), 3u);

    const CliRun unsealed = Invoke("protect off --yes " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(unsealed.Exit, 0) << unsealed.Err;
    EXPECT_FALSE(Sealed());
    EXPECT_EQ(ReadBytes(DataPath()), classic);
    EXPECT_EQ(Invoke("protect maybe " + Quote(DataPath())).Exit, 64);
}

}  // namespace
