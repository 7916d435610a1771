"""End-to-end tests of the desktop presence in the real program: the tray through a tray host the
test owns, global shortcuts through real X11 key grabs (xdotool presses the keys, another X client
holds a combination), notifications through a recording notification server, launch at login.

Each test gets a private session bus with the test's own StatusNotifierWatcher and
org.freedesktop.Notifications (desktop_services.py, run with the system's python3 for its GObject
bindings) and openbox as the window manager."""

import ctypes
import json
import os
import subprocess
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICES = os.path.join(HERE, "desktop_services.py")
SYSTEM_PYTHON = "/usr/bin/python3"

TRAY_TEXTS = ["快速添加待办", "显示面板", "显示日历", "隐藏程序坞图标", "设置", "退出"]


class Desktop:
    """The test's private desktop: bus, tray host and notification recorder, window manager."""

    def __init__(self, ctx, check, wait_until):
        self.ctx = ctx
        self.wait_until = wait_until
        self.record = os.path.join(ctx.env.root, "desktop-record.jsonl")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=ctx.env.env,
                               stdout=subprocess.PIPE, stderr=ctx.log_file)
        ctx.children.append(bus)
        address = bus.stdout.readline().decode().strip()
        check(address.startswith("unix:"), f"the private bus gave no address ({address!r})")
        ctx.env.env["DBUS_SESSION_BUS_ADDRESS"] = address
        services = subprocess.Popen([SYSTEM_PYTHON, SERVICES, "serve", "--record", self.record], env=ctx.env.env,
                                    stdout=subprocess.PIPE, stderr=ctx.log_file)
        ctx.children.append(services)
        check(services.stdout.readline().decode().strip() == "ready", "the desktop services did not start")
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=ctx.env.env, stdout=ctx.log_file,
                              stderr=subprocess.STDOUT)
        ctx.children.append(wm)

    def records(self, kind):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return [entry[kind] for entry in map(json.loads, f) if kind in entry]

    def tray_item(self):
        self.wait_until(lambda: self.records("item"), 20, "the tray item registered with the tray host")
        item = self.records("item")[-1]
        return item["sender"], item["path"]

    def item(self, command, *extra):
        sender, path = self.tray_item()
        out = subprocess.run([SYSTEM_PYTHON, SERVICES, command, sender, path, *extra], env=self.ctx.env.env,
                             capture_output=True, text=True, timeout=20)
        if out.returncode != 0:
            raise AssertionError(f"{command} on the tray item failed: {out.stderr.strip()}")
        return json.loads(out.stdout)


def xdotool_key(ctx, keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], env=ctx.env.env, check=True, timeout=10)


class ForeignGrab:
    """Another X client holding a key combination (Alt+Q) on the root window, as long as it lives."""

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_int, ctypes.c_int]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("no X display for the foreign grab")
        root = x.XDefaultRootWindow(self.display)
        keycode = x.XKeysymToKeycode(self.display, x.XStringToKeysym(b"q"))
        mod1 = 1 << 3
        for extra in (0, 1 << 1, 1 << 4, (1 << 1) | (1 << 4)):  # as is, CapsLock, NumLock, both
            x.XGrabKey(self.display, keycode, mod1 | extra, root, 1, 1, 1)
        x.XSync(self.display, 0)

    def close(self):
        self.x.XCloseDisplay(self.display)


def show_login_surface(h, s):
    """What the page does at start while nobody is signed in; activations wait until it has."""
    h.expect_equal(h.invoke(s, "configure_account_surface", {"loginRequired": True}), {"ok": None},
                   "configure_account_surface")
    h.expect_equal(h.invoke(s, "show_login_window", {}), {"ok": None}, "show_login_window")


def test_tray_lists_six_items_shows_main_and_carries_attention(ctx, h):
    desktop = Desktop(ctx, h.check, h.wait_until)
    s = ctx.start_session()
    h.wait_main_view(s)
    show_login_surface(h, s)
    labels = [label for _, label in desktop.item("menu")]
    h.expect_equal(labels, TRAY_TEXTS, "the tray menu")
    h.expect_equal(desktop.item("property", "Title"), "Pemblor", "the tray's title")

    h.expect_equal(h.invoke(s, "plugin:window|hide", {"label": "main"}), {"ok": None}, "hiding main")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, False, "main hidden")
    s.execute(h.LISTEN, "tray-icon-clicked")
    desktop.item("click", "显示面板")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, True, "main shown by the tray")
    s.wait_for(lambda: s.execute("return window.__e2eSeen;") == [False], timeout=5, what="tray-icon-clicked false")
    # The host's secondary activation (a middle click) does what a click on the icon does.
    h.expect_equal(h.invoke(s, "plugin:window|hide", {"label": "main"}), {"ok": None}, "hiding main again")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, False, "main hidden again")
    desktop.item("secondary")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, True, "main shown by a secondary activation")
    # Main gaining the focus turns the attention mark off, so the mark is set once the focus has come.
    h.wait_for_invoke(s, "plugin:window|is_focused", {"label": "main"}, True, "main focused")

    h.expect_equal(h.invoke(s, "set_tray_attention", {"active": True}), {"ok": None}, "attention on")
    h.wait_until(lambda: desktop.item("property", "XAyatanaLabel") == "•", 5, "the attention label")
    h.expect_equal(h.invoke(s, "set_tray_attention", {"active": False}), {"ok": None}, "attention off")
    h.wait_until(lambda: desktop.item("property", "XAyatanaLabel") == "", 5, "the attention label cleared")


def test_global_shortcut_shows_main_and_a_taken_one_keeps_the_old(ctx, h):
    Desktop(ctx, h.check, h.wait_until)
    s = ctx.start_session()
    h.wait_main_view(s)
    settings = h.invoke(s, "get_shortcut_settings", {})["ok"]
    h.expect_equal(settings["errors"], {}, "registration problems at start")
    show_login_surface(h, s)

    h.expect_equal(h.invoke(s, "plugin:window|hide", {"label": "main"}), {"ok": None}, "hiding main")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, False, "main hidden")
    xdotool_key(ctx, "ctrl+shift+space")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, True, "main shown by Ctrl+Shift+Space")

    grab = ForeignGrab()
    try:
        reply = h.invoke(s, "set_shortcut_settings", {"bindings": {"quickAdd": "Alt+Q"}})
        h.check("error" in reply and reply["error"].startswith("快捷键被系统或其他应用占用，请更换组合（"),
                f"a taken combination was accepted: {reply}")
        h.expect_equal(h.invoke(s, "get_shortcut_settings", {})["ok"], settings, "settings after the refusal")
        s.execute(h.LISTEN, "quick-add-open-failed")
        xdotool_key(ctx, "ctrl+shift+Return")
        s.wait_for(lambda: s.execute("return window.__e2eSeen.length;") == 1, timeout=5,
                   what="the old quick-add shortcut still working")
    finally:
        grab.close()

    # The application menu's Ctrl+H works in the focused window: the panel goes to the tray.
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "velmora", "windowactivate", "--sync"],
                   env=ctx.env.env, check=True, timeout=10, stdout=subprocess.DEVNULL)
    xdotool_key(ctx, "ctrl+h")
    h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, False, "main hidden by Ctrl+H")


def test_notifications_arrive_escaped_and_launch_at_login_is_switched(ctx, h):
    desktop = Desktop(ctx, h.check, h.wait_until)
    s = ctx.start_session()
    h.wait_main_view(s)
    reply = h.invoke(s, "show_os_notification", {"title": "提醒 <1>", "body": "a<b & \"c\"", "silent": True})
    h.expect_equal(reply, {"ok": None}, "show_os_notification")
    shown = desktop.records("notify")
    h.expect_equal([(n["summary"], n["body"]) for n in shown], [("提醒 <1>", "a&lt;b &amp; &quot;c&quot;")],
                   "what the notification server received")
    h.expect_equal(shown[0]["hints"].get("suppress-sound"), True, "the silent hint")
    h.expect_equal(h.invoke(s, "show_os_notification", {"title": " ", "body": ""}), {"error": "通知内容为空"},
                   "a blank notification")

    entry = os.path.join(ctx.env.config, "autostart", "velmora.desktop")
    h.check(os.path.exists(entry), "start-up did not register launch at login")
    h.expect_equal(h.invoke(s, "set_autostart", {"enabled": False}), {"ok": None}, "set_autostart false")
    h.check(not os.path.exists(entry), "the autostart entry is still there")
    h.expect_equal(h.invoke(s, "autostart_enabled", {}), {"ok": False}, "autostart_enabled after removal")
    h.expect_equal(h.invoke(s, "set_autostart", {"enabled": True}), {"ok": None}, "set_autostart true")
    with open(entry, encoding="utf-8") as f:
        h.check("--velmora-autostart" in f.read(), "the entry does not start with --velmora-autostart")


TESTS = [
    test_tray_lists_six_items_shows_main_and_carries_attention,
    test_global_shortcut_shows_main_and_a_taken_one_keeps_the_old,
    test_notifications_arrive_escaped_and_launch_at_login_is_switched,
]
