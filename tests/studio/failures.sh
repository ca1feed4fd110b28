#!/usr/bin/env bash
# Every failing step of a studio script fails the whole run with a non-zero
# exit, so that the checks built on scripted sessions can fail; a script that
# succeeds exits 0. No message of a scripted session waits for a person: it
# goes to standard error and fails the run.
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
# The recent list of these runs is their own.
export XDG_CONFIG_HOME=$work/config
# run NAME WANT SCRIPT [ARG...]: WANT is "ok" or "fails"; the ARGs follow the
# script on the command line. A run that waits for a person (a message box
# nobody answers) is stopped and counts as a failure.
run() {
  local name=$1 want=$2
  printf '%b\n' "$3" >"$work/script.txt"
  shift 3
  timeout 60 "$studio" --module "$module" --script "$work/script.txt" "$@" >"$work/log" 2>&1
  local code=$?
  if [ "$code" -eq 124 ]; then
    echo "FAIL: $name waited until it was stopped"
    cat "$work/log"
    failures=$((failures + 1))
    return
  fi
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
# until repeats its check up to its deadline, then fails with the check's words; it takes only checks.
run "an until whose check comes true" ok 'insert\nuntil 2000 expect-players 1\nexpect-tracks lumivox1 5\nquit'
run "an until whose check never holds" fails 'insert\nuntil 300 expect-players 3\nquit'
expect_told "expected 3 players, found 1"
run "an until around a step that is no check" fails 'until 300 insert\nquit'
expect_told "until takes an expect- check, not insert"
run "an unmet expect-tracks" fails 'insert\nexpect-tracks lumivox1 2\nquit'
expect_told "lumivox1 holds 5 tracks, not 2"
# 5138 is the playlist mode list (IDC_PLAYLIST_MODE in dialogs/control_ids.h).
run "a sheet choose index out of range" fails 'insert\nproperties lumivox1\nsheet page 1\nsheet choose 5138 99\nsheet ok\nquit'
run "a publish whose files do not land" fails "insert\npublish $work/site\nquit"
if [ -n "$(ls -A "$work/elsewhere")" ]; then
  echo "FAIL: the publish wrote through the link to $work/elsewhere"
  failures=$((failures + 1))
fi
# In a scripted session no message waits for a person: it goes to stderr
# and the run fails.
# expect_told TEXT: the last run wrote TEXT to its output.
expect_told() {
  if ! grep -qF "$1" "$work/log"; then
    echo "FAIL: the run did not say '$1'"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}
run "a script that saves a project" ok "insert\nsave $work/good.lvxp\nquit"
head -c 300 "$work/good.lvxp" >"$work/damaged.lvxp"
run "a damaged project on the command line" fails 'expect-players 1\nquit' "$work/damaged.lvxp"
expect_told "damaged.lvxp is truncated"
# An error says first what failed, then why and what to do.
expect_told "lumivox-studio: The project was not opened: "
run "the same project opened by a step" fails "open $work/damaged.lvxp\nquit"
expect_told "damaged.lvxp is truncated"
# good.lvxp is first in the recent list; once it is gone, opening it is refused.
rm "$work/good.lvxp"
run "a recent project that no longer exists" fails 'menu File > Open Recent > 1\nexpect-players 0\nquit'
expect_told "good.lvxp no longer exists"
expect_told "lumivox-studio: The project is not there any more: "
expect_told "Open it from where it is now with File › Open."
# The element's own message: 5108 is the stack width (IDC_STACK_WIDTH), which
# refuses text that is no integer.
run "a value the element's sheet refuses" fails 'insert\nproperties lumivox1\nsheet page 1\nsheet set 5108 12x\nsheet ok\nquit'
expect_told "Please enter an integer."
[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
