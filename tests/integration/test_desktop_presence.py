"""The desktop presence through velmora-harness: tray attention and menu, global shortcut settings,
launch at login, notifications and the reminder desktop check, with their callers and texts."""

import json
import os
import tempfile
import unittest

from harness_client import Harness

TRAY = "velmora-tray"
TAKEN = "快捷键被系统或其他应用占用，请更换组合（"


def directive(h, name, **fields):
    h.send({"harness": name, **fields})
    line = h.next_where(lambda line: line.get("harness") == name)
    if "error" in line:
        raise AssertionError(line["error"])
    return line["ok"]


def events(h, name):
    return [line for line in h.seen if line.get("event") == name]


def event(h, name):
    """The first event of that name, seen already (while waiting for a directive) or still to come."""
    seen = events(h, name)
    return seen[0] if seen else h.next_where(lambda line: line.get("event") == name)


class Tray(unittest.TestCase):
    def test_setup_builds_the_tray_with_its_six_items(self):
        with Harness() as h:
            tray = directive(h, "tray", id=TRAY)
            self.assertEqual(tray["items"], [["quick-add", "快速添加待办"], ["show", "显示面板"],
                                             ["mac-calendar-interact", "显示日历"],
                                             ["mac-dock-toggle", "隐藏程序坞图标"], ["settings", "设置"],
                                             ["quit", "退出"]])
            self.assertEqual(tray["tooltip"], "Pemblor")

    def test_attention_from_any_window_and_the_show_item_clears_it(self):
        with Harness() as h:
            for window in ("main", "calendar", None):
                self.assertEqual(h.call("set_tray_attention", {"active": True}, window=window)["ok"], None)
            self.assertEqual(directive(h, "tray", id=TRAY)["title"], "•")
            directive(h, "choose_menu_item", id="show")
            clicked = event(h, "tray-icon-clicked")
            self.assertEqual((clicked["payload"], clicked["target"]), (True, "main"))
            tray = directive(h, "tray", id=TRAY)
            self.assertEqual((tray["title"], tray["tooltip"]), (None, "Pemblor"))
            self.assertEqual(h.call("set_tray_attention", {"active": "yes"})["error"],
                             "invalid args `active` for command `set_tray_attention`: invalid type: string \"yes\", expected a boolean")

    def test_the_dock_toggle_writes_its_file_and_renames_the_item(self):
        with Harness() as h:
            directive(h, "choose_menu_item", id="mac-dock-toggle")
            self.assertEqual(directive(h, "tray", id=TRAY)["items"][3], ["mac-dock-toggle", "显示程序坞图标"])
            with open(os.path.join(h.home, ".local", "share", "cn.velmora.desktop", "macos-dock.json")) as f:
                self.assertEqual(f.read(), "true")

    def test_quit_asks_the_main_window(self):
        with Harness() as h:
            directive(h, "choose_menu_item", id="quit")
            line = event(h, "request-app-quit")
            self.assertEqual(line["target"], "main")


class Shortcuts(unittest.TestCase):
    def test_defaults_are_registered_and_reported(self):
        with Harness() as h:
            self.assertEqual(h.call("get_shortcut_settings")["ok"],
                             {"bindings": {"quickAdd": "Ctrl+Shift+Enter", "showPanel": "Ctrl+Shift+Space"},
                              "errors": {}})
            self.assertEqual(directive(h, "hotkeys"), ["Ctrl+Shift+Enter", "Ctrl+Shift+Space"])

    def test_a_change_is_stored_announced_and_survives_a_restart(self):
        with tempfile.TemporaryDirectory(prefix="velmora-shortcuts-") as root:
            self.change_then_restart(os.path.join(root, "home"))

    def change_then_restart(self, home):
        with Harness(home=home) as h:
            reply = h.call("set_shortcut_settings", {"bindings": {"showPanel": "Meta+Alt+P", "save": "Ctrl+S"}})
            self.assertEqual(reply["ok"]["bindings"], {"save": "Ctrl+S", "showPanel": "Meta+Alt+P"})
            changed = event(h, "velmora-shortcuts-changed")
            self.assertEqual(changed["payload"], reply["ok"])
            self.assertEqual(h.finish()[0], 0)
            with open(os.path.join(home, ".local", "share", "cn.velmora.desktop", "shortcuts.json")) as f:
                self.assertEqual(json.load(f), {"bindings": {"save": "Ctrl+S", "showPanel": "Meta+Alt+P"},
                                                "errors": {}})
        with Harness(home=home) as again:
            self.assertEqual(directive(again, "hotkeys"), ["Alt+Super+P", "Ctrl+Shift+Enter"])

    def test_bad_bindings_get_their_texts_and_change_nothing(self):
        cases = [
            ({"showPanel": "Ctrl+Shift+Enter"}, "两个全局快捷键不能相同"),
            ({"showPanel": "Ctrl+Nope"}, "显示主面板快捷键格式不正确"),
            ({"x" * 41: "Ctrl+K"}, "快捷键设置不正确"),
        ]
        with Harness() as h:
            for bindings, text in cases:
                self.assertEqual(h.call("set_shortcut_settings", {"bindings": bindings})["error"], text)
            self.assertTrue(h.call("set_shortcut_settings", {"bindings": []})["error"].startswith(
                "invalid args `bindings` for command `set_shortcut_settings`"))
            self.assertEqual(directive(h, "hotkeys"), ["Ctrl+Shift+Enter", "Ctrl+Shift+Space"])
            self.assertEqual(events(h, "velmora-shortcuts-changed"), [])

    def test_a_taken_combination_keeps_the_old_one_working(self):
        with Harness() as h:
            directive(h, "hotkeys", take="Alt+Q")
            error = h.call("set_shortcut_settings", {"bindings": {"quickAdd": "Alt+Q"}})["error"]
            self.assertTrue(error.startswith(TAKEN) and error.endswith("）"), error)
            self.assertEqual(directive(h, "hotkeys"), ["Ctrl+Shift+Enter", "Ctrl+Shift+Space"])

    def test_pressing_the_shortcuts_activates_main_and_reports_quick_add(self):
        with Harness() as h:
            self.assertTrue(directive(h, "hotkeys", press="Ctrl+Shift+Space"))
            # The activation waits until the page has said which form the window shows.
            self.assertIsNone(h.call("configure_account_surface", {"loginRequired": True}, window="main")["ok"])
            event(h, "request-surface-activation")
            self.assertTrue(directive(h, "hotkeys", press="Ctrl+Shift+Enter"))
            failed = event(h, "quick-add-open-failed")
            # Nobody is signed in: the opening is refused by the account data's write guard.
            self.assertEqual((failed["target"], failed["payload"]),
                             ("main", "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间"))

    def test_recording_suspends_and_resumes(self):
        with Harness() as h:
            self.assertEqual(h.call("set_shortcut_recording", {"active": True})["ok"], None)
            self.assertEqual(directive(h, "hotkeys"), [])
            self.assertEqual(h.call("set_shortcut_recording", {"active": False})["ok"], None)
            self.assertEqual(directive(h, "hotkeys"), ["Ctrl+Shift+Enter", "Ctrl+Shift+Space"])
            self.assertEqual(len(events(h, "velmora-shortcuts-changed")), 1)


class SmallServices(unittest.TestCase):
    def test_launch_at_login_is_registered_at_start_and_switched(self):
        with Harness() as h:
            self.assertEqual(h.call("autostart_enabled")["ok"], True)
            self.assertEqual(h.call("set_autostart", {"enabled": False})["ok"], None)
            self.assertEqual(h.call("autostart_enabled")["ok"], False)
            self.assertEqual(h.call("set_autostart", {"enabled": "true"})["error"],
                             "invalid args `enabled` for command `set_autostart`: invalid type: string \"true\", expected a boolean")

    def test_notifications_are_shown_as_given_and_failures_are_texts(self):
        with Harness() as h:
            self.assertEqual(h.call("show_os_notification", {"title": " ", "body": ""})["error"], "通知内容为空")
            self.assertEqual(h.call("show_os_notification", {"title": "", "body": "a<b"})["ok"], None)
            self.assertEqual(directive(h, "notifications"), [{"body": "a<b", "silent": False, "title": ""}])
            directive(h, "notifications", server=False)
            self.assertEqual(h.call("show_os_notification", {"title": "t", "body": "b", "silent": True})["error"],
                             "系统通知未能显示：通知服务不可用")
            self.assertEqual(h.call("show_os_notification", {})["error"],
                             "invalid args `title` for command `show_os_notification`: command show_os_notification missing required key title")

    def test_the_reminder_desktop_follows_the_screen_lock(self):
        with Harness() as h:
            self.assertEqual(h.call("reminder_desktop_ready")["ok"], True)
            directive(h, "screen_locked", locked=True)
            self.assertEqual(h.call("reminder_desktop_ready")["ok"], False)

    def test_fonts_need_the_main_window(self):
        with Harness() as h:
            self.assertEqual(h.call("list_system_fonts")["ok"], ["DejaVu Sans", "Noto Sans"])


if __name__ == "__main__":
    unittest.main()
