#pragma once

#include <wx/dataview.h>

#include <algorithm>
#include <memory>
#include <vector>

// The site list's lines, handed to the view row by row as it paints them, so
// a fill costs the same for ten sites as for a hundred thousand. It shows
// every line, or only the names a find gave.
//
// GTK's view spends time on every row it is told of, so a find does not tell
// it of a hundred thousand rows at once: the view learns of the rows a slice
// at a time (CatchUp), the first slice at once and the others while the
// program is idle. The rows on screen are right from the first slice.
class SiteLinesModel : public wxDataViewVirtualListModel {
public:
    using Names = std::vector<wxString>;
    // Rows told to the view at a time while the program is idle: a few
    // milliseconds' work.
    static constexpr unsigned Slice = 4096;
    // Rows told at once when what is shown changes: a screenful and more,
    // as the view says (SetAtOnce), never fewer than these.
    static constexpr unsigned FewestAtOnce = 64;
    void SetAtOnce(unsigned rows) { AtOnce = std::max(rows, FewestAtOnce); }

    // Shows every line, all told to the view at once.
    void SetLines(std::vector<wxString> lines);
    // Shows names[rows[0]], names[rows[1]], ... until ShowEveryLine or SetLines.
    // While more may follow, the view keeps the rows it knows of beyond them,
    // blank: forgetting many rows takes long, and they may come back at once.
    void ShowFound(std::shared_ptr<const Names> names, std::vector<unsigned> rows,
                   bool moreMayFollow = false);
    // The found names that followed, after those shown; nothing while every
    // line is shown.
    void AddFound(const std::vector<unsigned>& rows);
    void ShowEveryLine();
    bool ShowsFound() const { return FoundNames != nullptr; }
    // The rows shown, whether the view knows of them all yet or not.
    unsigned ShownCount() const;
    const wxString& LineAt(unsigned row) const;
    // Also takes the name out of every line when the found names are shown.
    void DeleteLine(unsigned row);
    // Blank lines report no text, to the screen as to screen readers.
    void SetBlank(bool blank) { Blank = blank; }
    // Every line, whatever is shown.
    const std::vector<wxString>& Lines() const { return AllLines; }

    // The rows the view knows of; they are the first ShownCount holds.
    unsigned KnownCount() const { return Known; }
    bool CatchingUp() const { return Known < ShownCount(); }
    // Tells the view of up to most more rows.
    void CatchUp(unsigned most);
    // When telling the view of the rows one by one would cost more than
    // starting it again with all of them: from a quarter of those shown on
    // (the view starts again in a sixth of the time a row costs it told alone).
    bool FarBehind() const;
    // Starts the view again with every row shown.
    void KnowAll();

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    // After what is shown changed: the view keeps the rows it knows of as far
    // as they go, or starts again from one slice. Unless told to forget, it
    // keeps the rows past them too.
    void TellChange(bool forget = true);

    std::vector<wxString> AllLines;
    std::shared_ptr<const Names> FoundNames;
    std::vector<unsigned> FoundRows;
    unsigned Known = 0;
    unsigned AtOnce = FewestAtOnce;
    bool Blank = false;
};

// A one-column list of lines with a list box's few operations. Selections
// made by the program send no event; the user's do, and only when a line ends
// up selected.
class SiteListView : public wxDataViewCtrl {
public:
    SiteListView(wxWindow* parent, wxWindowID id, const wxSize& size);

    void SetLines(std::vector<wxString> lines);
    // Shows only these of names, in this order; ShowEveryLine shows the lines
    // again. When more may follow, AddFound gives them.
    void ShowFound(std::shared_ptr<const SiteLinesModel::Names> names, std::vector<unsigned> rows,
                   bool moreMayFollow = false);
    // The rest of the found names, which the view learns of while the program is idle.
    void AddFound(const std::vector<unsigned>& rows);
    void ShowEveryLine();
    bool ShowsFound() const { return Model->ShowsFound(); }
    // The rows the view learns of at once when what is shown changes: twice
    // those on screen, so that a screenful is right as soon as it is drawn.
    unsigned ScreenfulRows() const;
    // A long list costs the view time in proportion to its length: it can be
    // handed over ahead, while nobody may read it yet, and shown blank until
    // RevealLines.
    void SetLinesUnrevealed(std::vector<wxString> lines);
    void RevealLines();
    // Whether the view still learns of rows while the program is idle.
    bool CatchingUp() const { return Model->CatchingUp(); }
    // Every line, found or not.
    const std::vector<wxString>& Lines() const { return Model->Lines(); }
    // The lines shown.
    std::vector<wxString> ShownLines() const;
    unsigned GetCount() const { return Model->ShownCount(); }
    // The whole line shown there, as the file holds it, whatever the list shows of it.
    const wxString& GetString(unsigned line) const { return Model->LineAt(line); }
    void Delete(unsigned line);

    // The selected line, or wxNOT_FOUND.
    int GetSelection() const;
    // wxNOT_FOUND clears the selection.
    void SetSelection(int line);
    // Scrolls so that line is the first one shown.
    void SetFirstItem(int line);
    // Scrolls as little as needed to bring the selected line into view, and
    // again while the view measures its rows, as long as it stays selected.
    void ScrollToLine(int line);
    int LineKeptInView() const { return KeptLine; }
    // The first line shown, or wxNOT_FOUND when the list is empty.
    int GetTopLine() const;

    // As wide as text of width needs, scroll bar included, but never wider than most.
    void FitTextWidth(int width, int most);

private:
    void OnSelectionChanged(wxDataViewEvent& event);
    void OnIdle(wxIdleEvent& event);
    // The rows on screen ask for their text again.
    void RefreshRowsOnScreen();
    // The view knows of every row up to line.
    void KnowUpTo(int line);
    // Tells the view of every row at once, keeping the selection and the
    // first line shown.
    void KnowAllRows();

    wxObjectDataPtr<SiteLinesModel> Model;
    wxDataViewColumn* TextColumn = nullptr;
    bool Quiet = false;
    int KeptLine = wxNOT_FOUND;
    bool WatchingRows = false;
};
