/*
 * Opens the letter picker as a real modal dialog and checks its size, place and result, then
 * paints the grid into a bitmap to check its colours. The fixture's Run queues the steps for the
 * dialog, opens it, and returns the picked letter or 0. Mouse and key events are built by hand and
 * sent straight to the handlers, so the real pointer plays no part.
 */
#include "LetterSelector.h"

#include "GuiHarness.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The search is limited to the picker's own descendants, and the result is null when none has that
// name.
wxWindow* GridPanel(wxDialog* picker)
{
    return wxWindow::FindWindowByName("panel", picker);
}

// ProcessEvent calls the handlers before it returns, so the picker's state can be checked right
// after this call.
void ReleaseLeftButton(wxWindow* panel, int x, int y)
{
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.m_x = x;
    release.m_y = y;
    release.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(release);
}

class LetterPicker : public ::testing::Test {
protected:
    // A shown owner: GTK centres a dialog only on a parent that is on screen.
    LetterPicker() : Owner(new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(300, 200)))
    {
        Owner->Show();
        gui::WaitUntil([this] { return Owner->IsShownOnScreen(); });
        gui::Pump(100);
    }
    // A top-level window is closed down with Destroy, not delete, because events for it may still
    // be pending.
    ~LetterPicker() override { Owner->Destroy(); }

    // Opens a picker, runs steps on it, and returns what it picked.
    char Run(std::function<void(wxDialog*)> steps)
    {
        // Pick blocks until the dialog ends, so the steps are queued first. Steps that leave the
        // picker open would hang the test; here they become a failure and the dialog is ended with
        // 0.
        Script.Then([steps](wxDialog* picker) {
            steps(picker);
            if (picker->IsModal()) {
                ADD_FAILURE() << "the picker is still open";
                picker->EndModal(0);
            }
        });
        return Lettres::Pick(Owner, wxPoint(320, 200));
    }

    wxFrame* Owner;
    gui::ModalScript Script;
};

TEST_F(LetterPicker, ACancelFromTheToolkitPicksNothing)
{
    // wxID_CANCEL is 5101, which does not become 0 when cut down to a char, so Pick has to treat
    // it as a case of its own.
    EXPECT_EQ(Run([](wxDialog* picker) { picker->EndModal(wxID_CANCEL); }), 0);
}

TEST_F(LetterPicker, IsASmallGridThatPicksTheClickedLetter)
{
    const char picked = Run([](wxDialog* picker) {
        EXPECT_EQ(picker->GetClientSize(), wxSize(180, 60));
        wxWindow* panel = GridPanel(picker);
        // A failed ASSERT leaves only this lambda; Run then finds the picker still open and ends
        // it.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPosition(), wxPoint(0, 0));
        EXPECT_EQ(panel->GetSize(), wxSize(180, 60));
        gui::Pump(300);  // until the window system has placed it
        EXPECT_EQ(picker->GetScreenPosition(), wxPoint(320, 200));
        gui::Screenshot("letters");

        // M is the fourth cell of the second row.
        ReleaseLeftButton(panel, 3 * 20 + 10, 20 + 10);
    });
    EXPECT_EQ(picked, 'M');
    EXPECT_EQ(Script.Unexpected(), 0);
}

TEST_F(LetterPicker, PicksNothingWhenClosedWithoutAClick)
{
    // Shows first that a simulated release does pick: 30, 30 is column 1, row 1, the K. Otherwise
    // the releases below could be ignored for the wrong reason.
    ASSERT_EQ(Run([](wxDialog* picker) { ReleaseLeftButton(GridPanel(picker), 30, 30); }), 'K');

    // A release outside the grid picks nothing and leaves the picker open.
    const char picked = Run([](wxDialog* picker) {
        // The grid is 180 pixels wide, so 185 lies past its right edge and -3 before its left one.
        ReleaseLeftButton(GridPanel(picker), 185, 30);
        ReleaseLeftButton(GridPanel(picker), -3, 30);
        EXPECT_TRUE(picker->IsModal());

        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(picker);
        picker->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_EQ(picked, 0);
}

TEST(LetterGrid, IsACheckerboardStartingLightGreen)
{
    // A colour the grid never uses marks the pixels that the drawing leaves alone.
    const wxColour unpainted(10, 20, 30);
    wxBitmap canvas(180, 60, 24);
    {
        // The inner block ends the life of the DC, which releases the bitmap; it must not be
        // selected in a DC when it is converted.
        wxMemoryDC dc(canvas);
        dc.SetBackground(wxBrush(unpainted));
        dc.Clear();
        DrawLetterGrid(dc);
    }
    const wxImage image = canvas.ConvertToImage();
    const auto colourAt = [&image](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const wxColour green(200, 255, 200);
    const wxColour white(255, 255, 255);

    struct Cell {
        char Letter;
        int Row;
        int Column;
        wxColour Background;
    };
    // Cells whose row and column add up to an even number are green: A is 0 and K is 2, while B
    // and J are 1 and Z is 9.
    for (const Cell& cell : {Cell{'A', 0, 0, green}, Cell{'B', 0, 1, white}, Cell{'J', 1, 0, white},
                             Cell{'K', 1, 1, green}, Cell{'Z', 2, 7, white}}) {
        const int x = cell.Column * 20;
        const int y = cell.Row * 20;
        EXPECT_EQ(LetterAt(x + 10, y + 10), cell.Letter);
        EXPECT_EQ(colourAt(x + 1, y + 1), cell.Background) << cell.Letter;
        // The last pixel column and row of a cell stay unpainted and form the gap to the next one.
        EXPECT_EQ(colourAt(x + 19, y + 5), unpainted) << cell.Letter;
        EXPECT_EQ(colourAt(x + 5, y + 19), unpainted) << cell.Letter;
        int dark = 0;
        for (int dy = 3; dy < 17; ++dy) {
            for (int dx = 3; dx < 17; ++dx) {
                // Both backgrounds have a red value of at least 200, so a value below 100 can only
                // come from the letter.
                dark += image.GetRed(x + dx, y + dy) < 100 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 5) << "no letter drawn in " << cell.Letter;
    }
    // The blank cell after Z, at column 8 and row 2, is red.
    EXPECT_EQ(colourAt(170, 50), wxColour(255, 0, 0));
}

}  // namespace
