#!/usr/bin/env bash
# One run at a time on a game folder, also between the two programs: a Linux player may run
# the Windows program under Wine beside the Linux one. Under Wine the Windows program's lock is
# a record lock on the first byte of quilmarch-backup/~lock; the Linux program must see it, and
# the Windows program must see the Linux program's.
#
#   tests/windows/LinuxAndWindowsCopies.sh WINDOWS_RUN LINUX_RUN GAME_FOLDER
#
# WINDOWS_RUN is the cross-built quilmarch_held_run.exe, LINUX_RUN the Linux build's
# quilmarch_run_child: each the program's run in a process of its own, held at a chosen
# operation (the lock taken) until a line comes on its stdin. GAME_FOLDER is the game to copy
# (examples/game). Each time the second copy must say the game is already being changed and
# change nothing; the first must then complete. Runs in the Wine prefix of scripts/test-windows
# (WINEPREFIX); every wait has a deadline, nothing sleeps for a fixed time.
set -euo pipefail

fail() {
  echo "Linux and Windows copies: ${case:-}: FAIL: $*" >&2
  for log in "${scratch:-}"/*.log; do
    [ -s "$log" ] && { echo "$(basename "$log"):" >&2; cat "$log" >&2; }
  done
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
report_unexpected_failures

[ $# -eq 3 ] || fail "usage: $0 WINDOWS_RUN LINUX_RUN GAME_FOLDER"
windows_run=$1
linux_run=$2
game=$(realpath "$3")
[ -f "$windows_run" ] || fail "no Windows run at $windows_run: build windows-release"
[ -x "$linux_run" ] ||
  fail "no Linux run at $linux_run: build linux-debug's quilmarch_run_child (scripts/test-windows does)"
[ -n "${WINEPREFIX:-}" ] || fail "no WINEPREFIX: run through scripts/test-windows"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quilmarch-two-programs.XXXXXX")
held_pid=
cleanup() {
  # Only what this script started: the held run, by its pid.
  if [ -n "$held_pid" ] && kill -0 "$held_pid" 2>/dev/null; then
    kill "$held_pid" 2>/dev/null || true
    wait "$held_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

seed=4711
deadline=90 # seconds for a held run to reach its hold (Wine may start its server first)
said="Quilmarch is already changing this game's files"

# Starts the held run, its command given, in the background and waits until it says "held".
start_held() {
  mkfifo "$scratch/go"
  "$@" <"$scratch/go" >"$scratch/held.log" 2>&1 &
  held_pid=$!
  exec 3>"$scratch/go" # its stdin stays open until the line that lets it go on
  wait_for "$deadline" held_or_ended || fail "the held run did not reach its hold in $deadline s"
  grep -qE $'^held\r?$' "$scratch/held.log" || fail "the held run ended before its hold"
}
held_or_ended() { grep -qE $'^held\r?$' "$scratch/held.log" || ! kill -0 "$held_pid" 2>/dev/null; }

# Lets the held run go on and checks that it completed.
finish_held() {
  echo >&3
  exec 3>&-
  local status=0
  wait "$held_pid" || status=$?
  held_pid=
  [ "$status" -eq 0 ] || fail "the first run did not complete after the second (exit $status)"
  rm -f "$scratch/go"
}

# The second run: refused, with the box, and nothing changed.
second_refused() {
  local before=$scratch/before
  rm -rf "$before"
  cp -a "$folder" "$before"
  local status=0
  "$@" >"$scratch/second.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "the second run did not end with an error box (exit $status)"
  grep -qF "$said" "$scratch/second.log" || fail "the second run did not say: $said"
  diff -r "$before" "$folder" >"$scratch/changed.log" || fail "the second run changed files"
  rm -rf "$before"
}

case="the Windows program holds the lock, the Linux program runs"
folder=$scratch/game-one
cp -a "$game" "$folder"
start_held wine "$windows_run" "$(winepath -w "$folder")" "$seed" create 1
second_refused "$linux_run" "$folder" "$seed"
finish_held

case="the Linux program holds the lock, the Windows program runs"
folder=$scratch/game-two
cp -a "$game" "$folder"
start_held "$linux_run" "$folder" "$seed" create 1 hold
# Held nowhere: a hold at an operation the run never gets to.
second_refused wine "$windows_run" "$(winepath -w "$folder")" "$seed" create 1000000
finish_held

echo "Linux and Windows copies: both ways, the second run changed nothing"
