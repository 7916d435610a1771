"""The data-home commands through the harness: where the data lives, the planned place for a picked
folder, and moving the data while an account's space is mounted (it comes back mounted, from the
new place, with its data), also after a restart."""

import json
import os
import tempfile
import unittest

from harness_client import Harness


def ok(reply):
    assert "ok" in reply, reply
    return reply["ok"]


def error(reply):
    assert "error" in reply, reply
    return reply["error"]


def sign_in_and_activate(h, account_id):
    h.send({"harness": "sign_in", "accountId": account_id})
    assert h.next_where(lambda line: "harness" in line) == {"harness": "sign_in", "ok": None}
    activation = ok(h.call("activate_account_data", window="main"))
    assert activation["status"] == "ready", activation


def add_todo(h, title):
    data = json.loads(ok(h.call("load_snapshot", window="main")))
    data["todos"] = [{
        "id": "0123456789abcdef0123456789abcdef", "title": title, "categoryId": data["categories"][0]["id"],
        "priority": 1, "sortOrder": 0, "completed": False,
        "createdAt": "2026-12-17T08:00:00+00:00", "updatedAt": "2026-12-17T08:00:00+00:00", "steps": [],
    }]
    assert ok(h.call("save_snapshot", {"snapshot": data}, window="main")) is None


def todo_titles(h):
    return [t["title"] for t in json.loads(ok(h.call("load_snapshot", window="main")))["todos"]]


class DataHome(unittest.TestCase):
    def test_plan_answers_in_the_form_of_data_directory(self):
        with tempfile.TemporaryDirectory(prefix="velmora-home-") as root:
            root = os.path.realpath(root)
            with Harness(f"{root}/home") as h:
                current = ok(h.call("data_directory"))
                self.assertTrue(os.path.isdir(current), current)
                self.assertEqual(os.path.basename(current), "Pemblor")
                # The parent of a home named "Pemblor" plans the home itself: the data is already there.
                self.assertEqual(ok(h.call("plan_data_home_directory", {"parentDirectory": os.path.dirname(current)})),
                                 current)
                os.mkdir(f"{root}/picked")
                self.assertEqual(ok(h.call("plan_data_home_directory", {"parentDirectory": f"{root}/picked"})),
                                 f"{root}/picked/Pemblor")
                for picked, text in [(f"{root}/missing", "请选择一个已存在且可写入的文件夹"),
                                     (f"{current}/profiles", "新位置不能放在当前数据目录内部")]:
                    os.makedirs(f"{current}/profiles", exist_ok=True)
                    self.assertEqual(error(h.call("plan_data_home_directory", {"parentDirectory": picked})), text)
                    self.assertEqual(error(h.call("migrate_data_directory", {"parentDirectory": picked})), text)
                self.assertIn("missing required key parentDirectory",
                              error(h.call("plan_data_home_directory", {})))

    def test_a_move_while_signed_in_keeps_the_account_mounted_with_its_data(self):
        with tempfile.TemporaryDirectory(prefix="velmora-home-") as root:
            root = os.path.realpath(root)
            home = f"{root}/home"
            os.mkdir(f"{root}/dest")
            target = f"{root}/dest/Pemblor"
            with Harness(home) as h:
                old = ok(h.call("data_directory"))
                sign_in_and_activate(h, "user-9")
                scope = ok(h.call("account_data_scope"))
                add_todo(h, "买牛奶")

                self.assertEqual(ok(h.call("migrate_data_directory", {"parentDirectory": f"{root}/dest"})), target)
                self.assertEqual(ok(h.call("data_directory")), target)
                self.assertEqual(ok(h.call("account_data_scope")), scope)
                self.assertEqual(todo_titles(h), ["买牛奶"])
                self.assertTrue(os.path.isfile(f"{target}/profiles/{scope}/velmora.db"))
                self.assertFalse(os.path.exists(f"{old}/profiles"))

                # Picking the same place again answers at once.
                self.assertEqual(ok(h.call("migrate_data_directory", {"parentDirectory": f"{root}/dest"})), target)

                # Another place that already holds data is refused; the data stays in use where it is.
                os.makedirs(f"{root}/taken/Pemblor")
                open(f"{root}/taken/Pemblor/velmora.db", "wb").close()
                self.assertEqual(error(h.call("migrate_data_directory", {"parentDirectory": f"{root}/taken"})),
                                 f"该位置已有Pemblor数据：{root}/taken/Pemblor\n请选择其他文件夹。")
                self.assertEqual(ok(h.call("account_data_scope")), scope)
                self.assertEqual(todo_titles(h), ["买牛奶"])
                status, _ = h.finish()
                self.assertEqual(status, 0)

            with Harness(home) as h:
                self.assertEqual(ok(h.call("data_directory")), target)
                sign_in_and_activate(h, "user-9")
                self.assertEqual(todo_titles(h), ["买牛奶"])


if __name__ == "__main__":
    unittest.main()
