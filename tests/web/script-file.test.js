'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { JSDOM } = require('jsdom');
const { SCRIPT, STYLESHEET } = require('./helper');

test('the script adds exactly one global, the constructor Lumivox', () => {
  const { window } = new JSDOM('<!DOCTYPE html><body></body>', { runScripts: 'outside-only' });
  const before = new Set(Object.getOwnPropertyNames(window));
  window.eval(SCRIPT);
  const added = Object.getOwnPropertyNames(window).filter((n) => !before.has(n));
  assert.deepEqual(added, ['Lumivox']);
  assert.equal(typeof window.Lumivox, 'function');
  for (const name of ['getTrack', 'buildCategories', 'visibleTracks', 'renderPlaylist', 'applyGlow', 'loadTrack',
    'playAudio', 'syncPlay', 'pauseAudio', 'togglePlay', 'nextTrack', 'previousTrack', 'setMini', 'bind']) {
    assert.equal(typeof window.Lumivox.prototype[name], 'function', name);
  }
});

test('both files are text with line feeds only; the stylesheet is ASCII without imports', () => {
  for (const [name, text] of [['script', SCRIPT], ['stylesheet', STYLESHEET]]) {
    assert.ok(!text.includes('\r'), name + ' has a carriage return');
    assert.ok(text.endsWith('\n'), name + ' ends with a line feed');
    assert.ok(!text.includes('\uFEFF'), name + ' has a byte order mark');
  }
  assert.match(STYLESHEET, /^[\x00-\x7F]*$/);
  assert.doesNotMatch(STYLESHEET, /@import|@font-face|url\(/);
});
