"""Benchmarks of the main panel's web side in the real program (run by bench.py, not a test).

For an account holding N to-dos (of them `open_today` open and due today, the rest done on earlier
days), after a restart that loads them:
- board first paint: from the moment the account's data is in the page's store (mark
  "velmora-data-ready") to the frame after the panel's first layout (mark "velmora-panel-painted"),
  and how many to-do rows the DOM holds then;
- scrolling today's list by 100 px steps, one per frame, 90 frames: the 95th percentile of the
  frame intervals;
- a completed check: from the click on the first row's check to the second frame after it;
- memory: 10 s after the first paint, the proportional set size summed over velmora and every
  process below it (the web and network processes), and each kind's share;
- loading: after the memory is taken, the snapshot fetched again from the page the way the store
  loads it, timed to its arrival and to the parsed document, with the size of what crossed."""

import os
import statistics
import time

SEED = """
const done = arguments[arguments.length - 1];
const count = arguments[0], openToday = arguments[1];
(async () => {
  const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
  const doc = JSON.parse(JSON.stringify(store.snapshot));
  const list = (store.todoCategory || doc.categories[0]).id;
  const now = new Date();
  const key = (d) => [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'), String(d.getDate()).padStart(2, '0')].join('-');
  const today = key(now);
  const earlier = key(new Date(now.getTime() - 86400000 * 3));
  const at = earlier + 'T08:00:00';
  for (let i = 0; i < count; i++) {
    const open = i < openToday;
    const id = (i.toString(16).padStart(8, '0') + 'b'.repeat(24));
    doc.todos.push({id, title: '待办 ' + i, categoryId: list, priority: i % 4, sortOrder: i, isDone: !open,
                    completedAt: open ? null : at, dueDate: (open ? today : earlier) + 'T00:00:00',
                    createdAt: at, updatedAt: at, steps: []});
  }
  store.replaceSnapshot(doc);
  // Replacing shows a document the native side holds already; this one is new and must be written.
  store.scheduleSave(0);
  if (!(await store.flushBeforeExit())) throw new Error('not written: ' + store.lastError);
  return store.snapshot.todos.length;
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""

PAINT = """
const ready = performance.getEntriesByName('velmora-data-ready').at(-1);
const painted = performance.getEntriesByName('velmora-panel-painted').at(-1);
if (!ready || !painted) return null;
return {ms: painted.startTime - ready.startTime, rows: document.querySelectorAll('.todo-item').length};
"""

SCROLL = """
const done = arguments[arguments.length - 1];
const frames = arguments[0], step = arguments[1];
const list = document.querySelector('.board-lists');
if (!list) { done({error: 'no list'}); return; }
list.scrollTop = 0;
const gaps = [];
let last = null, n = 0;
function frame(t) {
  if (last !== null) gaps.push(t - last);
  last = t;
  if (n++ >= frames) { done({ok: gaps}); return; }
  list.scrollTop += step;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
"""

CHECK = """
const done = arguments[arguments.length - 1];
const button = document.querySelector('[data-list="open"] .todo-item [data-action="toggle"]');
if (!button) { done({error: 'no row'}); return; }
const started = performance.now();
button.click();
requestAnimationFrame(() => requestAnimationFrame(() => done({ok: performance.now() - started})));
"""


LOAD = """
const done = arguments[arguments.length - 1];
(async () => {
  const bridge = window.__velmora;
  const started = performance.now();
  if (bridge.invokeDocument) {
    // The document road: the answer arrives parsed.
    const doc = await bridge.invokeDocument('load_snapshot', {});
    return {road: 'document', total: performance.now() - started, todos: doc.todos.length};
  }
  const text = await bridge.invoke('load_snapshot', {});
  const arrived = performance.now();
  const doc = JSON.parse(text);
  const parsed = performance.now();
  return {road: 'message', arrived: arrived - started, parse: parsed - arrived, total: parsed - started,
          chars: text.length, todos: doc.todos.length};
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def process_kind(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8") as f:
            name = f.read().strip()
    except OSError:
        return "gone"
    return {"WebKitWebProces": "web", "WebKitNetworkPr": "network"}.get(name, "program" if name == "velmora" else name)


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def p95(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]


def one_board(e2e, binary, todos, open_today):
    log_dir = e2e.tempfile.mkdtemp(prefix="velmora-bench-board-")
    ctx = e2e.Context(binary, log_dir, "board")
    # Signed in on the development service, so that the restart opens the panel again.
    service = e2e.DevService()
    service.__enter__()
    try:
        s = e2e.panel_flows.signed_in(ctx, service)
        seeded = s.execute_async(SEED, todos, open_today)
        if seeded.get("ok", 0) < todos:
            raise RuntimeError(f"the to-dos were not seeded: {seeded}")
        s = ctx.restart_session()
        paint = s.wait_for(lambda: s.execute(PAINT), timeout=60, what="the panel's first paint")
        painted_at = time.monotonic()
        scroll = s.execute_async(SCROLL, 90, 100).get("ok") or []
        check = s.execute_async(CHECK).get("ok")
        pid = e2e.velmora_processes(ctx)[0]
        time.sleep(max(0.0, 10 - (time.monotonic() - painted_at)))
        shares = {}
        for p in descendants(pid):
            kind = process_kind(p)
            shares[kind] = shares.get(kind, 0) + pss_kib(p) / 1024
        load = s.execute_async(LOAD).get("ok")
        return {"paint": paint["ms"], "rows": paint["rows"], "scroll_p95": p95(scroll) if scroll else None,
                "check": check, "pss_mib": sum(shares.values()), "shares": shares, "load": load}
    finally:
        ctx.close()
        service.__exit__(None, None, None)
        e2e.shutil.rmtree(log_dir, ignore_errors=True)


def report(e2e, binary, todos, open_today, runs=3):
    large = [one_board(e2e, binary, todos, open_today) for _ in range(runs)]
    small = [one_board(e2e, binary, 10, 10) for _ in range(runs)]
    rows80 = [one_board(e2e, binary, 80, 80) for _ in range(runs)]
    med = lambda results, key: statistics.median(r[key] for r in results if r[key] is not None)  # noqa: E731
    print(f"board first paint, {todos} to-dos ({open_today} open today): median {med(large, 'paint'):.0f} ms "
          f"with {large[0]['rows']} rows in the DOM; 10 to-dos: {med(small, 'paint'):.0f} ms "
          f"(target: at most 150 ms more, rows = visible + 7)")
    print(f"scrolling today's list: p95 frame interval {med(large, 'scroll_p95'):.1f} ms "
          f"(80 rows: {med(rows80, 'scroll_p95'):.1f} ms; targets < 20 ms and ratio < 1.5)")
    print(f"completed check to repaint: median {med(large, 'check'):.1f} ms (target < 50 ms)")
    print(f"memory 10 s after first paint, {todos} to-dos: median {med(large, 'pss_mib'):.0f} MiB PSS "
          f"(velmora and its web processes; target <= 200 MiB)")
    for result in large:
        shares = ", ".join(f"{kind} {mib:.0f}" for kind, mib in sorted(result["shares"].items()))
        print(f"  one run: {result['pss_mib']:.0f} MiB ({shares}); loading again from the page: {result['load']}")
