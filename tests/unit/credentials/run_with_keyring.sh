#!/bin/sh
# Runs a test program on a private session bus with a fresh, unlocked keyring in a throwaway home,
# so tests never touch the user's real keyring.
set -eu
export VELMORA_TEST_KEYRING=1
exec sh "$(dirname "$0")/../../support/with_private_keyring.sh" "$@"
