#!/usr/bin/env bash
# Answers a file chooser and the message that follows it as a person at the
# keyboard does, while the test's process waits inside them: types FILE into
# the chooser titled "Open", then presses Return in the first new window
# titled "Lumivox" (the message). Writes "chosen", "answered" or "failed: ..."
# lines to LOG, so that the test can wait on them.
set -u
file=$1 log=$2
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
fail() {
  echo "failed: $*" >>"$log"
  exit 1
}
# Polls until the command prints something, for about ten seconds.
wait_for() {
  local out
  for _ in $(seq 100); do
    out=$("$@")
    [ -n "$out" ] && { echo "$out" | head -1; return 0; }
    sleep 0.1
  done
  return 1
}
# Gives window $1 the keyboard (the display has no window manager to do it).
focus() {
  for _ in $(seq 20); do
    xdotool windowfocus "$1" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
}
gone() { [ -z "$(visible "$1")" ] && echo gone; }
new_box() { visible '^Lumivox$' | grep -vxF -e "$before" || true; }

before=$(visible '^Lumivox$')
[ -n "$before" ] || fail "no window of the program is showing"
chooser=$(wait_for visible '^Open$') || fail "no file chooser showed"
# The chooser may take the keys a moment after it shows: type again until it goes.
for _ in $(seq 5); do
  [ -n "$(visible '^Open$')" ] || break
  focus "$chooser"
  xdotool key --clearmodifiers ctrl+l
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$file"
  xdotool key Return
  wait_for gone '^Open$' >/dev/null || true
done
[ -z "$(visible '^Open$')" ] || fail "the chooser did not take $file"
echo chosen >>"$log"
box=$(wait_for new_box) || fail "no message followed the chooser"
for _ in $(seq 5); do
  [ -n "$(visible '^Lumivox$' | grep -xF "$box")" ] || break
  focus "$box"
  xdotool key --clearmodifiers Return
  for _ in $(seq 20); do
    [ -n "$(visible '^Lumivox$' | grep -xF "$box")" ] || break
    sleep 0.1
  done
done
[ -z "$(visible '^Lumivox$' | grep -xF "$box")" ] || fail "Return did not close the message"
echo answered >>"$log"
