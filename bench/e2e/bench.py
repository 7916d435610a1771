#!/usr/bin/env python3
"""Benchmarks of the real program through WebDriver (run by `make bench`, not a test):

- invoke round trip: `client_runtime_info` called 200 times in sequence from the page, each call
  timed inside the page with performance.now() (after 20 warm-up calls); prints the median, the
  mean (total time / calls, which is finer than the page clock's step) and the clock's step, since
  WebKit coarsens performance.now() and a per-call median is a multiple of that step. Target: < 1 ms.
- quit with 10,000 to-dos: a signed-in account holding 10,000 to-dos and one edit not written yet;
  from the main window's close request (the road of the tray's "退出": request_app_quit, the page's
  save, exit_app) to the end of the process. Median of 3 runs. Target: < 1.5 s.
- start-up to first frame: from the moment the session request is sent (WebKitWebDriver spawns the
  program on it) to the page's first contentful paint (Paint Timing: performance.timeOrigin plus the
  entry's start time, both wall-clock). When the page reports no paint entry, the time the element
  [data-view="main"] was first seen is used instead (an upper bound). Median of 5 launches, each in
  a fresh HOME. Target: < 1 s.

Run under a display: xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- python3 bench/e2e/bench.py"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from webdriver import Driver, IsolatedEnv, Session  # noqa: E402
import run as e2e  # noqa: E402
from desktop import request_close, wait_for_window  # noqa: E402
import panel_bench  # noqa: E402
import composer_bench  # noqa: E402
import quick_add_bench  # noqa: E402
import editor_bench  # noqa: E402

ROUND_TRIPS = """
const done = arguments[arguments.length - 1];
const calls = arguments[0], warmup = arguments[1];
(async () => {
  for (let i = 0; i < warmup; i++) await window.__velmora.invoke('client_runtime_info', {});
  const each = [];
  const start = performance.now();
  for (let i = 0; i < calls; i++) {
    const t = performance.now();
    await window.__velmora.invoke('client_runtime_info', {});
    each.push(performance.now() - t);
  }
  const total = performance.now() - start;
  // The page clock's step: the smallest non-zero difference between two readings.
  let step = Infinity;
  for (let i = 0; i < 1000; i++) {
    const a = performance.now(); let b = performance.now();
    while (b === a) b = performance.now();
    step = Math.min(step, b - a);
  }
  done({each: each, total: total, step: step});
})().catch((e) => done({error: String(e)}));
"""

FIRST_PAINT = """
const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint')
           || performance.getEntriesByType('paint')[0];
return paint ? performance.timeOrigin + paint.startTime : null;
"""


def one_launch(binary, round_trips):
    env = IsolatedEnv(prefix="velmora-bench-")
    log = open(os.devnull, "wb")
    driver = session = None
    try:
        driver = Driver(env.env, log)
        requested = time.time() * 1000
        session = Session(driver, binary, ["--automation"])
        seen = session.wait_for(lambda: session.find('[data-view="main"]') and time.time() * 1000,
                                interval=0.01, what="the main view")
        painted = session.execute(FIRST_PAINT)
        first_frame = (painted if painted else seen) - requested
        result = None
        if round_trips:
            result = session.execute_async(ROUND_TRIPS, round_trips, 20)
            if "error" in result:
                raise RuntimeError(result["error"])
        return first_frame, bool(painted), result
    finally:
        if session is not None:
            session.close()
        if driver is not None:
            driver.stop()
        env.remove()
        log.close()


MANY_TODOS = """
const done = arguments[arguments.length - 1];
const count = arguments[0];
(async () => {
  const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
  const doc = JSON.parse(JSON.stringify(store.snapshot));
  const list = doc.categories[0].id;
  const at = '2026-12-17T08:00:00+00:00';
  for (let i = 0; i < count; i++) {
    const id = (i.toString(16).padStart(8, '0') + 'a'.repeat(24));
    doc.todos.push({id, title: '待办 ' + i, categoryId: list, priority: i % 4, sortOrder: i, completed: i % 3 === 0,
                    createdAt: at, updatedAt: at, steps: []});
  }
  store.replaceSnapshot(doc);
  if (!(await store.flushBeforeExit())) throw new Error('not written: ' + store.lastError);
  return store.snapshot.todos.length;
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""


QUIT_LIMIT_S = 60


def one_quit(binary, todos):
    """Seconds from the close request to the end of the process; None when it did not end within
    QUIT_LIMIT_S (a save slower than the page's 10 s leaves the quit waiting on its question)."""
    log_dir = e2e.tempfile.mkdtemp(prefix="velmora-bench-quit-")
    ctx = e2e.Context(binary, log_dir, "quit")
    try:
        ctx.use_private_keyring()
        status_file = e2e.start_with_exit_status(ctx)
        e2e.sign_in_with_an_unsaved_edit(ctx, ctx.session, "基准")
        loaded = ctx.session.execute_async(MANY_TODOS, todos)
        if loaded.get("ok", 0) < todos:
            raise RuntimeError(f"the to-dos were not loaded: {loaded}")
        e2e.expect_equal(ctx.session.execute_async(e2e.APP_STORE, "edit", "最后一次修改"), {"ok": True}, "the edit")
        pid = e2e.velmora_processes(ctx)[0]
        main = wait_for_window(".*", ctx.env.env, 10, pid=pid)
        started = time.monotonic()
        request_close(main, ctx.env.env)
        while not os.path.exists(status_file):
            if time.monotonic() - started > QUIT_LIMIT_S:
                return None
            time.sleep(0.005)
        ended = time.monotonic()
        ctx.session = None
        return ended - started
    finally:
        ctx.close()
        e2e.shutil.rmtree(log_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build-release/bin/velmora")
    parser.add_argument("--launches", type=int, default=5)
    parser.add_argument("--calls", type=int, default=200)
    parser.add_argument("--quits", type=int, default=3)
    parser.add_argument("--todos", type=int, default=10000)
    parser.add_argument("--open-today", type=int, default=3000)
    parser.add_argument("--only-panel", action="store_true", help="run only the main panel's benchmarks")
    parser.add_argument("--only-composer", action="store_true", help="run only the composer's benchmark")
    parser.add_argument("--only-quick-add", action="store_true", help="run only the quick-add window's benchmark")
    parser.add_argument("--only-editor", action="store_true", help="run only the to-do editor's benchmark")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    if options.only_composer:
        composer_bench.report(e2e, binary, options.todos, options.open_today)
        return
    if options.only_quick_add:
        quick_add_bench.report(e2e, binary)
        return
    if options.only_editor:
        editor_bench.report(e2e, binary, options.todos, options.open_today)
        return
    if options.only_panel:
        panel_bench.report(e2e, binary, options.todos, options.open_today)
        return

    frames, from_paint, trips = [], True, None
    for n in range(options.launches):
        first_frame, painted, result = one_launch(binary, options.calls if n == 0 else 0)
        frames.append(first_frame)
        from_paint = from_paint and painted
        trips = trips or result

    each = trips["each"]
    print(f"invoke round trip (client_runtime_info, {len(each)} sequential calls): "
          f"median {statistics.median(each):.3f} ms, mean {trips['total'] / len(each):.3f} ms "
          f"(page clock step {trips['step']:.3f} ms; target < 1 ms)")
    runs = [one_quit(binary, options.todos) for _ in range(options.quits)]
    quits = [q for q in runs if q is not None]
    what = f"quit with {options.todos} to-dos and an unsaved edit (close request to process end"
    if quits:
        print(f"{what}, {len(quits)} of {len(runs)} runs ended): median {statistics.median(quits) * 1000:.0f} ms, "
              f"range {min(quits) * 1000:.0f}-{max(quits) * 1000:.0f} ms (target < 1500 ms)")
    else:
        print(f"{what}): no run ended within {QUIT_LIMIT_S} s (target < 1500 ms)")
    source = "first contentful paint" if from_paint else "main view seen by the driver"
    print(f"start-up to first frame ({source}, {len(frames)} launches): median {statistics.median(frames):.0f} ms, "
          f"range {min(frames):.0f}-{max(frames):.0f} ms (target < 1000 ms)")
    panel_bench.report(e2e, binary, options.todos, options.open_today)
    composer_bench.report(e2e, binary, options.todos, options.open_today)
    quick_add_bench.report(e2e, binary)
    editor_bench.report(e2e, binary, options.todos, options.open_today)


if __name__ == "__main__":
    main()
