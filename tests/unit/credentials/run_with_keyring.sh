#!/bin/sh
# Runs a test program on a private session bus with a fresh, unlocked keyring in a throwaway home,
# so tests never touch the user's real keyring.
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/pbl-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home"
export VELMORA_TEST_KEYRING=1
dbus-run-session -- sh -c 'printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' sh "$@"
