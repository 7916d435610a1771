"""End-to-end tests of the main panel's dock commands and activation road in the real program under
openbox: the docked window's X geometry against the metrics the page reads back, and an activation
of the hidden panel that the page receives with its id and acknowledges."""

import subprocess

from desktop import wait_for_window, window_geometry

MAIN_TITLE = "^Pemblor$"
METRIC_KEYS = ["left", "top", "physicalLeft", "physicalTop", "clientLeftGap", "clientRightGap", "width", "height",
               "workLeft", "workTop", "workWidth", "workHeight", "scaleFactor", "cursorInside", "leftButtonDown",
               "anyButtonDown", "nearRightEdge", "nearLeftEdge"]


def start_window_manager(ctx):
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=ctx.env.env, stdout=ctx.log_file, stderr=subprocess.STDOUT)
    ctx.children.append(wm)


# The keys of a command's answer in the order the page's own object holds them (WebDriver's copy of
# an object does not keep its order).
KEYS_AS_RECEIVED = """
const done = arguments[arguments.length - 1];
window.__velmora.invoke(arguments[0], arguments[1]).then(
  (value) => done({ok: Object.keys(value)}), (error) => done({error: error}));
"""


def ok(h, s, command, args, what=None):
    reply = h.invoke(s, command, args)
    h.check("ok" in reply, f"{what or command}: {reply}")
    return reply["ok"]


def wait_for_the_login_surface(ctx, h, s, window, scale=1):
    """Waits until the signed-out page has put up its login form at its own size (460 points wide),
    so that the page's start-up does not move the window after the test has placed it."""
    h.wait_main_view(s)
    s.wait_for(lambda: s.find('[data-phase="signed-out"] .login-screen'), what="the sign-in screen")
    h.wait_until(lambda: window_geometry(window, ctx.env.env)[2] == 460 * scale, 10,
                 f"the login form shown at scale {scale}")


def show_login_surface(h, s):
    """What the page does at start while nobody is signed in: it says so, then shows the login form."""
    ok(h, s, "configure_account_surface", {"loginRequired": True})
    ok(h, s, "show_login_window", {})


def docks_flush_with_the_work_area(ctx, h, scale):
    ctx.env.env["GDK_SCALE"] = str(scale)
    start_window_manager(ctx)
    s = ctx.start_session()
    window = wait_for_window(MAIN_TITLE, ctx.env.env, 10)
    wait_for_the_login_surface(ctx, h, s, window, scale)
    flush = {
        "rail": lambda m: m["left"] + m["width"] == m["workLeft"] + m["workWidth"],
        "left-rail": lambda m: m["left"] == m["workLeft"],
        "top-rail": lambda m: m["top"] == m["workTop"],
    }
    for mode, is_flush in flush.items():
        # Automatic collapse off: the poll thread leaves the expanded panel where the command put it.
        ok(h, s, "configure_window_policy", {"enabled": False, "expandedWidth": 360, "dockMode": mode})
        metrics = ok(h, s, "dock_window", {"label": "main", "expanded": True, "width": 300, "height": 320})
        h.check(is_flush(metrics), f"{mode} at scale {scale}: not flush with the work area: {metrics}")
        h.expect_equal(s.execute_async(KEYS_AS_RECEIVED, "widget_metrics", {"label": "main"}), {"ok": METRIC_KEYS},
                       f"{mode}: the keys of the metrics as the page receives them")
        h.expect_equal((metrics["width"], metrics["height"], metrics["scaleFactor"]), (300, 320, scale),
                       f"{mode}: size and scale")
        expected = (metrics["physicalLeft"], metrics["physicalTop"], 300 * scale, 320 * scale)
        h.wait_until(lambda: window_geometry(window, ctx.env.env) == expected, 5,
                     f"{mode} at scale {scale}: the X window at {expected}, "
                     f"it is at {window_geometry(window, ctx.env.env)}")
        h.expect_equal(ok(h, s, "widget_metrics", {"label": "main"}), metrics, f"{mode}: metrics read again")


def test_the_panel_docks_right_left_and_top_flush_with_the_work_area(ctx, h):
    docks_flush_with_the_work_area(ctx, h, 1)


def test_the_panel_docks_flush_with_the_work_area_at_double_scale(ctx, h):
    docks_flush_with_the_work_area(ctx, h, 2)


def test_an_activation_of_the_hidden_panel_is_received_with_its_id_and_acknowledged(ctx, h):
    """Both roads that bring the hidden panel forward: the show shortcut, and a second launch of the
    program, which hands itself over to the running one and ends."""
    start_window_manager(ctx)
    s = ctx.start_session()
    h.wait_main_view(s)
    show_login_surface(h, s)
    s.execute(h.LISTEN, "request-surface-activation")
    completed = lambda: [e["context"] for e in ctx.env.log_events() if e.get("event") == "window.activation_completed"]

    def activation_by(road, what):
        ok(h, s, "hide_main", {"animate": False})
        h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, False, "main hidden")
        seen = s.execute("return window.__e2eSeen.length;")
        road()
        s.wait_for(lambda: s.execute("return window.__e2eSeen.length;") == seen + 1, timeout=10,
                   what=f"request-surface-activation after {what}")
        payload = s.execute("return window.__e2eSeen[arguments[0]];", seen)
        h.check(isinstance(payload, dict) and payload.get("loginRequired") is True and payload.get("id", 0) > 0,
                f"the payload of the activation by {what}: {payload}")
        h.wait_for_invoke(s, "plugin:window|is_visible", {"label": "main"}, True, f"main shown again by {what}")
        h.wait_until(lambda: {"id": payload["id"]} in completed(), 10,
                     f"window.activation_completed for the id of {what}")
        return payload["id"]

    def show_shortcut():
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+shift+space"], env=ctx.env.env, check=True,
                       timeout=10)

    def second_launch():
        h.expect_equal(ctx.launch().wait(timeout=10), 0, "exit status of the second launch")

    by_shortcut = activation_by(show_shortcut, "the show shortcut")
    by_launch = activation_by(second_launch, "a second launch")
    h.check(by_launch > by_shortcut, f"the second launch's id {by_launch} does not follow {by_shortcut}")


TESTS = [
    test_the_panel_docks_right_left_and_top_flush_with_the_work_area,
    test_the_panel_docks_flush_with_the_work_area_at_double_scale,
    test_an_activation_of_the_hidden_panel_is_received_with_its_id_and_acknowledged,
]
