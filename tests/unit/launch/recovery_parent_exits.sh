#!/usr/bin/env bash
# Runs velmora with unusable recovery-parent values: each run must end at once with status 0,
# show nothing and write nothing. A parent that does not exist lets start-up go on without delay
# (here it then stops at the missing display).
set -u
velmora="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
failures=0

untouched() {
  [ -z "$(find "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" -mindepth 1)" ]
}

expect_quiet_exit() {  # name, arguments...
  local name="$1"; shift
  local start end status out
  start=$(date +%s%N)
  out="$(timeout 10 "$@" 2>&1)"; status=$?
  end=$(date +%s%N)
  local ms=$(( (end - start) / 1000000 ))
  if [ "$status" -ne 0 ] || [ -n "$out" ] || [ "$ms" -gt 2000 ] || ! untouched; then
    echo "FAIL $name: status=$status time=${ms}ms output=[$out]"; failures=$((failures + 1))
  else
    echo "ok   $name (${ms}ms)"
  fi
}

flag=--velmora-recovery-parent
expect_quiet_exit "last argument"  "$velmora" "$flag"
expect_quiet_exit "zero"           "$velmora" "$flag" 0
expect_quiet_exit "not a number"   "$velmora" "$flag" abc
expect_quiet_exit "negative"       "$velmora" "$flag" -5
expect_quiet_exit "above 32 bits"  "$velmora" "$flag" 4294967296
expect_quiet_exit "with a blank"   "$velmora" "$flag" " 12"
# exec keeps the shell's pid, so $$ is velmora's own id.
expect_quiet_exit "own pid"        sh -c 'exec "$0" "$1" $$' "$velmora" "$flag"
expect_quiet_exit "first flag only" "$velmora" "$flag" abc "$flag" 1

# A parent that does not exist: no wait, start-up goes on and stops at the missing display.
start=$(date +%s%N)
timeout 10 "$velmora" "$flag" +999999 >/dev/null 2>&1; status=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ "$ms" -gt 5000 ]; then
  echo "FAIL absent parent: status=$status time=${ms}ms"; failures=$((failures + 1))
else
  echo "ok   absent parent goes on at once (${ms}ms, status $status without a display)"
fi

exit "$failures"
