// What visitors do besides pressing the player's own buttons: the browser or a headset pausing
// the audio, keys on the sliders, Escape in the drawer, files that fail to load, two players.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, page, playerMarkup, track, click, fire, settle, shows, SAMPLE_TRACKS } = require('./helper');

function key(el, name) {
  const e = new el.ownerDocument.defaultView.KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true });
  el.dispatchEvent(e);
  return e.defaultPrevented;
}

test('a pause or play from outside the player shows on its button and its classes', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  assert.equal(shows(p.$('.lvx-play')), 'pause/Pause');
  // The stub pauses without telling anyone; the browser would then send the event.
  p.state().paused = true;
  fire(p.audio, 'pause');
  assert.equal(shows(p.$('.lvx-play')), 'play/Play');
  assert.equal(p.$('.lvx-shell').classList.contains('is-playing'), false);
  p.state().paused = false;
  fire(p.audio, 'play');
  assert.equal(shows(p.$('.lvx-play')), 'pause/Pause');
  assert.equal(p.document.getElementById('Html1').classList.contains('is-playing'), true);
});

test('a volume change from outside moves the slider and names the mute button by its state', () => {
  const p = player();
  const volume = p.$('.lvx-volume');
  p.audio.volume = 0.25;
  fire(p.audio, 'volumechange');
  assert.equal(Number(volume.value), 0.25);
  assert.equal(volume.getAttribute('aria-valuetext'), '25%');
  assert.equal(volume.style.getPropertyValue('--range-progress'), '25%');
  p.audio.muted = true;
  fire(p.audio, 'volumechange');
  assert.equal(Number(volume.value), 0);
  assert.equal(shows(p.$('.lvx-mute')), 'mute/Unmute');
  p.audio.muted = false;
  fire(p.audio, 'volumechange');
  assert.equal(Number(volume.value), 0.25);
  assert.equal(shows(p.$('.lvx-mute')), 'volume/Mute');
});

test('the progress slider speaks the time and moves by 5 s, a tenth with Page keys, to the ends with Home and End', () => {
  const p = player();
  const progress = p.$('.lvx-progress');
  assert.equal(progress.getAttribute('aria-valuetext'), '0:00 of 0:00');
  Object.assign(p.state(), { duration: 200, currentTime: 83 });
  fire(p.audio, 'durationchange');
  assert.equal(progress.getAttribute('aria-valuetext'), '1:23 of 3:20');
  for (const [name, time] of [['ArrowRight', 88], ['ArrowUp', 93], ['ArrowLeft', 88], ['ArrowDown', 83],
    ['PageUp', 103], ['PageDown', 83], ['End', 200], ['ArrowRight', 200], ['Home', 0], ['ArrowLeft', 0]]) {
    assert.equal(key(progress, name), true, name + ' is taken from the slider');
    assert.equal(p.audio.currentTime, time, name);
    assert.equal(Number(progress.value), time / 2, name);
  }
  assert.equal(progress.getAttribute('aria-valuetext'), '0:00 of 3:20');
  assert.equal(key(progress, 'Tab'), false, 'other keys keep their meaning');
  p.state().duration = NaN;
  key(progress, 'End');
  assert.equal(p.audio.currentTime, 0, 'no seeking without a duration');
});

test('a closed drawer is inert; opening moves focus to the search, Escape closes it and returns to the toggle', () => {
  const p = player();
  const toggle = p.$('.lvx-playlist-toggle');
  const drawer = p.$('.lvx-drawer');
  assert.equal(toggle.getAttribute('aria-controls'), drawer.id);
  assert.ok(drawer.id);
  assert.equal(drawer.hasAttribute('inert'), true);
  toggle.focus();
  click(toggle);
  assert.equal(toggle.getAttribute('aria-expanded'), 'true');
  assert.equal(drawer.hasAttribute('inert'), false);
  assert.equal(p.document.activeElement, p.$('.lvx-search'));
  key(p.$('.lvx-search'), 'Escape');
  assert.equal(p.$('.lvx-shell').classList.contains('drawer-open'), false);
  assert.equal(drawer.hasAttribute('inert'), true);
  assert.equal(toggle.getAttribute('aria-expanded'), 'false');
  assert.equal(p.document.activeElement, toggle);
});

test('in mini mode the disc is the focused button that leaves it, by key as by click', () => {
  const p = player();
  const stage = p.$('.lvx-art-stage');
  assert.equal(stage.hasAttribute('tabindex'), false, 'no extra tab stop outside mini mode');
  p.$('.lvx-mini-toggle').focus();
  click(p.$('.lvx-mini-toggle'));
  assert.equal(stage.getAttribute('role'), 'button');
  assert.equal(stage.getAttribute('tabindex'), '0');
  assert.equal(stage.getAttribute('aria-label'), 'Expand player');
  assert.equal(p.document.activeElement, stage);
  key(stage, 'Enter');
  assert.equal(p.$('.lvx-shell').classList.contains('mini'), false);
  assert.equal(stage.hasAttribute('role'), false);
  assert.equal(p.document.activeElement, p.$('.lvx-mini-toggle'));
});

test('without the artwork the mini toggle leaves the dock as it is, so it can never vanish', () => {
  const p = player({ showArtwork: false });
  click(p.$('.lvx-mini-toggle'));
  assert.equal(p.$('.lvx-shell').classList.contains('mini'), false);
  assert.equal(p.$('.lvx-mini-toggle').getAttribute('aria-pressed'), 'false');
});

test('the playing card is the current one, and a track change is said politely', async () => {
  const p = player();
  const notice = p.$('.lvx-notice');
  assert.equal(notice.getAttribute('aria-live'), 'polite');
  assert.equal(notice.textContent, '', 'the first track at page load is not news');
  click(p.$('.lvx-next'));
  await settle();
  assert.deepEqual(p.$$('.lvx-track-card').map((c) => c.getAttribute('aria-current')), [null, 'true', null, null, null]);
  assert.equal(notice.textContent, 'Cryptic Psyche by Author Tincidunt');
  assert.equal(notice.classList.contains('is-shown'), false, 'spoken, not shown');
  assert.equal(p.$$('[aria-live]').length, 1, 'one live region');
});

test('a failing track is marked, said on screen, and playback moves on to the next playable one', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  fire(p.audio, 'error');
  assert.equal(p.lvx.currentIndex, 1, 'moved on');
  const first = p.$$('.lvx-track-card')[0];
  assert.ok(first.classList.contains('is-unavailable'));
  assert.equal(first.querySelector('.lvx-track-tag').textContent, 'Unavailable');
  const notice = p.$('.lvx-notice');
  assert.equal(notice.textContent, 'Follow Me is unavailable. Skipping to the next track. Cryptic Psyche by Author Tincidunt');
  assert.ok(notice.classList.contains('is-shown'));
  // From the last track, next passes over the failed first one.
  p.lvx.loadTrack(4, true);
  await settle();
  click(p.$('.lvx-next'));
  assert.equal(p.lvx.currentIndex, 1);
});

test('after one full round of failures the player stops with a message instead of looping', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  const before = p.state().plays;
  for (let k = 0; k < SAMPLE_TRACKS.length; k++) fire(p.audio, 'error');
  await settle();
  assert.equal(p.$('.lvx-notice').textContent, 'No track could be played.');
  assert.equal(p.$$('.lvx-track-card.is-unavailable').length, SAMPLE_TRACKS.length);
  assert.equal(p.state().plays - before, SAMPLE_TRACKS.length - 1, 'each other track was tried once');
  assert.equal(shows(p.$('.lvx-play')), 'play/Play');
  fire(p.audio, 'error');
  assert.equal(p.state().plays - before, SAMPLE_TRACKS.length - 1, 'a late error starts nothing');
});

test('a file that fails before any play is marked but starts nothing', () => {
  const p = player();
  fire(p.audio, 'error');
  assert.equal(p.lvx.currentIndex, 0);
  assert.equal(p.state().plays, 0);
  assert.equal(p.$('.lvx-notice').textContent, 'Follow Me is unavailable.');
  click(p.$('.lvx-play'));
  assert.equal(p.lvx.currentIndex, 1, 'play skips the file that already failed');
});

test('loading shows on the play button until the audio plays', async () => {
  const p = player();
  const play = p.$('.lvx-play');
  click(play);
  assert.ok(play.classList.contains('is-loading'), 'no data yet');
  fire(p.audio, 'playing');
  assert.ok(!play.classList.contains('is-loading'));
  fire(p.audio, 'waiting');
  assert.ok(play.classList.contains('is-loading'), 'a stall');
  click(play);
  assert.ok(!play.classList.contains('is-loading'), 'a pause ends it');
  fire(p.audio, 'waiting');
  assert.ok(!play.classList.contains('is-loading'), 'a paused player waits for nothing');
});

test('a cover that fails falls back to the default picture, on the disc and on the cards', () => {
  const p = player();
  const cover = p.$('.lvx-cover');
  fire(cover, 'error');
  assert.match(cover.getAttribute('src'), /^data:image\/svg\+xml,/);
  const img = p.$$('.lvx-track-card img')[2];
  img.dispatchEvent(new p.window.Event('error'));
  assert.equal(img.getAttribute('src'), cover.getAttribute('src'));
  // The fallback itself failing must not loop.
  fire(cover, 'error');
  assert.match(cover.getAttribute('src'), /^data:image\/svg\+xml,/);
});

test('two players: starting one pauses the other, and their regions have different names', async () => {
  const p = page(playerMarkup({ id: 'A' }) + playerMarkup({ id: 'B' }));
  const a = new p.window.Lumivox('#A');
  const b = new p.window.Lumivox('#B');
  assert.notEqual(a.shell.getAttribute('aria-label'), b.shell.getAttribute('aria-label'));
  assert.equal(a.shell.getAttribute('aria-label'), 'Glass music player');
  click(p.document.querySelector('#A .lvx-play'));
  await settle();
  assert.equal(a.audio.paused, false);
  click(p.document.querySelector('#B .lvx-play'));
  fire(b.audio, 'play');
  await settle();
  assert.equal(a.audio.paused, true, 'the first player was paused');
  assert.equal(a.root.classList.contains('is-playing'), false);
  assert.equal(b.audio.paused, false);
});

test('media session metadata names the track that is loaded, also while paused', async () => {
  const session = { metadata: null, playbackState: 'none', setActionHandler() {} };
  const p = player({ tracks: [track('One', 'Pop'), track('Two', 'Pop')] }, {
    before(window) {
      Object.defineProperty(window.navigator, 'mediaSession', { value: session, configurable: true });
      window.MediaMetadata = function MediaMetadata(init) { Object.assign(this, init); };
    },
  });
  click(p.$('.lvx-play'));
  await settle();
  click(p.$('.lvx-play'));
  p.lvx.loadTrack(1, false);
  assert.equal(session.metadata.title, 'Two');
  assert.equal(session.playbackState, 'paused');
});

test('small faults: the disc hint only in mini mode, a seek before load puts the thumb back, the whole title on hover, More goes on to what it unfolds', () => {
  const p = player({ tracks: [track('A title far too long for the dock of a phone', 'Pop'), track('Two', 'Pop')] });
  const stage = p.$('.lvx-art-stage');
  assert.equal(stage.hasAttribute('title'), false, 'outside mini mode the disc expands nothing');
  click(p.$('.lvx-mini-toggle'));
  assert.equal(stage.getAttribute('title'), 'Click in mini mode to expand');
  click(stage);
  assert.equal(stage.hasAttribute('title'), false);

  const progress = p.$('.lvx-progress');
  progress.value = 60;
  fire(progress, 'input');
  assert.equal(Number(progress.value), 0, 'no duration yet: the thumb stays where playback is');
  assert.equal(progress.style.getPropertyValue('--range-progress'), '0%');

  fire(p.$('.lvx-title'), 'pointerenter');
  assert.equal(p.$('.lvx-title').getAttribute('title'), 'A title far too long for the dock of a phone');

  const more = p.$('.lvx-more');
  more.focus();
  click(more);
  assert.equal(p.document.activeElement, p.$('.lvx-shuffle'), 'Tab order goes on from the first control it showed');
});
