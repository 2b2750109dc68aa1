/*
 * Drives the dialog for adding, changing and copying a site, and checks it against a working
 * database. A test builds the input with Dtx and hands it to Run with the expected message boxes
 * and an action; Run shows the dialog, lets the action type and click in it, and leaves the
 * returned data in Out. The tests then compare Out, the Known ids and the stored records with what
 * was typed. OK is watched too, since it is disabled while a field holds refused text. A dialog
 * the action leaves open is cancelled by Run.
 */
#include "GuiHarness.h"
#include "UiHelpers.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/regex.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const wxString Me = "me@example.com";

wxTextCtrl* Field(wxWindow* dialog, int id)
{
    return gui::Find<wxTextCtrl>(dialog, id);
}

bool OkEnabled(wxWindow* dialog)
{
    return gui::Find<wxButton>(dialog, wxID_OK)->IsEnabled();
}

// Sends the event of the mouse leaving the name field, on which the dialog looks the name up.
// ProcessEvent runs the handler before it returns, so OK can be checked right after.
void LeaveName(wxWindow* dialog)
{
    wxTextCtrl* name = Field(dialog, ID_WEBSITE_NAME);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(name);
    name->GetEventHandler()->ProcessEvent(leave);
}

std::vector<wxString> Texts(const std::vector<gui::SeenMessage>& seen)
{
    std::vector<wxString> texts;
    for (const auto& message : seen) {
        EXPECT_EQ(message.Caption, "Message");
        texts.push_back(message.Text);
    }
    return texts;
}

// Checks the shape alone, as in 2024-03-05T14:07:09; a month of 99 would pass too.
bool IsTimeStamp(const wxString& text)
{
    return wxRegEx("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$").Matches(text);
}

class WebSiteDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        // The quote in the password has to survive being stored and read back. EmptyData is how
        // the table keeps empty notes; the dialog shows it as an empty field.
        Db.InsertNewSite({"Shop", "https://shop.example.com", Me, "s3cr'et", "2024-03-05T14:07:09",
                          "EmptyData"});
        Db.InsertNewSite(
            {"Bank", "https://bank.example.com", Me, "b4nk", "2024-01-01T10:00:00", "Branch 12"});
        Db.AddLoginId(Me);
        Known = {Me};
    }

    // The defaults suit a new site; changing or copying needs the name of the record to load. A
    // test that keeps its own set of names assigns TakenNames afterwards.
    WebSiteDTX Dtx(const wxString& mode, bool copy = false, const wxString& site = wxString())
    {
        WebSiteDTX dtx;
        dtx.Database = &Db;
        dtx.Title = "Clavorium - test";
        dtx.OwnerX = 1200;
        dtx.Mode = mode;
        dtx.IsCopy = copy;
        // The dialog gets pointers to the database and to Known, so what it changes there stays
        // visible after Run.
        dtx.KnownLoginIds = &Known;
        dtx.SiteName = site;
        return dtx;
    }

    // Runs the dialog; action drives it and may end it. Exactly the expected
    // message boxes must appear, in order.
    int Run(const WebSiteDTX& dtx, const std::vector<wxString>& expectedMessages,
            const std::function<void(wxDialog*)>& action)
    {
        gui::ModalScript script;
        // Lets WaitForMessages see the script from inside the action. It is reset before Run
        // returns, since the script is a local object.
        Script = &script;
        script.Then([&](wxDialog* d) {
            action(d);
            // An action whose click on OK succeeded has ended the dialog already; EndModal is
            // valid for a modal dialog only.
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        for (std::size_t i = 0; i < expectedMessages.size(); ++i) {
            script.Answer(wxID_OK);
        }
        WebSite dialog(nullptr);
        dialog.SetData(dtx);
        const int result = dialog.ShowModal();
        Out = dialog.GetData();
        // Comparing whole lists catches a missing, an extra and a misplaced message alike.
        EXPECT_EQ(Texts(script.Messages()), expectedMessages);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unexpected(), 0);
        Script = nullptr;
        return result;
    }

    // Counts the boxes since Run began, not since this call. Valid inside an action, as Script is
    // null outside Run.
    bool WaitForMessages(std::size_t count)
    {
        return gui::WaitUntil([&] { return Script->Messages().size() >= count; }, 2000);
    }

    WorkingDatabase Db;
    std::vector<wxString> Known;
    WebSiteDTX Out;
    gui::ModalScript* Script = nullptr;
};

TEST_F(WebSiteDialog, RefusesWhatAFieldOrTheDataFileCannotHold)
{
    // The same character can be fine in one field and refused in another: an e with an acute
    // accent is not accepted in a name but is in a login id, where U+0100 cannot be stored.
    const struct {
        int Id;
        wxString Text;
        wxString Message;  // empty: accepted
    } cases[] = {
        {ID_WEBSITE_NAME, L"caf\u00e9", L"Character '\u00e9' is not accepted in a website name."},
        {ID_WEBSITE_NAME, "a.b", "Character '.' is not accepted in a website name."},
        {ID_WEBSITE_NAME, wxString('n', 10000), "This text is too long."},
        {ID_WEBSITE_URL, "https://x.example.com/<b>", "Character '<' is not accepted in a Url."},
        {ID_WEBSITE_URL, "https://x.example.com/LAST_RECORD", "The text LAST_RECORD is reserved."},
        {ID_WEBSITE_LOGIN_ID, L"\u0100da", L"Character '\u0100' cannot be stored."},
        {ID_WEBSITE_LOGIN_ID, L"jos\u00e9 O'Neil", ""},
        {ID_WEBSITE_PASSWORD, wxString('p', 10000), "This text is too long."},
        {ID_WEBSITE_PASSWORD, L"\u20ac'pass\"", ""},
        {ID_WEBSITE_ADDITIONAL_DATA, "see LAST_RECORD", "The text LAST_RECORD is reserved."},
        {ID_WEBSITE_ADDITIONAL_DATA, L"Line 1\nLine 2 \u00e7a", ""},
    };
    std::vector<wxString> expected;
    // Eight of the eleven cases are refused, so eight boxes are expected. Editing another field or
    // putting the old text back must not bring up more.
    for (const auto& c : cases) {
        if (!c.Message.empty()) {
            expected.push_back(c.Message);
        }
    }
    Run(Dtx(WebSiteNewMode), expected, [&](wxDialog* d) {
        // Fills the required fields first, so that afterwards OK depends on the field under test
        // alone.
        gui::Type(Field(d, ID_WEBSITE_NAME), "le monde");
        EXPECT_EQ(Field(d, ID_WEBSITE_NAME)->GetValue(), "Le monde");
        gui::Type(Field(d, ID_WEBSITE_URL), "https://www.lemonde.fr/");
        gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), Me);
        gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
        ASSERT_TRUE(OkEnabled(d));

        for (const auto& c : cases) {
            wxTextCtrl* field = Field(d, c.Id);
            // Read anew each round, because an accepted text stays in its field for the cases that
            // follow.
            const wxString before = field->GetValue();
            gui::Type(field, c.Text);
            EXPECT_EQ(OkEnabled(d), c.Message.empty()) << c.Text.Left(30);
            if (c.Message.empty()) {
                continue;
            }
            EXPECT_EQ(field->GetValue(), c.Text);  // left as typed for correction
            // Changing another field does not let the refused text through.
            wxTextCtrl* other =
                Field(d, c.Id == ID_WEBSITE_PASSWORD ? ID_WEBSITE_LOGIN_ID : ID_WEBSITE_PASSWORD);
            gui::Type(other, other->GetValue() + "x");
            EXPECT_FALSE(OkEnabled(d)) << c.Text.Left(30);
            gui::Type(field, before);
            EXPECT_TRUE(OkEnabled(d)) << c.Text.Left(30);
        }
    });
}

TEST_F(WebSiteDialog, AddsASiteThatOpensAgainAsSaved)
{
    const int added = Run(Dtx(WebSiteNewMode), {}, [&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Clavorium - test");
        EXPECT_FALSE(OkEnabled(d));
        gui::Type(Field(d, ID_WEBSITE_NAME), "le monde");
        gui::Type(Field(d, ID_WEBSITE_URL), "https://www.lemonde.fr/");
        auto* link = gui::Find<wxHyperlinkCtrl>(d, ID_WEBSITE_TEST_URL);
        EXPECT_TRUE(link->IsShown());
        EXPECT_EQ(link->GetURL(), "https://www.lemonde.fr/");
        // Differs from a known id by case only: a new id.
        gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), "Me@example.com");
        EXPECT_FALSE(OkEnabled(d));  // no password yet

        gui::Click(gui::Find<wxButton>(d, ID_WEBSITE_GENERATE));
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD)->GetValue().length(), 20u);
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD_COUNT)->GetValue(), "20");
        const wxString first = Field(d, ID_WEBSITE_PASSWORD)->GetValue();
        // The chosen length takes effect at the next click on Generate: the password keeps its 20
        // characters until then and has 36 afterwards.
        gui::Find<wxRadioButton>(d, ID_WEBSITE_LENGTH_36)->SetValue(true);
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD)->GetValue(), first);  // only Generate changes it
        gui::Click(gui::Find<wxButton>(d, ID_WEBSITE_GENERATE));
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD)->GetValue().length(), 36u);
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD_COUNT)->GetValue(), "36");
        ASSERT_TRUE(OkEnabled(d));
        gui::Screenshot("website-add");
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    ASSERT_EQ(added, wxID_OK);
    EXPECT_EQ(Out.SiteName, "Le monde");
    const auto site = Db.ReadSite("Le monde");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->SiteUrl, "https://www.lemonde.fr/");
    EXPECT_EQ(site->UserId, "Me@example.com");
    EXPECT_EQ(site->UserPassword.length(), 36u);
    EXPECT_EQ(site->AdditionalData, "EmptyData");
    EXPECT_EQ(site->AccessCount, 0);
    EXPECT_TRUE(IsTimeStamp(site->TimeStamp)) << site->TimeStamp;
    // Known takes the new id at its end, while the database lists the capital M before the small
    // one.
    EXPECT_EQ(Known, (std::vector<wxString>{Me, "Me@example.com"}));
    EXPECT_EQ(Db.LoginIds(), (std::vector<wxString>{"Me@example.com", Me}));

    // The saved record is now loaded for changing. EmptyData comes back as an empty field, and OK
    // stays disabled because nothing was changed.
    Run(Dtx(WebSiteModifyMode, false, "Le monde"), {}, [&](wxDialog* d) {
        EXPECT_EQ(Field(d, ID_WEBSITE_NAME)->GetValue(), "Le monde");
        EXPECT_EQ(Field(d, ID_WEBSITE_LOGIN_ID)->GetValue(), "Me@example.com");
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD)->GetValue(), site->UserPassword);
        EXPECT_EQ(Field(d, ID_WEBSITE_ADDITIONAL_DATA)->GetValue(), "");
        EXPECT_EQ(Field(d, ID_WEBSITE_TIME_STAMP)->GetValue(), site->TimeStamp);
        // The count and the test link belong to what is generated or typed while the dialog is
        // open, so a freshly loaded record shows neither.
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD_COUNT)->GetValue(), "");
        EXPECT_FALSE(gui::Find<wxHyperlinkCtrl>(d, ID_WEBSITE_TEST_URL)->IsShown());
        EXPECT_EQ(gui::Find<wxListBox>(d, ID_WEBSITE_AVAILABLE_IDS)->GetCount(), 2u);
        EXPECT_FALSE(OkEnabled(d));
        gui::Screenshot("website-modify");
    });
}

TEST_F(WebSiteDialog, AKnownLoginIdIsNotAddedAgain)
{
    // alice is known to the caller but absent from the table, so the last check also shows that
    // choosing another id does not write alice.
    Known = {"alice@example.com", Me};
    const int result = Run(Dtx(WebSiteNewMode), {}, [&](wxDialog* d) {
        gui::Type(Field(d, ID_WEBSITE_NAME), "Mail");
        gui::Select(gui::Find<wxListBox>(d, ID_WEBSITE_AVAILABLE_IDS), 1);
        EXPECT_EQ(Field(d, ID_WEBSITE_LOGIN_ID)->GetValue(), Me);
        gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(Db.ReadSite("Mail")->UserId, Me);
    EXPECT_EQ(Known, (std::vector<wxString>{"alice@example.com", Me}));
    EXPECT_EQ(Db.LoginIds(), std::vector<wxString>{Me});
}

// A name is taken whatever its letter case, as the merge and the import see it.
TEST_F(WebSiteDialog, AnExistingNameIsRefused)
{
    // The dialog capitalises the first letter and leaves the rest, so shop is reported as Shop and
    // SHOP as SHOP.
    const struct {
        const char* Typed;
        const char* Shown;  // the first letter made a capital
    } cases[] = {{"shop", "Shop"}, {"SHOP", "SHOP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const auto before = Db.SitesForSaving();
        const int result =
            Run(Dtx(WebSiteNewMode),
                {wxString::Format("'%s' is already in use. Please change", c.Shown),
                 "A website with this name exists already. Please give a different name."},
                [&](wxDialog* d) {
                    gui::Type(Field(d, ID_WEBSITE_NAME), c.Typed);
                    gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), Me);
                    gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
                    LeaveName(d);
                    EXPECT_FALSE(OkEnabled(d));
                    gui::Screenshot(std::string("website-name-taken-") + c.Typed);
                    // Typing elsewhere enables OK again although the name is still taken, so the
                    // click has to find the duplicate itself and gives the second message.
                    gui::Type(Field(d, ID_WEBSITE_URL), "https://other.example.com");
                    ASSERT_TRUE(OkEnabled(d));
                    gui::Click(gui::Find<wxButton>(d, wxID_OK));
                    EXPECT_TRUE(d->IsModal());
                });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(Db.SitesForSaving().size(), before.size());
    }
}

// The window keeps every name; the dialog looks a name up there, not in the
// database, and tells it the name it saved under.
TEST_F(WebSiteDialog, TheNamesTheCallerKeepsAreCheckedAndKeptCurrent)
{
    SiteNameSet names({"Shop", "Bank", "Post"});  // Post is no site of the database
    WebSiteDTX dtx = Dtx(WebSiteNewMode);
    dtx.TakenNames = &names;
    int result = Run(dtx, {"'Post' is already in use. Please change"}, [&](wxDialog* d) {
        gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), Me);
        gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
        gui::Type(Field(d, ID_WEBSITE_NAME), "post");
        LeaveName(d);
        EXPECT_FALSE(OkEnabled(d));
        gui::Type(Field(d, ID_WEBSITE_NAME), "mail");
        LeaveName(d);
        ASSERT_TRUE(OkEnabled(d));
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_TRUE(names.Holds("MAIL"));

    dtx = Dtx(WebSiteModifyMode, false, "Shop");
    dtx.TakenNames = &names;
    result = Run(dtx, {}, [&](wxDialog* d) {
        gui::Type(Field(d, ID_WEBSITE_NAME), "boutique");
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    ASSERT_EQ(result, wxID_OK);
    // A rename adds the new name and frees the old one; the unrelated Bank stays taken.
    EXPECT_TRUE(names.Holds("Boutique"));
    EXPECT_FALSE(names.Holds("Shop"));
    EXPECT_TRUE(names.Holds("Bank"));
}

TEST_F(WebSiteDialog, CopyDemandsANewName)
{
    const wxString notice = "To record the modified version, 'Website name' must be changed.";
    const int result = Run(Dtx(WebSiteModifyMode, true, "Bank"), {notice}, [&](wxDialog* d) {
        EXPECT_TRUE(WaitForMessages(1));  // the notice comes just after opening
        EXPECT_EQ(Field(d, ID_WEBSITE_ADDITIONAL_DATA)->GetValue(), "Branch 12");
        gui::Type(Field(d, ID_WEBSITE_PASSWORD), "n3w");
        EXPECT_FALSE(OkEnabled(d));  // still the loaded name
        gui::Screenshot("website-copy");
        gui::Type(Field(d, ID_WEBSITE_NAME), "bank 2");
        ASSERT_TRUE(OkEnabled(d));
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(Out.SiteName, "Bank 2");
    const auto copy = Db.ReadSite("Bank 2");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->SiteUrl, "https://bank.example.com");
    EXPECT_EQ(copy->UserPassword, "n3w");
    EXPECT_EQ(copy->AdditionalData, "Branch 12");
    // The original keeps its password, so the copy was inserted as a new record and not written
    // over it.
    EXPECT_EQ(Db.ReadSite("Bank")->UserPassword, "b4nk");
    EXPECT_EQ(Known, std::vector<wxString>{Me});
}

TEST_F(WebSiteDialog, ModifyRenamesAndKeepsTheAccessCount)
{
    // Gives the record a count of 7 and a known time. Saving under a new name has to carry the
    // count over and renew the time.
    Db.CountUse("Shop", 7, "2024-03-05T14:07:09");
    const int result = Run(Dtx(WebSiteModifyMode, false, "Shop"), {}, [&](wxDialog* d) {
        EXPECT_FALSE(OkEnabled(d));
        gui::Type(Field(d, ID_WEBSITE_URL), "https://shop.example.com/fr");
        EXPECT_TRUE(OkEnabled(d));
        // Leaving the name before typing in it disables OK, even though the Url has changed;
        // entering the name then enables it again. As the list of expected messages is empty, the
        // site's own name must not be reported as taken.
        LeaveName(d);  // before any typing in the name
        EXPECT_FALSE(OkEnabled(d));
        gui::Type(Field(d, ID_WEBSITE_NAME), "Shop");
        LeaveName(d);  // its own name is not taken
        EXPECT_TRUE(OkEnabled(d));
        gui::Type(Field(d, ID_WEBSITE_NAME), "boutique");
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(Out.SiteName, "Boutique");
    EXPECT_FALSE(Db.ReadSite("Shop"));
    const auto site = Db.ReadSite("Boutique");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->SiteUrl, "https://shop.example.com/fr");
    EXPECT_EQ(site->UserPassword, "s3cr'et");
    EXPECT_EQ(site->AccessCount, 7);
    EXPECT_NE(site->TimeStamp, "2024-03-05T14:07:09");
    EXPECT_TRUE(IsTimeStamp(site->TimeStamp));
}

TEST_F(WebSiteDialog, AFailingSaveKeepsTheDialogOpenWithNothingWritten)
{
    const wxString notice = "To record the modified version, 'Website name' must be changed.";
    // Three ways to fail: renaming onto another site, copying onto another site, and changing a
    // record the table does not hold. The last one still opens, and fails when OK updates it.
    const struct {
        bool Copy;
        wxString Site;
        wxString Name;
        std::vector<wxString> Messages;
    } cases[] = {
        {false, "Shop", "Bank", {"'Bank' is already in use. Please change"}},
        {true, "Shop", "Bank", {notice, "'Bank' is already in use. Please change"}},
        {false, "Gone", "Gone 2", {"Update failed. Nothing was changed."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto sites = Db.SitesForSaving();
        const auto ids = Db.LoginIds();
        const int result =
            Run(Dtx(WebSiteModifyMode, c.Copy, c.Site), c.Messages, [&](wxDialog* d) {
                // In copy mode the notice comes first, so it is waited for before anything is
                // typed.
                if (c.Copy) {
                    EXPECT_TRUE(WaitForMessages(1));
                }
                gui::Type(Field(d, ID_WEBSITE_NAME), c.Name);
                // A new id that would be written together with the site; finding the stored ids
                // and Known unchanged later shows that nothing of it remains.
                gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), "fresh@example.com");
                gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
                ASSERT_TRUE(OkEnabled(d));
                gui::Click(gui::Find<wxButton>(d, wxID_OK));
                EXPECT_TRUE(d->IsModal());
                EXPECT_EQ(Field(d, ID_WEBSITE_NAME)->GetValue(), c.Name);
            });
        EXPECT_EQ(result, wxID_CANCEL);
        const auto after = Db.SitesForSaving();
        ASSERT_EQ(after.size(), sites.size());
        for (std::size_t i = 0; i < sites.size(); ++i) {
            EXPECT_EQ(after[i].WebSite, sites[i].WebSite);
            EXPECT_EQ(after[i].UserPassword, sites[i].UserPassword);
            EXPECT_EQ(after[i].TimeStamp, sites[i].TimeStamp);
        }
        EXPECT_EQ(Db.LoginIds(), ids);
        EXPECT_EQ(Known, std::vector<wxString>{Me});
    }
}

TEST_F(WebSiteDialog, OpensLeftOfTheMainWindowButNeverOffScreen)
{
    for (const int ownerX : {1200, 100}) {
        WebSiteDTX dtx = Dtx(WebSiteNewMode);
        dtx.OwnerX = ownerX;
        Run(dtx, {}, [&](wxDialog* d) {
            // With a width of 600, an owner at 1200 gives 1200 - 600 - 25 = 575, and one at 100
            // gives -525, which is raised to 0.
            const int expected = std::max(0, ownerX - d->GetSize().GetWidth() - 25);
            // Polled, as a window system may put a window in place some time after it is shown.
            EXPECT_TRUE(gui::WaitUntil([&] { return d->GetPosition().x == expected; }, 1000))
                << ownerX << ": " << d->GetPosition().x << " instead of " << expected;
        });
    }
}

TEST_F(WebSiteDialog, TextLoadedFromTheRecordIsSavedAsItIs)
{
    // From an older file: characters the typing check refuses.
    Db.InsertNewSite(
        {"Jean-Luc", "https://x.example/<old>", Me, "pw", "2024-01-01T10:00:00", "EmptyData"});
    const int result = Run(Dtx(WebSiteModifyMode, false, "Jean-Luc"),
                           {"Character '{' is not accepted in a Url."}, [&](wxDialog* d) {
                               // Changes the password alone, so the angle brackets in the loaded
                               // Url must not block OK.
                               gui::Type(Field(d, ID_WEBSITE_PASSWORD), "n3w");
                               ASSERT_TRUE(OkEnabled(d));
                               // A new refused character is still refused.
                               wxTextCtrl* url = Field(d, ID_WEBSITE_URL);
                               gui::Type(url, url->GetValue() + "{");
                               EXPECT_FALSE(OkEnabled(d));
                               // An edit may keep the characters that came with the record: the
                               // brackets pass again while the brace did not.
                               gui::Type(url, "https://x.example/<old>/~me");
                               ASSERT_TRUE(OkEnabled(d));
                               gui::Click(gui::Find<wxButton>(d, wxID_OK));
                           });
    ASSERT_EQ(result, wxID_OK);
    const auto site = Db.ReadSite("Jean-Luc");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->SiteUrl, "https://x.example/<old>/~me");
    EXPECT_EQ(site->UserPassword, "n3w");
}

TEST_F(WebSiteDialog, ANewLoginIdBeyondTheLimitIsRefused)
{
    // Holds id0000 to id9998, as many as fit, so a new id would be the ten thousandth. The table
    // still holds its single id.
    Known.clear();
    for (int i = 0; i < 9999; ++i) {
        Known.push_back(wxString::Format("id%04d", i));
    }
    const auto idsBefore = Db.LoginIds();
    const int result =
        Run(Dtx(WebSiteNewMode), {"No more login ids can be stored."}, [&](wxDialog* d) {
            gui::Type(Field(d, ID_WEBSITE_NAME), "Mail");
            gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), "one.more@example.com");
            gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
            gui::Click(gui::Find<wxButton>(d, wxID_OK));
            EXPECT_TRUE(d->IsModal());
            // A known id needs no room.
            gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), "id0042");
            // id0042 is in Known but not in the table; the site is saved with it and the id is not
            // written, so the table stays as it was.
            gui::Click(gui::Find<wxButton>(d, wxID_OK));
        });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Known.size(), 9999u);
    EXPECT_EQ(Db.ReadSite("Mail")->UserId, "id0042");
    EXPECT_EQ(Db.LoginIds(), idsBefore);
}

TEST_F(WebSiteDialog, DatabaseFailuresAreReportedAndTheDialogStaysOpen)
{
    const wxString failed = "Update failed. Nothing was changed.";
    const int result = Run(Dtx(WebSiteNewMode), {failed, failed}, [&](wxDialog* d) {
        gui::Type(Field(d, ID_WEBSITE_NAME), "Mail");
        gui::Type(Field(d, ID_WEBSITE_LOGIN_ID), Me);
        gui::Type(Field(d, ID_WEBSITE_PASSWORD), "pw");
        // Removes the table under the open dialog, so the lookup on leaving the name and the one
        // on OK both fail, each with its own box.
        Db.Connection().ExecuteUpdate("DROP TABLE Sites");
        LeaveName(d);  // looks the name up
        EXPECT_TRUE(d->IsModal());
        // OK has to be enabled here, or the click would do nothing and the second message would
        // not come.
        gui::Type(Field(d, ID_WEBSITE_URL), "https://mail.example.com");
        ASSERT_TRUE(OkEnabled(d));
        gui::Click(gui::Find<wxButton>(d, wxID_OK));  // looks for a duplicate
        EXPECT_TRUE(d->IsModal());
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(WebSiteDialog, ASiteThatCannotBeReadIsNotOpenedForEditing)
{
    Db.Connection().ExecuteUpdate("DROP TABLE Sites");
    // Run is not used here, because it expects the dialog to open and queues an action for it. The
    // single answer is for the error message.
    gui::ModalScript script;
    script.Answer(wxID_OK);
    WebSite dialog(nullptr);
    dialog.SetData(Dtx(WebSiteModifyMode, false, "Shop"));
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(script.Unexpected(), 0);  // the dialog itself never opened
    EXPECT_EQ(script.MessageTexts(), std::vector<wxString>{"Update failed. Nothing was changed."});
}

// The key is shown in its own field, apart from the notes, and saved back as the same line.
TEST_F(WebSiteDialog, OneTimeCodeKeyShowsItsCodeAndIsKeptAsItsLine)
{
    const wxString seed = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    // The record keeps the key as a line marked TOTP below the notes, and loading has to split the
    // two.
    Db.OverwriteSite({"Bank", "https://bank.example.com", Me, "b4nk", "2024-01-01T10:00:00",
                      "Branch 12\nTOTP: " + seed, 0});
    const int result = Run(Dtx(WebSiteModifyMode, false, "Bank"), {}, [&](wxDialog* d) {
        EXPECT_EQ(Field(d, ID_WEBSITE_CODE_KEY)->GetValue(), seed);
        EXPECT_EQ(Field(d, ID_WEBSITE_ADDITIONAL_DATA)->GetValue(), "Branch 12");
        const wxString shown = Field(d, ID_WEBSITE_CURRENT_CODE)->GetValue();
        // The code changes with the clock, so the form is checked instead of a value: six digits
        // and the seconds left, such as 123456 (17 s).
        EXPECT_TRUE(wxRegEx("^[0-9]{6} \\([0-9]+ s\\)$").Matches(shown)) << shown;
        EXPECT_EQ(AccessibleName(Field(d, ID_WEBSITE_CODE_KEY)), "One-time code key");
        gui::Screenshot("website-one-time-code");
        // A whole otpauth address is accepted as a key too and is stored as typed, not reduced to
        // its secret.
        gui::Type(Field(d, ID_WEBSITE_CODE_KEY), "otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
        gui::Type(Field(d, ID_WEBSITE_ADDITIONAL_DATA), "Branch 13");
        gui::Click(gui::Find<wxButton>(d, wxID_OK));
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Db.ReadSite("Bank")->AdditionalData,
              "Branch 13\nTOTP: otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
}

TEST_F(WebSiteDialog, AKeyThatDoesNotDecodeIsRefusedWithoutNamingIt)
{
    const int result =
        Run(Dtx(WebSiteModifyMode, false, "Shop"), {"The one-time code key is not valid base32."},
            [&](wxDialog* d) {
                // Base32 uses the letters A to Z and the digits 2 to 7, so the 1 and the
                // exclamation mark make this invalid. The code field says so at once, the message
                // box comes with OK.
                gui::Type(Field(d, ID_WEBSITE_CODE_KEY), "NOT1BASE32!");
                EXPECT_EQ(Field(d, ID_WEBSITE_CURRENT_CODE)->GetValue(), "not valid");
                gui::Click(gui::Find<wxButton>(d, wxID_OK));
                EXPECT_TRUE(WaitForMessages(1));
                EXPECT_TRUE(d->IsModal());
            });
    EXPECT_EQ(result, wxID_CANCEL);
    // The stored notes are still EmptyData, so the refused key left no line behind.
    EXPECT_EQ(Db.ReadSite("Shop")->AdditionalData, "EmptyData");
}

}  // namespace
