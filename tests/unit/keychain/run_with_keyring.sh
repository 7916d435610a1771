#!/bin/sh
# Runs the Secret Service keychain tests in one mode on a private session bus and a throwaway
# home, so the user's own keyring is never touched:
#   keyring, locked  a fresh gnome-keyring daemon whose "login" collection (the default) is created
#                    and unlocked with a throwaway password, as a desktop login would do; in
#                    "locked" the bus is watched too, and any unlock request (the call that would
#                    show the desktop's password prompt) fails the run;
#   no_collection    a gnome-keyring daemon that has no login keyring, hence no default collection;
#   no_bus           a bus address nobody listens on;
#   no_service       a bus without a secret service and without services it could start.
# usage: run_with_keyring.sh TEST_BINARY MODE
set -eu
binary=$1
mode=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM
export HOME="$scratch/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No display: the keyring cannot show an unlock prompt, so a locked keyring stays locked.
unset DISPLAY WAYLAND_DISPLAY

case "$mode" in
  keyring|locked)
    command -v gnome-keyring-daemon >/dev/null || { echo "gnome-keyring-daemon is not installed" >&2; exit 1; }
    if [ "$mode" = keyring ]; then filter='SecretServiceKeychainTest.*'; else filter='SecretServiceKeychainLockedTest.*'; fi
    export VELMORA_PRIVATE_KEYRING=1 KEYCHAIN_TEST_BINARY="$binary" KEYCHAIN_TEST_FILTER="$filter"
    export KEYCHAIN_TEST_MODE="$mode" KEYCHAIN_UNLOCK_CALLS="$scratch/unlock-calls"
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
      monitor=
      if [ "$KEYCHAIN_TEST_MODE" = locked ]; then
        dbus-monitor --session "type=method_call,interface=org.freedesktop.Secret.Service,member=Unlock" \
          >"$KEYCHAIN_UNLOCK_CALLS" 2>&1 &
        monitor=$!
        # The monitor prints its own name change once it listens.
        tries=0
        until [ -s "$KEYCHAIN_UNLOCK_CALLS" ] || [ $tries -ge 100 ]; do sleep 0.05; tries=$((tries + 1)); done
      fi
      status=0
      "$KEYCHAIN_TEST_BINARY" --gtest_filter="$KEYCHAIN_TEST_FILTER" || status=$?
      if [ -n "$monitor" ]; then
        sleep 0.2
        kill "$monitor"
        if grep -q "member=Unlock" "$KEYCHAIN_UNLOCK_CALLS"; then
          echo "the keychain asked the Secret Service to unlock (a password prompt)" >&2
          status=1
        fi
      fi
      kill $keyring
      wait $keyring || true
      exit $status'
    ;;
  no_collection)
    export KEYCHAIN_TEST_BINARY="$binary"
    dbus-run-session -- sh -c '
      gnome-keyring-daemon --start --components=secrets >/dev/null || exit 1
      exec "$KEYCHAIN_TEST_BINARY" --gtest_filter="SecretServiceKeychainUnavailableTest.*"'
    ;;
  no_bus)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/nobody-listens"
    "$binary" --gtest_filter='SecretServiceKeychainUnavailableTest.*'
    ;;
  no_service)
    cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-run-session --config-file="$scratch/bus.conf" -- "$binary" --gtest_filter='SecretServiceKeychainUnavailableTest.*'
    ;;
  *)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
