// Playlist cards are kept between renders: a card that comes back must show the present
// state, and the grid must hold exactly the passing cards in track order after any change.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, track, fire, click } = require('./helper');

function search(p, text) {
  p.$('.lvx-search').value = text;
  fire(p.$('.lvx-search'), 'input');
}

function choose(p, genre) {
  p.$('.lvx-category').value = genre;
  fire(p.$('.lvx-category'), 'change');
}

const cards = (p) => p.$$('.lvx-track-card');
const titleOf = (card) => card.querySelector('.lvx-track-title').textContent;

test('a card that was filtered out comes back with the present track state', () => {
  // Sample tracks: 0 Follow Me (Classic), 1 Cryptic Psyche (Rock), 2 Faucibus Iaculis (Jazz),
  // 3 Commodo Dictum (Country), 4 Lobortis Massa (Electronic).
  const cases = [
    {
      name: 'the active class leaves a hidden card when another track loads',
      run: (p) => { choose(p, 'Rock'); p.lvx.loadTrack(1, false); choose(p, 'ALL'); },
      active: ['Cryptic Psyche'],
    },
    {
      name: 'a hidden card becomes active when its track loads meanwhile',
      run: (p) => { search(p, 'lobortis'); p.lvx.loadTrack(0, false); search(p, ''); },
      active: ['Follow Me'],
    },
    {
      name: 'next while every card is hidden',
      run: (p) => { search(p, 'no such song'); p.lvx.nextTrack(); p.lvx.nextTrack(); search(p, ''); },
      active: ['Faucibus Iaculis'],
    },
    {
      name: 'a track change and back while hidden leaves one active card',
      run: (p) => { choose(p, 'Jazz'); p.lvx.loadTrack(4, false); p.lvx.loadTrack(0, false); choose(p, 'ALL'); },
      active: ['Follow Me'],
    },
  ];
  for (const c of cases) {
    const p = player();
    c.run(p);
    assert.deepEqual(cards(p).filter((e) => e.classList.contains('active')).map(titleOf), c.active, c.name);
    assert.ok(cards(p).every((e) => e.className === (c.active.includes(titleOf(e)) ? 'lvx-track-card active' : 'lvx-track-card')), c.name);
  }
});

test('a kept card shows data attributes changed since it was built', () => {
  const p = player();
  search(p, 'psyche');
  const data = p.$$('.lvx-track')[0];
  data.setAttribute('data-title', 'Renamed');
  data.setAttribute('data-artist', '');
  data.setAttribute('data-cover', 'https://media.lumivox.test/other.jpg');
  data.setAttribute('data-duration', '');
  data.setAttribute('data-category', 'Pop');
  search(p, '');
  const card = cards(p)[0];
  assert.equal(titleOf(card), 'Renamed');
  assert.equal(card.querySelector('.lvx-track-artist').textContent, 'Artist');
  assert.equal(card.querySelector('.lvx-track-tag').textContent, 'Pop');
  assert.equal(card.querySelector('img').getAttribute('src'), 'https://media.lumivox.test/other.jpg');
  // The search reads the changed texts too, not the ones it read first.
  search(p, 'renamed');
  assert.deepEqual(cards(p).map(titleOf), ['Renamed']);
  data.setAttribute('data-title', 'Again');
  search(p, 'renamed');
  assert.deepEqual(cards(p).map(titleOf), []);
});

test('a kept card still loads its own track when clicked', () => {
  const p = player();
  search(p, 'dictum');
  click(cards(p)[0]);
  assert.equal(p.lvx.currentIndex, 3);
  search(p, '');
  click(cards(p)[1]);
  assert.equal(p.lvx.currentIndex, 1);
  assert.equal(p.$('.lvx-title').textContent, 'Cryptic Psyche');
});

test('cards are built once per track and reused by later renders', () => {
  const p = player();
  const first = cards(p);
  search(p, 'no such song');
  assert.equal(cards(p).length, 0);
  search(p, 'i');
  search(p, '');
  p.lvx.loadTrack(2, false);
  const again = cards(p);
  assert.equal(again.length, first.length);
  again.forEach((card, i) => assert.equal(card, first[i], 'card ' + i + ' is the same node'));
  assert.ok(again[2].classList.contains('active'));
});

test('the grid holds exactly the passing cards in track order after every change', () => {
  // Titles hold the letters that select them, so each term picks a known subset; the
  // sequence moves between overlapping subsets, larger and smaller ones, and the empty state.
  const names = ['ab', 'bc', 'cd', 'abd', 'bcd', 'a', 'b', 'c', 'd', 'ad', 'bd', 'abcd'];
  const p = player({ tracks: names.map((n) => track('T ' + n, 'Rock', { artist: 'x' })) });
  const expect = (term) => names.filter((n) => ('t ' + n + ' x').includes(term)).map((n) => 'T ' + n);
  const terms = ['', 'a', 'b', 'd', 'c', 'cd', 'zz', 'bd', 'abcd', '', 'ad', 'a', 't', 'zz', 'zz', 'b', 'abd', ''];
  for (const term of terms) {
    search(p, term);
    const grid = p.$('.lvx-track-grid');
    const want = expect(term);
    assert.deepEqual(Array.from(grid.children).map((e) => e.className === 'lvx-empty' ? '(empty)' : titleOf(e)),
      want.length ? want : ['(empty)'], JSON.stringify(term));
    assert.equal(grid.childNodes.length, Math.max(want.length, 1), 'nothing else is left in the grid');
  }
});

test('nodes put into the grid by others go at the next render', () => {
  for (const term of ['', 'psyche', 'no such song']) {
    const p = player();
    const grid = p.$('.lvx-track-grid');
    grid.insertBefore(p.document.createElement('p'), grid.children[1]);
    grid.appendChild(p.document.createTextNode('stray'));
    search(p, term);
    assert.equal(grid.querySelectorAll('p').length, 0, JSON.stringify(term));
    assert.ok(!grid.textContent.includes('stray'), JSON.stringify(term));
  }
});
