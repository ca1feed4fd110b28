'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, track, click, fire, settle, shows, SAMPLE_TRACKS } = require('./helper');

const PLAY = 'play/Play';
const PAUSE = 'pause/Pause';

function showsPlaying(p, playing) {
  assert.equal(p.$('.lvx-shell').classList.contains('is-playing'), playing, 'shell');
  assert.equal(p.document.getElementById('Html1').classList.contains('is-playing'), playing, 'root');
  assert.equal(shows(p.$('.lvx-play')), playing ? PAUSE : PLAY);
  assert.equal(p.$('.lvx-play').getAttribute('aria-label'), playing ? 'Pause' : 'Play');
}

test('construction loads the first track paused', () => {
  const p = player();
  const first = SAMPLE_TRACKS[0];
  assert.equal(p.lvx.currentIndex, 0);
  assert.equal(p.audio.getAttribute('src'), first.src);
  assert.equal(p.$('.lvx-cover').getAttribute('src'), first.cover);
  assert.equal(p.$('.lvx-cover').alt, 'Follow Me by Author Vivamus');
  assert.equal(p.$('.lvx-title').textContent, 'Follow Me');
  assert.equal(p.$('.lvx-artist').textContent, 'Author Vivamus \u00B7 Classic');
  assert.equal(p.audio.volume, 0.78);
  assert.equal(p.lvx.lastVolume, 0.78);
  assert.equal(p.lvx.shuffle, false);
  assert.equal(p.lvx.repeat, false);
  assert.equal(p.state().plays, 0);
  const cards = p.$$('.lvx-track-card');
  assert.deepEqual(cards.map((c) => c.classList.contains('active')), [true, false, false, false, false]);
  assert.equal(shows(p.$('.lvx-play')), PLAY);
});

test('play button follows the outcome of play()', async () => {
  for (const [result, playing] of [['resolve', true], ['reject', false], ['none', true]]) {
    const p = player();
    p.media.playResult = result;
    click(p.$('.lvx-play'));
    await settle();
    showsPlaying(p, playing);
  }
});

test('an auto-advance the browser refuses is announced as cued, not as playing', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  // The end of the track starts the next one; a strict autoplay policy refuses it.
  p.media.playResult = 'reject';
  fire(p.audio, 'ended');
  await settle();
  const next = SAMPLE_TRACKS[1];
  assert.equal(p.lvx.currentIndex, 1);
  showsPlaying(p, false);
  assert.equal(p.lvx.wantPlay, false);
  assert.match(p.$('.lvx-notice').textContent, new RegExp(next.title + ' by ' + next.artist + ' is ready\\. Press Play to listen\\.$'));
  // A refusal of another kind (no source) says nothing of the sort.
  const q = player({ tracks: [track('Silent', 'Rock', { src: '' })] });
  click(q.$('.lvx-play'));
  await settle();
  assert.doesNotMatch(q.$('.lvx-notice').textContent, /is ready/);
});

test('toggle pauses a playing track and plays a paused one', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  showsPlaying(p, true);
  click(p.$('.lvx-play'));
  await settle();
  showsPlaying(p, false);
  assert.equal(p.state().pauses, 1);
  assert.equal(p.audio.paused, true);
  click(p.$('.lvx-play'));
  await settle();
  showsPlaying(p, true);
  assert.equal(p.state().plays, 2);
});

test('next and previous wrap around the list and start playback', async () => {
  const cases = [
    // start index, button, expected index
    [0, '.lvx-next', 1],
    [4, '.lvx-next', 0],
    [0, '.lvx-prev', 4],
    [3, '.lvx-prev', 2],
  ];
  for (const [start, button, expected] of cases) {
    const p = player();
    p.lvx.loadTrack(start, false);
    click(p.$(button));
    await settle();
    assert.equal(p.lvx.currentIndex, expected, `${button} from ${start}`);
    assert.equal(p.audio.getAttribute('src'), SAMPLE_TRACKS[expected].src);
    assert.equal(p.$('.lvx-title').textContent, SAMPLE_TRACKS[expected].title);
    assert.ok(p.$$('.lvx-track-card')[expected].classList.contains('active'));
    showsPlaying(p, true);
  }
});

test('previous restarts the track after 4 seconds and goes back within them', () => {
  for (const [time, index, timeAfter] of [[4.01, 2, 0], [30, 2, 0], [4, 1, 0], [0.5, 1, 0]]) {
    const p = player();
    p.lvx.loadTrack(2, false);
    p.state().currentTime = time;
    click(p.$('.lvx-prev'));
    assert.equal(p.lvx.currentIndex, index, 'at ' + time + 's');
    if (index === 2) {
      assert.equal(p.audio.currentTime, timeAfter);
      assert.equal(p.state().plays, 0, 'a restart keeps the playing state');
    }
  }
});

test('shuffle draws until it finds another track', () => {
  const p = player();
  click(p.$('.lvx-shuffle'));
  assert.equal(p.lvx.shuffle, true);
  const draws = [0.0, 0.1, 0.75];   // indexes 0, 0, 3 of five; current is 0
  p.window.Math.random = () => draws.shift();
  click(p.$('.lvx-next'));
  assert.equal(p.lvx.currentIndex, 3);
  assert.equal(draws.length, 0);
  click(p.$('.lvx-shuffle'));
  p.window.Math.random = () => { throw new Error('no draw with shuffle off'); };
  click(p.$('.lvx-next'));
  assert.equal(p.lvx.currentIndex, 4);
});

test('shuffle with one track replays that track', async () => {
  const p = player({ tracks: [track('Only', 'Solo')] });
  p.window.Math.random = () => { throw new Error('no draw with one track'); };
  click(p.$('.lvx-shuffle'));
  click(p.$('.lvx-next'));
  await settle();
  assert.equal(p.lvx.currentIndex, 0);
  assert.equal(p.state().plays, 1);
  showsPlaying(p, true);
});

test('previous ignores shuffle', () => {
  const p = player();
  p.lvx.loadTrack(3, false);
  click(p.$('.lvx-shuffle'));
  p.window.Math.random = () => { throw new Error('no draw for previous'); };
  click(p.$('.lvx-prev'));
  assert.equal(p.lvx.currentIndex, 2);
});

test('the end of a track moves on unless repeat loops it', async () => {
  const p = player();
  p.lvx.loadTrack(4, true);
  fire(p.audio, 'ended');
  assert.equal(p.lvx.currentIndex, 0, 'after the last track the list starts again');
  click(p.$('.lvx-repeat'));
  assert.equal(p.lvx.repeat, true);
  assert.equal(p.audio.loop, true);
  assert.ok(p.$('.lvx-repeat').classList.contains('active'));
  fire(p.audio, 'ended');
  assert.equal(p.lvx.currentIndex, 0, 'repeat keeps the track');
  click(p.$('.lvx-repeat'));
  assert.equal(p.audio.loop, false);
  assert.ok(!p.$('.lvx-repeat').classList.contains('active'));
  fire(p.audio, 'ended');
  assert.equal(p.lvx.currentIndex, 1);
  await settle();
  showsPlaying(p, true);
});

test('a paused track moved to its end stays there, paused, as Firefox then ends it too', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  click(p.$('.lvx-play'));
  const plays = p.state().plays;
  Object.assign(p.state(), { duration: 20, currentTime: 20 });
  fire(p.audio, 'ended');
  await settle();
  assert.equal(p.lvx.currentIndex, 0);
  assert.equal(p.state().plays, plays, 'nothing was started');
  showsPlaying(p, false);
});

test('a track change resets progress and both times', () => {
  const p = player();
  Object.assign(p.state(), { duration: 200, currentTime: 100 });
  fire(p.audio, 'loadedmetadata');
  fire(p.audio, 'timeupdate');
  assert.equal(p.$('.lvx-duration').textContent, '3:20');
  click(p.$('.lvx-next'));
  assert.equal(Number(p.$('.lvx-progress').value), 0);
  assert.equal(p.$('.lvx-progress').style.getPropertyValue('--range-progress'), '0%');
  assert.equal(p.$('.lvx-current').textContent, '0:00');
  assert.equal(p.$('.lvx-duration').textContent, '0:00');
});

test('seeking sets the time only when the duration is known and finite', () => {
  const cases = [
    // duration, slider value, expected time (null: unchanged)
    [NaN, 50, null],
    [0, 50, null],
    [Infinity, 50, null],
    [200, 50, 100],
    [180, 12.5, 22.5],
  ];
  for (const [duration, value, time] of cases) {
    const p = player();
    Object.assign(p.state(), { duration, currentTime: 7 });
    const progress = p.$('.lvx-progress');
    progress.value = value;
    fire(progress, 'input');
    assert.equal(p.audio.currentTime, time === null ? 7 : time, 'duration ' + duration);
    if (time !== null) assert.equal(progress.style.getPropertyValue('--range-progress'), value + '%');
  }
});

test('the glow takes the colours of the loaded track, and the theme\'s glow where they are not two colours', () => {
  const p = player({ tracks: [
    track('Two', 'Pop', { glow: 'rgba(255,95,126,.42), rgba(191,90,242,.20)' }),
    track('One', 'Pop', { glow: 'red' }),
    track('Sneaky', 'Pop', { glow: 'red; color: blue, green' }),
  ] });
  const glow = p.$('.lvx-ambient-glow');
  glow.style.opacity = '0.5';
  assert.match(glow.style.getPropertyValue('background-image').replace(/ /g, ''),
    /^radial-gradient\(circle,rgba\(255,95,126,0?\.42\),rgba\(191,90,242,0?\.20?\)42%,transparent72%\)$/);
  for (const name of ['One', 'Sneaky']) {
    click(p.$('.lvx-next'));
    assert.equal(p.$('.lvx-title').textContent, name);
    assert.doesNotMatch(glow.getAttribute('style'), /background|color/, name);
  }
  assert.match(glow.getAttribute('style'), /opacity/, 'other inline properties stay');
});

test('a card click loads and plays its track', async () => {
  const p = player();
  click(p.$$('.lvx-track-card')[2]);
  await settle();
  assert.equal(p.lvx.currentIndex, 2);
  assert.equal(p.$('.lvx-title').textContent, 'Faucibus Iaculis');
  assert.deepEqual(p.$$('.lvx-track-card').map((c) => c.classList.contains('active')), [false, false, true, false, false]);
  showsPlaying(p, true);
});

test('loadTrack wraps any index into the list', () => {
  const p = player();
  for (const [index, expected] of [[-1, 4], [5, 0], [6, 1], [-5, 0], [-6, 4], [12, 2]]) {
    p.lvx.loadTrack(index, false);
    assert.equal(p.lvx.currentIndex, expected, 'index ' + index);
  }
});
