#!/usr/bin/env bash
# Makes the pictures of the user manual and the README with the project's own
# programs: the studio and its property pages (scripted lumivox-studio under a
# virtual display), the track editor (the dialog tests' screenshot), and the
# published demo player in several settings (lumivox-host demo, shot in Chromium).
# Writes docs/screenshots/manual-*.png; the other pictures there are not touched.
# Usage: tools/screenshots-manual.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=$(realpath "${1:-build}")
host=$build/lumivox-host
studio=$build/lumivox-studio
module=$build/lumivox.brx64
dialogs=$build/tests/dialogs/dialogs_tests
out=$repo/docs/screenshots
for f in "$host" "$studio" "$module" "$dialogs"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "missing $f: build first (cmake --build $build)"; exit 1; }
done
for p in xvfb-run import convert node; do
  command -v "$p" >/dev/null || { echo "missing program: $p"; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The screen size matters below: dialogs open centred on this screen.
screen_w=1440 screen_h=900
xrun() { xvfb-run -a -s "-screen 0 ${screen_w}x${screen_h}x24" "$@"; }

# Bounding box (WxH+X+Y) of what differs between two screenshots, by any
# amount: a dialog's grey margin over the canvas's light page differs by less
# than 1%.
diffbox() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -trim -format '%wx%h%O' info:
}
save() { # save SRC NAME [convert options]: strip metadata, report the size
  local src=$1 name=$2; shift 2
  convert "$src" "$@" +repage -strip "$out/$name"
  echo "docs/screenshots/$name $(stat -c %s "$out/$name") bytes"
}

echo "== studio and property pages"
# The Publish dialog opens over the first picture's window and is cancelled.
# Player 1 stays default; players 2 to 6 carry the settings the manual shows,
# each changed in the property sheet as a designer would.
cat > "$work/studio.txt" <<SCRIPT
insert
wait 400
screenshot $work/studio.png
menu File > Publish
wait 300
screenshot $work/publish.png
sheet cancel
properties lumivox1
wait 300
screenshot $work/tracks.png
sheet page 1
wait 300
screenshot $work/settings.png
sheet cancel
# The Phone breakpoint while lumivox1 is the only player: the others' docks
# would stack over the narrow canvas.
breakpoint 480
properties lumivox1
sheet page 1
sheet set 5092 60 # IDC_COVER_SIZE
sheet ok
wait 300
screenshot $work/phone.png
breakpoint -1
insert cards
properties cards
sheet page 1
sheet choose 5138 2 # IDC_PLAYLIST_MODE
sheet ok
insert compact
properties compact
sheet page 1
sheet choose 5096 1 # IDC_LAYOUT
sheet ok
insert apple
properties apple
sheet page 1
sheet choose 5097 5 # IDC_THEME
sheet ok
insert berry
properties berry
sheet page 1
sheet choose 5097 1 # IDC_THEME
sheet set 5142 255 # IDC_GLOW_OPACITY
sheet ok
insert minimal
properties minimal
sheet page 1
sheet set 5125 On air # IDC_LABEL_READY
sheet check 5115 0 # IDC_SHOW_SHUFFLE
sheet check 5112 0 # IDC_SHOW_REPEAT
sheet check 5105 0 # IDC_SHOW_EQUALIZER
sheet check 5106 0 # IDC_SHOW_VOLUME
sheet check 5116 0 # IDC_SHOW_MINI
sheet ok
save $work/variants.lvxp
quit
SCRIPT
xrun "$studio" --module "$module" --script "$work/studio.txt" >/dev/null
# The studio window sits at the top left of an otherwise black screen.
# The whole window: the page list and the ghosted dock at the foot of the canvas belong to the picture.
save "$work/studio.png" manual-studio.png -trim +repage -resize 1000x
save "$work/publish.png" manual-publish.png -crop "$(diffbox "$work/studio.png" "$work/publish.png")"
sheet=$(diffbox "$work/studio.png" "$work/tracks.png")
save "$work/tracks.png" manual-tracks-page.png -crop "$sheet"
save "$work/settings.png" manual-settings-page.png -crop "$sheet"
save "$work/phone.png" manual-studio-phone.png -trim -crop 760x420+0+0

echo "== track editor"
# The dialog tests photograph the sheet and the editor open on its second row.
(cd "$work" && xrun "$dialogs" --gtest_filter='*Screenshots*' >/dev/null)
shots=$build/screenshots
# The editor opens centred on the screen over the sheet; the difference also
# holds the list row it selected, so only the difference's width and bottom
# edge are the editor's, and its top follows from the centring.
box=$(diffbox "$shots/tracks.png" "$shots/editor.png")
read -r w h x y <<<"${box//[x+]/ }"
bottom=$((y + h))
top=$((screen_h - bottom))
save "$shots/editor.png" manual-track-editor.png -crop "${w}x$((bottom - top))+${x}+${top}"

echo "== published player"
# One demo site per player of the saved project; the shooting runs in Node with
# playwright-core and Debian's Chromium, as the browser tests do.
mkdir -p "$work/sites"
for id in lumivox1 cards compact apple berry minimal; do
  "$host" --module "$module" demo "$work/demo-$id" --project "$work/variants.lvxp" --player "$id" --no-serve >/dev/null
  mv "$work/demo-$id/site" "$work/sites/$id"
done
"$host" --module "$module" serve "$work/sites" >"$work/serve.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q "^Serving" "$work/serve.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/serve.log"; exit 1; }
  sleep 0.1
done

url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/serve.log" | head -1)
LUMIVOX_SHOTS_URL="$url" LUMIVOX_SHOTS_OUT="$work" node - <<'JS'
const path = require('node:path');
const { findChromium, launch } = require(path.join(process.cwd(), 'tests/e2e/site'));
const base = process.env.LUMIVOX_SHOTS_URL;
const dir = process.env.LUMIVOX_SHOTS_OUT;
// name, site, viewport, clicks on the player's own buttons, and what to keep:
// "page" the whole view, "dock" the player with a margin.
const SHOTS = [
  ['player', 'lumivox1', [1280, 800], ['.lvx-playlist-toggle'], 'page'],
  ['dock', 'lumivox1', [1280, 800], [], 'dock'],
  ['drawer', 'lumivox1', [1280, 800], ['.lvx-playlist-toggle'], 'dock'],
  ['search', 'lumivox1', [1280, 800], ['.lvx-playlist-toggle', 'search:faucibus'], 'dock'],
  ['mini', 'lumivox1', [1280, 800], ['.lvx-mini-toggle'], 'dock'],
  ['cards', 'cards', [1280, 1000], ['.lvx-playlist-toggle'], 'dock'],
  ['compact', 'compact', [1280, 800], [], 'dock'],
  ['apple', 'apple', [1280, 800], ['.lvx-playlist-toggle'], 'dock'],
  ['berry', 'berry', [1280, 800], [], 'dock'],
  ['minimal', 'minimal', [1280, 800], [], 'dock'],
  ['phone', 'lumivox1', [390, 844], [], 'page'],
  ['tablet', 'lumivox1', [768, 900], [], 'dock'],
];
(async () => {
  const chromium = findChromium();
  if (!chromium) throw new Error('chromium not found on PATH');
  const browser = await launch(chromium);
  try {
    for (const [name, site, [width, height], clicks, keep] of SHOTS) {
      const context = await browser.newContext({ viewport: { width, height } });
      // Nothing from the web: the page head's web font falls back to the installed Inter.
      await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (r) => r.abort());
      const page = await context.newPage();
      await page.goto(`${base}/${site}/`);
      await page.waitForFunction(() => [...document.images].every((i) => i.complete));
      // The demo page's own heading would show through the open drawer in a close-up.
      if (keep === 'dock') await page.addStyleTag({ content: '.lvx-hero { visibility: hidden; }' });
      for (const c of clicks) {
        if (c.startsWith('search:')) await page.fill('.lvx-search', c.slice(7));
        else await page.click(c);
      }
      await page.waitForTimeout(800); // drawer and mini transitions
      let clip;
      if (keep === 'dock') {
        const r = await page.locator('.lvx-shell').boundingBox();
        const m = 28;
        const x = Math.max(0, r.x - m), y = Math.max(0, r.y - m);
        clip = { x, y, width: Math.min(width, r.x + r.width + m) - x, height: Math.min(height, r.y + r.height + m) - y };
      }
      await page.screenshot({ path: path.join(dir, `web-${name}.png`), clip });
      await context.close();
    }
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
JS
save "$work/web-player.png" manual-player.png -resize 900x -define png:compression-level=9
for n in dock drawer search mini cards compact apple berry minimal tablet; do
  save "$work/web-$n.png" "manual-$n.png" -resize '900x>'
done
save "$work/web-phone.png" manual-phone.png -resize 300x
