#!/usr/bin/env bash
# Long work beside the window: a publish with the fonts converted keeps the
# window's loop coming round under the busy pointer; a cancelled publish leaves
# the last good site byte for byte; a cancelled drop of many long files adds
# nothing and makes no undo step.
set -euo pipefail
. "$(dirname "$0")/script_env.sh"
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is needed to make the test files"; exit 77; }
# Without the players' font nothing is converted, and the publish is not long.
fc-list : file | grep -i '/inter' >/dev/null || { echo "SKIP: the Inter font is needed for a long publish"; exit 77; }
export XDG_DATA_HOME="$work/data"

# Every entry of a folder, hidden ones too, with the bytes of each file.
tree_of() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

cat > "$work/long.txt" <<SCRIPT
insert
insert
save $work/site.lvxp
publish $work/site
watch-loop
publish $work/fonts --local-fonts
expect-loop 500 100 busy
quit
SCRIPT
"$studio" --module "$module" --script "$work/long.txt" > "$work/long.log" 2>&1 || { cat "$work/long.log"; fail "the long publish failed"; }
cat "$work/long.log"
ls "$work"/fonts/fonts/*.woff2 >/dev/null || fail "the publish with the fonts wrote no font"
before=$(tree_of "$work/site")

# The site of site.lvxp is the last good one; a new player, then a publish
# cancelled from its progress dialog.
cat > "$work/cancel.txt" <<SCRIPT
open $work/site.lvxp
insert
publish $work/site --local-fonts
sheet press Cancel
expect-status 0 Publishing was cancelled; $work/site is as it was
quit
SCRIPT
"$studio" --module "$module" --script "$work/cancel.txt" || fail "the cancelled publish's session failed"
[ "$(tree_of "$work/site")" = "$before" ] || {
  diff <(echo "$before") <(tree_of "$work/site") || true
  fail "the cancelled publish changed the site"
}

# Twenty ten-minute files take seconds to measure, on all cores.
ffmpeg -v error -y -f lavfi -i "anoisesrc=d=600:c=pink:r=44100:a=0.3" -ac 2 -c:a pcm_s16le "$work/long.wav"
files=$(for i in $(seq 20); do printf '%s ' "$work/long.wav"; done)
saved=$(sha256sum < "$work/site.lvxp")
cat > "$work/drop.txt" <<SCRIPT
open $work/site.lvxp
drop lumivox1 $files
sheet press Cancel
expect-status 0 Adding the tracks was cancelled; the player is as it was
expect-dirty 0
save $work/after.lvxp
quit
SCRIPT
"$studio" --module "$module" --script "$work/drop.txt" || fail "the cancelled drop's session failed"
[ "$(sha256sum < "$work/after.lvxp")" = "$saved" ] || fail "the cancelled drop changed the project"
echo "studio background work: ok"
