"""What the end-to-end tests do to the X desktop and the program's processes: find a window, ask it
to close the way a window manager does (WM_DELETE_WINDOW), press a key in it, and find or pause the
program's web process. Python standard library, libX11 through ctypes, and xdotool."""

import ctypes
import ctypes.util
import os
import subprocess
import time


def windows_named(name, env, pid=None):
    """Ids of the visible windows whose title matches the regular expression `name`."""
    command = ["xdotool", "search", "--all", "--onlyvisible"]
    if pid is not None:
        command += ["--pid", str(pid)]
    command += ["--name", name]
    found = subprocess.run(command, env=env, capture_output=True, text=True)
    return [int(line) for line in found.stdout.split()]


def wait_for_window(name, env, timeout, pid=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = windows_named(name, env, pid)
        if found:
            return found[0]
        time.sleep(0.1)
    raise AssertionError(f"no window named {name!r} within {timeout} s")


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(window, env):
    """Sends WM_DELETE_WINDOW to the window, as a window manager's close button does."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise AssertionError("cannot open the display")
    try:
        event = _Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise AssertionError("the close request could not be sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def press_key(window, key, env):
    """Gives the window the keyboard and presses `key` (an xdotool key name)."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=env, check=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=env, check=True, timeout=10)


def children_named(pid, prefix):
    """Pids of the direct children of `pid` whose command name starts with `prefix`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        if parent == pid and name.startswith(prefix):
            found.append(int(entry))
    return found
