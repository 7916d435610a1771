"""The to-do editor's commands through velmora-harness: the payload kept between the windows, the
editor built and shown beside the main window, its refresh and closed events, the close grace, and
the refusals with their texts."""

import glob
import json
import os
import time
import unittest

from harness_client import Harness


def logged_editor_events(h):
    lines = []
    for path in glob.glob(os.path.join(h.call("data_directory")["ok"], "logs", "velmora.log*")):
        with open(path, encoding="utf-8") as log:
            lines += [json.loads(line) for line in log if line.strip()]
    return sorted(line["event"] for line in lines if line["event"].startswith("editor."))


def events(h, name):
    return [(line.get("target"), line["payload"]) for line in h.seen if line.get("event") == name]


class TodoEditor(unittest.TestCase):
    def test_open_refresh_and_close(self):
        with Harness() as h:
            payload = '{"todoId":"t1","record":{"title":"买牛奶"}}'
            self.assertIsNone(h.call("get_todo_editor_payload", window="main")["ok"])
            self.assertEqual(h.call("update_todo_editor", {"payloadJson": payload}, window="main")["error"], "编辑窗口尚未就绪")
            self.assertEqual(h.call("get_todo_editor_payload", window="todo-editor")["ok"]["todoId"], "t1")

            self.assertIsNone(h.call("show_todo_editor", {"payloadJson": payload}, window="main")["ok"])
            self.assertTrue(h.call("plugin:window|is_visible", {"label": "todo-editor"}, window="main")["ok"])
            self.assertIsNone(h.call("update_todo_editor", {"payloadJson": '{"todoId":"t2"}'}, window="main")["ok"])
            self.assertEqual(events(h, "todo-editor-refresh"), [(None, None), (None, None)])
            self.assertEqual(h.call("get_todo_editor_payload", window="todo-editor")["ok"], {"todoId": "t2"})

            self.assertIsNone(h.call("hide_todo_editor", {"keepMainOpen": True}, window="todo-editor")["ok"])
            self.assertNotIn("todo-editor", h.call("plugin:window|get_all_windows", window="main")["ok"])
            self.assertIsNone(h.call("get_todo_editor_payload", window="main")["ok"])
            self.assertIsNone(h.call("release_todo_editor_close_grace", window="main")["ok"])
            # Without an editor window the main window still hears that the editor is gone.
            self.assertIsNone(h.call("hide_todo_editor", {}, window="main")["ok"])
            self.assertEqual(events(h, "todo-editor-closed"), [("main", None), ("main", None)])

    def test_refusals(self):
        with Harness() as h:
            bad = h.call("show_todo_editor", {"payloadJson": "{"}, window="main")["error"]
            self.assertTrue(bad.startswith("编辑数据格式无效："), bad)
            self.assertIsNone(h.call("get_todo_editor_payload", window="main")["ok"])
            self.assertEqual(h.call("record_todo_editor_stage", {"stage": "opened"}, window="main")["error"], "无效的编辑诊断阶段")
            stages = ["content_loaded", "open_failed", "target_ready", "ui_intent"]
            for stage in stages:
                self.assertIsNone(h.call("record_todo_editor_stage", {"stage": stage}, window="main")["ok"], stage)
            # The refused opening logged its entry; the refused stage logged nothing. Written by the
            # log writer's thread, so read back once it has caught up.
            expected = sorted(["editor.native_command_entered", *(f"editor.{stage}" for stage in stages)])
            deadline = time.monotonic() + 5
            while logged_editor_events(h) != expected and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertEqual(logged_editor_events(h), expected)
            missing = h.call("show_todo_editor", {}, window="main")["error"]
            self.assertIn("missing required key payloadJson", missing)


if __name__ == "__main__":
    unittest.main()
