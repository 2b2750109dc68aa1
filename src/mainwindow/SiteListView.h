#pragma once

#include <wx/dataview.h>

#include <vector>

// The site list's lines, handed to the view row by row as it paints them, so
// a fill costs the same for ten sites as for a hundred thousand.
class SiteLinesModel : public wxDataViewVirtualListModel {
public:
    void SetLines(std::vector<wxString> lines);
    void DeleteLine(unsigned row);
    // Blank lines report no text, to the screen as to screen readers.
    void SetBlank(bool blank) { Blank = blank; }
    const std::vector<wxString>& Lines() const { return AllLines; }

    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    std::vector<wxString> AllLines;
    bool Blank = false;
};

// A one-column list of lines with a list box's few operations. Selections
// made by the program send no event; the user's do, and only when a line ends
// up selected.
class SiteListView : public wxDataViewCtrl {
public:
    SiteListView(wxWindow* parent, wxWindowID id, const wxSize& size);

    void SetLines(std::vector<wxString> lines);
    // A long list costs the view time in proportion to its length: it can be
    // handed over ahead, while nobody may read it yet, and shown blank until
    // RevealLines.
    void SetLinesUnrevealed(std::vector<wxString> lines);
    void RevealLines();
    const std::vector<wxString>& Lines() const { return Model->Lines(); }
    unsigned GetCount() const { return static_cast<unsigned>(Lines().size()); }
    // The whole line, as the file holds it, whatever the list shows of it.
    const wxString& GetString(unsigned line) const { return Lines()[line]; }
    void Delete(unsigned line);

    // The selected line, or wxNOT_FOUND.
    int GetSelection() const;
    // wxNOT_FOUND clears the selection.
    void SetSelection(int line);
    // Scrolls so that line is the first one shown.
    void SetFirstItem(int line);
    // The first line shown, or wxNOT_FOUND when the list is empty.
    int GetTopLine() const;

    // As wide as text of width needs, scroll bar included, but never wider than most.
    void FitTextWidth(int width, int most);

private:
    void OnSelectionChanged(wxDataViewEvent& event);

    wxObjectDataPtr<SiteLinesModel> Model;
    wxDataViewColumn* TextColumn = nullptr;
    bool Quiet = false;
};
