/*
 * Keeps windows fitting their text after font changes, controls what GTK does with focus and
 * selection, names controls for screen readers, and adds small message, question and text helpers.
 * A font change runs in passes over the window tree: fonts first, then an immediate GTK restyle
 * with cached sizes dropped, then fitting. Sizes can still change when GTK draws later, so other
 * functions hook paint, idle and style signals to measure again. The focus and naming functions
 * share FocusPart, which finds the widget that really takes the focus. Code that calls GTK
 * directly is compiled for wxGTK only.
 */
#include "UiHelpers.h"

#include "DataFile.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/control.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

void SetFontTree(wxWindow* window, const wxFont& font)
{
    // A window that already has the font is left alone, but its children are still visited because
    // theirs may differ.
    if (window->GetFont() != font) {
        window->SetFont(font);
    }
    for (wxWindow* child : window->GetChildren()) {
        SetFontTree(child, font);
    }
}

// Works from the leaves up: a parent's Fit relies on the sizes of its children, so they must have
// settled first.
void FitTree(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        FitTree(child);
    }
    window->Fit();
    window->Layout();
    window->Refresh(true);
}

#ifdef __WXGTK__
// The one call that makes GTK compute a style at once, which also tells the
// widget (and so its text layout) of a new font; parents first, since
// children inherit.
void RestyleWidget(GtkWidget* widget, gpointer)
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_invalidate(gtk_widget_get_style_context(widget));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (GTK_IS_CONTAINER(widget)) {
        // gtk_container_forall also reaches the internal children a container made for itself,
        // which gtk_container_foreach would pass over.
        gtk_container_forall(GTK_CONTAINER(widget), RestyleWidget, nullptr);
    }
}
#endif

// Drops the cached best size throughout the tree, so that the next layout measures each window
// afresh instead of reusing a size taken with the old font.
void InvalidateBestSizes(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        InvalidateBestSizes(child);
    }
    window->InvalidateBestSize();
}

}  // namespace

void RestyleNow(wxWindow* window)
{
#ifdef __WXGTK__
    if (GtkWidget* widget = window->GetHandle()) {
        RestyleWidget(widget, nullptr);
    }
#endif
    InvalidateBestSizes(window);
}

// The three passes depend on their order: restyling needs the new fonts in place, and fitting
// before the restyle would use sizes measured with the old font.
void ApplyFontRecursively(wxWindow* window, const wxFont& font)
{
    SetFontTree(window, font);
    RestyleNow(window);
    FitTree(window);
    // A control not yet drawn can still be restyled when it first draws:
    // fit the window again then.
    wxWeakRef<wxWindow> top(wxGetTopLevelParent(window));
    // The call runs from the event loop, when the top-level window may already be gone; the weak
    // reference then tests false and nothing is touched.
    window->CallAfter([top] {
        if (top) {
            InvalidateBestSizes(top);
            top->Layout();
            top->Fit();
            top->Refresh(true);
        }
    });
}

namespace {

// What GTK makes of the children of window as it stands: which are shown,
// and the size each asks for. Reading it queues no new layout.
std::vector<int> GtkMeasures(wxWindow* window)
{
    std::vector<int> measures;
    for (wxWindow* child : window->GetChildren()) {
        // The shown flag comes first, so showing or hiding a child changes the list. With GTK, a
        // hidden child followed by a shown one asking for 20x10 at least and 40x10 by nature, in a
        // 200x100 client area, gives {0, 1, 20, 10, 40, 10, 200, 100}.
        measures.push_back(child->IsShown() ? 1 : 0);
#ifdef __WXGTK__
        if (GtkWidget* widget = child->GetHandle(); widget != nullptr && child->IsShown()) {
            GtkRequisition minimum{};
            GtkRequisition natural{};
            gtk_widget_get_preferred_size(widget, &minimum, &natural);
            measures.insert(measures.end(),
                            {minimum.width, minimum.height, natural.width, natural.height});
        }
#endif
    }
    const wxSize client = window->GetClientSize();
    measures.insert(measures.end(), {client.x, client.y});
    return measures;
}

}  // namespace

void AfterEachDraw(wxWindow* window, std::function<void()> check)
{
    // Both lambdas are copied when bound or queued; shared pointers let the copies see the same
    // flag and the same last measures.
    auto pending = std::make_shared<bool>(false);
    auto checked = std::make_shared<std::vector<int>>();
    window->Bind(wxEVT_PAINT, [window, pending, checked, check](wxPaintEvent& event) {
        // Skipping lets the window's normal painting go on after this handler.
        event.Skip();
        if (*pending) {
            return;
        }
        *pending = true;
        window->CallAfter([window, pending, checked, check] {
            *pending = false;
            // Measuring a label again makes GTK lay the window out and draw
            // it again, which would bring us back here at every frame: only
            // once GTK measures something new.
            std::vector<int> measures = GtkMeasures(window);
            // The first draw gets past this test, since checked starts empty while the measures
            // hold at least the client size.
            if (measures == *checked) {
                return;
            }
            // The measures are taken again after check, because it may itself resize things;
            // keeping the earlier ones would make the next draw look like a change.
            check();
            *checked = GtkMeasures(window);
        });
    });
}

void FitAgainWhenIdle(wxWindow* window, std::function<void()> fit)
{
    // The handler stays bound for the window's life, and this shared flag turns it into a no-op
    // after the first idle event.
    auto done = std::make_shared<bool>(false);
    window->Bind(wxEVT_IDLE, [done, fit](wxIdleEvent& event) {
        event.Skip();
        if (!*done) {
            *done = true;
            // The flag is already set here, so an idle event arriving while fit runs cannot start
            // it a second time.
            fit();
        }
    });
}

#ifdef __WXGTK__
namespace {

// The part of window that takes the focus: the view inside a scrolled frame.
GtkWidget* FocusPart(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget))) {
            return child;
        }
    }
    return widget;
}

}  // namespace
#endif

void SetAccessibleName(wxWindow* control, const wxString& name)
{
    control->SetName(name);
#ifdef __WXGTK__
    const wxScopedCharBuffer text = name.utf8_str();
    // A scrolled control has two widgets, the frame and the view inside, and both get the name;
    // for other controls the two entries are the same widget.
    for (GtkWidget* widget : {control->GetHandle(), FocusPart(control)}) {
        if (widget != nullptr) {
            atk_object_set_name(gtk_widget_get_accessible(widget), text.data());
        }
    }
#endif
}

#ifdef __WXGTK__
namespace {

// Only ever enlarges, each direction by itself: a control of 80x30 whose best size is now 95x28
// becomes 95x30. The layout of the top-level window waits until GTK has finished emitting the
// signal.
void OnLabelRestyled(GtkWidget*, gpointer data)
{
    auto* control = static_cast<wxWindow*>(data);
    control->InvalidateBestSize();
    const wxSize best = control->GetBestSize();
    const wxSize size = control->GetSize();
    if (size.x < best.x || size.y < best.y) {
        control->SetSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));
        control->CallAfter([control] {
            if (wxWindow* top = wxGetTopLevelParent(control)) {
                top->Layout();
                top->Fit();
            }
        });
    }
}

}  // namespace
#endif

void GrowWithItsLabel(wxWindow* control)
{
#ifdef __WXGTK__
    GtkWidget* widget = control->GetHandle();
    if (widget != nullptr && GTK_IS_BIN(widget)) {
        // The signal is taken from the child inside the widget, the label whose restyling changes
        // the size needed; a widget without a child is left unconnected.
        if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget))) {
            g_signal_connect(label, "style-updated", G_CALLBACK(OnLabelRestyled), control);
        }
    }
#endif
}

void FocusWithoutSelecting(wxWindow* list)
{
#ifdef __WXGTK__
    // A GTK list given the focus with no row selected selects its first row,
    // which would count as the user's choice.
    GtkWidget* view = FocusPart(list);
    if (view != nullptr && GTK_IS_TREE_VIEW(view)) {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        // With a row already selected GTK has no reason to pick one, so the plain SetFocus at the
        // end is enough. With none selected, switching the mode to GTK_SELECTION_NONE loses
        // nothing.
        if (gtk_tree_selection_count_selected_rows(selection) == 0) {
            const GtkSelectionMode mode = gtk_tree_selection_get_mode(selection);
            gtk_tree_selection_set_mode(selection, GTK_SELECTION_NONE);
            list->SetFocus();
            gtk_tree_selection_set_mode(selection, mode);
            return;
        }
    }
#endif
    list->SetFocus();
}

#ifdef __WXGTK__
namespace {

// GTK's own grab-focus handler runs between these two.
void BeforeListFocus(GtkWidget* view, gpointer)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    if (gtk_tree_selection_get_mode(selection) != GTK_SELECTION_NONE &&
        gtk_tree_selection_count_selected_rows(selection) == 0) {
        // The mode is stored plus one because absent data reads as 0. GTK_SELECTION_BROWSE, which
        // is 2, is kept as 3 and AfterListFocus turns it back into 2.
        g_object_set_data(G_OBJECT(view), "clavorium-mode",
                          GINT_TO_POINTER(gtk_tree_selection_get_mode(selection) + 1));
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_NONE);
    }
}

void AfterListFocus(GtkWidget* view, gpointer)
{
    const int mode = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "clavorium-mode"));
    if (mode != 0) {
        // Clearing the mark keeps a later focus, one that BeforeListFocus left alone, from
        // restoring an outdated mode.
        g_object_set_data(G_OBJECT(view), "clavorium-mode", nullptr);
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)),
                                    static_cast<GtkSelectionMode>(mode - 1));
    }
}

}  // namespace
#endif

void KeepSelectionOnFocus(wxWindow* list)
{
#ifdef __WXGTK__
    GtkWidget* view = FocusPart(list);
    if (view != nullptr && GTK_IS_TREE_VIEW(view)) {
        g_signal_connect(view, "grab-focus", G_CALLBACK(BeforeListFocus), nullptr);
        g_signal_connect_after(view, "grab-focus", G_CALLBACK(AfterListFocus), nullptr);
    }
#else
    (void)list;
#endif
}

void KeepOutOfFocus(wxWindow* window)
{
    // The toolkit's own Tab navigation and GTK's focus chain are separate, so each is told.
    window->DisableFocusFromKeyboard();
#ifdef __WXGTK__
    if (GtkWidget* widget = window->GetHandle()) {
        gtk_widget_set_can_focus(widget, FALSE);
    }
#endif
}

// Turns the label's text into one plain line: "&File\nname " becomes "File name", without the
// mnemonic mark, the line break or the outer space.
void NameAfterLabel(wxWindow* control, const wxWindow* label)
{
    wxString name = wxControl::RemoveMnemonics(label->GetLabel());
    name.Replace("\n", " ");
    SetAccessibleName(control, name.Strip(wxString::both));
#ifdef __WXGTK__
    // The label's mnemonic (Alt and its underlined letter) moves to the control.
    GtkWidget* text = label->GetHandle();
    if (text != nullptr && GTK_IS_LABEL(text)) {
        gtk_label_set_mnemonic_widget(GTK_LABEL(text), FocusPart(control));
    }
#endif
}

wxString AccessibleName(wxWindow* window)
{
#ifdef __WXGTK__
    GtkWidget* widget = FocusPart(window);
    if (widget == nullptr) {
        return wxString();
    }
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
    // ATK may hold no name for a widget, and the null it then returns becomes an empty string.
    return name == nullptr ? wxString() : wxString::FromUTF8(name);
#else
    return window->GetName();
#endif
}

// The window must have a sizer. Either direction is enough: needing 300x120 with a client area of
// 320x110 gives true, because 120 exceeds 110.
bool OutgrownAfterRemeasure(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        child->InvalidateBestSize();
    }
    const wxSize need = window->GetSizer()->GetMinSize();
    const wxSize have = window->GetClientSize();
    return need.x > have.x || need.y > have.y;
}

void ShowMessage(wxWindow* parent, const wxString& text)
{
    wxMessageDialog dialog(parent, text, "Message", wxOK | wxCENTRE);
    dialog.ShowModal();
}

bool AskYesNo(wxWindow* parent, const wxString& question)
{
    wxMessageDialog dialog(parent, question, "Message", wxYES_NO | wxICON_QUESTION | wxCENTRE);
    // Closing the box without answering counts as No.
    return dialog.ShowModal() == wxID_YES;
}

wxString StorableProblemMessage(const wxString& text)
{
    const Storability check = CheckStorable(text);
    switch (check.Problem) {
        case StorableProblem::None:
            return wxString();
        case StorableProblem::Unencodable:
            return wxString::Format(_("Character '%s' cannot be stored."),
                                    wxString(check.Character));
        case StorableProblem::TooLong:
            return _("This text is too long.");
        case StorableProblem::Reserved:
            return _("The text LAST_RECORD is reserved.");
    }
    return wxString();
}

// Inserted text goes straight to the result and is not scanned: "Move * to ?" with "a?" and "b"
// gives "Move a? to b". When question is empty, a "?" in the pattern stays as ordinary
// punctuation.
wxString FillPlaceholders(const wxString& pattern, const wxString& star, const wxString& question)
{
    wxString text;
    for (const wxUniChar c : pattern) {
        if (c == '*') {
            text += star;
        } else if (c == '?' && !question.empty()) {
            text += question;
        } else {
            text += c;
        }
    }
    return text;
}

// The text carries no zone offset, so stamps made in different zones cannot be compared directly.
wxString CurrentTimeStamp()
{
    return wxDateTime::Now().Format("%Y-%m-%dT%H:%M:%S");
}
