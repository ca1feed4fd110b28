'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, click, settle, SAMPLE_TRACKS } = require('./helper');

// A stand-in for navigator.mediaSession that, like Chromium, throws for unknown actions.
function withMediaSession(unsupported = []) {
  const session = { metadata: null, playbackState: 'none', handlers: {} };
  session.setActionHandler = (name, fn) => {
    if (unsupported.includes(name)) throw new TypeError('unsupported action ' + name);
    session.handlers[name] = fn;
  };
  return {
    session,
    before(window) {
      Object.defineProperty(window.navigator, 'mediaSession', { value: session, configurable: true });
      window.MediaMetadata = function MediaMetadata(init) { Object.assign(this, init); };
    },
  };
}

test('playing publishes the current track and its controls to the system', async () => {
  const ms = withMediaSession(['seekto']);
  const p = player({}, { before: ms.before });
  assert.equal(ms.session.metadata, null, 'nothing before playback');
  click(p.$('.lvx-next'));
  await settle();
  const second = SAMPLE_TRACKS[1];
  assert.deepEqual(JSON.parse(JSON.stringify(ms.session.metadata)),
    { title: second.title, artist: second.artist, artwork: [{ src: second.cover }] });
  assert.equal(ms.session.playbackState, 'playing');
  assert.deepEqual(Object.keys(ms.session.handlers).sort(), ['nexttrack', 'pause', 'play', 'previoustrack']);

  ms.session.handlers.pause();
  assert.equal(p.audio.paused, true);
  assert.equal(ms.session.playbackState, 'paused');
  assert.equal(p.$('.lvx-play').getAttribute('aria-label'), 'Play');
  ms.session.handlers.play();
  await settle();
  assert.equal(p.$('.lvx-play').getAttribute('aria-label'), 'Pause');
  ms.session.handlers.nexttrack();
  assert.equal(p.lvx.currentIndex, 2);
  ms.session.handlers.previoustrack();
  assert.equal(p.lvx.currentIndex, 1);
  await settle();
  assert.equal(ms.session.metadata.title, second.title);
});

test('seekto moves within a known duration only', () => {
  const ms = withMediaSession();
  const p = player({}, { before: ms.before });
  p.media.playResult = 'none';
  click(p.$('.lvx-play'));
  const seek = ms.session.handlers.seekto;
  for (const [duration, seekTime, expected] of [[NaN, 30, 5], [Infinity, 30, 5], [100, 30, 30], [100, 250, 100], [100, -3, 0]]) {
    Object.assign(p.state(), { duration, currentTime: 5 });
    seek({ action: 'seekto', seekTime });
    assert.equal(p.audio.currentTime, expected, `${seekTime} of ${duration}`);
  }
});

test('the player that plays last owns the system controls', async () => {
  const ms = withMediaSession();
  const { page, playerMarkup } = require('./helper');
  const p = page(playerMarkup({ id: 'A' }) + playerMarkup({ id: 'B' }), { before: ms.before });
  const a = new p.window.Lumivox('#A');
  const b = new p.window.Lumivox('#B');
  click(p.document.querySelector('#A .lvx-play'));
  await settle();
  click(p.document.querySelector('#B .lvx-next'));
  await settle();
  ms.session.handlers.nexttrack();
  assert.equal(b.currentIndex, 2);
  assert.equal(a.currentIndex, 0);
  a.pauseAudio();
  assert.equal(ms.session.playbackState, 'playing', 'a paused non-owner leaves the state alone');
});

test('a browser without the Media Session API plays as usual', async () => {
  const p = player();
  assert.equal(p.window.navigator.mediaSession, undefined);
  click(p.$('.lvx-play'));
  await settle();
  assert.equal(p.$('.lvx-play').getAttribute('aria-label'), 'Pause');
});
