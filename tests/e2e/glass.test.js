// The dock's and the drawer's glass in every browser of the suite: a see-through panel is frosted
// at rest and dense without a blur while its disc turns; a panel that lets nothing through has
// no blur to compute at all.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { browsers, skipMissingBrowsers, openSite, openPage } = require('./site');
const { timePast, settled, waitFor } = require('./look');

const P = '#lumivox1 ';
// Glass opacity out of 255: the default lets nothing through.
const SITES = { clear: { glassOpacity: 150 }, opaque: {} };

// Whether the dock and the drawer blur their backdrop, and whether the dock shows the dense glass.
const glass = (page) => page.evaluate((root) => {
  const blurs = (sel) => /blur/.test(getComputedStyle(document.querySelector(root + sel)).backdropFilter || '');
  const dock = document.querySelector(root + '.lvx-dock');
  const probe = dock.appendChild(document.createElement('i'));
  probe.style.background = 'var(--lvx-glass-strong)';
  const strong = getComputedStyle(probe).backgroundColor;
  probe.remove();
  return { dock: blurs('.lvx-dock'), drawer: blurs('.lvx-drawer-inner'), dense: getComputedStyle(dock).backgroundColor === strong };
}, P);

// The glass follows the player's playing state; its transitions start once the class is there.
const playingClass = (page, on) => waitFor(page, ([sel, want]) => document.querySelector(sel).classList.contains('is-playing') === want, ['#lumivox1', on]);

skipMissingBrowsers('glass');
for (const engine of browsers()) {
  for (const [name, settings] of Object.entries(SITES)) {
    describe('the ' + name + ' glass in ' + engine.name, { concurrency: 1 }, () => {
      let server;
      let browser;
      let close;
      before(async () => {
        ({ server, browser, close } = await openSite(engine, { settings }));
      });
      after(async () => {
        if (close) await close();
      });

      test('at rest, while the disc turns, with motion reduced, and paused again', async () => {
        const { page, faults } = await openPage(browser, server.url);
        // The glass eases from one look to the other: read where it ends.
        await settled(page);
        const clear = name === 'clear';
        const rest = await glass(page);
        assert.deepEqual([rest.dock, rest.drawer], [clear, clear], 'blurred at rest only where the glass lets the page through');
        await page.click(P + '.lvx-play');
        await timePast(page, 0.3);
        await playingClass(page, true);
        await settled(page);
        const playing = await glass(page);
        assert.equal(playing.dock, false, 'no blur to redo in every frame of the turning disc');
        assert.equal(playing.dense, true, 'the denser glass stands in for the blur');
        assert.equal(playing.drawer, clear, 'the drawer keeps its glass');
        await page.emulateMedia({ reducedMotion: 'reduce' });
        assert.equal((await glass(page)).dock, clear, 'nothing moves, so a see-through dock is frosted');
        await page.emulateMedia({ reducedMotion: null });
        await page.click(P + '.lvx-play');
        await playingClass(page, false);
        await settled(page);
        assert.deepEqual(await glass(page), rest, 'as at rest once paused');
        await page.close();
        assert.deepEqual(faults, []);
      });
    });
  }
}
