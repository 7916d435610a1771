#!/usr/bin/env python3
"""A window of another application for the desktop tests: plain GTK, frameless, at an exact place,
optionally full screen. Every mouse press on it is appended to the record file as one JSON line
{"x": root x, "y": root y, "button": n} (device pixels). Prints "ready" once the window is shown
(and full screen, when asked) and runs until it is terminated.

usage: probe_window.py --title TITLE --frame X,Y,WIDTH,HEIGHT --record FILE [--fullscreen]
Positions are device pixels of the root window. Needs python3-gi with GTK 3 (the system's python3)."""

import argparse
import json
import os
import signal

# Device pixels, whatever scale the program under test runs at.
os.environ.pop("GDK_SCALE", None)

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--title", required=True)
    parser.add_argument("--frame", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--fullscreen", action="store_true")
    options = parser.parse_args()
    x, y, width, height = (int(v) for v in options.frame.split(","))

    window = Gtk.Window(title=options.title)
    window.set_decorated(False)
    window.set_default_size(width, height)
    window.move(x, y)
    window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)

    def pressed(_widget, event):
        with open(options.record, "a", encoding="utf-8") as f:
            f.write(json.dumps({"x": int(event.x_root), "y": int(event.y_root), "button": event.button}) + "\n")
        return True

    announced = []

    def announce(*_):
        if announced:
            return False
        if options.fullscreen and not (window.get_window() and
                                       window.get_window().get_state() & Gdk.WindowState.FULLSCREEN):
            return False
        announced.append(True)
        print("ready", flush=True)
        return False

    window.connect("button-press-event", pressed)
    window.connect("map-event", announce)
    window.connect("window-state-event", announce)
    window.connect("destroy", Gtk.main_quit)
    if options.fullscreen:
        window.fullscreen()
    window.show_all()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
