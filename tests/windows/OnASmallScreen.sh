#!/usr/bin/env bash
# Runs one command under Wine on a screen of 800 by 600 pixels at DPI dots per inch: on a virtual
# display and in a fresh Wine prefix of its own, made here and removed afterwards, so that the
# other tests keep their larger screen meanwhile.
#
#   tests/windows/OnASmallScreen.sh DPI COMMAND [ARGUMENT...]
#
# The command sees QUILMARCH_EXPECTED_SCREEN=800x600 and QUILMARCH_EXPECTED_DPI=DPI, to check
# that it runs where it must. Exits with the command's exit code.
set -euo pipefail

fail() {
  echo "OnASmallScreen: FAIL: $*" >&2
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/WinePrefix.sh"
report_unexpected_failures

[ $# -gt 1 ] || fail "usage: OnASmallScreen.sh DPI COMMAND [ARGUMENT...]"
dpi=$1
shift

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quilmarch-small-screen.XXXXXX")
stop() {
  # Only what this script started: its wineserver (by prefix) and its Xvfb (by pid).
  stop_wine_prefix
  stop_xvfb
  rm -rf "$scratch"
}
trap stop EXIT

start_xvfb "$scratch" 800x600x24
start_wine_prefix "$scratch/wine"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null

status=0
QUILMARCH_EXPECTED_SCREEN=800x600 QUILMARCH_EXPECTED_DPI=$dpi "$@" || status=$?
exit "$status"
