"""What survives a restart: accounts, refresh tokens and feedback, in one JSON file.

Refresh tokens are kept only as SHA-256 digests and passwords as PBKDF2 hashes, so the
file holds no secret a client could replay. Attachment bytes live in files beside it.
"""
import hashlib
import hmac
import json
import os
import secrets
import threading

from .files import private_dir, write_private

PBKDF2_ITERATIONS = 120_000


def token_digest(token):
    return hashlib.sha256(token.encode()).hexdigest()


def hash_password(password):
    salt = secrets.token_bytes(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, PBKDF2_ITERATIONS)
    return {"salt": salt.hex(), "iterations": PBKDF2_ITERATIONS, "hash": digest.hex()}


def password_matches(record, password):
    if not record:
        return False
    digest = hashlib.pbkdf2_hmac("sha256", password.encode(), bytes.fromhex(record["salt"]),
                                 record["iterations"])
    return hmac.compare_digest(digest.hex(), record["hash"])


def empty_state():
    return {"version": 1, "accounts": {}, "phones": {}, "refreshTokens": {}, "feedback": {},
            "feedbackKeys": {}, "messageKeys": {}, "revisions": {}, "diagnostics": {}}


class State:
    """The persistent data under one condition variable; `changed` wakes long polls."""

    def __init__(self, state_dir):
        self.dir = state_dir
        self.path = os.path.join(state_dir, "state.json")
        self.attachments_dir = os.path.join(state_dir, "attachments")
        private_dir(self.attachments_dir)
        self.cond = threading.Condition()
        self.data = self._load()

    def _load(self):
        try:
            with open(self.path, "rb") as f:
                loaded = json.load(f)
        except FileNotFoundError:
            return empty_state()
        base = empty_state()
        base.update(loaded)
        return base

    def save(self):
        """Call with the condition held."""
        write_private(self.path, json.dumps(self.data, ensure_ascii=False, sort_keys=True).encode())

    def reset(self):
        with self.cond:
            self.data = empty_state()
            for name in os.listdir(self.attachments_dir):
                os.unlink(os.path.join(self.attachments_dir, name))
            self.save()
            self.cond.notify_all()

    def put_attachment(self, attachment_id, data: bytes):
        write_private(os.path.join(self.attachments_dir, attachment_id), data)

    def get_attachment(self, attachment_id):
        with open(os.path.join(self.attachments_dir, attachment_id), "rb") as f:
            return f.read()
