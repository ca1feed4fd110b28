#!/usr/bin/env node
// Screenshots of the published player at a desktop and a phone size, for the docs and for
// looking at the layout: default, drawer open, cards, mini, compact, apple, a light preset, the
// unfolded phone dock, a track whose file is missing, two players on one page, and the drawer in
// each theme.
// Usage: tools/screenshots-web.js [--browser chromium|firefox] [OUT_DIR]
// (default Chromium and docs/screenshots; Firefox's files end in -firefox; LUMIVOX_HOST as in the tests)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { REPO, TRACKS, publishSite, serve, browsers, missingBrowsers } = require('../tests/e2e/site');

const args = process.argv.slice(2);
const at = args.indexOf('--browser');
const BROWSER = at >= 0 ? (args.splice(at, 2)[1] || '').toLowerCase() : 'chromium';
const OUT = path.resolve(args[0] || path.join(REPO, 'docs', 'screenshots'));
// Chromium's pictures are the docs' own; the other engines' stand beside them.
const SUFFIX = BROWSER === 'chromium' ? '' : '-' + BROWSER;
const SIZES = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'phone', width: 390, height: 844 },
];

// Choosing "Apple" in the Settings page sets theme 5 and these colours; the published
// page takes its colours from them, so the theme number alone would still look dark.
const APPLE = {
  theme: 5, backgroundColor: '#FFFFFF', textColor: '#1D1D1F', panelColor: '#F2F2F7', altTextColor: '#3C3C43',
  mutedColor: '#6E6E73', railColor: '#D1D1D6', accentColor: '#0A84FF', accent2Color: '#64D2FF',
  railFillColor: '#0A84FF', railFill2Color: '#64D2FF',
};

// The light preset 3 as ApplyPreset leaves the colours.
const LIGHT = { textColor: '#22272E', altTextColor: '#22272E', mutedColor: '#747F8D', panelColor: '#FFFFFF',
  accentColor: '#80ED99', accent2Color: '#56CCF2' };
// The other themes as the Settings page's presets set them: a theme number and its accents.
const THEMES = {
  sunset: { theme: 1, accentColor: '#FF5F7E', accent2Color: '#BF5AF2' },
  mono: { theme: 2, accentColor: '#E5E7EB', accent2Color: '#94A3B8' },
  neon: { theme: 3, accentColor: '#80ED99', accent2Color: '#56CCF2' },
  cobalt: { theme: 4, accentColor: '#5B8CFF', accent2Color: '#22D3EE' },
  iris: { theme: 6, accentColor: '#A78BFA', accent2Color: '#6366F1' },
};
const GONE = { ...TRACKS[1], file: 'gone.wav', title: 'Gone Track' };

// Record settings: layout 1 is compact, playlist mode 2 cards; files removed after publishing.
const SITES = {
  default: {},
  cards: { settings: { playlistMode: 2 } },
  compact: { settings: { layout: 1 } },
  apple: { settings: APPLE },
  light: { settings: LIGHT },
  broken: { tracks: [TRACKS[0], GONE, TRACKS[2]], remove: ['audio/gone.wav'] },
  two: { players: 2 },
  ...Object.fromEntries(Object.entries(THEMES).map(([name, settings]) => [name, { settings }])),
};

const SHOTS = [
  { name: 'default', site: 'default' },
  { name: 'drawer', site: 'default', click: ['.lvx-playlist-toggle'] },
  { name: 'cards', site: 'cards', click: ['.lvx-playlist-toggle'] },
  { name: 'mini', site: 'default', click: ['.lvx-mini-toggle'] },
  { name: 'compact', site: 'compact' },
  { name: 'apple', site: 'apple', click: ['.lvx-playlist-toggle'] },
  { name: 'light', site: 'light', click: ['.lvx-playlist-toggle'] },
  { name: 'more', site: 'default', click: ['.lvx-more'], phoneOnly: true },
  { name: 'unavailable', site: 'broken', click: ['.lvx-playlist-toggle', '.lvx-play', '.lvx-next'] },
  { name: 'two', site: 'two' },
  ...Object.keys(THEMES).map((theme) => ({ name: theme, site: theme, click: ['.lvx-playlist-toggle'] })),
];

async function main() {
  const engine = browsers().find((b) => b.name.toLowerCase() === BROWSER);
  if (!engine) {
    const missing = missingBrowsers().find((b) => b.name.toLowerCase() === BROWSER);
    throw new Error(missing ? missing.reason : 'unknown browser ' + BROWSER + ' (chromium or firefox)');
  }
  fs.mkdirSync(OUT, { recursive: true });
  const sites = {};
  const servers = [];
  const browser = await engine.launch();
  try {
    for (const [name, { remove = [], ...options }] of Object.entries(SITES)) {
      sites[name] = publishSite(options);
      for (const f of remove) fs.rmSync(path.join(sites[name].site, f));
      const server = await serve(sites[name].site);
      servers.push(server);
      sites[name].url = server.url;
    }
    for (const size of SIZES) {
      for (const shot of SHOTS) {
        if (shot.phoneOnly && size.name !== 'phone') continue;
        const page = await browser.newPage({ viewport: { width: size.width, height: size.height } });
        await page.goto(sites[shot.site].url);
        // Covers in the closed drawer are lazy and skipped, so they load once it opens.
        const shown = () => [...document.images].every((i) => i.complete || !i.checkVisibility({ contentVisibilityAuto: true }));
        await page.waitForFunction(shown);
        for (const sel of shot.click || []) {
          // A phone's folded dock keeps most controls behind "More controls"; a desktop has no such button.
          const el = '#lumivox1 ' + sel;
          const hidden = await page.$eval(el, (e) => !e.getClientRects().length);
          if (hidden && sel === '.lvx-more') continue;
          if (hidden) await page.click('#lumivox1 .lvx-more');
          await page.click(el);
        }
        await page.waitForTimeout(700); // drawer and mini transitions
        await page.waitForFunction(shown);
        const file = path.join(OUT, shot.name + '-' + size.width + 'x' + size.height + SUFFIX + '.png');
        await page.screenshot({ path: file });
        console.log(path.relative(REPO, file), fs.statSync(file).size, 'bytes');
        await page.close();
      }
    }
  } finally {
    await browser.close();
    for (const s of servers) await s.stop();
    for (const s of Object.values(sites)) fs.rmSync(s.dir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
