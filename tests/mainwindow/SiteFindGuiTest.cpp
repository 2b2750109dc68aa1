/*
 * Drives the find field of the main window as a user would and checks three things after each
 * step: the lines of the list, the count in the title and what the native GTK view holds. The
 * fixture fills a snapshot of sites before the window starts, so a test that needs other data has
 * to start with its own. With forty sites the results are compared right after typing. With 12,288
 * the list gets its count first and the view catches up in idle time, so those tests either wait
 * or choose exactly which kind of event runs before they look. Dialogs are answered by a script
 * queued before the click that opens them.
 */
#include "PasswordCheckUp.h"
#include "SiteListFixture.h"
#include "UiHelpers.h"
#include "WebSite.h"

#include <wx/button.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <iterator>

namespace {

using gui::Find;

// Forty sites; two hold "shop" where it may be found, two where it never may.
class SiteFind : public SiteListTest {
protected:
    // The values are set here because StartOnShops writes the snapshot as it stands. Letter case
    // differs on purpose in the address of Site003, and Site020 and Site021 hold the text only in
    // a password and in notes, so a find that looked there would show four sites instead of two.
    void SetUp() override
    {
        SiteListTest::SetUp();
        Shops = Sites(40);
        Shops.Sites[3].SiteUrl = "https://SHOP.example.com";
        Shops.Sites[3].UserId = "carol";
        Shops.Sites[3].AccessCount = 11;  // a frequent site
        Shops.Sites[7].UserId = "shopper";
        Shops.Sites[20].UserPassword = "shop-pw";
        Shops.Sites[21].AdditionalData = "shop notes";
    }

    Clavorium* StartOnShops()
    {
        Clavorium* frame = StartUnlocked(Shops);
        // X gives the window the keyboard; keys then reach what has the focus in it.
        gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(frame->GetHandle())), GDK_CURRENT_TIME);
        return frame;
    }

    wxTextCtrl* FindField(Clavorium* frame) { return Field(frame, ID_FIND_FIELD); }

    // A key pressed and released as GTK gets it from the keyboard, in the
    // window of control, to whatever has the focus there.
    static void Press(wxWindow* control, guint key, GdkModifierType modifiers = GdkModifierType(0))
    {
        // The pump lets the key be handled before the next one is sent; without it a test could
        // read the field or the list too early.
        gui::Press(control, key, modifiers);
        gui::Pump(50);
    }

    // Focus arrives through the event loop, so it is polled for up to two seconds rather than read
    // once. False means it never came.
    static bool HasFocus(wxWindow* control)
    {
        return gui::WaitUntil([&] { return wxWindow::FindFocus() == control; }, 2000);
    }

    // Types text into the find field key by key.
    void TypeKeys(Clavorium* frame, const char* text)
    {
        // Keys go to whatever has the focus, so the field must have it before the first one. The
        // assertion needs a void method, and when it fails it leaves this helper only, not the
        // test that called it.
        FindField(frame)->SetFocus();
        ASSERT_TRUE(HasFocus(FindField(frame)));
        for (const char* c = text; *c != '\0'; ++c) {
            // Each byte is taken as one code point, so the text must be plain ASCII.
            Press(FindField(frame), gdk_unicode_to_keyval(static_cast<guint32>(*c)));
        }
    }

    std::vector<wxString> Shown(Clavorium* frame) { return List(frame)->ShownLines(); }

    DataFileSnapshot Shops;
};

// The part of the title that stays the same; the tests append the count. While finding it counts
// sites, otherwise it counts lines, the separator and the repeated frequent site included.
const wxString Title = "Clavorium 1.634 2026-03-14 21:30";

TEST_F(SiteFind, TypingShowsTheSitesWhoseNameAddressOrLoginIdHoldsTheText)
{
    Clavorium* frame = StartOnShops();
    TypeKeys(frame, "sho");
    EXPECT_EQ(FindField(frame)->GetValue(), "sho");
    EXPECT_EQ(Shown(frame), (std::vector<wxString>{"Site003", "Site007"}));
    EXPECT_EQ(frame->GetTitle(), Title + " (2 of 40 sites)");
    gui::Screenshot("main-find");

    // Type replaces what the field held. Site000 to Site009 match, which makes ten.
    gui::Type(FindField(frame), "SITE00");  // letter case aside, names alone
    EXPECT_EQ(Shown(frame).size(), 10u);
    EXPECT_EQ(frame->GetTitle(), Title + " (10 of 40 sites)");
    // Site020 has the password "shop-pw", so a find that read passwords would show at least one
    // line.
    gui::Type(FindField(frame), "pw");  // passwords are never searched
    EXPECT_TRUE(Shown(frame).empty());
    EXPECT_EQ(frame->GetTitle(), Title + " (0 of 40 sites)");
}

TEST_F(SiteFind, EscapeEmptiesTheFieldAndShowsTheWholeListAgain)
{
    Clavorium* frame = StartOnShops();
    const std::vector<wxString> whole = Shown(frame);
    ASSERT_EQ(whole.size(), 1u + 1 + 40);  // the frequent site, the separator, every site
    gui::Type(FindField(frame), "shop");
    ASSERT_EQ(Shown(frame).size(), 2u);
    // The text was set without keys, so the focus has to be put in the field before Escape can
    // reach it.
    FindField(frame)->SetFocus();
    ASSERT_TRUE(HasFocus(FindField(frame)));
    Press(FindField(frame), GDK_KEY_Escape);
    EXPECT_EQ(FindField(frame)->GetValue(), "");
    EXPECT_EQ(Shown(frame), whole);
    EXPECT_EQ(frame->GetTitle(), Title + " (42 Items)");
    EXPECT_TRUE(Find<wxButton>(frame, ID_LETTERS)->IsShown());
}

TEST_F(SiteFind, ReturnSelectsTheFirstFoundSiteAsAClickDoes)
{
    Clavorium* frame = StartOnShops();
    TypeKeys(frame, "shop");
    // The first of the two found is Site003, whose login id is carol. Selecting it counts as a
    // use, which takes its access count from 11 to 12.
    Press(FindField(frame), GDK_KEY_Return);
    EXPECT_EQ(List(frame)->GetSelection(), 0);
    EXPECT_EQ(ClipboardText(), "carol");
    EXPECT_EQ(Field(frame, ID_LOGIN_ID_FIELD)->GetValue(), "carol");
    EXPECT_EQ(frame->Database().ReadSite("Site003")->AccessCount, 12);
    EXPECT_TRUE(Find<wxButton>(frame, ID_COPY_PASSWORD)->IsShown());
}

// With an empty result there is no first line to take, so Return must leave both the selection and
// the login id field as they were.
TEST_F(SiteFind, ReturnWithNothingFoundSelectsNothing)
{
    Clavorium* frame = StartOnShops();
    TypeKeys(frame, "zzz");
    Press(FindField(frame), GDK_KEY_Return);
    EXPECT_EQ(List(frame)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Field(frame, ID_LOGIN_ID_FIELD)->GetValue(), "");
}

TEST_F(SiteFind, ControlFPutsTheFocusInTheNamedField)
{
    Clavorium* frame = StartOnShops();
    EXPECT_EQ(AccessibleName(FindField(frame)), "Find a site");
    GtkWidget* view = List(frame)->GtkGetTreeView();
    // The focus is moved to the list and confirmed there first; if the find field had it already,
    // the shortcut would prove nothing.
    gtk_widget_grab_focus(view);
    ASSERT_TRUE(gui::WaitUntil([&] { return gtk_widget_has_focus(view) != 0; }, 2000));
    Press(List(frame), GDK_KEY_f, GDK_CONTROL_MASK);
    EXPECT_TRUE(HasFocus(FindField(frame)));
}

TEST_F(SiteFind, ARemovedSiteLeavesTheFoundAndTheWholeList)
{
    Clavorium* frame = StartOnShops();
    gui::Type(FindField(frame), "shop");
    // The index counts the found lines, not the whole list: 0 is Site003 and 1 is Site007.
    gui::Select(List(frame), 1);  // Site007
    gui::ModalScript script;
    script.Answer(wxID_YES);
    gui::Click(Find<wxButton>(frame, ID_REMOVE));
    EXPECT_EQ(Shown(frame), std::vector<wxString>{"Site003"});
    EXPECT_EQ(frame->GetTitle(), Title + " (1 of 39 sites)");
    gui::Type(FindField(frame), "");
    const auto whole = Shown(frame);
    // The frequent line is that of Site003, which stays, so only one line goes: 1 + 1 + 39 = 41.
    EXPECT_EQ(whole.size(), 1u + 1 + 39);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), "Site007"), 0);
    EXPECT_EQ(frame->GetTitle(), Title + " (41 Items)");
}

TEST_F(SiteFind, AChangedAddressIsFoundAtOnce)
{
    Clavorium* frame = StartOnShops();
    gui::Type(FindField(frame), "Site010");
    gui::Select(List(frame), 0);
    gui::ModalScript script;
    script.Then([](wxDialog* d) {
        gui::Type(Find<wxTextCtrl>(d, ID_WEBSITE_URL), "https://newshop.example.com");
        gui::Click(Find<wxWindow>(d, wxID_OK));
    });
    gui::Click(Find<wxButton>(frame, ID_MODIFY));
    ASSERT_TRUE(script.Done());
    // The first find ran before the address changed, so this one succeeds only if the change
    // reached what the find searches.
    gui::Type(FindField(frame), "newshop");
    EXPECT_EQ(Shown(frame), std::vector<wxString>{"Site010"});
}

TEST_F(SiteFind, AnAddressChangedFromTheCheckUpIsFoundAtOnce)
{
    Clavorium* frame = StartOnShops();
    gui::Type(FindField(frame), "Site010");  // the sites are read for finding
    ASSERT_EQ(Shown(frame), std::vector<wxString>{"Site010"});
    gui::ModalScript script;
    script
        .Then([](wxDialog* d) {
            auto* checkUp = static_cast<PasswordCheckUp*>(d);
            const auto& shown = checkUp->Shown();
            // OpenRow takes an index into the findings shown, so the site is looked up by name
            // instead of relying on the order of the rows.
            const auto row = std::find_if(shown.begin(), shown.end(),
                                          [](const Finding& f) { return f.Site == "Site010"; });
            ASSERT_NE(row, shown.end());
            // This brings up the website dialog, which the second step of the script answers; the
            // check-up itself is closed afterwards.
            checkUp->OpenRow(static_cast<long>(row - shown.begin()));
            d->EndModal(wxID_CANCEL);
        })
        .Then([](wxDialog* d) {
            gui::Type(Find<wxTextCtrl>(d, ID_WEBSITE_URL), "https://newshop.example.com");
            gui::Click(Find<wxWindow>(d, wxID_OK));
        });
    gui::Click(Find<wxButton>(frame, ID_CHECK_PASSWORDS));
    ASSERT_TRUE(script.Done());
    gui::Type(FindField(frame), "newshop");
    EXPECT_EQ(Shown(frame), std::vector<wxString>{"Site010"});
}

// The rows the view itself has been told of, as screen readers count them.
int ViewRows(SiteListView* list)
{
    // A null parent counts the top-level rows. This number may differ from GetCount of the list
    // until the view has caught up, and the tests below rest on that difference.
    return gtk_tree_model_iter_n_children(
        gtk_tree_view_get_model(GTK_TREE_VIEW(list->GtkGetTreeView())), nullptr);
}

TEST_F(SiteFind, ALongListComesBackWholeWhileTheProgramIsIdle)
{
    // A slice is 4,096 lines, so this makes 12,288 sites, the last of them Site12287, a name no
    // other site contains.
    const int count = 3 * SiteLinesModel::Slice;
    Clavorium* frame = StartUnlocked(Sites(count));
    SiteListView* list = List(frame);
    gui::Type(FindField(frame), "Site12287");
    EXPECT_TRUE(gui::WaitUntil([&] { return ViewRows(list) == 1; }, 2000));
    gui::Type(FindField(frame), "");
    EXPECT_EQ(list->GetCount(), static_cast<unsigned>(count));
    EXPECT_TRUE(gui::WaitUntil([&] { return ViewRows(list) == count; }, 5000));
    EXPECT_FALSE(list->CatchingUp());
    list->SetFirstItem(count - 1);  // the last line can be reached, as before the find
    gui::Pump(100);
    // The last line cannot be scrolled to the very top while a page fills the window, so the top
    // line only has to be near the end.
    EXPECT_GT(list->GetTopLine(), count - 100);

    // Selecting a line the view has not been told of yet tells it first.
    gui::Type(FindField(frame), "1");
    wxTheApp->ProcessPendingEvents();  // the rest of the find, not the view's idle work
    const int last = static_cast<int>(list->GetCount()) - 1;
    // The digit 1 is in 3,439 numbers below 10000 and in all 2,288 from 10000 on, so at least
    // 5,727 sites match, more than one slice. The next check makes sure that the view still lacks
    // the line to be selected.
    ASSERT_GT(last, static_cast<int>(SiteLinesModel::Slice));
    ASSERT_LT(ViewRows(list), last);
    list->SetSelection(last);
    EXPECT_EQ(list->GetSelection(), last);
}

// Rows told one by one cost the view more than starting it again with all of
// them: many rows are told at the first idle time, the selection kept.
TEST_F(SiteFind, ManyRowsAreToldAtOnceKeepingTheSelection)
{
    const int count = 3 * SiteLinesModel::Slice;
    Clavorium* frame = StartUnlocked(Sites(count));
    SiteListView* list = List(frame);
    gui::Type(FindField(frame), "Site12287");
    EXPECT_TRUE(gui::WaitUntil([&] { return ViewRows(list) == 1; }, 2000));

    gui::Type(FindField(frame), "");
    // More than a slice of rows must be missing here, or the single idle call below would not show
    // that they are told all at once.
    ASSERT_LT(ViewRows(list), count - static_cast<int>(SiteLinesModel::Slice));
    wxTheApp->ProcessIdle();
    EXPECT_EQ(ViewRows(list), count);

    gui::Type(FindField(frame), "1");
    wxTheApp->ProcessPendingEvents();  // the rest of the find, not the view's idle work
    const int shown = static_cast<int>(list->GetCount());
    ASSERT_LT(ViewRows(list), shown - static_cast<int>(SiteLinesModel::Slice));
    // Selected while the view is still behind, so that the idle call has a selection to keep.
    list->SetSelection(5);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(ViewRows(list), shown);
    EXPECT_EQ(list->GetSelection(), 5);
}

TEST_F(SiteFind, AFindMostSitesMatchShowsAScreenfulAtOnceAndItsCountWithTheRest)
{
    const int count = 3 * SiteLinesModel::Slice;
    Clavorium* frame = StartUnlocked(Sites(count));
    SiteListView* list = List(frame);
    const wxString wholeTitle = frame->GetTitle();
    // Copied before the find changes the list, and counted from the end so that lines ahead of the
    // full run of sites are left out.
    const std::vector<wxString> every(list->Lines().end() - count, list->Lines().end());

    gui::Type(FindField(frame), "site");  // every site: a screenful first
    EXPECT_EQ(list->GetCount(), list->ScreenfulRows());
    // More than a page, so the visible part is filled before the rest arrives.
    EXPECT_GT(list->ScreenfulRows(), static_cast<unsigned>(list->GetCountPerPage()));
    EXPECT_EQ(list->GetString(0), every.front());
    EXPECT_EQ(frame->GetTitle(), wholeTitle);  // no count until it is whole
    EXPECT_TRUE(gui::WaitUntil(
        [&] { return list->GetCount() == static_cast<unsigned>(count) && !list->CatchingUp(); },
        5000));
    EXPECT_EQ(list->ShownLines(), every);
    EXPECT_EQ(frame->GetTitle(), Title + " (12,288 of 12,288 sites)");

    // Narrowed to a part: the rows past the screenful stay blank a moment,
    // show no site when selected, and are then forgotten.
    gui::Type(FindField(frame), "site1");
    ASSERT_GT(ViewRows(list), static_cast<int>(list->GetCount()));
    // The last row the view still has lies past the end of the narrowed list. It is selected
    // through GTK because the list has no line for it. The -1 ends the list of indices, and the
    // path is the caller's to free.
    GtkTreePath* blank = gtk_tree_path_new_from_indices(ViewRows(list) - 1, -1);
    gtk_tree_selection_select_path(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(list->GtkGetTreeView())), blank);
    gtk_tree_path_free(blank);
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(gui::WaitUntil(
        [&] { return !list->CatchingUp() && ViewRows(list) == static_cast<int>(list->GetCount()); },
        5000));
    // The expected names are worked out from the full list, independently of the find, and keep
    // its order.
    std::vector<wxString> ones;
    std::copy_if(every.begin(), every.end(), std::back_inserter(ones),
                 [](const wxString& name) { return name.Lower().Contains("site1"); });
    ASSERT_EQ(ones.size(), 3388u);  // Site100-199, Site1000-1999, Site10000-12287
    EXPECT_EQ(list->ShownLines(), ones);
    EXPECT_EQ(frame->GetTitle(), Title + " (3,388 of 12,288 sites)");
    gui::Screenshot("main-find-many");
}

TEST_F(SiteFind, AnAddedSiteIsFoundAndItsNameIsTaken)
{
    Clavorium* frame = StartOnShops();
    gui::Type(FindField(frame), "shop");
    const auto add = [](const wxString& name) {
        // The name is captured by value because the step runs later, when the dialog opens, and
        // the parameter is gone by then.
        return [name](wxDialog* d) {
            gui::Type(Find<wxTextCtrl>(d, ID_WEBSITE_NAME), name);
            gui::Type(Find<wxTextCtrl>(d, ID_WEBSITE_LOGIN_ID), "ann");
            gui::Type(Find<wxTextCtrl>(d, ID_WEBSITE_PASSWORD), "pw");
            gui::Click(Find<wxWindow>(d, wxID_OK));
            // An accepted site has already closed the dialog, and it must not be ended twice. A
            // refused name leaves it open, so it is cancelled here.
            if (d->IsModal()) {
                d->EndModal(wxID_CANCEL);
            }
        };
    };
    gui::ModalScript script;
    script.Then(add("Bookshop"));
    gui::Click(Find<wxButton>(frame, ID_ADD));
    EXPECT_EQ(Shown(frame), (std::vector<wxString>{"Bookshop", "Site003", "Site007"}));
    EXPECT_EQ(frame->GetTitle(), Title + " (3 of 41 sites)");

    // The name differs from the stored one in letter case alone and still counts as taken. The
    // message box comes up during the click on OK, so its answer is queued after the dialog's
    // step.
    script.Then(add("BOOKSHOP")).Answer(wxID_OK);  // "A website with this name exists already..."
    gui::Click(Find<wxButton>(frame, ID_ADD));
    EXPECT_EQ(script.MessageTexts(),
              std::vector<wxString>{
                  "A website with this name exists already. Please give a different name."});
    EXPECT_EQ(frame->Database().SiteCount(), 41);
}

}  // namespace
