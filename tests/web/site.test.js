// The site's side of the player: what it keeps for a visitor's return, how it cues a kept place or
// a shared moment, and which clicks it takes over from the browser.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, click, fire, settle, track } = require('./helper');

function drag(input, value) {
  input.value = value;
  fire(input, 'input');
}

const KEY = 'lumivox / Html1';

/** A page of a site whose head allows the words given, with storage planted first. */
function sitePlayer(words, { stored, hash = '', settings = {} } = {}) {
  return player(settings, {
    url: 'https://site.lumivox.test/index.html' + hash,
    before: (w) => {
      if (words !== null) {
        const meta = w.document.head.appendChild(w.document.createElement('meta'));
        meta.name = 'lumivox-site';
        meta.content = words;
      }
      if (stored !== undefined) w.localStorage.setItem(KEY, stored);
      // The page's own navigation: the pages of the site.
      const nav = w.document.body.insertBefore(w.document.createElement('nav'), w.document.body.firstChild);
      nav.className = 'lvx-site-nav';
      nav.innerHTML = '<a href="index.html">Home</a><a href="tour.html">Tour</a>';
    },
  });
}

async function playSecondTrack(p) {
  click(p.$('.lvx-next'));
  await settle();
  // What the browser reports once playback starts; the stub plays no media.
  fire(p.audio, 'play');
  p.state().currentTime = 42.37;
  p.audio.volume = 0.3;
  click(p.$('.lvx-repeat'));
}

test('nothing is kept before the visitor plays, and then only the place in the player', async () => {
  const p = sitePlayer('swap resume');
  p.window.dispatchEvent(new p.window.Event('pagehide'));
  assert.equal(p.window.localStorage.length, 0, 'a visit without playing leaves nothing');
  await playSecondTrack(p);
  p.window.dispatchEvent(new p.window.Event('pagehide'));
  assert.deepEqual(JSON.parse(p.window.localStorage.getItem(KEY)),
    [p.lvx.tracks[1].getAttribute('data-src'), 42.4, 0.3, false, false, true]);
  assert.equal(p.window.localStorage.length, 1);
});

test('a site that does not allow resuming keeps nothing', async () => {
  for (const words of ['swap', '', null]) {
    const p = sitePlayer(words);
    await playSecondTrack(p);
    p.window.dispatchEvent(new p.window.Event('pagehide'));
    p.lvx.destroy();
    assert.equal(p.window.localStorage.length, 0, String(words));
  }
});

test('a kept place is cued, paused; a place this runtime did not write leaves the player as usual', async () => {
  const src = (i) => require('./helper').SAMPLE_TRACKS[i].src;
  const cases = [
    // what is stored, the track and time it cues, volume, shuffle, repeat
    { stored: JSON.stringify([src(2), 61.5, 0.25, false, true, false]), index: 2, time: 61.5, volume: 0.25, shuffle: true },
    { stored: JSON.stringify(['https://elsewhere.test/gone.mp3', 10, 0.5, false, false, true]), index: 0, time: 0, volume: 0.5, repeat: true },
    { stored: '{', index: 0, time: 0 },
    { stored: '[1,2]', index: 0, time: 0 },
    { stored: JSON.stringify([src(1), 5, 7, false, false, false]), index: 0, time: 0 },
  ];
  for (const c of cases) {
    const p = sitePlayer('swap resume', { stored: c.stored });
    await settle();
    assert.equal(p.lvx.currentIndex, c.index, c.stored);
    assert.equal(p.audio.currentTime, c.time, c.stored);
    assert.equal(p.state().plays, 0, c.stored + ': nothing starts by itself');
    assert.equal(p.lvx.shuffle, !!c.shuffle, c.stored);
    assert.equal(p.lvx.repeat, !!c.repeat, c.stored);
    if (c.volume !== undefined) assert.equal(p.audio.volume, c.volume, c.stored);
  }
});

test("the visitor's own level is kept and cued, not the volume that a track's gain lowered", async () => {
  const loud = '-9.00 LUFS -0.50 dBTP -6.02 dB';
  const settings = { tracks: [track('Plain', 'Rock'), track('Loud', 'Rock', { loudness: loud })] };
  const p = sitePlayer('resume', { settings });
  click(p.$('.lvx-next'));
  await settle();
  fire(p.audio, 'play');
  drag(p.$('.lvx-volume'), '0.6');
  assert.ok(Math.abs(p.audio.volume - 0.3) < 1e-3, 'the loud track plays at half the level: ' + p.audio.volume);
  p.window.dispatchEvent(new p.window.Event('pagehide'));
  const stored = p.window.localStorage.getItem(KEY);
  assert.ok(Math.abs(JSON.parse(stored)[2] - 0.6) < 1e-9, 'kept: ' + stored);
  // The page again, with what the last visit kept.
  const back = sitePlayer('resume', { settings, stored });
  await settle();
  assert.equal(back.lvx.currentIndex, 1);
  assert.equal(back.$('.lvx-volume').value, '0.6');
  assert.equal(back.$('.lvx-volume').getAttribute('aria-valuetext'), '60%');
  assert.ok(Math.abs(back.audio.volume - 0.3) < 1e-3, 'the loud track is lowered again: ' + back.audio.volume);
});

test('a shared moment is cued over a kept place, and the address keeps nothing of it', async () => {
  const { SAMPLE_TRACKS } = require('./helper');
  const hash = '#Html1=' + encodeURIComponent(SAMPLE_TRACKS[3].src) + '@75';
  const kept = JSON.stringify([SAMPLE_TRACKS[1].src, 12, 0.5, false, false, false]);
  const p = sitePlayer('swap resume', { stored: kept, hash });
  assert.equal(p.lvx.currentIndex, 3);
  assert.equal(p.audio.currentTime, 75);
  assert.equal(p.state().plays, 0);
  assert.equal(p.window.location.href, 'https://site.lumivox.test/index.html');
  // On a page of no site at all the link works as well; one to a track that is gone does nothing.
  assert.equal(sitePlayer(null, { hash }).lvx.currentIndex, 3);
  const gone = sitePlayer(null, { hash: '#Html1=' + encodeURIComponent('https://x.test/gone.mp3') + '@75' });
  assert.equal(gone.lvx.currentIndex, 0);
  assert.equal(gone.audio.currentTime, 0);
  for (const bad of ['#Html1=%E0%A4%A@75', '#Html1=x@-3', '#Other=' + encodeURIComponent(SAMPLE_TRACKS[3].src) + '@75']) {
    const q = sitePlayer(null, { hash: bad });
    assert.equal(q.lvx.currentIndex, 0, bad);
  }
});

test('the share control copies the page, the track and the whole second, nothing else', async () => {
  const p = sitePlayer('swap resume', { hash: '' });
  let copied = null;
  Object.defineProperty(p.window.navigator, 'clipboard', {
    configurable: true, value: { writeText: (t) => { copied = t; return Promise.resolve(); } },
  });
  click(p.$('.lvx-next'));
  await settle();
  p.state().currentTime = 83.9;
  const share = p.$('.lvx-share');
  assert.equal(share.getAttribute('aria-label'), 'Copy link to this moment');
  assert.equal(share.type, 'button');
  assert.equal(share.parentNode, p.$('.lvx-control-row'), 'the phone dock folds it behind More controls');
  click(share);
  await settle();
  assert.equal(copied, 'https://site.lumivox.test/index.html#Html1=' + encodeURIComponent(p.lvx.tracks[1].getAttribute('data-src')) + '@83');
  assert.equal(p.$('.lvx-notice').textContent, 'Link copied.');
  // Refused: the link is shown, so that it can still be copied by hand.
  p.window.navigator.clipboard.writeText = () => Promise.reject(new Error('denied'));
  click(share);
  await settle();
  assert.equal(p.$('.lvx-notice').textContent, copied);
  p.lvx.destroy();
  assert.equal(p.$('.lvx-share'), null, 'destroy() takes the control out again');
});

test('only a plain click on a link to a page of the site is taken from the browser', () => {
  const p = sitePlayer('swap resume');
  const doc = p.document;
  const fetched = [];
  p.window.fetch = (url) => { fetched.push(url); return new Promise(() => {}); };
  const cases = [
    // link attributes, click options, taken over
    { href: 'tour.html', taken: true },
    { href: 'tour.html#part', taken: true },
    { href: 'index.html#part', taken: false },
    { href: 'other.html', taken: false },
    { href: 'https://elsewhere.test/tour.html', taken: false },
    { href: 'tour.html', target: '_blank', taken: false },
    { href: 'tour.html', download: '', taken: false },
    { href: 'tour.html', event: { ctrlKey: true }, taken: false },
    { href: 'tour.html', event: { metaKey: true }, taken: false },
    { href: 'tour.html', event: { shiftKey: true }, taken: false },
    { href: 'tour.html', event: { altKey: true }, taken: false },
    { href: 'tour.html', event: { button: 1 }, taken: false },
  ];
  for (const c of cases) {
    const a = doc.body.appendChild(doc.createElement('a'));
    a.href = c.href;
    if (c.target) a.target = c.target;
    if (c.download !== undefined) a.setAttribute('download', c.download);
    const span = a.appendChild(doc.createElement('span'));
    const e = new p.window.MouseEvent('click', { bubbles: true, cancelable: true, ...c.event });
    span.dispatchEvent(e);
    assert.equal(e.defaultPrevented, c.taken, JSON.stringify(c));
    a.remove();
  }
  assert.equal(fetched.length, 2);
  // Turned off for the site: every click is the browser's.
  const off = sitePlayer('resume');
  off.window.fetch = () => assert.fail('a site without the swap fetches nothing');
  const a = off.document.body.appendChild(off.document.createElement('a'));
  a.href = 'tour.html';
  const e = new off.window.MouseEvent('click', { bubbles: true, cancelable: true });
  a.dispatchEvent(e);
  assert.equal(e.defaultPrevented, false);
});
