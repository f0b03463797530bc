#!/bin/sh
# The undo that the Debian package's README and the project's README give, run as a player
# would in a game folder whose backup holds ctp2_data and Scenarios, and in one whose backup
# holds ctp2_data only: it must succeed and bring back every kept file, and touch nothing else.
set -eu
source_dir=$1
command=$(sed -n 's/^  \(cp .*quilmarch-backup.*\)$/\1/p' "$source_dir/packaging/README-debian.in")
[ -n "$command" ] || { echo "FAIL: README-debian.in gives no cp command to undo"; exit 1; }
grep -qF "\`$command\`" "$source_dir/README.md" ||
  { echo "FAIL: README.md does not give the undo of README-debian.in: $command"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
for kept in "ctp2_data Scenarios" "ctp2_data"; do
  game=$scratch/$(echo "$kept" | tr ' ' '-')
  mkdir -p "$game/ctp2_data/default/gamedata" "$game/Scenarios/A/scen0000/english/gamedata"
  echo changed >"$game/ctp2_data/default/gamedata/civilisation.txt"
  echo changed >"$game/Scenarios/A/scen0000/english/gamedata/gl_str.txt"
  echo own >"$game/ctp2_data/default/gamedata/other.txt"
  mkdir -p "$game/quilmarch-backup/ctp2_data/default/gamedata"
  : >"$game/quilmarch-backup/~lock"
  echo original >"$game/quilmarch-backup/ctp2_data/default/gamedata/civilisation.txt"
  expected_table=changed
  case $kept in *Scenarios*)
    mkdir -p "$game/quilmarch-backup/Scenarios/A/scen0000/english/gamedata"
    echo original >"$game/quilmarch-backup/Scenarios/A/scen0000/english/gamedata/gl_str.txt"
    expected_table=original ;;
  esac
  if ! output=$(cd "$game" && sh -c "$command" 2>&1); then
    echo "FAIL: with $kept in the backup, '$command' failed: $output"
    failures=$((failures + 1))
    continue
  fi
  civ=$(cat "$game/ctp2_data/default/gamedata/civilisation.txt")
  table=$(cat "$game/Scenarios/A/scen0000/english/gamedata/gl_str.txt")
  other=$(cat "$game/ctp2_data/default/gamedata/other.txt")
  if [ "$civ" != original ] || [ "$table" != "$expected_table" ] || [ "$other" != own ] ||
    [ -e "$game/~lock" ]; then
    echo "FAIL: with $kept in the backup: civilisation.txt '$civ', the scenario's table" \
      "'$table' (expected '$expected_table'), other.txt '$other'; ~lock in the game folder:" \
      "$([ -e "$game/~lock" ] && echo yes || echo no)"
    failures=$((failures + 1))
  fi
done
echo "$((2 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
