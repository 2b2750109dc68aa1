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
    // No password is passed in: the classic layout can be checked without one. The two additions
    // must not show in the counts: three login ids with one repeated make 2, and the record
    // without a name leaves Sites at 2.
    DataFileSnapshot s = Sample();
    s.LoginIds = {"ann", "bob", "ann"};  // the program keeps each once
    s.Sites.push_back({"", "", "", "", "", "", 0});
    const CliRun run = Invoke("check " + Quote(WriteDataFile(s)));
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out,
              "Layout: classic (readable with the program alone)\nVersion: FV1.11\nLogin ids: "
              "2\nSites: 2\n");
    EXPECT_EQ(run.Out.find("secret"), std::string::npos);
}

TEST_F(Cli, CheckRefusesWhatTheProgramRefusesAndChangesNothing)
{
    const wxString path = DataPath();
    const std::string good = [&] {
        WriteDataFile(Sample());
        return ReadBytes(path);
    }();
    // The lambdas write to the same path while the table is being built and hand back the bytes;
    // the loop then puts each case's bytes there itself, so what the table left on disk does not
    // matter.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"empty", "", "Clavorium.ini length error"},
        // Cut inside the records: a cut in the change section after them only loses that.
        {"truncated", good.substr(0, good.size() / 4),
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
        // A refusal takes exactly one line on the error stream, with standard output left empty.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << what << ": " << run.Err;
        EXPECT_NE(run.Err.find(reason), std::string::npos) << what << ": " << run.Err;
        // Checking must leave even a damaged file byte for byte as it was.
        EXPECT_EQ(ReadBytes(path), bytes) << what;
    }
    EXPECT_EQ(Invoke("check " + Quote(File("absent.ini"))).Exit, 1);
}

TEST_F(Cli, PathsReachTheFileWhateverTheLocale)
{
    // The folder name has a letter outside ASCII, which the C locale cannot convert. A path turned
    // into wide characters and back through that locale would lose it, and the file would not be
    // found.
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
    // The import is tried twice, with the FIFO as data file and as CSV file, since both are
    // opened. The password line is on standard input each time, so a missing password cannot be
    // the reason for the refusal.
    for (const std::string& arguments :
         {"check " + Quote(File("fifo")), "export " + Quote(File("fifo")),
          "import " + Quote(File("fifo")) + " " + Quote(csv),
          "import " + Quote(good) + " " + Quote(File("fifo"))}) {
        const CliRun run = Invoke(arguments, "top secret\n");
        EXPECT_EQ(run.Exit, 1) << arguments;
        EXPECT_NE(run.Err.find("not a regular file"), std::string::npos) << run.Err;
    }
}

// Checks the whole text, quoting included: the password p,"q" is put in quotes with its own quotes
// doubled, the note is quoted for its line break, and fields without such characters stay bare.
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

// The plaintext goes to a file only its owner may read, whatever the umask,
// and stays off the terminal.
TEST_F(Cli, ExportToAnOutputFileWritesItPrivately)
{
    const wxString path = WriteDataFile(Sample());
    const std::string expected = Invoke("export " + Quote(path), "top secret\n").Out;
    const wxString output = File("io/passwords.csv");
    // The output already exists and others may read it. The mode passed when a file is created has
    // no effect on one that is there, so the program has to do more than ask for 0600 on opening.
    WriteBytes(output, "an older export");
    chmod(output.fn_str(), 0644);
    const CliRun run =
        Invoke("export --output " + Quote(output) + " " + Quote(path), "top secret\n", "umask 0; ");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadBytes(output), expected);
    struct stat info {};
    ASSERT_EQ(stat(output.fn_str(), &info), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Here the output names a folder, the one holding the file written above, which must end in
    // exit code 1.
    EXPECT_EQ(
        Invoke("export --output " + Quote(File("io")) + " " + Quote(path), "top secret\n").Exit, 1);
}

TEST_F(Cli, ExportWritesTheLayoutsOfOtherPrograms)
{
    const wxString path = WriteDataFile(Sample());
    // Time stamps in the data file are local time, while the keepassxc layout gives UTC. Turning
    // 2026-01-01T00:00:00 into 2025-12-31T23:00:00Z therefore needs the process to run in a zone
    // one hour ahead of UTC in winter. The chrome and bitwarden layouts have no column for the
    // stamp or the access count, so those are lost.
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
    // Firefox is a layout the import knows, but not one to export to, so naming it is a usage
    // error with exit code 64 and no output.
    const CliRun firefox = Invoke("export --format firefox " + Quote(path), "top secret\n");
    EXPECT_EQ(firefox.Exit, 64);
    EXPECT_TRUE(firefox.Out.empty());
}

// One way of giving a wrong password. Input is the whole of standard input with its line end,
// Error the whole expected error output.
struct PasswordCase {
    const char* Name;
    std::string Input;
    const char* Error;
};

// Googletest finds this overload through the argument's namespace and uses it to print the
// parameter; without it a failure would show the raw bytes of the struct.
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

// Just the line end is taken off the input: a trailing blank or another case makes a different
// password. The byte FF cannot occur in UTF-8, so that input is refused with a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Wrong, ExportPassword,
    ::testing::Values(PasswordCase{"TrailingBlank", "top secret \n",
                                   "clavorium-cli: Password error\n"},
                      PasswordCase{"OtherCase", "Top secret\n", "clavorium-cli: Password error\n"},
                      PasswordCase{"Empty", "\n", "clavorium-cli: Password error\n"},
                      PasswordCase{"NotUtf8", "top secret\xFF\n",
                                   "clavorium-cli: The password is not valid UTF-8.\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

const std::string kCafe = "Caf\xC3\xA9, \xE2\x82\xAC";  // é and the euro sign
const std::string kQuotedCafe = "\"" + kCafe + "\"";
const std::string kBadPassword = "pw\xE2\x9C\x93";  // a check mark: no byte for it
const char* const kBadReason = "a character of the password cannot be stored";
const std::string kTotp = "otpauth://totp/n?secret=JBFHX9CSUMMI2IFV";

// One small file of each layout, written from the layout's documented header,
// with the same traps: a quoted comma (row 2), a line break in a note and the
// fields the data file has no column for (row 3), a second account at the site
// of row 3 (row 4), and a character the data file cannot hold (row 5). Some add
// an item that is no login (row 6).
struct ImportCase {
    // The name the program must report. No --format is passed, so it also proves that the header
    // row was recognised; it serves as the test's name too.
    const char* Format;
    std::string Csv;
    std::vector<SiteRecord> Added;  // an empty stamp stands for the time of the import
    // Set when the file has a row 6 that is no login, such as a card or a secure note; the summary
    // then has one more line.
    bool NotALogin = false;
};

void PrintTo(const ImportCase& c, std::ostream* out)
{
    *out << c.Format;
}

class ImportFormat : public Cli, public ::testing::WithParamInterface<ImportCase> {};

// Imports the same file twice into the sample. The first run must add three sites, rename one of
// them and skip one row; the second must find the three unchanged, the renamed one included, and
// leave the data file byte for byte the same. Both runs end with exit code 3, because row 5 is
// skipped each time.
TEST_P(ImportFormat, AddsExactSitesKeepsBothAccountsAndIsIdempotent)
{
    const ImportCase& c = GetParam();
    const wxString csv = File("sites.csv");
    WriteBytes(csv, c.Csv);
    WriteDataFile(Sample());
    // The two clock readings bracket the import, so a stamp the program sets itself can be checked
    // without knowing the exact second.
    const std::time_t before = std::time(nullptr);
    const CliRun run = Invoke("import " + Quote(DataPath()) + " " + Quote(csv), "top secret\n");
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run.Exit, 3) << run.Err;
    EXPECT_TRUE(run.Out.empty());
    const std::string renamed =
        "Renamed: 1\n  row 4: another login id has a site of this name; kept as a site of its "
        "own named with its login id\n";
    const std::string notLogins = c.NotALogin ? "Left out (not logins): 1\n" : "";
    const std::string skipped = "Skipped: 1\n  row 5: " + std::string(kBadReason) + "\n";
    EXPECT_EQ(run.Err, std::string("Format: ") + c.Format +
                           "\nAdded: 3\nUpdated: 0\nUnchanged: 0\n" + renamed + notLogins +
                           skipped);
    EXPECT_EQ(run.Err.find("pw\xE2\x9C\x93"), std::string::npos);
    EXPECT_EQ(run.Err.find("dave"), std::string::npos);  // no content, not even a login id

    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok) << file.Reason;
    EXPECT_EQ(file.Header.ApplicationPassword, "top secret");
    EXPECT_EQ(file.Header.AppVersion, "1.634 2026-03-14 21:30");
    // Starts with the sample's two ids and adds those of the imported sites once each: carol and
    // dave make it ann, bob, carol, dave. The skipped row's id is bob, which was there before.
    std::vector<wxString> ids = {"ann", "bob"};
    for (const auto& site : c.Added) {
        if (std::find(ids.begin(), ids.end(), site.UserId) == ids.end()) {
            ids.push_back(site.UserId);
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(file.Header.LoginIds, ids);
    std::vector<SiteRecord> expected = DefaultSites();
    expected.insert(expected.end(), c.Added.begin(), c.Added.end());
    // The file keeps its sites in code point order, upper case before lower: "notes (dave)" of the
    // clavorium case comes after "Shop", while "Notes" comes before it.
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

    // Row 4 must match the site it was renamed to in the first run; if it were looked up as Notes
    // alone, the second import could not count it as unchanged.
    const std::string written = ReadBytes(DataPath());
    const CliRun again = Invoke("import " + Quote(DataPath()) + " " + Quote(csv), "top secret\n");
    EXPECT_EQ(again.Exit, 3);
    EXPECT_EQ(again.Err, std::string("Format: ") + c.Format +
                             "\nAdded: 0\nUpdated: 0\nUnchanged: 3\n" + renamed + notLogins +
                             skipped);
    EXPECT_EQ(ReadBytes(DataPath()), written);
}

// Builds a record from UTF-8 text. login and stamp go in as they are, so they have to be plain
// ASCII; the notes of a site without any are "EmptyData", not an empty string.
SiteRecord Added(const std::string& name, const std::string& url, const char* login,
                 const std::string& password, const std::string& notes, const char* stamp,
                 long count = 0)
{
    return {wxString::FromUTF8(name),
            wxString::FromUTF8(url),
            login,
            wxString::FromUTF8(password),
            stamp,
            wxString::FromUTF8(notes),
            count};
}

// The three sites every layout's file gives; notes3 is row 3's additional data.
std::vector<SiteRecord> ThreeSites(const std::string& notes3, const char* stamp2 = "",
                                   const char* stamp3 = "", const char* stamp4 = "",
                                   const char* login4 = "dave")
{
    // An empty stamp means the import time, which suits the layouts without a change time. Columns
    // with no counterpart in the data file end up as labelled lines after the note: for lastpass,
    // notes3 is the two note lines, then a TOTP line, then "Folder: Work". The third name shows
    // the renaming: "Notes" of login id dave becomes "Notes (dave)".
    return {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData", stamp2),
            Added("Notes", "https://n.example", "carol", "pw2", notes3, stamp3),
            Added(std::string("Notes (") + login4 + ")", "https://n.example/2", login4, "pw3",
                  "EmptyData", stamp4)};
}

// A row of the 21 columns of NordPass, the given ones set.
std::string NordPassRow(std::initializer_list<std::pair<int, std::string>> cells)
{
    // Starts with 21 empty cells, so the positions given must be 0 to 20. The texts go in as they
    // are; the caller quotes those that need it.
    std::vector<std::string> row(21);
    for (const auto& [at, text] : cells) {
        row[at] = text;
    }
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Commas go between cells, 20 for 21 cells; setting cells 0 and 3 alone gives "a,,,b"
        // followed by 17 more commas.
        line += (i == 0 ? "" : ",") + row[i];
    }
    return line + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImportFormat,
    ::testing::Values(
        ImportCase{"clavorium",
                   "\xEF\xBB\xBFWebsite,URL,Login Id,Password,Additional data,Time stamp,"
                   "Access count\r\n" +
                       kQuotedCafe +
                       ",https://cafe.example,ann,\"p\"\"q\",,2026-03-01T10:00:00,4\r\n"
                       "Notes,https://n.example,carol,pw2,\"line1\r\nline2\",2026-03-02T10:00:00,"
                       "0\r\nnotes,https://n.example/2,dave,pw3,,2026-03-03T10:00:00,0\r\n"
                       "Bad,https://bad.example,bob," +
                       kBadPassword + ",,2026-03-03T10:00:00,0\r\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData",
                          "2026-03-01T10:00:00", 4),
                    Added("Notes", "https://n.example", "carol", "pw2", "line1\r\nline2",
                          "2026-03-02T10:00:00"),
                    Added("notes (dave)", "https://n.example/2", "dave", "pw3", "EmptyData",
                          "2026-03-03T10:00:00")}},
        ImportCase{"chrome",
                   "name,url,username,password,note\n" + kQuotedCafe +
                       ",https://cafe.example,ann,\"p\"\"q\",\n"
                       "Notes,https://n.example,carol,pw2,\"line1\nline2\"\n"
                       "Notes,https://n.example/2,dave,pw3,\n"
                       "Bad,https://bad.example,bob," +
                       kBadPassword + ",\n",
                   ThreeSites("line1\nline2")},
        ImportCase{"firefox",
                   "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\","
                   "\"guid\",\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\n"
                   "\"https://www.caf\xC3\xA9-\xE2\x82\xAC.example/a,b\",\"ann\",\"p\"\"q\",,"
                   "\"https://x.example\",\"{1}\",\"1\",\"1\",\"1772355600000\"\n"
                   "\"https://n.example\",\"carol\",\"pw\n2\",,,\"{2}\",,,\"1772442000000\"\n"
                   "\"https://www.n.example/2\",\"dave\",\"pw3\",,,\"{3}\",,,\"1772528400000\"\n"
                   "\"https://bad.example\",\"bob\",\"" +
                       kBadPassword + "\",,,\"{4}\",,,\"1772528400000\"\n",
                   {Added("caf\xC3\xA9-\xE2\x82\xAC.example",
                          "https://www.caf\xC3\xA9-\xE2\x82\xAC.example/a,b", "ann", "p\"q",
                          "EmptyData", "2026-03-01T10:00:00"),
                    Added("n.example", "https://n.example", "carol", "pw\n2", "EmptyData",
                          "2026-03-02T10:00:00"),
                    Added("n.example (dave)", "https://www.n.example/2", "dave", "pw3", "EmptyData",
                          "2026-03-03T10:00:00")}},
        ImportCase{"bitwarden",
                   "collections,type,name,notes,fields,reprompt,login_uri,login_username,"
                   "login_password,login_totp\n,login," +
                       kQuotedCafe +
                       ",,,0,https://cafe.example,ann,\"p\"\"q\",\n"
                       "Work,login,Notes,\"line1\nline2\",\"PIN: 1234\nDoor: 9\",0,"
                       "\"https://n.example,https://m.n.example\",carol,pw2,JBFHX9CSUMMI2IFV\n"
                       ",login,Notes,,,0,https://n.example/2,dave,pw3,\n"
                       ",login,Bad,,,0,https://bad.example,bob," +
                       kBadPassword + ",\n,note,A secure note,text,,0,,,,\n",
                   ThreeSites("line1\nline2\nCollections: Work\nPIN: 1234\nDoor: 9\nTOTP: "
                              "JBFHX9CSUMMI2IFV\nURL: https://m.n.example"),
                   true},
        ImportCase{"keepassxc",
                   "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\","
                   "\"Icon\",\"Last Modified\",\"Created\"\n"
                   "\"Root\"," +
                       kQuotedCafe +
                       ",\"ann\",\"p\"\"q\",\"https://cafe.example\",\"\",\"\",\"0\","
                       "\"2026-03-01T09:00:00Z\",\"2026-01-01T00:00:00Z\"\n"
                       "\"Root/Work\",\"Notes\",\"carol\",\"pw2\",\"https://n.example\","
                       "\"line1\nline2\",\"" +
                       kTotp +
                       "\",\"0\",\"2026-03-02T09:00:00Z\",\"2026-01-01T00:00:00Z\"\n"
                       "\"Root/Home\",\"Notes\",\"dave\",\"pw3\",\"https://n.example/2\",\"\","
                       "\"\",\"0\",\"2026-03-03T09:00:00Z\",\"2026-01-01T00:00:00Z\"\n"
                       "\"Root\",\"Bad\",\"bob\",\"" +
                       kBadPassword +
                       "\",\"https://bad.example\",\"\",\"\",\"0\",\"2026-03-03T09:00:00Z\",\"\"\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "EmptyData",
                          "2026-03-01T10:00:00"),
                    Added("Notes", "https://n.example", "carol", "pw2",
                          "line1\nline2\nGroup: Root/Work\nTOTP: " + kTotp, "2026-03-02T10:00:00"),
                    Added("Notes (dave)", "https://n.example/2", "dave", "pw3", "Group: Root/Home",
                          "2026-03-03T10:00:00")}},
        ImportCase{"keepass",
                   "\"Account\",\"Login Name\",\"Password\",\"Web Site\",\"Comments\"\n" +
                       kQuotedCafe +
                       ",\"ann\",\"p\"\"q\",\"https://cafe.example\",\"\"\n"
                       "\"Notes\",\"carol\",\"pw2\",\"https://n.example\",\"line1\nline2\"\n"
                       "\"Notes\",\"dave\",\"pw3\",\"https://n.example/2\",\"\"\n"
                       "\"Bad\",\"bob\",\"" +
                       kBadPassword + "\",\"https://bad.example\",\"\"\n",
                   ThreeSites("line1\nline2")},
        ImportCase{"lastpass",
                   "url,username,password,totp,extra,name,grouping,fav\n"
                   "https://cafe.example,ann,\"p\"\"q\",,," +
                       kQuotedCafe +
                       ",,0\n"
                       "https://n.example,carol,pw2,JBFHX9CSUMMI2IFV,\"line1\nline2\",Notes,Work,"
                       "1\nhttps://n.example/2,dave,pw3,,,Notes,,0\n"
                       "https://bad.example,bob," +
                       kBadPassword +
                       ",,,Bad,,0\nhttp://sn,,,,\"NoteType:Server\nHostname:x\",Server,,0\n",
                   ThreeSites("line1\nline2\nTOTP: JBFHX9CSUMMI2IFV\nFolder: Work"), true},
        ImportCase{"1password",
                   "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n" +
                       kQuotedCafe +
                       ",https://cafe.example,ann,\"p\"\"q\",,false,false,,\n"
                       "Notes,https://n.example,carol,pw2," +
                       kTotp +
                       ",true,false,work,\"line1\nline2\"\n"
                       "Notes,https://n.example/2,dave,pw3,,false,false,,\n"
                       "Bad,https://bad.example,bob," +
                       kBadPassword + ",,false,false,,\n",
                   ThreeSites("line1\nline2\nTOTP: " + kTotp + "\nTags: work")},
        ImportCase{"apple",
                   "Title,URL,Username,Password,Notes,OTPAuth\n" + kQuotedCafe +
                       ",https://cafe.example,ann,\"p\"\"q\",,\n"
                       "Notes,https://n.example,carol,pw2,\"line1\nline2\"," +
                       kTotp +
                       "\n"
                       "Notes,https://n.example/2,dave,pw3,,\n"
                       "Bad,https://bad.example,bob," +
                       kBadPassword + ",,\n",
                   ThreeSites("line1\nline2\nTOTP: " + kTotp)},
        ImportCase{"protonpass",
                   "type,name,url,email,username,password,note,totp,createTime,modifyTime,vault\n"
                   "login," +
                       kQuotedCafe +
                       ",https://cafe.example,,ann,\"p\"\"q\",,,1767225600,1772355600,Personal\n"
                       "login,Notes,https://n.example,carol@mail.example,carol,pw2,"
                       "\"line1\nline2\"," +
                       kTotp +
                       ",1767225600,1772442000,\n"
                       "login,Notes,https://n.example/2,dave,,pw3,,,1767225600,1772528400,\n"
                       "login,Bad,https://bad.example,,bob," +
                       kBadPassword +
                       ",,,1767225600,1772528400,\n"
                       "note,A note,,,,,text,,1767225600,1772528400,\n",
                   {Added(kCafe, "https://cafe.example", "ann", "p\"q", "Vault: Personal",
                          "2026-03-01T10:00:00"),
                    Added("Notes", "https://n.example", "carol", "pw2",
                          "line1\nline2\nE-mail: carol@mail.example\nTOTP: " + kTotp,
                          "2026-03-02T10:00:00"),
                    Added("Notes (dave)", "https://n.example/2", "dave", "pw3", "EmptyData",
                          "2026-03-03T10:00:00")},
                   true},
        ImportCase{
            "dashlane",
            "username,username2,username3,title,password,note,url,category,otpSecret\n"
            "ann,,," +
                kQuotedCafe +
                ",\"p\"\"q\",,https://cafe.example,,\n"
                "carol,carol2,,Notes,pw2,\"line1\nline2\",https://n.example,Work,"
                "JBFHX9CSUMMI2IFV\n"
                "dave,,,Notes,pw3,,https://n.example/2,,\n"
                "bob,,,Bad," +
                kBadPassword + ",,https://bad.example,,\n",
            ThreeSites("line1\nline2\nLogin 2: carol2\nCategory: Work\nTOTP: JBFHX9CSUMMI2IFV")},
        ImportCase{
            "nordpass",
            "name,url,additional_urls,username,password,note,cardholdername,cardnumber,"
            "cvc,expirydate,zipcode,folder,full_name,phone_number,email,address1,"
            "address2,city,country,state,type\n" +
                NordPassRow({{0, kQuotedCafe},
                             {1, "https://cafe.example"},
                             {3, "ann"},
                             {4, "\"p\"\"q\""},
                             {20, "password"}}) +
                NordPassRow({{0, "Notes"},
                             {1, "https://n.example"},
                             {3, "carol"},
                             {4, "pw2"},
                             {5, "\"line1\nline2\""},
                             {11, "Work"},
                             {20, "password"}}) +
                NordPassRow({{0, "Notes"},
                             {1, "https://n.example/2"},
                             {3, "dave"},
                             {4, "pw3"},
                             {20, "password"}}) +
                NordPassRow({{0, "Bad"},
                             {1, "https://bad.example"},
                             {3, "bob"},
                             {4, kBadPassword},
                             {20, "password"}}) +
                NordPassRow(
                    {{0, "Card"}, {6, "A Person"}, {7, "4111111111111111"}, {20, "credit_card"}}),
            ThreeSites("line1\nline2\nFolder: Work"), true}),
    [](const auto& info) { return std::string(info.param.Format); });

// The stamp decides for each row: bank is older than the kept 2026-01-01 and changes nothing; of
// the two shop rows, both later than the kept 2026-02-02, the latest wins. Row numbers count the
// header as row 1, so SHOP is row 3 and shop row 4.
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
    // The two shop rows make one update, not two: the row that lost is listed apart. With that
    // line the four data rows are accounted for, 1 + 1 + 1 + 1.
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
    // The values hold what CSV can break: a comma in name and address, quotes and a line break in
    // a password, a CRLF in a note.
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

    // Replaces the file with one holding no sites, so both rows must be added; matching sites left
    // from before would count as unchanged.
    WriteDataFile(Sample({}));
    const CliRun in =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("out.csv")), "top secret\n");
    ASSERT_EQ(in.Exit, 0) << in.Err;
    EXPECT_NE(in.Err.find("Format: " + format + "\nAdded: 2\n"), std::string::npos) << in.Err;
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    ASSERT_EQ(file.Sites.size(), 3u);
    // The chrome and bitwarden layouts carry no change time, so the sites come back stamped with
    // the time of the import. The comparison below works both ways: it fails if a stamp is lost
    // and also if a layout said to drop it gives it back.
    const bool keepsStamps = format == "clavorium" || format == "keepassxc";
    for (std::size_t i = 0; i < sites.size(); ++i) {
        EXPECT_EQ(file.Sites[i].WebSite, sites[i].WebSite);
        EXPECT_EQ(file.Sites[i].SiteUrl, sites[i].SiteUrl);
        EXPECT_EQ(file.Sites[i].UserId, sites[i].UserId);
        EXPECT_EQ(file.Sites[i].UserPassword, sites[i].UserPassword);
        EXPECT_EQ(file.Sites[i].AdditionalData, sites[i].AdditionalData);
        EXPECT_EQ(file.Sites[i].TimeStamp == sites[i].TimeStamp, keepsStamps)
            << file.Sites[i].TimeStamp;
        // The access count survives in the program's own layout, where 5 comes back as 5; from the
        // others it starts again at 0.
        EXPECT_EQ(file.Sites[i].AccessCount, format == "clavorium" ? sites[i].AccessCount : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values("clavorium", "chrome", "bitwarden", "keepassxc"),
                         [](const auto& info) { return std::string(info.param); });

// Imports twenty new sites into the sample, mostly under conditions in which the data file must
// stay as it was; the last test lets the import through. Before holds the file's bytes to compare
// with.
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
    // Options go in as they are right before the quoted path, so the text must end in a blank, as
    // in "--dry-run ".
    std::string Arguments(const char* options = "")
    {
        return std::string("import ") + options + Quote(DataPath()) + " " +
               Quote(File("sites.csv"));
    }
    std::string Before;
};

TEST_F(ImportWrites, NothingWhileTheProgramHoldsTheFolder)
{
    // Held by the test's own process until the end of the scope, in place of the running program.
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
    // The folder named on the command line is not the locked one. A program that locked the link's
    // folder would get its lock and write to the real file under the running program.
    ASSERT_EQ(symlink(DataPath().fn_str(), link.fn_str()), 0);
    const CliRun run =
        Invoke("import " + Quote(link) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err,
              "clavorium-cli: Clavorium is running on this data folder; close it first.\n");
    EXPECT_EQ(ReadBytes(DataPath()), Before);
}

// The shell allows files of one block, which the twenty new sites exceed. Crossing the limit sends
// SIGXFSZ, whose default action ends the process; with the signal ignored, which the started
// program inherits, the write returns an error instead and the program can report it and tidy up.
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
    // The pattern needs a further dot after the name, so the data file itself does not match;
    // anything found is a temporary file the failed write left behind.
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
    // The sample's 2 sites, the 20 added ones and the end marker's empty record make 23.
    EXPECT_EQ(ReadBack().Sites.size(), 23u);
}

TEST_F(Cli, ImportSkipsMalformedRowsAndRefusesAnUnclosedQuote)
{
    WriteDataFile(Sample());
    const std::string before = ReadBytes(DataPath());
    // Rows count from 1 with the header, and the blank line counts as row 5 without being
    // reported. Rows 2, 6 and 9 are taken, 2 and 9 though they lack the note. Row 8 has 3 fields
    // and so lacks the password too, which makes it an error rather than a short row.
    static const char csv[] =
        "name,url,username,password,note\n"
        "Short,https://s,ann,pw\n"
        "Nul,https://b,ann,p\0w,\n"
        "Stray,https://q,ann,p\"w,\n"
        "\n"
        "Good,https://g,ann,pw,\n"
        "Long,https://l,ann,pw,,x\n"
        "Shorter,https://t,ann\n"
        "Short2,https://s,ann,pw\n";
    // The length is passed explicitly, less the literal's closing NUL; built from the pointer
    // alone, the string would end at the NUL in row 3.
    WriteBytes(File("sites.csv"), std::string(csv, sizeof csv - 1));
    const CliRun run =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(run.Exit, 3);
    EXPECT_NE(run.Err.find("Added: 3\n"), std::string::npos) << run.Err;
    // A row leaving out the trailing note is taken, said once for the file.
    EXPECT_NE(run.Err.find("Rows shorter than the header, their missing last fields read as "
                           "empty: 2\n"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("Skipped: 4\n"
                           "  row 3: a field holds a NUL byte\n"
                           "  row 4: a quote appears inside a field that is not quoted\n"
                           "  row 7: the row has 6 fields, the header 5\n"
                           "  row 8: the row has 3 fields, the header 5\n"),
              std::string::npos)
        << run.Err;

    // The second import is compared with the file as the first one left it. An open quote takes in
    // everything to the end of the file, so rows after it could not be told apart; the whole file
    // is refused with exit code 1, where a malformed row is skipped with 3.
    const std::string written = ReadBytes(DataPath());
    WriteBytes(File("sites.csv"), "name,url,username,password,note\nNew,u,ann,pw,\"open\n");
    const CliRun unclosed =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(unclosed.Exit, 1);
    EXPECT_NE(unclosed.Err.find("opened in row 2 is never closed"), std::string::npos)
        << unclosed.Err;
    EXPECT_EQ(ReadBytes(DataPath()), written);
    // Shows that the first import did write, so the equality above is not that of an untouched
    // sample.
    EXPECT_NE(written, before);
}

struct EncodingCase {
    const char* Name;
    std::string Bytes;
    const char* Refusal;  // empty when the file is read
};

void PrintTo(const EncodingCase& c, std::ostream* out)
{
    *out << c.Name;
}

class ImportEncoding : public Cli, public ::testing::WithParamInterface<EncodingCase> {};

// "name,url,username,password\nÉté,u,ann,€\n" in the given encoding.
std::string Utf16(bool bigEndian)
{
    // The letters beyond ASCII each fit one 16-bit unit, so no surrogate pairs are needed. Each
    // unit is split into two bytes in the order asked for: the euro sign U+20AC becomes AC 20 in
    // little endian and 20 AC in big endian, after the mark FF FE or FE FF.
    const std::u16string text = u"name,url,username,password\n\u00C9t\u00E9,u,ann,\u20AC\n";
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        // The braces make a string of exactly these two characters, also when one is zero, as the
        // high byte of each ASCII letter is.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_P(ImportEncoding, ReadsUtf8AndUtf16OrSaysTheEncodingIsTheProblem)
{
    WriteDataFile(Sample());
    const std::string before = ReadBytes(DataPath());
    WriteBytes(File("sites.csv"), GetParam().Bytes);
    const CliRun run =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    // A refused file must have its encoding problem named, give exit code 1 and leave the data
    // file alone; the rest of the test is for files that are read.
    if (*GetParam().Refusal != '\0') {
        EXPECT_EQ(run.Exit, 1);
        EXPECT_NE(run.Err.find(GetParam().Refusal), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(DataPath()), before);
        return;
    }
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Sites.size(), 4u);
    // Third by code point order: É is U+00C9, after the S of Shop. The fourth record is the end
    // marker's.
    EXPECT_EQ(file.Sites[2].WebSite, wxString::FromUTF8("\xC3\x89t\xC3\xA9"));
    EXPECT_EQ(file.Sites[2].UserPassword, wxString::FromUTF8("\xE2\x82\xAC"));
}

const std::string kUtf8Sites = "name,url,username,password\n\xC3\x89t\xC3\xA9,u,ann,\xE2\x82\xAC\n";

// The header with its line end takes 27 bytes, so the first byte of the name, C9, is byte 28
// counted from 1. In UTF-8 it would need a continuation byte next, but a "t" follows.
// Utf16WithoutMark drops the 2 bytes of the mark, and Utf16Odd adds one byte, which leaves half a
// unit at the end.
INSTANTIATE_TEST_SUITE_P(
    Files, ImportEncoding,
    ::testing::Values(EncodingCase{"Utf8", kUtf8Sites, ""},
                      EncodingCase{"Utf8WithMark", "\xEF\xBB\xBF" + kUtf8Sites, ""},
                      EncodingCase{"Utf16LittleEndian", Utf16(false), ""},
                      EncodingCase{"Utf16BigEndian", Utf16(true), ""},
                      EncodingCase{
                          "Windows1252", "name,url,username,password\n\xC9t\xE9,u,ann,\x80\n",
                          "the file is not in UTF-8 (byte 28 is not UTF-8); save it as UTF-8, or "
                          "UTF-16 with a byte order mark"},
                      EncodingCase{"Utf16WithoutMark", Utf16(false).substr(2),
                                   "the file seems to be UTF-16 without a byte order mark"},
                      EncodingCase{"Utf16Odd", Utf16(false) + "x", "not valid UTF-16"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Cli, ImportRefusesAnUnknownHeaderSayingWhatToDo)
{
    WriteDataFile(Sample());
    const std::string before = ReadBytes(DataPath());
    // Column names match without regard to case, so Name and Url are recognised, while User and
    // Pass are not; the message has to name the two columns chrome still lacks.
    WriteBytes(File("sites.csv"), "Name,Url,User,Pass\nx,y,z,w\n");
    const CliRun unknown =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(unknown.Exit, 1);
    EXPECT_EQ(unknown.Err,
              "clavorium-cli: " + std::string(File("sites.csv").utf8_str()) +
                  ": the header row is of no known layout. It is closest to Chrome, Edge and "
                  "Brave (chrome), which also needs the columns: username, password. Rename "
                  "those columns in the header row, or give --format chrome to read the file as "
                  "chrome (missing columns are read as empty).\n");

    // With no column in common there is no closest layout to suggest, and forcing chrome does not
    // help either: a forced layout needs at least one of its columns.
    WriteBytes(File("sites.csv"), "a,b\nx,y\n");
    const CliRun nothing =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("sites.csv")), "top secret\n");
    EXPECT_EQ(nothing.Exit, 1);
    EXPECT_NE(nothing.Err.find("shares no column name with any known layout (clavorium, chrome"),
              std::string::npos)
        << nothing.Err;
    const CliRun forcedNothing =
        Invoke("import --format chrome " + Quote(DataPath()) + " " + Quote(File("sites.csv")),
               "top secret\n");
    EXPECT_EQ(forcedNothing.Exit, 1);
    EXPECT_NE(forcedNothing.Err.find("has none of the columns of chrome"), std::string::npos)
        << forcedNothing.Err;
    EXPECT_EQ(ReadBytes(DataPath()), before);

    // Forced, the columns there are read and the rows lacking the rest are named.
    WriteBytes(File("sites.csv"), "Name,Url,Username,Pass\nx,y,z,w\n");
    // Here username is found and password is missing. The import goes through, but its one row has
    // no password, so it is skipped with exit code 3 and the file keeps its bytes.
    const CliRun forced =
        Invoke("import --format chrome " + Quote(DataPath()) + " " + Quote(File("sites.csv")),
               "top secret\n");
    EXPECT_EQ(forced.Exit, 3);
    EXPECT_EQ(forced.Err,
              "Format: chrome\nColumns missing, read as empty: password\nAdded: 0\nUpdated: "
              "0\nUnchanged: 0\nSkipped: 1\n  row 2: no password\n");
    EXPECT_EQ(ReadBytes(DataPath()), before);
}

// A browser's rows have no stamp: they never replace a site edited here after
// the export, unless asked to.
class ImportWithoutStamps : public Cli, public ::testing::WithParamInterface<bool> {};

// Runs once with --prefer-import and once without. The Shop row differs from the kept site and has
// no stamp to compare, so it is the one in dispute; the other two rows must come out the same
// either way.
TEST_P(ImportWithoutStamps, AreConflictsUnlessTheImportIsPreferred)
{
    const bool prefer = GetParam();
    WriteDataFile(Sample());
    WriteBytes(File("sites.csv"),
               "name,url,username,password,note\n"
               "bank,https://b,ann,\"p,\"\"q\"\"\",\n"  // as kept: unchanged
               "Shop,,bob,old password,\n"              // edited here since: a conflict
               "Mail,https://m,ann,m,\n");              // new: added
    const CliRun run = Invoke(std::string("import ") + (prefer ? "--prefer-import " : "") +
                                  Quote(DataPath()) + " " + Quote(File("sites.csv")),
                              "top secret\n");
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    ASSERT_EQ(file.Sites.size(), 4u);
    EXPECT_EQ(file.Sites[1].WebSite, "Mail");
    EXPECT_EQ(file.Sites[2].WebSite, "Shop");
    if (prefer) {
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Err, "Format: chrome\nAdded: 1\nUpdated: 1\nUnchanged: 1\nSkipped: 0\n");
        EXPECT_EQ(file.Sites[2].UserPassword, "old password");
        // The row is taken whole: its empty note replaces the kept two-line note, which turns into
        // "EmptyData".
        EXPECT_EQ(file.Sites[2].AdditionalData, "EmptyData");
        EXPECT_EQ(file.Sites[2].AccessCount, 0);
    } else {
        // A conflict is left for the user to settle, so the exit code is 3 as for skipped rows,
        // though Skipped is 0. The new Mail site is added all the same.
        EXPECT_EQ(run.Exit, 3);
        EXPECT_EQ(run.Err,
                  "Format: chrome\nAdded: 1\nUpdated: 0\nUnchanged: 1\n"
                  "Conflicts, left as they are: 1\n"
                  "  row 3: no time stamp, and the kept site differs; left as it is "
                  "(--prefer-import takes the row)\nSkipped: 0\n");
        EXPECT_EQ(file.Sites[2].UserPassword, wxString::FromUTF8("\xE2\x82\xACuro"));
        EXPECT_EQ(file.Sites[2].AdditionalData, "line1\nline2");
        EXPECT_EQ(file.Sites[2].TimeStamp, "2026-02-02T00:00:00");
    }
}

INSTANTIATE_TEST_SUITE_P(Choice, ImportWithoutStamps, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Preferred" : "Kept"; });

// The names are Été and ÉTÉ, which match when case is folded beyond ASCII. A comparison that
// depended on the C locale would see two names and add a second site.
TEST_F(Cli, ImportTakesSitesOfOneNameBeyondAsciiAsOne)
{
    WriteDataFile(Sample({{wxString::FromUTF8("\xC3\x89t\xC3\xA9"), "https://e", "ann", "pw",
                           "2026-01-01T00:00:00", "EmptyData", 0}}));
    WriteBytes(File("sites.csv"),
               "Website,URL,Login Id,Password,Additional data,Time stamp,Access count\n"
               "\xC3\x89T\xC3\x89,https://e,ann,new,,2026-02-01T00:00:00,0\n");
    for (const char* locale : {"C", "C.UTF-8"}) {
        // The dry run leaves the file as it was for the second round; a real import would make the
        // row unchanged there instead of updated.
        const CliRun run =
            Invoke("import --dry-run " + Quote(DataPath()) + " " + Quote(File("sites.csv")),
                   "top secret\n", std::string("LC_ALL=") + locale + " ");
        EXPECT_EQ(run.Exit, 0) << locale << run.Err;
        EXPECT_NE(run.Err.find("Added: 0\nUpdated: 1\n"), std::string::npos) << locale << run.Err;
    }
}

TEST_F(Cli, ExportWritesEveryByteOfEveryField)
{
    // Built from a wxUniChar, since a plain literal would end at the NUL.
    const wxString withNul = wxString("a") + wxUniChar(0) + "b";
    WriteDataFile(
        Sample({{"Shop", "https://s", "ann", withNul, "2026-01-01T00:00:00", withNul + "\nc", 0}}));
    const CliRun run = Invoke("export " + Quote(DataPath()), "top secret\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // The length covers the NULs: 70 characters of header with its line end and 53 of the row make
    // 123, and it has to change with the text. The password stays bare, as a NUL needs no quotes;
    // the note is quoted for its line break.
    EXPECT_EQ(run.Out, std::string("Website,URL,Login Id,Password,Additional data,Time stamp,"
                                   "Access count\nShop,https://s,ann,a\0b,\"a\0b\nc\","
                                   "2026-01-01T00:00:00,0\n",
                                   123));
}

TEST(CliManual, NamesEveryLayoutItImports)
{
    // The path comes from the build. Each layout must stand in the manual's source on a line of
    // its own, .B followed by its name, so a layout added to CsvFormats without a manual entry
    // fails here.
    const std::string manual = TempFolderTest::ReadBytes(CLAVORIUM_CLI_MANUAL);
    for (const CsvFormat* format : CsvFormats()) {
        EXPECT_NE(manual.find(std::string("\n.B ") + format->Name + "\n"), std::string::npos)
            << format->Name;
    }
    // The manual's source writes the hyphen in an option as a backslash and a hyphen.
    EXPECT_NE(manual.find("prefer\\-import"), std::string::npos);
}

TEST_F(Cli, HelpNamesTheCommandsWithAnExampleEach)
{
    const CliRun run = Invoke("--help");
    EXPECT_EQ(run.Exit, 0);
    for (const char* word : {"check", "export", "import", "clavorium-cli export --format",
                             "clavorium-cli import", "Exit codes", "3   import"}) {
        EXPECT_NE(run.Out.find(word), std::string::npos) << word;
    }
    // Walks CsvFormats, so a newly added layout has to appear in the help, by its name and its
    // source.
    for (const CsvFormat* format : CsvFormats()) {
        EXPECT_NE(run.Out.find(std::string("  ") + format->Name), std::string::npos)
            << format->Name;
        EXPECT_NE(run.Out.find(format->Source), std::string::npos) << format->Name;
    }
    const CliRun import = Invoke("import --help");
    EXPECT_EQ(import.Exit, 0);
    for (const char* word :
         {"--dry-run", "--prefer-import", "--format", "DATAFILE", "CSVFILE", "Example"}) {
        EXPECT_NE(import.Out.find(word), std::string::npos) << word << "\n" << import.Out;
    }
    EXPECT_EQ(Invoke("frobnicate").Exit, 64);
    EXPECT_EQ(Invoke("import only-one-file").Exit, 64);
    EXPECT_EQ(Invoke("import --format word a b").Exit, 64);
}

// A file sealed under the sample's password, as the program writes one.
class SealedCli : public Cli {
protected:
    // StartNew takes the place of Open and Unlock, as there is no file to read yet; Write then
    // makes the file.
    void WriteSealed(const DataFileSnapshot& snapshot)
    {
        DataSession session(DataPath());
        session.StartNew();
        session.Write(snapshot);
    }
    bool Sealed() { return IsSealedFile(ReadBytes(DataPath())); }
    // The session has to be opened and then unlocked before its file holds the sites. The result
    // is moved out because the session it comes from ends with this function.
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
    // A sealed file needs the password even for check, which reads a classic one without. A wrong
    // one gives exit code 2, as in the other commands.
    const CliRun check = Invoke("check " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(check.Exit, 0) << check.Err;
    EXPECT_NE(check.Out.find("Layout: sealed"), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find("Sites: 2"), std::string::npos) << check.Out;
    EXPECT_EQ(Invoke("check " + Quote(DataPath()), "wrong\n").Exit, 2);

    const CliRun exported = Invoke("export " + Quote(DataPath()), "top secret\n");
    EXPECT_EQ(exported.Exit, 0) << exported.Err;
    EXPECT_NE(exported.Out.find("Bank"), std::string::npos);

    WriteBytes(File("new.csv"), "name,url,username,password,note\nNew,https://n,ann,pw,\n");
    const CliRun imported =
        Invoke("import " + Quote(DataPath()) + " " + Quote(File("new.csv")), "top secret\n");
    EXPECT_EQ(imported.Exit, 0) << imported.Err;
    // The import rewrites the file; writing it in the classic layout would quietly undo the
    // protection.
    EXPECT_TRUE(Sealed());
    const ParsedDataFile after = ReadSealed();
    ASSERT_EQ(after.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(after.Sites.size(), 4u);  // three sites and the end marker
}

// Standard input is read in a fixed order: the present password, the answer to the question unless
// --yes is given, then the new password twice. The runs before the sealing are declined or go
// wrong at one of these steps and must leave the classic file as it was.
TEST_F(SealedCli, ProtectSealsUnderANewPasswordAndUnsealsAfterItsQuestion)
{
    WriteDataFile(Sample());
    {
        // As the program leaves it: each site's change moment fixed at its first read.
        DataSession session(DataPath());
        ASSERT_EQ(session.Open(), SessionProblem::None);
        session.Write(SnapshotOf(session.File()));
    }
    const std::string classic = ReadBytes(DataPath());
    // Answering n is a choice, not an error: exit code 0, with the file untouched.
    const CliRun declined = Invoke("protect on " + Quote(DataPath()), "top secret\nn\n");
    EXPECT_EQ(declined.Exit, 0);
    EXPECT_NE(declined.Err.find("opens only with its application password"), std::string::npos)
        << declined.Err;
    EXPECT_EQ(ReadBytes(DataPath()), classic);
    // In turn: a wrong present password, a new password repeated differently, and an empty new
    // password. All three give exit code 2.
    EXPECT_EQ(Invoke("protect on " + Quote(DataPath()), "wrong\ny\nnew\nnew\n").Exit, 2);
    EXPECT_EQ(Invoke("protect on " + Quote(DataPath()), "top secret\ny\nnew\nwen\n").Exit, 2);
    EXPECT_EQ(Invoke("protect on --yes " + Quote(DataPath()), "top secret\n\n\n").Exit, 2);
    EXPECT_EQ(ReadBytes(DataPath()), classic);

    // --yes answers the question only: the new password is still read twice.
    const CliRun sealed =
        Invoke("protect on --yes " + Quote(DataPath()), "top secret\nnew pw\nnew pw\n");
    EXPECT_EQ(sealed.Exit, 0) << sealed.Err;
    EXPECT_NE(sealed.Err.find("gives its password away"), std::string::npos) << sealed.Err;
    ASSERT_TRUE(Sealed());
    {
        // The password every classic copy gives away no longer opens the file.
        DataSession session(DataPath());
        ASSERT_EQ(session.Open(), SessionProblem::None);
        // The old password is tried first, on the same session: a failed Unlock must not keep the
        // right one from working.
        EXPECT_EQ(session.Unlock("top secret"), SessionProblem::WrongPassword);
        ASSERT_EQ(session.Unlock("new pw"), SessionProblem::None);
        EXPECT_EQ(session.File().Sites.size(), 3u);
    }

    // Unsealing asks for no new password, so the input is one line.
    const CliRun unsealed = Invoke("protect off --yes " + Quote(DataPath()), "new pw\n");
    EXPECT_EQ(unsealed.Exit, 0) << unsealed.Err;
    EXPECT_FALSE(Sealed());
    DataSession classicAgain(DataPath());
    ASSERT_EQ(classicAgain.Open(), SessionProblem::None);
    // The classic file is read without Unlock, and it carries the password set while sealing, not
    // the earlier "top secret".
    EXPECT_EQ(classicAgain.File().Header.ApplicationPassword, "new pw");
    EXPECT_EQ(Invoke("protect maybe " + Quote(DataPath())).Exit, 64);
}

}  // namespace
