#!/usr/bin/env node
// Screenshots of the published player in Chromium at a desktop and a phone size, for the
// docs and for looking at the layout: default, drawer open, cards, mini, compact, and the drawer
// in each theme.
// Usage: tools/screenshots-web.js [OUT_DIR]   (default docs/screenshots; LUMIVOX_HOST as in the tests)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { REPO, publishSite, serve, findChromium, launch } = require('../tests/e2e/site');

const OUT = path.resolve(process.argv[2] || path.join(REPO, 'docs', 'screenshots'));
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

// The other themes as the Settings page's presets set them: a theme number and its accents.
const THEMES = {
  sunset: { theme: 1, accentColor: '#FF5F7E', accent2Color: '#BF5AF2' },
  mono: { theme: 2, accentColor: '#E5E7EB', accent2Color: '#94A3B8' },
  neon: { theme: 3, accentColor: '#80ED99', accent2Color: '#56CCF2' },
  cobalt: { theme: 4, accentColor: '#5B8CFF', accent2Color: '#22D3EE' },
  iris: { theme: 6, accentColor: '#A78BFA', accent2Color: '#6366F1' },
};

// Record settings: layout 1 is compact, playlist mode 2 cards.
const SITES = {
  default: {},
  cards: { playlistMode: 2 },
  compact: { layout: 1 },
  apple: APPLE,
  ...THEMES,
};

const SHOTS = [
  { name: 'default', site: 'default' },
  { name: 'drawer', site: 'default', click: ['.lvx-playlist-toggle'] },
  { name: 'cards', site: 'cards', click: ['.lvx-playlist-toggle'] },
  { name: 'mini', site: 'default', click: ['.lvx-mini-toggle'] },
  { name: 'compact', site: 'compact' },
  { name: 'apple', site: 'apple', click: ['.lvx-playlist-toggle'] },
  ...Object.keys(THEMES).map((theme) => ({ name: theme, site: theme, click: ['.lvx-playlist-toggle'] })),
];

async function main() {
  const chromium = findChromium();
  if (!chromium) throw new Error("chromium not found on PATH (Debian's chromium package)");
  fs.mkdirSync(OUT, { recursive: true });
  const sites = {};
  const servers = [];
  const browser = await launch(chromium);
  try {
    for (const [name, settings] of Object.entries(SITES)) {
      sites[name] = publishSite({ settings });
      const server = await serve(sites[name].site);
      servers.push(server);
      sites[name].url = server.url;
    }
    for (const size of SIZES) {
      const context = await browser.newContext({ viewport: { width: size.width, height: size.height } });
      // The web font cannot be fetched here; failing at once keeps the shots from waiting on it.
      await context.route(/^https:/, (route) => route.abort());
      for (const shot of SHOTS) {
        const page = await context.newPage();
        await page.goto(sites[shot.site].url);
        // Covers in the closed drawer are lazy and skipped, so they load once it opens.
        const shown = () => [...document.images].every((i) => i.complete || !i.checkVisibility({ contentVisibilityAuto: true }));
        await page.waitForFunction(shown);
        for (const sel of shot.click || []) await page.click('#lumivox1 ' + sel);
        await page.waitForTimeout(700); // drawer and mini transitions
        await page.waitForFunction(shown);
        const file = path.join(OUT, shot.name + '-' + size.width + 'x' + size.height + '.png');
        await page.screenshot({ path: file });
        console.log(path.relative(REPO, file), fs.statSync(file).size, 'bytes');
        await page.close();
      }
      await context.close();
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
