/*
 * Throws in a started program, runs the rescue from the catch block and checks that the user is
 * told, the window closes and the added site is in the saved file.
 */
#include "FailureRescue.h"
#include "MainWindowFixture.h"

#include <new>

namespace {

class FailureRescue : public MainWindowTest {};

TEST_F(FailureRescue, SavesTheRunsWorkTellsTheUserAndCloses)
{
    Clavorium* frame = StartUnlocked(Snapshot("pw", 2));
    SiteRecord site{
        "Added", "https://added.example", "ann", "a3", "2026-02-02T10:00:00", "EmptyData", 0};
    frame->Database().InsertNewSite(site);
    gui::ModalScript script;
    script.Answer(wxID_OK);
    try {
        throw std::bad_alloc();  // what no handler expects
    } catch (...) {
        // Runs inside the handler, while the exception is still the current one.
        RescueAfterFailure();
    }
    EXPECT_EQ(script.MessageTexts(),
              std::vector<wxString>{
                  "An unexpected error occurred. The data was saved; the program will close."});
    EXPECT_TRUE(WaitClosed(frame));
    const ParsedDataFile file = ReadBack();
    ASSERT_EQ(file.Verdict, DataFileVerdict::Ok);
    EXPECT_EQ(file.Sites.front().WebSite, "Added");
}

}  // namespace
