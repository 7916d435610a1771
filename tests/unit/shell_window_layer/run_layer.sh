#!/bin/sh
# Runs the window-layer test on a virtual display with openbox as the window manager, a throwaway
# home and runtime folder, and GTK at the given scale.
# usage: run_layer.sh TEST_BINARY SCALE
set -eu
binary=$1
scale=$2
. "$(dirname "$0")/../../support/private_home.sh"
export GDK_SCALE="$scale" VELMORA_TEST_WINDOW_MANAGER=openbox NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox --sm-disable >/dev/null 2>&1 & exec "$0"' "$binary"
