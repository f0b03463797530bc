#!/usr/bin/env bash
# End-to-end test of quilmarch.exe under Wine, as a player would use it: starts it in a scratch
# copy of a game folder, acts on its window with xdotool, waits for it to end, and checks exit
# code 0 and what became of the three data files.
#
#   tests/windows/ProgramEndToEnd.sh SESSION PROGRAM GAME_CHECK GAME_FOLDER
#
# SESSION is one of
#   yes          click "Yes": the files are rewritten consistently
#   no           click "No": the files stay byte-identical
#   alt-f4       close the window with Alt+F4: as "No"
#   missing-gl   without gl_str.txt, click "Yes": the plain message and then the error box,
#                the window stays, nothing is changed; then "No"
# PROGRAM is the built quilmarch.exe, GAME_CHECK the cross-built game_check.exe (the judge of
# tests/app), GAME_FOLDER the game to copy (examples/game).
#
# Runs in the display and Wine prefix that scripts/test-windows sets up (DISPLAY, WINEPREFIX)
# and is skipped without a display. Every wait has a deadline; nothing sleeps for a fixed time.
# Any failure says what failed.
set -euo pipefail

fail() {
  echo "quilmarch.exe e2e: ${session:-}: FAIL: $*" >&2
  if [ -s "${scratch:-}/program.log" ]; then
    echo "program output:" >&2
    cat "$scratch/program.log" >&2
  fi
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
report_unexpected_failures

session=$1
program=$(realpath "$2")
game_check=$(realpath "$3")
game=$(realpath "$4")

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run through scripts/test-windows" >&2
  exit 77
fi

# The window's fixed description places "Yes" at 184,400 and "No" at 272,400, 75 by 25, in the
# client area. Wine draws the frame itself: in a fresh prefix at 96 dots per inch the client
# area starts 4 pixels right of the window's left edge and 23 below its top.
client_x=4 client_y=23
yes_x=$((client_x + 184 + 37)) no_x=$((client_x + 272 + 37)) buttons_y=$((client_y + 400 + 12))
title='^Quilmarch for "Call To Power II"$'

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quilmarch-wine-e2e.XXXXXX")
program_pid=
stop() {
  # Only what this script started, by pid.
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap stop EXIT

shown() { [ -n "$(window_named "$1")" ]; }
gone() { [ -z "$(window_named "$1")" ]; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
running() { kill -0 "$program_pid" 2>/dev/null; }
ended() { ! running; }

# A Windows path for game_check.exe.
windows_path() { winepath -w "$1" 2>/dev/null; }

judge() {
  wine "$game_check" "$1" "$(windows_path "$before")" "$(windows_path "$folder")" ||
    fail "the game folder is not as it must be ($1)"
}

# The whole folder as it was, to the byte, with nothing added (no temporary file left).
untouched() {
  diff -r "$before" "$folder" >&2 || fail "the game folder changed"
}

before="$scratch/before" folder="$scratch/game"
mkdir -p "$before" "$folder"
cp -R "$game/." "$before/"
cp -R "$game/." "$folder/"
if [ "$session" = missing-gl ]; then
  rm "$before/ctp2_data/english/gamedata/gl_str.txt" "$folder/ctp2_data/english/gamedata/gl_str.txt"
fi

(cd "$folder" && exec wine "$program") >"$scratch/program.log" 2>&1 &
program_pid=$!
wait_for 60 shown "$title" || fail "the window did not appear"
window=$(window_named "$title")
[ -n "$window" ] || fail "the window went as soon as it had appeared"

click() {
  xdotool mousemove --window "$window" "$1" "$buttons_y" click 1
}

# Dismisses the message box titled $1 with Enter, once it has the keyboard.
dismiss() {
  local box
  box=$(window_named "$1")
  [ -n "$box" ] || fail "the box '$1' went before it was dismissed"
  wait_for 10 has_focus "$box" || fail "the box '$1' did not get the keyboard"
  xdotool key Return
  wait_for 10 gone "$1" || fail "the box '$1' stayed after Enter"
}

case "$session" in
yes) click "$yes_x" ;;
no) click "$no_x" ;;
alt-f4)
  wait_for 10 has_focus "$window" || fail "the window did not get the keyboard"
  xdotool key alt+F4
  ;;
missing-gl)
  click "$yes_x"
  # The plain message comes first, under the program's name, and the error box only after it.
  wait_for 30 shown '^quilmarch$' || fail "no plain message"
  shown '^Error$' && fail "the error box came before the plain message was dismissed"
  dismiss '^quilmarch$'
  wait_for 30 shown '^Error$' || fail "no error box after the plain message"
  dismiss '^Error$'
  running || fail "the program ended at a missing file"
  shown "$title" || fail "the window closed at a missing file"
  untouched
  click "$no_x"
  ;;
*)
  echo "unknown session $session" >&2
  exit 2
  ;;
esac

wait_for 60 ended || fail "the program did not end"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "exit code $status"
case "$session" in
yes) judge rewritten ;;
missing-gl) untouched ;; # game_check judges complete games only
*) judge unchanged ;;
esac
echo "quilmarch.exe e2e: $session: exit code 0, data files as they must be"
