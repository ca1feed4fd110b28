// Firefox with autoplay blocked for all media and only a handler of the visitor's own input
// allowed to start it: the end of a track cannot start the next one, and the player must not
// leave that track announced as playing.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { publishSite, serve, openPage, findFirefox } = require('./site');
const { launchFirefox } = require('./firefox');
const { look, waitFor, titleIs } = require('./look');

const STRICT = { 'media.autoplay.default': 5, 'media.autoplay.blocking_policy': 2 };
const TRACKS = [
  { file: 'short.wav', cover: 'short.png', seconds: 1, hz: 440, rgb: [249, 160, 60], title: 'Short Tone', artist: 'Ada Reed', genre: 'Ambient', duration: '0:01' },
  { file: 'next.wav', cover: 'next.png', seconds: 3, hz: 523, rgb: [70, 120, 240], title: 'Next Pulse', artist: 'Ben Stone', genre: 'Techno', duration: '0:03' },
];

const firefox = findFirefox();
test('a refused auto-advance is told as ready, not as playing', { skip: !firefox && "firefox not found on PATH: install Debian's firefox-esr" }, async () => {
  const site = publishSite({ tracks: TRACKS });
  const server = await serve(site.site);
  const browser = await launchFirefox(firefox, STRICT);
  try {
    const { page, faults } = await openPage(browser, server.url);
    const P = '#lumivox1 ';
    // A click is the visitor's own input: that start is allowed.
    await page.click(P + '.lvx-play');
    await waitFor(page, (sel) => !document.querySelector(sel + 'audio').paused, P);
    // The end of the short track loads the next one, whose start the browser refuses.
    await titleIs(page, 'Next Pulse');
    await waitFor(page, (sel) => document.querySelector(sel + '.lvx-play').getAttribute('aria-label') === 'Play', P);
    const s = await look(page);
    assert.equal(s.paused, true, 'the browser refused the start');
    assert.equal(s.playing, false);
    assert.equal(await page.$eval(P + '.lvx-notice', (n) => n.textContent),
      'Next Pulse by Ben Stone is ready. Press Play to listen.');
    // Play from the visitor starts it after all.
    await page.click(P + '.lvx-play');
    await waitFor(page, (sel) => !document.querySelector(sel + 'audio').paused, P);
    await page.close();
    assert.deepEqual(faults, [], 'the page reported faults');
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(site.dir, { recursive: true, force: true });
  }
});
