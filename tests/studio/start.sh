#!/usr/bin/env bash
# lumivox-studio starts without a warning from GTK or GLib, at a scale of 1
# and of 2, and at a scale of 2 its toolbar icons are drawn at that scale, not
# as 24-pixel pictures with every pixel doubled.
set -euo pipefail
studio=$1 module=$2
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"; exit 77
fi
command -v convert >/dev/null || { echo "SKIP: ImageMagick's convert is needed to look at the icons"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for scale in 1 2; do
  printf 'wait 1500\nscreenshot %s\nquit\n' "$work/scale$scale.png" > "$work/start.txt"
  GDK_SCALE=$scale "$studio" --module "$module" --script "$work/start.txt" > /dev/null 2> "$work/stderr$scale.txt" ||
    fail "the studio failed at scale $scale: $(cat "$work/stderr$scale.txt")"
  # GLib's log lines: "(lumivox-studio:42): Gtk-CRITICAL **: ..." and "** (lumivox-studio:42): WARNING **: ...".
  if grep -E '(CRITICAL|WARNING) \*\*' "$work/stderr$scale.txt"; then
    fail "the studio warns at start at scale $scale"
  fi
done

# The toolbar lies below the menu bar, at the top left of the screen (no
# window manager); at a scale of 2 its icons are the square shapes above the
# labels, 20 to 64 pixels across.
band=$work/band.png
convert "$work/scale2.png" -crop 1000x140+0+48 +repage "$band"
background=$(convert "$band" -format '%[pixel:p{2,2}]' info:)
boxes=$(convert "$band" -fuzz 6% -fill black -opaque "$background" -fill white +opaque black \
          -define connected-components:verbose=true -define connected-components:area-threshold=200 \
          -connected-components 8 null: |
        awk 'NR > 1 && $NF == "srgb(255,255,255)" { split($2, a, /[x+]/);
             if (a[4] < 40 && a[2] >= 30 && a[1] >= 20 && a[1] <= 64) print a[1], a[2], a[3], a[4] }')
count=$(grep -c . <<<"$boxes" || true)
[ "$count" -ge 4 ] || fail "found $count toolbar icons at a scale of 2, not 4: $boxes"
# A picture doubled pixel by pixel is all 2 x 2 blocks of one colour at one of
# the four alignments: sampled down and up again it is unchanged.
while read -r w h x y; do
  fewest=1
  cw=$(((w + 2) / 2 * 2)) ch=$(((h + 2) / 2 * 2))
  for shift in "0 0" "1 0" "0 1" "1 1"; do
    read -r dx dy <<<"$shift"
    convert "$band" -crop "${cw}x${ch}+$((x - 1 + dx))+$((y - 1 + dy))" +repage "$work/icon.png"
    changed=$(convert "$work/icon.png" \( +clone -sample 50% -sample 200% \) -metric AE -fuzz 2% -compare \
                -format '%[distortion]' info:)
    fewest=$(awk -v a="$fewest" -v n="$changed" -v area=$((cw * ch)) 'BEGIN { f = n / area; print (f < a) ? f : a }')
  done
  awk -v f="$fewest" 'BEGIN { exit !(f < 0.05) }' &&
    fail "the toolbar icon at ${x},$((y + 48)) is a small picture doubled at a scale of 2 (blocks differ in $fewest)"
done <<<"$boxes"
echo "studio start: 2 passed, 0 failed"
