"""A saved snapshot is what the next load returns, also after the harness starts again on the same home."""

import json
import tempfile
import unittest

from harness_client import Harness


def sign_in(h, account_id):
    h.send({"harness": "sign_in", "accountId": account_id})
    assert h.next_where(lambda line: "harness" in line) == {"harness": "sign_in", "ok": None}
    activation = h.call("activate_account_data", window="main")
    assert activation.get("ok", {}).get("status") == "ready", activation


def ok(reply):
    assert "ok" in reply, reply
    return reply["ok"]


def load(h):
    """The snapshot of the mounted space: load_snapshot answers the document as JSON text."""
    return json.loads(ok(h.call("load_snapshot", window="main")))


class SaveThenLoad(unittest.TestCase):
    def test_a_saved_to_do_survives_a_restart(self):
        with tempfile.TemporaryDirectory(prefix="velmora-save-") as root:
            home = f"{root}/home"
            with Harness(home) as h:
                sign_in(h, "user-7")
                data = load(h)
                list_id = data["categories"][0]["id"]
                todo = {
                    "id": "0123456789abcdef0123456789abcdef", "title": "买牛奶", "categoryId": list_id,
                    "priority": 2, "sortOrder": 0, "completed": False,
                    "createdAt": "2026-12-17T08:00:00+00:00", "updatedAt": "2026-12-17T08:00:00+00:00",
                    "steps": [{"id": "s1", "title": "去超市", "completed": False}],
                }
                data["todos"] = [todo]
                self.assertIsNone(ok(h.call("save_snapshot", {"snapshot": data}, window="main")))
                status, _ = h.finish()
                self.assertEqual(status, 0)

            with Harness(home) as h:
                sign_in(h, "user-7")
                again = load(h)
                self.assertEqual(again["schemaVersion"], 17)
                self.assertEqual([t["title"] for t in again["todos"]], ["买牛奶"])
                saved = again["todos"][0]
                self.assertEqual((saved["id"], saved["categoryId"], saved["priority"]),
                                 (todo["id"], list_id, 2))
                self.assertEqual([s["title"] for s in saved["steps"]], ["去超市"])
                self.assertEqual([c["id"] for c in again["categories"]], [c["id"] for c in data["categories"]])

    def test_a_malformed_snapshot_is_refused_with_the_reader_reason_and_stores_nothing(self):
        with Harness() as h:
            sign_in(h, "user-8")
            data = load(h)
            data["todos"] = [{"id": "x", "title": "t", "priority": 1.5}]
            reply = h.call("save_snapshot", {"snapshot": data}, window="main")
            self.assertIn("error", reply)
            self.assertTrue(reply["error"].startswith("invalid args `snapshot` for command `save_snapshot`: "),
                            reply["error"])
            self.assertEqual(load(h)["todos"], [])

    def test_documents_that_would_empty_the_notes_and_lists_are_refused(self):
        not_a_document = ("invalid args `snapshot` for command `save_snapshot`: "
                          "invalid type: sequence, expected struct AppSnapshot")
        with Harness() as h:
            sign_in(h, "user-9")
            data = load(h)
            data["categories"][1]["content"] = "周五交房租"
            self.assertIsNone(ok(h.call("save_snapshot", {"snapshot": data}, window="main")))
            stored = load(h)
            for document, error in (({}, "拒绝用未加载的空面板覆盖已有待办"), ([], not_a_document),
                                    (["x"], not_a_document)):
                reply = h.call("save_snapshot", {"snapshot": document}, window="main")
                self.assertEqual(reply.get("error"), error, document)
            self.assertEqual(load(h)["categories"], stored["categories"])

    def test_saves_take_effect_in_the_order_they_were_sent(self):
        # The first document is large, so it takes longest to read; the second, small one must
        # still be the one that stays.
        with Harness() as h:
            sign_in(h, "user-10")
            data = load(h)
            list_id = data["categories"][0]["id"]
            large = dict(data, todos=[
                {"id": f"todo-{i:05}", "title": f"待办 {i}", "categoryId": list_id, "sortOrder": i,
                 "notes": "备注" * 40, "steps": [{"id": f"s{i}-{j}", "title": f"步骤 {j}"} for j in range(5)]}
                for i in range(4000)])
            small = dict(data, todos=[{"id": "todo-last", "title": "最后一次", "categoryId": list_id}])
            h.send({"id": "large", "command": "save_snapshot", "args": {"snapshot": large}, "window": "main"})
            h.send({"id": "small", "command": "save_snapshot", "args": {"snapshot": small}, "window": "main"})
            replies = [h.next_where(lambda line: line.get("id") in ("large", "small")) for _ in range(2)]
            self.assertEqual(replies, [{"id": "large", "ok": None}, {"id": "small", "ok": None}])
            self.assertEqual([t["title"] for t in load(h)["todos"]], ["最后一次"])


if __name__ == "__main__":
    unittest.main()
