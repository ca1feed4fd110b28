// The player's state lives in the instance: the page's classes follow it and never lead it, a
// play from outside counts as one from the button, and destroy() takes the player out of the page.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, page, playerMarkup, click, fire, settle } = require('./helper');

test('after a pause and a play from outside the player, the end of the track starts the next one', async () => {
  const p = player();
  click(p.$('.lvx-play'));
  await settle();
  // Another script, a headset or the lock screen: the browser sends the events, the player is not asked.
  p.state().paused = true;
  fire(p.audio, 'pause');
  p.state().paused = false;
  fire(p.audio, 'play');
  fire(p.audio, 'ended');
  assert.equal(p.lvx.currentIndex, 1, 'the playlist goes on');
  await settle();
  assert.equal(p.audio.paused, false);
});

test('a play from outside before any press of the button also lets the list go on', async () => {
  const p = player();
  p.state().paused = false;
  fire(p.audio, 'play');
  fire(p.audio, 'ended');
  assert.equal(p.lvx.currentIndex, 1);
});

test('classes that a site script changes do not steer the player; its next change writes them again', () => {
  const cases = [
    // class planted on [element, class], the control pressed, what the player must then show
    { plant: ['root', 'is-mini'], press: '.lvx-mini-toggle', mini: true, drawer: false },
    { plant: ['shell', 'mini'], press: '.lvx-mini-toggle', mini: true, drawer: false },
    { plant: ['shell', 'drawer-open'], press: '.lvx-playlist-toggle', mini: false, drawer: true },
  ];
  for (const c of cases) {
    const p = player();
    const el = c.plant[0] === 'root' ? p.lvx.root : p.lvx.shell;
    el.classList.add(c.plant[1]);
    click(p.$(c.press));
    const what = c.plant.join('.') + ' then ' + c.press;
    assert.equal(p.lvx.mini, c.mini, what + ': mini');
    assert.equal(p.lvx.drawerOpen, c.drawer, what + ': drawer');
    assert.equal(p.lvx.shell.classList.contains('mini'), c.mini, what + ': shell class');
    assert.equal(p.lvx.root.classList.contains('is-mini'), c.mini, what + ': root class');
    assert.equal(p.lvx.shell.classList.contains('drawer-open'), c.drawer, what + ': drawer class');
  }
});

test('Escape closes the drawer from inside it and gives the focus back; from outside it leaves the focus alone', () => {
  const p = player();
  const key = (el) => el.dispatchEvent(new p.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  click(p.$('.lvx-playlist-toggle'));
  p.$('.lvx-track-card').focus();
  key(p.$('.lvx-track-card'));
  assert.equal(p.lvx.drawerOpen, false);
  assert.equal(p.document.activeElement, p.$('.lvx-playlist-toggle'));
  click(p.$('.lvx-playlist-toggle'));
  p.$('.lvx-play').focus();
  key(p.$('.lvx-play'));
  assert.equal(p.lvx.drawerOpen, false);
  assert.equal(p.document.activeElement, p.$('.lvx-play'));
});

// Observers that count what was observed and disconnected, for jsdom, which has neither kind.
function countingObservers(window) {
  const live = new Set();
  class Counting {
    constructor() { this.targets = 0; }
    observe() { this.targets++; live.add(this); }
    disconnect() { live.delete(this); }
    takeRecords() { return []; }
  }
  window.ResizeObserver = Counting;
  window.MutationObserver = Counting;
  return live;
}

test('destroy() ends the player: listeners, observers, media controls and its place among the docks', async () => {
  let live;
  const handlers = {};
  const session = { metadata: null, playbackState: 'none', setActionHandler(name, fn) { handlers[name] = fn; } };
  const p = page(playerMarkup({ id: 'A' }) + playerMarkup({ id: 'B' }), {
    before(window) {
      live = countingObservers(window);
      Object.defineProperty(window.navigator, 'mediaSession', { value: session, configurable: true });
      window.MediaMetadata = function MediaMetadata(init) { Object.assign(this, init); };
      // jsdom lays nothing out: a dock of 100 px, so that the docks stack.
      Object.defineProperty(window.HTMLElement.prototype, 'offsetHeight', {
        configurable: true, get() { return this.classList.contains('lvx-shell') ? 100 : 0; },
      });
    },
  });
  const a = new p.window.Lumivox('#A');
  const b = new p.window.Lumivox('#B');
  const watched = live.size;
  assert.ok(watched >= 4, 'both players watch their dock, grid and data');
  assert.equal(b.shell.style.marginBottom, '112px', 'B stands on A');

  click(a.playBtn);
  await settle();
  assert.equal(typeof handlers.nexttrack, 'function');
  a.destroy();
  assert.equal(a.audio.paused, true, 'a destroyed player plays no more');
  assert.equal(live.size, watched - 3, "A's three observers (data, dock, grid) are disconnected");
  assert.equal(b.shell.style.marginBottom, '', 'B moves down into the room A left');
  assert.equal(handlers.nexttrack, null, 'the system media controls are released');
  assert.equal(session.playbackState, 'none');
  assert.equal(p.document.querySelector('#A .lvx-notice'), null);
  assert.equal(p.document.querySelector('#A .lvx-more'), null);

  // None of A's handlers answers any more.
  const before = p.media.media(a.audio).plays;
  click(a.playBtn);
  click(a.nextBtn);
  fire(a.audio, 'play');
  fire(a.audio, 'ended');
  click(a.playlistBtn);
  assert.equal(p.media.media(a.audio).plays, before);
  assert.equal(a.currentIndex, 0);
  assert.equal(a.drawerOpen, false);

  // The other player still works, and is no longer paused for A's sake.
  click(b.playBtn);
  await settle();
  assert.equal(b.audio.paused, false);
  b.destroy();
  assert.equal(live.size, 0, 'every observer is disconnected');
  assert.equal(p.document.querySelector('.lvx-room'), null, 'the room at the end of the page goes with the last player');
  b.destroy();
  p.window.dispatchEvent(new p.window.Event('resize'));
  assert.equal(p.document.querySelector('.lvx-room'), null, 'a resize brings nothing back');
});
