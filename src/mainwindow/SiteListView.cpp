#include "SiteListView.h"

#include "SiteListModel.h"

#include <wx/settings.h>
#include <wx/app.h>

#include <algorithm>
#include <iterator>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void SiteLinesModel::SetLines(std::vector<wxString> lines)
{
    AllLines = std::move(lines);
    FoundNames.reset();
    FoundRows.clear();
    Known = static_cast<unsigned>(AllLines.size());
    Reset(Known);
}

// The names are shared and rows holds indices into them: with names {a, b, c} and rows {2, 0} the
// list shows c, then a. Every index must be below the size of names, as LineAt checks nothing.
void SiteLinesModel::ShowFound(std::shared_ptr<const Names> names, std::vector<unsigned> rows,
                               bool moreMayFollow)
{
    FoundNames = std::move(names);
    FoundRows = std::move(rows);
    TellChange(!moreMayFollow);
}

void SiteLinesModel::AddFound(const std::vector<unsigned>& rows)
{
    // Rows that arrive once every line is shown again are dropped, having no names to point into.
    // During a find even an empty batch has an effect: TellChange then forgets the blank rows kept
    // for more results.
    if (FoundNames) {
        FoundRows.insert(FoundRows.end(), rows.begin(), rows.end());
        TellChange();
    }
}

void SiteLinesModel::ShowEveryLine()
{
    FoundNames.reset();
    FoundRows.clear();
    TellChange();
}

void SiteLinesModel::TellChange(bool forget)
{
    // Measured: the view takes about 3 microseconds to forget a row, 1 to
    // learn of one at the end, and less than 1 per row to start again.
    constexpr unsigned ForgetAtOnce = 16;
    const unsigned shown = ShownCount();
    if (!forget) {
        // The rows known past those shown stay, blank.
    } else if (Known > shown + ForgetAtOnce) {
        // With 5000 rows known, 300 now shown and AtOnce at 64, the view starts again from 64 rows
        // and CatchUp below adds 64 more, which leaves 172 for idle time.
        Known = std::min(shown, AtOnce);
        Reset(Known);
    } else if (Known > shown) {
        // A small surplus goes row by row: with 70 known and 60 shown, rows 60 to 69 are deleted.
        wxArrayInt gone;
        for (unsigned row = shown; row < Known; ++row) {
            gone.push_back(static_cast<int>(row));
        }
        Known = shown;
        RowsDeleted(gone);
    }
    CatchUp(AtOnce);
}

void SiteLinesModel::CatchUp(unsigned most)
{
    const unsigned shown = ShownCount();
    for (unsigned told = 0; told < most && Known < shown; ++told) {
        ++Known;
        RowAppended();
    }
}

bool SiteLinesModel::FarBehind() const
{
    const unsigned behind = ShownCount() - std::min(Known, ShownCount());
    return behind > Slice && behind > ShownCount() / 4;
}

void SiteLinesModel::KnowAll()
{
    Known = ShownCount();
    Reset(Known);
}

unsigned SiteLinesModel::ShownCount() const
{
    return static_cast<unsigned>(FoundNames ? FoundRows.size() : AllLines.size());
}

// The row must be below ShownCount(), not merely below KnownCount(), which can count blank rows
// that have no line.
const wxString& SiteLinesModel::LineAt(unsigned row) const
{
    return FoundNames ? (*FoundNames)[FoundRows[row]] : AllLines[row];
}

void SiteLinesModel::DeleteLine(unsigned row)
{
    if (FoundNames) {
        // Its line in the alphabetical part, which comes after the frequent sites.
        const auto line = std::find(AllLines.rbegin(), AllLines.rend(), LineAt(row));
        // The reverse search finds the last occurrence: in {b, separator, a, b} it removes the b
        // at index 3. A reverse iterator's base() lies one past its element, hence std::next. This
        // must come before FoundRows loses the row, because LineAt reads the name through it.
        if (line != AllLines.rend()) {
            AllLines.erase(std::next(line).base());
        }
        FoundRows.erase(FoundRows.begin() + row);
    } else {
        AllLines.erase(AllLines.begin() + row);
    }
    // The view is told only of a row it knows; one still waiting for CatchUp just vanishes from
    // the count.
    if (row < Known) {
        --Known;
        RowDeleted(row);
    }
}

void SiteLinesModel::GetValueByRow(wxVariant& value, unsigned row, unsigned) const
{
    // The bound protects LineAt when the view asks for a blank row kept past the end of the found
    // ones.
    value = !Blank && row < ShownCount() ? ShownLine(LineAt(row)) : wxString();
}

namespace {

// The cell's padding and the view's frame, in pixels.
constexpr int CellPadding = 12;
constexpr int FrameWidth = 4;

}  // namespace

SiteListView::SiteListView(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxDataViewCtrl(parent, id, wxDefaultPosition, size, wxDV_SINGLE | wxDV_NO_HEADER),
      Model(new SiteLinesModel)
{
    // The control takes its own reference to the model, and the one from new stays with the Model
    // member.
    AssociateModel(Model.get());
    auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT);
    renderer->EnableEllipsize(wxELLIPSIZE_END);
    // A fixed width: an automatic one would measure every row.
    TextColumn = new wxDataViewColumn(wxEmptyString, renderer, 0, 100, wxALIGN_LEFT, 0);
    AppendColumn(TextColumn);
#ifdef __WXGTK__
    // Rows share the first one's height, so the view never measures the others.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(GtkGetTreeView()), TRUE);
#endif
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &SiteListView::OnSelectionChanged, this);
    Bind(wxEVT_IDLE, &SiteListView::OnIdle, this);
}

void SiteListView::OnIdle(wxIdleEvent& event)
{
    if (Model->CatchingUp()) {
        // Every line again after a find, a hundred thousand of them: at once,
        // once the screenful told at once is drawn.
        if (Model->FarBehind()) {
            KnowAllRows();
        } else {
            Model->CatchUp(SiteLinesModel::Slice);
        }
        event.RequestMore(Model->CatchingUp());
    }
    event.Skip();
}

void SiteListView::KnowUpTo(int line)
{
    if (line >= static_cast<int>(Model->KnownCount()) && Model->FarBehind()) {
        KnowAllRows();
    }
    while (line >= static_cast<int>(Model->KnownCount()) && Model->CatchingUp()) {
        Model->CatchUp(SiteLinesModel::Slice);
    }
}

void SiteListView::KnowAllRows()
{
    const int selected = GetSelection();
    const int top = GetTopLine();
    Quiet = true;
    Model->KnowAll();
    if (selected != wxNOT_FOUND) {
        Select(Model->GetItem(static_cast<unsigned>(selected)));
    }
    Quiet = false;
    if (top > 0) {
        SetFirstItem(top);
    }
}

void SiteListView::OnSelectionChanged(wxDataViewEvent& event)
{
    if (!Quiet && GetSelection() != wxNOT_FOUND) {
        // Skipping lets the event travel on to the handlers outside; without it the event ends
        // here.
        event.Skip();
    }
}

void SiteListView::SetLines(std::vector<wxString> lines)
{
    // Quiet is a plain flag, not a counter: a method that sets it must not call another that does,
    // or the inner one would clear it too early.
    Quiet = true;
    Model->SetLines(std::move(lines));
    Quiet = false;
}

void SiteListView::ShowFound(std::shared_ptr<const SiteLinesModel::Names> names,
                             std::vector<unsigned> rows, bool moreMayFollow)
{
    Quiet = true;
    UnselectAll();  // the line selected may be another site now
    // Set before the model changes, since TellChange reads it to size the first slice.
    Model->SetAtOnce(ScreenfulRows());
    Model->ShowFound(std::move(names), std::move(rows), moreMayFollow);
    Quiet = false;
    // Rows the view already knew got no notice that their text changed, so those on screen are
    // told here.
    RefreshRowsOnScreen();
}

void SiteListView::AddFound(const std::vector<unsigned>& rows)
{
    Quiet = true;
    Model->AddFound(rows);
    Quiet = false;
    if (Model->CatchingUp()) {
        wxWakeUpIdle();
    }
}

void SiteListView::ShowEveryLine()
{
    Quiet = true;
    UnselectAll();
    Model->SetAtOnce(ScreenfulRows());
    Model->ShowEveryLine();
    Quiet = false;
    RefreshRowsOnScreen();
}

std::vector<wxString> SiteListView::ShownLines() const
{
    std::vector<wxString> lines;
    lines.reserve(GetCount());
    for (unsigned row = 0; row < GetCount(); ++row) {
        lines.push_back(GetString(row));
    }
    return lines;
}

void SiteListView::SetLinesUnrevealed(std::vector<wxString> lines)
{
    // Blank first, or the view could read the text while the lines are handed over.
    Model->SetBlank(true);
    SetLines(std::move(lines));
}

void SiteListView::RevealLines()
{
    Model->SetBlank(false);
    // Only the rows on screen were ever read blank, by the view or by a
    // screen reader.
    RefreshRowsOnScreen();
}

unsigned SiteListView::ScreenfulRows() const
{
    // A page of 40 rows gives 2 * 41 = 82; a negative count is taken as 0, giving 2, which the
    // minimum raises to 64.
    return std::max(2 * static_cast<unsigned>(std::max(GetCountPerPage(), 0) + 1),
                    SiteLinesModel::FewestAtOnce);
}

void SiteListView::RefreshRowsOnScreen()
{
    const int top = std::max(GetTopLine(), 0);
    // One row more than a page, for the row cut off at the bottom edge.
    const int shown = std::max(GetCountPerPage(), 0) + 1;
    for (int row = top; row < top + shown && row < static_cast<int>(Model->KnownCount()); ++row) {
        Model->RowChanged(static_cast<unsigned>(row));
    }
    Refresh();
}

void SiteListView::Delete(unsigned line)
{
    Quiet = true;
    Model->DeleteLine(line);
    Quiet = false;
}

int SiteListView::GetSelection() const
{
    const wxDataViewItem item = wxDataViewCtrl::GetSelection();
    if (!item.IsOk()) {
        return wxNOT_FOUND;
    }
    // A blank row kept while a find goes on shows no site.
    const unsigned row = Model->GetRow(item);
    return row < GetCount() ? static_cast<int>(row) : wxNOT_FOUND;
}

void SiteListView::SetSelection(int line)
{
    Quiet = true;
    if (line == wxNOT_FOUND || line >= static_cast<int>(GetCount())) {
        UnselectAll();
    } else {
        // A row can be selected only once the view knows of it, so any slices still missing are
        // told now.
        KnowUpTo(line);
        Select(Model->GetItem(static_cast<unsigned>(line)));
    }
    Quiet = false;
}

void SiteListView::SetFirstItem(int line)
{
    if (line < 0 || line >= static_cast<int>(GetCount())) {
        return;
    }
    // The view may show a whole page from there.
    KnowUpTo(line + std::max(GetCountPerPage(), 0));
#ifdef __WXGTK__
    GtkTreePath* path = gtk_tree_path_new_from_indices(line, -1);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(GtkGetTreeView()), path, nullptr, TRUE, 0.0F, 0.0F);
    gtk_tree_path_free(path);
#else
    EnsureVisible(Model->GetItem(static_cast<unsigned>(line)));
#endif
}

#ifdef __WXGTK__
namespace {

// The view's rows change height or number after a scroll was asked for (a
// new font, rows told later): scroll to the line asked for again.
void OnRowsMeasured(GtkAdjustment*, gpointer data)
{
    auto* view = static_cast<SiteListView*>(data);
    view->ScrollToLine(view->LineKeptInView());
}

}  // namespace
#endif

void SiteListView::ScrollToLine(int line)
{
    if (line < 0 || line >= static_cast<int>(GetCount()) || line != GetSelection()) {
        KeptLine = wxNOT_FOUND;
        return;
    }
    KnowUpTo(line);
#ifdef __WXGTK__
    if (KeptLine == wxNOT_FOUND && !WatchingRows) {
        WatchingRows = true;
        GtkAdjustment* rows = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(GtkGetTreeView()));
        g_signal_connect(rows, "changed", G_CALLBACK(OnRowsMeasured), this);
    }
#endif
    KeptLine = line;
#ifdef __WXGTK__
    GtkTreePath* path = gtk_tree_path_new_from_indices(line, -1);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(GtkGetTreeView()), path, nullptr, FALSE, 0.0F, 0.0F);
    gtk_tree_path_free(path);
#else
    EnsureVisible(Model->GetItem(static_cast<unsigned>(line)));
#endif
}

int SiteListView::GetTopLine() const
{
    const wxDataViewItem item = GetTopItem();
    return item.IsOk() ? static_cast<int>(Model->GetRow(item)) : wxNOT_FOUND;
}

void SiteListView::FitTextWidth(int width, int most)
{
    const int chrome = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + FrameWidth;
    // With a chrome of 20, a width of 300 and a most of 250, total is min(332, 250) = 250 and the
    // column gets 230. A most below twice the chrome is raised to that, so the column keeps a
    // positive width.
    const int total = std::min(width + CellPadding + chrome, std::max(most, 2 * chrome));
    TextColumn->SetWidth(total - chrome);
    SetMinSize(wxSize(total, GetMinSize().y));
}
