"""End-to-end tests of the overdue review and the week report in the real velmora, signed in on the
development service: a to-do left on yesterday is offered for today and moved there, and the week
report's "复制内容" puts the week's text on the X clipboard, read back here as another program would.
Each main state leaves a screenshot beside the test's program output."""

import subprocess

from desktop import SYSTEM_PYTHON
from panel_flows import ROW, TEXT_OF, signed_in
from screenshots import save_screenshot
from sign_in_flows import DevService, check, click, expect_equal

# Sets the account's overdue mode, adds to-dos on the page's yesterday or today (offset in days)
# with notes and sub-tasks, and saves; answers today's key.
SEED = """
const done = arguments[arguments.length - 1];
const items = arguments[0], mode = arguments[1];
(async () => {
  const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
  store.setOverdueTodoMode(mode);
  const keyOf = (offset) => {
    const d = new Date();
    d.setDate(d.getDate() + offset);
    return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'), String(d.getDate()).padStart(2, '0')].join('-');
  };
  for (const [title, offset, notes, stepTitles] of items) {
    const added = store.addTodoWithDetails({title, dueDate: keyOf(offset), notes, stepTitles: stepTitles || []});
    if (!added) throw new Error('the to-do was refused: ' + title);
  }
  if (!(await store.flushBeforeExit())) throw new Error('not saved: ' + store.lastError);
  return keyOf(0);
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""

DUE_DAY = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0]);
return todo ? String(todo.dueDate).slice(0, 10) : null;
"""

# Reads the CLIPBOARD selection of the test's X display through GTK (the system's python3 has its
# bindings), as a pasting program would.
READ_CLIPBOARD = """
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk
text = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()
print(text or "", end="")
"""


def seed(s, items, mode):
    answer = s.execute_async(SEED, items, mode)
    check("ok" in answer, f"seeding {items}: {answer}")
    return answer["ok"]


def wait_toast(s, title):
    s.wait_for(lambda: s.execute(TEXT_OF, "[data-toast] .toast-title") == title, what=f'the toast "{title}"')
    return s.execute(TEXT_OF, "[data-toast] .toast-message")


def clipboard_text(ctx):
    out = subprocess.run([SYSTEM_PYTHON, "-c", READ_CLIPBOARD], env=ctx.env.env, capture_output=True, text=True, timeout=20)
    check(out.returncode == 0, f"reading the clipboard: {out.stderr.strip()}")
    return out.stdout


def test_a_to_do_left_on_yesterday_is_offered_and_moved_to_today(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        today = seed(s, [["交房租", -1, ""]], "ask")
        s.wait_for(lambda: s.find(".historical-review"), timeout=20, what="the overdue question")
        expect_equal(s.execute(TEXT_OF, "#historical-review-title"), "前面的任务还没完成，要安排到今天吗？", "the question")
        row = s.execute(TEXT_OF, ".historical-review-row")
        check(row is not None and "交房租" in row and "原安排：" in row, f"the overdue row: {row!r}")
        check(s.find('[data-list="open"] ' + ROW.format("交房租")) is None, "asked about, the to-do is not in today's list yet")
        save_screenshot(ctx, s, "1-question")

        click(s, ".historical-review-move")
        s.wait_for(lambda: s.find(".historical-review") is None, what="the question closed")
        expect_equal(wait_toast(s, "逾期任务已处理"), "已延续 1 项，0 项保留原日期", "the result")
        s.wait_for(lambda: s.find('[data-list="open"] ' + ROW.format("交房租")), what="the to-do in today's list")
        expect_equal(s.execute(DUE_DAY, "交房租"), today, "the to-do's day")
        save_screenshot(ctx, s, "2-moved-to-today")


def test_the_week_report_copies_the_week_to_the_clipboard(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, [["写周报", 0, "汇总本周进展", ["整理数据", "写总结"]], ["约牙医", 0, ""]], "show")
        click(s, '.board-scope[data-scope="week"]')
        click(s, '[data-period="week"] .board-chip.accent')
        s.wait_for(lambda: s.find(".week-report"), what="the week report")
        expect_equal(s.execute(TEXT_OF, "#week-report-title"), "本周待办归纳", "the title")
        check("写周报" in (s.execute(TEXT_OF, ".week-report-body") or ""), "the to-do in the week report")
        expect_equal(s.execute("return [...document.querySelectorAll('.week-report-step-title')].map((e) => e.textContent);"),
                     ["整理数据", "写总结"], "the to-do's sub-tasks")
        save_screenshot(ctx, s, "1-week-report")

        click(s, ".week-report-copy-week")
        s.wait_for(lambda: s.find(".week-report") is None, what="the week report closed after copying")
        expect_equal(wait_toast(s, "复制成功"), "周报已复制，可直接粘贴到文档或聊天。", "the notice")
        text = clipboard_text(ctx)
        check(text.startswith("待办周归纳（"), f"the clipboard starts with the week heading: {text[:40]!r}")
        check("　　写周报\n　　　详情：汇总本周进展\n　　　子任务\n　　　　整理数据\n　　　　写总结" in text,
              f"the clipboard holds the to-do, its notes and sub-tasks: {text!r}")
        save_screenshot(ctx, s, "2-copied")


TESTS = [
    test_a_to_do_left_on_yesterday_is_offered_and_moved_to_today,
    test_the_week_report_copies_the_week_to_the_clipboard,
]
