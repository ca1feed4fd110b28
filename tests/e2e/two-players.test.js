// Two players on one published page: each drives only its own audio, playlist and dock.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { browsers, skipMissingBrowsers, watchFaults, openSite } = require('./site');
const { look, waitFor, titleIs, timePast, metadataLoaded } = require('./look');

const ONE = '#lumivox1';
const TWO = '#lumivox2';

skipMissingBrowsers('two players');
for (const engine of browsers()) {
  describe('two players in ' + engine.name, () => {
    let site;
    let close;
    let server;
    let browser;
    let page;
    let faults;

    before(async () => {
      ({ site, server, browser, close } = await openSite(engine, { players: 2 }));
      page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      faults = watchFaults(page);
      await page.goto(server.url);
      // Both docks float at the same place; a designer would move one, and so does the test,
      // so that real clicks reach the player underneath.
      await page.addStyleTag({ content: ONE + ' .lvx-shell { bottom: auto; top: 20px; }' });
      await metadataLoaded(page, ONE);
      await metadataLoaded(page, TWO);
    });

    after(async () => {
      if (close) await close();
    });

    test('each player has its own instance and track list', async () => {
      const ids = await page.$$eval('.lumivox', (all) => all.map((e) => e.id));
      assert.deepEqual(ids, ['lumivox1', 'lumivox2']);
      for (const root of [ONE, TWO]) {
        const s = await look(page, root);
        assert.equal(s.title, 'Amber Tone');
        assert.deepEqual(s.cards, ['Amber Tone', 'Blue Pulse', 'Cedar Hum']);
      }
    });

    test('playback, track changes and volume stay with their player', async () => {
      await page.click(ONE + ' .lvx-play');
      await timePast(page, 0.2, ONE);
      let two = await look(page, TWO);
      assert.equal(two.paused, true, 'the second player stays paused');
      assert.equal(two.playing, false);

      await page.click(TWO + ' .lvx-next');
      await titleIs(page, 'Blue Pulse', TWO);
      await timePast(page, 0.1, TWO);
      let one = await look(page, ONE);
      assert.equal(one.title, 'Amber Tone', 'next on the second player leaves the first alone');
      assert.equal(one.paused, true, 'starting the second pauses the first');
      assert.equal(one.playing, false);

      await page.click(ONE + ' .lvx-play');
      await timePast(page, 0.1, ONE);
      await waitFor(page, (sel) => document.querySelector(sel + ' audio').paused, TWO);
      two = await look(page, TWO);
      assert.equal(two.playing, false, 'and the first pauses the second');

      await page.click(ONE + ' .lvx-mute');
      assert.equal((await look(page, ONE)).muted, true);
      assert.equal((await look(page, TWO)).muted, false);
      await page.click(ONE + ' .lvx-play');
    });

    test('drawer, search and mini mode stay with their player', async () => {
      await page.click(TWO + ' .lvx-playlist-toggle');
      await page.fill(TWO + ' .lvx-search', 'cedar');
      let one = await look(page, ONE);
      let two = await look(page, TWO);
      assert.match(two.shell, /drawer-open/);
      assert.doesNotMatch(one.shell, /drawer-open/);
      assert.deepEqual(two.cards, ['Cedar Hum']);
      assert.deepEqual(one.cards, ['Amber Tone', 'Blue Pulse', 'Cedar Hum']);

      await page.click(ONE + ' .lvx-mini-toggle');
      one = await look(page, ONE);
      two = await look(page, TWO);
      assert.match(one.root, /is-mini/);
      assert.doesNotMatch(two.root, /is-mini/);
      assert.match(two.shell, /drawer-open/, 'the other drawer stays open');
    });

    test('the page reported no faults', () => {
      assert.deepEqual(faults, []);
    });
  });
}
