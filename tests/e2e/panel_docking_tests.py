"""End-to-end tests of the docked main panel in the real program, with openbox as the window
manager: it folds when the pointer leaves, hides and comes back at the screen edge, lets clicks
through outside its tabs, drags and resizes natively, returns from off screen, and steps aside for
another application's full-screen window. The page is driven through `invoke`, the pointer through
xdotool, the other application is a probe window (desktop.ProbeWindow)."""

import os
import subprocess
import time

from desktop import ProbeWindow, wait_for_window, window_geometry
from panel_surface_tests import wait_for_the_login_surface

SCREEN_WIDTH = 1280


class Panel:
    """The main window as X sees it, and the pointer."""

    def __init__(self, ctx, h):
        self.ctx = ctx
        self.h = h
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=ctx.env.env, stdout=ctx.log_file,
                                   stderr=ctx.log_file)
        ctx.children.append(self.wm)
        self.s = ctx.start_session()
        self.window = wait_for_window("^Pemblor$", ctx.env.env, 10)
        wait_for_the_login_surface(ctx, h, self.s, self.window)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.ctx.env.env, capture_output=True, text=True,
                              check=True).stdout

    def geometry(self):
        return window_geometry(self.window, self.ctx.env.env)

    def mapped(self):
        out = subprocess.run(["xwininfo", "-id", str(self.window)], env=self.ctx.env.env, capture_output=True,
                             text=True).stdout
        return "IsViewable" in out

    def point(self, x, y):
        self.xdotool("mousemove", x, y)

    def call(self, command, args):
        reply = self.h.invoke(self.s, command, args)
        self.h.check("error" not in reply, f"{command}: {reply}")
        return reply["ok"]

    def dock(self, mode, **policy):
        """Signed in, docked expanded (400 × 600) in `mode`; waits until X shows it there. The pointer
        waits over the panel's place first: a panel that X reports late must not find it outside
        once the reveal hold of the dock has run out, and fold before the test is ready."""
        self.point(200 if mode.startswith("left") else SCREEN_WIDTH - 200, 300)
        self.call("configure_account_surface", {"loginRequired": False})
        self.call("configure_window_policy", {"enabled": True, "expandedWidth": 400, "dockMode": mode, **policy})
        self.call("dock_window", {"label": "main", "expanded": True, "width": 400, "height": 600,
                                  "revealWindow": True})
        self.wait(lambda: self.geometry()[2] == 400 and self.mapped(), 5, f"the panel docked in {mode}")

    def resize_west_edge_to_the_screen_edge(self, while_held):
        """The user's resize by the left edge, pulled to the screen's right edge: `while_held` runs
        before the button is released."""
        x, y, _, _ = self.geometry()
        self.point(x + 1, y + 300)
        self.xdotool("mousedown", 1)
        self.h.expect_equal(self.call("prepare_main_window_resize", {"label": "main", "direction": "West"}), True,
                            "the resize began")
        self.point(SCREEN_WIDTH - 10, y + 300)
        while_held()
        self.xdotool("mouseup", 1)

    def wait(self, probe, timeout, what):
        self.h.wait_until(probe, timeout, what)

    def timed(self, probe, timeout, what):
        """Seconds until `probe` holds."""
        started = time.monotonic()
        self.wait(probe, timeout, what)
        return time.monotonic() - started


def test_a_rail_panel_folds_when_the_pointer_leaves_and_a_hidden_one_comes_back_at_the_edge(ctx, h):
    panel = Panel(ctx, h)
    panel.dock("rail")
    x, y, _, _ = panel.geometry()
    panel.point(x + 100, y + 100)
    time.sleep(0.5)  # longer than the reveal hold of the dock
    panel.point(100, 400)
    took = panel.timed(lambda: panel.geometry()[2] <= 62, 2, "the panel folded to its rail")
    h.check(took < 1.0, f"the panel folded {took:.2f} s after the pointer left")
    h.expect_equal(panel.geometry()[0] + panel.geometry()[2], SCREEN_WIDTH, "the rail's right edge")

    panel.dock("right-hidden")
    time.sleep(0.7)
    panel.point(100, 400)
    panel.wait(lambda: not panel.mapped(), 2, "the hidden panel unmapped")
    panel.point(SCREEN_WIDTH - 1, 300)
    panel.wait(panel.mapped, 2, "the panel back at the edge band")


def test_clicks_between_the_tabs_reach_the_window_below_and_a_tab_takes_its_own(ctx, h):
    panel = Panel(ctx, h)
    with ProbeWindow(ctx.env.env, "velmora-e2e-below", (600, 0, 680, 800), log=ctx.log_file) as below:
        panel.dock("rail", enabled=False)
        x, y, width, height = panel.geometry()
        h.check(panel.call("set_window_interactive_region", {
            "label": "main", "railTop": 0, "railHeight": 600, "railWidth": 62, "panelVisible": False,
            "railOnRight": True, "viewportWidth": width, "viewportHeight": height,
            "railShapes": [[338, 10, 62, 100, 0, 0, 0, 0], [338, 130, 62, 100, 0, 0, 0, 0]],
        }) is True, "the region applied")
        panel.s.execute("window.__e2eClicks = 0;"
                        " document.addEventListener('mousedown', () => window.__e2eClicks++, true); return true;")

        panel.point(x + 370, y + 120)  # between the tabs
        time.sleep(0.4)
        panel.xdotool("click", 1)
        panel.wait(lambda: len(below.clicks()) == 1, 2, "the click between the tabs in the window below")
        h.expect_equal(panel.s.execute("return window.__e2eClicks;"), 0, "clicks the page saw between the tabs")

        panel.point(x + 370, y + 50)  # on the first tab
        time.sleep(0.4)
        panel.xdotool("click", 1)
        panel.wait(lambda: panel.s.execute("return window.__e2eClicks;") == 1, 2, "the click on the tab in the page")
        h.expect_equal(len(below.clicks()), 1, "clicks in the window below")


def test_a_drag_stops_at_the_edge_a_resize_keeps_its_minimum_and_a_lost_panel_returns(ctx, h):
    panel = Panel(ctx, h)
    panel.dock("rail", enabled=False)
    x, y, width, height = panel.geometry()

    panel.point(x + 200, y + 10)
    panel.xdotool("mousedown", 1)
    panel.call("start_main_window_drag", {})
    panel.point(x + 400, y + 60)
    time.sleep(0.3)
    h.expect_equal(panel.geometry()[0], x, "x after dragging past the right edge")
    panel.point(x, y + 60)
    panel.wait(lambda: panel.geometry()[:2] == (x - 200, y + 50), 2, "the panel following the drag to the left")
    panel.xdotool("mouseup", 1)

    panel.dock("rail", enabled=False)
    panel.resize_west_edge_to_the_screen_edge(lambda: panel.wait(lambda: panel.geometry()[2] == 360, 2,
                                                                 "the panel at its narrowest"))
    time.sleep(0.3)
    h.expect_equal(panel.geometry()[2], 360, "the width after the resize")

    # openbox keeps a strip of every window on the screen; without it the window can be lost.
    panel.wm.terminate()
    panel.wm.wait(timeout=5)
    panel.xdotool("windowmove", panel.window, -5000, 100)
    panel.wait(lambda: panel.geometry()[0] == -5000, 2, "the panel moved off the screen")
    took = panel.timed(lambda: panel.geometry()[0] >= 0, 3, "the panel back on the screen")
    h.check(took < 2.0, f"the panel returned after {took:.2f} s")


def test_another_applications_full_screen_window_puts_the_panel_aside_until_it_ends(ctx, h):
    panel = Panel(ctx, h)
    panel.dock("rail", enabled=False, pauseEdgeFullscreen=True)
    probe = ProbeWindow(ctx.env.env, "velmora-e2e-full-screen", (0, 0, 1280, 800), fullscreen=True, log=ctx.log_file)
    try:
        took = panel.timed(lambda: not panel.mapped(), 3, "the panel unmapped beside the full-screen window")
        h.check(took < 1.0, f"the panel stepped aside after {took:.2f} s")
    finally:
        probe.close()
    panel.wait(panel.mapped, 3, "the panel back after the full-screen window ended")


def test_dock_frames_take_their_width_below_the_minimum_the_users_resize_keeps(ctx, h):
    panel = Panel(ctx, h)
    panel.dock("rail", enabled=False)
    panel.call("plugin:window|set_min_size", {"label": "main", "size": {"width": 360, "height": 300}})
    # (rail width set by the page, expanded, asked width, the window's width at the right edge)
    cases = [
        (None, False, 400, 62),
        (86, False, 400, 92),
        (86, True, 340, 340),
        (86, True, 430, 430),
    ]
    for rail_width, expanded, asked, expected in cases:
        policy = {"enabled": False, "expandedWidth": 400, "dockMode": "rail"}
        if rail_width is not None:
            policy["sideRailWidth"] = rail_width
        panel.call("configure_window_policy", policy)
        panel.call("dock_window", {"label": "main", "expanded": expanded, "width": asked, "height": 600,
                                   "revealWindow": True})
        panel.wait(lambda: (panel.geometry()[2], sum(panel.geometry()[::2])) == (expected, SCREEN_WIDTH), 3,
                   f"the panel {expected} px wide at the right edge (rail {rail_width}, expanded {expanded})")

    # Back at a width above the minimum, the user's resize stops at the minimum again.
    panel.call("dock_window", {"label": "main", "expanded": True, "width": 400, "height": 600, "revealWindow": True})
    panel.wait(lambda: panel.geometry()[2] == 400, 3, "the panel 400 px wide")
    panel.resize_west_edge_to_the_screen_edge(lambda: time.sleep(0.5))
    panel.wait(lambda: panel.geometry()[2] == 360, 2, "the panel resized to its minimum and no further")


TESTS = [
    test_a_rail_panel_folds_when_the_pointer_leaves_and_a_hidden_one_comes_back_at_the_edge,
    test_clicks_between_the_tabs_reach_the_window_below_and_a_tab_takes_its_own,
    test_a_drag_stops_at_the_edge_a_resize_keeps_its_minimum_and_a_lost_panel_returns,
    test_another_applications_full_screen_window_puts_the_panel_aside_until_it_ends,
    test_dock_frames_take_their_width_below_the_minimum_the_users_resize_keeps,
]
