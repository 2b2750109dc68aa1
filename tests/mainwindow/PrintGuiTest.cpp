/*
 * Runs the main window's Print command from the click to the finished PostScript and checks what
 * reached the paper, the database and the person. A scripted pair of dialogs, handed to the frame,
 * stands in for the platform's: it records what it was offered, applies a test's change and prints
 * to a file in the test's folder. That file is then cut into pages and text strings, which are
 * compared with the stored sites. The scripted dialogs must be in place before the first click on
 * Print, and the file must be removed between two prints if only the second one counts.
 */
#include "ListCtrlPrint.h"
#include "MainWindowFixture.h"
#include "PrintDialogs.h"

#include <wx/generic/printps.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Stands for the platform's dialogs: the page setup takes what a person would
// change, and the print dialog prints to a PostScript file.
class ScriptedPrintDialogs : public PrintDialogs {
public:
    bool SetUpPage(wxWindow*, wxPageSetupDialogData& setup) override
    {
        // What the window offers is recorded before Change edits the same object, or the tests
        // would see their own change instead.
        OfferedPaper = setup.GetPrintData().GetPaperId();
        OfferedMargins = {setup.GetMarginTopLeft(), setup.GetMarginBottomRight()};
        if (Change) {
            Change(setup);
        }
        return Confirm;
    }

    // Prints for real, without a dialog, and reports the printer's result. Each call is counted,
    // so a test can tell a print that never came from one that failed.
    bool Print(wxPrintout& printout, wxPrintDialogData& settings) override
    {
        ++PrintCount;
        // Runs where a real dialog would be open: the window's Print command has not returned yet.
        if (WhilePrinting) {
            WhilePrinting();
        }
        PrintedPaper = settings.GetPrintData().GetPaperId();
        settings.GetPrintData().SetFilename(OutputFile);
        settings.GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
        // Every page, as the platform's dialog offers by default.
        settings.SetFromPage(1);
        // An upper bound only: printing ends with the last page the printout says it has, so two
        // pages give two and not 9999.
        settings.SetToPage(9999);
        wxPostScriptPrinter printer(&settings);
        const bool printed = printer.Print(nullptr, &printout, false);
        // The rows that fit depend on the device and the paper, so they are read back from the
        // printout. The cast to a reference throws if the printout is of another type.
        RowsPerPage = dynamic_cast<ListCtrlPrint&>(printout).GetRowsPerPage();
        return printed;
    }

    std::function<void(wxPageSetupDialogData&)> Change;
    std::function<void()> WhilePrinting;  // a person taking their time in the dialog
    bool Confirm = true;
    wxString OutputFile;
    // Stays wxPAPER_NONE until the dialog is reached, which is how the cases that never print are
    // told apart.
    wxPaperSize OfferedPaper = wxPAPER_NONE;
    std::vector<wxPoint> OfferedMargins;
    wxPaperSize PrintedPaper = wxPAPER_NONE;
    int PrintCount = 0;
    int RowsPerPage = 0;
};

// The text strings of each page of a PostScript file.
std::vector<std::vector<std::string>> PageTexts(const std::string& postscript)
{
    std::vector<std::vector<std::string>> pages;
    // Each page starts at its "%%Page:" comment; the "%%Pages:" total does not match, as its s
    // comes before the colon. Anything ahead of the first marker is left out, and without a marker
    // the result is empty.
    std::size_t at = postscript.find("%%Page:");
    while (at != std::string::npos) {
        const std::size_t next = postscript.find("%%Page:", at + 1);
        const std::string page =
            postscript.substr(at, next == std::string::npos ? next : next - at);
        std::vector<std::string> texts;
        for (std::size_t open = page.find('('); open != std::string::npos;
             open = page.find('(', open)) {
            std::string text;
            std::size_t i = open + 1;
            // PostScript writes a string in parentheses and puts a backslash before a parenthesis
            // inside it. Skipping the backslash keeps such a parenthesis from ending the string:
            // (a\)b) is read as a)b.
            for (; i < page.size() && page[i] != ')'; ++i) {
                if (page[i] == '\\' && i + 1 < page.size()) {
                    ++i;
                }
                text += page[i];
            }
            texts.push_back(text);
            // The search goes on from the closing parenthesis, so an opening one within the string
            // just read does not start another.
            open = i;
        }
        pages.push_back(texts);
        at = next;
    }
    return pages;
}

bool Holds(const std::vector<std::string>& texts, const wxString& text)
{
    // Matches a whole string, not a part: "Page 1/2" is not found in "Page 1/20".
    return std::find(texts.begin(), texts.end(), text.ToStdString()) != texts.end();
}

class Printing : public MainWindowTest {
protected:
    Clavorium* StartPrinting(int sites, long secondsToShut = 120)
    {
        Clavorium* frame = StartUnlocked(Snapshot("pw", sites, secondsToShut));
        auto dialogs = std::make_unique<ScriptedPrintDialogs>();
        dialogs->OutputFile = File("list.ps");
        // The plain pointer is taken before the move, which leaves the local one null. It holds
        // only as long as the frame keeps these dialogs.
        Dialogs = dialogs.get();
        frame->UsePrintDialogs(std::move(dialogs));
        return frame;
    }

    void Print(Clavorium* frame) { gui::Click(gui::Find<wxWindow>(frame, ID_PRINT)); }

    static wxString Paper(Clavorium* frame)
    {
        return frame->Database().ReadParameters()->PrinterPaperId;
    }

    static int Changes(Clavorium* frame)
    {
        // SQLite counts the rows changed since the connection was opened, so even an update that
        // writes the same value shows. Compare two readings; one alone says little.
        return frame->Database().Connection().ExecuteScalar("SELECT total_changes()");
    }

    ScriptedPrintDialogs* Dialogs = nullptr;  // owned by the frame
};

TEST_F(Printing, EverySiteIsOnItsPageAndTheLastPageNumbersAreRight)
{
    Clavorium* frame = StartPrinting(1);
    gui::ModalScript script;
    Print(frame);  // learns how many rows the device fits on a page
    ASSERT_EQ(Dialogs->PrintCount, 1);
    const int rowsPerPage = Dialogs->RowsPerPage;
    ASSERT_GT(rowsPerPage, 7);
    // With the one site already there, this makes rowsPerPage + 5. If 40 rows fit, i runs from 1
    // to 44 and gives 45 sites: 40 on the first page and 5 on the second.
    for (int i = 1; i < rowsPerPage + 5; ++i) {
        frame->Database().InsertNewSite(
            {wxString::Format("Extra%03d", i), "", "id" + std::to_string(i),
             wxString::Format("secret%d", i), "2026-01-01T10:00:00",
             i % 2 ? wxString("EmptyData") : wxString::Format("note %d", i), 0});
    }
    // Without this, a second print that wrote nothing would leave the first one's page to be read
    // below.
    wxRemoveFile(File("list.ps"));
    Print(frame);
    EXPECT_EQ(script.Unexpected(), 0);

    const auto pages = PageTexts(ReadBytes(File("list.ps")));
    ASSERT_EQ(pages.size(), 2u);
    // Read in printing order, so the row's index alone tells its page: those below rowsPerPage are
    // on the first, the others on the second.
    const std::vector<SiteRecord> sites = frame->Database().SitesForPrinting();
    ASSERT_EQ(static_cast<int>(sites.size()), rowsPerPage + 5);
    for (std::size_t row = 0; row < sites.size(); ++row) {
        const auto& page = pages[static_cast<int>(row) < rowsPerPage ? 0 : 1];
        SCOPED_TRACE(sites[row].WebSite.ToStdString());
        EXPECT_TRUE(Holds(page, sites[row].WebSite));
        EXPECT_TRUE(Holds(page, sites[row].UserId));
        EXPECT_TRUE(Holds(page, sites[row].UserPassword));
        if (sites[row].AdditionalData != "EmptyData") {
            EXPECT_TRUE(Holds(page, sites[row].AdditionalData));
        }
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(Holds(pages[p], "Internet websites Id information"));
        EXPECT_TRUE(Holds(pages[p], "Website"));
        EXPECT_TRUE(Holds(pages[p], "Additional data"));
        EXPECT_FALSE(Holds(pages[p], "EmptyData"));
        const auto dated = std::find_if(pages[p].begin(), pages[p].end(), [](const auto& text) {
            return text.rfind("Printed on ", 0) == 0;
        });
        EXPECT_NE(dated, pages[p].end());
        // Checked both ways: each page has its own number and not the other's.
        EXPECT_EQ(Holds(pages[p], "Page 1/2"), p == 0);
        EXPECT_EQ(Holds(pages[p], "Page 2/2"), p == 1);
    }
}

TEST_F(Printing, AnEmptyListPrintsOnePageOfHeadings)
{
    Clavorium* frame = StartPrinting(0);
    Print(frame);
    const auto pages = PageTexts(ReadBytes(File("list.ps")));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Holds(pages[0], "Page 1/1"));
    EXPECT_TRUE(Holds(pages[0], "Password"));
}

// One run through the page setup: what the person does there, then what must come of it. A null
// Change leaves the setup as offered, and Messages holds the boxes expected, in order.
struct PaperCase {
    const char* Name;
    std::function<void(wxPageSetupDialogData&)> Change;
    bool Confirm;
    int Prints;
    wxPaperSize PrintedOn;
    const char* StoredPaper;
    bool RowChanged;
    std::vector<wxString> Messages;
};

class PageSetups : public Printing, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PageSetups, StoreThePaperOnlyWhenItChanged)
{
    const PaperCase& c = GetParam();
    Clavorium* frame = StartPrinting(3);
    Dialogs->Change = c.Change;
    Dialogs->Confirm = c.Confirm;
    const int changesBefore = Changes(frame);
    gui::ModalScript script;
    // One OK is lined up per expected message; a box beyond those counts as unexpected.
    for (std::size_t i = 0; i < c.Messages.size(); ++i) {
        script.Answer(wxID_OK);
    }
    Print(frame);

    EXPECT_EQ(Dialogs->OfferedPaper, wxPAPER_A4);
    EXPECT_EQ(Dialogs->OfferedMargins, (std::vector<wxPoint>{{20, 20}, {20, 20}}));
    EXPECT_EQ(Dialogs->PrintCount, c.Prints);
    EXPECT_EQ(Dialogs->PrintedPaper, c.PrintedOn);
    EXPECT_EQ(Paper(frame), c.StoredPaper);
    // The stored value alone would not show a needless write of the same paper, so the count of
    // changed rows is compared too.
    EXPECT_EQ(Changes(frame) != changesBefore, c.RowChanged);
    EXPECT_EQ(script.MessageTexts(), c.Messages);
    EXPECT_EQ(script.Unexpected(), 0);
    EXPECT_EQ(wxFileExists(File("list.ps")), c.Prints > 0);
}

const auto kLetter = [](wxPageSetupDialogData& s) { s.SetPaperId(wxPAPER_LETTER); };
const auto kLandscape = [](wxPageSetupDialogData& s) {
    s.GetPrintData().SetOrientation(wxLANDSCAPE);
};
// Margins of 20 mm leave 2.5 x 5 mm of it: no room for one row.
const auto kTiny = [](wxPageSetupDialogData& s) {
    s.SetPaperId(wxPAPER_NONE);
    s.SetPaperSize(wxSize(45, 50));
};

// The stored paper is the toolkit's paper number as text: "3" for A4, "1" for Letter. A cancelled
// setup and a page too small both leave the "3", though the setup data was already edited.
const PaperCase kPaperCases[] = {
    {"Kept", nullptr, true, 1, wxPAPER_A4, "3", false, {}},
    {"ChangedToLetter", kLetter, true, 1, wxPAPER_LETTER, "1", true, {}},
    {"LandscapeOnTheSamePaper", kLandscape, true, 1, wxPAPER_A4, "3", false, {}},
    {"Cancelled", kLetter, false, 0, wxPAPER_NONE, "3", false, {}},
    {"TooSmallForOneRow",
     kTiny,
     true,
     0,
     wxPAPER_NONE,
     "3",
     false,
     {"The page is too small to print the list."}},
};

INSTANTIATE_TEST_SUITE_P(Papers, PageSetups, ::testing::ValuesIn(kPaperCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

TEST_F(Printing, AFailedPaperUpdateIsReportedAndPrintingGoesOn)
{
    Clavorium* frame = StartPrinting(1);
    // The trigger refuses every update of Parameters but no read, so storing the paper fails while
    // the old value can still be checked.
    frame->Database().Connection().ExecuteUpdate(
        "CREATE TRIGGER Refuse BEFORE UPDATE ON Parameters BEGIN SELECT RAISE(ABORT, 'no'); END");
    Dialogs->Change = [](wxPageSetupDialogData& s) { s.SetPaperId(wxPAPER_LETTER); };
    gui::ModalScript script;
    script.Answer(wxID_OK);
    Print(frame);
    EXPECT_EQ(script.MessageTexts(),
              (std::vector<wxString>{"Update failed. Nothing was changed."}));
    EXPECT_EQ(Dialogs->PrintCount, 1);
    // The paper chosen is used for this print even though it could not be stored.
    EXPECT_EQ(Dialogs->PrintedPaper, wxPAPER_LETTER);
    EXPECT_EQ(Paper(frame), "3");
}

TEST_F(Printing, TheRedBoxWaitsForThePrintDialog)
{
    TicksByHand();
    Clavorium* frame = StartPrinting(2, 2);
    bool aliveAfterDialog = false;
    Dialogs->WhilePrinting = [&] {
        // One second more than the two the countdown was given, so it would have run out were it
        // not held back by the dialog.
        PassSeconds(3);
        aliveAfterDialog = Alive(frame);
    };
    Print(frame);
    EXPECT_TRUE(aliveAfterDialog);
    // The frame is used right below, so the test stops here if it has gone.
    ASSERT_TRUE(Alive(frame));
    EXPECT_EQ(PageTexts(ReadBytes(File("list.ps"))).size(), 1u);
    EXPECT_EQ(frame->GetShutdownCountdown(), 2);  // restarted afterwards
    PassSeconds(2);
    EXPECT_TRUE(WaitClosed(frame, 6000));
}

}  // namespace
