# Sourced by the end-to-end scripts, which define fail MESSAGE (report and exit non-zero).

# The program's window: its title, and where to click "Yes" and "No" (x for each, one y). The
# window's fixed description places "Yes" at 184,400 and "No" at 272,400, 75 by 25, in a client
# area of 546 by 436; the backend keeps these pixels on a screen of 96 dots per inch.
title='^Quilmarch for "Call To Power II"$'
yes_x=221 no_x=309 buttons_y=412
client_size="546 436"

# Waits until the command succeeds, at most $1 seconds. Never a fixed sleep.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Under set -e a failing command ends the script; this makes it say which one first, with its
# line, through fail, so that no script ends without a word. Commands whose failure the script
# handles (in if, until, && or ||) are not reported. Call once, after set -euo pipefail.
report_unexpected_failures() {
  set -E
  trap 'unexpected_failure $? "$LINENO" "$BASH_COMMAND"' ERR
}
unexpected_failure() { fail "line $2: \`$3\` exited with $1"; }

# The first visible window whose title matches the pattern $1, or nothing. A window that comes or
# goes during the search (a message box, say) makes xdotool fail with an X error, which says
# nothing about the window searched for: the search is made again. What xdotool said last goes
# to $scratch/xdotool.log, for describe_display.
window_named() {
  local log=${scratch:-/tmp}/xdotool.log found attempt
  for attempt in 1 2 3 4 5; do
    if found=$(xdotool search --onlyvisible --name "$1" 2>"$log"); then
      echo "${found%%$'\n'*}"
      return 0
    fi
    grep -q 'X Error' "$log" || return 0 # no such window
  done
}

# X window geometry, as "X Y WIDTH HEIGHT" on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
    END { if (w == "") exit 1; print x, y, w, h }'
}

# The work area of the desktop as "X Y WIDTH HEIGHT": the window manager's, or else the screen.
work_area() {
  local area
  area=$(xprop -root -notype _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA = //p')
  if [ -n "$area" ]; then
    echo "$area" | tr -d ',' | awk '{ print $1, $2, $3, $4 }'
  else
    xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print 0, 0, w, h }'
  fi
}

# The frame that the window manager has put around the window $1, as "LEFT RIGHT TOP BOTTOM";
# nothing while it has not said.
frame_extents() {
  xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/^_NET_FRAME_EXTENTS = //p' | tr -d ','
}

# Succeeds when the rectangle "X Y WIDTH HEIGHT" ($1) stands centred, within a pixel, in the
# rectangle $2.
centred_in() {
  local x y w h ax ay aw ah
  read -r x y w h <<<"$1"
  read -r ax ay aw ah <<<"$2"
  local dx=$((2 * (x - ax) + w - aw)) dy=$((2 * (y - ay) + h - ah))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

# Openbox, Debian's, as the window manager of $DISPLAY, with its own default settings (none of
# the user's), until stop_openbox. $1 is a scratch folder for it. It writes down what it does
# with the focus, for a failure report (openbox_focus_log).
openbox_pid=''
openbox_log=
start_openbox() {
  mkdir -p "$1/openbox-config"
  openbox_log=$1/openbox.log
  XDG_CONFIG_HOME="$1/openbox-config" openbox --sm-disable --debug-focus >"$openbox_log" 2>&1 &
  openbox_pid=$!
  wait_for 30 openbox_manages ||
    fail "openbox did not take over the display; its output: $(cat "$openbox_log")"
}
openbox_manages() {
  kill -0 "$openbox_pid" 2>/dev/null || return 1
  local check
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
  [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}
stop_openbox() {
  if [ -n "$openbox_pid" ]; then
    # A stopped one (a test pauses it) would not take the TERM before it goes on.
    kill -CONT "$openbox_pid" 2>/dev/null || true
    kill "$openbox_pid" 2>/dev/null || true
    wait "$openbox_pid" 2>/dev/null || true
    openbox_pid=
  fi
}

# Whether the keyboard's focus is in the window $1 (a number, as xdotool gives it).
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Under a window manager: whether it has made the window $1 the active one and given it the
# keyboard, so that clicks and keys reach it and its key bindings act on it. Window numbers
# come again in the next session's program, so the active window alone can be a stale one.
managed_and_focused() { is_active "$1" && has_focus "$1"; }

# The window that the window manager says is active, as a number.
active_window() {
  xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | awk '{ print $NF }'
}
is_active() {
  local active
  active=$(active_window)
  [[ "$active" =~ ^0x[0-9a-fA-F]+$ ]] && [ "$((active))" -eq "$(($1))" ]
}

# What is on the display, for a failure report: the top-level windows with their names and
# places, and who manages them.
describe_display() {
  echo "windows on $DISPLAY:"
  xwininfo -root -children 2>&1 | sed -n 's/^ \{5\}/  /p' | head -n 40
  local check manager=none
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
  if [ -n "$check" ]; then
    manager=$(xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null || echo "none (a stale $check)")
  fi
  echo "window manager: $manager"
  if [ -s "${scratch:-/tmp}/xdotool.log" ]; then
    echo "the last window search said: $(cat "${scratch:-/tmp}/xdotool.log")"
  fi
}

# An Xvfb of the script's own, screen $2 (WIDTHxHEIGHTxDEPTH), as $DISPLAY until stop_xvfb; $1 is
# a scratch folder for its output. Other sessions on the machine may run X servers whose
# processes this one cannot see, and Xvfb takes a lock whose owner it cannot see for a stale one:
# so the display is a random one far above those that "Xvfb -displayfd" picks, and it is ours
# only once its lock names our server. Without -noreset the server starts anew whenever its last
# client has gone, and drops a client that connects just then: the program, started right
# after the check that the server is up, or openbox, right after a session's program.
xvfb_pid=
start_xvfb() {
  local attempt number
  for attempt in $(seq 20); do
    number=$((200 + RANDOM % 800))
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then
      continue
    fi
    Xvfb ":$number" -screen 0 "$2" -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if wait_for 30 xvfb_ready "$number"; then
      export DISPLAY=":$number"
      return 0
    fi
    stop_xvfb
  done
  fail "no X server could be started; the last one said: $(cat "$1/xvfb.log")"
}
xvfb_ready() {
  kill -0 "$xvfb_pid" 2>/dev/null || return 1
  xvfb_owns "$1" && xprop -display ":$1" -root >/dev/null 2>&1
}
xvfb_owns() { [ "$({ tr -d ' \n' <"/tmp/.X$1-lock"; } 2>/dev/null)" = "$xvfb_pid" ]; }
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
# For failure reports: whether the script's X server still runs and still owns its display.
describe_xvfb() {
  local number=${DISPLAY#:}
  if [ -z "$xvfb_pid" ]; then
    return 0
  elif ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "the X server of $DISPLAY has ended"
  elif ! xvfb_owns "$number"; then
    echo "another X server has taken $DISPLAY"
  fi
}

# The last of what openbox wrote down about the focus, for a failure report.
openbox_focus_log() {
  [ -n "$openbox_log" ] && [ -s "$openbox_log" ] || return 0
  echo "openbox on the focus, last:"
  grep -F '(FOCUS)' "$openbox_log" | tail -n 25 | sed 's/^Openbox-Debug: (FOCUS) /  /'
}

# Presses Alt+F4 once, which closes the window with the keyboard's focus (by the window manager's
# key binding, or by Wine's own without one), and waits up to ten seconds for the program to end
# (the script's ended). A program still running then has not had the press: says where the
# keyboard was and what the window manager did, and fails.
close_with_alt_f4() {
  xdotool key alt+F4
  wait_for 10 ended && return 0
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null || true)
  echo "$1: the program did not end on Alt+F4 within ten seconds (focus $focus, active" \
    "window $(active_window))" >&2
  openbox_focus_log >&2
  return 1
}

# Whether a window titled $1 shows (box_shown), or none does (box_gone).
box_shown() { [ -n "$(window_named "$1")" ]; }
box_gone() { [ -z "$(window_named "$1")" ]; }

# Where the keyboard's focus is, for a failure report: the window and its name.
focus_described() {
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) || {
    echo "no window"
    return 0
  }
  echo "window $focus ($(xdotool getwindowname "$focus" 2>/dev/null || echo "no name"))"
}

# Waits for the box titled $1 and for it to have the keyboard: a player sees it and can answer.
# With $2, a window of the same program: the keyboard may be there too, for a program under
# Wine without a window manager. Wine hands every key it gets to the control that has the
# keyboard in Windows' terms, the box's OK button, whichever of its windows the display gave the
# key to; and it asks the display for the focus with times of its own, which the display at
# times refuses for a new box, so that the focus stays with the window it owns.
box_has_keyboard() {
  local box
  wait_for 30 box_shown "$1" || fail "no box '$1'"
  box=$(window_named "$1")
  [ -n "$box" ] || fail "the box '$1' went as soon as it had appeared"
  wait_for 10 box_or_owner_focused "$box" "${2:-}" ||
    fail "the box '$1' ($box) did not get the keyboard; it is with $(focus_described)"
}

box_or_owner_focused() { has_focus "$1" || { [ -n "$2" ] && has_focus "$2"; }; }

# With gl_str.txt missing, "Yes" shows a plain message under the program's name first, and the
# error box only once it is dismissed. This dismisses the plain message with Enter (or the key
# $2) and returns once the error box has the keyboard, for the script to press a key there. $1
# as $2 of box_has_keyboard.
dismiss_the_plain_message() {
  box_has_keyboard '^quilmarch$' "${1:-}"
  box_shown '^Error$' && fail "the error box came before the plain message was dismissed"
  xdotool key "${2:-Return}"
  wait_for 10 box_gone '^quilmarch$' || fail "the plain message stayed after ${2:-Return}"
  box_has_keyboard '^Error$' "${1:-}"
}
