"""End-to-end tests of the composer at the top of the to-do board in the real velmora, signed in on
the development service: a sentence recognised into a scheduled, prioritised and tagged to-do that
survives a restart; the calculator's result taken with Tab, and a typed to-do checked off; a pasted
list reviewed and created. Text reaches the
composer through real key events and a real clipboard round trip. Each main state leaves a
screenshot beside the test's program output."""

import datetime

from panel_flows import FLUSH, ROW, TEXT_OF, completed_count, press_keys, signed_in
from screenshots import save_screenshot
from sign_in_flows import DevService, check, click, element, expect_equal, wait_panel

COMPOSER = "[data-composer-input]"
ENTER = "\ue007"
TAB = "\ue004"
BACKSPACE = "\ue003"
VALUE = "return document.querySelector(arguments[0]).value;"
CONTROL = "\ue009"

# The open to-do with this title as the store holds it: schedule, priority and tag names.
TODO_FIELDS = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0] && !t.deletedAt);
if (!todo) return null;
const names = todo.tagIds.map((id) => (store.snapshot.tags.find((tag) => tag.id === id) || {}).name);
return {dueDate: todo.dueDate, scheduleHasTime: !!todo.scheduleHasTime, priority: todo.priority, tags: names, isDone: todo.isDone};
"""

OPEN_TITLES = "return [...document.querySelectorAll('[data-list=\"open\"] .todo-item')].map((row) => row.getAttribute('aria-label'));"

CHIPS = "return [...document.querySelectorAll('[data-recognition-preview] [data-chip]')].map((chip) => chip.textContent.trim());"

# Puts text on the desktop's clipboard the way a user copies: a field holding it is selected and
# Ctrl+C is pressed (by the caller) while it has the focus.
STAGE_COPY = """
const field = document.createElement('textarea');
field.id = 'e2e-copy-source';
field.value = arguments[0];
field.style.cssText = 'position:fixed;left:0;bottom:0;width:200px;height:60px;opacity:0.01;';
document.body.appendChild(field);
field.focus();
field.select();
"""


def type_in_composer(s, text):
    field = element(s, COMPOSER, "the composer")
    s.post(f"/element/{field}/click")
    s.post(f"/element/{field}/value", {"text": text})


def choose_scope(s, label):
    s.execute("for (const b of document.querySelectorAll('.board-scope')) if (b.textContent.trim() === arguments[0]) b.click();", label)
    s.wait_for(lambda: s.execute("const b = [...document.querySelectorAll('.board-scope')].find((x) => x.textContent.trim() === arguments[0]);"
                                 " return b && b.getAttribute('aria-selected');", label) == "true", what=f"the scope {label}")


def show_week_of(s, day):
    """The week scope, moved on when `day` lies in next week (the test runs on a Sunday)."""
    choose_scope(s, "本周")
    if day.isocalendar()[:2] != datetime.date.today().isocalendar()[:2]:
        click(s, '[aria-label="查看下一周"]')
    s.wait_for(lambda: s.find(f'[data-week-day="{day.isoformat()}"]'), what=f"the week of {day}")


def test_a_recognised_sentence_becomes_a_scheduled_tagged_to_do_that_survives_a_restart(ctx):
    tomorrow = datetime.date.today() + datetime.timedelta(days=1)
    expected = {"dueDate": f"{tomorrow.isoformat()}T15:00:00", "scheduleHasTime": True, "priority": 3, "tags": ["工作"], "isDone": False}
    row = f'[data-week-day="{tomorrow.isoformat()}"] ' + ROW.format("开会")
    with DevService() as service:
        s = signed_in(ctx, service)
        type_in_composer(s, "明天下午3点开会 !高 #工作")
        s.wait_for(lambda: s.execute(CHIPS) == [f"安排 {tomorrow.month}月{tomorrow.day}日 15:00", "高优先级", "标签 工作"],
                   what="the three chips")
        expect_equal(s.execute("return document.querySelector('.composer-send').getAttribute('aria-label');"),
                     "应用识别结果并创建待办", "the send button")
        save_screenshot(ctx, s, "1-recognised")
        press_keys(s, ENTER)
        s.wait_for(lambda: s.execute(TODO_FIELDS, "开会") == expected, what="the to-do 开会 with its schedule, priority and tag")
        expect_equal(s.execute(VALUE, COMPOSER), "", "the composer after Enter")

        show_week_of(s, tomorrow)
        s.wait_for(lambda: s.find(row), what="开会 under tomorrow in 本周")
        expect_equal(s.execute(TEXT_OF, row + " .todo-tags"), "工作", "the row's tag")
        check(s.find(row + ' .priority-dot[data-priority="3"]') is not None, "the row's high-priority dot")
        save_screenshot(ctx, s, "2-week")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")

        s = ctx.restart_session()
        wait_panel(s)
        show_week_of(s, tomorrow)
        s.wait_for(lambda: s.find(row), timeout=20, what="开会 in 本周 after the restart")
        expect_equal(s.execute(TODO_FIELDS, "开会"), expected, "the to-do after the restart")
        save_screenshot(ctx, s, "3-after-restart")


def test_tab_takes_the_calculators_result_and_a_typed_to_do_is_checked_off_into_completed(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        type_in_composer(s, "3kg+500g")
        s.wait_for(lambda: s.execute(TEXT_OF, "[data-math-ghost]") == "=3.5千克", what="the ghost result =3.5千克")
        save_screenshot(ctx, s, "0-calculator")
        press_keys(s, TAB)
        s.wait_for(lambda: s.execute(VALUE, COMPOSER) == "3kg+500g=3.5千克", what="the result taken by Tab")
        press_keys_with(s, CONTROL, "a")
        press_keys(s, BACKSPACE)
        s.wait_for(lambda: s.execute(VALUE, COMPOSER) == "", what="the composer emptied")
        type_in_composer(s, "买牛奶")
        expect_equal(s.execute("return document.querySelector('.composer-send').getAttribute('aria-label');"), "添加待办", "the send button")
        press_keys(s, ENTER)
        s.wait_for(lambda: s.find('[data-list="open"] ' + ROW.format("买牛奶")), what="买牛奶 in the open list")
        save_screenshot(ctx, s, "1-added")
        click(s, ROW.format("买牛奶") + ' [data-action="toggle"]')
        s.wait_for(lambda: completed_count(s) == "1", what='one to-do under "已完成"')
        check(s.find('[data-list="open"] ' + ROW.format("买牛奶")) is None, "买牛奶 left the open list")
        expect_equal(s.execute(TODO_FIELDS, "买牛奶")["isDone"], True, "the checked to-do")
        if s.execute("return document.querySelector('[data-section=\"completed\"] [aria-expanded]').getAttribute('aria-expanded');") != "true":
            click(s, '[data-section="completed"] .board-section-head')
        s.wait_for(lambda: s.find('[data-list="completed"] ' + ROW.format("买牛奶")), what="买牛奶 under 已完成")
        save_screenshot(ctx, s, "2-completed")


def test_a_pasted_list_is_reviewed_and_creates_three_to_dos(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        s.execute(STAGE_COPY, "1. 买菜\n2. 取快递\n3. 给妈妈打电话")
        press_keys_with(s, CONTROL, "c")
        s.execute("document.getElementById('e2e-copy-source').remove();")
        field = element(s, COMPOSER, "the composer")
        s.post(f"/element/{field}/click")
        press_keys_with(s, CONTROL, "v")
        element(s, '[data-dialog="paste-review"]', "the paste review")
        expect_equal(s.execute(TEXT_OF, ".paste-review-message"), "识别到 3 条待办，请核对后创建。", "the review's message")
        expect_equal(s.execute("return [...document.querySelectorAll('[data-paste-row] .paste-review-title')].map((t) => t.textContent.trim());"),
                     ["买菜", "取快递", "给妈妈打电话"], "the reviewed rows")
        save_screenshot(ctx, s, "1-review")
        click(s, '[data-action="create-pasted"]')
        s.wait_for(lambda: s.execute(OPEN_TITLES) == ["买菜", "取快递", "给妈妈打电话"], what="three to-dos, the first on top")
        expect_equal(s.execute(VALUE, COMPOSER), "", "the composer after the paste")
        save_screenshot(ctx, s, "2-created")


def press_keys_with(s, modifier, key):
    s.post("/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": modifier}, {"type": "keyDown", "value": key},
        {"type": "keyUp", "value": key}, {"type": "keyUp", "value": modifier}]}]})


TESTS = [
    test_a_recognised_sentence_becomes_a_scheduled_tagged_to_do_that_survives_a_restart,
    test_tab_takes_the_calculators_result_and_a_typed_to_do_is_checked_off_into_completed,
    test_a_pasted_list_is_reviewed_and_creates_three_to_dos,
]
