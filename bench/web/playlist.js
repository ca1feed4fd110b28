#!/usr/bin/env node
// Playlist speed of the player runtime in Chromium with 2,000 tracks: constructor to first
// rendered frame, and one search keystroke (input event to grid rebuilt, and to the next
// frame); plus the raw and gzipped sizes of the script and the stylesheet. Prints figures.
// Usage: node bench/web/playlist.js [TRACKS] [RUNS]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { findChromium, launch, png } = require('../../tests/e2e/site');
const { playerMarkup, track, SCRIPT, STYLESHEET } = require('../../tests/web/helper');

const TRACKS = Number(process.argv[2]) || 2000;
const RUNS = Number(process.argv[3]) || 5;
const KEYSTROKES = 12;
const GENRES = ['Ambient', 'Classic', 'Country', 'Electronic', 'Jazz', 'Rock', 'Techno'];

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  const m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

const ms = (v) => v.toFixed(2).padStart(8) + ' ms';

function pageHtml() {
  // One small cover for all: a published page's covers are local files, and an address that
  // cannot be resolved here would time DNS failures instead of the player.
  const cover = 'data:image/png;base64,' + png([200, 120, 60], 32).toString('base64');
  const tracks = Array.from({ length: TRACKS }, (_, i) => track('Song ' + String(i).padStart(4, '0'),
    GENRES[i % GENRES.length], { artist: 'Artist ' + (i % 97), cover, duration: (2 + i % 4) + ':' + String(i % 60).padStart(2, '0') }));
  // The script is added after the markup and constructed by the benchmark itself, as the
  // page head's start-up script would once the document is parsed.
  return '<!DOCTYPE html><html><head><meta charset="utf-8"><style>' + STYLESHEET + '</style></head><body>' +
    playerMarkup({ tracks }) + '</body></html>';
}

// In the page: construct the player, then wait for the frame that shows it.
function constructAndRender() {
  return new Promise((resolve) => {
    const t0 = performance.now();
    window.player = new window.Lumivox('#Html1');
    const built = performance.now();
    requestAnimationFrame(() => setTimeout(() => resolve({ built: built - t0, frame: performance.now() - t0 })));
  });
}

function installKeystrokeProbe() {
  const search = document.querySelector('#Html1 .lvx-search');
  if (window.keystrokes) { window.keystrokes = []; return; }
  window.keystrokes = [];
  let t0 = 0;
  // Capturing on the window runs before the player's own handler on the search box; a handler
  // added after the player's runs right after it, once the grid has been rebuilt.
  window.addEventListener('input', () => { t0 = performance.now(); }, true);
  search.addEventListener('input', () => {
    const rebuilt = performance.now() - t0;
    const cards = document.querySelectorAll('#Html1 .lvx-track-card').length;
    requestAnimationFrame(() => setTimeout(() => {
      window.keystrokes.push({ rebuilt, frame: performance.now() - t0, cards });
    }));
  });
}

async function main() {
  const chromium = findChromium();
  if (!chromium) throw new Error("chromium not found on PATH (Debian's chromium package)");
  const browser = await launch(chromium);
  const html = pageHtml();
  const construct = [];
  const keys = [];
  const narrowKeys = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.setContent(html);
      await page.addScriptTag({ content: SCRIPT });
      construct.push(await page.evaluate(constructAndRender));
      if (run === 0) {
        const cards = await page.$$eval('#Html1 .lvx-track-card', (c) => c.length);
        if (cards !== TRACKS) throw new Error('expected ' + TRACKS + ' cards, found ' + cards);
      }
      await page.click('#Html1 .lvx-playlist-toggle');
      await page.focus('#Html1 .lvx-search');
      // "s" keeps every track ("Song ..."), Backspace brings them all back: each keystroke
      // rebuilds all cards, the worst case for the grid.
      const typed = async (keysToPress) => {
        await page.evaluate(installKeystrokeProbe);
        for (let k = 0; k < keysToPress.length; k++) {
          await page.keyboard.press(keysToPress[k]);
          await page.waitForFunction((n) => window.keystrokes.length >= n, k + 1);
        }
        return page.evaluate(() => window.keystrokes);
      };
      const all = await typed(Array.from({ length: KEYSTROKES }, (_, k) => (k % 2 ? 'Backspace' : 's')));
      for (const m of all) if (m.cards !== TRACKS) throw new Error('a keystroke left ' + m.cards + ' cards');
      keys.push(...all.slice(2)); // the first keystrokes warm the engine up
      // A narrowing search: "song 12" shows 100 cards, "song 127" 10; one keystroke apart.
      await page.fill('#Html1 .lvx-search', 'song 12');
      const narrow = await typed(Array.from({ length: KEYSTROKES }, (_, k) => (k % 2 ? 'Backspace' : '7')));
      narrowKeys.push(...narrow.slice(2));
      await page.close();
    }
  } finally {
    await browser.close();
  }

  console.log('Playlist of ' + TRACKS + ' tracks in ' + (await chromiumVersion(chromium)) + ', median of ' + RUNS +
    ' pages and ' + keys.length + ' keystrokes:');
  console.log('  constructor (grid built)         ' + ms(median(construct.map((c) => c.built))));
  console.log('  constructor to first frame       ' + ms(median(construct.map((c) => c.frame))));
  console.log('  keystroke with all cards shown (' + TRACKS + ' <-> ' + TRACKS + '):');
  console.log('    input to grid rebuilt          ' + ms(median(keys.map((k) => k.rebuilt))) + '   (goal: under 16 ms)');
  console.log('    input to next frame            ' + ms(median(keys.map((k) => k.frame))));
  console.log('  narrowing keystroke (100 <-> 10 cards):');
  console.log('    input to grid rebuilt          ' + ms(median(narrowKeys.map((k) => k.rebuilt))));
  console.log('    input to next frame            ' + ms(median(narrowKeys.map((k) => k.frame))));
  console.log('');
  const web = path.join(__dirname, '..', '..', 'web');
  let raw = 0;
  let gz = 0;
  console.log('  file                 raw     gzip -9');
  for (const f of ['lumivox.min.js', 'lumivox.css']) {
    const b = fs.readFileSync(path.join(web, f));
    const g = zlib.gzipSync(b, { level: 9 }).length;
    raw += b.length;
    gz += g;
    console.log('  ' + f.padEnd(16) + String(b.length).padStart(8) + String(g).padStart(10));
  }
  console.log('  ' + 'total'.padEnd(16) + String(raw).padStart(8) + String(gz).padStart(10) + '   (goal: under 6144 gzipped)');
}

async function chromiumVersion(executable) {
  try {
    return require('node:child_process').execFileSync(executable, ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return 'Chromium';
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
