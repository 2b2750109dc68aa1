/*
 * Drives the site list in a running main window and checks the widgets, the clipboard and the
 * frame's database after each step. A test builds a DataFileSnapshot with Sites, changes the rows
 * it cares about and gets an unlocked frame for it from StartUnlocked; the tests about the
 * password prompt write the file and start the program themselves. Tests of the countdowns call
 * TicksByHand before the window starts, then move time with PassSeconds. Dialogs run modally
 * inside the click that opens them, so the ModalScript holding their answers has to exist before
 * that click.
 */
#include "AppPassword.h"
#include "ClipboardErased.h"
#include "SiteListFixture.h"
#include "SiteListModel.h"
#include "MessageDialogEx.h"

#include "UiHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

using gui::Find;

TEST_F(SiteListTest, ALongListShowsTheFrequentSitesAboveASeparator)
{
    DataFileSnapshot s = Sites(40);
    for (int i : {5, 9, 30}) {
        s.Sites[i].AccessCount = 11;
    }
    s.Sites[7].AccessCount = 10;  // not more than ten
    Clavorium* frame = StartUnlocked(s);
    // The frequent section belongs to a list too long for the window, so the checks below mean
    // nothing if all 40 lines fit.
    ASSERT_LT(frame->GetVisibleLines(), 40);
    SiteListView* list = List(frame);
    // Frequent sites are repeated above the full list, not moved out of it: 3 + 1 separator + 40 =
    // 44 lines, with the separator at index 3 and Site000 at index 4.
    ASSERT_EQ(list->GetCount(), 3u + 1 + 40);
    EXPECT_EQ(list->GetString(0), "Site005");
    EXPECT_EQ(list->GetString(2), "Site030");
    EXPECT_EQ(list->GetString(3), "------------------");
    EXPECT_EQ(list->GetString(4), "Site000");
    EXPECT_TRUE(Find<wxButton>(frame, ID_LETTERS)->IsShown());
    // The title counts lines rather than sites, so the separator and the three repeats are in the
    // 44.
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (44 Items)");
    gui::Screenshot("main-long-list");
}

TEST_F(SiteListTest, AShortListHasNoSectionAndNoLetters)
{
    DataFileSnapshot s = Sites(2);
    // Fifty uses would earn a place in the section of a long list; here the list's length alone
    // keeps it away.
    s.Sites[0].AccessCount = 50;
    Clavorium* frame = StartUnlocked(s);
    EXPECT_EQ(List(frame)->GetCount(), 2u);
    EXPECT_FALSE(Find<wxButton>(frame, ID_LETTERS)->IsShown());
}

TEST_F(SiteListTest, SelectingASiteCopiesItsLoginIdAndCountsTheUse)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    EXPECT_EQ(ClipboardText(), "ann");
    EXPECT_EQ(Field(frame, ID_LOGIN_ID_FIELD)->GetValue(), "ann");
    const auto site = frame->Database().ReadSite("Site001");
    EXPECT_EQ(site->AccessCount, 1);
    // The use replaces the row's starting time stamp. The new one keeps the same form: ten
    // characters of date, T at index 10, eight of time, 19 in all.
    EXPECT_NE(site->TimeStamp, "2026-01-01T10:00:00");
    EXPECT_EQ(site->TimeStamp.length(), 19u);
    EXPECT_EQ(site->TimeStamp[10], 'T');
    EXPECT_TRUE(Find<wxButton>(frame, ID_COPY_PASSWORD)->IsShown());
    EXPECT_TRUE(Find<wxButton>(frame, ID_MODIFY)->IsEnabled());
    gui::Screenshot("main-after-selection");
}

TEST_F(SiteListTest, SelectingTheSeparatorCopiesNothingAndChangesNoRow)
{
    DataFileSnapshot s = Sites(40);
    // One frequent site puts the separator at index 1.
    s.Sites[3].AccessCount = 12;
    Clavorium* frame = StartUnlocked(s);
    const auto before = frame->Database().SitesForSaving();
    // The clipboard gets a text first, so that finding it empty afterwards is a result of the
    // selection and not just the starting state.
    OtherClientCopies("before");
    gui::Select(List(frame), 1);  // the separator
    EXPECT_EQ(ClipboardText(), "");
    const auto after = frame->Database().SitesForSaving();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].AccessCount, before[i].AccessCount);
        EXPECT_EQ(after[i].TimeStamp, before[i].TimeStamp);
    }
}

TEST_F(SiteListTest, ACancelledCopyStaysCancelledAfterKeepOpen)
{
    TicksByHand();
    Clavorium* frame = StartUnlocked(Sites(3, "5"));
    gui::Select(List(frame), 0);
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    auto* keepOpen = Find<wxCheckBox>(frame, ID_KEEP_OPEN);
    // Ticking only pauses the erase countdown; the password is still in the clipboard until Modify
    // is opened.
    gui::Click(keepOpen);
    gui::ModalScript script;
    script.Then([](wxDialog* d) { d->EndModal(wxID_CANCEL); });  // Modify, cancelled
    gui::Click(Find<wxButton>(frame, ID_MODIFY));
    EXPECT_EQ(ClipboardText(), "");
    // Clearing the box lets ticks count again. A copy that had merely been paused would now go
    // from 5 to 4; a cancelled one leaves the field empty and the countdown at 0.
    gui::Click(keepOpen);
    PassSeconds(1);
    EXPECT_EQ(Field(frame, ID_ERASE_COUNT)->GetValue(), "");
    EXPECT_EQ(frame->GetEraseCountdown(), 0);
}

// How a copied password leaves the clipboard when the green box reaches 0.
struct EraseCase {
    // Ends the generated test name, so it may hold only letters and digits.
    const char* Name;
    const char* EraseDelay;  // as the data file holds it
    bool Notice;             // the erased notice is shown
    bool OtherClientCopies;  // another program copies the same text meanwhile
    const char* Left;        // the clipboard afterwards
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const EraseCase& c, std::ostream* out)
{
    *out << c.Name;
}

class Erase : public SiteListTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(Erase, EmptiesTheClipboardOnlyOfTheProgramsCopy)
{
    const EraseCase& c = GetParam();
    TicksByHand();
    Clavorium* frame =
        StartUnlocked(Sites(3, c.EraseDelay, c.Notice ? "OuiAfficher" : "NonAfficher"));
    gui::Select(List(frame), 2);
    // Filled while the notice is open, because the dialog has ended by the time its place is
    // compared with the frame's.
    wxRect notice;
    gui::ModalScript script;
    // A step is queued only when a notice is due, since the wait for script.Done() further down
    // would otherwise never end.
    if (c.Notice) {
        script.Then([&](wxDialog* d) {
            notice = d->GetRect();
            gui::Screenshot("erased-notice");
            gui::Click(Find<wxWindow>(d, ClipboardErased::ID_OK_BUTTON));
        });
    }
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    EXPECT_EQ(ClipboardText(), "pw2");
    // Asks for the offered formats as a separate X client would. Clipboard managers look for this
    // hint to keep passwords out of their history.
    const wxArrayString targets = Xclip("-t TARGETS -o");
    EXPECT_NE(targets.Index("x-kde-passwordManagerHint"), wxNOT_FOUND);
    const long delay = ParseDecimal(c.EraseDelay);
    EXPECT_EQ(Field(frame, ID_ERASE_COUNT)->GetValue(), wxString::Format("%ld", delay));
    // Copying also sets the red box, ten seconds behind the green one: a delay of 2 gives 12, a
    // delay of 0 gives 10.
    EXPECT_EQ(Field(frame, ID_SHUTDOWN_COUNT)->GetValue(), wxString::Format("%ld", delay + 10));
    EXPECT_FALSE(Find<wxButton>(frame, ID_SETTINGS)->IsEnabled());
    if (c.OtherClientCopies) {
        // With equal text, only the ownership of the clipboard tells the two copies apart;
        // comparing contents would erase the other program's copy.
        OtherClientCopies("pw2");  // the same text, but not ours
    }

    // Stops one second short, because the last tick empties the field instead of showing 0. A
    // delay of 2 runs this once and expects 1; a delay of 0 skips it, and the single tick below
    // does the erasing.
    for (long second = 1; second < delay; ++second) {
        PassSeconds(1);
        EXPECT_EQ(Field(frame, ID_ERASE_COUNT)->GetValue(),
                  wxString::Format("%ld", delay - second));
    }
    PassSeconds(1);
    ASSERT_TRUE(gui::WaitUntil(
        [&] { return Field(frame, ID_ERASE_COUNT)->GetValue().empty() && script.Done(); }, 5000));
    // Lets events that are still queued run, so a late change to the clipboard or the buttons is
    // seen by the checks.
    gui::Pump(100);
    EXPECT_EQ(ClipboardText(), c.Left);
    EXPECT_EQ(List(frame)->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(Find<wxButton>(frame, ID_SETTINGS)->IsEnabled());
    EXPECT_FALSE(Find<wxButton>(frame, ID_MODIFY)->IsEnabled());
    if (c.Notice) {
        // GetRight is the last column inside the rectangle, so one more is the first column beyond
        // it: a notice at x 100, 50 wide, ends at 149 and the frame must start at 150. The two
        // touch without overlapping.
        EXPECT_EQ(notice.GetRight() + 1, frame->GetPosition().x);
    }
}

INSTANTIATE_TEST_SUITE_P(GreenBox, Erase,
                         ::testing::Values(EraseCase{"AtZero", "2", true, false, ""},
                                           EraseCase{"ZeroDelayFromTheFile", "0", false, false, ""},
                                           EraseCase{"AnotherClientsCopyStays", "2", false, true,
                                                     "pw2"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SiteListTest, KeepOpenFreezesBothBoxesUntilCleared)
{
    TicksByHand();
    Clavorium* frame = StartUnlocked(Sites(3, "9"));
    gui::Select(List(frame), 0);
    gui::Click(Find<wxButton>(frame, ID_COPY_PASSWORD));
    auto* keepOpen = Find<wxCheckBox>(frame, ID_KEEP_OPEN);
    gui::Click(keepOpen);
    // Read after the tick, as the frozen values that the two seconds below must not change.
    const int erase = frame->GetEraseCountdown();
    const int shutdown = frame->GetShutdownCountdown();
    PassSeconds(2);
    EXPECT_EQ(frame->GetEraseCountdown(), erase);
    EXPECT_EQ(frame->GetShutdownCountdown(), shutdown);

    gui::Click(keepOpen);
    // Counting resumes from the frozen values, with no catching up for the two seconds that
    // passed: 9 becomes 8.
    PassSeconds(1);
    EXPECT_EQ(frame->GetEraseCountdown(), erase - 1);
    EXPECT_EQ(frame->GetShutdownCountdown(), shutdown - 1);

    gui::Click(keepOpen);
    gui::Select(List(frame), 1);  // restarts the red box although ticked
    EXPECT_EQ(frame->GetShutdownCountdown(), 120);
    // The restarted red box also runs, with no further click on the check box.
    PassSeconds(1);
    EXPECT_EQ(frame->GetShutdownCountdown(), 119);
}

TEST_F(SiteListTest, ARightClickShowsThePasswordAndCopiesNothing)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    wxString shown;
    gui::ModalScript script;
    script.Then([&](wxDialog* d) {
        // The text is taken before EndModal, while the dialog is sure to exist.
        shown = static_cast<wxMessageDialogEx*>(d)->GetMessageText();
        d->EndModal(wxID_OK);
    });
    auto* button = Find<wxButton>(frame, ID_COPY_PASSWORD);
    wxMouseEvent release(wxEVT_RIGHT_UP);
    release.SetEventObject(button);
    // ProcessEvent calls the handler directly and returns only after the dialog it opens has
    // ended, so shown is filled by the next line.
    button->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(shown, "pw1");
    // The login id is still there from the selection; the password would be here if the right
    // click had acted like a left one.
    EXPECT_EQ(ClipboardText(), "ann");
    EXPECT_EQ(frame->GetEraseCountdown(), 0);
}

TEST_F(SiteListTest, RemoveAsksThenDeletesTheSite)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 1);
    gui::ModalScript script;
    // Answers are used in order: the first Remove is refused, the second confirmed.
    script.Answer(wxID_NO).Answer(wxID_YES);
    gui::Click(Find<wxButton>(frame, ID_REMOVE));
    EXPECT_TRUE(frame->Database().ReadSite("Site001").has_value());
    // Selected again so that the second Remove acts on the same site, whatever the refusal did to
    // the selection.
    gui::Select(List(frame), 1);
    gui::Click(Find<wxButton>(frame, ID_REMOVE));
    ASSERT_EQ(script.Messages().size(), 2u);
    EXPECT_EQ(script.Messages()[1].Text, "Confirm removal of site 'Site001'?");
    EXPECT_EQ(script.Messages()[1].Caption, "Remove site");
    EXPECT_FALSE(frame->Database().ReadSite("Site001").has_value());
    EXPECT_EQ(List(frame)->GetCount(), 2u);
    EXPECT_EQ(frame->GetTitle(), "Clavorium 1.634 2026-03-14 21:30 (2 Items)");
}

TEST_F(SiteListTest, TheShutdownWaitsForAnOpenDialogToEnd)
{
    DataFileSnapshot s = Sites(2);
    s.Parameters.SecondsToShutApplication = "2";
    TicksByHand();
    Clavorium* frame = StartUnlocked(s);
    bool aliveUnderDialog = false;
    gui::ModalScript script;
    script.Then([&](wxDialog* d) {
        // Three ticks against a limit of two seconds, all passed inside the dialog's modal loop.
        PassSeconds(3);  // the red box reaches zero meanwhile
        aliveUnderDialog = Alive(frame);
        d->EndModal(wxID_OK);
    });
    // No site is selected; the right click serves only to get a dialog open.
    auto* button = Find<wxButton>(frame, ID_COPY_PASSWORD);
    wxMouseEvent release(wxEVT_RIGHT_UP);
    release.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(release);
    EXPECT_TRUE(aliveUnderDialog);
    // The close that was held back comes with a tick after the dialog has ended.
    PassSeconds(1);
    EXPECT_TRUE(WaitClosed(frame, 3000));
    EXPECT_EQ(ReadBack().Verdict, DataFileVerdict::Ok);
}

TEST_F(SiteListTest, AFailedReadCopiesNothing)
{
    Clavorium* frame = StartUnlocked(Sites(3));
    gui::Select(List(frame), 0);
    ASSERT_EQ(ClipboardText(), "ann");
    // Each site here has the login id ann, so without another text in the clipboard a wrong copy
    // from the second site could not be told from the first.
    OtherClientCopies("mine");
    // Dropping the table through the frame's own connection makes its next read of a site really
    // fail.
    frame->Database().Connection().ExecuteUpdate("DROP TABLE Sites");
    gui::ModalScript script;
    script.Answer(wxID_OK);
    gui::Select(List(frame), 1);
    EXPECT_EQ(script.MessageTexts(), std::vector<wxString>{"Update failed. Nothing was changed."});
    EXPECT_EQ(ClipboardText(), "mine");
}

TEST_F(SiteListTest, ConnectUponSelectionRenumbersTheStepsAndOpensNoLink)
{
    DataFileSnapshot s = Sites(3);
    s.Sites[0].SiteUrl = "";  // opens nothing, so no browser starts
    Clavorium* frame = StartUnlocked(s);
    auto* link = Find<wxWindow>(frame, ID_CONNECT_LINK);
    auto* copy = Find<wxButton>(frame, ID_COPY_PASSWORD);
    const wxString pasteLabel = "2. Paste Login Id in website form";
    // Looks the label up afresh on each call, since its number changes. An empty result, when no
    // child matches, fails the comparisons.
    const auto pasteText = [&] {
        for (wxWindow* child : Find<wxWindow>(frame, ID_ACTIONS_PANEL)->GetChildren()) {
            if (child->GetLabel().Contains("Paste Login Id")) {
                return child->GetLabel();
            }
        }
        return wxString();
    };
    ASSERT_EQ(pasteText(), pasteLabel);

    // Connecting on selection takes the link's step away, so the later steps move up by one: paste
    // from 2 to 1, copy from 3 to 2.
    gui::Click(Find<wxCheckBox>(frame, ID_AUTO_CONNECT));
    EXPECT_EQ(pasteText(), "1. Paste Login Id in website form");
    EXPECT_EQ(copy->GetLabel(), "2. &Click here then Paste password");
    EXPECT_FALSE(copy->IsShown());
    // The choice is in the database at once, without waiting for the window to close.
    EXPECT_EQ(frame->Database().ReadParameters()->AutoConnect, "OUI");

    gui::Select(List(frame), 0);
    EXPECT_FALSE(link->IsShown());
    EXPECT_TRUE(copy->IsShown());
    EXPECT_EQ(ClipboardText(), "ann");

    gui::Click(Find<wxCheckBox>(frame, ID_AUTO_CONNECT));
    EXPECT_EQ(pasteText(), pasteLabel);
    EXPECT_EQ(copy->GetLabel(), "3. &Click here then Paste password");
    gui::Select(List(frame), 0);
    EXPECT_TRUE(link->IsShown());
    EXPECT_EQ(frame->Database().ReadParameters()->AutoConnect, "NON");
}

TEST_F(SiteListTest, TheListIsWideEnoughForItsWidestNameInEveryFont)
{
    DataFileSnapshot s = Sites(60);
    s.Sites[17].WebSite = "Wide Web Wonders of the World";  // wide letters, not the most
    s.Sites[18].WebSite = "illicit little list filling";    // but narrow ones
    Clavorium* frame = StartUnlocked(s);
    SiteListView* list = List(frame);
    // The first pass measures the starting font, the second the font two steps larger.
    for (int click = 0; click < 2; ++click) {
        gui::Pump(200);
        // Measured with the list's current font, so the needed width grows along with it.
        const int widest = list->GetTextExtent("Wide Web Wonders of the World").x;
        EXPECT_GE(list->GetClientSize().x, widest) << click;
        gui::Click(Find<wxWindow>(frame, ID_FONT_LARGER));
        gui::Click(Find<wxWindow>(frame, ID_FONT_LARGER));
    }
}

// What a screen reader hears for each row.
std::vector<wxString> RowNames(SiteListView* list)
{
    std::vector<wxString> names;
    AtkObject* table = gtk_widget_get_accessible(list->GtkGetTreeView());
    // Without a table the result has no rows, which differs from a list whose rows have empty
    // names.
    if (!ATK_IS_TABLE(table)) {
        return names;
    }
    for (int row = 0; row < atk_table_get_n_rows(ATK_TABLE(table)); ++row) {
        // Returns a reference that the caller owns, hence the unref at the end of the pass.
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0);
        const char* name = cell == nullptr ? nullptr : atk_object_get_name(cell);
        // The name belongs to the cell, so it is copied before the cell is released. A row without
        // a cell or name adds an empty string, which keeps indexes equal to row numbers.
        names.push_back(name == nullptr ? wxString() : wxString::FromUTF8(name));
        if (cell != nullptr) {
            g_object_unref(cell);
        }
    }
    return names;
}

TEST_F(SiteListTest, TheListAndEachRowAreNamedForScreenReaders)
{
    DataFileSnapshot s = Sites(3);
    s.Sites[2].WebSite = wxString('W', 500);
    Clavorium* frame = StartUnlocked(s);
    SiteListView* list = List(frame);
    EXPECT_EQ(AccessibleName(list), "Sites");
    gui::Pump(200);
    EXPECT_EQ(RowNames(list),
              (std::vector<wxString>{"Site000", "Site001", ShownLine(wxString('W', 500))}));
}

// A classic file's list is handed to the view while the prompt waits, so
// that Return costs no more for a long list, but no name shows before the
// password is right.
TEST_F(SiteListTest, BehindThePromptTheListIsReadyButShowsNoName)
{
    WriteDataFile(Sites(3));
    Clavorium* frame = nullptr;
    unsigned linesBehind = 0;
    std::vector<wxString> namesBehind;
    gui::ModalScript script;
    script.Then([&](wxDialog* d) {
        // Gives the program time to prepare the list while the prompt is still unanswered.
        gui::Pump(200);
        linesBehind = List(frame)->GetCount();
        namesBehind = RowNames(List(frame));
        // EnterPassword returns a script step; calling it here answers the prompt only after both
        // readings are taken.
        EnterPassword("pw")(d);
    });
    frame = StartAndWait(script);
    ASSERT_TRUE(frame->StartupFinished());
    EXPECT_EQ(linesBehind, 3u);
    // Three empty strings: the rows exist already, but none gives its name away.
    EXPECT_EQ(namesBehind, std::vector<wxString>(3));
    gui::Pump(200);
    EXPECT_EQ(RowNames(List(frame)), (std::vector<wxString>{"Site000", "Site001", "Site002"}));
}

// Answered before the program had time to prepare the list: it is filled
// after the password, and nothing queued behind the prompt empties it later.
class PromptAnsweredAtOnce : public wxModalDialogHook {
public:
    // Registration lasts as long as the object, so the hook must go out of scope before dialogs
    // are to behave normally again.
    PromptAnsweredAtOnce() { Register(); }
    ~PromptAnsweredAtOnce() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        // Any value but wxID_NONE becomes the result of ShowModal without the dialog being shown.
        // Other dialogs open as usual.
        return dynamic_cast<AppPassword*>(dialog) != nullptr ? wxID_OK : wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(SiteListTest, APromptAnsweredAtOnceStillFillsTheList)
{
    WriteDataFile(Sites(3));
    Clavorium* frame = nullptr;
    {
        PromptAnsweredAtOnce hook;
        frame = Start();
        ASSERT_TRUE(gui::WaitUntil([&] { return frame->StartupFinished(); }, 8000));
    }
    gui::Pump(300);
    EXPECT_EQ(List(frame)->Lines(), (std::vector<wxString>{"Site000", "Site001", "Site002"}));
    // Lines is what the list holds and RowNames what it exposes; behind a prompt the two can
    // differ, so both are checked.
    EXPECT_EQ(RowNames(List(frame)), (std::vector<wxString>{"Site000", "Site001", "Site002"}));
    EXPECT_EQ(frame->Database().SiteCount(), 3);
}

TEST_F(SiteListTest, TheArrowKeysMoveTheSelectionAndEachStepCopiesItsLoginId)
{
    DataFileSnapshot s = Sites(3);
    // A different login id in the middle makes each step's copy distinct from the one before.
    s.Sites[1].UserId = "bob";
    Clavorium* frame = StartUnlocked(s);
    GtkWidget* view = List(frame)->GtkGetTreeView();
    gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(frame->GetHandle())), GDK_CURRENT_TIME);
    gtk_widget_grab_focus(view);
    // This holds only once the window itself has the keyboard focus too, which the window manager
    // grants with a delay.
    ASSERT_TRUE(gui::WaitUntil([&] { return gtk_widget_has_focus(view) != 0; }, 2000));
    const auto press = [&](guint key) {
        // Runs the tree view's own binding for the key, without a real key event; 0 means no
        // modifiers.
        gtk_bindings_activate(G_OBJECT(view), key, static_cast<GdkModifierType>(0));
        gui::Pump(50);
    };
    // The list has the focus from the start but no line: the first move takes the first line.
    EXPECT_EQ(List(frame)->GetSelection(), wxNOT_FOUND);
    press(GDK_KEY_Down);
    EXPECT_EQ(List(frame)->GetSelection(), 0);
    EXPECT_EQ(ClipboardText(), "ann");
    press(GDK_KEY_Down);
    EXPECT_EQ(List(frame)->GetSelection(), 1);
    EXPECT_EQ(ClipboardText(), "bob");
    EXPECT_EQ(Field(frame, ID_LOGIN_ID_FIELD)->GetValue(), "bob");
    EXPECT_EQ(frame->Database().ReadSite("Site001")->AccessCount, 1);
    press(GDK_KEY_End);
    EXPECT_EQ(List(frame)->GetSelection(), 2);
    EXPECT_EQ(ClipboardText(), "ann");
}

TEST_F(SiteListTest, AFiveThousandCharacterNameLoadsAndTheWindowStaysOnScreen)
{
    const wxString longName(wxUniChar('W'), 5000);
    DataFileSnapshot s = Sites(3);
    s.Sites[1].WebSite = longName;
    Clavorium* frame = StartUnlocked(s);
    gui::Pump(300);
    gui::Screenshot("main-long-name");
    const wxRect area = wxDisplay(0u).GetClientArea();
    // The whole frame has to lie within the area left free by desktop panels.
    EXPECT_TRUE(area.Contains(frame->GetRect()))
        << frame->GetRect().x << "," << frame->GetRect().width;
    EXPECT_LE(List(frame)->GetSize().x, area.width / 2);
    // Whole wherever it is used: selected, and saved.
    ASSERT_EQ(List(frame)->GetString(2), longName);
    gui::Select(List(frame), 2);
    EXPECT_EQ(ClipboardText(), "ann");
    EXPECT_EQ(frame->Database().ReadSite(longName)->AccessCount, 1);
    frame->Close();
    ASSERT_TRUE(WaitClosed(frame));
    // Read only after the window has closed, when its save is finished.
    const ParsedDataFile saved = ReadBack();
    ASSERT_EQ(saved.Verdict, DataFileVerdict::Ok);
    EXPECT_TRUE(std::any_of(saved.Sites.begin(), saved.Sites.end(),
                            [&](const SiteRecord& site) { return site.WebSite == longName; }));
}

}  // namespace
