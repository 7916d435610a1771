"""End-to-end test of the month grid the pickers share, in the real velmora signed in on the
development service: a done to-do's completion time corrected through the grid of "修改完成时间",
with the day cells' lunar texts and the footer's day label as WebKit renders them. Each main state
leaves a screenshot beside the test's program output."""

import datetime

from panel_flows import FLUSH, ROW, TEXT_OF, completed_count, seed, signed_in
from screenshots import save_screenshot
from sign_in_flows import DevService, check, click, expect_equal

TITLE = "写周报"
DIALOG = '[data-dialog="completion-time"]'

# Opens the row's menu the way a right click does.
CONTEXT_MENU = """
const row = document.querySelector(arguments[0]);
if (!row) return false;
const box = row.getBoundingClientRect();
row.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10}));
return true;
"""

MENU_ENTRY = """
const entry = [...document.querySelectorAll('[role="menu"] button')].find((b) => b.textContent.trim() === arguments[0]);
if (entry) entry.click();
return !!entry;
"""

COMPLETED_DAY = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0]);
return todo && todo.completedAt ? todo.completedAt.slice(0, 10) : null;
"""

CELL_TEXTS = "return [...document.querySelectorAll(arguments[0] + ' .dtp-day')].map((c) => c.textContent.replace(/\\s+/g, ''));"


def test_the_completion_time_grid_moves_a_done_to_do_to_yesterday(ctx):
    today = datetime.date.today()
    yesterday = today - datetime.timedelta(days=1)
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, TITLE)
        click(s, ROW.format(TITLE) + ' [data-action="toggle"]')
        s.wait_for(lambda: completed_count(s) == "1", what='one to-do under "已完成"')
        if s.execute("return document.querySelector('[data-section=\"completed\"] [aria-expanded]').getAttribute('aria-expanded');") != "true":
            click(s, '[data-section="completed"] .board-section-head')
        row = '[data-list="completed"] ' + ROW.format(TITLE)
        s.wait_for(lambda: s.find(row), what=f"{TITLE} under 已完成")

        check(s.execute(CONTEXT_MENU, row), "the done row for its menu")
        s.wait_for(lambda: s.execute(MENU_ENTRY, "修改完成时间"), what='"修改完成时间" in the menu')
        s.wait_for(lambda: s.find(DIALOG), what="the completion-time dialog")
        selected = s.execute(f"return document.querySelector('{DIALOG} .dtp-day.selected').getAttribute('data-day');")
        expect_equal(selected, today.isoformat(), "the day chosen at first")
        cells = s.execute(CELL_TEXTS, DIALOG)
        check(len(cells) % 7 == 0 and all(len(text) > 2 for text in cells), f"every cell has its lunar or festival text: {cells}")
        check(s.execute(TEXT_OF, f"{DIALOG} [data-picker-label]").startswith(today.isoformat() + " "), "the footer names today with its lunar day")
        save_screenshot(ctx, s, "1-grid")

        if yesterday.month != today.month:
            click(s, f'{DIALOG} .dtp-nav[aria-label="上个月"]')
        click(s, f'{DIALOG} .dtp-day[data-day="{yesterday.isoformat()}"]')
        s.wait_for(lambda: s.execute(TEXT_OF, f"{DIALOG} [data-picker-label]").startswith(yesterday.isoformat()), what="yesterday in the footer")
        save_screenshot(ctx, s, "2-yesterday")
        click(s, f"{DIALOG} .completion-time-save")
        s.wait_for(lambda: s.execute(COMPLETED_DAY, TITLE) == yesterday.isoformat(), what="the completion moved to yesterday")
        check(s.find(DIALOG) is None, "the dialog closed after saving")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")


TESTS = [test_the_completion_time_grid_moves_a_done_to_do_to_yesterday]
