"""The data-home commands through the harness: where the data lives, the planned place for a picked
folder, and moving the data while an account's space is mounted (it comes back mounted, from the
new place, with its data), also after a restart."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from harness_client import HARNESS, Harness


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


INVALID_FOLDER = "请选择一个已存在且可写入的文件夹"
LINK_REFUSED = "数据目录包含不支持的链接或特殊文件，已停止更改位置"


def loose_modes(folder):
    """Entries at or below `folder` that are not private to the user: folders other than 0700, files
    (and links) other than 0600."""
    loose = []
    for parent, _, files in os.walk(folder):
        for path, wanted in [(parent, 0o700)] + [(os.path.join(parent, f), 0o600) for f in files]:
            mode = os.lstat(path).st_mode & 0o7777
            if mode != wanted:
                loose.append((os.path.relpath(path, folder), oct(mode)))
    return loose


class PrivateModes(unittest.TestCase):
    def test_what_setup_a_save_and_a_move_make_is_private_under_umask_000(self):
        with tempfile.TemporaryDirectory(prefix="velmora-home-") as root:
            root = os.path.realpath(root)
            home = f"{root}/home"
            share = f"{home}/.local/share"
            # Folders of an earlier version, made open to everyone: setup tightens them.
            for folder in (f"{share}/Pemblor/logs", f"{share}/Pemblor/profiles/earlier", f"{root}/dest/Pemblor"):
                os.makedirs(folder)
            for folder in (f"{share}/Pemblor", f"{share}/Pemblor/logs", f"{share}/Pemblor/profiles",
                           f"{share}/Pemblor/profiles/earlier", f"{root}/dest/Pemblor"):
                os.chmod(folder, 0o777)
            saved = os.umask(0)
            try:
                with Harness(home) as h:
                    sign_in_and_activate(h, "user-9")
                    add_todo(h, "买牛奶")
                    self.assertEqual(loose_modes(f"{share}/cn.velmora.desktop"), [])
                    self.assertEqual(loose_modes(f"{share}/Pemblor"), [])

                    # Into a folder of the user's own that is open to everyone.
                    self.assertEqual(ok(h.call("migrate_data_directory", {"parentDirectory": f"{root}/dest"})),
                                     f"{root}/dest/Pemblor")
                    self.assertEqual(todo_titles(h), ["买牛奶"])
                    self.assertEqual(loose_modes(f"{root}/dest/Pemblor"), [])
                    status, _ = h.finish()
                    self.assertEqual(status, 0)
            finally:
                os.umask(saved)


class PickedFolders(unittest.TestCase):
    def test_only_whole_absolute_paths_to_writable_folders_are_taken(self):
        with tempfile.TemporaryDirectory(prefix="velmora-home-") as root:
            root = os.path.realpath(root)
            os.mkdir(f"{root}/picked")
            refused = [f"{root}/picked\u0000/etc", ".", "../", "picked", "/proc"]
            if os.geteuid() != 0:
                refused.append("/etc")
            with Harness(f"{root}/home") as h:
                current = ok(h.call("data_directory"))
                for picked in refused:
                    for command in ("plan_data_home_directory", "migrate_data_directory"):
                        self.assertEqual(error(h.call(command, {"parentDirectory": picked})), INVALID_FOLDER,
                                         (command, picked))
                self.assertEqual(ok(h.call("data_directory")), current)
                self.assertEqual(os.listdir(f"{root}/picked"), [])

    def test_a_move_never_writes_through_links_in_its_target(self):
        with tempfile.TemporaryDirectory(prefix="velmora-home-") as root:
            root = os.path.realpath(root)
            elsewhere = f"{root}/elsewhere"
            cases = [  # the link in the target, what it names, and whether it names a file
                ("Pemblor", elsewhere, False),
                ("Pemblor/logs", elsewhere, False),
                ("Pemblor/session-active", f"{elsewhere}/file", True),
            ]
            with Harness(f"{root}/home") as h:
                current = ok(h.call("data_directory"))
                sign_in_and_activate(h, "user-9")
                add_todo(h, "买牛奶")
                for number, (link, named, is_file) in enumerate(cases):
                    dest = f"{root}/dest-{number}"
                    os.makedirs(f"{dest}/Pemblor", exist_ok=True)
                    os.makedirs(elsewhere)
                    with open(f"{elsewhere}/file", "w") as f:
                        f.write("theirs")
                    if link == "Pemblor":
                        os.rmdir(f"{dest}/Pemblor")
                    os.symlink(named, f"{dest}/{link}", target_is_directory=not is_file)

                    reply = error(h.call("migrate_data_directory", {"parentDirectory": dest}))
                    self.assertTrue(reply.endswith(LINK_REFUSED), (link, reply))
                    self.assertEqual(ok(h.call("data_directory")), current)
                    self.assertEqual(todo_titles(h), ["买牛奶"])
                    self.assertEqual(os.listdir(elsewhere), ["file"], link)
                    with open(f"{elsewhere}/file") as f:
                        self.assertEqual(f.read(), "theirs", link)
                    shutil.rmtree(elsewhere)


class ReadOnlyDataHome(unittest.TestCase):
    # In a mount namespace of its own the harness sees the data home mounted read-only; exit status
    # 77 says that the namespace or the mount cannot be had here.
    READ_ONLY_RUN = ('mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" || exit 77; '
                     'exec "$2" --home "$3" </dev/null')

    def test_setup_stops_with_its_fatal_text_and_the_path(self):
        unshare = shutil.which("unshare")
        if unshare is None:
            self.skipTest("no unshare")
        with tempfile.TemporaryDirectory(prefix="velmora-home-") as root:
            root = os.path.realpath(root)
            home = f"{root}/home"
            with Harness(home) as h:
                data_home = ok(h.call("data_directory"))
                self.assertEqual(h.finish()[0], 0)
            # Private already, and open to others as an earlier version left it: tightening fails too.
            for mode in (0o700, 0o755):
                os.chmod(data_home, mode)
                run = subprocess.run([unshare, "-rm", "sh", "-c", self.READ_ONLY_RUN, "sh", data_home,
                                      os.path.abspath(HARNESS), home], capture_output=True, timeout=60)
                if run.returncode == 77:
                    self.skipTest("no read-only mount: " + run.stderr.decode(errors="replace"))
                stderr = run.stderr.decode()
                self.assertEqual(run.returncode, 1, stderr)
                self.assertIn("setup failed: 无法初始化运行状态：", stderr)
                self.assertIn(data_home, stderr)
                self.assertIn("Read-only file system", stderr)


if __name__ == "__main__":
    unittest.main()
