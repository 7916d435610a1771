"""Integration tests of velmora-harness: the line protocol, the isolated home, setup on the fake
shell and the clean exit. Run by ctest with VELMORA_HARNESS pointing at the built harness."""

import json
import os
import stat
import unittest

from harness_client import Harness

RUNTIME_INFO = {"arch": "x86_64", "platform": "macos", "version": "1.0.33"}


def log_lines(home):
    path = os.path.join(home, ".local", "share", "Pemblor", "logs", "velmora.log")
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class Replies(unittest.TestCase):
    def test_every_id_kind_is_echoed_with_its_own_reply(self):
        ids = [1, 0, -7, 2.5, "a", "", "汉字", {"k": [1, {"z": None}]}, [1, "x"], True]
        with Harness() as h:
            for i in ids:
                h.send({"id": i, "command": "client_runtime_info"})
            replies = [h.next_where(lambda line: "id" in line) for _ in ids]
            self.assertCountEqual([r["id"] for r in replies], ids)
            for r in replies:
                self.assertEqual(r, {"id": r["id"], "ok": RUNTIME_INFO})

    def test_many_calls_in_a_burst_get_whole_lines_and_one_reply_each(self):
        with Harness() as h:
            batch = "\n".join(json.dumps({"id": n, "command": "client_runtime_info"}) for n in range(500))
            h.send_raw(batch)
            status, rest = h.finish()
            self.assertEqual(status, 0)
            replies = [line for line in h.seen if "id" in line]
            self.assertEqual(sorted(r["id"] for r in replies), list(range(500)))
            self.assertTrue(all(r.get("ok") == RUNTIME_INFO for r in replies))
            self.assertFalse([line for line in h.seen if "__not_json__" in line])

    def test_missing_args_and_null_args_mean_an_empty_object(self):
        with Harness() as h:
            self.assertEqual(h.call("client_runtime_info", id=1)["ok"], RUNTIME_INFO)
            h.send({"id": 2, "command": "client_runtime_info", "args": None})
            self.assertEqual(h.next_where(lambda line: line.get("id") == 2)["ok"], RUNTIME_INFO)

    def test_unknown_commands_are_not_found_and_names_match_exactly(self):
        with Harness() as h:
            for name in ["x", "", "client_runtime_info ", "Client_runtime_info", "client_runtime_inf"]:
                reply = h.call(name, id=f"n:{name}")
                self.assertEqual(reply, {"id": f"n:{name}", "error": f"Command {name} not found"})

    def test_startup_force_reveal_is_false_on_a_plain_start_and_stays_false(self):
        with Harness() as h:
            for n in (1, 2):
                self.assertEqual(h.call("consume_startup_force_reveal", window="main", id=n), {"id": n, "ok": False})


class MalformedLines(unittest.TestCase):
    CASES = [
        "not json",
        "{",
        "[1,2]",
        "42",
        '"text"',
        "null",
        "",
        '{"id":1}',
        '{"id":1,"command":5}',
        '{"id":1,"command":null}',
        '{"command":"client_runtime_info"}',
        '{"id":1,"command":"client_runtime_info","args":[1]}',
        '{"id":1,"command":"client_runtime_info","args":"x"}',
        '{"id":1,"command":"client_runtime_info","window":3}',
        '{"harness":5}',
    ]

    def test_each_gets_one_error_line_with_a_null_id_and_the_harness_goes_on(self):
        with Harness() as h:
            for text in self.CASES:
                h.send_raw(text)
                line = h.next_line()
                self.assertEqual(set(line), {"id", "error"}, text)
                self.assertIsNone(line["id"], text)
                self.assertIsInstance(line["error"], str, text)
                self.assertTrue(line["error"], text)
            self.assertEqual(h.call("client_runtime_info", id="after")["ok"], RUNTIME_INFO)

    def test_lines_nested_past_the_bridge_limit_are_refused_and_the_harness_goes_on(self):
        def nested(levels):
            return "[" * levels + "]" * levels

        too_deep = "invalid harness line: nested deeper than 512 levels"
        # The line object and "args" count as two levels.
        cases = [
            ('{"id":1,"command":"client_runtime_info","args":{"v":%s}}' % nested(510), {"id": 1, "ok": RUNTIME_INFO}),
            ('{"id":2,"command":"client_runtime_info","args":{"v":%s}}' % nested(511), {"id": None, "error": too_deep}),
            ('{"id":3,"command":"client_runtime_info","args":{"v":%s}}' % nested(200000),
             {"id": None, "error": too_deep}),
            ('{"id":%s,"command":"client_runtime_info"}' % nested(200000), {"id": None, "error": too_deep}),
            ('{"harness":"sign_in","accountId":%s}' % nested(200000), {"id": None, "error": too_deep}),
        ]
        with Harness() as h:
            for text, expected in cases:
                h.send_raw(text)
                self.assertEqual(h.next_line(), expected, text[:60])
            self.assertEqual(h.call("client_runtime_info", id="after")["ok"], RUNTIME_INFO)
            self.assertEqual(h.finish()[0], 0)


class Directives(unittest.TestCase):
    def test_unknown_directive_is_answered_with_an_error_line(self):
        with Harness() as h:
            h.send({"harness": "no_such_directive", "id": 3})
            line = h.next_line()
            self.assertEqual(set(line), {"harness", "error"})
            self.assertEqual(line["harness"], "no_such_directive")
            self.assertIn("no_such_directive", line["error"])

    def test_the_harness_key_wins_over_a_command_key(self):
        with Harness() as h:
            h.send({"harness": "nope", "id": 1, "command": "client_runtime_info"})
            line = h.next_line()
            self.assertEqual(line["harness"], "nope")
            self.assertIn("error", line)


class Events(unittest.TestCase):
    def test_setup_emits_nothing_and_emit_to_writes_an_event_line_before_the_reply(self):
        with Harness() as h:
            self.assertEqual(h.call("client_runtime_info", id="first")["ok"], RUNTIME_INFO)
            self.assertEqual([line for line in h.seen if "event" in line], [])

            reply = h.call("plugin:event|emit_to", {"target": "main", "event": "ping", "payload": {"n": 1}},
                           window="main", id="emit")
            self.assertEqual(reply, {"id": "emit", "ok": None})
            events = [line for line in h.seen if "event" in line]
            # A targeted object payload names the window that sent it.
            self.assertEqual(events, [{"event": "ping", "target": "main", "payload": {"n": 1, "senderLabel": "main"}}])
            self.assertLess(h.seen.index(events[0]), h.seen.index(reply))

    def test_emit_to_everyone_has_a_null_target(self):
        with Harness() as h:
            reply = h.call("plugin:event|emit", {"event": "all", "payload": [1, "二"]}, window="main", id=1)
            self.assertEqual(reply, {"id": 1, "ok": None})
            self.assertIn({"event": "all", "target": None, "payload": [1, "二"]}, h.seen)


class Windows(unittest.TestCase):
    def test_setup_shows_main_sized_and_centred_and_window_operations_reach_the_fake_shell(self):
        with Harness() as h:
            self.assertEqual(h.call("plugin:window|is_visible", window="main")["ok"], True)
            self.assertEqual(h.call("plugin:window|inner_size", window="main")["ok"], {"width": 460, "height": 680})
            # The fake screen is 1280 x 800.
            self.assertEqual(h.call("plugin:window|outer_position", window="main")["ok"], {"x": 410, "y": 60})
            self.assertEqual(h.call("plugin:window|hide", window="main")["ok"], None)
            self.assertEqual(h.call("plugin:window|is_visible", window="main")["ok"], False)
            self.assertEqual(h.call("plugin:window|show", {"label": "nope"}, window="main", id=9),
                             {"id": 9, "error": "窗口不存在：nope"})
            self.assertEqual(h.call("plugin:event|emit_to", {"target": "nope", "event": "x"}, window="main", id=10),
                             {"id": 10, "error": "窗口不存在：nope"})
            self.assertEqual([line for line in h.seen if "event" in line], [])


class IsolatedHome(unittest.TestCase):
    def test_xdg_folders_are_made_inside_the_home_and_setup_logs_there(self):
        with Harness() as h:
            h.call("client_runtime_info", id=1)
            status, _ = h.finish()
            self.assertEqual(status, 0)
            for folder in [".local/share", ".config", ".cache", ".runtime"]:
                self.assertTrue(os.path.isdir(os.path.join(h.home, folder)), folder)
            mode = stat.S_IMODE(os.stat(os.path.join(h.home, ".runtime")).st_mode)
            self.assertEqual(mode, 0o700)

            started = [line for line in log_lines(h.home) if line["event"] == "app.session_started"]
            self.assertEqual(len(started), 1)
            self.assertEqual(started[0]["context"],
                             {"plannedUpgrade": False, "previousExitUnclean": False, "version": "1.0.33"})

    def test_a_second_run_on_the_same_home_reports_the_clean_first_exit(self):
        # The end of the input shuts down as a quit of the program does: checkpoint, marker removed.
        with Harness() as first:
            first.call("client_runtime_info", id=1)
            self.assertEqual(first.finish()[0], 0)
            with Harness(home=first.home) as second:
                second.call("client_runtime_info", id=1)
                self.assertEqual(second.finish()[0], 0)
            started = [line for line in log_lines(first.home) if line["event"] == "app.session_started"]
            self.assertEqual([s["context"]["previousExitUnclean"] for s in started], [False, False])


class EndOfInput(unittest.TestCase):
    def test_end_of_input_right_after_calls_still_answers_them_then_exits_0(self):
        with Harness() as h:
            h.send_raw("\n".join(json.dumps({"id": n, "command": "client_runtime_info"}) for n in range(20)))
            status, _ = h.finish()
            self.assertEqual(status, 0)
            self.assertEqual(sorted(line["id"] for line in h.seen if "id" in line), list(range(20)))

    def test_empty_input_exits_0_without_output(self):
        with Harness() as h:
            status, rest = h.finish()
            self.assertEqual(status, 0)
            self.assertEqual(rest, [])


if __name__ == "__main__":
    unittest.main()
