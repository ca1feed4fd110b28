// What accessibility asks of the published player beyond what axe can see, in every browser of the
// suite: reflow at 320 CSS px and in a window of 320 x 200 (400 % zoom of 1280 x 800), the
// progress slider's target size, forced colours and right-to-left pages.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { TRACKS, browsers, skipMissingBrowsers, openSite, watchFaults } = require('./site');
const { waitFor, box } = require('./look');
const { decodePng } = require('./png');

const P = '#lumivox1 ';
const ACCENT = [249, 199, 79]; // the default settings' accent, #F9C74F
const near = (a, b, tolerance) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= tolerance);
// A slider's rail: its box less the clear borders that widen where it takes taps.
const rail = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  const cs = getComputedStyle(el);
  const [t, ri, b, l] = ['Top', 'Right', 'Bottom', 'Left'].map((side) => parseFloat(cs['border' + side + 'Width']));
  return { x: r.x + l, y: r.y + t, width: r.width - l - ri, height: r.height - t - b };
});
const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Runs in the page: the player's controls that show in the state it is in, as selectors.
function shownControls() {
  const root = document.querySelector('#lumivox1');
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden' && !el.closest('[inert]');
  return [...root.querySelectorAll('.lvx-shell button, .lvx-shell input, .lvx-shell select')].filter(shown)
    .map((el) => '.' + el.className.trim().split(/\s+/).join('.') + (el.classList.contains('lvx-track-card')
      ? ':nth-child(' + ([...el.parentNode.children].indexOf(el) + 1) + ')' : ''));
}

// Runs in the page: controls that stand outside the dock or the window, at the scroll positions they have.
function outside(controls) {
  const q = (s) => document.querySelector('#lumivox1 ' + s);
  const dock = q('.lvx-dock').getBoundingClientRect();
  const vw = document.documentElement.clientWidth;
  const found = [];
  for (const sel of controls) {
    const el = q(sel);
    const r = el.getBoundingClientRect();
    if (r.left < -0.5 || r.right > vw + 0.5) found.push(sel + ' leaves the window: ' + r.left + ' to ' + r.right);
    if (q('.lvx-dock').contains(el) && (r.left < dock.left - 0.5 || r.right > dock.right + 0.5)) {
      found.push(sel + ' leaves the dock: ' + r.left + ' to ' + r.right + ', the dock ' + dock.left + ' to ' + dock.right);
    }
  }
  return found;
}

// Runs in the page: controls that cannot be brought into the window and tapped there. Each is
// scrolled into view as the browser does for a focused control, then hit at its centre.
function unreachable(controls) {
  const found = [];
  for (const sel of controls) {
    const el = document.querySelector('#lumivox1 ' + sel);
    el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = el.getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    const hit = document.elementFromPoint(x, y);
    if (r.top < -0.5 || r.bottom > innerHeight + 0.5 || !hit || !el.contains(hit)) {
      found.push(sel + ' at ' + Math.round(r.top) + ' to ' + Math.round(r.bottom) + ' in ' + innerHeight + ' hits ' + (hit && hit.className));
    }
  }
  return found;
}

skipMissingBrowsers('accessibility beyond axe');
for (const engine of browsers()) {
  describe('accessibility beyond axe in ' + engine.name, { concurrency: 1 }, () => {
    let server;
    let browser;
    let close;
    let site;

    before(async () => {
      const tracks = [0, 1].flatMap((k) => TRACKS.map((t) => ({ ...t, title: t.title + ' ' + (k + 1) })));
      ({ site, server, browser, close } = await openSite(engine, { tracks }));
      const index = fs.readFileSync(path.join(site.site, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(site.site, 'rtl.html'), index.replace(/<html[^>]*>/, '<html lang="ar" dir="rtl">'));
    });

    after(async () => {
      if (close) await close();
    });

    async function open(viewport, file = '') {
      const page = await browser.newPage({ viewport, reducedMotion: 'reduce' });
      const faults = watchFaults(page);
      await page.goto(server.url + file);
      await waitFor(page, (p) => document.querySelector(p + 'audio').duration > 0, P);
      return { page, faults };
    }

    // The dock's three states on a phone: folded, unfolded by More controls, and with the drawer open.
    async function eachState(page, check) {
      await check('folded');
      await page.click(P + '.lvx-more');
      await frames(page);
      await check('unfolded');
      await page.evaluate((p) => document.querySelector(p + '.lvx-playlist-toggle').click(), P);
      await waitFor(page, (p) => document.querySelector(p + '.lvx-shell').classList.contains('drawer-open'), P);
      await frames(page);
      await check('drawer open');
    }

    test('at 320 CSS px wide no control leaves the dock or the window', async () => {
      const { page, faults } = await open({ width: 320, height: 800 });
      const found = [];
      await eachState(page, async (state) => {
        for (const f of await page.evaluate(outside, await page.evaluate(shownControls))) found.push(state + ': ' + f);
      });
      await page.close();
      assert.deepEqual(found, []);
      assert.deepEqual(faults, []);
    });

    test('at 320 x 200 every control can be reached, and the open drawer shows its list', async () => {
      const { page, faults } = await open({ width: 320, height: 200 });
      const found = [];
      await eachState(page, async (state) => {
        const controls = await page.evaluate(shownControls);
        assert.ok(controls.length >= 3, state + ': controls shown ' + controls.join(' '));
        for (const f of await page.evaluate(unreachable, controls)) found.push(state + ': ' + f);
        const shell = await box(page, P + '.lvx-shell');
        if (shell.top < -0.5) found.push(state + ': the shell starts ' + -shell.top + 'px above the window');
      });
      // Room for more than one card: a list of 0 px, or of a sliver, cannot be used.
      const list = await box(page, P + '.lvx-track-grid');
      const card = await box(page, P + '.lvx-track-card');
      assert.ok(list.height >= card.height * 1.2, 'the list is ' + list.height + 'px tall, a card ' + card.height + 'px');
      await page.close();
      assert.deepEqual(found, []);
      assert.deepEqual(faults, []);
    });

    for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 800 }]) {
      test('at ' + viewport.width + ' px a tap 11px above or below the middle of the progress line still seeks; the line looks as it did', async () => {
        const { page, faults } = await open(viewport);
        const bar = await box(page, P + '.lvx-progress');
        assert.ok(bar.height >= 24, 'the slider takes taps over ' + bar.height + 'px');
        const centre = bar.y + bar.height / 2;
        // The line keeps its place: the row of times and slider is no taller than its text.
        const wrap = await box(page, P + '.lvx-progress-wrap');
        assert.ok(wrap.height < 20, 'the progress row is ' + wrap.height + 'px tall');
        const line = await rail(page, P + '.lvx-progress');
        for (const [dy, share] of [[-11, 0.25], [11, 0.75]]) {
          await page.mouse.click(line.x + line.width * share, centre + dy);
          const at = await page.$eval(P + 'audio', (a) => a.currentTime / a.duration);
          assert.ok(Math.abs(at - share) < 0.06, 'a tap ' + dy + 'px off the line seeks to ' + share + ', got ' + at);
        }
        await page.mouse.move(0, 0);
        await page.evaluate((p) => document.activeElement.blur(), P);
        // A column through the filled part: the accent over 7 rows, centred on the slider.
        const x = Math.round(line.x + line.width * 0.4);
        const top = Math.floor(centre - 16);
        const png = decodePng(await page.screenshot({ clip: { x, y: top, width: 1, height: 32 } }));
        const rows = [];
        for (let y = 0; y < png.height; y++) if (near(png.pixel(0, y), ACCENT, 30)) rows.push(y + top);
        assert.equal(rows.length, 7, 'the filled line is ' + rows.length + ' rows tall');
        const middle = (rows[0] + rows[rows.length - 1] + 1) / 2;
        assert.ok(Math.abs(middle - centre) <= 1, 'the line is centred at ' + middle + ', the slider at ' + centre);
        await page.close();
        assert.deepEqual(faults, []);
      });
    }

    test('in forced colours the sliders keep their rails and the playing card is told apart', async () => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 }, reducedMotion: 'reduce', forcedColors: 'active' });
      const faults = watchFaults(page);
      await page.goto(server.url);
      await waitFor(page, (p) => document.querySelector(p + 'audio').duration > 0, P);
      assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true, 'forced colours are on');
      await page.evaluate((p) => {
        const bar = document.querySelector(p + '.lvx-progress');
        bar.value = 40;
        bar.dispatchEvent(new Event('input'));
        document.querySelector(p + '.lvx-playlist-toggle').click();
      }, P);
      await waitFor(page, (p) => getComputedStyle(document.querySelector(p + '.lvx-drawer')).opacity === '1', P);
      const pixel = async (x, y) => decodePng(await page.screenshot({ clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1 } })).pixel(0, 0);
      const found = [];
      for (const slider of ['.lvx-progress', '.lvx-volume']) {
        const b = await rail(page, P + slider);
        const y = b.y + b.height / 2;
        // Away from the thumb: a filled point, an unfilled one, and the panel just above the slider.
        const [filled, rest, panel] = [await pixel(b.x + b.width * 0.15, y), await pixel(b.x + b.width * 0.97, y), await pixel(b.x + b.width * 0.5, b.y - 12)];
        if (near(filled, panel, 40)) found.push(slider + ': the fill ' + filled + ' does not show on the panel ' + panel);
        if (near(rest, panel, 40)) found.push(slider + ': the rail ' + rest + ' does not show on the panel ' + panel);
        if (near(filled, rest, 40)) found.push(slider + ': fill and rail look alike, ' + filled + ' and ' + rest);
      }
      // The top edge of the playing card and of another, where no text or cover stands.
      const strip = async (sel) => {
        const b = await box(page, P + sel);
        return decodePng(await page.screenshot({ clip: { x: Math.round(b.x + 30), y: Math.round(b.y), width: 120, height: 8 } }));
      };
      const [active, other] = [await strip('.lvx-track-card.active'), await strip('.lvx-track-card:not(.active)')];
      let differ = 0;
      for (let y = 0; y < active.height; y++) for (let x = 0; x < active.width; x++) if (!near(active.pixel(x, y), other.pixel(x, y), 40)) differ++;
      if (differ < 120) found.push('the playing card\'s edge differs from another card\'s in ' + differ + ' pixels');
      await page.close();
      assert.deepEqual(found, []);
      assert.deepEqual(faults, []);
    });

    test('on a right-to-left page the sliders fill from their thumb\'s side and the arrows point the way they move', async () => {
      const found = [];
      const icons = {};
      for (const file of ['', 'rtl.html']) {
        const { page, faults } = await open({ width: 1280, height: 800 }, file);
        await page.evaluate((p) => {
          const bar = document.querySelector(p + '.lvx-progress');
          bar.value = 25;
          bar.dispatchEvent(new Event('input'));
        }, P);
        const rtl = file !== '';
        for (const slider of ['.lvx-progress', '.lvx-volume']) {
          const b = await rail(page, P + slider);
          const png = decodePng(await page.screenshot({ clip: { x: Math.round(b.x), y: Math.round(b.y + b.height / 2), width: Math.round(b.width), height: 1 } }));
          // The thumb's white middle, and the accent on either side of the slider.
          const xs = [];
          for (let x = 0; x < png.width; x++) if (png.pixel(x, 0).slice(0, 3).every((v) => v > 235)) xs.push(x);
          const thumb = (xs[0] + xs[xs.length - 1]) / 2 / png.width;
          const start = near(png.pixel(Math.round(png.width * 0.03), 0), ACCENT, 40);
          const end = near(png.pixel(Math.round(png.width * 0.97), 0), ACCENT, 40);
          // The value's end is on the right of a left-to-right slider and on the left of the other.
          const filledFrom = start && !end ? 'left' : end && !start ? 'right' : 'both or neither';
          const want = rtl ? 'right' : 'left';
          if (filledFrom !== want) found.push((rtl ? 'rtl ' : 'ltr ') + slider + ' fills from ' + filledFrom + ', its thumb at ' + thumb.toFixed(2));
          const value = slider === '.lvx-progress' ? 0.25 : 0.78;
          if (Math.abs((rtl ? 1 - thumb : thumb) - value) > 0.06) found.push((rtl ? 'rtl ' : 'ltr ') + slider + ' thumb at ' + thumb.toFixed(2));
        }
        for (const button of ['.lvx-prev', '.lvx-next']) {
          const b = await box(page, P + button + ' .lvx-icon');
          icons[button + (rtl ? ' rtl' : '')] = decodePng(await page.screenshot({ clip: { x: Math.round(b.x), y: Math.round(b.y), width: Math.round(b.width), height: Math.round(b.height) } }));
        }
        const [prev, play, next] = await Promise.all(['.lvx-prev', '.lvx-play', '.lvx-next'].map((s) => box(page, P + s)));
        if (rtl !== (next.x < play.x && prev.x > play.x)) found.push((rtl ? 'rtl' : 'ltr') + ': the row is not mirrored');
        await page.close();
        assert.deepEqual(faults, []);
      }
      // A mirrored row turns its arrows: each right-to-left icon is the left-to-right one mirrored.
      for (const button of ['.lvx-prev', '.lvx-next']) {
        const [ltr, rtl] = [icons[button], icons[button + ' rtl']];
        let same = 0;
        let mirrored = 0;
        for (let y = 0; y < ltr.height; y++) {
          for (let x = 0; x < ltr.width; x++) {
            if (near(rtl.pixel(x, y), ltr.pixel(x, y), 60)) same++;
            if (near(rtl.pixel(x, y), ltr.pixel(ltr.width - 1 - x, y), 60)) mirrored++;
          }
        }
        if (mirrored <= same) found.push(button + ': its right-to-left arrow is not mirrored (' + mirrored + ' mirrored, ' + same + ' same pixels)');
      }
      assert.deepEqual(found, []);
    });

    test('on a right-to-left phone the folded dock keeps its order, mirrored, with nothing over the title', async () => {
      const { page, faults } = await open({ width: 390, height: 800 }, 'rtl.html');
      const parts = ['.lvx-art-stage', '.lvx-title', '.lvx-play', '.lvx-next', '.lvx-more'];
      const boxes = await Promise.all(parts.map((s) => box(page, P + s)));
      const found = [];
      // From the right: artwork, title, then play, next and more.
      for (let i = 1; i < parts.length; i++) {
        if (boxes[i].x + boxes[i].width > boxes[i - 1].x + 0.5) found.push(parts[i] + ' is not left of ' + parts[i - 1]);
      }
      const dock = await box(page, P + '.lvx-dock');
      for (let i = 0; i < parts.length; i++) {
        if (boxes[i].x < dock.x - 0.5 || boxes[i].x + boxes[i].width > dock.x + dock.width + 0.5) found.push(parts[i] + ' leaves the dock');
      }
      await page.close();
      assert.deepEqual(found, []);
      assert.deepEqual(faults, []);
    });
  });
}
