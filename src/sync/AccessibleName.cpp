/*
 * Gives a control's name to ATK, the GTK accessibility layer, and reads it back, through the
 * widget and the view inside a scrolled frame.
 */
#include "AccessibleName.h"

#include <wx/window.h>

#include <gtk/gtk.h>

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

void SetAccessibleName(wxWindow* window, const wxString& name)
{
    window->SetName(name);
    // This buffer owns the UTF-8 text, so text.data() stays valid for both widgets.
    const wxScopedCharBuffer text = name.utf8_str();
    // Without a scrolled frame both entries are the same widget, which then gets the same name
    // twice.
    for (GtkWidget* widget : {window->GetHandle(), FocusPart(window)}) {
        if (widget != nullptr) {
            atk_object_set_name(gtk_widget_get_accessible(widget), text.data());
        }
    }
}

wxString AccessibleName(wxWindow* window)
{
    GtkWidget* widget = FocusPart(window);
    if (widget == nullptr) {
        return wxString();
    }
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
    return name == nullptr ? wxString() : wxString::FromUTF8(name);
}
