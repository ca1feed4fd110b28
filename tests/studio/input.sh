#!/usr/bin/env bash
# lumivox-studio under real input: keys and pointer events from xdotool reach
# it through the display as a person's would (menu accelerators, mnemonics,
# the canvas's click, drag and arrow keys, the unsaved-changes prompt, the
# desktop's file dialog of Save As). What it did is read back from its window
# title ("• " in front marks unsaved changes), from the projects it saves and from the
# manual it asks the desktop to open. Runs on a display of its own (see
# CMakeLists.txt): the keys go to whatever has the focus.
# LUMIVOX_STUDIO_SHOTS=DIR keeps the screenshots of the open menus.
set -euo pipefail
studio=$1 host=$2 module=$3
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"; exit 77
fi
command -v xdotool >/dev/null || { echo "needs xdotool"; exit 77; }
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
shots=${LUMIVOX_STUDIO_SHOTS:-$work}
mkdir -p "$shots"
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened.txt"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config"

site=$work/site.lvxp
"$host" --module "$module" project-new "$site" --players 1 >/dev/null
# GTK's file dialog keeps its settings with dconf, which has no bus here.
export GSETTINGS_BACKEND=memory
"$studio" --module "$module" --no-browser "$site" >"$work/studio.log" 2>&1 &
pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --class lumivox-studio | head -1) ||
  { cat "$work/studio.log"; fail "the studio's window never showed"; }

title() { xdotool getwindowname "$win" 2>/dev/null || true; }
# Waits until the title does (or does not) start with the unsaved mark.
until_title() {
  local want=$1
  for _ in $(seq 100); do
    case "$want:$(title)" in
      "dirty:• "*) return 0 ;;
      "clean:• "*) ;;
      clean:*) return 0 ;;
    esac
    sleep 0.1
  done
  fail "expected a $want document after '$2'; the title is '$(title)'"
}
# The keys go into the display's queue in order and the studio takes them in order: what they
# did is waited for where it shows (the title, a dialog, a menu, a file).
key() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}
# The studio's open menus: popups of its own, named after the program (the main window carries
# the project's name, dialogs their titles).
menus() { xdotool search --onlyvisible --pid "$pid" --name '^lumivox-studio$' 2>/dev/null | grep -vx "$win" | grep -c . || true; }
# Waits until $1 menus are open (0: all closed).
until_menus() {
  for _ in $(seq 50); do
    [ "$(menus)" -eq "$1" ] && return 0
    sleep 0.1
  done
  fail "expected $1 open menus after '$2', found $(menus)"
}
players() { "$host" --module "$module" project-list "$site" | grep -c '^lumivox' || true; }
saved_players() {
  key ctrl+s
  until_title clean "Ctrl+S"
  [ "$(players)" = "$1" ] || fail "the saved project has $(players) players, not $1"
}

until_title clean "opening $site"
# Insert, undo back to the saved state, redo with both keys.
key ctrl+i
until_title dirty "Ctrl+I"
key ctrl+z
until_title clean "Ctrl+Z after Ctrl+I"
key ctrl+shift+z
until_title dirty "Ctrl+Shift+Z"
key ctrl+z
until_title clean "Ctrl+Z"
key ctrl+y
until_title dirty "Ctrl+Y"
saved_players 2

# The pointer: a click selects the first player (at 40,40 on the page, 960
# pixels wide), the arrow keys nudge it, a drag moves it; each is undone.
# Menu bar and toolbar stand above the canvas: search down the first
# player's column for the spot where a click selects it (the title keeps
# clean, the Delete menu item becomes possible: Del then dirties it).
clicked=
for y in 150 180 210 240 270; do
  xdotool mousemove --window "$win" 520 "$y" click 1
  key Right
  # A click that missed leaves the title clean: only the deadline tells a miss.
  for _ in $(seq 10); do
    case "$(title)" in "• "*) clicked=$y; break 2 ;; esac
    sleep 0.1
  done
done
[ -n "$clicked" ] || fail "no click on the canvas selected a player"
key Right Right
key ctrl+z ctrl+z
until_title dirty "two of three undos of a nudge"
key ctrl+z
until_title clean "undoing three nudges"
# One event at a time: the toolkit must see the press before the motion. Paced, not waited on:
# the canvas shows nothing of a drag until it ends, and a toolkit merges motions that come at once.
# The press is a few pixels from the click that selected: the toolkit would take a second press
# on the same spot so soon for a double click, which opens the sheet.
xdotool mousemove --window "$win" 530 $((clicked + 8)) mousedown 1
sleep 0.2
xdotool mousemove --window "$win" 590 $((clicked + 28))
sleep 0.2
xdotool mousemove --window "$win" 650 $((clicked + 48))
sleep 0.2
xdotool mouseup 1
until_title dirty "a drag"
key ctrl+z
until_title clean "undoing a drag"
key Delete
until_title dirty "Delete"
saved_players 1
key ctrl+z
until_title dirty "undoing Delete"
saved_players 2

# The menus by their mnemonics, as a keyboard user opens them.
for m in f:file e:edit h:help; do
  key "alt+${m%%:*}"
  until_menus 1 "alt+${m%%:*}"
  import -window root "$shots/studio-menu-${m#*:}.png"
  key Escape
  until_menus 0 "Escape in a menu"
done
key F1
for _ in $(seq 30); do [ -s "$work/opened.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/opened.txt" 2>/dev/null)" = "$(realpath -m "${module%.brx64}.pdf")" ] ||
  fail "F1 did not open the manual: $(cat "$work/opened.txt" 2>/dev/null)"

# Edit > Properties by its key opens the selected player's sheet; Escape
# cancels it, which is no change. Help > About from the menu by keys.
# The studio's dialogs by their title: xdotool's name match may take the
# main window too (by its icon name), so that one is left out.
dialog() {
  xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | grep -vx "$win" | head -1 || true
}
wait_dialog() {
  local w
  for _ in $(seq 100); do
    w=$(dialog "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# Gives the dialog $1 the keyboard and the key $2 until it has gone (one
# that has just shown may not take the first key yet).
press_until_gone() {
  local w
  for _ in $(seq 20); do
    w=$(dialog "$1")
    [ -n "$w" ] || return 0
    xdotool windowfocus --sync "$w" key "$2" 2>/dev/null || true
    sleep 0.3
  done
  fail "$3"
}
key alt+Return
wait_dialog '^Lumivox — ' >/dev/null || fail "Alt+Return opened no property sheet"
press_until_gone '^Lumivox — ' Escape "Escape did not close the sheet"
until_title clean "cancelling the sheet"
key alt+h
until_menus 1 "alt+h"
key Down Return
wait_dialog '^About Lumivox Studio$' >/dev/null || fail "Help > About by keys showed nothing"
press_until_gone '^About Lumivox Studio$' Return "Return did not close About"

# Unsaved changes: Escape in the prompt keeps them, Don't Save lets the window close.
key ctrl+i
until_title dirty "Ctrl+I"
key ctrl+n
wait_dialog '^Unsaved changes$' >/dev/null || fail "Ctrl+N with unsaved changes did not ask"
press_until_gone '^Unsaved changes$' Escape "Escape did not close the prompt"
until_title dirty "Escape in the prompt"
key ctrl+n
wait_dialog '^Unsaved changes$' >/dev/null || fail "Ctrl+N with unsaved changes did not ask again"
press_until_gone '^Unsaved changes$' alt+d "Don't Save did not close the prompt"
for _ in $(seq 50); do [ "$(title)" = "New project — Lumivox Studio" ] && break; sleep 0.1; done
[ "$(title)" = "New project — Lumivox Studio" ] || fail "File > New left '$(title)'"
# File > Open Recent > 1 by keys: the project opened at the start.
key alt+f
until_menus 1 "alt+f"
key Down Down Right
until_menus 2 "Right on Open Recent"
key Return
for _ in $(seq 50); do [ "$(title)" = "site.lvxp — Lumivox Studio" ] && break; sleep 0.1; done
[ "$(title)" = "site.lvxp — Lumivox Studio" ] || fail "Open Recent did not open $site: '$(title)'"
# Save As in the desktop's file dialog, a name typed without an extension.
# Not under the sanitizers: GTK's file chooser now and then leaves a small
# GLib allocation behind at exit (its folder loading runs on), which
# LeakSanitizer reports without a stack to tell it from ours.
if [ -z "${ASAN_OPTIONS:-}" ]; then
  key ctrl+shift+s
  wait_dialog '^Save project$' >/dev/null || fail "Ctrl+Shift+S showed no file dialog"
  # The dialog fills its name field a moment after it shows: type again until it takes the name.
  for _ in $(seq 5); do
    d=$(dialog '^Save project$')
    [ -n "$d" ] || break
    # Paced, not waited on: the field's own filling shows nowhere a script can read.
    sleep 0.5
    xdotool windowfocus --sync "$d" key ctrl+a 2>/dev/null || true
    xdotool type --delay 20 "$work/named"
    xdotool key Return
    for _ in $(seq 20); do [ -z "$(dialog '^Save project$')" ] && break; sleep 0.1; done
  done
  for _ in $(seq 50); do [ "$(title)" = "named.lvxp — Lumivox Studio" ] && break; sleep 0.1; done
  [ "$(title)" = "named.lvxp — Lumivox Studio" ] || fail "Save As did not save named.lvxp: '$(title)'"
  [ ! -e "$work/named" ] || fail "Save As wrote the name without .lvxp"
  [ "$("$host" --module "$module" project-list "$work/named.lvxp" | grep -c '^lumivox')" = 2 ] ||
    fail "named.lvxp does not hold the page's two players"
  # The keyboard comes back to the main window once the file dialog has gone.
  for _ in $(seq 50); do [ -z "$(dialog '^Save project$')" ] && break; sleep 0.1; done
  [ -z "$(dialog '^Save project$')" ] || fail "the file dialog stayed after saving"
  saved_as=$work/named.lvxp
else
  saved_as=$site
fi
key ctrl+i
until_title dirty "Ctrl+I"
key ctrl+q
prompt=$(wait_dialog '^Unsaved changes$') || fail "Ctrl+Q with unsaved changes did not ask"
import -window root "$shots/studio-unsaved-prompt.png"
xdotool windowfocus --sync "$prompt" key alt+d
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "Don't Save did not close the studio"
wait "$pid" || { st=$?; tail -60 "$work/studio.log"; fail "the studio ended with $st"; }
pid=
[ "$(players)" = 2 ] || fail "Don't Save changed the project"
[ "$(head -1 "$XDG_CONFIG_HOME/lumivox/recent-projects")" = "$saved_as" ] ||
  fail "the project saved last is not first in the recent list"
grep -qx "$site" "$XDG_CONFIG_HOME/lumivox/recent-projects" || fail "the opened project is not in the recent list"
echo "studio real input: 1 passed, 0 failed"
