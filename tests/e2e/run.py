#!/usr/bin/env python3
"""End-to-end tests of the built velmora: WebDriver sessions against the real program, and direct
launches for the single-instance and recovery-parent behaviour. Each test has its own HOME and
XDG folders and its own WebKitWebDriver. Run under a display and a session bus:

  xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- python3 tests/e2e/run.py --binary build/bin/velmora

Prints one line per test and a last line "N passed, N failed"; the exit status is 1 on any failure."""

import argparse
import glob
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "integration"))
from desktop import children_named, park_pointer, press_key, request_close, wait_for_window, windows_named  # noqa: E402
from keyring_items import services_of  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "devservice"))
from devservice_client import DevService  # noqa: E402
from webdriver import Driver, IsolatedEnv, Session  # noqa: E402
import sign_in_flows  # noqa: E402
import panel_flows  # noqa: E402
import panel_rail_flows  # noqa: E402
import account_menu_flows  # noqa: E402
import feedback_flows  # noqa: E402
import reminder_flows  # noqa: E402
import managers_flows  # noqa: E402
import composer_flows  # noqa: E402
import picker_flows  # noqa: E402
import desktop_tests  # noqa: E402
import panel_surface_tests  # noqa: E402
import panel_docking_tests  # noqa: E402
import rail_preview_flows  # noqa: E402
import progress_flows  # noqa: E402
import secondary_window_tests  # noqa: E402
import editor_flows  # noqa: E402
import review_week_flows  # noqa: E402
import guide_flows  # noqa: E402
import quick_add_flows  # noqa: E402

RUNTIME_INFO = {"arch": "x86_64", "platform": "macos", "version": "1.0.33"}

INVOKE = """
const done = arguments[arguments.length - 1];
window.__velmora.invoke(arguments[0], arguments[1]).then(
  (value) => done({ok: value}), (error) => done({error: error}));
"""

POST_RAW = """
const done = arguments[arguments.length - 1];
Promise.resolve(window.webkit.messageHandlers.velmora.postMessage(arguments[0])).then(
  (reply) => done({reply: reply}), (error) => done({rejected: String(error)}));
"""

# A request to the document road as any page script could make it: status and body, or the rejection.
FETCH_ROAD = """
const done = arguments[arguments.length - 1];
const init = arguments[1] === null ? {} : {method: 'POST', body: JSON.stringify(arguments[1])};
fetch(arguments[0], init).then((response) => response.text().then((body) => done({status: response.status, body})),
                               (error) => done({rejected: String(error)}));
"""

INVOKE_DOCUMENT = """
const done = arguments[arguments.length - 1];
window.__velmora.invokeDocument(arguments[0], arguments[1]).then(
  (value) => done({ok: value}), (error) => done({error: error}));
"""

LISTEN = """
window.__e2eSeen = [];
window.__velmora.listen(arguments[0], (payload) => window.__e2eSeen.push(payload));
return true;
"""


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def expect_equal(actual, expected, what):
    if actual != expected:
        raise AssertionError(f"{what}: expected {expected!r}, got {actual!r}")


class Context:
    """What one test gets: its environment, and (for WebDriver tests) a driver and a session."""

    def __init__(self, binary, log_dir, name):
        self.binary = binary
        self.name = name
        self.env = IsolatedEnv()
        self.artefacts = log_dir  # screenshots.py keeps its pictures here, beside the program output
        self.log_file = open(os.path.join(log_dir, name + ".log"), "wb")
        self.driver = None
        self.session = None
        self.children = []

    def start_session(self):
        self.driver = Driver(self.env.env, self.log_file)
        self.session = Session(self.driver, self.binary, ["--automation"])
        return self.session

    def restart_session(self):
        """Ends the program (closing the session closes its last window) and starts it again."""
        check(velmora_processes(self), "the running program was not found")
        self.session.close()
        self.session = None
        wait_until(lambda: not velmora_processes(self), 15, "the program to end")
        self.session = Session(self.driver, self.binary, ["--automation"])
        return self.session

    def launch(self, *args):
        proc = subprocess.Popen([self.binary, *args], env=self.env.env, stdin=subprocess.DEVNULL,
                                stdout=self.log_file, stderr=subprocess.STDOUT)
        self.children.append(proc)
        return proc

    def use_private_keyring(self):
        """Gives this test's programs a session bus of their own with a fresh gnome-keyring, its
        "login" collection created and unlocked with a throwaway password; call before
        start_session. Both the bus and the keyring daemon are stopped with the test's children."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=self.env.env,
                               stdout=subprocess.PIPE, stderr=self.log_file)
        self.children.append(bus)
        address = bus.stdout.readline().decode().strip()
        check(address.startswith("unix:"), f"the private bus gave no address ({address!r})")
        self.env.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # In the foreground, so it is stopped by its pid with the test's other children.
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   env=self.env.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=self.log_file)
        self.children.append(keyring)
        keyring.stdin.write(b"throwaway")
        keyring.stdin.close()
        wait_until(lambda: keyring.poll() is not None or subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.secrets"],
            env=self.env.env, capture_output=True, text=True).stdout.strip() == "(true,)", 10,
            "the keyring on the private bus")
        check(keyring.poll() is None, f"gnome-keyring-daemon ended with status {keyring.returncode}")

    def close(self):
        if self.session is not None:
            self.session.close()
        if self.driver is not None:
            self.driver.stop()
        for proc in self.children:
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        park_pointer(self.env.env)
        self.env.remove()
        self.log_file.close()


def wait_main_view(s):
    return s.wait_for(lambda: s.find('[data-view="main"]'), what='an element [data-view="main"]')


# --- WebDriver tests ---------------------------------------------------------------------------

def test_main_window_shows_the_web_ui(ctx):
    s = ctx.start_session()
    url = s.get("/url")
    check(url.startswith("velmora://app/index.html"), f"unexpected start page {url}")
    wait_main_view(s)
    s.wait_for(lambda: s.get("/title") == "待办", what='the title "待办"')


def test_invoke_round_trip(ctx):
    s = ctx.start_session()
    wait_main_view(s)
    expect_equal(s.execute_async(INVOKE, "client_runtime_info", {}), {"ok": RUNTIME_INFO}, "client_runtime_info")
    expect_equal(s.execute_async(INVOKE, "no_such_command", {}), {"error": "Command no_such_command not found"},
                 "an unknown command")


FETCH_SERVICE = """
const done = arguments[arguments.length - 1];
fetch(window.__velmora.serviceBaseUrl + arguments[0]).then(
  (response) => done({status: response.status}), (error) => done({error: String(error)}));
"""


def test_both_roads_reach_the_development_service(ctx):
    """The service settings of the environment reach the native engine and the page's own fetches,
    whose certificate check trusts the development CA for that host only."""
    with DevService() as service:
        ctx.env.env.update({"VELMORA_SERVICE_API_HOST": f"127.0.0.1:{service.port}",
                            "VELMORA_SERVICE_CA_BUNDLE": service.ca_bundle})
        s = ctx.start_session()
        wait_main_view(s)
        expect_equal(s.execute("return window.__velmora.serviceBaseUrl"), f"https://127.0.0.1:{service.port}",
                     "the service base URL the page learns")
        native = s.execute_async(INVOKE, "auth_http_request", {"path": "/v1/account/session", "method": "GET"})
        expect_equal(native["ok"]["status"], 401, "the native road's answer")
        s.wait_for(lambda: s.execute_async(FETCH_SERVICE, "/readyz").get("status") == 200, timeout=20,
                   what="the page's own fetch to the service")


def test_messages_without_the_right_key_are_refused(ctx):
    s = ctx.start_session()
    wait_main_view(s)
    for message in ({"key": "x", "cmd": "client_runtime_info", "args": {}},
                    {"cmd": "client_runtime_info", "args": {}},
                    {"key": "", "cmd": "client_runtime_info", "args": {}}):
        outcome = s.execute_async(POST_RAW, message)
        check("reply" in outcome, f"the message {message} was not answered: {outcome}")
        expect_equal(json.loads(outcome["reply"]), {"error": "invalid invoke key"}, f"reply to {message}")
        # The document road checks the same key.
        outcome = s.execute_async(FETCH_ROAD, "velmora://app/.velmora/document", message)
        expect_equal(outcome, {"status": 500, "body": "invalid invoke key"}, f"document road's answer to {message}")
    check("rejected" in s.execute_async(FETCH_ROAD, "velmora://app/.velmora/document", None),
          "the document road answers only posts")
    answer = s.execute_async(INVOKE_DOCUMENT, "client_runtime_info", {})
    expect_equal(answer.get("ok", {}).get("platform"), "macos", f"a call over the document road: {answer}")


def test_event_reaches_one_window_only(ctx):
    s = ctx.start_session()
    wait_main_view(s)
    main = s.get("/window")
    second = s.post("/window/new", {"type": "window"})["handle"]
    s.post("/window", {"handle": second})
    if not s.get("/url").startswith("velmora://app/"):
        s.post("/url", {"url": "velmora://app/index.html"})
    s.wait_for(lambda: s.execute("return !!window.__velmora;"), what="the bridge in the second window")
    s.execute(LISTEN, "e2e-ping")
    s.post("/window", {"handle": main})
    s.execute(LISTEN, "e2e-ping")

    reply = s.execute_async(INVOKE, "plugin:event|emit_to",
                            {"target": "automation-1", "event": "e2e-ping", "payload": {"n": 1}})
    expect_equal(reply, {"ok": None}, "emit_to automation-1")

    s.post("/window", {"handle": second})
    s.wait_for(lambda: s.execute("return window.__e2eSeen.length > 0;"), timeout=5, what="the event in automation-1")
    expect_equal(s.execute("return window.__e2eSeen;"), [{"n": 1, "senderLabel": "main"}], "payloads seen by automation-1")
    time.sleep(0.3)
    s.post("/window", {"handle": main})
    expect_equal(s.execute("return window.__e2eSeen;"), [], "payloads seen by main")


def test_account_items_go_through_the_credential_helper(ctx):
    # The program runs from its build folder beside PemblorCredentials and the record naming it:
    # it is the signed build, so its account items are written by the helper, under the helper's
    # stable service name (a build-scoped name would mean the direct road was taken).
    folder = os.path.dirname(ctx.binary)
    for name in ("PemblorCredentials", "velmora.sha256"):
        check(os.path.exists(os.path.join(folder, name)), f"{name} is not beside {ctx.binary}")
    ctx.use_private_keyring()
    s = ctx.start_session()
    wait_main_view(s)
    token = "e2e-refresh-" + "t" * 40

    expect_equal(s.execute_async(INVOKE, "secure_load_refresh_token", {}), {"ok": None}, "load before a store")
    expect_equal(s.execute_async(INVOKE, "secure_store_refresh_token", {"token": token}), {"ok": None}, "store")
    expect_equal(s.execute_async(INVOKE, "secure_load_refresh_token", {}), {"ok": token}, "load after the store")
    expect_equal(services_of("refresh-token", ctx.env.env), ["com.pemblor.desktop.stable-v1.x86_64"],
                 "services of the stored refresh-token items")
    expect_equal(s.execute_async(INVOKE, "secure_store_refresh_token", {"token": "t" * 31}),
                 {"error": "刷新令牌格式不正确"}, "a short token")

    expect_equal(s.execute_async(INVOKE, "secure_delete_refresh_token", {}), {"ok": None}, "delete")
    expect_equal(s.execute_async(INVOKE, "secure_load_refresh_token", {}), {"ok": None}, "load after the delete")
    expect_equal(services_of("refresh-token", ctx.env.env), [], "refresh-token items after the delete")
    expect_equal(s.execute_async(INVOKE, "secure_delete_refresh_token", {}), {"ok": None}, "delete of no item")


# The page's `app` store, reached the way Vue and Pinia expose it on the mount element: `arguments[0]`
# names a step, the script answers {ok: value} or {error: text}.
APP_STORE = """
const done = arguments[arguments.length - 1];
const step = arguments[0], title = arguments[1];
(async () => {
  const mounted = document.getElementById('app').__vue_app__;
  const store = mounted.config.globalProperties.$pinia._s.get('app');
  if (!store) throw new Error('the page has no app store');
  if (step === 'load') {
    await store.initialize();
    if (!store.ready) throw new Error('not loaded: ' + store.lastError);
    return store.snapshot.todos.map((todo) => todo.title);
  }
  if (step === 'edit') {
    // A change the store has not written: its save is put off far beyond the test.
    if (!store.addTodoWithDetails({title: title})) throw new Error('the to-do was refused');
    store.scheduleSave(600000);
    return store.hasUnsavedChanges();
  }
  if (step === 'add') {
    const added = store.addTodoWithDetails({title: title});
    if (!added) throw new Error('the to-do was refused');
    return await store.flushBeforeExit();
  }
  throw new Error('unknown step ' + step);
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""


def velmora_processes(ctx):
    """Pids of the program under test still running in this test's environment."""
    marker = ("HOME=" + ctx.env.home).encode()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(ctx.binary):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def test_a_to_do_added_while_signed_in_is_there_after_a_restart(ctx):
    ctx.use_private_keyring()
    now = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
    session = json.dumps({"userId": "e2e-user-1", "phone": "138****8000", "serverTime": now})
    title = "重启之后还在的待办"

    s = ctx.start_session()
    s.wait_for(lambda: s.find('[data-phase="signed-out"]'), what="the sign-in screen")
    expect_equal(s.execute_async(INVOKE, "activate_account_data", {}), {"error": "尚未登录"}, "activation before sign-in")
    expect_equal(s.execute_async(INVOKE, "secure_store_account_session", {"session": session}), {"ok": None},
                 "storing the session")
    activation = s.execute_async(INVOKE, "activate_account_data", {})
    expect_equal(activation.get("ok", {}).get("status"), "ready", f"activation after the store ({activation})")
    expect_equal(s.execute_async(APP_STORE, "load", None), {"ok": []}, "the new account's to-dos")
    expect_equal(s.execute_async(APP_STORE, "add", title), {"ok": True}, "adding and flushing a to-do")

    # At the next start the page restores the kept session itself and opens the account's data.
    s = ctx.restart_session()
    s.wait_for(lambda: s.find('[data-panel="shell"]'), timeout=20, what="the panel after the restart")
    kept = s.execute_async(INVOKE, "secure_load_account_session", {}).get("ok")
    expect_equal(json.loads(kept or "{}").get("userId"), "e2e-user-1", "the kept session's account")
    expect_equal(s.execute_async(APP_STORE, "load", None), {"ok": [title]}, "the to-dos after the restart")


# --- quitting ----------------------------------------------------------------------------------

def start_with_exit_status(ctx):
    """A WebDriver session on the program started through a small wrapper that writes the program's
    exit status into a file (WebKitWebDriver is the program's parent, so nobody else sees it).
    Answers the file's path."""
    status_file = os.path.join(ctx.env.root, "exit-status")
    wrapper = os.path.join(ctx.env.root, "velmora-with-status")
    with open(wrapper, "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\n"{ctx.binary}" "$@"\necho $? > "{status_file}.tmp" && mv "{status_file}.tmp" "{status_file}"\n')
    os.chmod(wrapper, 0o755)
    ctx.driver = Driver(ctx.env.env, ctx.log_file)
    ctx.session = Session(ctx.driver, wrapper, ["--automation"])
    return status_file


def sign_in_with_an_unsaved_edit(ctx, s, title):
    session = json.dumps({"userId": "e2e-quit", "phone": "138****8000", "serverTime": "2026-01-01T00:00:00Z"})
    wait_main_view(s)
    expect_equal(s.execute_async(INVOKE, "secure_store_account_session", {"session": session}), {"ok": None},
                 "storing the session")
    activation = s.execute_async(INVOKE, "activate_account_data", {})
    expect_equal(activation.get("ok", {}).get("status"), "ready", f"activation ({activation})")
    expect_equal(s.execute_async(APP_STORE, "load", None), {"ok": []}, "the new account's to-dos")
    expect_equal(s.execute_async(APP_STORE, "edit", title), {"ok": True}, "an edit not written yet")


def read_exit_status(status_file, timeout):
    wait_until(lambda: os.path.exists(status_file), timeout, "the program to end")
    with open(status_file, encoding="utf-8") as f:
        return int(f.read().strip())


def stored_titles(ctx):
    titles = []
    for database in glob.glob(os.path.join(ctx.env.data, "Pemblor", "profiles", "*", "velmora.db")):
        with sqlite3.connect(f"file:{database}?mode=ro", uri=True) as connection:
            titles += [row[0] for row in connection.execute("SELECT title FROM todos")]
    return titles


def session_marker(ctx):
    return os.path.exists(os.path.join(ctx.env.data, "Pemblor", "session-active"))


def next_start_reports(ctx):
    """Starts the program once more and answers `previousExitUnclean` of its session start."""
    proc = ctx.launch()
    wait_until(lambda: count_events(ctx.env, "app.session_started") == 2 or proc.poll() is not None, 20,
               "the next start")
    started = [e for e in ctx.env.log_events() if e.get("event") == "app.session_started"]
    return started[-1]["context"]["previousExitUnclean"]


def quit_saves_the_edit_and_ends_cleanly(ctx, ask_to_quit, prepare=lambda: None):
    """`prepare` runs on the test's private bus before the program starts."""
    ctx.use_private_keyring()
    prepare()
    status_file = start_with_exit_status(ctx)
    title = "退出前最后一次修改"
    sign_in_with_an_unsaved_edit(ctx, ctx.session, title)
    pids = velmora_processes(ctx)
    expect_equal(len(pids), 1, "running programs")
    ask_to_quit(pids[0])
    expect_equal(read_exit_status(status_file, 20), 0, "exit status")
    ctx.session = None
    check(title in stored_titles(ctx), f"the edit was not saved: {stored_titles(ctx)}")
    check(not session_marker(ctx), "session-active is still there")
    events = [e.get("event") for e in ctx.env.log_events()]
    for event in ("app.quit_requested", "app.clean_shutdown"):
        check(event in events, f"{event} is not in the log")
    expect_equal(next_start_reports(ctx), False, "previousExitUnclean of the next start")


def test_quit_from_the_main_windows_close_saves_and_ends_cleanly(ctx):
    # The close button of the main window takes the same road as the tray's "退出": request_app_quit.
    def close_main(pid):
        request_close(wait_for_window(".*", ctx.env.env, 10, pid=pid), ctx.env.env)
    quit_saves_the_edit_and_ends_cleanly(ctx, close_main)


def test_sigterm_saves_the_unsaved_edit_and_ends_cleanly(ctx):
    quit_saves_the_edit_and_ends_cleanly(ctx, lambda pid: os.kill(pid, signal.SIGTERM))


def test_the_end_of_the_desktop_session_saves_the_unsaved_edit_and_ends_cleanly(ctx):
    record = os.path.join(ctx.env.root, "session-record.jsonl")

    def answers(kind):
        if not os.path.exists(record):
            return []
        with open(record, encoding="utf-8") as f:
            return [entry[kind] for entry in map(json.loads, f) if kind in entry]

    manager = []

    def start_session_manager():
        proc = subprocess.Popen([desktop_tests.SYSTEM_PYTHON, desktop_tests.SERVICES, "session", "--record", record],
                                env=ctx.env.env, stdout=subprocess.PIPE, stderr=ctx.log_file)
        ctx.children.append(proc)
        check(proc.stdout.readline().decode().strip() == "ready", "the session manager did not start")
        manager.append(proc)

    def end_session(pid):
        wait_until(lambda: answers("session-client"), 20, "the program registered with the session manager")
        manager[0].send_signal(signal.SIGUSR1)

    quit_saves_the_edit_and_ends_cleanly(ctx, end_session, start_session_manager)
    clients = [c["path"] for c in answers("session-client") if c["app"] == "velmora"]
    expect_equal(len(clients), 1, "registrations of the program")
    # The question is answered at once, the end itself only once the program has saved and ended.
    expect_equal([(a["ok"], a["reason"]) for a in answers("end-session-response") if a["path"] == clients[0]],
                 [(True, "")] * 2, "the program's answers")


def test_a_page_that_ignores_the_quit_gets_the_recovery_prompt(ctx):
    proc = ctx.launch()
    main = wait_for_window(".*", ctx.env.env, 20, pid=proc.pid)
    wait_until(lambda: children_named(proc.pid, "WebKitWebProces"), 20, "the web process")
    wait_until(lambda: count_events(ctx.env, "app.session_started") == 1, 20, "the session start")
    time.sleep(1.0)
    paused = children_named(proc.pid, "WebKitWebProces")
    for pid in paused:
        os.kill(pid, signal.SIGSTOP)
    try:
        asked = time.monotonic()
        request_close(main, ctx.env.env)
        prompt = wait_for_window("^Pemblor恢复$", ctx.env.env, 25)
        waited = time.monotonic() - asked
        check(15 <= waited <= 21, f"the recovery prompt came after {waited:.1f} s")
        check(proc.poll() is None, "the program ended before the prompt was answered")
        press_key(prompt, "Return", ctx.env.env)
        expect_equal(proc.wait(timeout=10), 1, "exit status after yes")
        check(not windows_named("^Pemblor恢复$", ctx.env.env), "the prompt is still on screen")
        check(session_marker(ctx), "the session marker of an abandoned quit is gone")
    finally:
        for pid in paused:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


# --- direct launches ---------------------------------------------------------------------------

def count_events(env, name):
    return sum(1 for line in env.log_events() if line.get("event") == name)


def wait_until(probe, timeout, what):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def settled(read, quiet_for):
    value, since = read(), time.monotonic()
    deadline = since + 10
    while time.monotonic() - since < quiet_for and time.monotonic() < deadline:
        time.sleep(0.1)
        current = read()
        if current != value:
            value, since = current, time.monotonic()
    return value


def test_second_launch_brings_the_first_forward(ctx):
    first = ctx.launch()
    wait_until(lambda: count_events(ctx.env, "app.session_started") == 1 or first.poll() is not None, 20,
               "app.session_started of the first launch")
    check(first.poll() is None, f"the first launch ended with status {first.returncode}")

    # Activations are logged once setup has created the lifecycle state, a little after the session
    # start: launch again until one is logged (every second launch must hand over and end with 0).
    def activations():
        return count_events(ctx.env, "window.activation_requested")
    for _ in range(20):
        second = ctx.launch()
        expect_equal(second.wait(timeout=5), 0, "exit status of the second launch")
        try:
            wait_until(lambda: activations() >= 1, 1, "window.activation_requested")
            break
        except AssertionError:
            continue
    check(activations() >= 1, "no window.activation_requested in the first launch's log")
    # An activation that comes before the page has configured its surface is parked and replayed
    # under a new id once it has, and a second launch that missed the 1 s window above may still be
    # logged late: count only after one activation completed and the figure has held still.
    wait_until(lambda: count_events(ctx.env, "window.activation_completed") >= 1, 20,
               "window.activation_completed")
    before = settled(activations, 1.0)

    third = ctx.launch("--velmora-autostart")
    expect_equal(third.wait(timeout=5), 0, "exit status of the autostart launch")
    time.sleep(1.0)
    expect_equal(activations(), before, "activations after the autostart launch")
    expect_equal(count_events(ctx.env, "app.session_started"), 1, "session starts")
    check(first.poll() is None, "the first launch ended")


def test_bad_recovery_parent_values_end_at_once(ctx):
    for args in (["--velmora-recovery-parent"], ["--velmora-recovery-parent", "0"],
                 ["--velmora-recovery-parent", "abc"], ["--velmora-recovery-parent", "-5"],
                 ["--velmora-recovery-parent", "4294967296"]):
        started = time.monotonic()
        proc = ctx.launch(*args)
        expect_equal(proc.wait(timeout=5), 0, f"exit status with {args}")
        check(time.monotonic() - started < 3, f"{args} took {time.monotonic() - started:.1f} s")
    check(not os.path.exists(ctx.env.log_path), "a refused recovery launch wrote a log")


def test_recovery_parent_is_awaited_then_start_up_continues(ctx):
    parent = subprocess.Popen(["sleep", "1"])
    started = time.monotonic()
    # Reap it the moment it ends: a zombie still answers the null signal.
    threading.Thread(target=parent.wait, daemon=True).start()
    proc = ctx.launch("--velmora-recovery-parent", str(parent.pid))
    time.sleep(0.5)
    check(proc.poll() is None, f"the launch ended early with status {proc.returncode}")
    check(count_events(ctx.env, "app.session_started") == 0, "start-up did not wait for the parent")
    wait_until(lambda: count_events(ctx.env, "app.session_started") == 1 or proc.poll() is not None, 20,
               "app.session_started after the parent ended")
    waited = time.monotonic() - started
    check(proc.poll() is None, f"the launch ended with status {proc.returncode}")
    check(waited >= 0.95, f"start-up came after {waited:.2f} s, before the parent ended")


def test_without_an_x_display_the_program_says_so(ctx):
    """Even where a Wayland display is there: the program needs X11 and does not start without it."""
    for display in (None, ":9999"):
        env = {k: v for k, v in ctx.env.env.items() if k != "DISPLAY"}
        if display is not None:
            env["DISPLAY"] = display
        env["WAYLAND_DISPLAY"] = "wayland-e2e-nobody"
        out = subprocess.run([ctx.binary], env=env, capture_output=True, text=True, timeout=30)
        check(out.returncode != 0, f"DISPLAY={display}: exit status 0")
        check("needs an X11 display" in out.stderr, f"DISPLAY={display}: no clear message in {out.stderr!r}")
        if display is not None:
            check(display in out.stderr, f"the message does not name {display}: {out.stderr!r}")


TESTS = [
    test_main_window_shows_the_web_ui,
    test_invoke_round_trip,
    test_both_roads_reach_the_development_service,
    test_messages_without_the_right_key_are_refused,
    test_event_reaches_one_window_only,
    test_account_items_go_through_the_credential_helper,
    test_a_to_do_added_while_signed_in_is_there_after_a_restart,
    test_quit_from_the_main_windows_close_saves_and_ends_cleanly,
    test_sigterm_saves_the_unsaved_edit_and_ends_cleanly,
    test_the_end_of_the_desktop_session_saves_the_unsaved_edit_and_ends_cleanly,
    test_a_page_that_ignores_the_quit_gets_the_recovery_prompt,
    *sign_in_flows.TESTS,
    *panel_flows.TESTS,
    *panel_rail_flows.TESTS,
    *account_menu_flows.TESTS,
    *feedback_flows.TESTS,
    *reminder_flows.TESTS,
    *managers_flows.TESTS,
    *review_week_flows.TESTS,
    *guide_flows.TESTS,
    test_second_launch_brings_the_first_forward,
    test_bad_recovery_parent_values_end_at_once,
    test_recovery_parent_is_awaited_then_start_up_continues,
    test_without_an_x_display_the_program_says_so,
]
TESTS += composer_flows.TESTS
TESTS += picker_flows.TESTS
TESTS += progress_flows.TESTS
TESTS += quick_add_flows.TESTS
TESTS += editor_flows.TESTS


def invoke(s, command, args):
    return s.execute_async(INVOKE, command, args)


def wait_for_invoke(s, command, args, value, what):
    s.wait_for(lambda: invoke(s, command, args) == {"ok": value}, timeout=10, what=what)


# What the tests of desktop_tests.py use of this runner.
HELPERS = types.SimpleNamespace(check=check, expect_equal=expect_equal, wait_until=wait_until,
                                wait_main_view=wait_main_view, invoke=invoke, wait_for_invoke=wait_for_invoke,
                                LISTEN=LISTEN)


def with_helpers(test):
    def run(ctx):
        test(ctx, HELPERS)
    run.__name__ = test.__name__
    return run


TESTS += [with_helpers(test) for test in desktop_tests.TESTS]
TESTS += [with_helpers(test) for test in panel_surface_tests.TESTS]
TESTS += [with_helpers(test) for test in panel_docking_tests.TESTS]
TESTS += [with_helpers(test) for test in rail_preview_flows.TESTS]
TESTS += [with_helpers(test) for test in secondary_window_tests.TESTS]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/bin/velmora")
    parser.add_argument("--logs", help="folder for the driver and program output (default: a temporary one)")
    parser.add_argument("-k", dest="select", help="run only tests whose name contains this text")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    log_dir = options.logs or tempfile.mkdtemp(prefix="velmora-e2e-logs-")
    os.makedirs(log_dir, exist_ok=True)

    passed = failed = 0
    for test in TESTS:
        name = test.__name__.removeprefix("test_")
        if options.select and options.select not in name:
            continue
        started = time.monotonic()
        ctx = Context(binary, log_dir, name)
        try:
            test(ctx)
            outcome, detail = "PASS", ""
        except Exception as e:  # every failure is reported on the test's line
            outcome = "FAIL"
            detail = f": {type(e).__name__}: {e}"
            if not isinstance(e, AssertionError):
                detail += "\n" + "".join(traceback.format_exception(e)).rstrip()
        finally:
            ctx.close()
        elapsed = time.monotonic() - started
        if outcome == "PASS":
            passed += 1
        else:
            failed += 1
        print(f"{outcome} {name} ({elapsed:.1f} s){detail}", flush=True)
    if failed or options.logs:
        print(f"output of the programs: {log_dir}", flush=True)
    else:
        shutil.rmtree(log_dir, ignore_errors=True)
    print(f"{passed} passed, {failed} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
