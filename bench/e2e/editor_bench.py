"""Benchmark of opening the to-do editor in the real program (run by bench.py, not a test).

For an account holding N to-dos (of them `open_today` open and due today): a double click on a
board row, timed from the event in the main window to the frame after the editor window laid out
that to-do (its mark "velmora-editor-painted"); both ends are read as wall-clock times
(performance.timeOrigin plus the entry's time). The editor is closed between openings, so each
one builds its window anew. Median over several openings; each time is printed."""

import statistics

from panel_bench import SEED
from panel_flows import signed_in
from sign_in_flows import DevService

OPEN = """
const row = document.querySelectorAll('[data-list="open"] .todo-item')[arguments[0]];
const started = performance.timeOrigin + performance.now();
row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true, cancelable: true}));
return {started, title: row.getAttribute('aria-label')};
"""

PAINTED = """
const title = document.querySelector('.editor-title-field textarea');
const mark = performance.getEntriesByName('velmora-editor-painted').at(-1);
return mark && title && title.value === arguments[0] ? performance.timeOrigin + mark.startTime : null;
"""

OPEN_COUNT = "return document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app').openTodos.length;"


def openings(s, count):
    main = s.get("/window")
    times = []
    for n in range(count):
        opened = s.execute(OPEN, n)
        editor = s.wait_for(lambda: [h for h in s.get("/window/handles") if h != main], timeout=20, what="the editor window")[0]
        s.post("/window", {"handle": editor})
        painted = s.wait_for(lambda: s.execute(PAINTED, opened["title"]), timeout=20, what=f"the editor on {opened['title']}")
        times.append(painted - opened["started"])
        # The click closes the window it was made in, so its answer may be lost with the window.
        s.execute("setTimeout(() => document.querySelector('.editor-close').click(), 0);")
        s.post("/window", {"handle": main})
        s.wait_for(lambda: s.get("/window/handles") == [main], timeout=20, what="the editor closed")
    return times


def report(e2e, binary, todos, open_today, count=10):
    log_dir = e2e.tempfile.mkdtemp(prefix="velmora-bench-editor-")
    ctx = e2e.Context(binary, log_dir, "editor")
    try:
        with DevService() as service:
            s = signed_in(ctx, service)
            seeded = s.execute_async(SEED, todos, open_today)
            if seeded.get("ok", 0) < todos:
                raise RuntimeError(f"the to-dos were not seeded: {seeded}")
            s.wait_for(lambda: s.execute(OPEN_COUNT) == open_today, timeout=60, what="today's to-dos on the board")
            s.wait_for(lambda: s.find('[data-list="open"] .todo-item'), timeout=60, what="today's rows")
            times = openings(s, count)
    finally:
        ctx.close()
        e2e.shutil.rmtree(log_dir, ignore_errors=True)
    print(f"board double click to the editor painted, {todos} to-dos ({open_today} open today), {len(times)} openings: "
          f"median {statistics.median(times):.0f} ms, max {max(times):.0f} ms (target < 300 ms); "
          f"each: {', '.join(f'{t:.0f}' for t in times)} ms")
