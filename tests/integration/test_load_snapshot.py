"""The harness `sign_in` directive, `activate_account_data` mounting the account's data space, and
`load_snapshot` on that space."""

import glob
import json
import hashlib
import os
import unittest

from harness_client import Harness

LOCKED = "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间"
FIRST_RUN_SETTINGS = {
    "activeCategoryId", "cloudSyncPlaceholderNoteId", "boardScope", "themeId", "completedSectionExpanded",
    "showCompletionToast", "confirmClearCompleted", "isAutoSideCollapseEnabled", "onboardingCompleted",
    "layoutPresetVersion",
}
NEUTRAL_PRIVACY = {
    "configured": False, "allNotes": False, "idleMinutes": 3, "protectedIds": [], "protectedGroupIds": [],
    "unlockedGroupIds": [], "inheritedGroupByNote": {}, "timelineNoteIds": [], "unlockedIds": [], "epoch": 0,
    "blockedUntil": 0,
}


def profile_id(account_id):
    return hashlib.sha256(b"pemblor-profile-v1\0" + account_id.encode()).hexdigest()


def databases(home, account_id):
    return glob.glob(os.path.join(home, "**", "profiles", profile_id(account_id), "velmora.db"), recursive=True,
                     include_hidden=True)


class SignInAndLoad(unittest.TestCase):
    def test_load_is_refused_until_sign_in_then_returns_the_first_run_data(self):
        with Harness() as h:
            self.assertEqual(h.call("load_snapshot", window="main"), {"id": h.seen[-1]["id"], "error": LOCKED})

            h.send({"harness": "sign_in", "accountId": "user-42"})
            self.assertEqual(h.next_where(lambda line: "harness" in line), {"harness": "sign_in", "ok": None})
            # Signing in mounts nothing; the page activates the account's data space.
            self.assertEqual(databases(h.home, "user-42"), [])
            self.assertEqual(h.call("load_snapshot", window="main")["error"], LOCKED)
            activation = h.call("activate_account_data", window="main")
            self.assertEqual(activation["ok"], {"status": "ready", "todoCount": 0, "noteCount": 0,
                                                "attachmentCount": 0}, activation)
            self.assertEqual(len(databases(h.home, "user-42")), 1)

            reply = h.call("load_snapshot", window="main")
            self.assertIn("ok", reply, reply)
            self.assertIsInstance(reply["ok"], str)  # the document as text, in the writer's key order
            data = json.loads(reply["ok"])
            self.assertEqual(data["schemaVersion"], 10)
            self.assertEqual([(c["title"], c["kind"], c["sortOrder"]) for c in data["categories"]],
                             [("待办", 1, 0), ("便签", 0, 1)])
            self.assertEqual(len(data["notes"]), 1)
            self.assertEqual((data["notes"][0]["title"], data["notes"][0]["content"]), ("", ""))
            self.assertEqual(set(data["settings"]), FIRST_RUN_SETTINGS)
            self.assertEqual(data["settings"]["activeCategoryId"], data["categories"][0]["id"])
            self.assertEqual(data["migration"], {"importedLegacyData": False, "legacySource": None, "importedAt": None})
            self.assertEqual(data["privacy"], NEUTRAL_PRIVACY)
            for key in ("todos", "tags", "templates", "quickAddPresets", "savedFilters", "advancedReminders"):
                self.assertEqual(data[key], [], key)

            # Loading writes nothing: a second load makes new first-run data again.
            again = json.loads(h.call("load_snapshot", window="calendar")["ok"])
            self.assertNotEqual(again["categories"][0]["id"], data["categories"][0]["id"])

    def test_sign_in_needs_an_account_id_and_another_account_gets_its_own_space(self):
        with Harness() as h:
            for bad in ({}, {"accountId": ""}, {"accountId": 7}):
                h.send({"harness": "sign_in", **bad})
                line = h.next_where(lambda line: "harness" in line)
                self.assertEqual(set(line), {"harness", "error"}, bad)
            self.assertIn("error", h.call("load_snapshot", window="main"))

            for account in ("a", "b"):
                h.send({"harness": "sign_in", "accountId": account})
                self.assertEqual(h.next_where(lambda line: "harness" in line)["ok"], None)
                self.assertEqual(h.call("activate_account_data", window="main")["ok"]["status"], "ready")
                self.assertEqual(len(databases(h.home, account)), 1, account)
            self.assertIn("ok", h.call("load_snapshot", window="main"))


if __name__ == "__main__":
    unittest.main()
