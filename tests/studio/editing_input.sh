#!/usr/bin/env bash
# The editing keys and the pointer under real input: xdotool's keys and
# clicks reach the studio through the display as a person's would. Select
# All, arrow keys, Escape, Tab and Shift+Tab, Delete, Ctrl+C/V/X/D (the copy
# pasted by a second studio through the X clipboard), Shift+click, a rubber
# band, a drag that snaps and one with Alt that does not, and Ctrl+wheel and
# Ctrl+plus zooming with the clicks still landing on the player under them.
# What happened is read back from the projects saved with Ctrl+S. Runs on a
# display of its own (see CMakeLists.txt): the keys go to whatever has the focus.
set -euo pipefail
studio=$1 host=$2 module=$3
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"; exit 77
fi
command -v xdotool >/dev/null || { echo "needs xdotool"; exit 77; }
command -v import >/dev/null || { echo "needs imagemagick"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_CONFIG_HOME="$work/config" GSETTINGS_BACKEND=memory

site=$work/site.lvxp other=$work/other.lvxp
# Three players: 40,40,1000,288; 40,328,1000,576; 40,616,1000,864.
"$host" --module "$module" project-new "$site" --players 3 >/dev/null
"$host" --module "$module" project-new "$other" --players 1 >/dev/null

start() { # FILE: starts a studio on it; sets $win
  "$studio" --module "$module" --no-browser "$1" >>"$work/studio.log" 2>&1 &
  pids+=($!)
  # By the title, which names the project: xdotool's --pid may also give the
  # window of the studio started first, and its --name cannot read a title
  # with a dash that is not Latin-1.
  local w
  win=
  for _ in $(seq 300); do
    for w in $(xdotool search --onlyvisible --class lumivox-studio 2>/dev/null); do
      case "$(xdotool getwindowname "$w" 2>/dev/null)" in "$(basename "$1") "*) win=$w ;; esac
    done
    [ -z "$win" ] || break
    sleep 0.1
  done
  [ -n "$win" ] || { cat "$work/studio.log"; fail "the studio's window for $1 never showed"; }
}
title() { xdotool getwindowname "$1" 2>/dev/null || true; }
until_title() { # WINDOW clean|dirty WHAT
  for _ in $(seq 100); do
    case "$2:$(title "$1")" in
      "dirty:• "*) return 0 ;;
      "clean:• "*) ;;
      clean:*) return 0 ;;
    esac
    sleep 0.1
  done
  fail "expected a $2 document after '$3'; the title is '$(title "$1")'"
}
# The keys and the pointer's events go into the display's queue in order and
# the studio takes them in order: what they did is waited for where it shows
# (the title, the saved project, the screen), not slept on after each.
key() {
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}
# The screen's pixels, to tell when the studio has drawn what it was given.
screen() { import -window root -depth 8 "rgb:$1"; }
until_screen_changes() { # FROM WHAT
  for _ in $(seq 100); do
    screen "$work/now.rgb"
    cmp -s "$1" "$work/now.rgb" || return 0
    sleep 0.1
  done
  fail "the screen did not change after $2"
}
# The players of the project saved now, one "id left,top,right,bottom" a line.
# Each check follows a change since the last save, so the title shows the
# unsaved mark first; its going once Ctrl+S is pressed then tells that the
# save, and every key before it, has been handled, and not a title that was
# still clean from the save before.
saved() { # WHAT
  until_title "$win" dirty "$1"
  key ctrl+s
  until_title "$win" clean "Ctrl+S after $1"
  "$host" --module "$module" project-list "${2:-$site}" | awk '/^lumivox/ {print $1, $2}'
}
expect() { # WHAT EXPECTED-LINES [PROJECT]
  local got
  got=$(saved "$1" "${3:-}")
  [ "$got" = "$2" ] || fail "after $1 the project holds:
$got
instead of:
$2"
}
start3="lumivox1 40,40,1000,288
lumivox2 40,328,1000,576
lumivox3 40,616,1000,864"

start "$site"
first=$win
until_title "$win" clean "opening $site"

# At actual size (Ctrl+1) where the page starts on the screen is found on a
# screenshot, the page's colour below its top edge; a click on the empty
# page then gives the canvas the keyboard, as a person's first click would.
# The page at the size the window opened with starts elsewhere: the new
# zoom is waited for on the screen before the page is looked for.
screen "$work/before.rgb"
key ctrl+1
until_screen_changes "$work/before.rgb" "Ctrl+1"
# Scrolled to the page's start (Home, which the canvas leaves to its
# scrolling), the page's top and left edges are found on a screenshot, once
# two screenshots in a row agree on them: the window's drawing may come in
# more than one paint, and the page is not found at the same place each time.
edges() { # sets $top and $left from a screenshot, empty where not found
  import -window root "$work/shot.png"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  convert "$work/shot.png" -crop "1x600+$((X + 100))+$Y" +repage txt:- >"$work/column.txt"
  top=$(awk -F'[,: ]+' '/#F3F4F7/ {print $2; exit}' "$work/column.txt")
  left=
  [ -n "$top" ] || return 0
  convert "$work/shot.png" -crop "400x1+$X+$((Y + top + 2))" +repage txt:- >"$work/row.txt"
  left=$(awk -F'[,: ]+' '/#F3F4F7/ {print $1; exit}' "$work/row.txt")
}
measure() {
  local seen=
  key Home
  for _ in $(seq 50); do
    edges
    if [ -n "$top" ] && [ -n "$left" ]; then
      [ "$seen" != "$top $left" ] || return 0
      seen="$top $left"
    fi
    sleep 0.1
  done
  [ -n "$top" ] || fail "the page's top edge was not found on the screen"
  [ -n "$left" ] || fail "the page's left edge was not found on the screen"
  fail "where the page starts on the screen did not settle: $left,$top last"
}
measure
# Window coordinates of a page point at a zoom: the page's colour starts
# inside its one-pixel edge, which stands on the page's first row and column.
at() { # X Y ZOOM -> window x y
  awk -v x="$1" -v y="$2" -v z="$3" -v l="$((left - 1))" -v t="$((top - 1))" \
    'BEGIN { printf "%d %d", l + x * z, t + y * z }'
}
click() { # X Y ZOOM [MODIFIER]
  local p
  p=$(at "$1" "$2" "$3")
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  if [ -n "${4:-}" ]; then
    xdotool keydown "$4" mousemove --window "$win" $p click 1 keyup "$4"
  else
    xdotool mousemove --window "$win" $p click 1
  fi
}
# A drag's events one at a time, as a person's hand gives them: the press and
# each motion are waited for on the screen (the band drawn, the player moved)
# before the next event is sent. Sent all at once, a band has been seen to end
# short of its last motion. No two presses in this session fall on the same
# spot, which the toolkit would take for a double click, however soon they
# follow each other.
press_moving() { # X Y: presses at one window point and moves to another
  screen "$work/before.rgb"
  xdotool mousemove --window "$win" $1 mousedown 1
  xdotool mousemove --window "$win" $2
  until_screen_changes "$work/before.rgb" "a press and a motion"
}
move_held() { # X Y WHAT: the button held, the pointer moves on
  screen "$work/before.rgb"
  xdotool mousemove --window "$win" $1
  until_screen_changes "$work/before.rgb" "$2"
}
drag() { # FROM-X FROM-Y TO-X TO-Y [MODIFIER]: page points at 1:1
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  [ -z "${5:-}" ] || xdotool keydown "$5"
  press_moving "$(at "$1" "$2" 1)" "$(at $((($1 + $3) / 2)) $((($2 + $4) / 2)) 1)"
  move_held "$(at "$3" "$4" 1)" "a drag's last motion"
  xdotool mouseup 1
  [ -z "${5:-}" ] || xdotool keyup "$5"
}
click 1100 300 1

# Keys alone: Select All and an arrow key move all three as one step.
key ctrl+a Right
expect "Ctrl+A, Right" "lumivox1 41,40,1001,288
lumivox2 41,328,1001,576
lumivox3 41,616,1001,864"
key ctrl+z
expect "one Ctrl+Z" "$start3"
# Escape deselects: the arrow and Delete then change nothing; Ctrl+I is the
# change that shows the keys have been handled.
key ctrl+a Escape Right Delete ctrl+i
expect "Escape, Right, Delete, Ctrl+I" "$start3
lumivox4 40,904,1000,1104"
key ctrl+z
# Tab walks forward from the first player, Shift+Tab back.
key Escape Tab Tab Delete
expect "Tab, Tab, Delete" "lumivox1 40,40,1000,288
lumivox3 40,616,1000,864"
key ctrl+z shift+Tab Delete
expect "Ctrl+Z, Shift+Tab, Delete" "lumivox2 40,328,1000,576
lumivox3 40,616,1000,864"
key ctrl+z
# The clipboard: copy and paste (offset, fresh name), duplicate, cut.
key Escape Tab ctrl+c ctrl+v
expect "Ctrl+C, Ctrl+V" "$start3
lumivox4 60,60,1020,308"
key ctrl+d
expect "Ctrl+D" "$start3
lumivox4 60,60,1020,308
lumivox5 80,80,1040,328"
key ctrl+x
expect "Ctrl+X" "$start3
lumivox4 60,60,1020,308"
key ctrl+z ctrl+z ctrl+z
expect "three Ctrl+Z" "$start3"

# Another studio pastes what the first still holds on the X clipboard.
key Escape Tab Tab Tab ctrl+c
start "$other"
until_title "$win" clean "opening $other"
# A window that has just shown may not take the first key yet: Ctrl+V again
# only once a second has gone by without the paste showing in the title (the
# paste asks the other studio for the clipboard, which takes a moment).
pasted=
for _ in $(seq 10); do
  key ctrl+v
  for _ in $(seq 10); do
    case "$(title "$win")" in "• "*) pasted=1; break 2 ;; esac
    sleep 0.1
  done
done
[ -n "$pasted" ] || fail "Ctrl+V in another studio never pasted: the title is '$(title "$win")'"
expect "Ctrl+V in another studio" "lumivox1 40,40,1000,288
lumivox2 60,636,1020,884" "$other"
xdotool windowclose "$win" 2>/dev/null || true
win=$first
click 1100 300 1

key Escape
measure
# Shift+click adds to the selection (the third player shows its top only
# in the window, 860 pixels high).
click 520 164 1
click 520 650 1 shift
key Delete
expect "a click, a Shift+click, Delete" "lumivox2 40,328,1000,576"
key ctrl+z
# A band from the empty page right of the players, across the gaps above and
# below the second one, selects just it.
drag 1100 308 900 596
key Delete
expect "a rubber band, Delete" "lumivox1 40,40,1000,288
lumivox3 40,616,1000,864"
key ctrl+z
# 4 px right of the others' left edges snaps back to them, with a guide
# drawn down the page at their left edge while the button is held; with Alt
# it does not snap.
# The guide's colour is looked for in the gap above the second player, on
# the line x = 40, until it shows there while the button is still held.
xdotool windowfocus --sync "$win" 2>/dev/null || true
press_moving "$(at 520 400 1)" "$(at 522 415 1)"
xdotool mousemove --window "$win" $(at 524 430 1)
guide=$(at 40 300 1)
for _ in $(seq 50); do
  import -window root "$work/guides.png"
  convert "$work/guides.png" -crop "1x1+${guide% *}+${guide#* }" +repage txt:- >"$work/guide.txt"
  ! grep -qi "#EC4899" "$work/guide.txt" || break
  sleep 0.1
done
xdotool mouseup 1
grep -qi "#EC4899" "$work/guide.txt" || fail "no guide at the left edges while dragging: $(tail -1 "$work/guide.txt")"
expect "a drag near the others' edges" "lumivox1 40,40,1000,288
lumivox2 40,358,1000,606
lumivox3 40,616,1000,864"
drag 520 450 524 450 alt
expect "a drag with Alt" "lumivox1 40,40,1000,288
lumivox2 44,358,1004,606
lumivox3 40,616,1000,864"
key ctrl+z ctrl+z
# Escape during a drag puts the player back; Ctrl+I is the change that shows
# the release that follows has been handled.
# Escape is pressed once the player is seen moved, and the release once it
# is seen back.
xdotool windowfocus --sync "$win" 2>/dev/null || true
press_moving "$(at 520 400 1)" "$(at 560 450 1)"
screen "$work/before.rgb"
xdotool key Escape
until_screen_changes "$work/before.rgb" "Escape during a drag"
xdotool mouseup 1
key ctrl+i
expect "Escape during a drag, Ctrl+I" "$start3
lumivox4 40,904,1000,1104"
key ctrl+z
# Ctrl+wheel down zooms out to 90%: page y 644 (the third player) is where
# page y 580 (no player) was at 1:1.
# The zoom is seen drawn before the click that depends on it, as with a drag.
xdotool windowfocus --sync "$win" 2>/dev/null || true
screen "$work/before.rgb"
xdotool mousemove --window "$win" $(at 400 100 1) keydown ctrl click 5 keyup ctrl
until_screen_changes "$work/before.rgb" "Ctrl+wheel down"
key Escape
click 400 644 0.9
key Delete
expect "Ctrl+wheel, a click at 90%" "lumivox1 40,40,1000,288
lumivox2 40,328,1000,576"
key ctrl+z
# Ctrl+plus goes back to 1:1: page y 560 is the second player again.
key ctrl+plus
click 400 560 1
key Delete
expect "Ctrl+plus, a click at 100%" "lumivox1 40,40,1000,288
lumivox3 40,616,1000,864"
key ctrl+z
# And Ctrl+minus back to 90%.
key Escape ctrl+minus
click 400 644 0.9
key Delete
expect "Ctrl+minus, a click at 90%" "lumivox1 40,40,1000,288
lumivox2 40,328,1000,576"
key ctrl+z
# Ctrl+wheel up zooms in around the pointer: after two steps (150%) the
# point under it is still the third player, which without the scrolling
# would have become the second's (page point 600,433).
key ctrl+1
measure
# Each step is seen drawn before the next, as with a drag: the second zooms
# around the page point the first left under the pointer.
p=$(at 900 650 1)
screen "$work/before.rgb"
xdotool mousemove --window "$win" $p keydown ctrl click 4
until_screen_changes "$work/before.rgb" "the first Ctrl+wheel up"
screen "$work/before.rgb"
xdotool click 4 keyup ctrl
until_screen_changes "$work/before.rgb" "the second Ctrl+wheel up"
key Escape
xdotool mousemove --window "$win" $p click 1
key Delete
expect "Ctrl+wheel up twice over the third player, a click there" "lumivox1 40,40,1000,288
lumivox2 40,328,1000,576"
key ctrl+z
saved "the end" >/dev/null
xdotool windowclose "$win" 2>/dev/null || true
echo "studio editing input: 1 passed, 0 failed"
