#!/bin/sh
# Runs the GTK menu and tray test on a virtual display with a throwaway home and runtime folder, in
# one tray setting:
#   present  a private session bus on which the test itself owns org.kde.StatusNotifierWatcher;
#   absent   a private session bus without a tray host;
#   no_bus   no session bus at all.
# usage: run_gtk.sh TEST_BINARY SETTING
set -eu
binary=$1
setting=$2
. "$(dirname "$0")/../../support/private_home.sh"
export VELMORA_TEST_TRAY_HOST="$setting" NO_AT_BRIDGE=1
if [ "$setting" = no_bus ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/nobody-listens"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$binary"
fi
unset DBUS_SESSION_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$binary"
