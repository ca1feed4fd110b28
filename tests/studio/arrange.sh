#!/usr/bin/env bash
# The editing a design tool has, in scripted sessions through the studio's
# menus and canvas: several players selected (Select All, a rubber band,
# Shift), moved, nudged, deleted, aligned and distributed as one step each;
# snapping and its guides; Cut, Copy, Paste and Duplicate through the system
# clipboard, into another project and from another studio; the zoom and
# hit-testing at it; the status line and the sheet naming the breakpoint.
set -euo pipefail
. "$(dirname "$0")/script_env.sh"

run() { # NAME: runs $work/NAME.txt, its output in $work/NAME.out
  "$studio" --module "$module" --no-browser --script "$work/$1.txt" >"$work/$1.out" 2>&1 || true
  cat "$work/$1.out"
  ! grep -q "failed" "$work/$1.out" || fail "a step of the $1 session failed"
  grep -q "studio script .*: quit" "$work/$1.out" || fail "the $1 session did not reach its end"
}

# Three players as Insert stacks them: 40,40,1000,240; 40,280,1000,480; 40,520,1000,720.
cat >"$work/arrange.txt" <<SCRIPT
insert
insert
insert
menu Edit > Select All
expect-selection lumivox1 lumivox2 lumivox3
expect-status 0 3 players selected
nudge lumivox1 5 0
expect-bounds lumivox1 45 40 1005 240
expect-bounds lumivox3 45 520 1005 720
menu Edit > Undo Nudge
expect-bounds lumivox1 40 40 1000 240
expect-bounds lumivox3 40 520 1000 720
expect-selection lumivox1 lumivox2 lumivox3
# A press on the empty page deselects; a band selects what it touches.
band 1100 10 1150 20
expect-selection
band 1020 260 500 530
expect-selection lumivox2 lumivox3
band 1100 30 900 60 shift
expect-selection lumivox1 lumivox2 lumivox3
# Shift+click takes one out again; the others drag together.
click-client 5000 5000
select lumivox1 lumivox3
drag lumivox3 30 12 free
expect-bounds lumivox1 70 52 1030 252
expect-bounds lumivox3 70 532 1030 732
expect-bounds lumivox2 40 280 1000 480
menu Edit > Undo Move
expect-bounds lumivox1 40 40 1000 240
expect-bounds lumivox3 40 520 1000 720
# Snapping: 4 px off the others' left edge comes back to it; Alt drags freely.
drag lumivox2 4 30
expect-bounds lumivox2 40 310 1000 510
drag lumivox2 4 0 free
expect-bounds lumivox2 44 310 1004 510
expect-guides lumivox2 -3 -30 x40 x520 x1000
expect-bounds lumivox2 40 280 1000 480
resize lumivox2 197 0
expect-bounds lumivox2 40 280 1200 480
menu Edit > Undo Resize
# Align and Distribute, each one step.
drag lumivox2 100 0 free
drag lumivox3 50 0 free
menu Edit > Select All
menu Edit > Align > Right Edges
expect-bounds lumivox1 140 40 1100 240
expect-bounds lumivox2 140 280 1100 480
expect-bounds lumivox3 140 520 1100 720
menu Edit > Undo Align Right
expect-bounds lumivox1 40 40 1000 240
expect-bounds lumivox3 90 520 1050 720
# Undo selects what the step moved: lumivox2 already stood at the right.
expect-selection lumivox1 lumivox3
menu Edit > Select All
menu Edit > Align > Centres
expect-bounds lumivox1 90 40 1050 240
expect-bounds lumivox2 90 280 1050 480
expect-bounds lumivox3 90 520 1050 720
menu Edit > Undo Align Centre
select lumivox2
drag lumivox2 0 100 free
select lumivox1 lumivox2 lumivox3
menu Edit > Distribute > Vertically
expect-bounds lumivox2 140 280 1100 480
menu Edit > Undo Distribute Vertically
expect-bounds lumivox2 140 380 1100 580
# Delete of several is one step, and undo puts them back in their places.
select lumivox1 lumivox2
menu Edit > Delete Players
expect-players 1
menu Edit > Undo Delete Players
expect-players 3
expect-bounds lumivox1 40 40 1000 240
expect-bounds lumivox2 140 380 1100 580
# The clipboard: copy two, paste them offset under fresh names, selected.
select lumivox1 lumivox2
menu Edit > Copy
menu Edit > Paste
expect-players 5
expect-selection lumivox4 lumivox5
expect-bounds lumivox4 60 60 1020 260
expect-bounds lumivox5 160 400 1120 600
menu Edit > Paste
expect-bounds lumivox6 80 80 1040 280
menu Edit > Undo Paste
menu Edit > Undo Paste
expect-players 3
select lumivox3
menu Edit > Cut
expect-players 2
menu Edit > Paste
expect-players 3
expect-bounds lumivox3 110 540 1070 740
select lumivox1
menu Edit > Duplicate
expect-selection lumivox4
expect-bounds lumivox4 60 60 1020 260
# Text of another program's is no player: nothing changes, the status says so.
clipboard hello from another program
menu Edit > Paste
expect-players 4
expect-status 0 Nothing pasted: the clipboard holds no Lumivox players
save $work/arranged.lvxp
quit
SCRIPT
run arrange

# Another project, and another studio: the copy of one session is pasted by
# a second one while the first still holds the clipboard.
"$host" --module "$module" project-new "$work/other.lvxp" --players 1 >/dev/null
cat >"$work/copier.txt" <<SCRIPT
open $work/arranged.lvxp
select lumivox2
menu Edit > Copy
save $work/copied.lvxp
wait-for-file $work/pasted.lvxp
quit
SCRIPT
cat >"$work/paster.txt" <<SCRIPT
open $work/other.lvxp
wait-for-file $work/copied.lvxp
menu Edit > Paste
expect-players 2
expect-selection lumivox2
save $work/pasted.lvxp
menu Edit > Undo Paste
expect-players 1
quit
SCRIPT
"$studio" --module "$module" --no-browser --script "$work/copier.txt" >"$work/copier.out" 2>&1 &
copier=$!
run paster
wait "$copier" || { cat "$work/copier.out"; fail "the copying studio failed"; }
"$host" --module "$module" project-list "$work/pasted.lvxp" >"$work/pasted.list"
cat "$work/pasted.list"
[ "$(grep -c '^lumivox' "$work/pasted.list")" = 2 ] || fail "the other project did not get the pasted player"
# The pasted record is the copied one but for its identifier.
"$host" --module "$module" html --project "$work/arranged.lvxp" --player lumivox2 | sed 's/lumivox2/ID/g' >"$work/a.html"
"$host" --module "$module" html --project "$work/pasted.lvxp" --player lumivox2 | sed 's/lumivox2/ID/g' >"$work/b.html"
cmp -s "$work/a.html" "$work/b.html" || fail "the pasted player's markup is not the copied one's"

# The zoom fits the page's width by default; the keys' levels; a click
# lands on the player under it at every zoom.
cat >"$work/zoom.txt" <<SCRIPT
insert
insert
insert
expect-zoom fit
menu View > Actual Size
expect-zoom 100
# A click on one player of a selection, without a drag, selects that one.
select lumivox1 lumivox2
click-client 532 440
expect-selection lumivox2
menu View > Zoom Out
expect-zoom 90
menu View > Zoom Out
menu View > Zoom Out
menu View > Zoom Out
expect-zoom 50
click-client 532 440
expect-selection
click-client 282 360
expect-selection lumivox3
click-client 282 360 shift
expect-selection
menu View > Zoom In
expect-zoom 67
breakpoint 480
expect-zoom 67
menu View > Fit Page Width
expect-zoom fit
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
menu View > Zoom In
expect-zoom 400
# The status line gives the box as this breakpoint shows it; the sheet says
# which breakpoint it edits.
select lumivox1
expect-status 0 lumivox1 at 0, 40, size 480 x 200 at Phone (480)
expect-status 2 Phone (480)
properties lumivox1
sheet expect-title Lumivox — Phone (480)
sheet cancel
breakpoint -1
expect-status 0 lumivox1 at 40, 40, size 960 x 200 at Desktop
quit
SCRIPT
run zoom
echo "studio arrange: 1 passed, 0 failed"
