"""The quick-add window's commands through velmora-harness: an opening waits for the page's ready
signal before it shows the window, the window closes itself, the tray item opens it the same way,
and only the quick-add window may send its two signals."""

import time
import unittest

from harness_client import Harness

LOCKED = "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间"


def signed_in(h):
    h.send({"harness": "sign_in", "accountId": "user-7"})
    h.next_where(lambda line: line.get("harness") == "sign_in")
    assert "ok" in h.call("activate_account_data", window="main")


def windows(h):
    return h.call("plugin:window|get_all_windows", window="main")["ok"]


def wait_for_window(h, label, present=True):
    deadline = time.monotonic() + 5
    while (label in windows(h)) != present:
        if time.monotonic() > deadline:
            raise AssertionError(f"{label} {'never appeared' if present else 'never went'}")
        time.sleep(0.02)


class Opening(unittest.TestCase):
    def test_opening_waits_for_the_page_then_shows_and_resets_it_and_the_window_closes_itself(self):
        with Harness() as h:
            signed_in(h)
            h.send({"id": "open-1", "command": "show_quick_add", "window": "main"})
            wait_for_window(h, "quick-add")
            self.assertFalse(h.call("plugin:window|is_visible", {"label": "quick-add"}, window="main")["ok"])
            self.assertIsNone(h.call("quick_add_ready", window="quick-add")["ok"])
            self.assertIsNone(h.next_where(lambda line: line.get("id") == "open-1")["ok"])
            # Events travel on their own, so the broadcast may come after the reply.
            if not any(line.get("event") == "quick-add-reset" for line in h.seen):
                h.next_where(lambda line: line.get("event") == "quick-add-reset")
            reset = [line for line in h.seen if line.get("event") == "quick-add-reset"]
            self.assertEqual([(line.get("target"), line["payload"]) for line in reset], [(None, None)])
            self.assertTrue(h.call("plugin:window|is_visible", {"label": "quick-add"}, window="main")["ok"])

            self.assertIsNone(h.call("hide_quick_add", window="quick-add")["ok"])
            wait_for_window(h, "quick-add", present=False)

    def test_other_windows_are_refused_and_nothing_opens_without_account_data(self):
        with Harness() as h:
            self.assertEqual(h.call("show_quick_add", window="main")["error"], LOCKED)
            self.assertNotIn("quick-add", windows(h))
            self.assertEqual(h.call("quick_add_ready", window="main")["error"], "无效的快速添加窗口")
            self.assertEqual(h.call("hide_quick_add", window="todo-editor")["error"], "仅快速添加窗口可关闭自身")

    def test_the_tray_item_opens_the_window_once_its_page_is_ready(self):
        with Harness() as h:
            signed_in(h)
            h.send({"harness": "choose_menu_item", "id": "quick-add"})
            wait_for_window(h, "quick-add")
            self.assertIsNone(h.call("quick_add_ready", window="quick-add")["ok"])
            h.next_where(lambda line: line.get("event") == "quick-add-reset")
            self.assertTrue(h.call("plugin:window|is_visible", {"label": "quick-add"}, window="main")["ok"])

if __name__ == "__main__":
    unittest.main()
