'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, page, playerMarkup, click, fire, settle } = require('./helper');

function exercise(p) {
  const root = p.document.querySelector('.lumivox');
  for (const button of root.querySelectorAll('button:not(.lvx-track)')) click(button);
  for (const el of root.querySelectorAll('input, select')) fire(el, el.tagName === 'SELECT' ? 'change' : 'input');
  const audio = root.querySelector('audio');
  if (audio) for (const type of ['loadedmetadata', 'timeupdate', 'ended']) fire(audio, type);
  const l = p.lvx;
  l.renderPlaylist(); l.buildCategories(); l.visibleTracks(); l.applyGlow(l.getTrack(0));
  l.loadTrack(1, true); l.playAudio(); l.togglePlay(); l.pauseAudio(); l.nextTrack(); l.previousTrack();
  l.setMini(true); l.setMini(false); l.syncPlay(true); l.syncPlay(false);
}

test('a selector that matches nothing leaves an inert instance', () => {
  const p = page(playerMarkup());
  const lvx = new p.window.Lumivox('#missing');
  assert.equal(lvx.root, null);
  assert.equal(lvx.tracks.length, 0);
  assert.doesNotThrow(() => exercise({ ...p, lvx }));
  assert.equal(p.document.querySelector('.lvx-play svg'), null, 'the other player is untouched');
  assert.equal(p.document.querySelector('.lvx-track-grid').children.length, 0, 'the other player is untouched');
});

test('every control the markup may leave out is skipped', async () => {
  const omissions = [
    { showPlaylist: false }, { playlistMode: 0 }, { playlistMode: 2 }, { showSearch: false },
    { showArtwork: false }, { showEqualizer: false }, { showShuffle: false }, { showPrevious: false },
    { showPlay: false }, { showNext: false }, { showRepeat: false }, { showProgress: false },
    { showCurrent: false }, { showDuration: false }, { showVolume: false }, { showMini: false },
    { showPlaylist: false, showVolume: false, showProgress: false, showArtwork: false, showMini: false,
      showShuffle: false, showPrevious: false, showPlay: false, showNext: false, showRepeat: false },
  ];
  for (const omit of omissions) {
    const name = JSON.stringify(omit);
    let p;
    assert.doesNotThrow(() => { p = player(omit); }, name);
    assert.equal(p.$('.lvx-title').textContent, 'Follow Me', name);
    assert.doesNotThrow(() => exercise(p), name);
    await settle();
  }
});

test('a player without tracks loads nothing until the first search', async () => {
  const p = player({ tracks: [] });
  assert.equal(p.audio.hasAttribute('src'), false);
  assert.equal(p.$('.lvx-title').textContent, 'Track', 'the markup\'s title stays');
  assert.equal(p.$('.lvx-track-grid').children.length, 0);
  assert.equal(p.$('.lvx-category').options.length, 1);
  assert.equal(p.lvx.getTrack(0), null);
  click(p.$('.lvx-next'));
  click(p.$('.lvx-prev'));
  assert.equal(p.lvx.currentIndex, 0);
  click(p.$('.lvx-play'));
  await settle();
  assert.equal(p.$('.lvx-play').getAttribute('aria-label'), 'Play', 'play is refused without a source');
  assert.ok(!p.$('.lvx-shell').classList.contains('is-playing'));
  click(p.$('.lvx-shuffle'));
  click(p.$('.lvx-playlist-toggle'));
  assert.ok(p.$('.lvx-shuffle').classList.contains('active'));
  assert.ok(p.$('.lvx-shell').classList.contains('drawer-open'));
  fire(p.$('.lvx-search'), 'input');
  assert.equal(p.$('.lvx-empty').textContent, 'No matching tracks found.');
});

test('without an audio element nothing is bound, but the first track is shown', () => {
  const p = player({ withAudio: false });
  assert.equal(p.lvx.audio, null);
  assert.equal(p.$('.lvx-title').textContent, 'Follow Me');
  assert.equal(p.$$('.lvx-track-card').length, 5);
  assert.equal(p.$('.lvx-category').options.length, 6);
  click(p.$('.lvx-mini-toggle'));
  click(p.$('.lvx-next'));
  p.$('.lvx-search').value = 'cryptic';
  fire(p.$('.lvx-search'), 'input');
  assert.ok(!p.$('.lvx-shell').classList.contains('mini'));
  assert.equal(p.lvx.currentIndex, 0);
  assert.equal(p.$$('.lvx-track-card').length, 5, 'the search box is not bound either');
  assert.equal(p.$('.lvx-mini-toggle').hasAttribute('aria-pressed'), false);
});

test('an element id that is not a CSS identifier is still found', () => {
  const p = page(playerMarkup({ id: '1player' }));
  let lvx;
  assert.doesNotThrow(() => { lvx = new p.window.Lumivox('#1player'); });
  assert.equal(lvx.root, p.document.getElementById('1player'));
  assert.equal(p.document.querySelector('.lvx-title').textContent, 'Follow Me');
  assert.equal(new p.window.Lumivox('#2missing').root, null);
  assert.equal(new p.window.Lumivox('[[bad').root, null);
});

test('calling Lumivox without new still builds an instance', () => {
  const p = page(playerMarkup());
  const lvx = p.window.Lumivox('#Html1');
  assert.ok(lvx instanceof p.window.Lumivox);
  assert.equal(p.document.querySelector('.lvx-title').textContent, 'Follow Me');
});

test('two players on one page keep their own state', async () => {
  const p = page(playerMarkup({ id: 'A' }) + playerMarkup({ id: 'B', theme: 'neon' }));
  const a = new p.window.Lumivox('#A');
  const b = new p.window.Lumivox('#B');
  click(p.document.querySelector('#B .lvx-next'));
  click(p.document.querySelector('#A .lvx-mini-toggle'));
  await settle();
  assert.equal(a.currentIndex, 0);
  assert.equal(b.currentIndex, 1);
  assert.ok(p.document.getElementById('A').classList.contains('is-mini'));
  assert.ok(!p.document.getElementById('B').classList.contains('is-mini'));
  assert.ok(p.document.getElementById('B').classList.contains('is-playing'));
  assert.ok(!p.document.getElementById('A').classList.contains('is-playing'));
});
