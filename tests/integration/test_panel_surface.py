"""The main panel's dock, surface and diagnostics commands through velmora-harness: their texts
word for word, the metrics the page reads back, and the activation parked until the page
configures the surface. The fake desktop is one 1280 x 800 screen."""

import os
import unittest

from harness_client import Harness


def ok(h, command, args=None, window="main"):
    reply = h.call(command, args or {}, window=window)
    if "error" in reply:
        raise AssertionError(f"{command}: {reply['error']}")
    return reply["ok"]


def error(h, command, args=None, window="main"):
    reply = h.call(command, args or {}, window=window)
    if "error" not in reply:
        raise AssertionError(f"{command} answered {reply.get('ok')!r}")
    return reply["error"]


def policy(h, mode, **extra):
    ok(h, "configure_window_policy", {"enabled": True, "expandedWidth": 500, "dockMode": mode, **extra})


def dock(h, expanded, width=400, height=600, **extra):
    return ok(h, "dock_window", {"label": "main", "expanded": expanded, "width": width, "height": height, **extra})


METRIC_KEYS = ["left", "top", "physicalLeft", "physicalTop", "clientLeftGap", "clientRightGap", "width", "height",
               "workLeft", "workTop", "workWidth", "workHeight", "scaleFactor", "cursorInside", "leftButtonDown",
               "anyButtonDown", "nearRightEdge", "nearLeftEdge"]


class DockMetrics(unittest.TestCase):
    def test_each_mode_docks_flush_with_the_work_area(self):
        with Harness() as h:
            cases = [("rail", True, 880, 400), ("rail", False, 1218, 62), ("left-rail", False, 0, 62),
                     ("left-hidden", True, 0, 400), ("top-rail", True, None, 400)]
            for mode, expanded, left, width in cases:
                policy(h, mode)
                metrics = dock(h, expanded)
                # The keys arrive in the record's own order.
                self.assertEqual(list(metrics), METRIC_KEYS)
                self.assertEqual((metrics["workLeft"], metrics["workTop"], metrics["workWidth"],
                                  metrics["workHeight"]), (0, 0, 1280, 800))
                self.assertEqual(metrics["width"], width, mode)
                if left is not None:
                    self.assertEqual(metrics["left"], left, mode)
                if mode == "top-rail":
                    self.assertEqual(metrics["top"], 0)
                self.assertEqual(metrics["nearRightEdge"], metrics["left"] + metrics["width"] == 1280, mode)
                self.assertEqual(metrics["nearLeftEdge"], metrics["left"] == 0, mode)
                read_again = ok(h, "widget_metrics", {"label": "main"})
                self.assertEqual((read_again, list(read_again)), (metrics, METRIC_KEYS))

    def test_a_side_rail_width_of_zero_is_not_set(self):
        with Harness() as h:
            policy(h, "rail", sideRailWidth=0, uiScalePercent=150)
            self.assertEqual(dock(h, False)["width"], 93)
            policy(h, "rail", sideRailWidth=80, uiScalePercent=150)
            self.assertEqual(dock(h, False)["width"], 89)


class DockTexts(unittest.TestCase):
    def test_bad_sizes_and_windows_are_refused_before_the_window_moves(self):
        with Harness() as h:
            policy(h, "rail")
            before = ok(h, "widget_metrics", {"label": "main"})
            for width, height in ((0, 600), (-1, 600), (400, -1), (400, 0)):
                self.assertEqual(error(h, "dock_window", {"label": "main", "expanded": True, "width": width,
                                                          "height": height}), "无效的窗口尺寸")
            self.assertEqual(ok(h, "widget_metrics", {"label": "main"}), before)
            for command, args in (("dock_window", {"expanded": True, "width": 400, "height": 600}),
                                  ("widget_metrics", {}), ("snap_collapsed_window", {}),
                                  ("auto_collapse_window", {"enabled": True}), ("ensure_widget_visible", {})):
                self.assertEqual(error(h, command, {"label": "nowhere", **args}), "窗口不存在：nowhere", command)
            self.assertEqual(error(h, "dock_window", {"label": "main", "expanded": True, "width": "wide", "height": 1}),
                             "invalid args `width` for command `dock_window`: invalid type: string \"wide\", "
                             "expected f64")
            self.assertEqual(error(h, "configure_window_policy", {"enabled": True}),
                             "invalid args `expandedWidth` for command `configure_window_policy`: command "
                             "configure_window_policy missing required key expandedWidth")

    def test_rail_geometry_is_logged_for_main_only(self):
        with Harness() as h:
            geometry = {"label": "main", "railLeft": -0.6, "railWidth": 62, "viewportWidth": 300,
                        "viewportHeight": 800, "viewportScale": 2}
            self.assertIsNone(ok(h, "record_rail_geometry", geometry))
            for bad in ({"label": "calendar"}, {"viewportScale": 0}, {"railWidth": -1}):
                self.assertEqual(error(h, "record_rail_geometry", {**geometry, **bad}), "无效的页签尺寸", bad)
            log = os.path.join(ok(h, "data_directory"), "logs", "velmora.log")
            h.finish()
            with open(log, encoding="utf-8") as f:
                lines = [line for line in f if "window.left_rail_geometry" in line]
            self.assertEqual(len(lines), 1)
            self.assertIn('"railOverflowsViewport":true', lines[0])

    def test_the_collapse_state_is_read_then_refused(self):
        state = {"mode": "rail", "state": "free", "sources": 0, "surfaces": []}
        for key in ("autoCollapse", "pinned", "collapsed", "sideDocked", "visible", "documentFocused",
                    "shouldStayExpanded", "interaction", "resizeEdge", "editing", "ui", "activation", "geometry",
                    "revealGuard"):
            state[key] = False
        with Harness() as h:
            command = "record_frontend_collapse_diagnostic"
            self.assertEqual(error(h, command, {"state": state}), "COLLAPSE_DIAGNOSTICS_DISABLED")
            self.assertEqual(error(h, command, {"state": state}, window="calendar"), "只接受主面板的收起状态")
            self.assertEqual(error(h, command, {"state": state}, window=None), "current webview is not a WebviewWindow")
            self.assertEqual(error(h, command, {"state": {**state, "mode": "bottom"}}),
                             "invalid args `state` for command `record_frontend_collapse_diagnostic`: unknown "
                             "variant `bottom`, expected one of `rail`, `right-hidden`, `top-hidden`, `left-rail`, "
                             "`left-hidden`, `top-rail`")


class Surface(unittest.TestCase):
    def test_the_login_form_and_the_panel_placed_on_the_screen(self):
        with Harness() as h:
            self.assertIsNone(ok(h, "show_login_window"))
            metrics = ok(h, "widget_metrics", {"label": "main"})
            self.assertEqual((metrics["left"], metrics["top"], metrics["width"], metrics["height"]), (410, 60, 460, 680))
            self.assertIs(ok(h, "prepare_main_for_startup", {"forceReveal": False}), True)
            self.assertIs(ok(h, "show_main_after_startup"), True)
            self.assertIsNone(ok(h, "hide_main", {"animate": False}))
            self.assertIs(ok(h, "show_main_after_startup"), False, "hidden to the tray")
            self.assertIs(ok(h, "set_desktop_layer", {"enabled": False}), False)
            self.assertIsNone(ok(h, "show_main_window"))
            metrics = ok(h, "widget_metrics", {"label": "main"})
            self.assertEqual((metrics["left"], metrics["width"]), (400, 480))
            self.assertEqual(error(h, "prepare_main_after_login", {"width": 400, "height": -3}), "无效的窗口尺寸")

    def test_an_activation_waits_for_the_page_to_configure_the_surface(self):
        with Harness() as h:
            h.send({"harness": "hotkeys", "press": "Ctrl+Shift+Space"})
            h.next_where(lambda line: line.get("harness") == "hotkeys")
            ok(h, "show_login_window")
            self.assertEqual([line for line in h.seen if line.get("event") == "request-surface-activation"], [])
            ok(h, "configure_account_surface", {"loginRequired": True})
            event = h.next_where(lambda line: line.get("event") == "request-surface-activation")
            # Replayed as an activation of its own, after the parked one.
            self.assertEqual((event["target"], event["payload"]), ("main", {"id": 2, "loginRequired": True}))


if __name__ == "__main__":
    unittest.main()
