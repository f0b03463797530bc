#!/usr/bin/env bash
# End-to-end test of quilmarch.exe under Wine, as a player would use it: starts it in a scratch
# copy of a game folder, acts on its window with xdotool, waits for it to end, and checks exit
# code 0 and what became of the three data files. In every session the window must have the
# described client area, 546 by 436, and stand centred on the desktop with its frame.
#
#   tests/windows/ProgramEndToEnd.sh SESSION PROGRAM GAME_CHECK PLACEMENT GAME_FOLDER
#
# SESSION is one of
#   yes                   click "Yes": the files are rewritten consistently
#   no                    click "No": the files stay byte-identical
#   alt-f4                close the window with Alt+F4: as "No"
#   missing-gl            without gl_str.txt, click "Yes": the plain message and then the error
#                         box, each dismissed with Enter; the window stays, nothing is changed;
#                         then "No"
#   missing-gl-alt-f4     the same, then one Alt+F4 closes the window
#   missing-gl-tab-no     the same, started with Space on "Yes", then Tab and Space: "No"
#   missing-gl-space-yes  the same, then gl_str.txt put back and Space: "Yes" runs again
#   escape                press Escape: "No"
#   missing-gl-escape-yes as missing-gl-space-yes, each box dismissed with Escape, which must
#                         not close the window too
# and openbox-yes, openbox-no, openbox-alt-f4, openbox-missing-gl-alt-f4 do the same under
# Debian's openbox, started and stopped here, which frames the window (Wine lets it, for
# quilmarch.exe only) and closes it on Alt+F4. After the boxes every key is pressed once the
# window has the keyboard back: where a window manager gives it, Wine waits for the manager.
# PROGRAM is the built quilmarch.exe, GAME_CHECK the cross-built game_check.exe (the
# judge of tests/app), PLACEMENT the cross-built window_placement.exe (where Windows has put the
# window), GAME_FOLDER the game to copy (examples/game).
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
  if [ -n "${DISPLAY:-}" ]; then
    describe_display >&2 || true
    echo "Wine processes:" >&2
    ps -eo pid,stat,etime,args | grep -iE '[w]ine|\.exe' >&2 || true
  fi
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/harness.sh"
report_unexpected_failures

session=$1
program=$(realpath "$2")
game_check=$(realpath "$3")
placement=$(realpath "$4")
game=$(realpath "$5")

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run through scripts/test-windows" >&2
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quilmarch-wine-e2e.XXXXXX")
program_pid=
# Whether Wine lets a window manager frame quilmarch.exe's windows; unset without one, where
# Wine draws the frames itself (scripts/test-windows).
managed_key='HKCU\Software\Wine\AppDefaults\quilmarch.exe\X11 Driver'
stop() {
  # Only what this script started, by pid.
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$openbox_pid" ]; then
    stop_openbox
    wine reg delete "$managed_key" /v Managed /f >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap stop EXIT

running() { kill -0 "$program_pid" 2>/dev/null; }
ended() { ! running; }

# A Windows path for game_check.exe: through drive Z:, which every prefix maps to /, without
# starting another Wine program; winepath where the prefix has no such drive.
windows_path() {
  if [ "$(readlink "${WINEPREFIX:-$HOME/.wine}/dosdevices/z:")" = / ]; then
    local path=${1//\//\\}
    echo "Z:$path"
  else
    winepath -w "$1"
  fi
}

# judge VERDICT [FIRST_SECOND LAST_SECOND]: the seconds the program may have seeded its run with.
judge() {
  local before_path folder_path
  before_path=$(windows_path "$before") || fail "no Windows path for $before"
  folder_path=$(windows_path "$folder") || fail "no Windows path for $folder"
  wine "$game_check" "$1" "$before_path" "$folder_path" "${@:2}" ||
    fail "the game folder is not as it must be ($*; game_check $before_path $folder_path)"
}

# The whole folder as it was, to the byte, with nothing added (no temporary file left).
untouched() {
  diff -r "$before" "$folder" >&2 || fail "the game folder changed"
}

action=${session#openbox-}
if [ "$action" != "$session" ]; then
  wine reg add "$managed_key" /v Managed /d Y /f >/dev/null
  start_openbox "$scratch"
fi

before="$scratch/before" folder="$scratch/game"
mkdir -p "$before" "$folder"
cp -R "$game/." "$before/"
cp -R "$game/." "$folder/"
# Without the English table a run stops and must leave the folder as it is ("stopped"); the
# run after the boxes, in missing-gl-space-yes, has the table back.
table=ctp2_data/english/gamedata/gl_str.txt stopped="$scratch/stopped"
if [ "${action#missing-gl}" != "$action" ]; then
  mkdir -p "$stopped"
  cp -R "$game/." "$stopped/"
  rm "$stopped/$table"
  mv "$folder/$table" "$scratch/gl_str.txt"
  [ "$action" = missing-gl-space-yes ] || [ "$action" = missing-gl-escape-yes ] || before=$stopped
fi

started=$(date +%s)
(cd "$folder" && exec wine "$program") >"$scratch/program.log" 2>&1 &
program_pid=$!
appeared_or_ended() { box_shown "$title" || ended; }
wait_for 60 appeared_or_ended || fail "the window did not appear within a minute"
if ended; then
  status=0
  wait "$program_pid" || status=$?
  program_pid=
  fail "the program ended, with exit code $status, before its window appeared"
fi
window=$(window_named "$title")
[ -n "$window" ] || fail "the window went as soon as it had appeared"

# Where Windows has put the window: its frame centred in the work area, its client area the
# described one. Without a window manager Wine draws that frame inside the X window; under one
# the X window is the client area, and the manager's own frame goes around it.
placement_known() { placed=$(wine "$placement" 2>"$scratch/placement.log" | tr -d "\r"); }
wait_for 10 placement_known ||
  fail "window_placement found no window: $(cat "$scratch/placement.log")"
read -r left top right bottom client_x client_y client_w client_h \
  area_left area_top area_right area_bottom <<<"$placed"
[ "$client_w $client_h" = "$client_size" ] ||
  fail "the client area is $client_w by $client_h, not $client_size"
outer="$left $top $((right - left)) $((bottom - top))"
area="$area_left $area_top $((area_right - area_left)) $((area_bottom - area_top))"
centred_in "$outer" "$area" || fail "the window $outer is not centred in the work area $area"
read -r x y w h <<<"$(window_geometry "$window")"
if [ -n "$openbox_pid" ]; then
  [ "$w $h" = "$client_size" ] || fail "openbox frames an X window of $w by $h, not $client_size"
  [ "$x $y" = "$client_x $client_y" ] ||
    fail "the X window is at $x,$y, the client area at $client_x,$client_y"
  # Wine tells the program the frame of Windows, not the one openbox draws: only that one can
  # the program centre.
  framing=$(frame_extents "$window" || true)
  echo "quilmarch.exe e2e: $session: Windows frame $outer centred in $area;" \
    "openbox frame (left right top bottom) ${framing:-not reported}"
  wait_for 10 managed_and_focused "$window" ||
    fail "openbox did not activate the window and give it the keyboard"
fi
# The buttons' place in the X window: the client area's offset in it, and theirs in that.
yes_x=$((yes_x + client_x - x)) no_x=$((no_x + client_x - x))
buttons_y=$((buttons_y + client_y - y))

click() {
  xdotool mousemove --window "$window" "$1" "$buttons_y" click 1
}

# The window has the keyboard: Wine has given it the focus, or the window manager has.
window_has_keyboard() {
  if [ -n "$openbox_pid" ]; then
    managed_and_focused "$window"
  else
    has_focus "$window"
  fi
}

# With gl_str.txt missing, after "Yes": the plain message and then the error box, each
# dismissed with Enter (or the key $1); the window stays with the keyboard, and nothing has
# changed.
dismiss_the_boxes() {
  dismiss_the_plain_message "$window" "${1:-Return}"
  xdotool key "${1:-Return}"
  wait_for 10 box_gone '^Error$' || fail "the box '^Error$' stayed after ${1:-Return}"
  running || fail "the program ended at a missing file"
  box_shown "$title" || fail "the window closed at a missing file"
  diff -r "$stopped" "$folder" >&2 || fail "the stopped run changed the game folder"
  wait_for 10 window_has_keyboard ||
    fail "the window did not get the keyboard back after the boxes; it is with $(focus_described)"
}

# A player acts once the window is there to act on: shown, active, with the keyboard.
wait_for 10 window_has_keyboard ||
  fail "the window did not get the keyboard; it is with $(focus_described)"
case "$action" in
yes) click "$yes_x" ;;
no) click "$no_x" ;;
alt-f4)
  close_with_alt_f4 "quilmarch.exe e2e: $session" || fail "the program did not end on Alt+F4"
  ;;
missing-gl)
  click "$yes_x"
  dismiss_the_boxes
  click "$no_x"
  ;;
missing-gl-alt-f4)
  click "$yes_x"
  dismiss_the_boxes
  close_with_alt_f4 "quilmarch.exe e2e: $session" ||
    fail "one Alt+F4 after the boxes did not close the window"
  ;;
missing-gl-tab-no)
  xdotool key space # the window opens with the keyboard on "Yes"
  dismiss_the_boxes
  xdotool key Tab space
  ;;
missing-gl-space-yes)
  click "$yes_x"
  dismiss_the_boxes
  mv "$scratch/gl_str.txt" "$folder/$table"
  xdotool key space
  ;;
escape) xdotool key Escape ;;
missing-gl-escape-yes)
  click "$yes_x"
  dismiss_the_boxes Escape
  mv "$scratch/gl_str.txt" "$folder/$table"
  xdotool key space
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
case "$action" in
yes | missing-gl-space-yes | missing-gl-escape-yes) judge rewritten "$started" "$(date +%s)" ;;
missing-gl*) untouched ;; # game_check judges complete games only
*) judge unchanged ;;
esac
echo "quilmarch.exe e2e: $session: exit code 0, data files as they must be"
