"""The lifecycle and quit commands through the harness: who may call them, their texts, the quit
hand-shake with the page, and the clean shutdown at the end of the input that the next start
reports as a clean exit."""

import json
import os
import tempfile
import unittest

from harness_client import Harness

NOT_MAIN = "仅主窗口可管理应用生命周期"


def log_events(home):
    path = os.path.join(home, ".local", "share", "Pemblor", "logs", "velmora.log")
    with open(path, encoding="utf-8") as f:
        return [json.loads(line)["event"] for line in f if line.strip()]


def session_marker(home):
    return os.path.exists(os.path.join(home, ".local", "share", "Pemblor", "session-active"))


class Callers(unittest.TestCase):
    def test_lifecycle_commands_answer_main_only_with_their_texts(self):
        calls = [
            ("main_lifecycle_heartbeat", {"dirty": True, "confirmation": False}, None, None),
            ("acknowledge_main_activation", {"id": 3}, None, None),
            ("cancel_native_quit", {}, None, None),
            ("main_lifecycle_problem", {"stage": "error"}, None, None),
            ("main_lifecycle_problem", {"stage": "crash"}, None, "未知诊断阶段"),
            ("recover_application", {"action": "reboot"}, None, "未知恢复操作"),
        ]
        with Harness() as h:
            for command, args, ok, error in calls:
                for window in ("settings", "note-1"):
                    reply = h.call(command, args, window=window)
                    self.assertEqual(reply.get("error"), NOT_MAIN, (command, window, reply))
                reply = h.call(command, args, window="main")
                if error is None:
                    self.assertEqual(reply.get("ok", "missing"), ok, (command, reply))
                else:
                    self.assertEqual(reply.get("error"), error, (command, reply))
            self.assertEqual(h.call("exit_app", window="settings")["error"], "仅主窗口可退出应用")
            self.assertEqual(h.call("confirm_unsaved_exit", window="quick-add")["error"], NOT_MAIN)
            self.assertEqual(h.call("main_lifecycle_heartbeat", {"dirty": "yes", "confirmation": False},
                                    window="main")["error"],
                             "invalid args `dirty` for command `main_lifecycle_heartbeat`: "
                             "invalid type: string \"yes\", expected a boolean")

    def test_the_unsaved_changes_question_is_answered_no_without_a_user(self):
        # The harness's dialogs have no queued answer: the question is dismissed, which is "no".
        with Harness() as h:
            self.assertIs(h.call("confirm_unsaved_exit", window="main").get("ok"), False)


class ExitAndCleanShutdown(unittest.TestCase):
    def test_exit_app_leaves_a_clean_exit_for_the_next_start(self):
        with tempfile.TemporaryDirectory(prefix="velmora-life-") as root:
            home = f"{root}/home"
            with Harness(home) as h:
                h.call("client_runtime_info")  # setup has run
                self.assertTrue(session_marker(home))
                self.assertEqual(h.call("exit_app", window="main").get("ok", "missing"), None)
                self.assertFalse(session_marker(home))
                # A second exit while the first is committed does nothing.
                self.assertEqual(h.call("exit_app", window="main").get("ok", "missing"), None)
                status, _ = h.finish()
                self.assertEqual(status, 0)
            with Harness(home) as h:
                health = h.call("get_startup_health", window="main")["ok"]
                self.assertFalse(health["previousExitUnclean"])
            events = log_events(home)
            self.assertGreaterEqual(events.count("app.clean_shutdown"), 1)

    def test_a_harness_that_is_killed_leaves_an_unclean_exit(self):
        with tempfile.TemporaryDirectory(prefix="velmora-life-") as root:
            home = f"{root}/home"
            with Harness(home) as h:
                h.call("client_runtime_info")
                h.proc.kill()
                h.proc.wait()
            with Harness(home) as h:
                self.assertTrue(h.call("get_startup_health", window="main")["ok"]["previousExitUnclean"])


if __name__ == "__main__":
    unittest.main()
