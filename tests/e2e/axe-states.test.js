// axe-core over the published player in every browser of the suite, in the states a visitor meets:
// the dock, the drawer, a track that fails and mini mode, also on a phone. No critical or serious violation inside the player.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { browsers, skipMissingBrowsers, openSite, openPage } = require('./site');
const { waitFor } = require('./look');

const AXE = require.resolve('axe-core/axe.min.js');
const ROOT = '#lumivox1';

// Violations known to be open, each with why; checked on their own (as a known failure), so that
// every other rule still turns the run red. None is open: axe finds the player clean.
const KNOWN = {};

// Runs in the page: the violations of the impacts that block a visitor, inside the player.
async function seriousViolations(root) {
  // No preload: axe would fetch the page's stylesheets again, the web font's from the network.
  const result = await window.axe.run(root, { resultTypes: ['violations'], preload: false });
  return result.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
    .map((v) => ({ id: v.id, text: v.impact + ' ' + v.id + ': ' + v.help + ' (' + v.nodes.map((n) => n.target.join(' ')).join(', ') + ')' }));
}

const PHONE = { width: 390, height: 844 };

// Contrast is judged on the drawer as it shows, not halfway through its fade.
async function openDrawer(page) {
  await page.click(ROOT + ' .lvx-playlist-toggle');
  await waitFor(page, (sel) => getComputedStyle(document.querySelector(sel + ' .lvx-drawer')).opacity === '1', ROOT);
}

// A phone folds the dock (its other controls behind "More controls"), and mini mode leaves only
// the disc as a button: each is a page that visitors meet with its own controls and names.
const STATES = [
  { name: 'the dock as it loads', open: async () => {} },
  { name: 'the playlist drawer open', open: openDrawer },
  { name: 'mini mode', open: (page) => page.click(ROOT + ' .lvx-mini-toggle') },
  {
    // A source that the browser cannot decode (no request that fails): its card says "Unavailable".
    name: 'a card whose track cannot be played',
    open: async (page) => {
      await page.evaluate((sel) => document.querySelectorAll(sel + ' .lvx-track')[1]
        .setAttribute('data-src', 'data:audio/wav;base64,AAAAAAAA'), ROOT);
      await openDrawer(page);
      await page.click(ROOT + ' .lvx-track-card:nth-child(2)');
      await waitFor(page, (sel) => document.querySelector(sel + ' .lvx-track-card.is-unavailable'), ROOT);
    },
  },
  { name: 'a phone\'s folded dock', viewport: PHONE, open: async () => {} },
  { name: 'a phone\'s unfolded dock', viewport: PHONE, open: (page) => page.click(ROOT + ' .lvx-more') },
  {
    name: 'a phone\'s playlist drawer open',
    viewport: PHONE,
    open: async (page) => {
      await page.click(ROOT + ' .lvx-more');
      await openDrawer(page);
    },
  },
];

skipMissingBrowsers('accessibility of the player');
for (const engine of browsers()) {
  describe('accessibility of the player in ' + engine.name, () => {
    let site;
    let close;
    let server;
    let browser;

    before(async () => {
      ({ site, server, browser, close } = await openSite(engine));
    });

    after(async () => {
      if (close) await close();
    });

    // One axe run per state, shared by the two checks below.
    const runs = new Map();
    const violations = (state) => {
      if (!runs.has(state)) {
        runs.set(state, (async () => {
          const { page, faults } = await openPage(browser, server.url, state.viewport);
          try {
            await state.open(page);
            await page.addScriptTag({ path: AXE });
            const found = await page.evaluate(seriousViolations, ROOT);
            assert.deepEqual(faults, [], 'the page reported faults');
            return found;
          } finally {
            await page.close();
          }
        })());
      }
      return runs.get(state);
    };

    for (const state of STATES) {
      test('axe finds no critical or serious violation with ' + state.name, async () => {
        const found = await violations(state);
        assert.deepEqual(found.filter((v) => !KNOWN[v.id]).map((v) => v.text), []);
      });

      for (const [id, reason] of Object.entries(KNOWN)) {
        test('axe finds no ' + id + ' violation with ' + state.name, { todo: reason }, async () => {
          const found = await violations(state);
          assert.deepEqual(found.filter((v) => v.id === id).map((v) => v.text), []);
        });
      }
    }
  });
}
