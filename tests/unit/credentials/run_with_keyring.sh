#!/bin/sh
# Runs a test program on a private session bus with a fresh, unlocked keyring in a throwaway home,
# so tests never touch the user's real keyring.
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/pbl-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home"
export VELMORA_TEST_KEYRING=1
# The keyring daemon stays in the foreground so it can be stopped by its pid: a forked one outlives
# the bus.
dbus-run-session -- sh -c '
  printf throwaway | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  tries=0
  until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; do
    tries=$((tries + 1))
    if [ $tries -ge 200 ]; then echo "the keyring did not start" >&2; kill $keyring; exit 1; fi
    sleep 0.05
  done
  status=0
  "$@" || status=$?
  kill $keyring
  wait $keyring || true
  exit $status' sh "$@"
