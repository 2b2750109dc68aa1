// "Import..." in the main window: a CSV export or a KeePass file into the
// working database, previewed first, and saved with the next save.
#include "ImportPreview.h"
#include "Kdbx.h"
#include "Moments.h"
#include "SiteListFixture.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

namespace {

using gui::Find;

// KeePassXC's layout, with its time stamps: Shop is new, Site001's copy is
// later than the one kept, Site002's earlier, and the last row has a field
// too many.
const std::string Export =
    "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
    "\"Last Modified\",\"Created\"\n"
    "\"Root\",\"Shop\",\"ann\",\"shop-pw\",\"https://shop.example\",\"\",\"\",\"0\","
    "\"2026-02-01T10:00:00Z\",\"2026-02-01T10:00:00Z\"\n"
    "\"Root\",\"Site001\",\"ann\",\"newer-pw\",\"https://example.org\",\"\",\"\",\"0\","
    "\"2026-12-01T10:00:00Z\",\"2026-12-01T10:00:00Z\"\n"
    "\"Root\",\"Site002\",\"ann\",\"older-pw\",\"https://example.org\",\"\",\"\",\"0\","
    "\"2020-01-01T10:00:00Z\",\"2020-01-01T10:00:00Z\"\n"
    "\"Root\",\"Odd\",\"ann\",\"odd-pw\",\"https://odd.example\",\"\",\"\",\"0\","
    "\"2026-02-01T10:00:00Z\",\"2026-02-01T10:00:00Z\",\"extra\"\n";

// The file chooser of the import is replaced by a function here, so a script has to answer just
// the windows that come after the choice.
class ImportWindow : public SiteListTest {
protected:
    // The chooser gives path, as if the user had picked it.
    void Choose(Clavorium* frame, const wxString& path)
    {
        // The path is captured by value because the function runs later, at the click on Import,
        // when Choose has long returned. Both arguments are ignored, so it gives the same path
        // however often it is asked.
        frame->UseImportFileChooser(
            [path](const wxString&, const wxString&) { return std::optional<wxString>(path); });
    }

    // The chooser gives each path in turn.
    void ChooseInTurn(Clavorium* frame, std::vector<wxString> paths)
    {
        // The list sits behind a shared pointer so that any copies of the function take from one
        // and the same list, and so that a lambda that is not mutable can still shorten it.
        auto left = std::make_shared<std::vector<wxString>>(std::move(paths));
        frame->UseImportFileChooser([left](const wxString&, const wxString&) {
            // Once the paths are used up the answer is no file at all, so a question too many does
            // not read from an empty vector.
            if (left->empty()) {
                return std::optional<wxString>();
            }
            // Copied, not referenced: the erase below destroys the element it came from.
            const wxString path = left->front();
            left->erase(left->begin());
            return std::optional<wxString>(path);
        });
    }

    // Reads the working database, not the file on disk. A missing site gives "(none)", which keeps
    // it apart from a site whose password is empty.
    wxString Password(Clavorium* frame, const wxString& site)
    {
        return frame->Database().ReadPassword(site).value_or("(none)");
    }
};

// What the preview showed, copied out while it was open, since the window has ended by the time a
// test checks it.
struct Seen {
    wxString Counts;
    wxString Details;
    // Starts false, so a test that expects the pause fails if no preview was ever looked at.
    bool Paused = false;
};

// Makes the script step that reads the preview and then answers it. It keeps a reference to seen,
// which therefore has to outlive the script; the tests declare it before the script for that
// reason.
gui::ModalScript::Action LookAtPreview(Clavorium* frame, Seen& seen, int answer,
                                       const char* screenshot = nullptr)
{
    return [frame, &seen, answer, screenshot](wxDialog* d) {
        // The step may meet another window, such as a message box about a refused file. That one
        // is cancelled after the failure is noted, so the click that opened it can return and the
        // test ends instead of hanging.
        if (dynamic_cast<ImportPreview*>(d) == nullptr) {
            ADD_FAILURE() << "another window came instead of the preview: " << d->GetTitle();
            d->EndModal(wxID_CANCEL);
            return;
        }
        // Both texts are taken before the answer below, which ends the window that holds them.
        seen.Counts = Find<wxStaticText>(d, ImportPreview::ID_COUNTS)->GetLabel();
        seen.Details = Find<wxTextCtrl>(d, ImportPreview::ID_DETAILS)->GetValue();
        // Has to be asked while the preview is open: the tests expect the timer to run again once
        // the import is over.
        seen.Paused = !frame->IsShutdownTimerRunning();
        if (screenshot != nullptr) {
            gui::Screenshot(screenshot);
        }
        // OK goes through the real button, so whatever the preview does on it happens too. Any
        // other answer ends the window directly with that code.
        if (answer == wxID_OK) {
            gui::Click(Find<wxWindow>(d, wxID_OK));
        } else {
            d->EndModal(answer);
        }
    };
}

// One export covers the four outcomes. Beside Site001 and Site002 in the database, Shop is added,
// Site001 replaced by its copy of December 2026, Site002 kept against a copy of 2020, and Odd
// skipped for having 11 fields under 10 columns.
TEST_F(ImportWindow, ACsvExportAddsReplacesAndSkipsAsPreviewedAndIsSaved)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    WriteBytes(Folder + "/export.csv", Export);
    Choose(frame, Folder + "/export.csv");
    auto* button = Find<wxButton>(frame, ID_IMPORT);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsShown());

    Seen seen;
    gui::ModalScript script;
    script.Then(LookAtPreview(frame, seen, wxID_OK, "import-preview"));
    wxString summary;
    // The summary is ended by hand here, because this step wants a picture of it first.
    script.Shown([&](wxDialog* box) {
        summary = "shown";
        gui::Screenshot("import-summary");
        gui::EndMessageBox(box);
    });
    // The script is laid out in full before the click: the windows open during it, and Done is
    // asked right after.
    gui::Click(button);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);

    EXPECT_TRUE(seen.Paused);
    EXPECT_NE(seen.Counts.Find("KeePassXC"), wxNOT_FOUND) << seen.Counts;
    EXPECT_NE(seen.Counts.Find("To be added: 1"), wxNOT_FOUND) << seen.Counts;
    EXPECT_NE(seen.Counts.Find("To be replaced by a later copy: 1"), wxNOT_FOUND) << seen.Counts;
    EXPECT_NE(seen.Counts.Find("Already there: 1"), wxNOT_FOUND) << seen.Counts;
    EXPECT_NE(seen.Counts.Find("Skipped: 1"), wxNOT_FOUND) << seen.Counts;
    EXPECT_NE(seen.Details.Find("  Shop"), wxNOT_FOUND) << seen.Details;
    EXPECT_NE(seen.Details.Find("  Site001"), wxNOT_FOUND) << seen.Details;
    // Rows are counted with the header as row 1, so Shop is row 2, Site001 row 3, Site002 row 4
    // and Odd row 5.
    EXPECT_NE(seen.Details.Find("row 5"), wxNOT_FOUND) << seen.Details;
    // The preview may name sites, but neither a password nor a login. The password of the skipped
    // row is held to the same rule, although that row is reported.
    for (const char* secret : {"shop-pw", "newer-pw", "older-pw", "odd-pw", "ann"}) {
        EXPECT_EQ(seen.Details.Find(secret), wxNOT_FOUND) << secret;
        EXPECT_EQ(seen.Counts.Find(secret), wxNOT_FOUND) << secret;
    }
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_NE(script.Messages()[0].Text.Find("Added: 1"), wxNOT_FOUND);
    EXPECT_NE(script.Messages()[0].Text.Find("delete it"), wxNOT_FOUND);

    EXPECT_EQ(Password(frame, "Shop"), "shop-pw");
    EXPECT_EQ(Password(frame, "Site001"), "newer-pw");
    // Still the password it had before: the older copy in the export must not win.
    EXPECT_EQ(Password(frame, "Site002"), "pw2");
    EXPECT_EQ(Password(frame, "Odd"), "(none)");
    // Three sites and Shop; a replacement does not add to the count.
    EXPECT_EQ(frame->Database().SiteCount(), 4);
    EXPECT_TRUE(frame->IsShutdownTimerRunning());

    // The import changed the working database, and closing writes it out. The file is read back
    // only after the window has gone, when that save is finished.
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    const ParsedDataFile saved = ReadBack();
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
    // Answers "(none)" for a missing site, as Password does, so that the saved file is checked in
    // the same terms as the database.
    const auto find = [&](const wxString& name) {
        const auto at = std::find_if(saved.Sites.begin(), saved.Sites.end(),
                                     [&](const SiteRecord& s) { return s.WebSite == name; });
        return at == saved.Sites.end() ? wxString("(none)") : at->UserPassword;
    };
    EXPECT_EQ(find("Shop"), "shop-pw");
    EXPECT_EQ(find("Site001"), "newer-pw");
    EXPECT_EQ(find("Site002"), "pw2");
    EXPECT_EQ(saved.Sites.size(), 5u);  // four sites and the end marker
}

// The same export and the same preview as in the test before, with the other answer.
TEST_F(ImportWindow, CancelAtThePreviewChangesNothing)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    WriteBytes(Folder + "/export.csv", Export);
    Choose(frame, Folder + "/export.csv");
    Seen seen;
    gui::ModalScript script;
    script.Then(LookAtPreview(frame, seen, wxID_CANCEL));
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(script.Messages().empty());
    // Shows that there was something to bring in, so the unchanged database below comes from the
    // cancel and not from an empty import.
    EXPECT_NE(seen.Counts.Find("To be added: 1"), wxNOT_FOUND);
    EXPECT_EQ(Password(frame, "Shop"), "(none)");
    EXPECT_EQ(Password(frame, "Site001"), "pw1");
    EXPECT_EQ(frame->Database().SiteCount(), 3);
    EXPECT_EQ(frame->GetKnownLoginIds(), std::vector<wxString>{"ann"});
    EXPECT_TRUE(frame->IsShutdownTimerRunning());
}

// The file is built with the program's own KDBX writer, then taken through the question about a
// key file, the password, the preview and the summary.
TEST_F(ImportWindow, AKeePassFileIsReadUnderItsPassword)
{
    Kdbx::Database database;
    Kdbx::Entry bank;
    bank.Title = "Bank";
    bank.UserName = "bob";
    bank.Password = "bank-pw";
    bank.Url = "https://bank.example";
    // Times in an entry are seconds since 1970; the check of the earlier value below turns them
    // into milliseconds.
    bank.LastModified = 1780000000;
    // A copy of the entry, so that it differs in password and time alone and should give exactly
    // one earlier value.
    Kdbx::Entry older = bank;  // its history: the password before
    older.Password = "old-bank-pw";
    older.LastModified = 1770000000;
    bank.History = {older};
    database.Entries.push_back(bank);
    Kdbx::Credentials credentials;
    credentials.Password = SecretBytes(std::string_view("kp"));
    Kdbx::WriteSettings cheap;  // cheap to open: the test stays fast
    cheap.Iterations = 1;
    // 1 << 20 is 1048576 bytes, one mebibyte.
    cheap.MemoryBytes = 1 << 20;
    const PlainBytes file = Kdbx::Write(database, credentials, cheap);
    // The length is passed along because the file is binary and may hold zero bytes, at which a
    // plain C string would end.
    WriteBytes(Folder + "/mine.kdbx", std::string(file.data(), file.size()));

    Clavorium* frame = StartUnlocked(Sites(2));
    Choose(frame, Folder + "/mine.kdbx");
    Seen seen;
    gui::ModalScript script;
    script.Answer(wxID_YES);  // the password alone
    // The second step runs inside the first: the wrong password brings up the error window while
    // the prompt is still open, and the right password goes in once that window has been answered.
    script
        .Then([&](wxDialog* d) {
            seen.Paused = !frame->IsShutdownTimerRunning();
            gui::Screenshot("import-keepass-password");
            EnterPassword("wrong")(d);
            EnterPassword("kp")(d);
        })
        .Then([](wxDialog* d) { gui::Click(Find<wxWindow>(d, PasswordError::ID_OK_BUTTON)); });
    script.Then(LookAtPreview(frame, seen, wxID_OK));
    script.Answer(wxID_OK);  // the summary
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_TRUE(seen.Paused);
    // The text stops after the dot, which leaves the minor version of the format open.
    EXPECT_NE(seen.Counts.Find("KeePass (KDBX 4."), wxNOT_FOUND) << seen.Counts;
    EXPECT_NE(seen.Counts.Find("To be added: 1"), wxNOT_FOUND) << seen.Counts;
    EXPECT_EQ(seen.Details.Find("bank-pw"), wxNOT_FOUND);
    EXPECT_EQ(seen.Counts.Find("bank-pw"), wxNOT_FOUND);
    EXPECT_EQ(Password(frame, "Bank"), "bank-pw");
    const std::vector<EarlierValue> earlier = frame->Database().EarlierVersions("Bank");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_EQ(earlier[0].Field, SiteField::Password);
    EXPECT_EQ(earlier[0].Value, "old-bank-pw");
    // 1770000000 seconds become 1770000000000 milliseconds, too many for 32 bits, hence the 64-bit
    // constant.
    EXPECT_EQ(earlier[0].When.Moment, Moments::FromMilliseconds(std::int64_t{1770000000} * 1000));
    EXPECT_EQ(frame->Database().SiteCount(), 3);
    const std::vector<wxString> ids = frame->GetKnownLoginIds();
    // The login of the imported entry joins the known ones; it is searched for, so its place in
    // the list does not matter.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "bob"), ids.end());
}

TEST_F(ImportWindow, AKeePassFileOpensWithItsKeyFile)
{
    Kdbx::Database database;
    Kdbx::Entry mail;
    mail.Title = "Mail";
    mail.UserName = "ann";
    mail.Password = "mail-pw";
    database.Entries.push_back(mail);
    // The same bytes go into the credentials the file is written with and into keyed.key, which
    // the import reads back.
    const std::string key = "any bytes make a key file: they are hashed";
    Kdbx::Credentials credentials;
    credentials.Password = SecretBytes(std::string_view("kp"));
    credentials.KeyFile = SecretBytes(std::string_view(key));
    Kdbx::WriteSettings cheap;
    cheap.Iterations = 1;
    cheap.MemoryBytes = 1 << 20;
    const PlainBytes file = Kdbx::Write(database, credentials, cheap);
    WriteBytes(Folder + "/keyed.kdbx", std::string(file.data(), file.size()));
    WriteBytes(Folder + "/keyed.key", key);

    Clavorium* frame = StartUnlocked(Sites(2));
    // The order matters: the chooser is asked for the database first and for the key file after
    // the question about it.
    ChooseInTurn(frame, {Folder + "/keyed.kdbx", Folder + "/keyed.key"});
    Seen seen;
    gui::ModalScript script;
    script.Answer(wxID_NO);  // a key file as well
    script.Then(EnterPassword("kp"));
    script.Then(LookAtPreview(frame, seen, wxID_OK));
    script.Answer(wxID_OK);
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_EQ(Password(frame, "Mail"), "mail-pw");
}

// After the first import Shop and Site001 match the export, so a second run finds no work.
TEST_F(ImportWindow, AFileAlreadyImportedBringsNothingNew)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    WriteBytes(Folder + "/export.csv", Export);
    ChooseInTurn(frame, {Folder + "/export.csv", Folder + "/export.csv"});
    Seen seen;
    gui::ModalScript first;
    first.Then(LookAtPreview(frame, seen, wxID_OK)).Answer(wxID_OK);
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(first.Done());
    gui::ModalScript again;
    // A single box is answered this time, as no preview comes when nothing is to be imported.
    again.Answer(wxID_OK);
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(again.Done());
    EXPECT_EQ(again.Unexpected(), 0);
    ASSERT_EQ(again.Messages().size(), 1u);
    EXPECT_NE(again.Messages()[0].Text.Find("Nothing to import"), wxNOT_FOUND);
    // Shop, Site001 and Site002. The row with a field too many is not counted among them.
    EXPECT_NE(again.Messages()[0].Text.Find("Already there: 3"), wxNOT_FOUND)
        << again.Messages()[0].Text;
    EXPECT_EQ(frame->Database().SiteCount(), 4);
}

// One file that must be refused. Name becomes part of the test's name, where GoogleTest takes only
// letters, digits and underscores.
struct Refusal {
    const char* Name;
    std::string Content;
    const char* Said;  // a piece of the message
};

class RefusedImport : public ImportWindow, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedImport, SaysWhyAndChangesNothing)
{
    Clavorium* frame = StartUnlocked(Sites(2));
    WriteBytes(Folder + "/file.csv", GetParam().Content);
    Choose(frame, Folder + "/file.csv");
    gui::ModalScript script;
    // The refusal is the one window expected; a preview would count as unexpected or fail to match
    // this answer.
    script.Answer(wxID_OK);
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_NE(script.Messages()[0].Text.Find(GetParam().Said), wxNOT_FOUND)
        << script.Messages()[0].Text;
    EXPECT_NE(script.Messages()[0].Text.Find("file.csv"), wxNOT_FOUND);
    EXPECT_EQ(frame->Database().SiteCount(), 2);
    EXPECT_TRUE(frame->IsShutdownTimerRunning());
}

// The first header has no known column at all, the second lacks just the password, the third file
// opens a quote before https that runs to its end, and the last has not even a header.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedImport,
    ::testing::Values(Refusal{"NoKnownColumn", "colour,size\nred,9\n", "names none of the columns"},
                      Refusal{"CloseToALayout",
                              "name,url,username\nShop,https://shop.example,ann\n",
                              "closest to the export of"},
                      Refusal{"QuoteNeverClosed",
                              "name,url,username,password\nShop,\"https://shop,ann,pw\n",
                              "never closed"},
                      Refusal{"Empty", "", "is empty"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.Name); });

// The bytes are given with their length of 14, since they contain zeros that would otherwise cut
// the string short.
TEST_F(ImportWindow, ADamagedKeePassFileIsRefusedWithItsReason)
{
    Clavorium* frame = StartUnlocked(Sites(2));
    // The signature of KDBX 4, then a header cut short.
    WriteBytes(Folder + "/cut.kdbx",
               std::string("\x03\xd9\xa2\x9a\x67\xfb\x4b\xb5\x01\x00\x04\x00\x02\x10", 14));
    Choose(frame, Folder + "/cut.kdbx");
    gui::ModalScript script;
    script.Answer(wxID_YES).Then(EnterPassword("kp")).Answer(wxID_OK);
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);
    // The question about the key file is the first message and the refusal the second, so the
    // reason is looked for at index 1. The password prompt is no message box and is not counted.
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_NE(script.Messages()[1].Text.Find("cut.kdbx cannot be imported: "), wxNOT_FOUND)
        << script.Messages()[1].Text;
    EXPECT_EQ(frame->Database().SiteCount(), 2);
}

TEST_F(ImportWindow, ALongFileGoesInUnderAGauge)
{
    Clavorium* frame = StartUnlocked(Sites(2));
    std::string csv = "name,url,username,password,note\n";
    for (int i = 0; i < 2500; ++i) {
        // The names run from Long0 to Long2499, so no row is a copy of another. The comma at the
        // end leaves the note empty and keeps five fields to a row.
        csv += "Long" + std::to_string(i) + ",https://long.example,ann,pw,\n";
    }
    WriteBytes(Folder + "/long.csv", csv);
    Choose(frame, Folder + "/long.csv");
    Seen seen;
    bool gauge = false;
    gui::ModalScript script;
    script.Then(LookAtPreview(frame, seen, wxID_OK));
    // The window ends itself once the sites are in.
    script.Then([&](wxDialog* d) {
        gauge = Find<wxWindow>(d, ImportProgress::ID_GAUGE) != nullptr;
        // The step only waits, for up to 30 seconds, and does not end the window itself: that it
        // closes on its own is part of what is tested.
        EXPECT_TRUE(gui::WaitUntil([d] { return !d->IsModal(); }, 30000));
    });
    script.Answer(wxID_OK);
    gui::Click(Find<wxButton>(frame, ID_IMPORT));
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_TRUE(gauge);
    EXPECT_NE(seen.Counts.Find("To be added: 2500"), wxNOT_FOUND) << seen.Counts;
    // The 2 sites from before and the 2500 new ones.
    EXPECT_EQ(frame->Database().SiteCount(), 2502);
}

}  // namespace
