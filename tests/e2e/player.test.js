// The published player in every browser of the suite: real playback of generated tones through
// the host's page and server, the controls, the playlist and the dock modes.
'use strict';

const { test, describe, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { REPO, HOST, WEB, browsers, skipMissingBrowsers, openSite, openPage } = require('./site');
const { look, waitFor, titleIs, timePast, metadataLoaded, box } = require('./look');

const P = '#lumivox1 ';

skipMissingBrowsers('player');
function playerSuite(engine) {
  describe('player in ' + engine.name, { concurrency: 1 }, () => {
    let site;
    let close;
    let server;
    let browser;
    let page;
    let faults;

    before(async () => {
      ({ site, server, browser, close } = await openSite(engine));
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

    test('the page runs the runtime files of this working tree', () => {
      // The module embeds the files that the build minifies from web/; a stale build would
      // test other files, and so would unit tests that read anything else.
      for (const [published, built, source] of [['js/lumivox.min.js', 'lumivox.min.js', 'lumivox.js'], ['css/lumivox.css', 'lumivox.css', 'lumivox.css']]) {
        const same = fs.readFileSync(path.join(site.site, published)).equals(fs.readFileSync(path.join(WEB, built)));
        assert.ok(same, published + ' differs from ' + path.join(WEB, built) + ': rebuild the module (' + HOST + ')');
        assert.ok(fs.statSync(path.join(WEB, built)).mtimeMs >= fs.statSync(path.join(REPO, 'web', source)).mtimeMs,
          'web/' + source + ' changed since the build: rebuild the module');
      }
    });

    test('loads the first track paused, with its metadata and the genre list', async () => {
      const s = await look(page);
      assert.equal(s.title, 'Amber Tone');
      assert.equal(s.artist, 'Ada Reed \u00B7 Ambient');
      assert.equal(s.src, 'amber.wav');
      assert.equal(s.paused, true);
      assert.equal(s.playing, false);
      assert.equal(s.total, '0:03');
      assert.deepEqual(s.cards, ['Amber Tone', 'Blue Pulse', 'Cedar Hum']);
      assert.equal(s.activeCard, 'Amber Tone');
      const genres = await page.$$eval(P + '.lvx-category option', (o) => o.map((e) => e.value));
      assert.deepEqual(genres, ['ALL', 'Ambient', 'Techno']);
      const cover = await page.$eval(P + '.lvx-cover', (img) => [img.complete, img.naturalWidth]);
      assert.deepEqual(cover, [true, 96], 'the published cover loads');
    });

    test('play moves the time on, pause stops it, play resumes where it stopped', async () => {
      await page.click(P + '.lvx-play');
      await timePast(page, 0.3);
      let s = await look(page);
      assert.equal(s.playing, true);
      assert.equal(s.playIcon, 'pause');
      assert.equal(s.playLabel, 'Pause');
      await waitFor(page, () => document.querySelector('#lumivox1 .lvx-current').textContent !== '0:00' ||
        document.querySelector('#lumivox1 .lvx-progress').value > 0);
      assert.ok((await look(page)).progress > 0, 'the progress bar follows the time');

      await page.click(P + '.lvx-play');
      s = await look(page);
      assert.equal(s.paused, true);
      assert.equal(s.playing, false);
      assert.equal(s.playIcon, 'play');
      assert.equal(s.playLabel, 'Play');
      const stopped = s.time;
      // Nothing is to happen while paused: a fixed wait is the only way to see that it does not.
      await page.waitForTimeout(400);
      assert.equal((await look(page)).time, stopped, 'time stands still while paused');

      await page.click(P + '.lvx-play');
      await timePast(page, stopped + 0.1);
      assert.equal((await look(page)).title, 'Amber Tone');
    });

    test('next and previous step through the list and wrap at both ends', async () => {
      const steps = [
        ['.lvx-prev', 'Cedar Hum', 'cedar.wav'],
        ['.lvx-next', 'Amber Tone', 'amber.wav'],
        ['.lvx-next', 'Blue Pulse', 'blue.wav'],
        ['.lvx-next', 'Cedar Hum', 'cedar.wav'],
        ['.lvx-next', 'Amber Tone', 'amber.wav'],
      ];
      for (const [button, title, file] of steps) {
        await page.click(P + button);
        await titleIs(page, title);
        await timePast(page, 0.05);
        const s = await look(page);
        assert.equal(s.src, file, button + ' to ' + title);
        assert.equal(s.activeCard, title);
        assert.equal(s.playing, true);
      }
    });

    test('previous after the first 4 seconds restarts the track and keeps playing', async () => {
      await page.click(P + '.lvx-next'); // Blue Pulse, 5 s
      await titleIs(page, 'Blue Pulse');
      await metadataLoaded(page);
      await page.evaluate(() => { document.querySelector('#lumivox1 audio').currentTime = 4.2; });
      await timePast(page, 4.1);
      await page.click(P + '.lvx-prev');
      const s = await look(page);
      assert.equal(s.title, 'Blue Pulse');
      assert.ok(s.time < 1, 'back at the start, got ' + s.time);
      await timePast(page, 0.05);
    });

    test('the end of a track starts the next, and the last wraps to the first', async () => {
      await page.click(P + '.lvx-prev'); // Cedar Hum, the 2 s track, last in the list
      await titleIs(page, 'Cedar Hum');
      await timePast(page, 0.1);
      await titleIs(page, 'Amber Tone');
      await timePast(page, 0.1);
      const s = await look(page);
      assert.equal(s.src, 'amber.wav');
      assert.equal(s.playing, true);
      assert.equal(s.activeCard, 'Amber Tone');
    });

    test('repeat loops the track; turned off, the list goes on at the next end', async () => {
      await page.evaluate(() => {
        const a = document.querySelector('#lumivox1 audio');
        window.loops = 0;
        let last = 0;
        a.addEventListener('timeupdate', () => {
          if (a.currentTime + 0.5 < last) window.loops++;
          last = a.currentTime;
        });
      });
      await page.click(P + '.lvx-repeat');
      let s = await look(page);
      assert.equal(s.loop, true);
      assert.equal(await page.$eval(P + '.lvx-repeat', (b) => b.classList.contains('active')), true);

      await page.click(P + '.lvx-prev'); // Cedar Hum, 2 s
      await titleIs(page, 'Cedar Hum');
      await waitFor(page, () => window.loops >= 1);
      s = await look(page);
      assert.equal(s.title, 'Cedar Hum', 'still the same track after its end');
      assert.equal(s.paused, false);

      await page.click(P + '.lvx-repeat');
      assert.equal((await look(page)).loop, false);
      await titleIs(page, 'Amber Tone');
    });

    test('shuffle always moves to another track', async () => {
      await page.click(P + '.lvx-shuffle');
      assert.equal(await page.$eval(P + '.lvx-shuffle', (b) => b.classList.contains('active')), true);
      let title = (await look(page)).title;
      for (let k = 0; k < 6; k++) {
        await page.click(P + '.lvx-next');
        await waitFor(page, (t) => document.querySelector('#lumivox1 .lvx-title').textContent !== t, title);
        title = (await look(page)).title;
      }
    });

    test('a click on the progress bar seeks the audio', async () => {
      await page.click(P + '.lvx-next'); // Blue Pulse, 5 s
      await titleIs(page, 'Blue Pulse');
      await metadataLoaded(page);
      await page.click(P + '.lvx-play'); // pause, so the time only moves by the seek
      const bar = await box(page, P + '.lvx-progress');
      await page.mouse.click(bar.x + bar.width * 0.75, bar.y + bar.height / 2);
      const s = await look(page);
      assert.ok(Math.abs(s.time - 3.75) < 0.45, 'seeked to about 3.75 s of 5, got ' + s.time);
      assert.ok(Math.abs(s.progress - 75) < 9, 'progress value ' + s.progress);
      const fill = await page.$eval(P + '.lvx-progress', (el) => el.style.getPropertyValue('--range-progress'));
      assert.equal(parseFloat(fill), s.progress);
    });

    test('volume slider and mute button drive the audio element', async () => {
      let s = await look(page);
      assert.equal(s.volume, 0.78);
      await page.focus(P + '.lvx-volume');
      await page.keyboard.press('Home');
      s = await look(page);
      assert.deepEqual([s.volume, s.muted, s.muteIcon, s.muteLabel], [0, true, 'mute', 'Unmute'], 'dragged to 0 mutes');
      await page.keyboard.press('End');
      s = await look(page);
      assert.deepEqual([s.volume, s.muted, s.muteIcon, s.muteLabel], [1, false, 'volume', 'Mute'], 'dragged up unmutes');

      const slider = await box(page, P + '.lvx-volume');
      await page.mouse.click(slider.x + slider.width * 0.4, slider.y + slider.height / 2);
      s = await look(page);
      assert.ok(s.volume > 0.25 && s.volume < 0.55, 'volume follows a click, got ' + s.volume);
      const chosen = s.volume;

      await page.click(P + '.lvx-mute');
      s = await look(page);
      assert.deepEqual([s.muted, s.volumeValue, s.muteIcon], [true, 0, 'mute']);
      await page.click(P + '.lvx-mute');
      s = await look(page);
      assert.deepEqual([s.muted, s.volumeValue, s.volume], [false, chosen, chosen], 'unmute restores the last volume');
    });

    test('search and genre filter change the cards; a card plays its track', async () => {
      await page.click(P + '.lvx-playlist-toggle');
      const cases = [
        { term: 'blue', genre: 'ALL', cards: ['Blue Pulse'] },
        { term: '  MARSH ', genre: 'ALL', cards: ['Cedar Hum'] },
        { term: 'techno', genre: 'ALL', cards: [], why: 'the genre is not searched' },
        { term: '', genre: 'Ambient', cards: ['Amber Tone', 'Cedar Hum'] },
        { term: 'a', genre: 'Techno', cards: [] },
        { term: '', genre: 'ALL', cards: ['Amber Tone', 'Blue Pulse', 'Cedar Hum'] },
      ];
      for (const c of cases) {
        await page.selectOption(P + '.lvx-category', c.genre);
        await page.fill(P + '.lvx-search', c.term);
        const s = await look(page);
        assert.deepEqual(s.cards, c.cards, JSON.stringify(c));
        assert.equal(s.empty, c.cards.length ? null : 'No matching tracks found.', JSON.stringify(c));
      }
      await page.click(P + '.lvx-track-card:nth-child(2)');
      await titleIs(page, 'Blue Pulse');
      await timePast(page, 0.05);
      const s = await look(page);
      assert.equal(s.activeCard, 'Blue Pulse');
      assert.equal(s.src, 'blue.wav');
    });

    test('the drawer and mini mode toggle their classes and their look', async () => {
      const drawerHeight = () => page.$eval(P + '.lvx-drawer', (d) => d.getBoundingClientRect().height);
      // Closed, only the drawer's transparent 1px borders are left of it.
      assert.ok(await drawerHeight() <= 2, 'closed drawer takes no room');
      assert.equal(await page.$eval(P + '.lvx-drawer', (d) => getComputedStyle(d).opacity), '0');

      await page.click(P + '.lvx-playlist-toggle');
      let s = await look(page);
      assert.match(s.shell, /drawer-open/);
      assert.equal(await page.$eval(P + '.lvx-playlist-toggle', (b) => b.classList.contains('active')), true);
      await waitFor(page, () => document.querySelector('#lumivox1 .lvx-drawer').getBoundingClientRect().height > 200);

      await page.click(P + '.lvx-mini-toggle');
      s = await look(page);
      assert.match(s.shell, /\bmini\b/);
      assert.doesNotMatch(s.shell, /drawer-open/, 'mini mode closes the drawer');
      assert.match(s.root, /is-mini/);
      const dock = await box(page, P + '.lvx-shell');
      assert.deepEqual([dock.width, dock.height], [84, 84], 'the dock shrinks to the artwork');
      assert.equal(await page.isVisible(P + '.lvx-play'), false);

      await page.click(P + '.lvx-art-stage');
      s = await look(page);
      assert.doesNotMatch(s.shell, /\bmini\b/);
      assert.doesNotMatch(s.root, /is-mini/);
      assert.ok((await box(page, P + '.lvx-shell')).width > 600, 'the full dock is back');
      assert.equal(await page.isVisible(P + '.lvx-play'), true);
    });
  });
}

// The browsers play at the same time: each suite is most of its run waiting on real playback.
describe('player', { concurrency: true }, () => browsers().forEach(playerSuite));
