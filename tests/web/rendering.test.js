// What keeps the player cheap to render on long lists: one click listener for all cards,
// animations the compositor can run alone, a closed drawer the browser skips, and a blur that
// is not redone for every frame of a scrolling list.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { JSDOM } = require('jsdom');
const { STYLESHEET, player, track, click, fire, playerSelector: sel } = require('./helper');

const LAYOUT_PROPERTIES = /^(height|width|min-|max-|top|left|right|bottom|margin|padding|inset|flex|grid|gap|font)/;

function rules() {
  const { window } = new JSDOM('<!DOCTYPE html><head><style>' + STYLESHEET + '</style></head><body></body>');
  return Array.from(window.document.styleSheets[0].cssRules);
}

function countClickListeners(window) {
  const counts = new Map();
  const add = window.EventTarget.prototype.addEventListener;
  window.EventTarget.prototype.addEventListener = function (type, ...rest) {
    if (type === 'click') counts.set(this, (counts.get(this) || 0) + 1);
    return add.call(this, type, ...rest);
  };
  return counts;
}

test('one click listener on the grid serves every card, however often the list is rendered', () => {
  let counts;
  const tracks = Array.from({ length: 30 }, (_, i) => track('Song ' + i, i % 2 ? 'Rock' : 'Jazz'));
  const p = player({ tracks }, { before: (window) => { counts = countClickListeners(window); } });
  for (const term of ['song 1', '', 'zz', '']) {
    p.$('.lvx-search').value = term;
    fire(p.$('.lvx-search'), 'input');
  }
  p.lvx.loadTrack(5, false);
  const cards = p.$$('.lvx-track-card');
  assert.equal(cards.length, 30);
  assert.ok(cards.every((c) => !counts.has(c)), 'a card has a click listener of its own');
  assert.equal(counts.get(p.$('.lvx-track-grid')), 1);
});

test('a click anywhere inside a card loads its track; elsewhere in the grid nothing', () => {
  const p = player();
  const cards = p.$$('.lvx-track-card');
  const cases = [
    ['the card', () => cards[2], 2],
    ['its title', () => cards[3].querySelector('.lvx-track-title'), 3],
    ['its cover', () => cards[1].querySelector('img'), 1],
    ['a wave bar', () => cards[4].querySelector('.lvx-mini-wave i'), 4],
  ];
  for (const [what, target, index] of cases) {
    click(target());
    assert.equal(p.lvx.currentIndex, index, what);
    assert.ok(p.$$('.lvx-track-card')[index].classList.contains('active'), what);
  }
  p.lvx.loadTrack(0, false);
  click(p.$('.lvx-track-grid'));
  assert.equal(p.lvx.currentIndex, 0, 'the grid itself');
  p.$('.lvx-search').value = 'no such song';
  fire(p.$('.lvx-search'), 'input');
  click(p.$('.lvx-empty'));
  assert.equal(p.lvx.currentIndex, 0, 'the empty label');
  assert.equal(p.state().plays, 4);
});

test('a player without an audio element still switches tracks from its cards', () => {
  const p = player({ withAudio: false });
  click(p.$$('.lvx-track-card')[2].querySelector('.lvx-track-artist'));
  assert.equal(p.lvx.currentIndex, 2);
  assert.equal(p.$('.lvx-title').textContent, 'Faucibus Iaculis');
});

test('the shell carries "is-scrolling" while the list scrolls and drops it once it rests', (t) => {
  const p = player();
  const shell = p.$('.lvx-shell');
  // The page's timers run on Node's, which the clock below stands in for: time passes when told.
  t.mock.timers.enable({ apis: ['setTimeout'] });
  fire(p.$('.lvx-track-grid'), 'scroll');
  assert.ok(shell.classList.contains('is-scrolling'));
  t.mock.timers.tick(150);
  fire(p.$('.lvx-track-grid'), 'scroll'); // a later scroll event keeps it
  t.mock.timers.tick(150);
  assert.ok(shell.classList.contains('is-scrolling'), 'kept 150 ms after the later scroll event');
  t.mock.timers.tick(300);
  assert.ok(!shell.classList.contains('is-scrolling'), 'dropped once the list has rested');
});

test('no keyframes move a layout property; the equalizer scales from the bottom', () => {
  const all = rules();
  const keyframes = all.filter((r) => r.name);
  assert.deepEqual(keyframes.map((k) => k.name).sort(), ['lvx-equalize', 'lvx-spin']);
  for (const k of keyframes) {
    for (const frame of Array.from(k.cssRules)) {
      for (let i = 0; i < frame.style.length; i++) {
        assert.doesNotMatch(frame.style[i], LAYOUT_PROPERTIES, k.name + ' ' + frame.keyText);
      }
    }
  }
  const eq = all.find((r) => r.selectorText === sel('.lvx-equalizer span')).style;
  assert.equal(eq.getPropertyValue('transform-origin'), 'bottom');
  // At rest (or without animations) the bars stand at 30 % of the row, as before.
  assert.equal(eq.getPropertyValue('transform'), 'scaleY(.3)');
  const peak = Array.from(keyframes.find((k) => k.name === 'lvx-equalize').cssRules).find((f) => f.keyText === '45%');
  assert.equal(peak.style.getPropertyValue('transform'), 'scaleY(1)');
});

test('the closed drawer is skipped by the browser; open, and while its list scrolls, it renders', () => {
  const all = rules();
  const style = (s) => all.find((r) => r.selectorText === sel(s)).style;
  assert.equal(style('.lvx-drawer').getPropertyValue('content-visibility'), 'hidden');
  assert.match(style('.lvx-drawer').getPropertyValue('transition'), /content-visibility .45s allow-discrete/);
  assert.equal(style('.lvx-shell.drawer-open .lvx-drawer').getPropertyValue('content-visibility'), 'visible');
  assert.equal(style('.lvx-shell.is-scrolling .lvx-drawer-inner').getPropertyValue('backdrop-filter'), 'none');
  assert.match(style('.lvx-drawer-inner').getPropertyValue('backdrop-filter'), /blur\(28px\)/);
});

test('only the closing drawer waits to be skipped; an opening one renders, and takes focus, at once', () => {
  const all = rules();
  const style = (s) => all.find((r) => r.selectorText === sel(s)).style;
  // The shorthand's items, split at the commas outside the easing functions' brackets.
  const closed = style('.lvx-drawer').getPropertyValue('transition').split(/,(?![^(]*\))/).map((t) => t.trim().split(' ')[0]);
  const open = style('.lvx-shell.drawer-open .lvx-drawer').getPropertyValue('transition-property').split(/,\s*/);
  assert.deepEqual(closed, ['max-height', 'opacity', 'transform', 'border', 'content-visibility']);
  assert.deepEqual(open, closed.slice(0, -1), 'the opening runs the same transitions, content-visibility aside');
});
