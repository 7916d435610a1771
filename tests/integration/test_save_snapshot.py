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


if __name__ == "__main__":
    unittest.main()
