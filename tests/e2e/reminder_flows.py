"""End-to-end tests of reminders in the real velmora, signed in on the development service, with a
recording org.freedesktop.Notifications service on the test's private bus: a to-do's reminder
falls due, reaches the notification server and the message centre, "稍后处理" → "10分钟后"
snoozes its message and "忽略" dismisses it. Each main state leaves a screenshot beside the test's
program output."""

import json
import os
import subprocess
import time

from desktop_tests import SERVICES, SYSTEM_PYTHON
from panel_flows import ROW
from screenshots import save_screenshot
from sign_in_flows import PHONE, DevService, check, click, expect_equal, point_at, sign_in_by_code, wait_panel

# Seconds between seeding the to-do and its reminder: the loop's timer must wake for it, and the
# test stays short.
LEAD_SECONDS = 4

# Adds a to-do for today that reminds `lead` seconds from now and writes it at once.
SEED_REMINDER = """
const done = arguments[arguments.length - 1];
const title = arguments[0], lead = arguments[1];
(async () => {
  const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
  const pad = (n) => String(n).padStart(2, '0');
  const stamp = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
  const at = new Date(Date.now() + lead * 1000);
  const added = store.addTodoWithDetails({title, dueDate: stamp(at).slice(0, 10), remindAt: stamp(at)});
  if (!added) throw new Error('the to-do was refused');
  if (!(await store.flushBeforeExit())) throw new Error('not saved: ' + store.lastError);
  return stamp(at);
})().then((value) => done({ok: value}), (error) => done({error: String(error && error.message || error)}));
"""

# The store's reminder messages of a to-do: [{kind, status, snoozedUntil}].
MESSAGES_OF = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
const todo = store.snapshot.todos.find((t) => t.title === arguments[0]);
return todo ? store.pendingReminderMessages.filter((m) => m.todoId === todo.id)
  .map((m) => ({kind: m.kind, status: m.status, snoozedUntil: m.snoozedUntil || null})) : null;
"""

CARD = '.reminder-center article[data-reminder-message]'
BUTTON_IN = """
const root = document.querySelector(arguments[0]);
const button = root && [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[1]);
if (button) button.click();
return !!button;
"""
TEXT_OF = "const el = document.querySelector(arguments[0]); return el ? el.textContent.replace(/\\s+/g, ' ').trim() : null;"


def notification_recorder(ctx):
    """Serves the recording notification server (and a tray host) on the test's current bus."""
    record = os.path.join(ctx.env.root, "notifications.jsonl")
    services = subprocess.Popen([SYSTEM_PYTHON, SERVICES, "serve", "--record", record], env=ctx.env.env,
                                stdout=subprocess.PIPE, stderr=ctx.log_file)
    ctx.children.append(services)
    check(services.stdout.readline().decode().strip() == "ready", "the notification recorder did not start")
    return record


def notifications(record):
    if not os.path.exists(record):
        return []
    with open(record, encoding="utf-8") as f:
        return [entry["notify"] for entry in map(json.loads, f) if "notify" in entry]


def press(s, root, label):
    check(s.execute(BUTTON_IN, root, label), f'no button "{label}" in {root}')


def test_a_due_reminder_reaches_the_notification_server_and_the_message_centre_and_snoozes(ctx):
    with DevService() as service:
        point_at(ctx, service)
        record = notification_recorder(ctx)
        s = ctx.start_session()
        sign_in_by_code(ctx, s, service, PHONE)
        wait_panel(s)

        answer = s.execute_async(SEED_REMINDER, "给客户回电话", LEAD_SECONDS)
        check("ok" in answer, f"seeding the reminder: {answer}")
        s.wait_for(lambda: s.find(ROW.format("给客户回电话")), what="the to-do's row")
        check(notifications(record) == [], "a notification came before the reminder was due")

        deadline = time.monotonic() + LEAD_SECONDS + 15
        while not notifications(record) and time.monotonic() < deadline:
            time.sleep(0.2)
        shown = notifications(record)
        expect_equal([(n["summary"], n["body"]) for n in shown], [("给客户回电话", "")], "what the notification server received")
        expect_equal(shown[0]["hints"].get("suppress-sound"), True, "the notification is silent (the page rings)")
        s.wait_for(lambda: s.execute(MESSAGES_OF, "给客户回电话") == [{"kind": "base", "status": "pending", "snoozedUntil": None}],
                   what="a pending reminder message")
        save_screenshot(ctx, s, "1-reminded")

        click(s, '[data-action="open-messages"]')
        s.wait_for(lambda: s.find(CARD), what="the reminder's card in the message centre")
        expect_equal(s.execute(TEXT_OF, ".reminder-center .embedded-panel-page-title"), "消息中心", "the centre's title")
        expect_equal(s.execute(TEXT_OF, ".reminder-center .embedded-panel-page-description"), "1 条待办提醒 · 0 条反馈有新回复",
                     "the centre's summary")
        card = s.execute(TEXT_OF, CARD)
        check(card.startswith("给客户回电话") and "到点提醒" in card, f"the card reads {card!r}")
        save_screenshot(ctx, s, "2-message-centre")

        press(s, CARD, "稍后处理")
        s.wait_for(lambda: s.find("[data-snooze-panel]"), what="the snooze panel")
        save_screenshot(ctx, s, "3-snooze-panel")
        press(s, "[data-snooze-panel]", "10分钟后")
        s.wait_for(lambda: (s.execute(MESSAGES_OF, "给客户回电话") or [{}])[0].get("status") == "snoozed",
                   what="the message snoozed")
        s.wait_for(lambda: "再提醒" in (s.execute(TEXT_OF, CARD) or ""), what='"已安排 … 再提醒" on the card')
        check(s.find("[data-snooze-panel]") is None, "the snooze panel closed")
        save_screenshot(ctx, s, "4-snoozed")

        press(s, CARD, "忽略")
        s.wait_for(lambda: s.execute(TEXT_OF, ".reminder-center [data-empty] strong") == "暂无消息",
                   what='"暂无消息" once the message is dismissed')
        expect_equal(s.execute(TEXT_OF, ".reminder-center [data-empty] p"), "待办提醒和反馈新回复会显示在这里", "the empty centre's hint")
        save_screenshot(ctx, s, "5-empty")


TESTS = [
    test_a_due_reminder_reaches_the_notification_server_and_the_message_centre_and_snoozes,
]
