#!/usr/bin/python3
"""A RemoteDesktop portal for the typing tests, on the session bus it is given.

Answers every request at once, as a user who consents, and records on the
file named first what it is asked: the restore token each SelectDevices
brings, and each keysym pressed or released. The device types it offers are
the second argument (1: a keyboard)."""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

RECORD = sys.argv[1]
DEVICES = int(sys.argv[2]) if len(sys.argv) > 2 else 7
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.RemoteDesktop"

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
starts = [0]


def note(line):
    with open(RECORD, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass


class Session(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Session", in_signature="", out_signature="")
    def Close(self):
        note("close")
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def answer(self, sender, options, results):
        path = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), options["handle_token"])
        request = Request(bus, path)

        def respond():
            request.Response(dbus.UInt32(0), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.idle_add(respond)
        return dbus.ObjectPath(path)

    @dbus.service.method(IFACE, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        session = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"),
                                        options["session_handle_token"])
        Session(bus, session)
        return self.answer(sender, options, {"session_handle": dbus.String(session)})

    @dbus.service.method(IFACE, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session, options, sender=None):
        note("select types=%d persist=%d restore=%s" % (
            options.get("types", 0), options.get("persist_mode", 0),
            options.get("restore_token", "")))
        return self.answer(sender, options, {})

    @dbus.service.method(IFACE, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session, parent, options, sender=None):
        starts[0] += 1
        return self.answer(sender, options, {
            "devices": dbus.UInt32(DEVICES & 1),
            "restore_token": dbus.String("token-%d" % starts[0])})

    @dbus.service.method(IFACE, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeysym(self, session, options, keysym, state):
        note("key %x %d" % (keysym & 0xffffffff, state))

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == IFACE and name == "AvailableDeviceTypes":
            return dbus.UInt32(DEVICES)
        if interface == IFACE and name == "version":
            return dbus.UInt32(2)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.UnknownProperty")


portal = Portal(bus, PATH)
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
GLib.MainLoop().run()
