#!/bin/sh
# Runs a command on a private session bus with a fresh gnome-keyring whose "login" collection (the
# default) is created and unlocked with a throwaway password, as a desktop login would do, in a
# throwaway home (private_home.sh): the user's own keyring is never touched. The command sees
# VELMORA_PRIVATE_KEYRING=1 and may write items freely; everything ends with the bus, and the
# daemon is stopped before this script returns.
# usage: with_private_keyring.sh COMMAND [ARGUMENTS...]
set -eu
command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is not installed" >&2; exit 1; }
command -v dbus-run-session >/dev/null || { echo "dbus-run-session is not installed" >&2; exit 1; }

. "$(dirname "$0")/private_home.sh"
export VELMORA_PRIVATE_KEYRING=1

# --unlock reads the password from standard input and creates the login keyring with it. The
# daemon stays in the foreground so it can be stopped by its pid: a forked one outlives the bus.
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
