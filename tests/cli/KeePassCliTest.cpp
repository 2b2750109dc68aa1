// KeePass files in and out, against the peers Debian ships: keepassxc-cli
// (package keepassxc) and pykeepass (package python3-pykeepass).
#include "CliRun.h"
#include "Kdbx.h"
#include "SiteFields.h"
#include "formats/CsvFormat.h"

#include <sys/stat.h>

namespace {

// What a peer left behind: its exit status and its standard output. Its standard error is not
// carried here; it stays in the file peer-err until the next Peer call overwrites it, so a test
// that wants it in a failure message reads that file at once.
struct PeerRun {
    int Exit;
    std::string Out;
};

// Fixture for tests that pass KDBX files between clavorium-cli and other programs. Peer and Kx run
// the other side, Import and the inherited Invoke run our side, and both work on files in the
// fixture's own folder.
class KeePassCli : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        // keepassxc-cli is a Qt program; the offscreen platform lets it start on a machine without
        // a display. Child processes inherit the variable, so setting it once here covers each
        // Peer call.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // A peer's command through the shell, input on its standard input.
    PeerRun Peer(const std::string& command, const std::string& input = "")
    {
        // The input goes through a file instead of the command line, so passwords with quotes need
        // no shell quoting. With no input the file is empty, and a peer that asks for something
        // meets end of file instead of waiting.
        WriteBytes(Io("peer-in"), input);
        // The redirections bind to the last simple command of the line, so the command should be a
        // single program call: in "a; b" only b would read peer-in and write peer-out.
        const std::string line = command + " < " + Quote(Io("peer-in")) + " > " +
                                 Quote(Io("peer-out")) + " 2> " + Quote(Io("peer-err"));
        // Two shells read this text: the one std::system starts and the sh it calls. ShellQuote
        // makes the whole line one word for the outer shell, so quotes inside the command reach
        // the inner shell intact.
        const int status = std::system(("sh -c " + ShellQuote(line)).c_str());
        return {WEXITSTATUS(status), ReadBytes(Io("peer-out"))};
    }

    // Looks at exactly this path and does not search PATH, which is why Kx calls the program by
    // the same absolute path.
    static bool Installed(const char* path) { return access(path, X_OK) == 0; }

    // keepassxc-cli on a file, the file's password given first.
    PeerRun Kx(const std::string& arguments, const std::string& input = "kx-pass\n")
    {
        // The default input answers one question, the password that opens the file. Commands that
        // ask for more, such as add with -p, need their own input with one line per question, in
        // the order asked.
        return Peer("/usr/bin/keepassxc-cli " + arguments, input);
    }

    // An empty data file of the fixture's password.
    void EmptyData() { WriteDataFile(Sample({})); }

    // The first input line answers for the KeePass file, the second for the data file, so an empty
    // password still sends its own empty line. Extra options are joined directly to the data path
    // and must therefore end in a space.
    CliRun Import(const wxString& kdbx, const std::string& password = "kx-pass",
                  const std::string& more = "")
    {
        return Invoke("import " + more + Quote(DataPath()) + " " + Quote(kdbx),
                      password + "\ntop secret\n");
    }
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on without the program.
#define REQUIRE_KEEPASSXC()                                                             \
    if (!Installed("/usr/bin/keepassxc-cli")) {                                         \
        GTEST_SKIP() << "keepassxc-cli is missing: install Debian's package keepassxc"; \
    }
// A Python module has no single path to look for, so importing it is the check. Any nonzero status
// skips the test, including the shell's 127 when python3 itself is absent. It calls Peer, so it
// works only in tests of this fixture.
#define REQUIRE_PYKEEPASS()                                                                 \
    if (Peer("/usr/bin/python3 -c 'import pykeepass'").Exit != 0) {                         \
        GTEST_SKIP() << "pykeepass is missing: install Debian's package python3-pykeepass"; \
    }

std::string Version(const std::string& file)
{
    // A KDBX file starts with two four-byte signatures, then the minor version at offset 8 and the
    // major at offset 10, both little-endian. Only the low bytes are read: 1 at offset 8 and 3 at
    // offset 10 give "3.1". The string must hold at least 11 bytes.
    return std::to_string(static_cast<unsigned char>(file[10])) + "." +
           std::to_string(static_cast<unsigned char>(file[8]));
}

const SiteRecord* Find(const ParsedDataFile& file, const wxString& name)
{
    // The comparison is exact, case included, and the first match wins. The result points into the
    // file's own list, so a caller that goes on to read the site must keep the ParsedDataFile in a
    // variable for as long.
    for (const auto& site : file.Sites) {
        if (site.WebSite == name) {
            return &site;
        }
    }
    // Absence is an answer too: some tests expect nullptr for entries the import has to leave out.
    return nullptr;
}

// db-create writes KDBX 3.1 with AES-KDF; add keeps it so.
TEST_F(KeePassCli, ImportsAKeePassXcFileOfVersion31Exactly)
{
    REQUIRE_KEEPASSXC();
    const std::string kdbx = std::string(File("kx.kdbx").utf8_str());
    // A new database asks for its password twice, hence two equal lines.
    ASSERT_EQ(Kx("db-create -q -p " + ShellQuote(kdbx), "kx-pass\nkx-pass\n").Exit, 0);
    // The first line opens the database, the second is the new entry's password. Its quotes and @
    // check that nothing on the way to the data file alters it.
    ASSERT_EQ(Kx("add -q -u ann --url https://bank.example --notes 'line 1' -p " +
                     ShellQuote(kdbx) + " Bank",
                 "kx-pass\nb@nk \"pw\"\n")
                  .Exit,
              0);
    // Version 3.1 keeps its attachments in the XML, before the entries.
    WriteBytes(File("card.txt"), "a card");
    ASSERT_EQ(
        Kx("attachment-import -q " + ShellQuote(kdbx) + " Bank card.txt " + Quote(File("card.txt")))
            .Exit,
        0);
    ASSERT_EQ(Kx("mkdir -q " + ShellQuote(kdbx) + " Work").Exit, 0);
    // The bytes are the UTF-8 form of the euro sign, so this password also tests the character
    // set. The entry sits in a subgroup, unlike Bank, to show what the import makes of groups.
    ASSERT_EQ(
        Kx("add -q -u bob -p " + ShellQuote(kdbx) + " Work/Mail", "kx-pass\n\xE2\x82\xAC-pw\n")
            .Exit,
        0);
    const std::string bytes = ReadBytes(File("kx.kdbx"));
    // Guards the premise of the test: should the peer start creating another version, this stops
    // here instead of silently testing a different reader.
    ASSERT_EQ(Version(bytes), "3.1");
    EmptyData();
    const CliRun run = Import(File("kx.kdbx"));
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("Format: KeePass (KDBX 3.1)"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Added: 2"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Attachments, not imported: 1\n  entry 1: card.txt\n"),
              std::string::npos)
        << run.Err;
    const ParsedDataFile file = ReadBack();
    const SiteRecord* bank = Find(file, "Bank");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->SiteUrl, "https://bank.example");
    EXPECT_EQ(bank->UserId, "ann");
    EXPECT_EQ(bank->UserPassword, "b@nk \"pw\"");
    EXPECT_EQ(bank->AdditionalData, "line 1");
    // The peer stamps the entry with the moment of the add, which the test cannot know, so it only
    // requires that the stamp can be read as a time.
    EXPECT_TRUE(FormatText::StampTime(bank->TimeStamp).has_value()) << bank->TimeStamp;
    const SiteRecord* mail = Find(file, "Mail");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->UserPassword, wxString::FromUTF8("\xE2\x82\xAC-pw"));
    EXPECT_EQ(mail->AdditionalData, "Group: Passwords/Work");
    // The import's messages must not show a password. The search is for the first characters only,
    // so a shortened or differently quoted form would be found as well.
    EXPECT_EQ(run.Err.find("b@nk"), std::string::npos);
}

// An XML imported, then an edit (history) and a removal to the recycle bin:
// KDBX 4. The last modification comes as the time stamp.
TEST_F(KeePassCli, ImportsAKeePassXcFileOfVersion4WithHistoryRecycleBinAndCodes)
{
    REQUIRE_KEEPASSXC();
    // Each entry has a part to play: Mail is edited and gets an attachment, Old goes to the
    // recycle bin, Gone is deleted for good, and Shop stays untouched so that its modification
    // time can be compared exactly. RecycleBinEnabled matters, since it makes the first rm a move
    // and not a deletion.
    WriteBytes(File("in.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Meta><Generator>test</Generator><RecycleBinEnabled>True</RecycleBinEnabled></Meta>
<Root><Group><UUID>AvXRQ2igReq8oqTQ8ND4pQ==</UUID><Name>Root</Name>
<Entry><UUID>3XjpLUlZRISQPiJ1zp5lrw==</UUID><Times><LastModificationTime>2025-03-04T05:06:07Z</LastModificationTime></Times>
<String><Key>Title</Key><Value>Mail</Value></String><String><Key>UserName</Key><Value>ann@example.org</Value></String>
<String><Key>Password</Key><Value ProtectInMemory="True">m@il-pw</Value></String><String><Key>URL</Key><Value>https://mail.example</Value></String>
<String><Key>Notes</Key><Value>first
second</Value></String><String><Key>PIN</Key><Value ProtectInMemory="True">1234</Value></String>
<String><Key>otp</Key><Value ProtectInMemory="True">otpauth://totp/Mail:ann?secret=JBSWY3DPEHPK3PXP&amp;period=30&amp;digits=6</Value></String></Entry>
<Entry><UUID>4XjpLUlZRISQPiJ1zp5lrw==</UUID><Times><LastModificationTime>2025-03-04T05:06:07Z</LastModificationTime></Times>
<String><Key>Title</Key><Value>Old</Value></String><String><Key>UserName</Key><Value>bob</Value></String><String><Key>Password</Key><Value>x</Value></String></Entry>
<Entry><UUID>5XjpLUlZRISQPiJ1zp5lrw==</UUID><Times><LastModificationTime>2024-01-02T03:04:05Z</LastModificationTime></Times>
<String><Key>Title</Key><Value>Shop</Value></String><String><Key>UserName</Key><Value>cy</Value></String><String><Key>Password</Key><Value ProtectInMemory="True">s-pw</Value></String></Entry>
<Entry><UUID>6XjpLUlZRISQPiJ1zp5lrw==</UUID>
<String><Key>Title</Key><Value>Gone</Value></String><String><Key>UserName</Key><Value>dan</Value></String><String><Key>Password</Key><Value>g</Value></String></Entry>
</Group></Root></KeePassFile>
)");
    const std::string kdbx = std::string(File("kx.kdbx").utf8_str());
    // The option -t 100 asks for a key derivation of about 100 milliseconds, which keeps the many
    // later openings of this file short.
    ASSERT_EQ(Kx("import -q -p -t 100 " + Quote(File("in.xml")) + " " + ShellQuote(kdbx),
                 "kx-pass\nkx-pass\n")
                  .Exit,
              0);
    // KeePassXC puts the state before an edit into the entry's history, so this one change of
    // login id creates the first history state.
    ASSERT_EQ(Kx("edit -q -u ann2@example.org " + ShellQuote(kdbx) + " Mail").Exit, 0);
    ASSERT_EQ(Kx("rm -q " + ShellQuote(kdbx) + " Old").Exit, 0);
    // Out of the recycle bin too: deleted for good, a deleted object.
    ASSERT_EQ(Kx("rm -q " + ShellQuote(kdbx) + " Gone").Exit, 0);
    ASSERT_EQ(Kx("rm -q " + ShellQuote(kdbx) + " 'Recycle Bin/Gone'").Exit, 0);
    // Makes sure the file really contains a deleted object before the import has to cope with one;
    // otherwise the test could pass without ever meeting that element.
    ASSERT_NE(Kx("export -q -f xml " + ShellQuote(kdbx)).Out.find("<DeletedObject>"),
              std::string::npos);
    WriteBytes(File("scan.pdf"), "%PDF-1.4 a scan");
    ASSERT_EQ(
        Kx("attachment-import -q " + ShellQuote(kdbx) + " Mail scan.pdf " + Quote(File("scan.pdf")))
            .Exit,
        0);
    const std::string bytes = ReadBytes(File("kx.kdbx"));
    // Only the major version is fixed. The minor one may be 0 or 1 depending on what the file
    // needs, so the expected format line below is built from the bytes themselves.
    ASSERT_EQ(Version(bytes).substr(0, 2), "4.");

    // The file is first read through the library, because the raw history states and the recycled
    // count show there directly, while the command line turns them into sites and messages.
    Kdbx::Credentials credentials;
    credentials.Password = SecretBytes(std::string_view("kx-pass"));
    const Kdbx::ReadResult read = Kdbx::Read(bytes, credentials);
    ASSERT_EQ(read.Outcome, Kdbx::Problem::None) << read.Message;
    // Mail and Shop. Old is counted among the recycled entries instead, and Gone is in neither
    // number.
    ASSERT_EQ(read.Content.Entries.size(), 2u);
    const Kdbx::Entry& mail = read.Content.Entries[0];
    ASSERT_EQ(mail.History.size(), 2u);  // before the edit, and before the attachment
    EXPECT_EQ(mail.History[0].UserName, "ann@example.org");
    EXPECT_EQ(mail.History[0].Password, "m@il-pw");
    EXPECT_EQ(mail.History[1].UserName, "ann2@example.org");
    ASSERT_EQ(mail.Attachments.size(), 1u);
    EXPECT_EQ(mail.Attachments[0], "scan.pdf");
    EXPECT_EQ(read.Content.RecycledEntries, 1u);

    EmptyData();
    const CliRun run = Import(File("kx.kdbx"));
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("Format: KeePass (KDBX " + Version(bytes) + ")"), std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("In the recycle bin, left out: 1"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Attachments, not imported: 1\n  entry 1: scan.pdf\n"),
              std::string::npos)
        << run.Err;
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Sites.size(), 3u);  // and the end marker
    const SiteRecord* site = Find(file, "Mail");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->UserId, "ann2@example.org");
    EXPECT_EQ(site->UserPassword, "m@il-pw");
    EXPECT_EQ(site->SiteUrl, "https://mail.example");
    // Shows the order in which an entry's parts are put together: the notes, then the additional
    // attributes as "name: value" lines, then the TOTP line. The &amp; of the XML has become a
    // plain & again.
    EXPECT_EQ(site->AdditionalData,
              "first\nsecond\nPIN: 1234\nTOTP: "
              "otpauth://totp/Mail:ann?secret=JBFHX9CSUMMI2IFV&period=30&digits=6");
    const SiteRecord* shop = Find(file, "Shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->UserPassword, "s-pw");
    // A site without notes carries the word EmptyData in this field, not an empty string.
    EXPECT_EQ(shop->AdditionalData, "EmptyData");
    // The expected stamp goes through the UTC conversion because the file's times are UTC, while
    // stamps in the data file are local time.
    EXPECT_EQ(shop->TimeStamp, FormatText::StampFromUtcIso("2024-01-02T03:04:05Z").value());
    EXPECT_EQ(Find(file, "Old"), nullptr);
    EXPECT_EQ(Find(file, "Gone"), nullptr);
    // The edit's earlier login id, at the moment of the state it left; the
    // attachment changed none of the fields.
    ASSERT_EQ(site->Earlier.size(), 1u);
    EXPECT_EQ(site->Earlier[0].Field, SiteField::UserId);
    EXPECT_EQ(site->Earlier[0].Value, "ann@example.org");
    EXPECT_EQ(site->Earlier[0].When.Moment, "2025-03-04T05:06:07.000Z");
    EXPECT_EQ(site->Earlier[0].When.Device, UnknownDevice);
    EXPECT_TRUE(shop->Earlier.empty());
}

// KeePassXC shows the referenced password; so does the import.
TEST_F(KeePassCli, AReferenceToAnotherEntrysPasswordComesAsThatPassword)
{
    REQUIRE_KEEPASSXC();
    const std::string kdbx = std::string(File("kx.kdbx").utf8_str());
    ASSERT_EQ(Kx("db-create -q -p " + ShellQuote(kdbx), "kx-pass\nkx-pass\n").Exit, 0);
    ASSERT_EQ(Kx("add -q -u ann -p " + ShellQuote(kdbx) + " Bank", "kx-pass\nb@nk\n").Exit, 0);
    const std::string shown = Kx("show -q " + ShellQuote(kdbx) + " Bank").Out;
    const auto at = shown.find("Uuid: {");
    ASSERT_NE(at, std::string::npos) << shown;
    std::string hex;
    // The search text "Uuid: {" is 7 characters long, so at + 7 is the first digit after the
    // brace. Dropping the dashes and raising the case turns the displayed form into the 32 hex
    // digits that a reference uses.
    for (std::size_t i = at + 7; i < shown.size() && shown[i] != '}'; ++i) {
        if (shown[i] != '-') {
            hex += static_cast<char>(std::toupper(static_cast<unsigned char>(shown[i])));
        }
    }
    ASSERT_EQ(hex.size(), 32u);
    ASSERT_EQ(Kx("add -q -u ann.card -p " + ShellQuote(kdbx) + " Card",
                 "kx-pass\n{REF:P@I:" + hex + "}\n")
                  .Exit,
              0);
    // Checks first that KeePassXC itself resolves the reference; only then is b@nk the right thing
    // to expect from the import.
    EXPECT_EQ(Kx("show -q -s -a password " + ShellQuote(kdbx) + " Card").Out, "b@nk\n");
    EmptyData();
    const CliRun run = Import(File("kx.kdbx"));
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const ParsedDataFile file = ReadBack();
    const SiteRecord* card = Find(file, "Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->UserPassword, "b@nk");
}

// pykeepass's new files: KDBX 4, Argon2d, AES; an entry in a group.
TEST_F(KeePassCli, ImportsAPykeepassFileOfArgon2d)
{
    REQUIRE_PYKEEPASS();
    WriteBytes(File("make.py"), R"(import sys, pykeepass
kp = pykeepass.create_database(sys.argv[1], password='kx-pass')
g = kp.add_group(kp.root_group, 'Work')
kp.add_entry(g, 'Mail', 'ann', 'pw1', url='https://m', notes='n',
             otp='otpauth://totp/x?secret=JBSWY3DPEHPK3PXP')
kp.save()
)");
    ASSERT_EQ(Peer("/usr/bin/python3 " + Quote(File("make.py")) + " " + Quote(File("p.kdbx"))).Exit,
              0);
    EmptyData();
    const CliRun run = Import(File("p.kdbx"));
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const ParsedDataFile file = ReadBack();
    const SiteRecord* mail = Find(file, "Mail");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->UserPassword, "pw1");
    // The Group line stands between the notes and the TOTP line, and its path begins with Root
    // because this file's root group has that name.
    EXPECT_EQ(mail->AdditionalData,
              "n\nGroup: Root/Work\nTOTP: otpauth://totp/x?secret=JBFHX9CSUMMI2IFV");
}

std::vector<SiteRecord> ExportedSites()
{
    // The three sites cover different ground: Bank has quotes, markup characters and a full
    // otpauth URI after its notes; the second has non-ASCII text and neither address nor notes;
    // Shop has a bare TOTP seed. They stand in name order, which the listings expected below rely
    // on.
    return {{"Bank", "https://bank.example", "ann", "p,\"q\" <&>", "2026-01-01T00:00:00",
             "first line\nTOTP: otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV", 3},
            {wxString::FromUTF8("Caf\xC3\xA9"), "", "bob", wxString::FromUTF8("\xE2\x82\xACuro"),
             "2026-02-02T00:00:00", "EmptyData", 0},
            {"Shop", "https://shop.example", "cy", "s-pw", "2025-06-07T08:09:10",
             "PIN: 12\nTOTP: JBFHX9CSUMMI2IFV", 1}};
}

class KeePassExport : public KeePassCli {
protected:
    void SetUp() override
    {
        KeePassCli::SetUp();
        WriteDataFile(Sample(ExportedSites()));
        // The input is the data file's password, then the new file's password twice. With umask 0
        // the shell takes no permission bits away, so the mode tested later is the one the program
        // chose itself.
        Run = Invoke(
            "export --format kdbx --output " + Quote(File("out.kdbx")) + " " + Quote(DataPath()),
            "top secret\nnew-pass\nnew-pass\n", "umask 0; ");
        ASSERT_EQ(Run.Exit, 0) << Run.Err;
    }
    CliRun Run;
};

TEST_F(KeePassExport, IsWrittenPrivatelyAsKdbx40)
{
    struct stat info {};
    ASSERT_EQ(stat(File("out.kdbx").fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string bytes = ReadBytes(File("out.kdbx"));
    EXPECT_EQ(Version(bytes), "4.0");
    // A password in readable form anywhere in the file would mean that the entries were written
    // unencrypted.
    EXPECT_EQ(bytes.find("s-pw"), std::string::npos);
    EXPECT_EQ(Run.Out, "");
}

TEST_F(KeePassExport, OpensInKeePassXcWithEveryField)
{
    REQUIRE_KEEPASSXC();
    const std::string kdbx = std::string(File("out.kdbx").utf8_str());
    const PeerRun list = Kx("ls -q " + ShellQuote(kdbx), "new-pass\n");
    EXPECT_EQ(list.Exit, 0);
    EXPECT_EQ(list.Out, "Bank\n" + std::string("Caf\xC3\xA9\n") + "Shop\n");
    const PeerRun bank = Kx("show -q -s " + ShellQuote(kdbx) + " Bank", "new-pass\n");
    EXPECT_EQ(bank.Exit, 0);
    // The comparison ends before the Uuid line, as that line and those after it are not what is
    // tested here. The notes are only "first line": the TOTP line has moved to the otp attribute,
    // which is asked for next.
    EXPECT_EQ(bank.Out.substr(0, bank.Out.find("Uuid: ")),
              "Title: Bank\nUserName: ann\nPassword: p,\"q\" <&>\nURL: "
              "https://bank.example\nNotes: first line\n");
    const PeerRun otp = Kx("show -q -s -a otp " + ShellQuote(kdbx) + " Bank", "new-pass\n");
    EXPECT_EQ(otp.Out, "otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV\n");
    // The bare seed goes as a URI KeePassXC makes codes of: the same as ours.
    const PeerRun code = Kx("show -q -t " + ShellQuote(kdbx) + " Shop", "new-pass\n");
    EXPECT_EQ(code.Exit, 0);
    WriteDataFile(Sample(ExportedSites()));
    const CliRun ours = Invoke("code " + Quote(DataPath()) + " Shop", "top secret\n");
    ASSERT_EQ(ours.Exit, 0) << ours.Err;
    // Only the first six characters, the digits of the code, are compared, since the two programs
    // may print different text after them.
    EXPECT_EQ(code.Out.substr(0, 6), ours.Out.substr(0, 6));
    const PeerRun csv = Kx("export -q -f csv " + ShellQuote(kdbx), "new-pass\n");
    EXPECT_EQ(csv.Exit, 0);
    // The closing quote right after PIN: 12 matters: it shows that the TOTP line was taken out of
    // the notes and not merely copied to the otp field.
    EXPECT_NE(csv.Out.find("\"Shop\",\"cy\",\"s-pw\",\"https://shop.example\",\"PIN: 12\""),
              std::string::npos)
        << csv.Out;
}

TEST_F(KeePassExport, OpensInPykeepassWithEveryField)
{
    REQUIRE_PYKEEPASS();
    // Sorting by title makes the output independent of the order in the file, and repr shows
    // absent fields as None, apart from empty text.
    WriteBytes(File("show.py"), R"(import sys, pykeepass
kp = pykeepass.PyKeePass(sys.argv[1], password='new-pass')
for e in sorted(kp.entries, key=lambda e: e.title):
    print(repr((e.title, e.username, e.password, e.url, e.notes, e.otp,
                e.mtime.strftime('%Y-%m-%dT%H:%M:%SZ'))))
)");
    const PeerRun shown =
        Peer("/usr/bin/python3 " + Quote(File("show.py")) + " " + Quote(File("out.kdbx")));
    EXPECT_EQ(shown.Exit, 0) << ReadBytes(Io("peer-err"));
    // The file holds UTC while the sites hold local time: midnight on 1 January becomes 23:00 the
    // day before, one hour back, and 08:09:10 in June becomes 06:09:10, two hours back because of
    // summer time.
    EXPECT_EQ(shown.Out,
              "('Bank', 'ann', 'p,\"q\" <&>', 'https://bank.example', 'first line', "
              "'otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV', '2025-12-31T23:00:00Z')\n"
              "('Café', 'bob', '€uro', None, None, None, '2026-02-01T23:00:00Z')\n"
              "('Shop', 'cy', 's-pw', 'https://shop.example', 'PIN: 12', "
              "'otpauth://totp/Shop:cy?secret=JBFHX9CSUMMI2IFV&period=30&digits=6&issuer=Shop', "
              "'2025-06-07T06:09:10Z')\n");
}

// Out and back in: every site as it was, the bare seed as the URI that gives its codes.
TEST_F(KeePassExport, ComesBackWhole)
{
    // Replaces the data file that the export was made from, so whatever is found afterwards can
    // only have come from out.kdbx.
    EmptyData();
    const CliRun run = Import(File("out.kdbx"), "new-pass");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const ParsedDataFile file = ReadBack();
    std::vector<SiteRecord> expected = ExportedSites();
    // The one expected difference. The bare seed comes back as a URI with the period, digits and
    // issuer spelled out; a second export would find a full URI there, as Bank has from the start.
    expected[2].AdditionalData =
        "PIN: 12\nTOTP: otpauth://totp/Shop:cy?secret=JBFHX9CSUMMI2IFV&period=30&digits=6&"
        "issuer=Shop";
    // One more than the exported sites, because the list also ends with the marker record.
    ASSERT_EQ(file.Sites.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SiteRecord& got = file.Sites[i];
        EXPECT_EQ(got.WebSite, expected[i].WebSite);
        EXPECT_EQ(got.SiteUrl, expected[i].SiteUrl);
        EXPECT_EQ(got.UserId, expected[i].UserId);
        EXPECT_EQ(got.UserPassword, expected[i].UserPassword);
        EXPECT_EQ(got.TimeStamp, expected[i].TimeStamp);
        EXPECT_EQ(got.AdditionalData, expected[i].AdditionalData);
    }
}

// KeePassXC saves our file its own way (Argon2id, ChaCha20 kept, its history
// added): it still comes back.
TEST_F(KeePassExport, ComesBackAfterKeePassXcChangedIt)
{
    REQUIRE_KEEPASSXC();
    const std::string kdbx = std::string(File("out.kdbx").utf8_str());
    // An edit makes KeePassXC write the whole file anew, so the import below reads a file written
    // by the peer, though its contents began with ours.
    ASSERT_EQ(Kx("edit -q -u ann@bank.example " + ShellQuote(kdbx) + " Bank", "new-pass\n").Exit,
              0);
    EmptyData();
    const CliRun run = Import(File("out.kdbx"), "new-pass");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const ParsedDataFile file = ReadBack();
    const SiteRecord* bank = Find(file, "Bank");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->UserId, "ann@bank.example");
    EXPECT_EQ(bank->UserPassword, "p,\"q\" <&>");
    EXPECT_EQ(bank->AdditionalData,
              "first line\nTOTP: otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV");
}

TEST_F(KeePassCli, TheHelpTellsHowKeePassFilesComeAndGo)
{
    EXPECT_NE(Invoke("--help").Out.find("KeePass files: import reads KDBX 3.1 and 4"),
              std::string::npos);
    EXPECT_NE(Invoke("import --help").Out.find("--key-file"), std::string::npos);
    EXPECT_NE(Invoke("export --help").Out.find("kdbx"), std::string::npos);
    const std::string manual = ReadBytes(CLAVORIUM_CLI_MANUAL);
    // The manual is troff source, where a hyphen is written as \-, so the words to search for need
    // that backslash, doubled again for C++.
    for (const char* word : {"key\\-file", "KeePass files.", "\\-\\-format kdbx"}) {
        EXPECT_NE(manual.find(word), std::string::npos) << word;
    }
}

TEST_F(KeePassCli, ExportRefusesTwoDifferentPasswordsAndWritesNothing)
{
    WriteDataFile(Sample());
    // The two entries of the new password differ only in the case of the last letter, so the
    // comparison has to be exact.
    const CliRun run =
        Invoke("export --format kdbx --output " + Quote(File("out.kdbx")) + " " + Quote(DataPath()),
               "top secret\nnew-pass\nnew-pasS\n");
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find("The two passwords differ"), std::string::npos) << run.Err;
    EXPECT_FALSE(wxFileExists(File("out.kdbx")));
    // This time the passwords agree and only --output is absent, so the refusal has that one
    // cause. The status 64 is the usage error of sysexits.h, distinct from the 2 for the differing
    // passwords.
    const CliRun toTerminal =
        Invoke("export --format kdbx " + Quote(DataPath()), "top secret\nnew-pass\nnew-pass\n");
    EXPECT_EQ(toTerminal.Exit, 64);
    EXPECT_EQ(toTerminal.Out, "");
}

TEST_F(KeePassCli, ImportRefusesAWrongPasswordNamingNoSecretAndChangesNothing)
{
    WriteDataFile(Sample(ExportedSites()));
    ASSERT_EQ(
        Invoke("export --format kdbx --output " + Quote(File("out.kdbx")) + " " + Quote(DataPath()),
               "top secret\nnew-pass\nnew-pass\n")
            .Exit,
        0);
    EmptyData();
    // Taken after EmptyData and before the import, so that the byte comparison at the end shows
    // that a failed import did not rewrite the data file at all, not even with equal contents.
    const std::string before = ReadBytes(DataPath());
    const CliRun run = Import(File("out.kdbx"), "old-pass");
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find("wrong password or key file"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("old-pass"), std::string::npos);
    EXPECT_EQ(ReadBytes(DataPath()), before);
}

// Written here, cheap to open: the import's rules on entries of our choosing.
std::string OurFile(const std::vector<Kdbx::Entry>& entries, const Kdbx::Credentials& key)
{
    Kdbx::Database database;
    database.Entries = entries;
    Kdbx::WriteSettings cheap;
    // One pass over 1 MiB is far too little for a real file, but it keeps the key derivation, run
    // at each writing and opening, from slowing the tests.
    cheap.Iterations = 1;
    cheap.MemoryBytes = 1 << 20;
    const PlainBytes file = Kdbx::Write(database, key, cheap);
    // Copied by length, because an encrypted file may contain zero bytes at which a C string would
    // end.
    return std::string(file.data(), file.size());
}

// The time is in seconds since 1970 in UTC: 1600000000 lies in September 2020 and 1700000000 in
// November 2023, so of two such entries the second is the later.
Kdbx::Entry Entry(const char* title, const char* user, const char* password, std::int64_t when)
{
    Kdbx::Entry entry;
    entry.Title = title;
    entry.UserName = user;
    entry.Password = password;
    entry.LastModified = when;
    return entry;
}

TEST_F(KeePassCli, EntriesFollowTheImportRulesWhateverTheFileIsCalled)
{
    Kdbx::Credentials key;
    key.Password = SecretBytes(std::string_view("kx-pass"));
    // Entries 1 and 3 have the same login id and names that differ only in case, so the later one
    // wins and Bank ends with the password "new". Entry 2 has the same name but another login id
    // and becomes "Bank (bob)". Entry 4 has no login id and is skipped.
    WriteBytes(
        File("export.csv"),  // the signature decides, not the name
        OurFile({Entry("Bank", "ann", "old", 1600000000), Entry("Bank", "bob", "bobs", 1600000000),
                 Entry("bank", "ann", "new", 1700000000), Entry("Mail", "", "x", 0)},
                key));
    EmptyData();
    const CliRun run = Import(File("export.csv"));
    // Status 3 tells that something was skipped; the other entries are written all the same, as
    // the checks below show.
    EXPECT_EQ(run.Exit, 3) << run.Err;
    EXPECT_NE(run.Err.find("Replaced by a later entry of the same name: 1\n  entry 1: entry 3 "
                           "was taken instead"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("Renamed: 1\n  entry 2: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Skipped: 1\n  entry 4: no login id"), std::string::npos) << run.Err;
    const ParsedDataFile file = ReadBack();
    ASSERT_NE(Find(file, "Bank"), nullptr);
    EXPECT_EQ(Find(file, "Bank")->UserPassword, "new");
    ASSERT_NE(Find(file, "Bank (bob)"), nullptr);
    EXPECT_EQ(Find(file, "Bank (bob)")->UserPassword, "bobs");
}

TEST_F(KeePassCli, AKeyFileAloneOpensAFileWithoutPassword)
{
    // KeePass uses a key file of exactly 32 bytes directly as the key, so any 32 characters will
    // do here.
    const std::string keyFile(32, 'K');
    WriteBytes(File("k.key"), keyFile);
    Kdbx::Credentials key;
    key.KeyFile = SecretBytes(keyFile);
    WriteBytes(File("k.kdbx"), OurFile({Entry("Bank", "ann", "pw", 1700000000)}, key));
    EmptyData();
    // With no key file the empty password must fail, which proves that the file is really locked
    // and that the next import owes its success to the key file.
    const CliRun without = Import(File("k.kdbx"), "");
    EXPECT_EQ(without.Exit, 2) << without.Err;
    // The password line is empty again and must count as no password at all: the file was written
    // with a key file alone, and in KDBX an empty password would still change the combined key.
    const CliRun run = Import(File("k.kdbx"), "", "--key-file " + Quote(File("k.key")) + " ");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    ASSERT_NE(Find(ReadBack(), "Bank"), nullptr);
}

TEST_F(KeePassCli, ATwofishFileIsRefusedByName)
{
    Kdbx::Credentials key;
    key.Password = SecretBytes(std::string_view("kx-pass"));
    std::string file = OurFile({Entry("Bank", "ann", "pw", 1700000000)}, key);
    const std::string chacha("\xd6\x03\x8a\x2b\x8b\x6f\x4c\xb5\xa5\x24\x33\x9a\x31\xdb\xb5\x9a",
                             16);
    // The header is not encrypted, so the cipher's identifier can be exchanged in place. Both are
    // 16 bytes long, which leaves the header's lengths and offsets correct. If the first one is
    // not in the file, replace throws and the test fails instead of importing an unchanged file.
    file.replace(
        file.find(chacha), 16,
        std::string("\xad\x68\xf2\x9f\x57\x6f\x4b\xb9\xa3\x6a\xd4\x7a\xf9\x65\x34\x6c", 16));
    WriteBytes(File("t.kdbx"), file);
    EmptyData();
    const std::string before = ReadBytes(DataPath());
    const CliRun run = Import(File("t.kdbx"));
    // Status 1, not the 2 of a wrong password: the user should learn that the cipher is the
    // obstacle and not try other passwords.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("Twofish"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadBytes(DataPath()), before);
}

}  // namespace

// A site with a history: its earlier values, newest first, each a state of
// the entry's history.
std::vector<SiteRecord> SitesWithHistory()
{
    SiteRecord bank{
        "Bank", "https://bank.example", "ann", "pw-3", "2026-01-01T00:00:00", "EmptyData", 3};
    // Bank has an identity and shop has none, so the UUID test meets both cases: one derived from
    // a stored id, one from the name.
    bank.Id = "c0ffee0020251201T090000000Z";
    // Each item holds the value a field had before a change and the moment at which that older
    // state was made. Walking back from ann and pw-3, the items give ann with pw-2, then ann-old
    // with pw-2, then ann-old with pw-1.
    bank.Earlier = {{SiteField::Password, "pw-2", {"2025-12-01T09:00:00.000Z", "c0ffee00"}},
                    {SiteField::UserId, "ann-old", {"2025-11-01T09:00:00.000Z", "c0ffee00"}},
                    {SiteField::Password, "pw-1", {"2025-10-01T09:00:00.000Z", "c0ffee00"}}};
    SiteRecord shop{"Shop", "", "bob", "s-pw", "2026-02-02T00:00:00", "EmptyData", 0};
    return {bank, shop};
}

class KeePassHistoryExport : public KeePassCli {
protected:
    // Does not check the status itself, so the callers must. The data file is only read, which
    // lets a test export it a second time to another name.
    CliRun Export(const wxString& out)
    {
        return Invoke("export --format kdbx --output " + Quote(out) + " " + Quote(DataPath()),
                      "top secret\nnew-pass\nnew-pass\n");
    }
    void SetUp() override
    {
        KeePassCli::SetUp();
        WriteDataFile(Sample(SitesWithHistory()));
        const CliRun run = Export(File("out.kdbx"));
        ASSERT_EQ(run.Exit, 0) << run.Err;
    }
    static Kdbx::Database Open(const std::string& bytes)
    {
        Kdbx::Credentials credentials;
        credentials.Password = SecretBytes(std::string_view("new-pass"));
        Kdbx::ReadResult read = Kdbx::Read(bytes, credentials);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and is
        // therefore only allowed in functions returning void.
        EXPECT_EQ(read.Outcome, Kdbx::Problem::None) << read.Message;
        // The move is needed because Content is a member of a local variable, and a member is not
        // moved from by itself on return.
        return std::move(read.Content);
    }
};

TEST_F(KeePassHistoryExport, GivesEachSiteTheSameUuidEveryTime)
{
    const CliRun again = Export(File("again.kdbx"));
    ASSERT_EQ(again.Exit, 0) << again.Err;
    const Kdbx::Database first = Open(ReadBytes(File("out.kdbx")));
    const Kdbx::Database second = Open(ReadBytes(File("again.kdbx")));
    ASSERT_EQ(first.Entries.size(), 2u);
    ASSERT_EQ(second.Entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first.Entries[i].Uuid.size(), 16u);
        EXPECT_EQ(first.Entries[i].Uuid, second.Entries[i].Uuid);
    }
    EXPECT_NE(first.Entries[0].Uuid, first.Entries[1].Uuid);
    // The UUID follows from the site's id alone. That lets a later export be matched with an
    // earlier one, entry by entry, even after the name or password has changed.
    EXPECT_EQ(first.Entries[0].Uuid, Kdbx::StableUuid("c0ffee0020251201T090000000Z"));
    // A site without an identity yet has the one every computer derives.
    EXPECT_EQ(first.Entries[1].Uuid, Kdbx::StableUuid(SiteFields::DerivedId("Shop").utf8_string()));
}

TEST_F(KeePassHistoryExport, WritesEachEarlierValueAsAStateOfTheHistory)
{
    const Kdbx::Database read = Open(ReadBytes(File("out.kdbx")));
    const Kdbx::Entry& bank = read.Entries[0];
    ASSERT_EQ(bank.History.size(), 3u);  // oldest first
    // The stored earlier values run from newest to oldest, the KDBX history the other way. The
    // numbers are 09:00 UTC on the first of October, November and December 2025, the moments of
    // pw-1, ann-old and pw-2. Each state is complete, so pw-2 appears in two of them.
    const std::tuple<const char*, const char*, std::int64_t> states[] = {
        {"ann-old", "pw-1", 1759309200},
        {"ann-old", "pw-2", 1761987600},
        {"ann", "pw-2", 1764579600}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [user, password, modified] = states[i];
        EXPECT_EQ(bank.History[i].UserName, user) << i;
        EXPECT_EQ(bank.History[i].Password, password) << i;
        EXPECT_EQ(bank.History[i].Title, "Bank") << i;
        EXPECT_EQ(bank.History[i].LastModified, modified) << i;
        // History states carry the UUID of the entry they belong to; a different one would make
        // them look like states of something else.
        EXPECT_EQ(bank.History[i].Uuid, bank.Uuid) << i;
    }
    EXPECT_TRUE(read.Entries[1].History.empty());
}

TEST_F(KeePassHistoryExport, HistoryOpensInKeePassXc)
{
    REQUIRE_KEEPASSXC();
    const std::string kdbx = std::string(File("out.kdbx").utf8_str());
    const PeerRun xml = Kx("export -q -f xml " + ShellQuote(kdbx), "new-pass\n");
    ASSERT_EQ(xml.Exit, 0);
    const std::size_t history = xml.Out.find("<History>");
    ASSERT_NE(history, std::string::npos) << xml.Out;
    // Cuts out the first history block, Bank's, so that the count and the searches below cannot be
    // satisfied by the current entries, which stand outside it.
    const std::string old = xml.Out.substr(history, xml.Out.find("</History>") - history);
    std::size_t states = 0;
    for (std::size_t at = old.find("<Entry>"); at != std::string::npos;
         at = old.find("<Entry>", at + 1)) {
        ++states;
    }
    EXPECT_EQ(states, 3u);
    for (const char* value : {"pw-1", "pw-2", "ann-old"}) {
        EXPECT_NE(old.find(value), std::string::npos) << value;
    }
}

TEST_F(KeePassHistoryExport, HistoryOpensInPykeepass)
{
    REQUIRE_PYKEEPASS();
    WriteBytes(File("history.py"), R"(import sys, pykeepass
kp = pykeepass.PyKeePass(sys.argv[1], password='new-pass')
e = kp.find_entries(title='Bank', first=True)
for h in e.history:
    print(h.username, h.password, h.mtime.strftime('%Y-%m-%dT%H:%M:%SZ'))
)");
    // pykeepass prints the same three states, with the modification times as dates; they match the
    // Unix times checked through our own reader.
    const PeerRun shown =
        Peer("/usr/bin/python3 " + Quote(File("history.py")) + " " + Quote(File("out.kdbx")));
    EXPECT_EQ(shown.Exit, 0) << ReadBytes(Io("peer-err"));
    EXPECT_EQ(shown.Out,
              "ann-old pw-1 2025-10-01T09:00:00Z\n"
              "ann-old pw-2 2025-11-01T09:00:00Z\n"
              "ann pw-2 2025-12-01T09:00:00Z\n");
}

// Out and into an empty file: the same earlier values at the same moments,
// and no earlier password in what the import says.
TEST_F(KeePassHistoryExport, ComesBackWithItsHistory)
{
    EmptyData();
    const CliRun run = Import(File("out.kdbx"), "new-pass");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    for (const char* secret : {"pw-1", "pw-2", "pw-3"}) {
        // Earlier passwords are as secret as the current one, so both output streams are searched
        // for all three.
        EXPECT_EQ(run.Err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(run.Out.find(secret), std::string::npos) << secret;
    }
    const ParsedDataFile file = ReadBack();
    const SiteRecord* bank = Find(file, "Bank");
    ASSERT_NE(bank, nullptr);
    const std::vector<EarlierValue> expected = SitesWithHistory()[0].Earlier;
    ASSERT_EQ(bank->Earlier.size(), expected.size());
    // The import has to turn states back into changes: three history states and the current one
    // make three steps, and in each step exactly one field differs, which gives three earlier
    // values, newest first.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bank->Earlier[i].Field, expected[i].Field) << i;
        EXPECT_EQ(bank->Earlier[i].Value, expected[i].Value) << i;
        EXPECT_EQ(bank->Earlier[i].When.Moment, expected[i].When.Moment) << i;
        // The history states carry no device, so the c0ffee00 of the original is lost on the way
        // and the import enters the unknown device.
        EXPECT_EQ(bank->Earlier[i].When.Device, UnknownDevice) << i;
    }
    const SiteRecord* shop = Find(file, "Shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->Earlier.empty());
}
