#!/usr/bin/python3
"""What a screen reader reads from a running program, over AT-SPI, the desktop's accessibility
bus, which the program's toolkit serves.

  atspi.py enable        turns accessibility on for the session, as a desktop does for a reader
  atspi.py tree PID      prints the accessible objects of process PID, one a line:
                         indentation, role, name in quotes, value=V, states
  atspi.py watch         prints every change of an object's name, as "name-changed 'TEXT'",
                         until it is stopped; "listening" once it has asked for them
"""
import sys

from gi.repository import Gio, GLib

TIMEOUT_MS = 5000
REGISTRY = "org.a11y.atspi.Registry"
ROOT = "/org/a11y/atspi/accessible/root"
# Bits of an object's state set (AT-SPI's state enumeration) that the checks read.
CHECKED, ENABLED, FOCUSED = 4, 8, 12


def call(bus, name, path, interface, method, args=None, reply="()"):
    return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()


def prop(bus, name, path, interface, key):
    try:
        return call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", (interface, key)), "(v)")[0]
    except GLib.Error:
        return None


def session():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def accessibility_bus():
    address = call(session(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                   reply="(s)")[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def enable():
    for key in ("IsEnabled", "ScreenReaderEnabled"):
        call(session(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
             GLib.Variant("(ssv)", ("org.a11y.Status", key, GLib.Variant("b", True))))


def application_of(bus, pid):
    for name, path in call(bus, REGISTRY, ROOT, "org.a11y.atspi.Accessible", "GetChildren",
                           reply="(a(so))")[0]:
        owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                     GLib.Variant("(s)", (name,)), "(u)")[0]
        if owner == pid:
            return name, path
    return None


def print_tree(bus, name, path, depth=0):
    role = call(bus, name, path, "org.a11y.atspi.Accessible", "GetRoleName", reply="(s)")[0]
    label = prop(bus, name, path, "org.a11y.atspi.Accessible", "Name") or ""
    words = ["  " * depth + role, "'" + label + "'"]
    value = prop(bus, name, path, "org.a11y.atspi.Value", "CurrentValue")
    if value is not None:
        words.append("value=%g" % value)
    low, high = call(bus, name, path, "org.a11y.atspi.Accessible", "GetState", reply="(au)")[0]
    states = low | high << 32
    words += [word for bit, word in ((CHECKED, "checked"), (FOCUSED, "focused"))
              if states >> bit & 1]
    if not states >> ENABLED & 1:
        words.append("disabled")
    print(" ".join(words))
    for child_name, child_path in call(bus, name, path, "org.a11y.atspi.Accessible",
                                       "GetChildren", reply="(a(so))")[0]:
        print_tree(bus, child_name, child_path, depth + 1)


def watch():
    bus = accessibility_bus()

    def changed(_bus, sender, path, _interface, _signal, args):
        # The toolkit sends the object, not its new name; a reader reads the name from it.
        if args.unpack()[0] == "accessible-name":
            name = prop(bus, sender, path, "org.a11y.atspi.Accessible", "Name")
            print("name-changed '%s'" % (name,), flush=True)

    bus.signal_subscribe(None, "org.a11y.atspi.Event.Object", "PropertyChange", None, None,
                         Gio.DBusSignalFlags.NONE, changed)
    # The toolkit sends only the events some client has asked the registry for, and drops
    # them again when that client leaves: this connection stays open while it listens.
    call(bus, REGISTRY, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent",
         GLib.Variant("(sass)", ("object:property-change:accessible-name", [], "")))
    print("listening", flush=True)
    GLib.MainLoop().run()


def main():
    if sys.argv[1:] == ["enable"]:
        enable()
    elif len(sys.argv) == 3 and sys.argv[1] == "tree":
        bus = accessibility_bus()
        found = application_of(bus, int(sys.argv[2]))
        if found is None:
            sys.exit("no application of process %s on the accessibility bus" % sys.argv[2])
        print_tree(bus, *found)
    elif sys.argv[1:] == ["watch"]:
        watch()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
