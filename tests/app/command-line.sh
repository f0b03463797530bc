#!/bin/bash
# The program from a terminal, without a display: its help and version, mistakes on the command
# line, a run and a restore with --yes on both data layouts, their lines in the run log, a run
# log that cannot be written and one with a torn last line, refusals and their exit codes.
#   command-line.sh QUILMARCH GAME_CHECK VERSION [wine]
# With wine, both are Windows programs run under Wine from this terminal (the Wine prefix and
# display are scripts/test-windows'): the window needs no display check there, and the texts'
# paths have Windows' separators and line ends, which are read as Linux' here.
set -euo pipefail
quilmarch=$(realpath "$1") game_check=$(realpath "$2") version=$3 runner=${4:-}
scratch=$(mktemp -d)
trap 'chmod -R u+rwX "$scratch"; rm -rf "$scratch"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the program in the folder $1 with the arguments after it; sets rc, out and err.
in_game() {
  local folder=$1
  shift
  rc=0
  (cd "$folder" && $runner "$quilmarch" "$@") >"$scratch/out" 2>"$scratch/err" || rc=$?
  out=$(tr -d '\r' <"$scratch/out" | tr '\\' /) err=$(tr -d '\r' <"$scratch/err" | tr '\\' /)
}
# game_check with its arguments, the folders' paths as its platform spells them.
game_check() {
  local arguments=() argument
  for argument; do
    if [ -n "$runner" ] && [[ $argument == /* ]]; then
      argument="Z:${argument//\//\\}"
    fi
    arguments+=("$argument")
  done
  $runner "$game_check" "${arguments[@]}"
}
expect() { # what, wanted rc
  [ "$rc" = "$2" ] || fail "$1: exit code $rc, not $2 (stdout: '$out', stderr: '$err')"
}
# The folders' game files (the backup aside) are the same to the byte.
same_game() { diff -r -x quilmarch-backup "$1" "$2" >/dev/null; }
last_log_fields() { tail -n 1 "$1/quilmarch-backup/runs.log" | cut -f "$2"; }

game_check sample "$scratch/original" original
game_check sample "$scratch/edition" edition
fresh() { rm -rf "$scratch/g"; cp -a "$scratch/$1" "$scratch/g"; }

# Help and version: stdout, exit 0, nothing else.
fresh original
in_game "$scratch/g" --help
expect "--help" 0
[[ $out == "Usage: quilmarch [--yes] [--seed N]"* && -z $err ]] || fail "--help said '$out' '$err'"
in_game "$scratch/g" --version
expect "--version" 0
[ "$out" = "Quilmarch $version" ] && [ -z "$err" ] || fail "--version said '$out' '$err'"

# Mistakes: the usage on stderr, exit 2, the game untouched.
for typed in "--bogus" "--seed" "--seed x" "--yes --seed 4294967296" "--yes --yes" \
  "--help --yes" "--restore --seed 3" "-y"; do
  # shellcheck disable=SC2086 # the words of the command line
  in_game "$scratch/g" $typed
  expect "quilmarch $typed" 2
  [[ $err == *"Usage: quilmarch"* && -z $out ]] || fail "quilmarch $typed said '$out' '$err'"
done
game_check unchanged "$scratch/original" "$scratch/g" || fail "a mistake changed the game"

# The window without a display: one line, exit 1, instead of Qt's abort. (Windows always has
# its desktop.)
[ -n "$runner" ] || for typed in "" "--seed 5" "--restore"; do
  # shellcheck disable=SC2086
  in_game "$scratch/g" $typed
  expect "quilmarch $typed without a display" 1
  [ "$err" = "Quilmarch needs a desktop to show its window: neither DISPLAY nor WAYLAND_DISPLAY is set (quilmarch --yes runs without one)." ] &&
    [ -z "$out" ] || fail "quilmarch $typed without a display said '$out' '$err'"
done
game_check unchanged "$scratch/original" "$scratch/g" || fail "no display, yet the game changed"

# A run with --yes and a seed, on both layouts: exactly the model's files for that seed, one
# line on stdout with the run's counts, and the run's line in the log; the same seed again on
# a fresh copy gives the same bytes.
seed=1798916000
for layout in original edition; do
  fresh "$layout"
  in_game "$scratch/g" --yes --seed $seed
  expect "--yes on the $layout layout" 0
  game_check rewritten "$scratch/$layout" "$scratch/g" $seed $seed >/dev/null ||
    fail "--yes --seed $seed on the $layout layout is not the run with that seed"
  leaders=$(last_log_fields "$scratch/g" 5) files=$(last_log_fields "$scratch/g" 7)
  [ "$out" = "Quilmarch: ${leaders#leaders=} leaders got new personalities; ${files#files=} files replaced; originals kept in quilmarch-backup" ] &&
    [ -z "$err" ] || fail "--yes on the $layout layout said '$out' '$err'"
  rm -rf "$scratch/again"
  cp -a "$scratch/$layout" "$scratch/again"
  in_game "$scratch/again" --yes --seed $seed
  same_game "$scratch/g" "$scratch/again" && diff -r -x runs.log "$scratch/g" "$scratch/again" ||
    fail "the same seed gave other bytes on the $layout layout"
  [ "$(cut -f 2- "$scratch/g/quilmarch-backup/runs.log")" = \
    "$(cut -f 2- "$scratch/again/quilmarch-backup/runs.log")" ] || fail "the logs differ"

  # The restore: every file of the game as it was before the run, what went back on stdout,
  # and its line in the log.
  in_game "$scratch/g" --yes --restore
  expect "--restore on the $layout layout" 0
  same_game "$scratch/$layout" "$scratch/g" || fail "--restore did not put back the $layout game"
  [[ $out == "Put back civilisation.txt, personalities.txt, ctp2_data/english/gamedata/gl_str.txt"*" from quilmarch-backup: the game has its original files again." && -z $err ]] ||
    fail "--restore said '$out' '$err'"
  [ "$(last_log_fields "$scratch/g" 3-7)" = "restore	seed=-	leaders=-	personalities=-	$files" ] ||
    fail "the restore's line in the log: $(tail -n 1 "$scratch/g/quilmarch-backup/runs.log")"
  in_game "$scratch/g" --yes --restore
  expect "a second --restore" 1
  [[ $err == "Nothing to put back"* && -z $out ]] || fail "a second --restore said '$out' '$err'"
done

# Refusals: exit 1, the box's text on stderr, nothing on stdout, the game untouched.
fresh original
rm "$scratch/g/ctp2_data/default/gamedata/civilisation.txt"
rm -rf "$scratch/missing" && cp -a "$scratch/g" "$scratch/missing"
in_game "$scratch/g" --yes
expect "--yes without civilisation.txt" 1
[[ $err == "File 'civilisation.txt' not found"* && -z $out ]] || fail "a refused run said '$out' '$err'"
game_check unchanged "$scratch/missing" "$scratch/g" || fail "a refused run changed the game"
fresh original
in_game "$scratch/g" --yes --restore
expect "--restore without a backup" 1
[[ $err == "There is no quilmarch-backup folder in '"* ]] || fail "--restore without a backup said '$err'"
game_check unchanged "$scratch/original" "$scratch/g" || fail "--restore without a backup changed the game"
in_game "$scratch/g" --yes --seed 7
rm "$scratch/g/quilmarch-backup/ctp2_data/default/gamedata/civilisation.txt"
rm -rf "$scratch/run" && cp -a "$scratch/g" "$scratch/run"
in_game "$scratch/g" --yes --restore
expect "--restore without the copy of civilisation.txt" 1
[[ $err == *"no copy of 'ctp2_data/default/gamedata/civilisation.txt'"*"from the game's CD"* ]] ||
  fail "the refused restore said '$err'"
diff -r "$scratch/run" "$scratch/g" >/dev/null || fail "a refused restore changed something"

# A run log that cannot be written stops nothing: the run is done, the trouble on stderr.
fresh original
mkdir -p "$scratch/g/quilmarch-backup/runs.log"
in_game "$scratch/g" --yes --seed 8
expect "--yes with a run log that cannot be written" 0
[[ $out == "Quilmarch: "*" leaders got new personalities; 6 files replaced; originals kept in quilmarch-backup" ]] ||
  fail "with a run log that cannot be written, stdout: '$out'"
[[ $err == "Quilmarch: the run log 'quilmarch-backup/runs.log' could not be written"* ]] ||
  fail "with a run log that cannot be written, stderr: '$err'"
rmdir "$scratch/g/quilmarch-backup/runs.log"
judged=$(game_check rewritten "$scratch/original" "$scratch/g" 8 8 2>&1 || true)
[ "$(echo "$judged" | tr -d '\r')" = "game_check: no run log: quilmarch-backup/runs.log" ] ||
  fail "with a run log that cannot be written, the run is not the one with seed 8: $judged"

# A torn last line stays, given its line end, and the next run's line follows it.
fresh edition
in_game "$scratch/g" --yes --seed 9
printf '2027-01-02T1' >>"$scratch/g/quilmarch-backup/runs.log"
rm -rf "$scratch/torn" && cp -a "$scratch/g" "$scratch/torn"
in_game "$scratch/g" --yes --seed 10
expect "--yes after a torn log line" 0
game_check rewritten "$scratch/torn" "$scratch/g" 10 10 >/dev/null ||
  fail "after a torn log line: $(game_check rewritten "$scratch/torn" "$scratch/g" 10 10 2>&1)"

[ "$failures" = 0 ] || exit 1
echo "command-line: every case as it must be"
