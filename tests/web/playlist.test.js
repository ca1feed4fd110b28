'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { STYLESHEET, SAMPLE_TRACKS, player, track, fire, click } = require('./helper');

const optionValues = (p) => Array.from(p.$('.lvx-category').options).map((o) => [o.value, o.textContent]);
const cardTitles = (p) => p.$$('.lvx-track-card .lvx-track-title').map((e) => e.textContent);

function search(p, text) {
  p.$('.lvx-search').value = text;
  fire(p.$('.lvx-search'), 'input');
}

function choose(p, genre) {
  p.$('.lvx-category').value = genre;
  fire(p.$('.lvx-category'), 'change');
}

test('genre filter lists each genre once in code-unit order after "All genres"', () => {
  const p = player({
    tracks: [
      track('A', 'rock'), track('B', 'Rock'), track('C', 'Jazz'), track('D', 'rock'),
      track('E', 'Électro'), track('F', 'ambient'), track('G', null), track('H', ''),
    ],
  });
  assert.deepEqual(optionValues(p), [
    ['ALL', 'All genres'], ['Audio', 'Audio'], ['Jazz', 'Jazz'], ['Rock', 'Rock'],
    ['ambient', 'ambient'], ['rock', 'rock'], ['Électro', 'Électro'],
  ]);
});

test('a track without data-category takes data-genre, then "Audio"', () => {
  const p = player({
    tracks: [track('A', null, { dataGenre: 'Folk' }), track('B', '', { dataGenre: '' }), track('C', 'Pop', { dataGenre: 'Folk' })],
  });
  assert.equal(p.lvx.getTrack(0).category, 'Folk');
  assert.equal(p.lvx.getTrack(1).category, 'Audio');
  assert.equal(p.lvx.getTrack(2).category, 'Pop');
  assert.deepEqual(optionValues(p).map((o) => o[0]), ['ALL', 'Audio', 'Folk', 'Pop']);
});

test('getTrack fills missing or empty attributes with their defaults', () => {
  const p = player({
    tracks: [
      { src: null, title: '', artist: null, cover: null, genre: null, glow: null, duration: null },
      track('Named', 'Rock', { duration: '2:10' }),
    ],
  });
  assert.deepEqual({ ...p.lvx.getTrack(0) }, {
    src: '', title: 'Track', artist: 'Artist', cover: '', category: 'Audio', glow: '', duration: '', gain: 0, peaks: '',
  });
  assert.equal(p.lvx.getTrack(1).title, 'Named');
  assert.equal(p.lvx.getTrack(1).duration, '2:10');
  assert.equal(p.lvx.getTrack(2), null);
  assert.equal(p.lvx.getTrack(-1), null);
});

test('search matches title and artist, trimmed and case-insensitive, never the genre', () => {
  const cases = [
    ['', ['Follow Me', 'Cryptic Psyche', 'Faucibus Iaculis', 'Commodo Dictum', 'Lobortis Massa']],
    ['follow', ['Follow Me']],
    ['FOLLOW ME', ['Follow Me']],
    ['   psyche  ', ['Cryptic Psyche']],
    ['author faucibus', ['Faucibus Iaculis']],
    ['faucibus', ['Faucibus Iaculis']],
    ['me author', ['Follow Me']],
    ['jazz', []],
    ['Classic', []],
    ['zzz', []],
  ];
  const p = player();
  for (const [term, titles] of cases) {
    search(p, term);
    assert.deepEqual(cardTitles(p), titles, JSON.stringify(term));
    assert.deepEqual([...p.lvx.visibleTracks()].map((t) => t.title), titles);
  }
});

test('visible tracks keep list order and carry their index', () => {
  const p = player();
  search(p, 'ic');
  const visible = [...p.lvx.visibleTracks()];
  assert.deepEqual(visible.map((t) => t.index), [1, 3]);
  assert.equal(visible[1].title, 'Commodo Dictum');
});

test('the genre filter is exact and combines with the search', () => {
  const p = player({
    tracks: [track('Blue Train', 'Jazz'), track('Blue Moon', 'jazz'), track('Red Sky', 'Jazz'), track('Blue Sky', 'Rock')],
  });
  const cases = [
    ['ALL', '', ['Blue Train', 'Blue Moon', 'Red Sky', 'Blue Sky']],
    ['Jazz', '', ['Blue Train', 'Red Sky']],
    ['jazz', '', ['Blue Moon']],
    ['Jazz', 'blue', ['Blue Train']],
    ['Rock', 'sky', ['Blue Sky']],
    ['Rock', 'train', []],
  ];
  for (const [genre, term, titles] of cases) {
    p.$('.lvx-search').value = term;
    choose(p, genre);
    assert.deepEqual(cardTitles(p), titles, genre + ' / ' + term);
  }
});

test('no passing track shows the empty label, from the markup or the default', () => {
  for (const [label, shown] of [['Nothing here.', 'Nothing here.'], ['', 'No matching tracks found.']]) {
    const p = player({ labelEmpty: label });
    search(p, 'no such song');
    const grid = p.$('.lvx-track-grid');
    assert.equal(grid.children.length, 1);
    assert.equal(grid.firstChild.tagName, 'DIV');
    assert.equal(grid.firstChild.className, 'lvx-empty');
    assert.equal(grid.firstChild.textContent, shown);
    search(p, '');
    assert.equal(p.$$('.lvx-track-card').length, 5, 'cards come back');
    assert.equal(p.$$('.lvx-empty').length, 0);
  }
});

test('a card holds the cover, three texts and the six-bar wave', () => {
  const p = player({ tracks: [track('With Time', 'Rock', { duration: '4:01' }), track('No Time', 'Pop', { duration: '' })] });
  const [first, second] = p.$$('.lvx-track-grid > *');
  assert.equal(first.tagName, 'BUTTON');
  assert.equal(first.type, 'button');
  assert.equal(first.className, 'lvx-track-card active');
  assert.equal(second.className, 'lvx-track-card');
  assert.deepEqual(Array.from(first.children).map((c) => c.tagName + '.' + c.className), ['IMG.', 'SPAN.lvx-track-info', 'SPAN.lvx-mini-wave']);
  const img = first.querySelector('img');
  assert.equal(img.getAttribute('src'), p.lvx.getTrack(0).cover);
  assert.equal(img.getAttribute('alt'), '');
  // The closed drawer is not rendered: a lazy cover there would only load once it opens.
  assert.equal(img.getAttribute('loading'), null, 'the first covers load with the page');
  const info = first.querySelector('.lvx-track-info');
  assert.deepEqual(Array.from(info.children).map((c) => [c.className, c.textContent]), [
    ['lvx-track-title', 'With Time'], ['lvx-track-artist', 'Artist of With Time'], ['lvx-track-tag', 'Rock / 4:01'],
  ]);
  assert.equal(second.querySelector('.lvx-track-tag').textContent, 'Pop');
  const wave = first.querySelector('.lvx-mini-wave');
  assert.equal(wave.getAttribute('aria-hidden'), 'true');
  assert.equal(wave.children.length, 6);
  assert.ok(Array.from(wave.children).every((i) => i.tagName === 'I' && i.childNodes.length === 0));
});

test('the covers past the cards the stylesheet always renders load lazily', () => {
  const rendered = Number(STYLESHEET.match(/\.lvx-track-card:nth-child\(n\+(\d+)\)/)[1]) - 1;
  const p = player({ tracks: Array.from({ length: rendered + 5 }, (_, i) => track('Song ' + i, 'Rock')) });
  const loading = p.$$('.lvx-track-card img').map((img) => img.getAttribute('loading'));
  assert.deepEqual(loading, [...Array(rendered).fill(null), ...Array(5).fill('lazy')]);
});

test('track texts are shown as text, never parsed as markup', () => {
  const hostile = '&lt;img src=x onerror=alert(1)&gt;&lt;b&gt;bold&lt;/b&gt;';
  const p = player({ tracks: [track(hostile, '&lt;i&gt;genre&lt;/i&gt;', { artist: '&lt;script&gt;x()&lt;/script&gt;', duration: '&lt;u&gt;1&lt;/u&gt;' })] });
  const card = p.$('.lvx-track-card');
  assert.equal(card.querySelectorAll('b, script, u').length, 0);
  assert.equal(card.querySelectorAll('img').length, 1);
  assert.equal(card.querySelector('.lvx-track-title').textContent, '<img src=x onerror=alert(1)><b>bold</b>');
  assert.equal(card.querySelector('.lvx-track-tag').textContent, '<i>genre</i> / <u>1</u>');
  assert.equal(p.$('.lvx-title').children.length, 0);
  assert.equal(p.$('.lvx-artist').textContent, '<script>x()</script> \u00B7 <i>genre</i>');
  assert.equal(p.$('.lvx-artist').children.length, 0);
  const option = p.$('.lvx-category').options[1];
  assert.equal(option.textContent, '<i>genre</i>');
  assert.equal(option.children.length, 0);
  search(p, 'x');
  assert.equal(p.$('.lvx-track-grid').querySelectorAll('b').length, 0);
});

test('the empty label is shown as text', () => {
  const p = player({ labelEmpty: '&lt;b&gt;none&lt;/b&gt;' });
  search(p, 'no such song');
  assert.equal(p.$('.lvx-empty').textContent, '<b>none</b>');
  assert.equal(p.$('.lvx-empty').children.length, 0);
});

test('the active card follows the loaded track through filtering', () => {
  const p = player();
  p.lvx.loadTrack(3, false);
  choose(p, 'Country');
  const cards = p.$$('.lvx-track-card');
  assert.equal(cards.length, 1);
  assert.ok(cards[0].classList.contains('active'));
  choose(p, 'Rock');
  assert.ok(!p.$('.lvx-track-card').classList.contains('active'));
});

test('Escape in a search box with text empties it and the list follows; the next Escape closes the drawer', () => {
  const p = player();
  click(p.$('.lvx-playlist-toggle'));
  const box = p.$('.lvx-search');
  box.value = 'cryptic';
  fire(box, 'input');
  assert.equal(p.$$('.lvx-track-card').length, 1);
  const escape = () => box.dispatchEvent(new p.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  escape();
  assert.equal(box.value, '');
  assert.equal(p.$$('.lvx-track-card').length, SAMPLE_TRACKS.length, 'the list shows what the empty box asks for');
  assert.equal(p.lvx.drawerOpen, true);
  escape();
  assert.equal(p.lvx.drawerOpen, false);
  // Chromium clears the box by itself and sends only a search event.
  click(p.$('.lvx-playlist-toggle'));
  box.value = 'cryptic';
  fire(box, 'input');
  box.value = '';
  fire(box, 'search');
  assert.equal(p.$$('.lvx-track-card').length, SAMPLE_TRACKS.length);
});
