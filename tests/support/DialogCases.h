/*
 * Opens each dialog on sample data and runs a test's inspect function inside its modal loop. A
 * list function returns named openers; calling one fills a data struct, builds the dialog on the
 * stack and passes it to Modal, which cancels it after inspect. The openers, SyncFolder apart,
 * share one database that lives until the process ends, so what one dialog changes there the next
 * one sees.
 */
#pragma once

// The program's dialogs, each opened with sample data, for tests that look
// at every window the same way (accessible names, the keyboard).
#include "AppPassword.h"
#include "ClipboardErased.h"
#include "GuestFile.h"
#include "GuiHarness.h"
#include "LoginIds.h"
#include "PasswordCheckUp.h"
#include "SampleSettings.h"
#include "SyncReport.h"
#include "WebSite.h"
#include "WorkingDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dialogs {

// Opens one window and runs inspect on it once it is on screen.
using Opener = std::function<void(const std::function<void(wxWindow*)>& inspect)>;

struct WindowCase {
    const char* Name;
    Opener Open;
};

// ShowModal blocks, so the step is queued before it. The step can capture inspect by reference
// because it runs before ShowModal returns. inspect must leave the dialog open, as EndModal
// follows it.
inline void Modal(wxDialog& dialog, const std::function<void(wxWindow*)>& inspect)
{
    gui::ModalScript script;
    script.Then([&](wxDialog* shown) {
        inspect(shown);
        shown->EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_TRUE(script.Done());
}

// Opens and fills the database on the first call; later calls skip that while it stays open and
// return it with earlier changes in place.
inline WorkingDatabase& Database()
{
    static WorkingDatabase db;
    if (!db.IsOpen()) {
        db.Open();
        db.InsertParameters(
            {"", "1.634", "pw", "120", "15", "3", "OuiAfficher", "11", "NON", "10", ""});
        db.AddLoginId("ann");
        db.InsertNewSite({"Shop", "http://shop.example.com", "ann", "123456", "2020-01-01T10:00:00",
                          "EmptyData"});
    }
    return db;
}

// The dialogs get the addresses of these lists, so the lists must outlive them. "ann" is also the
// login id stored in the database.
inline std::vector<wxString> KnownIds{"ann"};
inline std::vector<wxString> Sites{"Bank", "Shop"};

// The dialogs every such test opens; a test adds its own.
inline std::vector<WindowCase> Common()
{
    return {
        {"Website",
         [](const auto& inspect) {
             WebSiteDTX dtx;
             dtx.Database = &Database();
             dtx.KnownLoginIds = &KnownIds;
             dtx.OwnerX = 1200;
             WebSite dialog(nullptr);
             dialog.SetData(dtx);
             Modal(dialog, inspect);
         }},
        {"Settings",
         [](const auto& inspect) {
             Settings dialog(nullptr);
             dialog.SetDTX(SampleSettings(Database()));
             Modal(dialog, inspect);
         }},
        {"LoginIds",
         [](const auto& inspect) {
             LoginIdsDTX dtx;
             dtx.Database = &Database();
             dtx.KnownLoginIds = &KnownIds;
             LoginIds dialog(nullptr);
             dialog.SetDTX(dtx);
             Modal(dialog, inspect);
         }},
        {"SyncFolder",
         [](const auto& inspect) {
             GuestFile dialog(nullptr);
             Modal(dialog, inspect);
         }},
        {"SyncReport",
         [](const auto& inspect) {
             SyncReportDTX dtx;
             dtx.Database = &Database();
             dtx.AddedSites = &Sites;
             dtx.ModifiedSites = &Sites;
             dtx.LocalOnlySites = &Sites;
             // An empty list beside three filled ones. Declared before the dialog, it is destroyed
             // after it, so the pointer in dtx holds for the whole run.
             std::vector<wxString> deleted;
             dtx.DeletedSites = &deleted;
             SyncReport dialog(nullptr);
             dialog.SetDTX(dtx);
             Modal(dialog, inspect);
         }},
    };
}

// The windows a run opens now and then: the erase notice, the check-up, the
// password prompt.
inline std::vector<WindowCase> Occasional()
{
    return {
        {"ErasedNotice",
         [](const auto& inspect) {
             ClipboardErasedDTX dtx;
             dtx.Database = &Database();
             dtx.OwnerLeft = 900;
             ClipboardErased dialog(nullptr);
             dialog.SetDTX(dtx);
             Modal(dialog, inspect);
         }},
        {"CheckUp",
         [](const auto& inspect) {
             PasswordCheckUpDTX dtx;
             dtx.Database = &Database();
             PasswordCheckUp dialog(nullptr);
             dialog.SetData(dtx);
             Modal(dialog, inspect);
         }},
        {"PasswordPrompt",
         [](const auto& inspect) {
             AppPasswordDTX dtx;
             dtx.Database = &Database();
             dtx.Mode = AppPasswordDTX::StartupMode;
             // Matches the password in the sample parameters, the third value given to
             // InsertParameters.
             dtx.StoredPassword = "pw";
             AppPassword dialog(nullptr);
             dialog.SetDTX(dtx);
             Modal(dialog, inspect);
         }},
    };
}

}  // namespace dialogs
