"""End-to-end test of the progress dialog in the real velmora: a right click on a to-do's check
opens it centred on the panel, a preset and "确定" set the progress, a value outside 0..100 is
refused with its text, and the progress is still there after a restart."""

from panel_flows import FLUSH, ROW, TEXT_OF, seed, signed_in
from screenshots import save_screenshot
from sign_in_flows import ELEMENT, DevService, check, click, element, expect_equal, wait_panel

PROGRESS_OF = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0]);
return todo ? todo.progressPercent : null;
"""

# The dialog's card and the panel, as rectangles, to see that the card stands inside the panel.
BOXES = """
const box = (css) => { const r = document.querySelector(css).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
return {card: box('[data-dialog="todo-progress"]'), panel: box('[data-panel-bounds]')};
"""

DIALOG = '[data-dialog="todo-progress"]'


def right_click(s, css):
    target = {ELEMENT: element(s, css)}
    s.post("/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
        {"type": "pointerMove", "origin": target, "x": 0, "y": 0},
        {"type": "pointerDown", "button": 2},
        {"type": "pointerUp", "button": 2},
    ]}]})


def type_progress(s, text):
    s.execute("const f = document.querySelector(arguments[0]); f.value = arguments[1]; f.dispatchEvent(new Event('input'));",
              DIALOG + " .todo-progress-input", text)


def test_the_progress_dialog_sets_a_to_dos_progress_that_stays_after_a_restart(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, "写方案")
        right_click(s, ROW.format("写方案") + ' [data-action="toggle"]')
        s.wait_for(lambda: s.find(DIALOG), what="the progress dialog")
        expect_equal(s.execute(TEXT_OF, DIALOG + " h2"), "设置进度", "the dialog's title")
        boxes = s.execute(BOXES)
        card, panel = boxes["card"], boxes["panel"]
        check(card[0] >= panel[0] and card[2] <= panel[2] and card[3] <= panel[3], f"the card {card} stands inside the panel {panel}")
        save_screenshot(ctx, s, "1-dialog")

        type_progress(s, "101")
        s.wait_for(lambda: s.execute(TEXT_OF, DIALOG + ' [role="alert"]') == "请输入 0–100 之间的整数", what="the range text")
        save_screenshot(ctx, s, "2-refused")
        click(s, DIALOG + ' [data-preset="50"]')
        click(s, DIALOG + " [data-progress-apply]")
        s.wait_for(lambda: s.find(DIALOG) is None, what="the dialog closed")
        expect_equal(s.execute(PROGRESS_OF, "写方案"), 50, "the stored progress")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")

        s = ctx.restart_session()
        wait_panel(s)
        s.wait_for(lambda: s.execute(PROGRESS_OF, "写方案") == 50, timeout=20, what="the progress after the restart")


TESTS = [
    test_the_progress_dialog_sets_a_to_dos_progress_that_stays_after_a_restart,
]
