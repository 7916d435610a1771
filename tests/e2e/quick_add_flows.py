"""End-to-end tests of the quick-add window in the real velmora, signed in on the development service:
the main window opens it, a sentence typed there becomes a to-do on tomorrow's board that survives a
restart, and a submission the main window answered too late is sent again without adding a second
to-do. Keys reach the window through real key events; each main state leaves a screenshot."""

import datetime

from composer_flows import TODO_FIELDS, show_week_of
from panel_flows import FLUSH, ROW, TEXT_OF, press_keys, signed_in
from screenshots import save_screenshot
from sign_in_flows import DevService, check, element, expect_equal, wait_panel

ENTER = "\ue007"
TITLE = "[data-quick-title]"
STATUS = "[data-quick-status]"
NO_REPLY = "主面板暂未响应，可直接重试"

OPEN = """
const done = arguments[arguments.length - 1];
window.__velmora.invoke('show_quick_add', {}).then((value) => done({ok: value}), (error) => done({error: String(error)}));
"""

# Every text the status line shows from now on, kept in the page: "已添加" lasts only until the
# window closes itself.
WATCH_STATUS = """
window.__e2eStatuses = [];
const line = document.querySelector(arguments[0]);
new MutationObserver(() => window.__e2eStatuses.push(line.textContent.trim()))
  .observe(line, {childList: true, characterData: true, subtree: true});
return true;
"""

SEEN_STATUS = """
const done = arguments[arguments.length - 1];
const wanted = arguments[0];
const look = () => (window.__e2eStatuses || []).includes(wanted) ? done(true) : setTimeout(look, 10);
look();
"""

COUNT_TITLED = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
return store.snapshot.todos.filter((t) => t.title === arguments[0] && !t.deletedAt).length;
"""

# The main window's first save after adding a to-do waits 7 s: the to-do is added at once, its
# answer comes after the quick-add window has given up waiting (6 s).
SLOW_SAVE_AFTER_ADDING = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const add = store.addTodoWithDetails, save = store.saveNow;
let slow = false, done = false;
store.addTodoWithDetails = (...args) => {
  const added = add(...args);
  if (added && !done) slow = done = true;
  return added;
};
store.saveNow = (...args) => {
  if (!slow) return save(...args);
  slow = false;
  return new Promise((resolve) => setTimeout(resolve, 7000)).then(() => save(...args));
};
return true;
"""


def open_quick_add(s):
    """Opens the window from the main window and switches to it; answers the main window's handle."""
    main = s.get("/window")
    expect_equal(s.execute_async(OPEN), {"ok": None}, "show_quick_add")
    s.wait_for(lambda: len(s.get("/window/handles")) > 1, what="the quick-add window's handle")
    quick = next(handle for handle in s.get("/window/handles") if handle != main)
    s.post("/window", {"handle": quick})
    field = element(s, TITLE, "the quick-add title")
    s.wait_for(lambda: s.execute("return document.activeElement === document.querySelector(arguments[0]);", TITLE),
               what="the focus in the title")
    s.execute(WATCH_STATUS, STATUS)
    return main, field


def test_a_sentence_typed_in_quick_add_is_on_tomorrows_board_after_a_restart(ctx):
    tomorrow = datetime.date.today() + datetime.timedelta(days=1)
    row = f'[data-week-day="{tomorrow.isoformat()}"] ' + ROW.format("开会")
    with DevService() as service:
        s = signed_in(ctx, service)
        main, field = open_quick_add(s)
        s.post(f"/element/{field}/value", {"text": "明天开会"})
        s.wait_for(lambda: s.execute("const el = document.querySelector('[data-quick-summary]'); return el && el.textContent;")
                   is not None, what="the summary line")
        summary = s.execute("return document.querySelector('[data-quick-summary]').textContent.replace(/\\s+/g, '');")
        expect_equal(summary, "将创建开会明天", "the summary line")
        save_screenshot(ctx, s, "1-typed")
        press_keys(s, ENTER)
        check(s.execute_async(SEEN_STATUS, "已添加") is True, '"已添加" in the status line')
        s.post("/window", {"handle": main})
        s.wait_for(lambda: len(s.get("/window/handles")) == 1, what="the quick-add window closed")
        s.wait_for(lambda: (s.execute(TODO_FIELDS, "开会") or {}).get("dueDate") == f"{tomorrow.isoformat()}T00:00:00",
                   what="开会 scheduled tomorrow in the main window")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")

        s = ctx.restart_session()
        wait_panel(s)
        show_week_of(s, tomorrow)
        s.wait_for(lambda: s.find(row), timeout=20, what="开会 under tomorrow after the restart")
        save_screenshot(ctx, s, "2-after-restart")


def test_a_quick_add_resend_after_the_time_out_adds_the_to_do_once(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        check(s.execute(SLOW_SAVE_AFTER_ADDING) is True, "the slow save in place")
        main, field = open_quick_add(s)
        s.post(f"/element/{field}/value", {"text": "交房租"})
        press_keys(s, ENTER)
        s.wait_for(lambda: s.execute(TEXT_OF, STATUS) == NO_REPLY, timeout=12, what=f'"{NO_REPLY}" after 6 s')
        save_screenshot(ctx, s, "1-timed-out")
        s.post("/window", {"handle": main})
        # The main window added it while the answer was late; the resend must not add it again.
        s.wait_for(lambda: s.execute(COUNT_TITLED, "交房租") == 1, timeout=10, what="交房租 added once")
        s.post("/window", {"handle": next(h for h in s.get("/window/handles") if h != main)})
        press_keys(s, ENTER)
        check(s.execute_async(SEEN_STATUS, "已添加") is True, '"已添加" after the resend')
        s.post("/window", {"handle": main})
        s.wait_for(lambda: len(s.get("/window/handles")) == 1, what="the quick-add window closed")
        expect_equal(s.execute(COUNT_TITLED, "交房租"), 1, "to-dos titled 交房租")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")


TESTS = [
    test_a_sentence_typed_in_quick_add_is_on_tomorrows_board_after_a_restart,
    test_a_quick_add_resend_after_the_time_out_adds_the_to_do_once,
]
