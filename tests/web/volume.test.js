'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, playerMarkup, page, click, fire, shows, track } = require('./helper');


const MUTED = 'mute/Unmute';
const SOUND = 'volume/Mute';

function drag(input, value) {
  input.value = value;
  fire(input, 'input');
}

test('dragging the volume sets the audio volume and mutes only at 0', () => {
  const p = player();
  const volume = p.$('.lvx-volume');
  const mute = p.$('.lvx-mute');
  const steps = [
    // value, muted, button text, lastVolume after
    ['0.4', false, SOUND, 0.4],
    ['0', true, MUTED, 0.4],
    ['0.65', false, SOUND, 0.65],
    ['1', false, SOUND, 1],
  ];
  for (const [value, muted, text, last] of steps) {
    drag(volume, value);
    assert.equal(p.audio.volume, Number(value));
    assert.equal(p.audio.muted, muted, 'muted at ' + value);
    assert.equal(shows(mute), text);
    assert.equal(p.lvx.lastVolume, last);
    assert.equal(volume.style.getPropertyValue('--range-progress'), Number(value) * 100 + '%');
  }
});

test('mute then unmute restores the last volume above 0', () => {
  const p = player();
  const volume = p.$('.lvx-volume');
  const mute = p.$('.lvx-mute');
  drag(volume, '0.3');
  click(mute);
  assert.equal(p.audio.muted, true);
  assert.equal(Number(volume.value), 0);
  assert.equal(p.audio.volume, 0);
  assert.equal(shows(mute), MUTED);
  assert.equal(volume.style.getPropertyValue('--range-progress'), '0%');
  click(mute);
  assert.equal(p.audio.muted, false);
  assert.equal(Number(volume.value), 0.3);
  assert.equal(p.audio.volume, 0.3);
  assert.equal(shows(mute), SOUND);
});

test('unmuting after the slider was dragged to 0 brings back the volume before it', () => {
  const p = player();
  drag(p.$('.lvx-volume'), '0.5');
  drag(p.$('.lvx-volume'), '0');
  click(p.$('.lvx-mute'));
  assert.equal(p.audio.muted, false);
  assert.equal(p.audio.volume, 0.5);
});

test('a slider that starts at 0 unmutes to .78', () => {
  const markup = playerMarkup().replace('value="0.78" step="0.01"', 'value="0" step="0.01"');
  const p = page(markup);
  const lvx = new p.window.Lumivox('#Html1');
  assert.equal(lvx.lastVolume, 0);
  const audio = p.document.querySelector('audio');
  click(p.document.querySelector('.lvx-mute'));
  click(p.document.querySelector('.lvx-mute'));
  assert.equal(audio.muted, false);
  assert.equal(audio.volume, 0.78);
  assert.equal(Number(p.document.querySelector('.lvx-volume').value), 0.78);
});

test('without a volume slider the mute button only toggles muting', () => {
  const p = page(playerMarkup().replace(/<input class="lvx-volume"[^>]*>/, ''));
  const lvx = new p.window.Lumivox('#Html1');
  assert.equal(lvx.lastVolume, 0.78);
  const audio = p.document.querySelector('audio');
  const before = audio.volume;
  click(p.document.querySelector('.lvx-mute'));
  assert.equal(audio.muted, true);
  assert.equal(audio.volume, before);
  assert.equal(shows(p.document.querySelector('.lvx-mute')), MUTED);
});

test("a track's measured gain lowers the sound, not the visitor's level; a boost is left out", () => {
  const loud = (gain) => '-9.00 LUFS -0.50 dBTP ' + gain + ' dB';
  const p = player({
    tracks: [
      track('Loud', 'Rock', { loudness: loud('-6.02') }),
      track('Plain', 'Rock'),
      track('Quiet', 'Rock', { loudness: loud('4.00') }),
    ],
  });
  const volume = p.$('.lvx-volume');
  const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-3, what + ': ' + a + ' is not ' + b);
  assert.equal(p.$$('.lvx-track')[0].getAttribute('data-gain'), '-6.02');
  drag(volume, '0.8');
  near(p.audio.volume, 0.4, 'the loud track at the visitor level 0.8');
  assert.equal(volume.value, '0.8');
  assert.equal(volume.getAttribute('aria-valuetext'), '80%');
  click(p.$('.lvx-next'));
  near(p.audio.volume, 0.8, 'a track without a gain');
  assert.equal(volume.value, '0.8');
  click(p.$('.lvx-next'));
  near(p.audio.volume, 0.8, 'a gain above 0 dB');
  click(p.$('.lvx-next'));
  near(p.audio.volume, 0.4, 'back on the loud track');
  // Mute and unmute come back to the visitor's level, scaled again.
  click(p.$('.lvx-mute'));
  click(p.$('.lvx-mute'));
  near(p.audio.volume, 0.4, 'after mute and unmute');
  assert.equal(volume.value, '0.8');
});
