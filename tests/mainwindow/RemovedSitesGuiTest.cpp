// The removed sites: where Remove puts a site, and Restore bringing it back.
#include "RemovedSites.h"
#include "SiteListFixture.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

namespace {

using gui::Find;

class RemovedSitesWindow : public SiteListTest {};

TEST_F(RemovedSitesWindow, RestoreBringsARemovedSiteBackIntoTheList)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    gui::ModalScript script;
    // Yes is the response behind the Remove button, so the site really goes.
    script.Answer(wxID_YES);
    gui::Click(Find<wxButton>(frame, ID_REMOVE));
    ASSERT_FALSE(frame->Database().ReadSite("Site001").has_value());
    ASSERT_EQ(List(frame)->GetCount(), 2u);

    wxButton* open = Find<wxButton>(frame, ID_SHOW_REMOVED_SITES);
    ASSERT_TRUE(open->IsShownOnScreen());
    EXPECT_EQ(open->GetLabel(), "Remo&ved sites...");
    // The step is lined up before the click, because the window is modal: the click on the button
    // returns only after it has closed.
    script.Then([&](wxDialog* d) {
        auto* list = Find<wxListCtrl>(d, ID_REMOVED_LIST);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemText(0, 0), "Site001");
        EXPECT_FALSE(list->GetItemText(0, 2).empty());
        EXPECT_FALSE(Find<wxStaticText>(d, ID_REMOVED_EMPTY)->IsShown());
        gui::Screenshot("removed-sites");
        auto* restore = Find<wxButton>(d, ID_REMOVED_RESTORE);
        ASSERT_TRUE(restore->IsEnabled());
        gui::Click(restore);
        // The list refills: nothing left to restore.
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_TRUE(Find<wxStaticText>(d, ID_REMOVED_EMPTY)->IsShown());
        EXPECT_FALSE(restore->IsEnabled());
        // Closes the window; until then the click that opened it is still waiting.
        gui::Click(Find<wxButton>(d, wxID_CANCEL));
    });
    gui::Click(open);
    // The checks inside the step count only if it ran, which this makes sure of.
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(frame->Database().ReadSite("Site001").has_value());
    EXPECT_EQ(List(frame)->GetCount(), 3u);
    // Restoring moves the site rather than copying it: it is back in the list and no longer among
    // the removed ones.
    EXPECT_TRUE(frame->Database().RemovedSites().empty());
}

}  // namespace
