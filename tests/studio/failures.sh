#!/usr/bin/env bash
# Every failing step of a studio script fails the whole run with a non-zero
# exit, so that the checks built on scripted sessions can fail; a script that
# succeeds exits 0.
set -uo pipefail
studio=$1 module=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/site" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/site/js"

failures=0
# run NAME WANT SCRIPT: WANT is "ok" or "fails".
run() {
  local name=$1 want=$2
  printf '%b\n' "$3" >"$work/script.txt"
  "$studio" --module "$module" --script "$work/script.txt" >"$work/log" 2>&1
  local code=$?
  if { [ "$want" = ok ] && [ "$code" -eq 0 ]; } || { [ "$want" = fails ] && [ "$code" -ne 0 ]; }; then
    echo "ok: $name (exit $code)"
  else
    echo "FAIL: $name exited $code"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}

run "a script whose steps all succeed" ok 'insert\nexpect-players 1\nquit'
run "an unknown player" fails 'insert\nproperties nosuch\nquit'
run "an unmet expect-players" fails 'insert\nexpect-players 3\nquit'
# 5138 is the playlist mode list (IDC_PLAYLIST_MODE in dialogs/control_ids.h).
run "a sheet choose index out of range" fails 'insert\nproperties lumivox1\nsheet page 1\nsheet choose 5138 99\nsheet ok\nquit'
run "a publish whose files do not land" fails "insert\npublish $work/site\nquit"
if [ -n "$(ls -A "$work/elsewhere")" ]; then
  echo "FAIL: the publish wrote through the link to $work/elsewhere"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
