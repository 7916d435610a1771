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

support="$(dirname "$0")/../../support"

case "$mode" in
  keyring|locked)
    if [ "$mode" = keyring ]; then filter='SecretServiceKeychainTest.*'; else filter='SecretServiceKeychainLockedTest.*'; fi
    export KEYCHAIN_TEST_BINARY="$binary" KEYCHAIN_TEST_FILTER="$filter" KEYCHAIN_TEST_MODE="$mode"
    exec sh "$support/with_private_keyring.sh" sh -c '
      unlock_calls="$XDG_RUNTIME_DIR/unlock-calls"
      monitor=
      if [ "$KEYCHAIN_TEST_MODE" = locked ]; then
        dbus-monitor --session "type=method_call,interface=org.freedesktop.Secret.Service,member=Unlock" \
          >"$unlock_calls" 2>&1 &
        monitor=$!
        # The monitor prints its own name change once it listens.
        tries=0
        until [ -s "$unlock_calls" ] || [ $tries -ge 100 ]; do sleep 0.05; tries=$((tries + 1)); done
      fi
      status=0
      "$KEYCHAIN_TEST_BINARY" --gtest_filter="$KEYCHAIN_TEST_FILTER" || status=$?
      if [ -n "$monitor" ]; then
        sleep 0.2
        kill "$monitor"
        if grep -q "member=Unlock" "$unlock_calls"; then
          echo "the keychain asked the Secret Service to unlock (a password prompt)" >&2
          status=1
        fi
      fi
      exit $status'
    ;;
esac

. "$support/private_home.sh"
case "$mode" in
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
