#!/usr/bin/env bash
# End-to-end test of the real program under a virtual X display of its own: starts it in a
# scratch copy of a game folder, clicks "Yes" with xdotool (in further copies "No", and the
# frame's close button), waits for it to exit, and checks exit code 0 and what became of the
# three data files. First without a window manager, then under openbox, where the framed window
# must also stand centred on the desktop, and Alt+F4 closes it as "No" does. In the copies
# without gl_str.txt the run stops with two boxes, each dismissed with Enter, and then the
# keyboard must work in the window at once: Tab moves to "No" and Space presses it, Space on
# "Yes" runs again, and one Alt+F4 closes the window. Escape is "No", and an Escape that
# dismisses a box leaves the window open.
#
#   tests/e2e/window.sh BUILD GAME_FOLDER
#
# BUILD is a build folder of the program (build/linux-debug), GAME_FOLDER the game to copy
# (examples/game). Every wait has a deadline; nothing sleeps for a fixed time. Any failure says
# what failed.
set -euo pipefail

fail() {
  echo "window e2e: FAIL: $*" >&2
  if [ -n "${xvfb_pid:-}" ]; then
    describe_xvfb >&2
    describe_display >&2 || true
  fi
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
report_unexpected_failures

build=$(realpath "$1")
program=$build/quilmarch
game_check=$build/tests/app/game_check
frame_close=$build/tests/e2e/frame_close
game=$(realpath "$2")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quilmarch-e2e.XXXXXX")
program_pid=
stop() {
  # Only what this script started, by pid.
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  stop_openbox
  stop_xvfb
  rm -rf "$scratch"
}
trap stop EXIT

start_xvfb "$scratch" 1024x768x24
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_FONT_DPI

running() { kill -0 "$program_pid" 2>/dev/null; }
ended() { ! running; }
shown() { [ -n "$(window_named "$title")" ]; }
appeared_or_ended() { shown || ended; }

# Under a window manager: the frame it reports around the window, as "X Y WIDTH HEIGHT".
framed() {
  local extents left right top bottom x y w h
  extents=$(frame_extents "$1")
  [ -n "$extents" ] || return 1
  read -r left right top bottom <<<"$extents"
  read -r x y w h <<<"$(window_geometry "$1")"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
frame_centred() {
  local frame
  frame=$(framed "$1") && centred_in "$frame" "$(work_area)"
}

# For a session (its window, name, folder and stopped): a click on the window's buttons at x $1;
# and, after the error box of a missing gl_str.txt was dismissed with Enter, that it went, that
# the window stayed, and that the run changed nothing.
click_at() { xdotool mousemove --window "$window" "$1" "$buttons_y" click 1; }
last_box_dismissed() {
  wait_for 10 box_gone '^Error$' || fail "$name: the error box stayed after its key"
  running || fail "$name: the program ended at a missing file"
  "$game_check" unchanged "$stopped" "$folder" || fail "$name: the stopped run changed files"
}

# One player's session: start the program in a fresh copy of the game, act on its window, wait
# for the program to end, and judge the folder. The actions: click at x; "frame": close it as a
# window manager does; "alt-f4": press Alt+F4 for the window manager; and, in a game without
# gl_str.txt, "boxes-tab-no": Space on "Yes", the two boxes, then Tab and Space; "boxes-space-yes":
# click "Yes", the two boxes, put gl_str.txt back and press Space; "boxes-alt-f4": click "Yes",
# the two boxes, then one Alt+F4, pressed while the window manager is stopped; "escape": press
# Escape; "boxes-escape-yes": click "Yes", the two boxes each dismissed with Escape, which must
# not close the window too, put gl_str.txt back and press Space; "root-refused": root's run on
# nobody's folder, whose personalities.txt nobody may write but not read (root could): the box
# comes from a run that has become nobody, after its lock, goes on Enter, and "No" ends it.
session() {
  local name=$1 action=$2 verdict=$3
  local before="$scratch/$name/before" folder="$scratch/$name/game"
  mkdir -p "$before" "$folder"
  cp -R "$game/." "$before/"
  cp -R "$game/." "$folder/"
  # Without the English table: a run stops at it and must leave the folder as it is (stopped);
  # the one after it, in boxes-space-yes, has it back.
  local table=ctp2_data/english/gamedata/gl_str.txt stopped="$scratch/$name/stopped"
  if [ "${action#boxes-}" != "$action" ]; then
    mkdir -p "$stopped"
    cp -R "$game/." "$stopped/"
    rm "$stopped/$table"
    mv "$folder/$table" "$scratch/$name/gl_str.txt"
    [ "$action" = boxes-space-yes ] || [ "$action" = boxes-escape-yes ] || before=$stopped
  fi
  if [ "$action" = root-refused ]; then
    chown -R nobody: "$folder"
    chmod 200 "$folder/ctp2_data/default/aidata/personalities.txt"
  fi

  # The run seeds from the clock's seconds: the judge tries every second the program lived.
  local started
  started=$(date +%s)
  (cd "$folder" && exec "$program") >"$scratch/$name.log" 2>&1 &
  program_pid=$!
  wait_for 30 appeared_or_ended || fail "$name: the window did not appear within 30 seconds"
  if ended; then
    local status=0
    wait "$program_pid" || status=$?
    program_pid=
    fail "$name: the program ended, with exit code $status, before its window appeared;" \
      "output: $(cat "$scratch/$name.log")"
  fi
  local window
  window=$(window_named "$title")
  [ -n "$window" ] || fail "$name: the window went as soon as it had appeared"
  # The program carries its icon: the backend hands it to the window.
  xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (' || fail "$name: the window has no icon"
  local geometry
  geometry=$(window_geometry "$window") || fail "$name: the window has no geometry"
  [ "${geometry#* * }" = "$client_size" ] ||
    fail "$name: the client area is ${geometry#* * }, not $client_size"
  if [ -n "$openbox_pid" ]; then
    wait_for 10 frame_centred "$window" ||
      fail "$name: the frame $(framed "$window" || echo "(none reported)") is not centred" \
        "in the work area $(work_area)"
    echo "window e2e: $name: frame $(framed "$window") centred in $(work_area)"
    wait_for 10 managed_and_focused "$window" ||
      fail "$name: openbox did not activate the window and give it the keyboard"
  else
    wait_for 10 has_focus "$window" || fail "$name: the window did not get the keyboard"
  fi
  case "$action" in
  frame) "$frame_close" "$window" ;;
  alt-f4)
    close_with_alt_f4 "window e2e: $name" || fail "$name: the program did not end on Alt+F4"
    ;;
  boxes-tab-no)
    xdotool key space # the window opens with the keyboard on "Yes"
    dismiss_the_plain_message
    xdotool key Return
    last_box_dismissed
    xdotool key Tab space
    ;;
  boxes-space-yes)
    click_at "$yes_x"
    dismiss_the_plain_message
    xdotool key Return
    last_box_dismissed
    mv "$scratch/$name/gl_str.txt" "$folder/$table"
    xdotool key space
    ;;
  escape) xdotool key Escape ;;
  boxes-escape-yes)
    click_at "$yes_x"
    dismiss_the_plain_message "" Escape
    xdotool key Escape
    last_box_dismissed
    mv "$scratch/$name/gl_str.txt" "$folder/$table"
    xdotool key space
    ;;
  boxes-alt-f4)
    click_at "$yes_x"
    dismiss_the_plain_message
    # A window manager slower than the player, as on a busy machine: stopped while the last box
    # is dismissed and Alt+F4 pressed, it acts on the press only afterwards, and must then find
    # the window with the keyboard, given back by the program as the box went.
    kill -STOP "$openbox_pid"
    xdotool key Return
    last_box_dismissed
    # Once xdotool has asked the display where the pointer is, the display has had the press.
    xdotool key alt+F4 getmouselocation >/dev/null
    kill -CONT "$openbox_pid"
    wait_for 10 ended || {
      openbox_focus_log >&2
      fail "$name: one Alt+F4 after the boxes did not close the window within ten seconds"
    }
    ;;
  root-refused)
    click_at "$yes_x"
    box_has_keyboard '^Error$'
    xdotool key Return
    wait_for 10 box_gone '^Error$' || fail "$name: the error box stayed after Enter"
    running || fail "$name: the program ended at a file nobody may not read"
    # The lock was taken before the refused file was read, and by nobody.
    [ "$(stat -c %U "$folder/quilmarch-backup/~lock" 2>/dev/null)" = nobody ] ||
      fail "$name: the run did not take its lock as nobody"
    click_at "$no_x"
    ;;
  *) click_at "$action" ;;
  esac

  wait_for 60 ended || fail "$name: the program did not end after the $action"
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq 0 ] || fail "$name: exit code $status; output: $(cat "$scratch/$name.log")"
  local seconds=()
  [ "$verdict" = rewritten ] && seconds=("$started" "$(date +%s)")
  "$game_check" "$verdict" "$before" "$folder" "${seconds[@]}" ||
    fail "$name: the game folder is not as it must be"
  echo "window e2e: $name: exit code 0, data files $verdict"
}

# Without a window manager: the program's own placement, and the close message that a window
# manager would send from its frame.
session yes "$yes_x" rewritten
session no "$no_x" unchanged
session frame frame unchanged
session boxes-tab-no boxes-tab-no unchanged
session boxes-space-yes boxes-space-yes rewritten
session escape escape unchanged
session boxes-escape-yes boxes-escape-yes rewritten
# Root (as CI is) gives up its rights to the game folder's owner before the run touches it.
if [ "$(id -u)" -eq 0 ]; then
  session root-refused root-refused unchanged
else
  echo "window e2e: root-refused: left out, it takes root"
fi

# Under openbox, which frames the window and closes it on Alt+F4.
start_openbox "$scratch"
session openbox-yes "$yes_x" rewritten
session openbox-no "$no_x" unchanged
session openbox-alt-f4 alt-f4 unchanged
session openbox-escape escape unchanged
session openbox-boxes-tab-no boxes-tab-no unchanged
session openbox-boxes-alt-f4 boxes-alt-f4 unchanged
stop_openbox
