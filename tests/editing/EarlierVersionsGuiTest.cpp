// The earlier versions of a site in the website dialog.
#include "EarlierVersions.h"
#include "GuiHarness.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// URL, login id and date stay fixed, so two calls differ in the password and the additional data
// alone, and an overwrite leaves earlier values of just those two fields.
SiteRecord Bank(const wxString& password, const wxString& data = "EmptyData")
{
    return {"Bank", "https://bank.example", "me", password, "2026-12-01T10:00:00", data, 0, ""};
}

class EarlierVersionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        Db.AddLoginId("me");
        Db.InsertNewSite(Bank("first-pw"));
        Db.InsertNewSite(
            {"Shop", "https://shop.example", "me", "s", "2026-12-01T10:00:00", "EmptyData", 0, ""});
    }

    // ShowModal blocks until the dialog ends, so the action is handed to the script beforehand and
    // runs while the dialog is modal. An action that clicked OK may have ended the dialog already,
    // hence the check before EndModal.
    void Run(const wxString& site, const std::function<void(wxDialog*)>& action)
    {
        WebSiteDTX dtx;
        dtx.Database = &Db;
        dtx.Title = "Clavorium - test";
        dtx.OwnerX = 1200;
        dtx.Mode = WebSiteModifyMode;
        dtx.KnownLoginIds = &Known;
        dtx.SiteName = site;
        dtx.CopyPassword = [this](const wxString& password) { Copied.push_back(password); };
        gui::ModalScript script;
        script.Then([&](wxDialog* d) {
            action(d);
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        WebSite dialog(nullptr);
        dialog.SetData(dtx);
        dialog.ShowModal();
        EXPECT_TRUE(script.Done());
    }

    static wxListCtrl* List(wxWindow* d) { return gui::Find<wxListCtrl>(d, ID_EARLIER_LIST); }
    // Sets the row's state and then sends the selection event by hand; ProcessEvent runs the
    // handlers before it returns, so a caller can check or click the buttons right away.
    static void SelectRow(wxWindow* d, long row)
    {
        wxListCtrl* list = List(d);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list->GetId());
        selected.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(selected);
    }
    // The first matching row wins when a field has several earlier values; the restore test counts
    // on that being the newest. -1 means that the field has no row.
    static long RowOfField(wxWindow* d, SiteField field)
    {
        wxListCtrl* list = List(d);
        for (long i = 0; i < list->GetItemCount(); ++i) {
            if (list->GetItemText(i, 0) == FieldTitle(field)) {
                return i;
            }
        }
        return -1;
    }

    WorkingDatabase Db;
    std::vector<wxString> Known{"me"};
    std::vector<wxString> Copied;
};

TEST_F(EarlierVersionsDialog, PasswordsAreDotsUntilShownAndCopyGoesThroughTheProgramsPath)
{
    // Both the password and the additional data change, which gives the two rows expected below:
    // first-pw, and the former EmptyData, shown as an empty cell.
    Db.OverwriteSite(Bank("second-pw", "PIN 1234"));
    Run("Bank", [&](wxDialog* d) {
        wxListCtrl* list = List(d);
        // A failed ASSERT returns from this lambda alone; Run still ends the dialog afterwards.
        ASSERT_TRUE(list->IsShownOnScreen());
        ASSERT_EQ(list->GetItemCount(), 2);
        const long row = RowOfField(d, SiteField::Password);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->GetItemText(row, 1).find("first-pw"), wxString::npos);
        EXPECT_EQ(list->GetItemText(RowOfField(d, SiteField::AdditionalData), 1), "");
        EXPECT_EQ(list->GetItemText(row, 3), "This computer");
        EXPECT_FALSE(list->GetItemText(row, 2).empty());

        gui::Click(gui::Find<wxButton>(d, ID_EARLIER_SHOW_PASSWORDS));
        EXPECT_EQ(list->GetItemText(row, 1), "first-pw");
        gui::Click(gui::Find<wxButton>(d, ID_EARLIER_SHOW_PASSWORDS));
        EXPECT_EQ(list->GetItemText(row, 1).find("first-pw"), wxString::npos);

        auto* copy = gui::Find<wxButton>(d, ID_EARLIER_COPY);
        EXPECT_FALSE(copy->IsEnabled());
        SelectRow(d, row);
        ASSERT_TRUE(copy->IsEnabled());
        gui::Click(copy);
        // The passwords were hidden again before the copy, yet the real one arrives and not the
        // dots.
        EXPECT_EQ(Copied, std::vector<wxString>{"first-pw"});
    });
}

TEST_F(EarlierVersionsDialog, RestorePutsTheValueIntoTheFormAndOkSavesIt)
{
    // The password goes from first-pw to second-pw to third-pw, and the data from EmptyData to PIN
    // 1234 with a TOTP line to PIN 9. The newest earlier value of both is therefore what this
    // first overwrite wrote.
    Db.OverwriteSite(Bank("second-pw", "PIN 1234\nTOTP: JBSWY3DPEHPK3PXP"));
    Db.OverwriteSite(Bank("third-pw", "PIN 9"));
    Run("Bank", [&](wxDialog* d) {
        SelectRow(d, RowOfField(d, SiteField::Password));
        gui::Click(gui::Find<wxButton>(d, ID_EARLIER_RESTORE));
        EXPECT_EQ(gui::Find<wxTextCtrl>(d, ID_WEBSITE_PASSWORD)->GetValue(), "second-pw");
        // Nothing is saved until OK.
        EXPECT_EQ(Db.ReadPassword("Bank").value_or(""), "third-pw");

        SelectRow(d, RowOfField(d, SiteField::AdditionalData));
        gui::Click(gui::Find<wxButton>(d, ID_EARLIER_RESTORE));
        // One stored text feeds two controls: the TOTP line goes to the code key without its
        // prefix, the rest to the additional data.
        EXPECT_EQ(gui::Find<wxTextCtrl>(d, ID_WEBSITE_ADDITIONAL_DATA)->GetValue(), "PIN 1234");
        EXPECT_EQ(gui::Find<wxTextCtrl>(d, ID_WEBSITE_CODE_KEY)->GetValue(), "JBSWY3DPEHPK3PXP");
        gui::Screenshot("website-earlier-versions");
        auto* ok = gui::Find<wxButton>(d, wxID_OK);
        ASSERT_TRUE(ok->IsEnabled());
        gui::Click(ok);
    });
    EXPECT_EQ(Db.ReadPassword("Bank").value_or(""), "second-pw");
}

TEST_F(EarlierVersionsDialog, HiddenWithoutHistory)
{
    // Shop is inserted once in SetUp and never overwritten, so it has no earlier value to list.
    Run("Shop", [&](wxDialog* d) { EXPECT_FALSE(List(d)->IsShownOnScreen()); });
}

TEST(EarlierRows, ShowAPasswordOnlyWhenAskedAndNameTheComputer)
{
    const EarlierValue password{
        SiteField::Password, "hunter2", {"2026-12-01T09:00:00.000Z", "0a1b2c3d"}};
    EXPECT_EQ(RowOf(password, false, "0a1b2c3d").Value.find("hunter2"), wxString::npos);
    EXPECT_EQ(RowOf(password, true, "0a1b2c3d").Value, "hunter2");
    // The last argument is the id of the computer in use: when it equals the stamp's 0a1b2c3d the
    // row says "This computer", otherwise it shows the stamp's own id.
    EXPECT_EQ(RowOf(password, false, "0a1b2c3d").Computer, "This computer");
    EXPECT_EQ(RowOf(password, false, "ffffffff").Computer, "0a1b2c3d");
    // The flag does not hide these notes; their line break becomes a space, so the value fits on
    // one row.
    const EarlierValue notes{SiteField::AdditionalData, "a\nb", {"", "x"}};
    EXPECT_EQ(RowOf(notes, false, "y").Value, "a b");
}

}  // namespace
