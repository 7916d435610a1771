"""Benchmark of the composer in the real program (run by bench.py, not a test).

For an account on the development service holding N to-dos (of them `open_today` open and due
today) put into the page's store: a title typed into the composer through real key events, then
Enter; timed inside the page from the Enter key's keydown to the second frame after the new
row appears in today's list. Median over several additions; each time is printed."""

import statistics

from panel_bench import SEED
from panel_flows import signed_in
from sign_in_flows import ELEMENT, DevService

# Arms the measurement: the Enter keydown on the composer starts the clock; the row of `title`
# appearing, two frames later, stops it. The result lands in window.__composerBench.
ARM = """
const title = arguments[0];
window.__composerBench = null;
const field = document.querySelector('[data-composer-input]');
let started = null;
field.addEventListener('keydown', (event) => { if (event.key === 'Enter' && started === null) started = performance.now(); }, {capture: true, once: true});
const selector = '.todo-item[aria-label="' + title + '"]';
const observer = new MutationObserver(() => {
  if (started === null || !document.querySelector(selector)) return;
  observer.disconnect();
  requestAnimationFrame(() => requestAnimationFrame(() => { window.__composerBench = performance.now() - started; }));
});
observer.observe(document.body, {childList: true, subtree: true});
"""

ENTER = "\ue007"

OPEN_COUNT = "return document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app').openTodos.length;"


def one_account(e2e, binary, todos, open_today, additions):
    log_dir = e2e.tempfile.mkdtemp(prefix="velmora-bench-composer-")
    ctx = e2e.Context(binary, log_dir, "composer")
    try:
        return additions_on_a_full_board(ctx, todos, open_today, additions)
    finally:
        ctx.close()
        e2e.shutil.rmtree(log_dir, ignore_errors=True)


def additions_on_a_full_board(ctx, todos, open_today, additions):
    with DevService() as service:
        s = signed_in(ctx, service)
        seeded = s.execute_async(SEED, todos, open_today)
        if seeded.get("ok", 0) < todos:
            raise RuntimeError(f"the to-dos were not seeded: {seeded}")
        s.wait_for(lambda: s.execute(OPEN_COUNT) == open_today, timeout=60, what="today's to-dos on the board")
        s.wait_for(lambda: s.find('[data-list="open"] .todo-item'), timeout=60, what="today's rows")
        field = s.wait_for(lambda: s.find("[data-composer-input]"), timeout=20, what="the composer")[ELEMENT]
        times = []
        for n in range(additions):
            title = f"基准新增 {n}"
            s.post(f"/element/{field}/click")
            s.post(f"/element/{field}/value", {"text": title})
            s.execute(ARM, title)
            s.post("/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": ENTER}, {"type": "keyUp", "value": ENTER}]}]})
            times.append(s.wait_for(lambda: s.execute("return window.__composerBench;"), timeout=20, what=f"the row of {title}"))
        return times


def report(e2e, binary, todos, open_today, additions=15):
    times = one_account(e2e, binary, todos, open_today, additions)
    print(f"composer Enter to the new row painted, {todos} to-dos ({open_today} open today), {len(times)} additions: "
          f"median {statistics.median(times):.1f} ms, max {max(times):.1f} ms (target < 100 ms); "
          f"each: {', '.join(f'{t:.0f}' for t in times)} ms")
