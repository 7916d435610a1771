"""End-to-end test of the board's row order and the docked rail in the real velmora under openbox,
signed in on the development service and driven by real X pointer input (xdotool): a to-do held for
250 ms and dragged above another keeps its new place after a restart; the restarted panel, docked
at the right edge in the rail mode, folds when the pointer leaves, a click on the to-do tab
expands it, and widening the rail by its edge changes nothing until the button is released.
Each main state leaves a screenshot beside the test's program output."""

import subprocess
import time

from desktop import wait_for_window, window_geometry
from panel_flows import ROW, seed, signed_in
from screenshots import save_screenshot
from sign_in_flows import INVOKE, DevService, check, click, expect_equal, wait_panel

STORE = "document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app')"

OPEN_TITLES = "return [...document.querySelectorAll('[data-list=\"open\"] .todo-item')].map((row) => row.getAttribute('aria-label'));"

RECT = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
const r = el.getBoundingClientRect();
return {left: r.left, top: r.top, width: r.width, height: r.height};
"""

# Places the panel at the right edge of the screen in the rail mode and writes the settings at once,
# so that the next start docks it there.
DOCK_AT_RIGHT_EDGE = """
const done = arguments[arguments.length - 1];
const store = %s;
const s = store.snapshot.settings;
const width = Math.round(s.expandedWidth || s.width || 480);
Object.assign(s, {dockMode: 'rail', isAutoSideCollapseEnabled: true, isCollapsed: false, isSideDocked: true,
                  isSideDockExpanded: true, width, expandedWidth: width, left: screen.width - width, top: 40,
                  physicalLeft: screen.width - width, physicalTop: 40});
store.saveNow().then(() => done({ok: true}), (error) => done({error: String(error)}));
""" % STORE

SETTING = "return %s.snapshot.settings[arguments[0]] ?? null;" % STORE


def xdotool(ctx, *args):
    subprocess.run(["xdotool", *map(str, args)], env=ctx.env.env, check=True, timeout=10)


def screen_point(s, css, dx=None, dy=None):
    """Where on the screen a point of the element lies: its centre, or (dx, dy) from its top left."""
    origin = s.execute_async(INVOKE, "plugin:window|inner_position", {"label": "main"})["ok"]
    r = s.wait_for(lambda: s.execute(RECT, css), what=css)
    x = r["left"] + (r["width"] / 2 if dx is None else dx)
    y = r["top"] + (r["height"] / 2 if dy is None else dy)
    return round(origin["x"] + x), round(origin["y"] + y)


def docked_width(ctx, window):
    """The panel window's whole width while its right edge is the screen's, else None."""
    x, _, width, _ = window_geometry(window, ctx.env.env)
    return width if x + width == 1280 else None


def glide(ctx, start, end, steps=8):
    """Moves the pointer from start to end in small steps, as a hand does."""
    for i in range(1, steps + 1):
        xdotool(ctx, "mousemove", start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.03)


def test_a_dragged_to_do_keeps_its_place_and_the_docked_rail_folds_expands_and_widens(ctx):
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=ctx.env.env, stdout=ctx.log_file, stderr=ctx.log_file)
    ctx.children.append(wm)
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, "周一例会", "整理发票", "订机票")
        before = s.execute(OPEN_TITLES)
        expect_equal(sorted(before), sorted(["周一例会", "整理发票", "订机票"]), "the open rows")
        first, last = before[0], before[-1]

        # Held 250 ms, then dragged onto the upper half of the first row.
        grab = screen_point(s, ROW.format(last), dx=60)
        target = screen_point(s, ROW.format(first), dx=60, dy=4)
        xdotool(ctx, "mousemove", *grab)
        xdotool(ctx, "mousedown", 1)
        try:
            time.sleep(0.4)
            glide(ctx, grab, target)
            s.wait_for(lambda: s.find(ROW.format(first) + '[data-drag-state="before"]'), what="the drop place above the first row")
            save_screenshot(ctx, s, "1-dragging")
        finally:
            xdotool(ctx, "mouseup", 1)
        moved = [last, *before[:-1]]
        s.wait_for(lambda: s.execute(OPEN_TITLES) == moved, what=f"the order {moved}")
        # The panel goes to the right edge of the screen, where the next start docks it.
        window = wait_for_window("^Pemblor$", ctx.env.env, 10)
        width = window_geometry(window, ctx.env.env)[2]
        xdotool(ctx, "windowmove", window, 1280 - width, 40)
        s.wait_for(lambda: window_geometry(window, ctx.env.env)[:2] == (1280 - width, 40), what="the panel at the right edge")
        expect_equal(s.execute_async(DOCK_AT_RIGHT_EDGE), {"ok": True}, "docking the panel at the right edge")

        s = ctx.restart_session()
        wait_panel(s)
        s.wait_for(lambda: s.execute(OPEN_TITLES) == moved, timeout=20, what="the dragged order after the restart")
        s.wait_for(lambda: s.execute(SETTING, "isSideDocked") is True, what="the panel docked after the restart")
        window = wait_for_window("^Pemblor$", ctx.env.env, 10)
        s.wait_for(lambda: window_geometry(window, ctx.env.env)[2] == width, timeout=10, what="the panel expanded at the edge")
        x, y, _, height = window_geometry(window, ctx.env.env)
        expect_equal(x + width, 1280, "the docked panel's right edge")
        save_screenshot(ctx, s, "2-order-after-restart")

        # The pointer passes over the panel and leaves it: the panel folds to its rail.
        xdotool(ctx, "mousemove", x + 200, y + 200)
        time.sleep(0.5)
        xdotool(ctx, "mousemove", 100, 400)
        # Folded, the window shrinks to the rail (62 points at scale 1), below the panel's minimum size.
        s.wait_for(lambda: docked_width(ctx, window) == 62, timeout=5, what="the panel folded to its rail")
        s.wait_for(lambda: s.execute(SETTING, "isCollapsed") is True, what="the folded state in the settings")
        save_screenshot(ctx, s, "3-folded")

        # A click on the to-do tab brings the panel back.
        xdotool(ctx, "mousemove", *screen_point(s, '[data-rail-key="todo"]'))
        click(s, '[data-rail-key="todo"]')
        s.wait_for(lambda: docked_width(ctx, window) == width, timeout=5, what="the panel expanded")
        s.wait_for(lambda: s.execute(SETTING, "isCollapsed") is False, what="the expanded state in the settings")

        # Widening by the tab's outer edge, with the automatic fold off so that the pointer may leave.
        click(s, '[data-action="toggle-auto-collapse"]')
        s.wait_for(lambda: s.execute(SETTING, "isAutoSideCollapseEnabled") is False, what="automatic folding off")
        shown = docked_width(ctx, window)
        edge = screen_point(s, '[data-rail-width-key="todo"] .rail-width-edge', dx=4)
        xdotool(ctx, "mousemove", *edge)
        xdotool(ctx, "mousedown", 1)
        try:
            glide(ctx, edge, (edge[0] - 30, edge[1]))
            s.wait_for(lambda: s.find('[data-rail-width-key="todo"][data-rail-preview-hidden]'), what="the preview standing in for the tabs")
            time.sleep(0.3)
            expect_equal(docked_width(ctx, window), shown, "the width while the button is held")
            expect_equal(s.execute(SETTING, "sideRailWidth"), None, "the rail width while the button is held")
        finally:
            xdotool(ctx, "mouseup", 1)
        s.wait_for(lambda: s.execute(SETTING, "sideRailWidth") == 86, timeout=5, what="the rail width 86 after the release")
        s.wait_for(lambda: docked_width(ctx, window) == shown + 30, timeout=5, what="the panel 30 px wider")
        s.wait_for(lambda: not s.find("[data-rail-preview-hidden]"), what="the tabs shown again")
        save_screenshot(ctx, s, "4-rail-widened")


TESTS = [test_a_dragged_to_do_keeps_its_place_and_the_docked_rail_folds_expands_and_widens]
