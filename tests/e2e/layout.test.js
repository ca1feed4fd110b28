// The published dock's layout in every browser of the suite across viewport widths: the shell stays in view,
// nothing in the dock overflows its column, no two controls overlap, and the drawer sits
// above the dock. Also that the player's typeface reaches its form controls.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { TRACKS, openSite, browsers, skipMissingBrowsers, watchFaults } = require('./site');
const { settled, frames } = require('./look');

const VIEWPORTS = [[1280, 800], [1024, 768], [901, 800], [900, 800], [700, 800], [700, 600], [561, 800], [520, 800],
  [390, 844], [390, 667], [360, 640]];
// Record settings: layout 1 is compact, playlist mode 2 cards.
const SITES = { full: {}, compact: { layout: 1 }, cards: { playlistMode: 2 } };

// Runs in the page: every layout fault found for player 1, as text.
function layoutFaults() {
  const root = document.querySelector('#lumivox1');
  const q = (s) => root.querySelector(s);
  const box = (el) => el.getBoundingClientRect();
  const visible = (el) => { const r = box(el); return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden'; };
  const faults = [];
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  const shell = box(q('.lvx-shell'));
  if (shell.left < 0 || shell.right > vw + 0.5 || shell.bottom > vh + 0.5 || shell.top < 0) {
    faults.push('shell out of view: ' + JSON.stringify(shell));
  }
  for (const sel of ['.lvx-dock', '.lvx-now-playing', '.lvx-center', '.lvx-control-row', '.lvx-progress-wrap',
    '.lvx-right', '.lvx-volume-line', '.lvx-mode-line']) {
    const el = q(sel);
    if (el && visible(el) && el.scrollWidth > el.clientWidth + 1) {
      faults.push(sel + ' overflows: ' + el.scrollWidth + ' > ' + el.clientWidth);
    }
  }
  const dock = box(q('.lvx-dock'));
  const controls = [...q('.lvx-dock').querySelectorAll('button, input, .lvx-current, .lvx-duration, .lvx-title, .lvx-art-stage')]
    .filter(visible);
  for (const el of controls) {
    const r = box(el);
    if (r.left < dock.left - 0.5 || r.right > dock.right + 0.5 || r.top < dock.top - 0.5 || r.bottom > dock.bottom + 0.5) {
      faults.push(el.className + ' sticks out of the dock');
    }
  }
  for (let i = 0; i < controls.length; i++) {
    for (let j = i + 1; j < controls.length; j++) {
      const a = box(controls[i]);
      const b = box(controls[j]);
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 1 && h > 1) faults.push(controls[i].className + ' overlaps ' + controls[j].className);
    }
  }
  if (q('.lvx-shell').classList.contains('drawer-open')) {
    const drawer = box(q('.lvx-drawer'));
    if (drawer.bottom > dock.top + 0.5) faults.push('drawer reaches into the dock');
    if (drawer.top < 0) faults.push('drawer leaves the top of the view');
    const grid = q('.lvx-track-grid');
    if (grid.scrollWidth > grid.clientWidth + 1) faults.push('track grid overflows sideways');
    if (box(grid).bottom > drawer.bottom + 0.5) faults.push('track grid cut off by the drawer');
    const search = q('.lvx-search');
    if (search && box(search).top < 0) faults.push('search field out of view');
  }
  return faults;
}

skipMissingBrowsers('dock layout');
function layoutSuite(engine) {
  describe('dock layout in ' + engine.name, { concurrency: 1 }, () => {
    let urls;
    let close;
    let page;
    let faults;

    before(async () => {
      // Enough tracks to fill the grid up to its scrolling height.
      const tracks = [0, 1, 2].flatMap((k) => TRACKS.map((t) => ({ ...t, title: t.title + ' ' + (k + 1) })));
      const sites = Object.fromEntries(Object.entries(SITES).map(([name, settings]) => [name, { settings, tracks }]));
      let browser;
      ({ urls, browser, close } = await openSite(engine, { sites }));
      page = await browser.newPage();
      faults = watchFaults(page);
    });

    after(async () => {
      if (close) await close();
    });

    for (const name of Object.keys(SITES)) {
      test(name + ': dock and drawer fit at every width', async () => {
        await page.setViewportSize({ width: 1280, height: 800 });
        await page.goto(urls[name]);
        const found = [];
        for (const drawer of [false, true]) {
          if (drawer) {
            // A phone's folded dock keeps the toggle behind "More controls"; open it at desktop width.
            await page.setViewportSize({ width: 1280, height: 800 });
            await page.click('#lumivox1 .lvx-playlist-toggle');
            await settled(page); // the drawer's opening transition
          }
          for (const [width, height] of VIEWPORTS) {
            await page.setViewportSize({ width, height });
            // The player measures the room above its dock when the window changes: one frame.
            await frames(page);
            for (const f of await page.evaluate(layoutFaults)) found.push(width + 'x' + height + (drawer ? ' drawer' : '') + ': ' + f);
          }
        }
        assert.deepEqual(found, []);
      });
    }

    test('mini mode keeps the artwork disc in view at every width', async () => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.goto(urls.compact);
      await page.click('#lumivox1 .lvx-mini-toggle');
      for (const [width, height] of VIEWPORTS) {
        await page.setViewportSize({ width, height });
        const [shell, stage] = await page.evaluate(() => ['.lvx-shell', '.lvx-art-stage']
          .map((s) => document.querySelector('#lumivox1 ' + s).getBoundingClientRect().toJSON()));
        assert.deepEqual([shell.width, shell.height], [84, 84], width + ': shell is the disc');
        assert.deepEqual([stage.width, stage.height], [84, 84], width + ': disc fills the shell');
        assert.ok(shell.left >= 0 && shell.right <= width && shell.bottom <= height, width + ': disc in view');
      }
    });

    test("the player's typeface reaches the cards, pill buttons and search fields", async () => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.goto(urls.full);
      const families = await page.evaluate(() => Object.fromEntries(
        ['.lvx-title', '.lvx-track-card', '.lvx-track-title', '.lvx-pill-btn', '.lvx-search', '.lvx-category']
          .map((s) => [s, getComputedStyle(document.querySelector('#lumivox1 ' + s)).fontFamily])));
      for (const [sel, family] of Object.entries(families)) assert.equal(family, families['.lvx-title'], sel);
    });

    // Where a short window squeezes the list below its own height, no card of a useful size fits
    // (700 x 600 leaves it about 100px); those sizes are left out and the others counted.
    test('cards: every card fits whole in a list of its full height, at every width', async () => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.goto(urls.cards);
      await page.click('#lumivox1 .lvx-playlist-toggle');
      await page.waitForFunction(() => getComputedStyle(document.querySelector('#lumivox1 .lvx-drawer')).opacity === '1');
      const found = [];
      let checked = 0;
      for (const [width, height] of VIEWPORTS) {
        await page.setViewportSize({ width, height });
        await frames(page);
        const [list, full, card] = await page.evaluate(() => {
          const grid = document.querySelector('#lumivox1 .lvx-track-grid');
          return [grid.clientHeight, parseFloat(getComputedStyle(grid).maxHeight),
            document.querySelector('#lumivox1 .lvx-track-card').getBoundingClientRect().height];
        });
        if (list + 1 < full) continue;
        checked++;
        if (card > list) found.push(width + 'x' + height + ': a card is ' + card + 'px tall in a ' + list + 'px list');
      }
      assert.deepEqual(found, []);
      assert.ok(checked >= VIEWPORTS.length - 2, 'sizes with the list at its full height: ' + checked);
    });

    test('the pages reported no faults', () => {
      assert.deepEqual(faults, []);
    });
  });
}

// The browsers lay out side by side; each suite's own tests share one page, one at a time.
describe('dock layout', { concurrency: true }, () => browsers().forEach(layoutSuite));
