#!/usr/bin/env bash
# End-to-end test of the real program under a virtual X display of its own: starts it in a
# scratch copy of a game folder, clicks "Yes" with xdotool (in further copies "No", and the
# frame's close button), waits for it to exit, and checks exit code 0 and what became of the
# three data files.
#
#   tests/e2e/window.sh BUILD GAME_FOLDER
#
# BUILD is a build folder of the program (build/linux-debug), GAME_FOLDER the game to copy
# (examples/game). Every wait has a deadline; nothing sleeps for a fixed time. Any failure says
# what failed.
set -euo pipefail

fail() {
  echo "window e2e: FAIL: $*" >&2
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
report_unexpected_failures

build=$(realpath "$1")
program=$build/quilmarch
game_check=$build/tests/app/game_check
frame_close=$build/tests/e2e/frame_close
game=$(realpath "$2")

# The window's fixed description places "Yes" at 184,400 and "No" at 272,400, 75 by 25, in the
# client area; the backend keeps these pixels on a screen of 96 dots per inch.
yes_x=221 no_x=309 buttons_y=412
title='^Quilmarch for "Call To Power II"$'

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quilmarch-e2e.XXXXXX")
xvfb_pid=
program_pid=
stop() {
  # Only what this script started, by pid.
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap stop EXIT

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
wait_for 30 test -s "$scratch/display" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=":$(head -n 1 "$scratch/display")"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_FONT_DPI

# One player's session: start the program in a fresh copy of the game, click at x (or, for
# x "frame", close from the frame), wait for the program to end, and judge the folder.
session() {
  local name=$1 click_x=$2 verdict=$3
  local before="$scratch/$name/before" folder="$scratch/$name/game"
  mkdir -p "$before" "$folder"
  cp -R "$game/." "$before/"
  cp -R "$game/." "$folder/"

  (cd "$folder" && exec "$program") >"$scratch/$name.log" 2>&1 &
  program_pid=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "$title" | head -n 1) ||
    fail "$name: the window did not appear; program output: $(cat "$scratch/$name.log")"
  # The program carries its icon: the backend hands it to the window.
  xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (' || fail "$name: the window has no icon"
  if [ "$click_x" = frame ]; then
    "$frame_close" "$window"
  else
    xdotool mousemove --window "$window" "$click_x" "$buttons_y" click 1
  fi

  wait_for 60 eval '! kill -0 "$program_pid" 2>/dev/null' ||
    fail "$name: the program did not end after the click"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "$name: exit code $status; output: $(cat "$scratch/$name.log")"
  "$game_check" "$verdict" "$before" "$folder" || fail "$name: the game folder is not as it must be"
  echo "window e2e: $name: exit code 0, data files $verdict"
}

session yes "$yes_x" rewritten
session no "$no_x" unchanged
session frame frame unchanged
