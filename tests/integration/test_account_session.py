"""The native side learns the signed-in account from the web UI's stored account session: storing
or loading a session with a `userId` signs that account in (so `activate_account_data` mounts its
space); signing out (`deactivate_account_data`) signs it out, deleting the item alone does not. Against a throwaway keyring (with_private_keyring.sh)."""

import hashlib
import os
import tempfile
import unittest

from harness_client import Harness

NOT_SIGNED_IN = "尚未登录"
READY = {"status": "ready", "todoCount": 0, "noteCount": 0, "attachmentCount": 0}


def profile_id(account_id):
    return hashlib.sha256(b"pemblor-profile-v1\0" + account_id.encode()).hexdigest()


def ok(reply):
    if "error" in reply:
        raise AssertionError(f"unexpected error: {reply['error']}")
    return reply["ok"]


class SessionSignsIn(unittest.TestCase):
    def setUp(self):
        if os.environ.get("VELMORA_PRIVATE_KEYRING") != "1":
            self.fail("run through with_private_keyring.sh, which starts a throwaway keyring")
        self.tmp = tempfile.TemporaryDirectory(prefix="velmora-account-session-")
        self.home = os.path.join(self.tmp.name, "home")

    def tearDown(self):
        self.tmp.cleanup()

    def test_stored_session_signs_in_and_a_restart_learns_it_from_the_load(self):
        with Harness(self.home) as h:
            ok(h.call("secure_delete_account_session"))
            self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)

            # Sessions without a usable id are stored but sign nobody in.
            for session in ('{"phone":"138****8000"}', '{"userId":""}', '{"userId":42}', "not json"):
                with self.subTest(session=session):
                    self.assertIsNone(ok(h.call("secure_store_account_session", {"session": session})))
                    self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)

            # A refused store (too long) signs nobody in either.
            refused = '{"userId":"user-7","pad":"' + "x" * 8200 + '"}'
            self.assertEqual(h.call("secure_store_account_session", {"session": refused}).get("error"),
                             "账号状态格式不正确")
            self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)

            session = '{"userId":"user-7","phone":"138****8000","serverTime":"2026-01-01T00:00:00Z"}'
            ok(h.call("secure_store_account_session", {"session": session}))
            self.assertEqual(ok(h.call("activate_account_data", window="main")), READY)
            self.assertEqual(ok(h.call("account_data_scope")), profile_id("user-7"))
            self.assertEqual(h.finish()[0], 0)

        with Harness(self.home) as h:
            self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)
            self.assertEqual(ok(h.call("secure_load_account_session")), session)
            self.assertEqual(ok(h.call("activate_account_data", window="main")), READY)
            self.assertEqual(ok(h.call("account_data_scope")), profile_id("user-7"), "the same account's space")

            # Signing out: the next activation has no account, and the deleted item names none.
            ok(h.call("deactivate_account_data"))
            self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)
            ok(h.call("secure_delete_account_session"))
            self.assertIsNone(ok(h.call("secure_load_account_session")))
            self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)

    def test_deleting_the_item_alone_does_not_sign_out(self):
        with Harness(self.home) as h:
            ok(h.call("secure_store_account_session", {"session": '{"userId":"user-m"}'}))
            ok(h.call("secure_delete_account_session"))
            self.assertEqual(ok(h.call("activate_account_data", window="main")), READY)
            self.assertEqual(ok(h.call("account_data_scope")), profile_id("user-m"))

    def test_a_later_session_of_another_account_switches_the_account(self):
        with Harness(self.home) as h:
            ok(h.call("secure_store_account_session", {"session": '{"userId":"user-a"}'}))
            ok(h.call("activate_account_data", window="main"))
            self.assertEqual(ok(h.call("account_data_scope")), profile_id("user-a"))
            ok(h.call("deactivate_account_data"))
            ok(h.call("secure_store_account_session", {"session": '{"userId":"user-b"}'}))
            ok(h.call("activate_account_data", window="main"))
            self.assertEqual(ok(h.call("account_data_scope")), profile_id("user-b"))
            ok(h.call("secure_delete_account_session"))


if __name__ == "__main__":
    unittest.main()
