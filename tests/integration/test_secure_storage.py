"""The nine secure-storage commands through velmora-harness against a real keyring: a fresh
gnome-keyring on a private bus (run by with_private_keyring.sh). The harness is not the maker's
signed build (the record beside it names velmora, not the harness), so it takes the direct road:
its items carry the build-scoped service names, never the helper's stable ones."""

import hashlib
import os
import unittest

from harness_client import HARNESS, Harness
from keyring_items import items_with, services_of

ACCOUNT_SERVICE = "com.pemblor.desktop"
PASSWORD_SERVICE = "com.pemblor.desktop.login-password"
HELPER_SUFFIX = ".stable-v1.x86_64"


def build_scope():
    with open(HARNESS, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def require_private_keyring(test):
    if os.environ.get("VELMORA_PRIVATE_KEYRING") != "1":
        test.fail("run through with_private_keyring.sh, which starts a throwaway keyring")


def clear_items(h, phone):
    """Both tests share the keyring: each starts without the account's items."""
    for command, args in (("secure_delete_refresh_token", {}), ("secure_delete_account_session", {}),
                          ("secure_delete_login_password", {"phone": phone})):
        ok(h.call(command, args))


def ok(reply):
    if "error" in reply:
        raise AssertionError(f"unexpected error: {reply['error']}")
    return reply["ok"]


class DirectRoad(unittest.TestCase):
    def setUp(self):
        require_private_keyring(self)

    def test_every_item_round_trips_under_the_build_scoped_name(self):
        scope = ".build-v1." + build_scope()
        token, session, password = "t" * 40, '{"user":"张三","plan":"pro"}', "密码pass1"
        with Harness() as h:
            clear_items(h, "13800138000")
            for load, args in (("secure_load_refresh_token", {}), ("secure_load_account_session", {}),
                               ("secure_load_login_password", {"phone": "13800138000"})):
                self.assertIsNone(ok(h.call(load, args)), f"{load} before a store")

            ok(h.call("secure_store_refresh_token", {"token": token}))
            ok(h.call("secure_store_account_session", {"session": session}))
            ok(h.call("secure_store_login_password", {"phone": " 13800138000 ", "password": password}))
            self.assertEqual(ok(h.call("secure_load_refresh_token")), token)
            self.assertEqual(ok(h.call("secure_load_account_session")), session)
            self.assertEqual(ok(h.call("secure_load_login_password", {"phone": "13800138000"})), password)

            # The items as the keyring holds them: build-scoped names, the account as given.
            self.assertEqual(services_of("refresh-token"), [ACCOUNT_SERVICE + scope])
            self.assertEqual(services_of("account-session"), [ACCOUNT_SERVICE + scope])
            self.assertEqual(services_of("phone-13800138000"), [PASSWORD_SERVICE + scope])
            for service in (ACCOUNT_SERVICE + HELPER_SUFFIX, PASSWORD_SERVICE + HELPER_SUFFIX):
                self.assertEqual(items_with(service=service), [], "an item under the helper's stable name")

            # A second store replaces the secret and keeps one item.
            ok(h.call("secure_store_refresh_token", {"token": "u" * 32}))
            self.assertEqual(ok(h.call("secure_load_refresh_token")), "u" * 32)
            self.assertEqual(services_of("refresh-token"), [ACCOUNT_SERVICE + scope])

            for delete, load, args in (
                    ("secure_delete_refresh_token", "secure_load_refresh_token", {}),
                    ("secure_delete_account_session", "secure_load_account_session", {}),
                    ("secure_delete_login_password", "secure_load_login_password", {"phone": "13800138000"})):
                self.assertIsNone(ok(h.call(delete, args)))
                self.assertIsNone(ok(h.call(load, args)), f"{load} after {delete}")
                self.assertIsNone(ok(h.call(delete, args)), f"{delete} of an absent item")
            self.assertEqual(items_with(account="refresh-token") + items_with(account="account-session") +
                             items_with(account="phone-13800138000"), [])

    def test_argument_rules_refuse_before_the_keychain(self):
        phone = "13800138000"
        refused = [
            ("secure_store_refresh_token", {"token": "t" * 31}, "刷新令牌格式不正确"),
            ("secure_store_refresh_token", {"token": "t" * 257}, "刷新令牌格式不正确"),
            ("secure_store_refresh_token", {"token": "令" * 10}, "刷新令牌格式不正确"),  # 30 bytes
            ("secure_store_account_session", {"session": ""}, "账号状态格式不正确"),
            ("secure_store_account_session", {"session": "s" * 8193}, "账号状态格式不正确"),
            ("secure_store_login_password", {"phone": phone, "password": "p" * 7}, "密码格式不正确"),
            ("secure_store_login_password", {"phone": phone, "password": "p" * 65}, "密码格式不正确"),
            ("secure_store_login_password", {"phone": phone, "password": "密" * 22}, "密码格式不正确"),  # 66 bytes
            # The phone is checked before the password.
            ("secure_store_login_password", {"phone": "1380013800", "password": "p"}, "手机号格式不正确"),
            ("secure_store_login_password", {"phone": "138001380000", "password": "password"}, "手机号格式不正确"),
            ("secure_load_login_password", {"phone": "23800138000"}, "手机号格式不正确"),
            ("secure_load_login_password", {"phone": "1380013800０"}, "手机号格式不正确"),  # a full-width digit
            ("secure_delete_login_password", {"phone": "1380013800a"}, "手机号格式不正确"),
            ("secure_delete_login_password", {"phone": ""}, "手机号格式不正确"),
        ]
        accepted = [
            ("secure_store_refresh_token", {"token": "t" * 32}),
            ("secure_store_refresh_token", {"token": "t" * 256}),
            ("secure_store_refresh_token", {"token": "令" * 11}),  # 33 bytes
            ("secure_store_account_session", {"session": "s"}),
            ("secure_store_account_session", {"session": "s" * 8192}),
            ("secure_store_login_password", {"phone": phone, "password": "p" * 8}),
            ("secure_store_login_password", {"phone": "\t" + phone + "\n", "password": "p" * 64}),
        ]
        with Harness() as h:
            clear_items(h, phone)
            for command, args, text in refused:
                with self.subTest(command=command, args={k: v[:20] for k, v in args.items()}):
                    self.assertEqual(h.call(command, args).get("error"), text)
            self.assertEqual(items_with(account="refresh-token") + items_with(account="account-session") +
                             items_with(account="phone-" + phone), [], "a refused call wrote an item")
            for command, args in accepted:
                with self.subTest(command=command, args={k: v[:20] for k, v in args.items()}):
                    self.assertIsNone(ok(h.call(command, args)))
            self.assertEqual(ok(h.call("secure_load_login_password", {"phone": phone})), "p" * 64)

            # A missing argument is refused by the command interface before the body runs.
            missing = h.call("secure_store_refresh_token", {})
            self.assertTrue(missing.get("error", "").startswith(
                "invalid args `token` for command `secure_store_refresh_token`"), missing)
            self.assertEqual(ok(h.call("secure_load_refresh_token")), "令" * 11)


if __name__ == "__main__":
    unittest.main()
