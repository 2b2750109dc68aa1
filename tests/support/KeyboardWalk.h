#pragma once

// Walks a window by the keyboard alone, as a person who uses no mouse would.

#include "GuiHarness.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace keys {

// The widget of window that takes the focus: the view inside a scrolled frame.
inline GtkWidget* FocusWidget(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget))) {
            return child;
        }
    }
    return widget;
}

inline bool TakesKeyboard(wxWindow* window)
{
    GtkWidget* widget = FocusWidget(window);
    return widget != nullptr && gtk_widget_get_can_focus(widget) &&
           gtk_widget_is_sensitive(widget) && gtk_widget_get_mapped(widget) &&
           window->IsShownOnScreen();
}

inline void CollectStops(wxWindow* window, std::vector<wxWindow*>& stops)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) {
            continue;
        }
        // Arrows move within a group of radio buttons; Tab reaches the chosen one.
        auto* radio = dynamic_cast<wxRadioButton*>(child);
        if (radio != nullptr && !radio->GetValue()) {
            continue;
        }
        if (TakesKeyboard(child)) {
            stops.push_back(child);
        } else {
            CollectStops(child, stops);
        }
    }
}

inline std::string Describe(wxWindow* window)
{
    wxString label = wxControl::RemoveMnemonics(window->GetLabel());
    if (label.empty()) {
        label = window->GetName();
    }
    return wxString::Format("%s %d '%s'", window->GetClassInfo()->GetClassName(), window->GetId(),
                            label)
        .utf8_string();
}

// The stop that holds the focus, if any.
inline wxWindow* FocusedStop(const std::vector<wxWindow*>& stops)
{
    wxWindow* focus = wxWindow::FindFocus();
    for (wxWindow* stop : stops) {
        if (focus != nullptr && (focus == stop || stop->IsDescendant(focus))) {
            return stop;
        }
        GtkWidget* widget = FocusWidget(stop);
        if (gtk_widget_has_focus(widget)) {
            return stop;
        }
    }
    return nullptr;
}

// Presses Tab until the focus comes back where it began; the controls it never reached.
inline std::vector<std::string> UnreachedByTab(wxWindow* window)
{
    std::vector<wxWindow*> stops;
    CollectStops(window, stops);
    EXPECT_FALSE(stops.empty());
    std::set<wxWindow*> reached;
    gui::GiveKeyboard(window);
    wxWindow* first = FocusedStop(stops);
    if (first == nullptr && !stops.empty()) {
        stops.front()->SetFocus();
        gui::Pump(30);
        first = FocusedStop(stops);
    }
    if (first != nullptr) {
        reached.insert(first);
    }
    for (std::size_t i = 0; i < 2 * stops.size() + 4; ++i) {
        gui::Press(window, GDK_KEY_Tab);
        wxWindow* now = FocusedStop(stops);
        if (now != nullptr) {
            reached.insert(now);
        }
    }
    std::vector<std::string> unreached;
    for (wxWindow* stop : stops) {
        if (reached.count(stop) == 0) {
            unreached.push_back(Describe(stop));
        }
    }
    return unreached;
}

// The letter after the mnemonic mark, lower case; 0 when there is none.
inline wxUniChar Mnemonic(const wxString& label)
{
    for (std::size_t i = 0; i + 1 < label.length(); ++i) {
        if (label[i] == '&') {
            if (label[i + 1] == '&') {
                ++i;
                continue;
            }
            return wxString(label[i + 1]).Lower()[0];
        }
    }
    return 0;
}

inline void CollectLabelled(wxWindow* window, std::vector<wxWindow*>& labelled)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen()) {
            continue;
        }
        const bool button = dynamic_cast<wxButton*>(child) != nullptr ||
                            dynamic_cast<wxCheckBox*>(child) != nullptr ||
                            dynamic_cast<wxRadioButton*>(child) != nullptr;
        // A label that names a field: GTK knows the field it moves to.
        bool fieldLabel = false;
        if (dynamic_cast<wxStaticText*>(child) != nullptr && GTK_IS_LABEL(child->GetHandle())) {
            GtkWidget* target = gtk_label_get_mnemonic_widget(GTK_LABEL(child->GetHandle()));
            fieldLabel = target != nullptr && !GTK_IS_BUTTON(target);
        }
        if ((button && !child->GetLabel().empty()) || fieldLabel) {
            labelled.push_back(child);
        }
        CollectLabelled(child, labelled);
    }
}

// Buttons and field labels without a mnemonic, and mnemonics given twice.
inline std::vector<std::string> MnemonicProblems(wxWindow* window)
{
    std::vector<wxWindow*> labelled;
    CollectLabelled(window, labelled);
    std::vector<std::string> problems;
    std::map<wxUniChar, std::string> taken;
    for (wxWindow* control : labelled) {
        const wxUniChar key = Mnemonic(control->GetLabel());
        if (key == 0) {
            problems.push_back("no mnemonic: " + Describe(control));
            continue;
        }
        const auto [at, fresh] = taken.emplace(key, Describe(control));
        if (!fresh) {
            problems.push_back("'" + wxString(key).utf8_string() + "' twice: " + at->second + ", " +
                               Describe(control));
        }
    }
    return problems;
}

}  // namespace keys
