#!/usr/bin/env python3
"""The desktop services an end-to-end test owns on its private session bus:

- org.kde.StatusNotifierWatcher: a tray host that accepts every item and records it;
- org.freedesktop.Notifications: a notification server that reads bodies as markup
  ("body-markup") and records every notification it is asked to show.

Each record is one JSON line appended to the file given with --record: {"item": {"sender", "path"}}
or {"notify": {"app", "summary", "body", "hints"}}. Prints "ready" once both names are owned and
serves until it is terminated. Usage: desktop_services.py serve --record FILE.

A session manager (org.gnome.SessionManager) is served on its own: desktop_services.py session
--record FILE. Clients that register are recorded as {"session-client": {"app", "path"}}, their
answers as {"end-session-response": {"path", "ok", "reason"}}; SIGUSR1 ends the session (QueryEndSession,
then EndSession, to every client).

The same program is the tests' client of a registered tray item (JSON on standard output):
  desktop_services.py menu SENDER PATH          -> [[id, label], ...] of the item's menu
  desktop_services.py click SENDER PATH LABEL   -> clicks the menu entry with that label
  desktop_services.py property SENDER PATH NAME -> a property of org.kde.StatusNotifierItem
  desktop_services.py secondary SENDER PATH     -> the item's secondary activation
DBUS_SESSION_BUS_ADDRESS names the bus. Needs python3-gi (run with the system's python3)."""

import argparse
import json
import signal
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""

NOTIFICATIONS_XML = """
<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""

SESSION_MANAGER_XML = """
<node><interface name="org.gnome.SessionManager">
  <method name="RegisterClient">
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="o" direction="out"/>
  </method>
</interface></node>"""

SESSION_CLIENT_XML = """
<node><interface name="org.gnome.SessionManager.ClientPrivate">
  <method name="EndSessionResponse"><arg type="b" direction="in"/><arg type="s" direction="in"/></method>
  <signal name="QueryEndSession"><arg type="u"/></signal>
  <signal name="EndSession"><arg type="u"/></signal>
  <signal name="Stop"/>
</interface></node>"""

CLIENT_INTERFACE = "org.gnome.SessionManager.ClientPrivate"


class SessionManager:
    def __init__(self, bus, record):
        self.bus = bus
        self.record = record
        self.clients = []
        self.client_info = Gio.DBusNodeInfo.new_for_xml(SESSION_CLIENT_XML).interfaces[0]

    def write(self, entry):
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def manager_call(self, connection, sender, path, interface, method, params, invocation):
        app, _startup_id = params.unpack()
        client = f"/org/gnome/SessionManager/Client{len(self.clients) + 1}"
        connection.register_object(client, self.client_info, self.client_call, None, None)
        self.clients.append(client)
        self.write({"session-client": {"app": app, "path": client}})
        invocation.return_value(GLib.Variant("(o)", (client,)))

    def client_call(self, connection, sender, path, interface, method, params, invocation):
        ok, reason = params.unpack()
        self.write({"end-session-response": {"path": path, "ok": ok, "reason": reason}})
        invocation.return_value(None)

    def end_session(self):
        for name in ("QueryEndSession", "EndSession"):
            for client in self.clients:
                self.bus.emit_signal(None, client, CLIENT_INTERFACE, name, GLib.Variant("(u)", (0,)))
        return GLib.SOURCE_CONTINUE


def serve_session_manager(record):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    manager = SessionManager(bus, record)
    info = Gio.DBusNodeInfo.new_for_xml(SESSION_MANAGER_XML).interfaces[0]
    bus.register_object("/org/gnome/SessionManager", info, manager.manager_call, None, None)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, manager.end_session)
    Gio.bus_own_name_on_connection(bus, "org.gnome.SessionManager", Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), None)
    GLib.MainLoop().run()


class Services:
    def __init__(self, record):
        self.record = record
        self.items = []
        self.next_id = 1
        self.owned = 0

    def write(self, entry):
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def watcher_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            # Items register with their object path, or with their bus name (then the path is fixed).
            item_path = service if service.startswith("/") else "/StatusNotifierItem"
            item_sender = sender if service.startswith("/") else service
            self.items.append(f"{item_sender}{item_path}")
            self.write({"item": {"sender": item_sender, "path": item_path}})
            connection.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                   "StatusNotifierItemRegistered", GLib.Variant("(s)", (self.items[-1],)))
        invocation.return_value(None)

    def watcher_property(self, connection, sender, path, interface, name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", self.items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    def notifications_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "body-markup"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("e2e-recorder", "velmora-tests", "1", "1.2")))
        elif method == "Notify":
            app, replaces, _icon, summary, body, _actions, hints, _timeout = params.unpack()
            self.write({"notify": {"app": app, "summary": summary, "body": body,
                                   "hints": {k: v for k, v in hints.items() if isinstance(v, (bool, int, str))}}})
            nid = replaces or self.next_id
            self.next_id += 1
            invocation.return_value(GLib.Variant("(u)", (nid,)))
        else:
            invocation.return_value(None)

    def acquired(self, *_):
        self.owned += 1
        if self.owned == 2:
            print("ready", flush=True)


ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def call(bus, sender, path, interface, method, args, reply_type):
    return bus.call_sync(sender, path, interface, method, args,
                         GLib.VariantType.new(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def item_property(bus, sender, path, name):
    (value,) = call(bus, sender, path, "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", (ITEM, name)), "(v)")
    return value


def menu_entries(bus, sender, path):
    menu_path = item_property(bus, sender, path, "Menu")
    _revision, layout = call(bus, sender, menu_path, MENU, "GetLayout",
                             GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    _root, _props, children = layout
    return menu_path, [(child[0], child[1].get("label", "")) for child in children]


def client(command, sender, path, extra):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if command == "menu":
        print(json.dumps(menu_entries(bus, sender, path)[1], ensure_ascii=False))
    elif command == "click":
        menu_path, entries = menu_entries(bus, sender, path)
        wanted = [number for number, label in entries if label == extra]
        if not wanted:
            raise SystemExit(f"no menu entry {extra!r} in {entries}")
        call(bus, sender, menu_path, MENU, "Event",
             GLib.Variant("(isvu)", (wanted[0], "clicked", GLib.Variant("s", ""), 0)), None)
        print("null")
    elif command == "property":
        print(json.dumps(item_property(bus, sender, path, extra), ensure_ascii=False))
    elif command == "secondary":
        call(bus, sender, path, ITEM, "SecondaryActivate", GLib.Variant("(ii)", (0, 0)), None)
        print("null")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] not in ("serve", "session"):
        return client(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["serve", "session"])
    parser.add_argument("--record", required=True)
    options = parser.parse_args()
    if options.mode == "session":
        return serve_session_manager(options.record)
    services = Services(options.record)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    notifications = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
    bus.register_object("/StatusNotifierWatcher", watcher, services.watcher_call, services.watcher_property, None)
    bus.register_object("/org/freedesktop/Notifications", notifications, services.notifications_call, None, None)
    for name in ("org.kde.StatusNotifierWatcher", "org.freedesktop.Notifications"):
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, services.acquired, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
