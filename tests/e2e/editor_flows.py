"""End-to-end test of the to-do editor in the real velmora under openbox: a double click on a board
row opens the editor beside the panel; its title, a new sub-task and a reminder set there reach the
main window, and the board still shows them after a restart."""

import subprocess

from desktop import wait_for_window, window_geometry
from panel_flows import FLUSH, ROW, seed, signed_in
from screenshots import save_screenshot
from sign_in_flows import ELEMENT, DevService, check, click, expect_equal, type_into, wait_panel

# The to-do of that title as the main window's store holds it.
TODO_FIELDS = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0]);
return todo ? {steps: todo.steps.map((s) => s.title), remindAt: todo.remindAt} : null;
"""

DOUBLE_CLICK = """
const row = document.querySelector(arguments[0] + ' .todo-title, ' + arguments[0]);
row.dispatchEvent(new MouseEvent('dblclick', {bubbles: true, cancelable: true}));
"""

CHOOSE = """
const select = document.querySelector(arguments[0]);
select.value = arguments[1];
select.dispatchEvent(new Event('change', {bubbles: true}));
"""


def switch_to(s, handle):
    s.post("/window", {"handle": handle})


def editor_handle(s, main):
    handles = s.wait_for(lambda: [h for h in s.get("/window/handles") if h != main], what="the editor window")
    return handles[0]


def test_an_edit_in_the_editor_beside_the_panel_is_on_the_board_after_a_restart(ctx):
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=ctx.env.env, stdout=ctx.log_file, stderr=ctx.log_file)
    ctx.children.append(wm)
    with DevService() as service:
        s = signed_in(ctx, service)
        seed(s, "订机票")
        main = s.get("/window")
        # Room on the panel's left for the editor.
        panel_window = wait_for_window("^Pemblor$", ctx.env.env, 10)
        subprocess.run(["xdotool", "windowmove", str(panel_window), "700", "60"], env=ctx.env.env, check=True)
        s.wait_for(lambda: window_geometry(panel_window, ctx.env.env)[:2] == (700, 60), what="the panel moved")
        s.execute(DOUBLE_CLICK, ROW.format("订机票"))

        switch_to(s, editor_handle(s, main))
        title_field = ".editor-title-field textarea"
        s.wait_for(lambda: s.execute("const f = document.querySelector(arguments[0]); return f && f.value;", title_field) == "订机票",
                   what="the to-do's title in the editor")
        expect_equal(s.execute("return document.querySelector('.editor-title-text').textContent;"), "编辑待办", "the heading")
        panel = window_geometry(panel_window, ctx.env.env)
        editor = window_geometry(wait_for_window("^编辑待办$", ctx.env.env, 10), ctx.env.env)
        expect_equal((editor[0] + editor[2], editor[1]), (panel[0], panel[1]), "the editor's right edge and top against the panel")

        # Emptied as the user's select-all and delete would (a blank title stays in the editor), then typed.
        s.execute("const f = document.querySelector(arguments[0]); f.value = ''; f.dispatchEvent(new Event('input', {bubbles: true}));", title_field)
        s.post(f"/element/{s.find(title_field)[ELEMENT]}/value", {"text": "订往返机票"})
        type_into(s, ".step-composer-input", "比价")
        click(s, ".step-composer-add")
        s.wait_for(lambda: s.find('.detail-fields input[value="比价"], .detail-fields [data-step-title="比价"]')
                   or "比价" in s.execute("return [...document.querySelectorAll('.detail-fields input, .detail-fields textarea')].map((i) => i.value).join('|');"),
                   what="the new sub-task in the editor")

        click(s, '[data-property="reminder"] .detail-property-value')
        s.wait_for(lambda: s.find(".reminder-panel"), what="the reminder popover")
        shortcut = s.find(".reminder-panel [data-shortcut]:not([disabled])")
        if shortcut:
            s.post(f"/element/{shortcut[ELEMENT]}/click")
        s.execute(CHOOSE, '.reminder-panel select[aria-label="小时"]', "23")
        s.execute(CHOOSE, '.reminder-panel select[aria-label="分钟"]', "55")
        save_screenshot(ctx, s, "1-editor")
        click(s, '.reminder-panel [data-action="apply"]')
        s.wait_for(lambda: "未设置" not in s.execute(
            "return document.querySelector('[data-property=\"reminder\"] .detail-property-value').textContent;"),
            what="the reminder shown in the editor")

        switch_to(s, main)
        s.wait_for(lambda: s.find(ROW.format("订往返机票")), what="the new title on the board")
        fields = s.wait_for(lambda: (lambda f: f if f and f["steps"] == ["比价"] and f["remindAt"] else None)(
            s.execute(TODO_FIELDS, "订往返机票")), what="the sub-task and the reminder in the main window")
        save_screenshot(ctx, s, "2-board")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")

        s = ctx.restart_session()
        wait_panel(s)
        s.wait_for(lambda: s.find(ROW.format("订往返机票")), timeout=20, what="the title after the restart")
        expect_equal(s.execute(TODO_FIELDS, "订往返机票"), fields, "the sub-task and reminder after the restart")
        save_screenshot(ctx, s, "3-after-restart")


TESTS = [test_an_edit_in_the_editor_beside_the_panel_is_on_the_board_after_a_restart]
