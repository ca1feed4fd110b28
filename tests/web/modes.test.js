'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, click } = require('./helper');

function modeOf(p) {
  const shell = p.$('.lvx-shell');
  const root = p.document.getElementById('Html1');
  const mini = shell.classList.contains('mini');
  assert.equal(root.classList.contains('is-mini'), mini, 'root and shell agree on mini');
  assert.equal(p.$('.lvx-mini-toggle').classList.contains('active'), mini, 'mini toggle');
  assert.equal(p.$('.lvx-mini-toggle').getAttribute('aria-pressed'), String(mini));
  const open = shell.classList.contains('drawer-open');
  assert.equal(p.$('.lvx-playlist-toggle').classList.contains('active'), open, 'playlist toggle');
  assert.equal(p.$('.lvx-playlist-toggle').getAttribute('aria-expanded'), String(open));
  assert.equal(p.$('.lvx-drawer').hasAttribute('inert'), !open, 'a closed drawer is inert');
  assert.ok(!(mini && open), 'never mini with the drawer open');
  return mini ? 'mini' : open ? 'drawer' : 'normal';
}

const ACTIONS = {
  playlist: (p) => click(p.$('.lvx-playlist-toggle')),
  mini: (p) => click(p.$('.lvx-mini-toggle')),
  art: (p) => click(p.$('.lvx-art-stage')),
};

test('dock modes move between normal, drawer open and mini', () => {
  const paths = [
    // actions, then the mode after each
    [['playlist', 'playlist'], ['drawer', 'normal']],
    [['mini', 'mini'], ['mini', 'normal']],
    [['playlist', 'mini'], ['drawer', 'mini']],
    [['mini', 'playlist'], ['mini', 'drawer']],
    [['mini', 'art'], ['mini', 'normal']],
    [['art'], ['normal']],
    [['playlist', 'art'], ['drawer', 'drawer']],
    [['playlist', 'mini', 'mini', 'playlist'], ['drawer', 'mini', 'normal', 'drawer']],
  ];
  for (const [actions, modes] of paths) {
    const p = player();
    assert.equal(modeOf(p), 'normal');
    actions.forEach((action, i) => {
      ACTIONS[action](p);
      assert.equal(modeOf(p), modes[i], actions.slice(0, i + 1).join(' > '));
    });
  }
});

test('a click on the cover inside the art stage leaves mini mode', () => {
  const p = player();
  click(p.$('.lvx-mini-toggle'));
  click(p.$('.lvx-cover'));
  assert.equal(modeOf(p), 'normal');
});

test('setMini sets and clears the mini classes directly', () => {
  const p = player();
  p.lvx.setMini(true);
  assert.equal(modeOf(p), 'mini');
  p.lvx.setMini(true);
  assert.equal(modeOf(p), 'mini');
  p.lvx.setMini(false);
  assert.equal(modeOf(p), 'normal');
});

test('shuffle and repeat are independent switches with aria-pressed', () => {
  const p = player();
  const shuffle = p.$('.lvx-shuffle');
  const repeat = p.$('.lvx-repeat');
  const seen = () => [p.lvx.shuffle, shuffle.classList.contains('active'), shuffle.getAttribute('aria-pressed'),
    p.lvx.repeat, repeat.classList.contains('active'), repeat.getAttribute('aria-pressed'), p.audio.loop];
  assert.deepEqual(seen(), [false, false, 'false', false, false, 'false', false]);
  click(shuffle);
  assert.deepEqual(seen(), [true, true, 'true', false, false, 'false', false]);
  click(repeat);
  assert.deepEqual(seen(), [true, true, 'true', true, true, 'true', true]);
  click(shuffle);
  assert.deepEqual(seen(), [false, false, 'false', true, true, 'true', true]);
  click(repeat);
  assert.deepEqual(seen(), [false, false, 'false', false, false, 'false', false]);
});
