#!/usr/bin/env bash
# The studio's design-tool commands in a scripted session: undo and redo of
# every change (the Edit menu, as a click on it), the unsaved-changes prompt
# on New, Open Recent and close, Save As naming, the recent list in the XDG
# config folder, Help > Manual opening the same file as the sheet's Help,
# About, the status line and the canvas's warning; then the saved projects
# are checked with lumivox-host.
set -euo pipefail
. "$(dirname "$0")/script_env.sh"

# The desktop's opener, replaced by one that only notes what it was asked to open.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened.txt"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config"

cat >"$work/session.txt" <<SCRIPT
insert
insert
expect-players 2
expect-status 1 2 players on this page: the published page stacks their docks at the bottom of the window, lumivox1 lowest, so together they cover more of the page
screenshot $shots/studio-dock-two.png
menu Edit > Undo
expect-players 1
expect-status 0 1 player; double-click a player to edit it
menu Edit > Redo
expect-players 2
drag lumivox2 100 20
resize lumivox2 40 10
nudge lumivox2 3 -2
expect-bounds lumivox2 143 298 1143 508
menu Edit > Undo
menu Edit > Undo
expect-bounds lumivox2 140 300 1100 500
menu Edit > Undo
expect-bounds lumivox2 40 280 1000 480
select lumivox2
menu Edit > Delete Player
expect-players 1
expect-status 2 Desktop
menu Edit > Undo
expect-players 2
# The sheet from the Edit menu; OK is one step, undone as a whole.
select lumivox1
menu Edit > Properties
sheet page 1
sheet set 5133 Dock # IDC_LABEL_MINI
sheet ok
save-as $work/edited
menu Edit > Undo
expect-dirty 1
save-as $work/undone.lvxp
menu Edit > Redo
# At a breakpoint OK stores that breakpoint's sizes; undo takes them back.
breakpoint 768
expect-status 2 Tablet (768)
save $work/tablet-before.lvxp
properties lumivox2
sheet page 1
sheet ok
save $work/tablet-ok.lvxp
menu Edit > Undo
save $work/tablet-undone.lvxp
breakpoint 480
expect-status 2 Phone (480)
screenshot $shots/studio-dock-phone.png
breakpoint -1
save $work/scratch.lvxp
# Help: the manual as the sheet's Help opens it, then About.
menu Help > Manual
properties lumivox1
sheet press Help
sheet cancel
menu Help > About
screenshot $shots/studio-about.png
sheet ok
# Unsaved changes: New asks; Cancel keeps everything, Don't Save starts afresh.
nudge lumivox1 5 0
menu File > New
sheet press Cancel
expect-players 2
menu File > New
sheet press Don't Save
expect-players 0
expect-dirty 0
# Deleting every player is a change too.
menu File > Open Recent > 1
expect-players 2
select lumivox1
menu Edit > Delete Player
select lumivox2
menu Edit > Delete Player
expect-players 0
expect-dirty 1
menu File > Open Recent > 2
sheet press Cancel
expect-players 0
menu File > Open Recent > 2
sheet press Save
expect-dirty 0
expect-players 2
# Closing asks as well; Cancel keeps the window, Don't Save closes it.
nudge lumivox2 0 7
close
sheet press Cancel
expect-players 2
close
sheet press Don't Save
SCRIPT

"$studio" --module "$module" --script "$work/session.txt" >"$work/out.txt" 2>&1 || true
cat "$work/out.txt"
! grep -q "failed" "$work/out.txt" || fail "a step of the session failed"
grep -q "sheet press Don't Save" "$work/out.txt" || fail "the session did not reach its end"

list() { "$host" --module "$module" project-list "$1"; }
mini() { "$host" --module "$module" html --project "$1" --player "$2" | grep -o 'lvx-mini[^>]*>[^<]*<' | head -1; }
[ -f "$work/edited.lvxp" ] || fail "save-as did not add .lvxp to a name without an extension"
[ ! -e "$work/edited" ] || fail "save-as also wrote the name without .lvxp"
grep -q '>Dock<' <<<"$("$host" --module "$module" html --project "$work/edited.lvxp" --player lumivox1)" ||
  fail "the sheet's OK did not reach the saved project"
grep -q '>Mini<' <<<"$("$host" --module "$module" html --project "$work/undone.lvxp" --player lumivox1)" ||
  fail "undo of the sheet's OK did not restore the label"
record() { "$host" --module "$module" save "$work/$1.lvxr" --project "$work/$1.lvxp" --player lumivox2; }
for p in tablet-before tablet-ok tablet-undone; do record $p; done
! cmp -s "$work/tablet-before.lvxr" "$work/tablet-ok.lvxr" || fail "OK at 768 stored no sizes for that breakpoint"
cmp -s "$work/tablet-before.lvxr" "$work/tablet-undone.lvxr" || fail "undo did not restore the whole record of lumivox2"
# Open Recent > 2 with Save wrote the emptied page to scratch.lvxp (the one
# open), then opened the one saved before it.
[ -z "$(list "$work/scratch.lvxp" | grep '^lumivox' || true)" ] || fail "Save in the prompt did not save the emptied page"
recent=$XDG_CONFIG_HOME/lumivox/recent-projects
[ -f "$recent" ] || fail "no recent list in \$XDG_CONFIG_HOME/lumivox/"
[ "$(head -1 "$recent")" = "$work/tablet-undone.lvxp" ] ||
  fail "the last project opened is not first in the recent list: $(cat "$recent")"
grep -qx "$work/edited.lvxp" "$recent" || fail "a saved project is missing from the recent list"
# Both Help paths opened one and the same manual, the module's.
manual=$(realpath -m "${module%.brx64}.pdf")
# The desktop's opener runs beside the studio: its second note may land after the session has ended.
for _ in $(seq 50); do [ "$(grep -c . "$work/opened.txt" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
[ "$(grep -c . "$work/opened.txt")" = 2 ] || fail "expected two openings: $(cat "$work/opened.txt" 2>/dev/null)"
[ "$(sort -u "$work/opened.txt")" = "$manual" ] || fail "Help > Manual and the sheet's Help opened $(cat "$work/opened.txt")"
for s in studio-dock-two studio-dock-phone studio-about; do
  [ -s "$shots/$s.png" ] || fail "no screenshot $s"
done
echo "studio history: 1 passed, 0 failed"
