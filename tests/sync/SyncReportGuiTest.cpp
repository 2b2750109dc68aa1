/*
 * Drives the sync report dialog through its buttons, then checks both what it shows and what is
 * left in the database. The fixture stores four sites, hands the dialog pointers to its own name
 * lists and queues the scripted steps before the modal loop starts, since ShowModal blocks until a
 * step ends it. Names taken out by the dialog come back through the Deleted list.
 */
#include "SyncReport.h"

#include "GuiHarness.h"
#include "WorkingDatabase.h"

#include <wx/checklst.h>
#include <wx/listbox.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using gui::Find;
using Names = std::vector<wxString>;

Names Lines(wxListBox* list)
{
    Names lines;
    for (const auto& line : list->GetStrings()) {
        lines.push_back(line);
    }
    return lines;
}

class SyncReportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db.Open();
        // Shop is stored too but is not in LocalOnly, so it must survive every deletion here.
        for (const wxString name : {"Alpha", "Beta", "Gamma", "Shop"}) {
            Db.InsertSite(
                {name, "https://x.example", "id", "pw", "2026-01-01T10:00:00", "EmptyData", 0});
        }
    }

    // Shows the report, runs steps once it is on screen, answers messageCount
    // message boxes; steps end the dialog.
    void Run(const gui::ModalScript::Action& steps, int messageCount = 0)
    {
        Script.Then(steps);
        // Answers are queued after the steps, in the order the boxes will ask for them.
        for (int i = 0; i < messageCount; ++i) {
            Script.Answer(wxID_OK);
        }
        SyncReportDTX dtx;
        // The dialog gets addresses, so the lists must outlive it; as fixture members they also
        // keep its changes for the test to read.
        dtx.AddedSites = &Added;
        dtx.DisplayFont = wxFont(13, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
        dtx.Database = &Db;
        dtx.LocalOnlySites = &LocalOnly;
        dtx.DeletedSites = &Deleted;
        dtx.ModifiedSites = &Modified;
        SyncReport report(nullptr);
        report.SetDTX(dtx);
        report.ShowModal();
        // Catches a step or an answer that was queued but never used.
        EXPECT_TRUE(Script.Done());
        EXPECT_EQ(Script.Unexpected(), 0);
    }

    Names SitesLeft()
    {
        Names names;
        for (const auto& site : Db.SitesForSaving()) {
            names.push_back(site.WebSite);
        }
        return names;
    }

    WorkingDatabase Db;
    Names Added{"Shop"};
    Names Modified;
    Names LocalOnly{"Alpha", "Beta", "Gamma"};
    Names Deleted;
    gui::ModalScript Script;
};

TEST_F(SyncReportDialog, SelectAllThenDeleteRemovesEveryLocalOnlySite)
{
    Names shownAdded, shownModified, left;
    int fontSize = 0;
    Run([&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Sync report");
        shownAdded = Lines(Find<wxListBox>(d, ID_SYNCREPORT_ADDED));
        shownModified = Lines(Find<wxListBox>(d, ID_SYNCREPORT_MODIFIED));
        fontSize = Find<wxWindow>(d, ID_SYNCREPORT_LOCAL_ONLY)->GetFont().GetPointSize();
        gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_SELECT_ALL));
        gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_DELETE));
        // Read while the dialog is still open, since its controls go with it.
        left = Lines(Find<wxCheckListBox>(d, ID_SYNCREPORT_LOCAL_ONLY));
        gui::Click(Find<wxWindow>(d, wxID_CANCEL));
    });
    EXPECT_EQ(shownAdded, Names{"Shop"});
    EXPECT_TRUE(shownModified.empty());
    EXPECT_EQ(fontSize, 13);
    EXPECT_TRUE(left.empty());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Deleted, (Names{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(SitesLeft(), Names{"Shop"});
}

TEST_F(SyncReportDialog, AFailedDeletionKeepsThatSiteAndTheEarlierDeletions)
{
    // The trigger makes SQLite refuse one row only, so Alpha goes, Beta fails, and Gamma shows
    // whether the loop stops there.
    Db.Connection().ExecuteUpdate(
        "CREATE TRIGGER refuse BEFORE DELETE ON Sites WHEN OLD.WebSite = 'Beta' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Names left;
    Run(
        [&](wxDialog* d) {
            auto* list = Find<wxCheckListBox>(d, ID_SYNCREPORT_LOCAL_ONLY);
            list->Check(0);
            list->Check(1);
            list->Check(2);
            gui::Click(Find<wxWindow>(d, ID_SYNCREPORT_DELETE));
            left = Lines(list);
            gui::Click(Find<wxWindow>(d, wxID_OK));
        },
        1);
    EXPECT_EQ(Script.MessageTexts(), Names{"Suppression failed. Nothing was changed."});
    // Gamma was checked and could have been deleted, so its presence shows that the first failure
    // ends the run.
    EXPECT_EQ(left, (Names{"Beta", "Gamma"}));
    EXPECT_EQ(Deleted, Names{"Alpha"});
    EXPECT_EQ(SitesLeft(), (Names{"Beta", "Gamma", "Shop"}));
}

}  // namespace
