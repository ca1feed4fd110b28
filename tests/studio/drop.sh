#!/usr/bin/env bash
# Audio files dropped onto a player in lumivox-studio become its tracks, with
# their tags, covers and glow, in the order dropped; a damaged file among them
# is refused by name and the player keeps its tracks. The files are made here.
set -euo pipefail
studio=$1 host=$2 module=$3 source=$4
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"; exit 77
fi
for tool in ffmpeg convert xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is needed to make the test files"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots=${LUMIVOX_STUDIO_SHOTS:-$work}
# Covers of a project not yet saved are kept in the user's data folder: this session's own.
export XDG_DATA_HOME="$work/data"
fail() { echo "FAIL: $*"; exit 1; }

cover() { convert -size 50x30 "xc:$2" -fill "$1" -draw 'rectangle 0,0 29,29' "$3"; }
tone() { # out seconds cover|- codec metadata...
  local out=$1 secs=$2 art=$3 codec=$4; shift 4
  local args=(-v error -y -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=$secs")
  [ "$art" = - ] || args+=(-i "$art" -map 0 -map 1 -c:v copy -disposition:v attached_pic)
  args+=(-c:a "$codec" -map_metadata -1 -fflags +bitexact)
  for m in "$@"; do args+=(-metadata "$m"); done
  ffmpeg "${args[@]}" "$out"
}
cover '#f08a24' '#5a2ca0' "$work/amber.png"
cover '#2aa876' '#10305a' "$work/green.png"
tone "$work/harbour.m4a" 187.3 "$work/amber.png" aac "title=Harbour Lights" "artist=Nora Vale" "genre=Chillout" "tmpo=84"
tone "$work/static.flac" 142.6 "$work/green.png" flac "title=Static Bloom" "artist=The Quiet Hours" "genre=Indie" "BPM=118"
tone "$work/late-train.mp3" 211 - libmp3lame
printf 'not a song' > "$work/broken.ogg"

cat > "$work/drop.txt" <<SCRIPT
insert
drop lumivox1 $work/harbour.m4a $work/static.flac $work/late-train.mp3
save $work/site.lvxp
menu Edit > Undo
save $work/undone.lvxp
menu Edit > Redo
properties lumivox1
screenshot $shots/studio-tracks-from-tags.png
sheet cancel
quit
SCRIPT
"$studio" --module "$module" --script "$work/drop.txt"

html=$("$host" --module "$module" html --raw --project "$work/site.lvxp" --player lumivox1)
# The new player's sample tracks made way for the dropped ones, in one step.
order=$(grep -o 'data-title="[^"]*"' <<<"$html" | tr '\n' ,)
[ "$order" = 'data-title="Harbour Lights",data-title="Static Bloom",data-title="late-train",' ] || fail "the player does not hold just the dropped tracks, in order: $order"
undone=$("$host" --module "$module" html --raw --project "$work/undone.lvxp" --player lumivox1)
fresh=$("$host" --module "$module" html --raw)
[ "$undone" = "$fresh" ] || fail "one undo did not bring back the sample tracks"
grep -q 'Nora Vale' <<<"$html" || fail "the artist tag did not reach the track"
grep -q '3:07' <<<"$html" || fail "the length of harbour.m4a is not 3:07"
grep -q 'rgba(240,138,36,.42), rgba(90,44,160,.18)' <<<"$html" || fail "the glow of the amber cover is missing"
# The embedded cover is kept with the studio's data (the project was not yet
# saved), never in the music's folder, and stays there after Undo for Redo.
[ -s "$work/data/lumivox/covers/harbour.png" ] && cmp -s "$work/data/lumivox/covers/harbour.png" "$work/amber.png" ||
  fail "the embedded cover was not kept in the studio's data folder"
[ ! -e "$work/harbour.png" ] && [ ! -e "$work/static.png" ] || fail "a cover was written into the music's folder"
[ -s "$shots/studio-tracks-from-tags.png" ] || fail "no screenshot"

# Publishing a page whose player still holds the samples warns about them.
printf 'insert\npublish %s\nquit\n' "$work/samples-site" > "$work/samples.txt"
out=$("$studio" --module "$module" --script "$work/samples.txt" 2>&1) || fail "publishing the samples failed: $out"
grep -q 'warning: lumivox1 still holds the sample tracks: they are placeholders' <<<"$out" ||
  fail "publishing the sample tracks gave no warning: $out"

# A damaged file among the dropped ones: the script stops with its name, the
# project saved before keeps its tracks.
cat > "$work/refuse.txt" <<SCRIPT
open $work/site.lvxp
drop lumivox1 $work/static.flac $work/broken.ogg
save $work/site.lvxp
SCRIPT
out=$("$studio" --module "$module" --script "$work/refuse.txt" 2>&1 || true)
grep -q 'line 2 failed: .*broken.ogg cannot be used as a track: it is damaged' <<<"$out" ||
  fail "the drop was not refused with the file's name: $out"
after=$("$host" --module "$module" html --raw --project "$work/site.lvxp" --player lumivox1)
[ "$after" = "$html" ] || fail "the refused drop changed the player"
# A real drag from another program's window onto the player, as from a file
# manager: the studio sits at the top left of the screen (no window manager),
# its first player's middle near (550, 290).
cat > "$work/real.txt" <<SCRIPT
open $work/site.lvxp
until 30000 expect-tracks lumivox1 5
save $work/dragged.lvxp
quit
SCRIPT
"$studio" --module "$module" --script "$work/real.txt" > "$work/real.log" 2>&1 &
studio_pid=$!
# The title holds an em dash, which xdotool's name match does not read: the window by its class.
win=$(timeout 30 xdotool search --sync --onlyvisible --class lumivox-studio | head -1)
# The drop needs the project open: the studio names it in its title then.
for _ in $(seq 100); do case "$(xdotool getwindowname "$win")" in site.lvxp*) break ;; esac; sleep 0.1; done
case "$(xdotool getwindowname "$win")" in site.lvxp*) ;; *) fail "the studio did not open site.lvxp" ;; esac
# A file manager offers a name that is not UTF-8 by its bytes, as this one does.
odd="$work/late"$'\xff'"train.mp3"
cp "$work/late-train.mp3" "$odd"
"$source" "$work/harbour.m4a" "$odd" > "$work/source.log" 2>&1 &
timeout 30 xdotool search --sync --onlyvisible --name "lumivox drag source" >/dev/null
xdotool mousemove 1400 880 mousedown 1
for _ in $(seq 100); do grep -qx 'drag source: dragging' "$work/source.log" && break; sleep 0.1; done
grep -qx 'drag source: dragging' "$work/source.log" || fail "the press in the source started no drag"
# Paced, not waited on: each motion is a step of the drag protocol between two other programs,
# with nothing the script can read in between, and a toolkit drops motions that come at once; the
# last position must have its answer from the studio before the release.
for at in "1300 700" "1000 500" "700 350" "560 300" "552 290"; do sleep 0.2; xdotool mousemove $at; done
sleep 0.5
xdotool mouseup 1
wait $studio_pid || fail "the studio failed: $(cat "$work/real.log")"
grep -qx 'drag source: dropped' "$work/source.log" || fail "the drag was not accepted: $(cat "$work/source.log")"
dragged=$("$host" --module "$module" html --raw --project "$work/dragged.lvxp" --player lumivox1)
last=$(grep -o 'data-title="[^"]*"' <<<"$dragged" | tail -3 | tr '\n' ,)
[ "$last" = 'data-title="late-train",data-title="Harbour Lights",data-title="late'$'\xef\xbf\xbd''train",' ] ||
  fail "the dragged files are not the last tracks: $last"
# Dropped onto a saved project, the cover is kept beside the project file.
cmp -s "$work/site-covers/harbour.png" "$work/amber.png" || fail "the cover was not kept beside site.lvxp"
[ ! -e "$work/harbour.png" ] || fail "a cover was written into the music's folder"
# The name's bytes reach the saved project, and the published copy is the
# file that the page's address names, served and decoded as audio.
"$host" --module "$module" publish "$work/dragged-site" --project "$work/dragged.lvxp" > /dev/null ||
  fail "publishing the dragged project failed"
address=$(grep -o 'data-src="audio/late%EF%BF%BDtrain.mp3"' "$work/dragged-site/index.html" | cut -d'"' -f2)
[ -n "$address" ] || fail "the page does not link the file whose name is not UTF-8"
cmp -s "$work/dragged-site/audio/late"$'\xef\xbf\xbd'"train.mp3" "$odd" ||
  fail "the copy the page links is not the dropped file"
"$host" serve "$work/dragged-site" --port 0 > "$work/serve.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q 'at http://127.0.0.1:[0-9]*' "$work/serve.log" && break; sleep 0.1; done
url=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.log" | head -1)
[ -n "$url" ] || { kill $server; fail "the site was not served: $(cat "$work/serve.log")"; }
played=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$url/$address" 2>&1) || true
kill $server
[[ "$played" = 211.* ]] || fail "the page's address of the dropped file does not play: $played"
echo "studio drop: 3 passed, 0 failed"
