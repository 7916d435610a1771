"""End-to-end tests of the secondary windows' native shells in the real velmora under openbox,
signed in on the development service: a calendar pinned to the desktop comes back pinned (below
other windows, on every workspace, out of the taskbar and the pagers) at its remembered frame after
a restart; signing out closes or hides every secondary window that was open. The windows are opened
through `invoke` (their own pages come later)."""

import subprocess

from desktop import wait_for_window, window_geometry
from panel_flows import signed_in
from panel_surface_tests import start_window_manager
from sign_in_flows import DevService, sign_out_from_menu, wait_panel

CALENDAR_TITLE = "^Pemblor · 日历视图$"
PINNED_STATES = {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
ALL_DESKTOPS = "4294967295"
BOUNDS = {"x": 140, "y": 90, "width": 900, "height": 600}


def ok(h, s, command, args):
    reply = h.invoke(s, command, args)
    h.check("error" not in reply, f"{command}: {reply}")
    return reply["ok"]


def in_window(s, query_key, work):
    """Runs `work` with the session switched to the app's window whose page has `query_key` in its
    query, then switches back to the window it was on."""
    current = s.get("/window")
    for handle in s.get("/window/handles"):
        s.post("/window", {"handle": handle})
        if query_key in s.execute("return location.search;"):
            try:
                return work()
            finally:
                s.post("/window", {"handle": current})
    s.post("/window", {"handle": current})
    raise AssertionError(f"no window with {query_key!r} in its query")


def window_property(window, name, env):
    out = subprocess.run(["xprop", "-id", str(window), name], env=env, capture_output=True, text=True).stdout
    return [value.strip() for value in out.split("=", 1)[1].split(",")] if "=" in out else []


def pinned(window, env):
    """Below other windows, out of the taskbar and the pagers, and on every desktop (the window
    manager's sticky: openbox says so with the desktop number, not with a state)."""
    return (PINNED_STATES <= set(window_property(window, "_NET_WM_STATE", env))
            and window_property(window, "_NET_WM_DESKTOP", env) == [ALL_DESKTOPS])


def viewable(window, env):
    out = subprocess.run(["xwininfo", "-id", str(window)], env=env, capture_output=True, text=True).stdout
    return "IsViewable" in out


def test_a_pinned_calendar_comes_back_pinned_at_its_frame_after_a_restart(ctx, h):
    start_window_manager(ctx)
    with DevService() as service:
        s = signed_in(ctx, service)
        ok(h, s, "show_calendar_window", {"bounds": None, "activate": True})
        window = wait_for_window(CALENDAR_TITLE, ctx.env.env, 15)
        h.expect_equal(in_window(s, "calendar=1", lambda: ok(h, s, "calendar_fixed_action", {"action": "enable"})),
                       True, "the pinned state after enabling")
        h.wait_until(lambda: pinned(window, ctx.env.env), 5, "the calendar pinned")
        in_window(s, "calendar=1", lambda: ok(h, s, "remember_calendar_bounds", {"bounds": BOUNDS}))

        s = ctx.restart_session()
        wait_panel(s)
        ok(h, s, "show_calendar_window", {"activate": False})
        window = wait_for_window(CALENDAR_TITLE, ctx.env.env, 15)
        expected = (BOUNDS["x"], BOUNDS["y"], BOUNDS["width"], BOUNDS["height"])
        h.wait_until(lambda: window_geometry(window, ctx.env.env) == expected, 5, f"the calendar at {expected}")
        h.wait_until(lambda: pinned(window, ctx.env.env), 5, "the calendar pinned after the restart")
        h.expect_equal(ok(h, s, "calendar_fixed_preference", {"legacyEnabled": False}), True, "the stored preference")


def test_signing_out_closes_or_hides_every_secondary_window(ctx, h):
    start_window_manager(ctx)
    with DevService() as service:
        s = signed_in(ctx, service)
        ok(h, s, "show_calendar_window", {"activate": True})
        ok(h, s, "show_export_window", {})
        h.expect_equal(ok(h, s, "show_settings_window", {"page": "general", "attempt": "e2e-sign-out"}), True,
                       "a settings window built")
        windows = [wait_for_window(title, ctx.env.env, 15) for title in (CALENDAR_TITLE, "^导出$", "^设置 - Pemblor$")]
        h.wait_until(lambda: all(viewable(w, ctx.env.env) for w in windows), 5, "the three windows shown")

        sign_out_from_menu(s)
        h.wait_until(lambda: not any(viewable(w, ctx.env.env) for w in windows), 5,
                     "every secondary window closed or hidden after signing out")
        h.expect_equal(in_window(s, "calendar=1", lambda: True), True, "the calendar is only hidden")


TESTS = [
    test_a_pinned_calendar_comes_back_pinned_at_its_frame_after_a_restart,
    test_signing_out_closes_or_hides_every_secondary_window,
]
