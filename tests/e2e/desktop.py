"""What the end-to-end tests do to the X desktop and the program's processes: find a window, read
where it is, ask it to close the way a window manager does (WM_DELETE_WINDOW), press a key in it,
click at a point, put a window of another application on the screen, and find or pause the
program's web process. Python standard library, libX11 through ctypes, and xdotool.

Geometry is in device pixels of the root window, top-left origin (points times the scale the
program runs at). Also a small command line for tests written in other languages:
  desktop.py geometry NAME     -> [x, y, width, height] of the first visible window named NAME
  desktop.py click X Y [BUTTON] -> moves the pointer there and clicks"""

import ctypes
import ctypes.util
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE_WINDOW = os.path.join(HERE, "probe_window.py")
SYSTEM_PYTHON = "/usr/bin/python3"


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


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("pad", ctypes.c_char * 256)]


def _xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_ulong)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def window_geometry(window, env):
    """(x, y, width, height) of the window on the root window, device pixels, top-left origin."""
    x11 = _xlib()
    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise AssertionError("cannot open the display")
    try:
        attributes = _WindowAttributes()
        if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
            raise AssertionError(f"window {window} is gone")
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        x11.XTranslateCoordinates(display, window, attributes.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                  ctypes.byref(child))
        return (x.value, y.value, attributes.width, attributes.height)
    finally:
        x11.XCloseDisplay(display)


def geometry_of(name, env, pid=None, timeout=10):
    """window_geometry of the first visible window whose title matches `name` (and of `pid`)."""
    return window_geometry(wait_for_window(name, env, timeout, pid), env)


def click_at(x, y, env, button=1):
    """Moves the pointer to (x, y) on the root window and clicks `button` there."""
    # No --sync: it waits for a motion that never comes when the pointer is already there. The
    # server takes the move and the click in order all the same.
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], env=env, check=True, timeout=10)


def park_pointer(env):
    """Puts the pointer back in the middle of the screen, where the X server starts it, so that no
    test finds it where another one left it (a panel window lets the mouse through while the
    pointer is outside it, until its next docking round). Quietly does nothing without a display."""
    try:
        size = subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True, text=True,
                              timeout=10).stdout.split()
        if len(size) == 2:
            subprocess.run(["xdotool", "mousemove", str(int(size[0]) // 2), str(int(size[1]) // 2)], env=env,
                           capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        pass


class ProbeWindow:
    """A frameless window of another application (probe_window.py) at `frame` (x, y, width, height),
    optionally full screen, recording the clicks it gets. Close it when done (or use `with`)."""

    def __init__(self, env, title, frame, fullscreen=False, log=None):
        self.folder = tempfile.mkdtemp(prefix="velmora-probe-")
        self.record = os.path.join(self.folder, "clicks.jsonl")
        command = [SYSTEM_PYTHON, PROBE_WINDOW, "--title", title, "--frame", ",".join(str(int(v)) for v in frame),
                   "--record", self.record]
        if fullscreen:
            command.append("--fullscreen")
        self.proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=log or subprocess.DEVNULL)
        if self.proc.stdout.readline().decode().strip() != "ready":
            self.close()
            raise AssertionError(f"the probe window {title!r} did not come up")

    @property
    def pid(self):
        return self.proc.pid

    def clicks(self):
        """The presses so far: [{"x", "y", "button"}, ...], root device pixels."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if os.path.exists(self.record):
            os.remove(self.record)
        os.rmdir(self.folder)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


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


def _command_line(arguments):
    env = dict(os.environ)
    if len(arguments) == 2 and arguments[0] == "geometry":
        print(json.dumps(list(geometry_of(arguments[1], env))))
    elif len(arguments) in (3, 4) and arguments[0] == "click":
        click_at(int(arguments[1]), int(arguments[2]), env, int(arguments[3]) if len(arguments) == 4 else 1)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    _command_line(sys.argv[1:])
