"""Reads what a Secret Service on the session bus holds, with gdbus (no secrets, only the items'
attributes), so a test can tell under which service name a program wrote its items. Python 3.11
standard library and the gdbus tool only."""

import re
import subprocess

_ITEM_PATH = re.compile(r"'(/org/freedesktop/secrets/[^']+)'")
_ATTRIBUTE = re.compile(r"'([^']*)': '([^']*)'")


def _gdbus(env, object_path, method, *args):
    return subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", object_path,
         "--method", method, *args],
        check=True, capture_output=True, text=True, timeout=20, env=env).stdout


def items_with(env=None, **attributes):
    """The attributes of every item (locked or not) whose attributes include the given ones, on the
    session bus of `env` (default: this process's)."""
    query = "{" + ", ".join(f"'{key}': '{value}'" for key, value in attributes.items()) + "}"
    found = _gdbus(env, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.SearchItems", query)
    items = []
    for path in _ITEM_PATH.findall(found):
        text = _gdbus(env, path, "org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Item", "Attributes")
        items.append(dict(_ATTRIBUTE.findall(text)))
    return items


def services_of(account, env=None):
    """The sorted service names of the items of `account` (one entry per item)."""
    return sorted(item.get("service", "") for item in items_with(env, account=account))
