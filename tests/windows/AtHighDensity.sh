#!/usr/bin/env bash
# Runs Win32 window tests on a screen of 144 dots per inch: sets the density of the Wine prefix
# that scripts/test-windows made, runs each test program given, and sets it back. The tests read
# QUILMARCH_EXPECTED_DPI and check that the window was laid out for it. CTest runs this alone
# (RUN_SERIAL): every Wine program started meanwhile would see the density too.
#
#   tests/windows/AtHighDensity.sh TEST_PROGRAM...
set -euo pipefail

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "no display or Wine prefix: run through scripts/test-windows" >&2
  exit 77
fi

key='HKCU\Control Panel\Desktop'
set_density() { wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null; }
trap 'set_density 96' EXIT
set_density 144

export QUILMARCH_EXPECTED_DPI=144
for program in "$@"; do
  wine "$program"
done
