"""The main panel's region, drag and resize commands through the harness: their texts, and what a
request that cannot apply answers. The fake pointer holds no button, so every resize is cancelled."""

import unittest

from harness_client import Harness

TABS = {
    "label": "main",
    "railTop": 0,
    "railHeight": 300,
    "railWidth": 31,
    "panelVisible": False,
    "railOnRight": True,
    "viewportWidth": 460,
    "viewportHeight": 680,
    "railShapes": [[429, 10, 30, 40, 6, 0, 0, 6]],
}


class RegionCommands(unittest.TestCase):
    def test_answers_and_texts(self):
        cases = [
            ("a tab region", {}, True, None),
            ("a viewport without width", {"viewportWidth": 0}, False, None),
            ("a rail past the viewport", {"railLeft": 430}, False, None),
            ("257 tabs", {"railShapes": [[429, 10, 30, 40, 0, 0, 0, 0]] * 257}, None, "页签绘制范围无效"),
            ("a tab of 7 numbers", {"railShapes": [[429, 10, 30, 40, 0, 0, 0]]}, None, "页签绘制范围无效"),
            ("an overlay of 3 numbers", {"floatingBounds": [0, 0, 10]}, None, "无效的便签浮层尺寸"),
            ("a retained rail the page does not fold", {"retainSideRailViewport": True}, None,
             "收起页签缺少有效的窗口交互区域"),
            ("no such window", {"label": "ghost"}, None, "窗口不存在：ghost"),
        ]
        with Harness() as h:
            for what, change, ok, error in cases:
                reply = h.call("set_window_interactive_region", {**TABS, **change}, window="main")
                if error is None:
                    self.assertEqual(reply.get("ok"), ok, (what, reply))
                else:
                    self.assertEqual(reply.get("error"), error, (what, reply))
            self.assertIsNone(h.call("clear_window_interactive_region", {"label": "main"}, window="main").get("error"))
            reply = h.call("clear_window_interactive_region", {"label": "ghost"}, window="main")
            self.assertEqual(reply.get("error"), "窗口不存在：ghost")


class MoveCommands(unittest.TestCase):
    def test_texts(self):
        cases = [
            ("prepare_main_window_resize", {"label": "ghost", "direction": "West"}, "窗口不存在：ghost"),
            ("prepare_main_window_resize", {"label": "main"}, "缺少缩放方向"),
            ("prepare_main_window_resize", {"label": "main", "direction": "Up"}, "无效的缩放方向"),
            ("prepare_main_window_resize", {"label": "main", "direction": "West"}, "WINDOW_RESIZE_CANCELLED"),
            ("cancel_main_window_resize", {"label": "settings"}, "只能调整主面板大小"),
            ("cancel_main_window_resize", {"label": "main"}, None),
            ("start_main_window_drag", {}, None),
        ]
        with Harness() as h:
            for command, args, error in cases:
                reply = h.call(command, args, window="main")
                self.assertEqual(reply.get("error"), error, (command, args, reply))


if __name__ == "__main__":
    unittest.main()
