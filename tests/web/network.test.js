// Networks that drop: a failure without the network waits for it instead of marking the file,
// a mark is provisional, Next always moves on, and the live region ends on the track that plays.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, click, fire, settle, shows, SAMPLE_TRACKS } = require('./helper');

// A page whose navigator says online or not, and whose fetch (the player's probe of a failed file's
// server) answers as the test decides: 'reach', 'unreachable', or absent (null).
function networkPlayer({ probe = null } = {}) {
  const net = { online: true, probes: [] };
  const p = player({}, {
    before(window) {
      Object.defineProperty(window.navigator, 'onLine', { configurable: true, get: () => net.online });
      if (probe) {
        window.fetch = (url, init) => {
          net.probes.push([url, init.method]);
          return net.probe === 'unreachable' ? Promise.reject(new window.TypeError('Failed to fetch')) : Promise.resolve({});
        };
      }
    },
  });
  net.probe = probe;
  return { ...p, net };
}

// What the browser sends when a load fails: the error of a paused element, then the pause event
// that was queued with it, and the play event of a start that the error's handler made meanwhile.
function loadFails(p) {
  p.state().paused = true;
  fire(p.audio, 'error');
  fire(p.audio, 'pause');
  if (!p.state().paused) fire(p.audio, 'play');
}

const unavailable = (p) => p.$$('.lvx-track-card').map((c) => c.classList.contains('is-unavailable'));
const NONE = SAMPLE_TRACKS.map(() => false);

test('a failure while offline marks nothing, Next still moves on, and the track that waits plays once back online', async () => {
  const p = networkPlayer();
  click(p.$('.lvx-play'));
  await settle();
  p.net.online = false;
  click(p.$('.lvx-next'));
  await settle();
  loadFails(p);
  assert.equal(p.lvx.currentIndex, 1, 'the player waits on the track it was sent to');
  assert.deepEqual(unavailable(p), NONE, 'nothing is marked without the network');
  assert.match(p.$('.lvx-notice').textContent, /connection is lost/);
  click(p.$('.lvx-next'));
  await settle();
  loadFails(p);
  assert.equal(p.lvx.currentIndex, 2, 'Next moves on while offline');
  assert.deepEqual(unavailable(p), NONE);

  const plays = p.state().plays;
  p.net.online = true;
  p.audio.removeAttribute('src');
  p.window.dispatchEvent(new p.window.Event('online'));
  await settle();
  assert.equal(p.audio.getAttribute('src'), SAMPLE_TRACKS[2].src, 'the waiting track is loaded again');
  assert.equal(p.state().plays, plays + 1, 'and played, as it was meant to');
  assert.equal(p.audio.paused, false);
  fire(p.audio, 'playing');
  fire(p.audio, 'ended');
  assert.equal(p.lvx.currentIndex, 3, 'the list goes on from there');
});

test('a track that waits for the network while paused is loaded again but not started', async () => {
  const p = networkPlayer();
  click(p.$('.lvx-play'));
  await settle();
  p.net.online = false;
  loadFails(p);
  assert.equal(shows(p.$('.lvx-play')), 'pause/Pause', 'it still means to play');
  click(p.$('.lvx-play'));
  assert.equal(shows(p.$('.lvx-play')), 'play/Play');
  const plays = p.state().plays;
  p.net.online = true;
  p.window.dispatchEvent(new p.window.Event('online'));
  await settle();
  assert.equal(p.state().plays, plays, 'the visitor paused it meanwhile');
  assert.deepEqual(unavailable(p), NONE);
});

test('online, a failed file whose server cannot be reached waits; one whose server answers is marked', async () => {
  const p = networkPlayer({ probe: 'unreachable' });
  click(p.$('.lvx-play'));
  await settle();
  loadFails(p);
  await settle();
  assert.deepEqual(p.net.probes, [[SAMPLE_TRACKS[0].src, 'HEAD']]);
  assert.equal(p.lvx.currentIndex, 0);
  assert.deepEqual(unavailable(p), NONE, 'a connection that broke says nothing about the file');
  const plays = p.state().plays;
  p.window.dispatchEvent(new p.window.Event('online'));
  await settle();
  assert.equal(p.state().plays, plays + 1, 'tried again');

  p.net.probe = 'reach';
  loadFails(p);
  await settle();
  assert.deepEqual(unavailable(p), [true, false, false, false, false]);
  assert.equal(p.lvx.currentIndex, 1, 'a file that is not there is skipped');
});

test('a marked track is tried again when the visitor picks it, and a playing track loses its mark', async () => {
  const p = networkPlayer();
  click(p.$('.lvx-play'));
  await settle();
  loadFails(p);
  assert.deepEqual(unavailable(p), [true, false, false, false, false]);
  click(p.$$('.lvx-track-card')[0]);
  await settle();
  assert.equal(p.lvx.currentIndex, 0, 'the picked track, not the next playable one');
  assert.equal(p.audio.paused, false);
  fire(p.audio, 'playing');
  assert.deepEqual(unavailable(p), NONE, 'it plays now');
});

test('a round passes over a marked track once and tries it again when it comes back; Next never stays', async () => {
  const p = networkPlayer();
  p.lvx.loadTrack(1, true);
  await settle();
  loadFails(p);
  assert.equal(p.lvx.currentIndex, 2);
  const order = [];
  for (let k = 0; k < 6; k++) {
    fire(p.audio, 'playing');
    fire(p.audio, 'ended');
    order.push(p.lvx.currentIndex);
  }
  // Track 1 was played (and failed) in this round: the end of 0 passes over it once.
  assert.deepEqual(order, [3, 4, 0, 2, 3, 4]);
  p.lvx.broken = { 0: true, 2: true, 3: true, 4: true };
  p.lvx.passed = {};
  p.lvx.loadTrack(1, true);
  click(p.$('.lvx-next'));
  assert.notEqual(p.lvx.currentIndex, 1, 'every other track marked: Next still moves on');
});

test('after a skip the live region ends on the track that now plays; failures in a row keep every message', async () => {
  const p = networkPlayer();
  const notice = p.$('.lvx-notice');
  click(p.$('.lvx-play'));
  await settle();
  loadFails(p);
  const [a, b, c] = SAMPLE_TRACKS;
  const skip = (t) => t.title + ' is unavailable. Skipping to the next track.';
  assert.equal(notice.textContent, skip(a) + ' ' + b.title + ' by ' + b.artist);
  assert.ok(notice.classList.contains('is-shown'));
  loadFails(p);
  assert.equal(notice.textContent, skip(a) + ' ' + skip(b) + ' ' + c.title + ' by ' + c.artist);
  fire(p.audio, 'playing');
  click(p.$('.lvx-next'));
  assert.equal(notice.textContent, SAMPLE_TRACKS[3].title + ' by ' + SAMPLE_TRACKS[3].artist, 'news after playback has begun');
});
