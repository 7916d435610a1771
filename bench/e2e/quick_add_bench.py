"""Benchmark of opening the quick-add window in the real program (run by bench.py, not a test).

Signed in on the development service, the main window invokes `show_quick_add` and times it in the
page with performance.now(): the command answers once the window is built, its page has loaded and
reported ready, and the window is centred, shown and focused (the card is on screen). Each opening
of a fresh window is followed by the window closing itself (`hide_quick_add`, which destroys it), so
the next opening builds it again; a second opening of a window still shown re-shows it. Prints the
medians of both and their ratio."""

import statistics

from panel_flows import signed_in
from sign_in_flows import DevService

OPEN = """
const done = arguments[arguments.length - 1];
const start = performance.now();
window.__velmora.invoke('show_quick_add', {}).then(
  () => done({ms: performance.now() - start}), (error) => done({error: String(error)}));
"""

# The window goes with its page: the script has answered before the command runs.
CLOSE = "setTimeout(() => window.__velmora.invoke('hide_quick_add', {}), 50); return true;"


def timed_open(s):
    answer = s.execute_async(OPEN)
    if "ms" not in answer:
        raise RuntimeError(f"show_quick_add failed: {answer}")
    return answer["ms"]


def close_from_the_window(s, main):
    s.wait_for(lambda: len(s.get("/window/handles")) > 1, what="the quick-add window's handle")
    quick = next(handle for handle in s.get("/window/handles") if handle != main)
    s.post("/window", {"handle": quick})
    s.execute(CLOSE)
    s.post("/window", {"handle": main})
    s.wait_for(lambda: len(s.get("/window/handles")) == 1, what="the quick-add window gone")


def openings(ctx, rounds):
    with DevService() as service:
        s = signed_in(ctx, service)
        main = s.get("/window")
        built, reshown = [], []
        for _ in range(rounds):
            built.append(timed_open(s))
            reshown.append(timed_open(s))
            close_from_the_window(s, main)
        return built, reshown


def report(e2e, binary, rounds=7):
    log_dir = e2e.tempfile.mkdtemp(prefix="velmora-bench-quick-add-")
    ctx = e2e.Context(binary, log_dir, "quick-add")
    try:
        built, reshown = openings(ctx, rounds)
    finally:
        ctx.close()
        e2e.shutil.rmtree(log_dir, ignore_errors=True)
    first, again = statistics.median(built), statistics.median(reshown)
    print(f"show_quick_add to the card shown, {rounds} openings of a new window: median {first:.0f} ms, "
          f"range {min(built):.0f}-{max(built):.0f} ms (target < 400 ms); re-showing the built window: "
          f"median {again:.0f} ms; ratio {first / again:.1f}")
