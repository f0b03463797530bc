# Sourced by the end-to-end scripts, which define fail MESSAGE (report and exit non-zero).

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
  trap 'unexpected_status=$?; fail "line $LINENO: \`$BASH_COMMAND\` exited with $unexpected_status"' ERR
}

# The first visible window whose title matches the pattern $1, or nothing. A window that comes or
# goes during the search makes xdotool fail: that counts as not found yet.
window_named() {
  { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -n 1
}

