"""The secondary windows' commands through velmora-harness: each refuses a caller it does not serve and
bad arguments with its own text, and an opening refuses while no account data space is mounted."""

import unittest

from harness_client import Harness

LOCKED = "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间"
BOUNDS = {"x": 0, "y": 0, "width": 800, "height": 600}


def answer(reply):
    """("ok", value) or ("error", text) of a reply line."""
    return ("ok", reply["ok"]) if "ok" in reply else ("error", reply.get("error"))


class SecondaryWindows(unittest.TestCase):
    def test_each_command_answers_its_callers_and_refuses_the_others(self):
        cases = [
            ("calendar_window_ready", {}, "main", ("error", "仅日历窗口可通知就绪")),
            ("calendar_window_ready", {}, "calendar", ("ok", None)),
            ("revalidate_calendar_bounds", {}, "main", ("error", "仅日历窗口可校正位置")),
            ("remember_calendar_bounds", {"bounds": BOUNDS}, "main", ("error", "仅日历窗口可保存位置")),
            ("remember_calendar_bounds", {"bounds": {**BOUNDS, "width": 0}}, "calendar", ("error", "日历窗口尺寸无效")),
            ("calendar_fixed_action", {"action": "enable"}, "main", ("error", "仅日历窗口可设置固定状态")),
            ("calendar_bottom_action", {"action": "status"}, "main", ("error", "仅日历窗口可设置置底状态")),
            ("calendar_bottom_action", {"action": "enable"}, "calendar",
             ("error", "Mac 版已移除日历置底，请使用固定在桌面")),
            ("calendar_fixed_preference", {"legacyEnabled": True}, "settings", ("error", "不允许读取日历偏好")),
            ("calendar_fixed_preference", {"legacyEnabled": True}, "main", ("ok", False)),
            ("record_calendar_open_diagnostic", {"stage": "intent"}, "settings",
             ("error", "仅接受主面板和日历的打开状态")),
            ("record_calendar_open_diagnostic", {"stage": "renderer-ready", "error": "x"}, "calendar", ("ok", None)),
            ("show_settings_window", {"attempt": "a1"}, "settings", ("error", "请从主面板打开设置")),
            ("show_settings_window", {"attempt": "a1", "page": "General"}, "main", ("error", "设置分类无效")),
            ("show_settings_window", {"attempt": "a 1"}, "main", ("error", "设置打开标识无效")),
            ("close_settings_window", {}, "main", ("error", "请从设置窗口关闭设置")),
            ("cancel_settings_window_open", {"attempt": "a1"}, "settings", ("error", "请从主面板管理设置窗口")),
            ("cancel_settings_window_open", {"attempt": "a1"}, "main", ("ok", None)),
            ("settings_panel_hold", {}, "calendar", ("error", "请从主面板读取设置状态")),
            ("settings_panel_hold", {}, "main", ("ok", False)),
            ("note_window_request", {"request": {"id": "r1"}}, "note-1", ("error", "便签窗口已关闭或账号已切换")),
            ("reply_note_window", {"label": "note-1", "reply": None}, "note-1", ("error", "仅主面板可提交便签回复")),
            ("open_external_url", {"url": "file:///etc/passwd"}, "main", ("error", "仅允许打开 HTTP 或 HTTPS 网页")),
            ("minimize_export_window", {}, "main", ("error", "导出窗口尚未就绪")),
            ("show_export_window", {}, "main", ("error", LOCKED)),
            ("show_calendar_window", {"bounds": None}, "main", ("error", LOCKED)),
            ("hide_export_window", {}, "main", ("ok", None)),
            ("set_export_active", {"active": True}, "export", ("ok", None)),
        ]
        with Harness() as h:
            for command, args, window, expected in cases:
                self.assertEqual(answer(h.call(command, args, window=window)), expected, (command, window))

    def test_bad_arguments_get_the_argument_texts(self):
        with Harness() as h:
            stage = answer(h.call("record_calendar_open_diagnostic", {"stage": "opened"}, window="main"))
            self.assertEqual(stage[0], "error")
            self.assertTrue(stage[1].startswith("invalid args `stage` for command `record_calendar_open_diagnostic`: "
                                                "unknown variant `opened`"), stage)
            bounds = answer(h.call("show_calendar_window", {"bounds": [1, 2, 3]}, window="main"))
            self.assertEqual(bounds[0], "error")
            self.assertTrue(bounds[1].startswith("invalid args `bounds` for command `show_calendar_window`"), bounds)


if __name__ == "__main__":
    unittest.main()
