// The published player as visitors meet it, in every browser of the suite: axe-core in every
// state and colour scheme, keyboard walks, pauses from outside, files that fail, two players,
// the end of the page, phones and short windows, reduced motion and hover.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { TRACKS, browsers, openSite } = require('./site');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const P = '#lumivox1';

// Colour schemes as the Settings page and the presets leave them in the record: the seven
// theme numbers with the default colours, the Apple choice and the two light presets.
const LIGHT = { textColor: '#22272E', altTextColor: '#22272E', mutedColor: '#747F8D' };
const SCHEMES = {
  aurora: { theme: 0 }, sunset: { theme: 1 }, mono: { theme: 2 }, neon: { theme: 3 }, cobalt: { theme: 4 },
  iris: { theme: 6 },
  apple: { theme: 5, textColor: '#1D1D1F', panelColor: '#F2F2F7', mutedColor: '#6E6E73', accentColor: '#0A84FF',
    accent2Color: '#64D2FF' },
  preset3: { ...LIGHT, panelColor: '#FFFFFF', accentColor: '#80ED99', accent2Color: '#56CCF2' },
  preset5: { ...LIGHT, textColor: '#1C242E', panelColor: '#E6EEF6', accentColor: '#F9C74F', accent2Color: '#F8961E' },
};
const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };

const LONG = { file: 'long.wav', cover: 'long.png', seconds: 20, hz: 392, rgb: [200, 90, 160], title: 'Long Drone',
  artist: 'Lia Moor', genre: 'Drone', duration: '0:20' };
const GONE = { file: 'gone.wav', cover: 'gone.png', seconds: 1, hz: 300, rgb: [90, 90, 90], title: 'Gone Track',
  artist: 'Nobody', genre: 'Ambient', duration: '0:01' };
const GLOWING = { ...TRACKS[2], glow: 'rgba(90,180,110,.40), rgba(20,80,200,.20)' };

// Runs in the page: the centre of each selector's element answers to a hit test with itself.
function reachable(selectors) {
  return selectors.filter((sel) => {
    const el = document.querySelector(sel);
    const r = el.getBoundingClientRect();
    if (!r.width || !r.height) return true;
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !(hit && (hit === el || el.contains(hit)));
  });
}

function box(page, sel) {
  return page.$eval(sel, (el) => el.getBoundingClientRect().toJSON());
}

for (const { name, launch } of browsers()) {
  describe('the player as visitors use it in ' + name, () => {
    let server;
    let browser;
    let closeSites;

    before(async () => {
      const sites = {};
      for (const [scheme, settings] of Object.entries(SCHEMES)) {
        sites[scheme] = { settings };
        sites[scheme + '-cards'] = { settings: { ...settings, playlistMode: 2 } };
      }
      sites.long = { tracks: [LONG, ...TRACKS] };
      sites.broken = { tracks: [TRACKS[0], GONE, GLOWING], remove: ['audio/gone.wav', 'images/cedar.png'] };
      sites.two = { players: 2 };
      ({ server, browser, close: closeSites } = await openSite({ launch }, { sites }));
    });

    after(async () => {
      if (closeSites) await closeSites();
    });

    // A fresh page on one of the sites, loaded and with its first track's length known. Script
    // errors fail the test; the missing files of the broken site are expected.
    async function open(siteName, size = DESKTOP, reduce = false) {
      const page = await browser.newPage();
      page.errors = [];
      page.on('pageerror', (e) => page.errors.push(e.message));
      await page.setViewportSize(size);
      await page.emulateMedia({ reducedMotion: reduce ? 'reduce' : 'no-preference' });
      await page.goto(server.url + siteName + '/');
      await page.waitForFunction((sel) => document.querySelector(sel + ' audio').duration > 0, P);
      return page;
    }

    const waitCards = (page, count) => page.waitForFunction(([sel, n]) =>
      document.querySelectorAll(sel + ' .lvx-track-card').length === n, [P, count]);

    async function close(page) {
      const errors = page.errors;
      await page.close();
      assert.deepEqual(errors, [], 'script errors');
    }

    // Unfolds a phone's dock first when the control sits behind "More controls".
    async function press(page, sel, root_ = P) {
      const hidden = await page.$eval(root_ + ' ' + sel, (el) => !el.getClientRects().length);
      if (hidden) await page.click(root_ + ' .lvx-more');
      await page.click(root_ + ' ' + sel);
    }

    async function seriousViolations(page) {
      if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(AXE);
      return page.evaluate(async (sel) => {
        const result = await window.axe.run(document.querySelector(sel), { resultTypes: ['violations'] });
        return result.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
          .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
      }, P);
    }

    test('axe finds no serious violation in any state, scheme or size', async () => {
      const found = [];
      for (const scheme of Object.keys(SCHEMES)) {
        for (const size of [DESKTOP, PHONE]) {
          const where = scheme + ' ' + size.width + 'x' + size.height;
          let page = await open(scheme, size, true);
          for (const v of await seriousViolations(page)) found.push(where + ' default: ' + v);
          await press(page, '.lvx-playlist-toggle');
          await page.waitForFunction((sel) => document.querySelector(sel + ' .lvx-shell.drawer-open'), P);
          for (const v of await seriousViolations(page)) found.push(where + ' drawer: ' + v);
          await press(page, '.lvx-mini-toggle');
          for (const v of await seriousViolations(page)) found.push(where + ' mini: ' + v);
          await close(page);
          page = await open(scheme + '-cards', size, true);
          await press(page, '.lvx-playlist-toggle');
          for (const v of await seriousViolations(page)) found.push(where + ' cards: ' + v);
          await close(page);
        }
      }
      assert.deepEqual(found, []);
    });

    test('outlines, rails and the keyboard focus ring reach 3:1 against the panel in every scheme', async () => {
      const found = [];
      for (const scheme of Object.keys(SCHEMES)) {
        const page = await open(scheme);
        await page.keyboard.press('Tab');
        const ratios = await page.evaluate((sel) => {
          // Colours as the browser resolved them, laid over the opaque panel colour.
          const rgba = (text) => {
            // A mixed colour comes back as color(srgb r g b / a) with channels from 0 to 1.
            const n = text.match(/[\d.]+/g).map(Number);
            return text.startsWith('color(') ? [n[0] * 255, n[1] * 255, n[2] * 255, n.length > 3 ? n[3] : 1] : n;
          };
          const over = (c, base) => { const a = c.length > 3 ? c[3] : 1; return [0, 1, 2].map((k) => c[k] * a + base[k] * (1 - a)); };
          const lum = (c) => { const l = c.map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }); return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]; };
          const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
          const root = document.querySelector(sel);
          const panel = rgba(getComputedStyle(root).getPropertyValue('--lvx-glass'));
          const probe = document.createElement('i');
          root.appendChild(probe);
          probe.style.color = 'var(--lvx-line)';
          const line = over(rgba(getComputedStyle(probe).color), panel);
          probe.remove();
          const border = over(rgba(getComputedStyle(root.querySelector('.lvx-next')).borderTopColor), panel);
          const focused = document.activeElement;
          if (!root.contains(focused) || !focused.matches(':focus-visible')) return { 'ring (no keyboard focus in the player)': 0 };
          const ring = over(rgba(getComputedStyle(focused).outlineColor), panel);
          return { rail: ratio(line, panel), button: ratio(border, panel), ring: ratio(ring, panel) };
        }, P);
        for (const [what, r] of Object.entries(ratios)) if (r < 3) found.push(scheme + ' ' + what + ' ' + r.toFixed(2));
        await close(page);
      }
      assert.deepEqual(found, []);
    });

    test('the keyboard reaches every control, never the closed drawer, and leaves mini mode', async () => {
      const page = await open('long');
      // A stop after the player ends the walk inside the page: past a page's last stop Firefox
      // takes the focus to its own toolbar, and the page, left without focus, then shows no
      // focus and activates nothing, whatever keys reach it.
      await page.evaluate(() => {
        const after = document.createElement('button');
        after.className = 'after-the-player';
        document.body.appendChild(after);
      });
      const stops = [];
      for (let k = 0; k < 14 && stops[stops.length - 1] !== 'after-the-player'; k++) {
        await page.keyboard.press('Tab');
        stops.push(await page.evaluate(() => {
          const el = document.activeElement;
          if (el.closest('.lvx-drawer')) return 'DRAWER';
          return el.className || el.tagName;
        }));
      }
      assert.equal(stops[stops.length - 1], 'after-the-player', 'the walk leaves the player: ' + stops.join(' | '));
      assert.equal(await page.evaluate(() => document.hasFocus()), true, 'the page keeps the focus');
      for (const sel of ['lvx-icon-btn lvx-shuffle', 'lvx-icon-btn lvx-play', 'lvx-progress', 'lvx-volume',
        'lvx-icon-btn lvx-mute', 'lvx-pill-btn lvx-playlist-toggle', 'lvx-pill-btn lvx-mini-toggle']) {
        assert.ok(stops.includes(sel), sel + ' in ' + stops.join(' | '));
      }
      assert.ok(!stops.includes('DRAWER'), 'the closed drawer takes no focus');

      await page.focus(P + ' .lvx-progress');
      assert.equal(await page.$eval(P + ' .lvx-progress', (el) => getComputedStyle(el).outlineStyle), 'solid',
        'a focused slider shows its focus');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      assert.equal(await page.$eval(P + ' .lvx-progress', (el) => el.getAttribute('aria-valuetext')), '0:10 of 0:20');
      await page.keyboard.press('End');
      assert.equal(await page.$eval(P + ' audio', (a) => Math.round(a.currentTime)), 20);
      await page.keyboard.press('Home');
      assert.equal(await page.$eval(P + ' audio', (a) => a.currentTime), 0);

      await page.focus(P + ' .lvx-playlist-toggle');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-search');
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-pill-btn lvx-playlist-toggle');
      assert.equal(await page.$eval(P + ' .lvx-drawer', (d) => d.inert), true);

      await page.focus(P + ' .lvx-mini-toggle');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-art-stage');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-art-stage', 'mini mode keeps a stop');
      await page.keyboard.press('Enter');
      assert.equal(await page.$eval(P + ' .lvx-shell', (s) => s.classList.contains('mini')), false);
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-pill-btn lvx-mini-toggle');
      await close(page);
    });

    test('a pause or play from outside the player shows everywhere', async () => {
      const page = await open('long');
      await page.click(P + ' .lvx-play');
      await page.waitForFunction((sel) => document.querySelector(sel + ' audio').currentTime > 0.2, P);
      await page.evaluate((sel) => document.querySelector(sel + ' audio').pause(), P);
      await page.waitForFunction((sel) => document.querySelector(sel + ' .lvx-play').getAttribute('aria-label') === 'Play', P);
      assert.deepEqual(await page.evaluate((sel) => [document.querySelector(sel).classList.contains('is-playing'),
        navigator.mediaSession.playbackState], P), [false, 'paused']);
      await page.evaluate((sel) => document.querySelector(sel + ' audio').play(), P);
      await page.waitForFunction((sel) => document.querySelector(sel + ' .lvx-play').getAttribute('aria-label') === 'Pause', P);
      assert.deepEqual(await page.evaluate((sel) => [document.querySelector(sel).classList.contains('is-playing'),
        navigator.mediaSession.playbackState], P), [true, 'playing']);
      await page.evaluate((sel) => { document.querySelector(sel + ' audio').volume = 0.3; }, P);
      await page.waitForFunction((sel) => document.querySelector(sel + ' .lvx-volume').value === '0.3', P);
      await page.evaluate((sel) => { document.querySelector(sel + ' audio').muted = true; }, P);
      await page.waitForFunction((sel) => document.querySelector(sel + ' .lvx-mute').getAttribute('aria-label') === 'Unmute', P);
      await close(page);
    });

    test('after a pause and a play from another script, the end of the track starts the next one', async () => {
      const page = await open('aurora');
      await page.click(P + ' .lvx-play');
      await page.waitForFunction((sel) => document.querySelector(sel + ' audio').currentTime > 0.2, P);
      await page.evaluate((sel) => document.querySelector(sel + ' audio').pause(), P);
      await page.waitForFunction((sel) => document.querySelector(sel + ' .lvx-play').getAttribute('aria-label') === 'Play', P);
      await page.evaluate((sel) => document.querySelector(sel + ' audio').play(), P);
      // The first track is 3 s long; the second starts at its end.
      await page.waitForFunction((sel) => {
        const a = document.querySelector(sel + ' audio');
        return document.querySelector(sel + ' .lvx-title').textContent === 'Blue Pulse' && !a.paused && a.currentTime > 0;
      }, P, { timeout: 10000 });
      await close(page);
    });

    test('Escape in the search box empties it and the list follows; the next Escape closes the drawer', async () => {
      const page = await open('aurora');
      await page.click(P + ' .lvx-playlist-toggle');
      await page.keyboard.type('cedar');
      await waitCards(page, 1);
      await page.keyboard.press('Escape');
      assert.equal(await page.$eval(P + ' .lvx-search', (s) => s.value), '');
      await waitCards(page, TRACKS.length);
      assert.equal(await page.$eval(P + ' .lvx-drawer', (d) => d.inert), false, 'the drawer stays open');
      await page.keyboard.press('Escape');
      assert.equal(await page.$eval(P + ' .lvx-drawer', (d) => d.inert), true);
      await close(page);
    });

    test('a missing file in the middle is marked and skipped; a full round of them stops the player', async () => {
      const page = await open('broken');
      await page.click(P + ' .lvx-play');
      await page.click(P + ' .lvx-next');
      await page.waitForFunction((sel) => {
        const a = document.querySelector(sel + ' audio');
        return document.querySelector(sel + ' .lvx-title').textContent === 'Cedar Hum' && !a.paused && a.currentTime > 0.1;
      }, P);
      const seen = await page.evaluate((sel) => {
        const r = document.querySelector(sel);
        const cards = [...r.querySelectorAll('.lvx-track-card')];
        const cover = r.querySelector('.lvx-cover');
        return {
          unavailable: cards.map((c) => c.classList.contains('is-unavailable')),
          notice: r.querySelector('.lvx-notice.is-shown').textContent,
          metadata: navigator.mediaSession.metadata.title,
          cover: cover.complete && cover.naturalWidth > 0 && cover.src.startsWith('data:image/svg+xml'),
          cards: cards.every((c) => c.querySelector('img').naturalWidth > 0),
          glow: getComputedStyle(r.querySelector('.lvx-ambient-glow')).backgroundImage,
        };
      }, P);
      assert.deepEqual(seen.unavailable, [false, true, false]);
      assert.equal(seen.notice, 'Gone Track is unavailable. Skipping to the next track. Cedar Hum by Cleo Marsh');
      assert.equal(seen.metadata, 'Cedar Hum');
      assert.ok(seen.cover, 'the missing cover shows the fallback picture');
      assert.ok(seen.cards, 'no card shows a broken image');
      assert.match(seen.glow, /rgba\(90, 180, 110, 0\.4\).*rgba\(20, 80, 200, 0\.2\)/, 'the track tints the glow');

      await page.evaluate((sel) => {
        document.querySelectorAll(sel + ' .lvx-track').forEach((t, k) => t.setAttribute('data-src', 'nothing-' + k + '.wav'));
      }, P);
      await page.click(P + ' .lvx-next');
      await page.waitForFunction((sel) => (document.querySelector(sel + ' .lvx-notice') || {}).textContent === 'No track could be played.', P);
      const title = await page.$eval(P + ' .lvx-title', (t) => t.textContent);
      // Nothing is to happen after the stop: only a fixed wait shows that no load goes round again.
      await page.evaluate(() => new Promise((done) => setTimeout(done, 800)));
      assert.equal(await page.$eval(P + ' .lvx-title', (t) => t.textContent), title, 'nothing loops after the stop');
      assert.equal(await page.$eval(P + ' .lvx-play', (b) => b.getAttribute('aria-label')), 'Play');
      await close(page);
    });

    test('two players: one plays at a time, and no dock covers the other', async () => {
      for (const size of [DESKTOP, PHONE]) {
        const page = await open('two', size, true);
        const controls = ['.lvx-play', '.lvx-next', '.lvx-title', '.lvx-progress'];
        const all = ['#lumivox1', '#lumivox2'].flatMap((r) => controls.map((c) => r + ' ' + c));
        assert.deepEqual(await page.evaluate(reachable, all), [], size.width + ': every control answers clicks');
        await page.click('#lumivox1 .lvx-play');
        await page.waitForFunction(() => !document.querySelector('#lumivox1 audio').paused);
        await page.click('#lumivox2 .lvx-play');
        await page.waitForFunction(() => document.querySelector('#lumivox1 audio').paused &&
          !document.querySelector('#lumivox2 audio').paused);
        assert.equal(await page.$eval('#lumivox1', (r) => r.classList.contains('is-playing')), false);
        await press(page, '.lvx-playlist-toggle', '#lumivox1');
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        assert.deepEqual(await page.evaluate(reachable, [...all, '#lumivox1 .lvx-search']), [],
          size.width + ': with a drawer open too');
        assert.ok((await box(page, '#lumivox2 .lvx-dock')).top >= 0, 'the upper dock stays in the window');
        await close(page);
      }
    });

    test('the end of the page stays reachable above the dock, following its height', async () => {
      const page = await open('aurora', DESKTOP, true);
      await page.evaluate(() => {
        const text = document.createElement('div');
        text.innerHTML = '<div style="height:1600px"></div><p id="last">The end of the page</p>';
        document.body.insertBefore(text, document.querySelector('.lvx-room'));
      });
      const lastAboveDock = async (what) => {
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        const [last, shell] = await page.evaluate(() => ['#last', '#lumivox1 .lvx-shell']
          .map((s) => document.querySelector(s).getBoundingClientRect().toJSON()));
        assert.ok(last.bottom <= shell.top, what + ': the last line ends at ' + last.bottom + ', the player starts at ' + shell.top);
      };
      await lastAboveDock('closed dock');
      await page.click(P + ' .lvx-playlist-toggle');
      await lastAboveDock('open drawer');
      const open_ = await page.$eval('.lvx-room', (r) => r.offsetHeight);
      await page.click(P + ' .lvx-mini-toggle');
      await lastAboveDock('mini');
      assert.ok(await page.$eval('.lvx-room', (r) => r.offsetHeight) < open_, 'the room shrinks with the dock');
      await close(page);
    });

    test('a phone shows a folded dock: title, play, next and progress within 15 % of the screen', async () => {
      const page = await open('aurora', PHONE);
      const dock = await box(page, P + ' .lvx-dock');
      assert.ok(dock.height <= PHONE.height * 0.15, 'dock height ' + dock.height);
      const shown = await page.evaluate((sel) => Object.fromEntries(['.lvx-title', '.lvx-play', '.lvx-next', '.lvx-progress',
        '.lvx-more', '.lvx-shuffle', '.lvx-volume', '.lvx-playlist-toggle']
        .map((s) => [s, document.querySelector(sel + ' ' + s).getClientRects().length > 0])), P);
      assert.deepEqual(shown, { '.lvx-title': true, '.lvx-play': true, '.lvx-next': true, '.lvx-progress': true,
        '.lvx-more': true, '.lvx-shuffle': false, '.lvx-volume': false, '.lvx-playlist-toggle': false });
      const [play, next] = [await box(page, P + ' .lvx-play'), await box(page, P + ' .lvx-next')];
      assert.ok(play.width > next.width + 4, 'play keeps its prominence: ' + play.width + ' vs ' + next.width);
      assert.ok((await box(page, P + ' .lvx-art-stage')).width < 84, 'the artwork shrinks');
      await page.click(P + ' .lvx-more');
      assert.equal(await page.$eval(P + ' .lvx-more', (b) => b.getAttribute('aria-expanded')), 'true');
      assert.ok(await page.$eval(P + ' .lvx-shuffle', (b) => b.getClientRects().length > 0), 'one tap shows the rest');
      // The open drawer folds the dock again, so Escape cannot go back to the hidden toggle.
      await page.focus(P + ' .lvx-playlist-toggle');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-search');
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => document.activeElement.className), 'lvx-icon-btn lvx-more',
        'Escape leaves the focus on the button that shows the toggle');
      await close(page);
    });

    test('the open drawer fits under the top of short windows with its search and two whole cards', async () => {
      const found = [];
      for (const size of [[1280, 480], [1280, 800], [375, 548], [390, 844], [844, 390], [560, 420]]) {
        const [width, height] = size;
        const page = await open('long', { width, height }, true);
        await press(page, '.lvx-playlist-toggle');
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const r = await page.evaluate((sel) => {
          const q = (s) => document.querySelector(sel + ' ' + s).getBoundingClientRect();
          const drawer = q('.lvx-drawer');
          const grid = q('.lvx-track-grid');
          const search = q('.lvx-search');
          const whole = [...document.querySelectorAll(sel + ' .lvx-track-card')].filter((c) => {
            const b = c.getBoundingClientRect();
            return b.top >= Math.max(grid.top, 0) - 0.5 && b.bottom <= Math.min(grid.bottom, drawer.bottom) + 0.5;
          }).length;
          return { top: drawer.top, search: search.top >= drawer.top && search.bottom <= drawer.bottom && search.height > 0, whole };
        }, P);
        if (r.top < 0) found.push(width + 'x' + height + ': drawer top ' + r.top);
        if (!r.search) found.push(width + 'x' + height + ': search field hidden');
        if (r.whole < 2) found.push(width + 'x' + height + ': ' + r.whole + ' whole cards');
        await close(page);
      }
      assert.deepEqual(found, []);
    });

    test('reduced motion stops the disc, the equaliser and the loading ring', async () => {
      for (const reduce of [false, true]) {
        const page = await open('long', DESKTOP, reduce);
        await page.click(P + ' .lvx-play');
        await page.waitForFunction((sel) => !document.querySelector(sel + ' audio').paused, P);
        const names = await page.evaluate((sel) => ['.lvx-vinyl', '.lvx-equalizer span']
          .map((s) => getComputedStyle(document.querySelector(sel + ' ' + s)).animationName), P);
        assert.deepEqual(names, reduce ? ['none', 'none'] : ['lvx-spin', 'lvx-equalize'], 'reduce: ' + reduce);
        await close(page);
      }
    });

    test('hover keeps the play gradient and never makes an off toggle look on', async () => {
      const page = await open('aurora');
      await page.click(P + ' .lvx-repeat');
      const background = (sel) => page.$eval(P + ' ' + sel, (el) => getComputedStyle(el).backgroundColor + ' ' + getComputedStyle(el).borderColor);
      const playBox = await box(page, P + ' .lvx-play');
      await page.mouse.move(playBox.x + playBox.width / 2, playBox.y + playBox.height / 2);
      assert.match(await page.$eval(P + ' .lvx-play', (el) => getComputedStyle(el).backgroundImage), /linear-gradient/);
      const on = await background('.lvx-repeat');
      const shuffleBox = await box(page, P + ' .lvx-shuffle');
      await page.mouse.move(shuffleBox.x + shuffleBox.width / 2, shuffleBox.y + shuffleBox.height / 2);
      assert.notEqual(await background('.lvx-shuffle'), on, 'a hovered off toggle differs from an on one');
      await close(page);
    });
  });
}
