#pragma once

#include <wx/app.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// What the benchmarks of a real window share: GTK's events run, a key
// pressed as the keyboard presses it, and the figures of several runs.

inline void DrainEvents()
{
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
    wxTheApp->ProcessPendingEvents();
}

// A key pressed and released as GTK gets it from the keyboard, to whatever
// has the focus in widget's window.
inline void PressKey(GtkWidget* widget, guint key, GdkModifierType modifiers = GdkModifierType(0))
{
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    GdkDisplay* display = gdk_window_get_display(window);
    GdkKeymapKey* entries = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key, &entries, &count);
    if (count == 0) {
        std::fprintf(stderr, "no key for %u\n", key);
        std::exit(1);
    }
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = key;
    event->key.state = modifiers;
    event->key.hardware_keycode = static_cast<guint16>(entries[0].keycode);
    event->key.group = static_cast<guint8>(entries[0].group);
    g_free(entries);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    event->type = GDK_KEY_RELEASE;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Spread(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end()) -
           *std::min_element(values.begin(), values.end());
}
