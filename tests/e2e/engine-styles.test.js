// The stylesheet's look where the engines draw things their own way: the drawer's scroll bar,
// the sliders' thumb and fill, the glass blur and the keyboard focus ring, in every browser of
// the suite, judged on the pixels of a screenshot where the computed style cannot tell.
'use strict';

const { test, describe, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { TRACKS, browsers, skipMissingBrowsers, openSite, openPage } = require('./site');
const { waitFor, box } = require('./look');
const { decodePng } = require('./png');

const P = '#lumivox1 ';
const ACCENT = [249, 199, 79]; // the default settings' accent, #F9C74F
// The focus ring: the accent moved half towards the default text colour, white, for 3:1 on any panel.
const RING = ACCENT.map((v) => (v + 255) / 2);

// A computed colour as 0-255 channels; a mixed colour comes back as color(srgb r g b) from 0 to 1.
function channels(text) {
  const n = text.match(/[\d.]+/g).map(Number);
  return text.startsWith('color(') ? n.slice(0, 3).map((v) => v * 255) : n.slice(0, 3);
}

// Pixels of a region of the viewport, read from a screenshot.
async function region(page, { x, y, width, height }) {
  const clip = { x: Math.floor(x), y: Math.floor(y), width: Math.ceil(width), height: Math.ceil(height) };
  const png = decodePng(await page.screenshot({ clip }));
  const pixels = [];
  for (let j = 0; j < png.height; j++) for (let i = 0; i < png.width; i++) pixels.push({ x: i, y: j, rgb: png.pixel(i, j) });
  return { width: png.width, height: png.height, pixels, at: (i, j) => png.pixel(i, j) };
}

const near = (a, b, tolerance) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= tolerance);
const white = (rgb) => rgb[0] >= 235 && rgb[1] >= 235 && rgb[2] >= 235;

async function openDrawer(page) {
  await page.click(P + '.lvx-playlist-toggle');
  await waitFor(page, (sel) => getComputedStyle(document.querySelector(sel + '.lvx-drawer')).opacity === '1' &&
    document.querySelector(sel + '.lvx-drawer').getBoundingClientRect().height > 300, P);
}

skipMissingBrowsers('engine styles');
for (const engine of browsers()) {
  describe('engine styles in ' + engine.name, () => {
    let site;
    let close;
    let server;
    let browser;
    let page;
    let faults;

    before(async () => {
      // Enough tracks that the drawer's list scrolls.
      const tracks = [0, 1, 2, 3].flatMap((k) => TRACKS.map((t) => ({ ...t, title: t.title + ' ' + (k + 1) })));
      ({ site, server, browser, close } = await openSite(engine, { tracks }));
    });

    after(async () => {
      if (close) await close();
    });

    beforeEach(async () => {
      ({ page, faults } = await openPage(browser, server.url));
    });

    afterEach(async () => {
      await page.close();
      assert.deepEqual(faults, [], 'the page reported faults');
    });

    test("the drawer's list scrolls with a thin bar in the accent, never a light default one", async () => {
      await openDrawer(page);
      const grid = await page.$eval(P + '.lvx-track-grid', (g) => {
        const r = g.getBoundingClientRect();
        const cs = getComputedStyle(g);
        const bar = g.offsetWidth - g.clientWidth - g.clientLeft - parseFloat(cs.borderRightWidth);
        return {
          scrolls: g.scrollHeight > g.clientHeight, width: cs.scrollbarWidth, color: cs.scrollbarColor,
          bar, right: r.right - parseFloat(cs.borderRightWidth), top: r.top, height: r.height,
        };
      });
      assert.ok(grid.scrolls, 'the list is long enough to scroll');
      assert.equal(grid.width, 'thin');
      assert.notEqual(grid.color, 'auto', 'the bar has the player\'s colours');
      // Headless Chromium hides scroll bars (Playwright's default); where one is drawn, look at it.
      if (grid.bar === 0) return;
      assert.ok(grid.bar <= 12, 'a thin bar beside the list, got ' + grid.bar + 'px');
      const strip = await region(page, { x: grid.right - grid.bar, y: grid.top, width: grid.bar, height: grid.height });
      const light = strip.pixels.filter((p) => white(p.rgb)).length;
      const thumb = strip.pixels.filter((p) => p.rgb[0] - p.rgb[2] > 40).length;
      assert.equal(light, 0, 'light pixels in the scroll bar');
      assert.ok(thumb >= 20, 'the thumb shows in the accent, ' + thumb + ' pixels');
    });

    test('the sliders draw a 17px thumb and fill with the accent up to their value', async () => {
      const slider = await box(page, P + '.lvx-volume');
      assert.equal(await page.$eval(P + '.lvx-volume', (v) => v.value), '0.78');
      const pad = 14;
      const area = await region(page, { x: slider.x - pad, y: slider.y - pad, width: slider.width + 2 * pad, height: slider.height + 2 * pad });
      // The thumb is white inside its 3px ring in the second accent: 11px of white in a 17px thumb.
      const whites = area.pixels.filter((p) => white(p.rgb));
      const xs = whites.map((p) => p.x);
      const ys = whites.map((p) => p.y);
      const across = [Math.max(...xs) - Math.min(...xs) + 1, Math.max(...ys) - Math.min(...ys) + 1];
      for (const size of across) assert.ok(Math.abs(size - 11) <= 2, 'white of the thumb ' + across.join('x'));
      const thumbCentre = (Math.max(...xs) + Math.min(...xs)) / 2 - pad;
      assert.ok(Math.abs(thumbCentre - slider.width * 0.78) < 12, 'the thumb stands at the value');
      const mid = Math.round(pad + slider.height / 2);
      const filled = area.at(Math.round(pad + slider.width * 0.3), mid);
      const empty = area.at(Math.round(pad + slider.width * 0.95), mid);
      assert.ok(near(filled, ACCENT, 24), 'filled part in the accent, got ' + filled);
      assert.ok(!near(empty, ACCENT, 80) && !white(empty), 'the rest of the track is neither accent nor white, got ' + empty);
    });

    test('the dock and the drawer blur what lies behind them', async () => {
      // The engine's own blur, on glass that lets the page through: the default panel lets nothing
      // through and so has none (glass.test.js).
      const filters = await page.evaluate((p) => {
        const root = document.querySelector(p);
        const opaque = root.classList.contains('is-opaque');
        root.classList.remove('is-opaque');
        const seen = ['.lvx-dock', '.lvx-drawer-inner'].map((s) => {
          const el = document.querySelector(p + s);
          el.style.transition = 'none';
          const filter = getComputedStyle(el).backdropFilter;
          el.style.removeProperty('transition');
          return filter;
        });
        root.classList.toggle('is-opaque', opaque);
        return seen;
      }, P);
      assert.deepEqual(filters, ['blur(30px) saturate(1.6)', 'blur(28px) saturate(1.45)']);
    });

    test('keyboard focus rings every control of the player in the accent; a mouse click rings none', async () => {
      await openDrawer(page);
      // A stop after the player: past a page's last stop Firefox takes the focus to its toolbar.
      await page.evaluate(() => document.body.appendChild(document.createElement('button')));
      await page.focus(P + '.lvx-search');
      const rings = [];
      for (let k = 0; k < 30; k++) {
        const ring = await page.evaluate(() => {
          const el = document.activeElement;
          if (!el || !el.closest('#lumivox1')) return null;
          const cs = getComputedStyle(el);
          return { name: el.className, style: cs.outlineStyle, width: cs.outlineWidth, color: cs.outlineColor };
        });
        if (!ring) break;
        rings.push(ring);
        await page.keyboard.press('Tab');
      }
      const names = rings.flatMap((r) => r.name.split(' '));
      for (const needed of ['lvx-search', 'lvx-category', 'lvx-track-card', 'lvx-play', 'lvx-progress', 'lvx-volume', 'lvx-mute', 'lvx-mini-toggle']) {
        assert.ok(names.includes(needed), needed + ' is reached by the keyboard: ' + names.join(' '));
      }
      const wrong = rings.filter((r) => r.style !== 'solid' || r.width !== '2px' || !near(channels(r.color), RING, 1));
      assert.deepEqual(wrong, []);

      await page.click(P + '.lvx-mute');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-icon-btn lvx-mute');
      assert.equal(await page.evaluate(() => document.hasFocus()), true, 'the page has the focus');
      assert.equal(await page.$eval(P + '.lvx-mute', (b) => getComputedStyle(b).outlineStyle), 'none', 'a clicked button shows no ring');
    });
  });
}
