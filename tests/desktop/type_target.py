#!/usr/bin/python3
"""Two fields to type into, for the typing tests: a GTK window of its own.

Writes what the fields hold, and whether Return was pressed in the second,
to the file named on the command line each time they change."""
import os
import sys

# No session bus started on demand: it would outlive the test.
os.environ.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/clavorium-tests")
os.environ["NO_AT_BRIDGE"] = "1"

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

out = sys.argv[1]
window = Gtk.Window(title="Type target")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
login = Gtk.Entry()
password = Gtk.Entry()
box.add(login)
box.add(password)
window.add(box)
entered = []


def write(*_):
    with open(out + ".part", "w", encoding="utf-8") as f:
        f.write(login.get_text() + "\n" + password.get_text() + "\n" + ("enter" if entered else ""))
    os.replace(out + ".part", out)


def activated(*_):
    entered.append(True)
    write()


login.connect("changed", write)
password.connect("changed", write)
password.connect("activate", activated)
window.connect("destroy", Gtk.main_quit)
window.show_all()
window.present()
login.grab_focus()
write()
Gtk.main()
