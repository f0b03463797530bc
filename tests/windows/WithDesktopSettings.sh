#!/usr/bin/env bash
# Runs one command with some desktop settings of the Wine prefix that scripts/test-windows made
# changed, and puts them back afterwards. CTest runs each such test alone (RUN_SERIAL): every
# Wine program started meanwhile would see the settings too.
#
#   tests/windows/WithDesktopSettings.sh KEY NAME=VALUE... -- COMMAND [ARGUMENT...]
#
# KEY is a registry key of the current user (HKCU\Control Panel\Desktop, or its WindowMetrics),
# each NAME=VALUE one value in it as Wine stores it: LogPixels=dword:144 (a screen of 144 dots
# per inch), CaptionHeight=31, BorderWidth=8, PaddedBorderWidth=4 (a title bar and sizing borders
# of so many pixels at 96 dots per inch). "dword:" makes a number; otherwise a value keeps the
# type it has in the prefix, or is a string.
set -euo pipefail

fail() {
  echo "WithDesktopSettings: FAIL: $*" >&2
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
report_unexpected_failures

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "no display or Wine prefix: run through scripts/test-windows" >&2
  exit 77
fi

key=$1
shift
settings=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  settings+=("$1")
  shift
done
[ $# -gt 1 ] || fail "usage: WithDesktopSettings.sh KEY NAME=VALUE... -- COMMAND [ARGUMENT...]"
shift

# "TYPE DATA" of a value as it stands, or nothing when the key has no such value.
current() {
  { wine reg query "$key" /v "$1" 2>/dev/null || true; } | tr -d '\r' |
    awk -v name="$1" '$1 == name { print $2, $3 }'
}

restore=()
put_back() {
  local entry name type data
  for entry in "${restore[@]}"; do
    read -r name type data <<<"$entry"
    if [ "$type" = - ]; then
      wine reg delete "$key" /v "$name" /f >/dev/null 2>&1 || true
    else
      wine reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null ||
        echo "WithDesktopSettings: could not put $key\\$name back" >&2
    fi
  done
}
trap put_back EXIT

for setting in "${settings[@]}"; do
  name=${setting%%=*} value=${setting#*=}
  was=$(current "$name")
  restore+=("$name ${was:--}")
  type=${was%% *}
  type=${type:-REG_SZ}
  if [ "${value#dword:}" != "$value" ]; then
    type=REG_DWORD value=${value#dword:}
  fi
  wine reg add "$key" /v "$name" /t "$type" /d "$value" /f >/dev/null ||
    fail "could not set $key\\$name to $value"
done

"$@"
