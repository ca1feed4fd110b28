// A long playlist in every browser of the suite: the grid holds only the rows in and near its
// view, yet scrolls, searches, plays and tabs through the whole list as a short one does.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { TRACKS, browsers, skipMissingBrowsers, openSite, openPage } = require('./site');
const { waitFor, frames } = require('./look');

const P = '#lumivox1 ';
const COUNT = 600;
// The three test tones, reused: six hundred tracks without six hundred files.
const LONG = Array.from({ length: COUNT }, (_, i) => ({
  ...TRACKS[i % 3], title: 'Track ' + (i + 1), artist: 'Artist ' + (i % 7), genre: i % 2 ? 'Odd' : 'Even',
}));
const SITES = { list: {}, cards: { playlistMode: 2 } };

const grid = (page) => page.$eval(P + '.lvx-track-grid', (g) => {
  const cards = [...g.querySelectorAll('.lvx-track-card')];
  const box = g.getBoundingClientRect();
  const seen = cards.filter((c) => {
    const r = c.getBoundingClientRect();
    return r.bottom > box.top + 1 && r.top < box.bottom - 1;
  });
  return {
    count: cards.length,
    titles: cards.map((c) => c.querySelector('.lvx-track-title').textContent),
    seen: seen.map((c) => c.querySelector('.lvx-track-title').textContent),
    scrollTop: g.scrollTop,
    scrollHeight: g.scrollHeight,
    clientHeight: g.clientHeight,
  };
});

skipMissingBrowsers('long playlist');
for (const engine of browsers()) {
  for (const [layout, settings] of Object.entries(SITES)) {
    describe('a long playlist (' + layout + ') in ' + engine.name, { concurrency: 1 }, () => {
      let server;
      let browser;
      let close;
      before(async () => {
        ({ server, browser, close } = await openSite(engine, { tracks: LONG, settings }));
      });
      after(async () => {
        if (close) await close();
      });

      async function open() {
        const { page, faults } = await openPage(browser, server.url);
        await page.click(P + '.lvx-playlist-toggle');
        await waitFor(page, (sel) => document.querySelector(sel).getBoundingClientRect().height > 200, P + '.lvx-track-grid');
        return { page, faults };
      }

      test('holds a few rows of cards, and scrolls through all of them to the last', async () => {
        const { page, faults } = await open();
        const first = await grid(page);
        assert.ok(first.count > 0 && first.count < 150, first.count + ' cards for ' + COUNT + ' tracks');
        assert.equal(first.seen[0], 'Track 1');
        // The scroll range is the whole list's: each hidden row keeps its room.
        const rows = Math.ceil(COUNT / (layout === 'cards' ? 3 : 2));
        const shownRows = Math.ceil(first.count / (layout === 'cards' ? 3 : 2));
        assert.ok(first.scrollHeight > (rows / shownRows) * first.clientHeight * 0.5, JSON.stringify(first));
        // Halfway and to the end, as a wheel or a dragged scroll bar would take it.
        for (const [to, expect] of [[0.5, null], [1, 'Track ' + COUNT]]) {
          await page.$eval(P + '.lvx-track-grid', (g, f) => { g.scrollTop = (g.scrollHeight - g.clientHeight) * f; }, to);
          await waitFor(page, (sel) => {
            const g = document.querySelector(sel);
            const box = g.getBoundingClientRect();
            return [...g.children].some((c) => {
              const r = c.getBoundingClientRect();
              return r.bottom > box.top + 1 && r.top < box.bottom - 1 && c.classList.contains('lvx-track-card');
            });
          }, P + '.lvx-track-grid');
          const now = await grid(page);
          assert.ok(now.seen.length > 0, 'cards in view after scrolling to ' + to);
          assert.ok(now.count < 150, now.count + ' cards after scrolling');
          if (expect) assert.equal(now.seen[now.seen.length - 1], expect);
          else {
            const middle = Number(now.seen[0].split(' ')[1]);
            assert.ok(Math.abs(middle - COUNT / 2) < COUNT / 8, 'halfway shows ' + now.seen[0]);
          }
        }
        // A card far down plays its own track.
        await page.click(P + 'button.lvx-track-card:last-of-type');
        await waitFor(page, ([sel, title]) => document.querySelector(sel).textContent === title, [P + '.lvx-title', 'Track ' + COUNT]);
        assert.equal(await page.$eval(P + '.lvx-track-card.active .lvx-track-title', (t) => t.textContent), 'Track ' + COUNT);
        await page.close();
        assert.deepEqual(faults, []);
      });

      test('a search shows every match from the top, and clearing it brings the whole list back', async () => {
        const { page, faults } = await open();
        await page.$eval(P + '.lvx-track-grid', (g) => { g.scrollTop = g.scrollHeight; });
        await page.fill(P + '.lvx-search', 'track 59');
        await waitFor(page, (sel) => document.querySelectorAll(sel).length === 11, P + '.lvx-track-card');
        const found = await grid(page);
        assert.deepEqual(found.titles, ['Track 59', ...Array.from({ length: 10 }, (_, k) => 'Track ' + (590 + k))]);
        assert.equal(found.scrollTop, 0);
        await page.fill(P + '.lvx-search', '');
        await waitFor(page, (sel) => document.querySelector(sel).textContent === 'Track 1', P + '.lvx-track-card .lvx-track-title');
        const back = await grid(page);
        assert.equal(back.scrollTop, 0);
        assert.ok(back.scrollHeight > 4 * back.clientHeight);
        // A genre keeps half the list, still as a few rows.
        await page.selectOption(P + '.lvx-category', 'Odd');
        await waitFor(page, (sel) => document.querySelector(sel).textContent === 'Track 2', P + '.lvx-track-card .lvx-track-title');
        const odd = await grid(page);
        assert.ok(odd.titles.every((t) => Number(t.split(' ')[1]) % 2 === 0), odd.titles.join());
        await page.close();
        assert.deepEqual(faults, []);
      });

      test('a narrower window keeps the same track at the top of the view', async () => {
        const { page, faults } = await open();
        await page.$eval(P + '.lvx-track-grid', (g) => { g.scrollTop = g.scrollHeight / 2; });
        await waitFor(page, (sel) => document.querySelector(sel).textContent !== 'Track 1', P + '.lvx-track-card .lvx-track-title');
        const number = (title) => Number(title.split(' ')[1]);
        const before = number((await grid(page)).seen[0]);
        const columns = () => page.$eval(P + '.lvx-track-grid', (g) => getComputedStyle(g).gridTemplateColumns.split(' ').length);
        const wide = await columns();
        await page.setViewportSize({ width: 700, height: 800 });
        await waitFor(page, ([sel, n]) => getComputedStyle(document.querySelector(sel)).gridTemplateColumns.split(' ').length !== n,
          [P + '.lvx-track-grid', wide]);
        // The grid's resize observer redraws the cards for the new columns in the frame after the layout.
        await frames(page);
        const after = await grid(page);
        assert.ok(after.seen.length > 0, 'cards in view after the resize');
        const at = number(after.seen[0]);
        assert.ok(Math.abs(at - before) <= 2 * wide, 'track ' + before + ' was at the top, now ' + at + ' (' + wide + ' to ' + await columns() + ' columns)');
        await page.close();
        assert.deepEqual(faults, []);
      });

      test('Tab goes on from card to card past the rows that were in the grid', async () => {
        const { page, faults } = await open();
        await page.focus(P + '.lvx-track-card');
        const steps = 120;
        for (let k = 0; k < steps; k++) await page.keyboard.press('Tab');
        const at = await page.evaluate(() => {
          const el = document.activeElement;
          return el && el.classList.contains('lvx-track-card') ? el.querySelector('.lvx-track-title').textContent : String(el && el.className);
        });
        assert.equal(at, 'Track ' + (steps + 1));
        for (let k = 0; k < 30; k++) await page.keyboard.press('Shift+Tab');
        assert.equal(await page.evaluate(() => document.activeElement.querySelector('.lvx-track-title').textContent), 'Track ' + (steps + 1 - 30));
        await page.close();
        assert.deepEqual(faults, []);
      });

      // The focused card's title, or what else has the focus.
      const focused = (page) => page.evaluate(() => {
        const el = document.activeElement;
        return el && el.classList.contains('lvx-track-card') ? el.querySelector('.lvx-track-title').textContent : 'not a card: ' + (el && el.tagName);
      });

      test('each card says where it stands in the whole list', async () => {
        const { page, faults } = await open();
        const labels = () => page.$$eval(P + '.lvx-track-card', (cards) => cards.map((c) => c.getAttribute('aria-label')));
        const first = await labels();
        assert.equal(first[0], 'Track 1, Artist 0, Even / 0:03, 1 of ' + COUNT);
        assert.ok(first.every((l, k) => l.endsWith(', ' + (k + 1) + ' of ' + COUNT)), first.join(' | '));
        await page.selectOption(P + '.lvx-category', 'Odd');
        await waitFor(page, (sel) => document.querySelector(sel).textContent === 'Track 2', P + '.lvx-track-card .lvx-track-title');
        assert.ok((await labels())[0].endsWith(', 1 of ' + COUNT / 2), 'the count is the filtered list');
        await page.close();
        assert.deepEqual(faults, []);
      });

      test('PageDown, PageUp, End and Home on a card keep the focus on a card', async () => {
        const { page, faults } = await open();
        await page.focus(P + '.lvx-track-card');
        for (let k = 0; k < 3; k++) await page.keyboard.press('PageDown');
        const down = await focused(page);
        assert.match(down, /^Track \d+$/);
        assert.ok(Number(down.split(' ')[1]) > 6, 'three pages on: ' + down);
        await page.keyboard.press('PageUp');
        assert.ok(Number((await focused(page)).split(' ')[1]) < Number(down.split(' ')[1]));
        await page.keyboard.press('End');
        assert.equal(await focused(page), 'Track ' + COUNT);
        await page.keyboard.press('Home');
        assert.equal(await focused(page), 'Track 1');
        await page.close();
        assert.deepEqual(faults, []);
      });

      test('reopening the drawer brings the playing card into view', async () => {
        const { page, faults } = await open();
        await page.$eval(P + '.lvx-track-grid', (g) => { g.scrollTop = g.scrollHeight / 2; });
        await waitFor(page, (sel) => document.querySelector(sel).textContent !== 'Track 1', P + '.lvx-track-card .lvx-track-title');
        const chosen = (await grid(page)).seen[2];
        await page.click(P + '.lvx-track-card:nth-child(' + ((await grid(page)).titles.indexOf(chosen) + 2) + ')');
        await waitFor(page, ([sel, title]) => document.querySelector(sel).textContent === title, [P + '.lvx-title', chosen]);
        await page.$eval(P + '.lvx-track-grid', (g) => { g.scrollTop = 0; });
        await waitFor(page, (sel) => document.querySelector(sel).textContent === 'Track 1', P + '.lvx-track-card .lvx-track-title');
        await page.click(P + '.lvx-playlist-toggle');
        await page.click(P + '.lvx-playlist-toggle');
        await waitFor(page, (sel) => document.querySelector(sel).getBoundingClientRect().height > 200, P + '.lvx-track-grid');
        assert.ok((await grid(page)).seen.includes(chosen), chosen + ' is in view: ' + (await grid(page)).seen.join());
        await page.close();
        assert.deepEqual(faults, []);
      });
    });
  }
}
