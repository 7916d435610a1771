"""End-to-end tests of the main panel's web side in the real velmora, signed in on the development
service: a new account's empty board, checking a to-do off (and it staying done after a restart),
switching the board's scopes, and deleting the selected to-do from the keyboard. To-dos are seeded
through the page's store. Each main state leaves a screenshot beside the test's program output."""

from screenshots import save_screenshot
from sign_in_flows import DevService, PHONE, check, click, expect_equal, point_at, sign_in_by_code, wait_panel

TEXT_OF = "const el = document.querySelector(arguments[0]); return el ? el.textContent.trim() : null;"

# Adds to-dos scheduled for the page's today and writes them at once; answers their ids.
SEED = """
const done = arguments[arguments.length - 1];
const titles = arguments[0], steps = arguments[1] || [];
(async () => {
  const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
  const now = new Date();
  const day = [now.getFullYear(), String(now.getMonth() + 1).padStart(2, '0'), String(now.getDate()).padStart(2, '0')].join('-');
  const ids = [];
  for (const title of titles) {
    const added = store.addTodoWithDetails({title, dueDate: day, stepTitles: steps});
    if (!added) throw new Error('the to-do was refused: ' + title);
    ids.push(added.id);
  }
  if (!(await store.flushBeforeExit())) throw new Error('not saved: ' + store.lastError);
  return ids;
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""

# One to-do as the store holds it: {isDone, deleted}.
TODO_STATE = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0]);
return todo ? {isDone: todo.isDone, deleted: !!todo.deletedAt} : null;
"""

FLUSH = """
const done = arguments[arguments.length - 1];
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
store.flushBeforeExit().then((saved) => done({ok: saved}), (error) => done({error: String(error)}));
"""

ROW = '.todo-item[aria-label="{}"]'

# Whether the title bar, laid out at the given width, cuts its date short.
DATE_CUT_AT = """
const bar = document.querySelector('.panel-titlebar');
const date = bar.querySelector('.titlebar-date');
bar.style.cssText = 'width: ' + arguments[0] + 'px; flex: none;';
const cut = date.scrollWidth > date.clientWidth + 1;
bar.style.cssText = '';
return cut;
"""


def signed_in(ctx, service):
    point_at(ctx, service)
    s = ctx.start_session()
    sign_in_by_code(ctx, s, service, PHONE)
    return s


def seed(s, *titles, steps=()):
    answer = s.execute_async(SEED, list(titles), list(steps))
    check("ok" in answer, f"seeding {titles}: {answer}")
    for title in titles:
        s.wait_for(lambda: s.find(ROW.format(title)), what=f"the row of {title!r}")


def press_keys(s, *keys):
    steps = []
    for key in keys:
        steps += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
    s.post("/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]})


ARROW_DOWN = "\ue015"
DELETE = "\ue017"


def count(s, css):
    return s.execute("return document.querySelectorAll(arguments[0]).length;", css)


def completed_count(s):
    return s.execute(TEXT_OF, '[data-section="completed"] .board-section-count')


def test_a_new_account_sees_the_empty_board(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        s.wait_for(lambda: s.execute(TEXT_OF, ".board-empty-title") == "还没有待办", what='"还没有待办"')
        check(s.find(".side-rail") is not None, "the side rail beside the panel")
        check(s.find(".panel-titlebar") is not None, "the title bar")
        save_screenshot(ctx, s, "1-empty-board")
        # At the panel's narrowest the account's name gives way, and the date stays whole.
        expect_equal(s.execute(DATE_CUT_AT, 360), False, "the title-bar date cut short at 360 px")


def test_a_checked_to_do_moves_to_completed_and_stays_done_after_a_restart(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, "写周报", "买菜")
        save_screenshot(ctx, s, "1-two-open")
        click(s, ROW.format("写周报") + ' [data-action="toggle"]')
        s.wait_for(lambda: completed_count(s) == "1", what='one to-do under "已完成"')
        expect_equal(s.execute(TEXT_OF, '[data-section="completed"] .board-section-title'), "已完成", "the section's title")
        check(s.find('[data-list="open"] ' + ROW.format("写周报")) is None, "the checked to-do left the open list")
        expect_equal(s.execute(TODO_STATE, "写周报"), {"isDone": True, "deleted": False}, "the checked to-do")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")
        save_screenshot(ctx, s, "2-one-completed")

        s = ctx.restart_session()
        wait_panel(s)
        s.wait_for(lambda: completed_count(s) == "1", timeout=20, what='"已完成" after the restart')
        expect_equal(s.execute(TODO_STATE, "写周报"), {"isDone": True, "deleted": False}, "the to-do after the restart")
        expect_equal(s.execute(TODO_STATE, "买菜"), {"isDone": False, "deleted": False}, "the other to-do after the restart")
        save_screenshot(ctx, s, "3-after-restart")


def test_the_board_switches_scopes_and_delete_moves_the_selection_to_the_trash(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, "整理书架")
        for label in ["本周", "本月", "待安排", "今天"]:
            s.execute("for (const b of document.querySelectorAll('.board-scope')) if (b.textContent.trim() === arguments[0]) b.click();", label)
            s.wait_for(lambda: s.execute("const b = [...document.querySelectorAll('.board-scope')].find((x) => x.textContent.trim() === arguments[0]); return b && b.getAttribute('aria-selected');", label) == "true",
                       what=f"the scope {label}")
            if label == "本周":
                save_screenshot(ctx, s, "1-week")
        s.wait_for(lambda: s.find(ROW.format("整理书架")), what="the to-do back in today's list")

        s.execute("document.activeElement && document.activeElement.blur && document.activeElement.blur();")
        press_keys(s, ARROW_DOWN)
        s.wait_for(lambda: s.find(ROW.format("整理书架") + "[data-keyboard-selected]"), what="the keyboard selection")
        press_keys(s, DELETE)
        s.wait_for(lambda: s.execute(TEXT_OF, ".app-prompt-title") == "删除待办？", what='the question "删除待办？"')
        expect_equal(s.execute(TEXT_OF, ".app-prompt-message"), "「整理书架」及其子任务将移到回收站，可在回收站恢复。", "the question's text")
        save_screenshot(ctx, s, "2-delete-question")
        click(s, ".app-prompt-accept")
        s.wait_for(lambda: s.execute(TODO_STATE, "整理书架") == {"isDone": False, "deleted": True}, what="the to-do in the trash")
        s.wait_for(lambda: s.find(ROW.format("整理书架")) is None, what="the row gone from the board")


def test_completing_a_sub_task_moves_the_to_dos_progress(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, "搬家", steps=("打包", "叫车", "打扫"))
        row = ROW.format("搬家")
        expect_equal(s.execute(TEXT_OF, row + " .todo-step-count"), "0/3", "the folded step count")
        click(s, row + ' [data-action="fold-steps"]')
        s.wait_for(lambda: count(s, row + " .todo-step") == 3, what="three sub-tasks")
        save_screenshot(ctx, s, "1-sub-tasks")
        click(s, row + ' .todo-step [data-action="toggle"]')
        s.wait_for(lambda: count(s, row + " .todo-step.done") == 1, what="one sub-task done")
        click(s, row + ' [data-action="fold-steps"]')
        s.wait_for(lambda: s.execute(TEXT_OF, row + " .todo-step-count") == "1/3", what='the step count "1/3"')
        expect_equal(s.execute(TODO_STATE, "搬家"), {"isDone": False, "deleted": False}, "the to-do stays open")
        save_screenshot(ctx, s, "2-one-of-three")


TESTS = [
    test_a_new_account_sees_the_empty_board,
    test_a_checked_to_do_moves_to_completed_and_stays_done_after_a_restart,
    test_completing_a_sub_task_moves_the_to_dos_progress,
    test_the_board_switches_scopes_and_delete_moves_the_selection_to_the_trash,
]
