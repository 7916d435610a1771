"""Benchmark of the composer in the real program (run by bench.py, not a test).

For an account holding N to-dos (of them `open_today` open and due today), after a restart that
loads them: a title typed into the composer through real key events, then Enter; timed inside the
page from the Enter key's keydown to the second frame after the new row appears in today's list.
Median over several additions."""

import statistics

from panel_bench import PAINT, SEED
from sign_in_flows import ELEMENT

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


def one_account(e2e, binary, todos, open_today, additions):
    log_dir = e2e.tempfile.mkdtemp(prefix="velmora-bench-composer-")
    ctx = e2e.Context(binary, log_dir, "composer")
    try:
        ctx.use_private_keyring()
        s = ctx.start_session()
        e2e.sign_in_with_an_unsaved_edit(ctx, s, "基准")
        seeded = s.execute_async(SEED, todos, open_today)
        if seeded.get("ok", 0) < todos:
            raise RuntimeError(f"the to-dos were not seeded: {seeded}")
        s = ctx.restart_session()
        s.wait_for(lambda: s.execute(PAINT), timeout=60, what="the panel's first paint")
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
    finally:
        ctx.close()
        e2e.shutil.rmtree(log_dir, ignore_errors=True)


def report(e2e, binary, todos, open_today, additions=15):
    times = one_account(e2e, binary, todos, open_today, additions)
    print(f"composer Enter to the new row painted, {todos} to-dos ({open_today} open today), {len(times)} additions: "
          f"median {statistics.median(times):.1f} ms, max {max(times):.1f} ms (target < 100 ms)")
