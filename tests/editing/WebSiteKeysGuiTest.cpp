// The website form driven by the keyboard alone.
#include "GuiHarness.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const wxString Me = "me@example.com";

wxTextCtrl* Field(wxWindow* dialog, int id)
{
    return gui::Find<wxTextCtrl>(dialog, id);
}

class WebSiteKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        Db.InsertNewSite(
            {"Shop", "https://shop.example.com", Me, "s3cret", "2024-03-05T14:07:09", "EmptyData"});
        Db.AddLoginId(Me);
        // Two ids give the list rows for the Down key to pick. The dialog's data holds a pointer
        // to this vector, so the vector has to outlive the dialog.
        Known = {"alice@example.com", Me};
    }

    WebSiteDTX Dtx(const wxString& mode, const wxString& site = wxString())
    {
        WebSiteDTX dtx;
        dtx.Database = &Db;
        dtx.Title = "Clavorium - test";
        dtx.OwnerX = 1200;
        dtx.Mode = mode;
        dtx.KnownLoginIds = &Known;
        dtx.SiteName = site;
        return dtx;
    }

    // Runs the dialog with the keyboard given to it; action drives it and may end it.
    int Run(const WebSiteDTX& dtx, const std::function<void(wxDialog*)>& action)
    {
        // Queued before ShowModal, which blocks until the dialog ends. Script is a member, so a
        // test can still look at the messages after Run has returned.
        Script.Then([&](wxDialog* d) {
            gui::GiveKeyboard(d);
            action(d);
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        });
        WebSite dialog(nullptr);
        dialog.SetData(dtx);
        return dialog.ShowModal();
    }

    WorkingDatabase Db;
    std::vector<wxString> Known;
    gui::ModalScript Script;
};

TEST_F(WebSiteKeys, TabFromTheLoginIdKeepsWhatWasTyped)
{
    Run(Dtx(WebSiteNewMode), [&](wxDialog* d) {
        wxTextCtrl* loginId = Field(d, ID_WEBSITE_LOGIN_ID);
        auto* ids = gui::Find<wxListBox>(d, ID_WEBSITE_AVAILABLE_IDS);
        gui::Type(loginId, "typed@example.com");
        loginId->SetFocus();
        ASSERT_TRUE(gui::FocusOn(loginId));
        gui::Press(loginId, GDK_KEY_Tab);
        ASSERT_TRUE(gui::FocusOn(ids));
        // Gives late events time to arrive, so that a row selected as a consequence of the focus
        // change would be noticed by the checks below.
        gui::Pump(50);
        EXPECT_EQ(loginId->GetValue(), "typed@example.com");
        EXPECT_EQ(ids->GetSelection(), wxNOT_FOUND);
        // A row picked on purpose still gives its id.
        gui::Press(ids, GDK_KEY_Down);
        EXPECT_NE(ids->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(loginId->GetValue(), ids->GetStringSelection());
    });
}

TEST_F(WebSiteKeys, EscapeAsksBeforeAFilledFormIsThrownAway)
{
    // Run goes straight from its script step to ShowModal and leaves no place to queue the two
    // answers in between, so this test sets up the dialog itself.
    Script.Then([](wxDialog* d) {
        gui::GiveKeyboard(d);
        gui::Type(Field(d, ID_WEBSITE_NAME), "Mail");
        gui::Type(Field(d, ID_WEBSITE_PASSWORD), "typed");
        Field(d, ID_WEBSITE_PASSWORD)->SetFocus();
        ASSERT_TRUE(gui::FocusOn(Field(d, ID_WEBSITE_PASSWORD)));
        gui::Press(d, GDK_KEY_Escape);  // "Keep editing"
        EXPECT_TRUE(d->IsModal());
        EXPECT_EQ(Field(d, ID_WEBSITE_PASSWORD)->GetValue(), "typed");
        gui::Press(d, GDK_KEY_Escape);  // "Discard"
        EXPECT_FALSE(d->IsModal());
        // If the second Escape did not close the dialog, the check above has failed, and without
        // this ShowModal would not return.
        if (d->IsModal()) {
            d->EndModal(wxID_CANCEL);
        }
    });
    // The first Escape is answered with No, which keeps the form and its text; the second with
    // Yes, which closes the dialog as cancelled.
    Script.Answer(wxID_NO).Answer(wxID_YES);
    WebSite dialog(nullptr);
    dialog.SetData(Dtx(WebSiteNewMode));
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // Two equal texts: the question came once for each Escape, and no other message was shown.
    EXPECT_EQ(Script.MessageTexts(),
              (std::vector<wxString>(2, "Discard the changes made to this site?")));
    EXPECT_FALSE(Db.ReadSite("Mail"));
}

TEST_F(WebSiteKeys, EscapeClosesAFormLeftAsItOpened)
{
    const int result = Run(Dtx(WebSiteModifyMode, "Shop"), [](wxDialog* d) {
        gui::Press(d, GDK_KEY_Escape);
        // This check is what proves that Escape closed the form: Run cancels a dialog left open
        // with the same wxID_CANCEL that is compared below.
        EXPECT_FALSE(d->IsModal());
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(Script.Messages().empty());
}

// On the first site no login id is known yet: the list's caption is whole all the same.
TEST_F(WebSiteKeys, AvailableIdsIsWholeWithNoIdYet)
{
    // SetUp has filled the list, and the dialog reads it through a pointer, so it is emptied
    // before the dialog is built.
    Known.clear();
    Run(Dtx(WebSiteNewMode), [](wxDialog* d) {
        gui::Pump(200);
        // The list box sits inside a labelled box; that parent carries the caption and is the one
        // to measure.
        wxWindow* box = gui::Find<wxListBox>(d, ID_WEBSITE_AVAILABLE_IDS)->GetParent();
        box->InvalidateBestSize();
        // The box must be at least as wide as its caption in the current font plus 16 pixels, with
        // no row there to widen it.
        EXPECT_GE(box->GetSize().x, box->GetTextExtent(box->GetLabel()).x + 16);
        gui::Screenshot("website-no-ids");
    });
}

// A title, a close box, and a frame to move it by.
TEST_F(WebSiteKeys, HasATitleBar)
{
    Run(Dtx(WebSiteNewMode), [](wxDialog* d) {
        // Decorated asks for the title bar and frame, deletable for the close button; both are
        // GTK's settings on the top-level window, not what the window manager finally draws.
        EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(d->GetHandle())));
        EXPECT_TRUE(gtk_window_get_deletable(GTK_WINDOW(d->GetHandle())));
        EXPECT_EQ(d->GetTitle(), "Clavorium - test");
    });
}

}  // namespace
