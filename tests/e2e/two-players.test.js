// Two players on one published page: each drives only its own audio, playlist and dock.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { browsers, skipMissingBrowsers, watchFaults, openSite } = require('./site');
const { look, waitFor, titleIs, timePast, metadataLoaded, box } = require('./look');
const { decodePng } = require('./png');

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

    test("no player's glow paints over another player's dock", async () => {
      const own = await browser.newPage({ viewport: { width: 1280, height: 800 }, reducedMotion: 'reduce' });
      const ownFaults = watchFaults(own);
      await own.goto(server.url);
      await metadataLoaded(own, ONE);
      await metadataLoaded(own, TWO);
      // The inside of each opaque dock, as it shows, and again with every glow but its own player's gone.
      const inside = async (root) => {
        const b = await box(own, root + ' .lvx-dock');
        return own.screenshot({ clip: { x: Math.round(b.x + 40), y: Math.round(b.y + 6), width: Math.round(b.width - 80), height: Math.round(b.height - 12) } });
      };
      for (const [root, other] of [[ONE, TWO], [TWO, ONE]]) {
        const shown = decodePng(await inside(root));
        await own.evaluate((sel) => { document.querySelector(sel + ' .lvx-ambient-glow').style.setProperty('display', 'none', 'important'); }, other);
        const alone = decodePng(await inside(root));
        await own.evaluate((sel) => { document.querySelector(sel + ' .lvx-ambient-glow').style.removeProperty('display'); }, other);
        let differ = 0;
        for (let y = 0; y < shown.height; y++) {
          for (let x = 0; x < shown.width; x++) {
            if (shown.pixel(x, y).some((v, i) => i < 3 && Math.abs(v - alone.pixel(x, y)[i]) > 8)) differ++;
          }
        }
        assert.equal(differ, 0, 'the glow of ' + other + ' changes ' + differ + ' pixels of the dock of ' + root);
      }
      await own.close();
      assert.deepEqual(ownFaults, []);
    });

    test('the page reported no faults', () => {
      assert.deepEqual(faults, []);
    });
  });
}
