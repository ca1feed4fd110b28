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

// A stand-in for Web Audio that records the graph a player builds and whether a gesture was going
// on when the context was made (jsdom counts a dispatched click as none, so the handler tells).
function stubAudio(window, made) {
  window.AudioContext = class {
    constructor() {
      this.state = 'running';
      this.destination = { name: 'speakers' };
      this.closed = false;
      made.push(this);
    }
    createGain() { return (this.gainNode = { gain: { value: 1 }, connect(to) { this.to = to; } }); }
    createMediaElementSource(el) { this.element = el; return { connect: (to) => { this.source = to; } }; }
    resume() { this.resumed = true; this.state = 'running'; }
    close() { this.closed = true; }
  };
}

test('a gain above 0 dB goes through a GainNode made on a gesture, only for files the page may read', () => {
  const loud = (gain) => '-30.00 LUFS -20.00 dBTP ' + gain + ' dB';
  const tracks = [track('Quiet', 'Rock', { loudness: loud('4.00') }), track('Loud', 'Rock', { loudness: loud('-6.02') })];
  const sameOrigin = tracks[0].src.replace(/\/[^/]*$/, '/index.html');
  const cases = [
    { what: 'same origin, a click', url: sameOrigin, gesture: 'click', graph: true },
    { what: 'same origin, a key that presses the button', url: sameOrigin, gesture: 'key', graph: true },
    { what: 'same origin, played from a script', url: sameOrigin, gesture: null, graph: false },
    { what: 'files of another origin', url: 'https://site.lumivox.test/index.html', gesture: 'click', graph: false },
    { what: 'another origin, the element asks for CORS', url: 'https://site.lumivox.test/index.html', cors: true, gesture: 'click', graph: true },
    { what: 'no track above its own level', url: sameOrigin, gesture: 'click', graph: false, tracks: [tracks[1]] },
  ];
  for (const c of cases) {
    const made = [];
    const p = player({ tracks: c.tracks || tracks }, {
      url: c.url,
      before: (window) => {
        stubAudio(window, made);
        if (c.cors) window.document.querySelector('audio').setAttribute('crossorigin', 'anonymous');
      },
    });
    drag(p.$('.lvx-volume'), '0.8');
    if (c.gesture === 'click') click(p.$('.lvx-play'));
    // A key that presses a button reaches the page as its click.
    else if (c.gesture === 'key') p.$('.lvx-play').click();
    else p.lvx.playAudio();
    assert.equal(made.length, c.graph ? 1 : 0, c.what);
    const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-3, c.what + ', ' + what + ': ' + a + ' is not ' + b);
    if (c.graph) {
      const ctx = made[0];
      assert.equal(ctx.element, p.audio, c.what);
      assert.equal(ctx.source, ctx.gainNode, c.what);
      assert.equal(ctx.gainNode.to, ctx.destination, c.what);
      near(ctx.gainNode.gain.value, Math.pow(10, 4 / 20), 'the quiet track raised');
      near(p.audio.volume, 0.8, 'the element plays at the visitor\'s level');
      click(p.$('.lvx-next'));
      near(ctx.gainNode.gain.value, Math.pow(10, -6.02 / 20), 'the loud track lowered in the graph');
      near(p.audio.volume, 0.8, 'still the visitor\'s level');
      assert.equal(p.$('.lvx-volume').value, '0.8', c.what);
      // A context the browser left suspended would play the routed element as silence.
      ctx.state = 'suspended';
      click(p.$('.lvx-play'));
      assert.equal(made.length, 1, c.what + ': one context for the player');
      assert.equal(ctx.resumed, true, c.what + ': the next gesture starts a suspended context');
      p.lvx.destroy();
      assert.equal(ctx.closed, true, c.what + ': destroy closes the context');
    } else if (!c.tracks) {
      near(p.audio.volume, 0.8, 'a boost is left out');
    }
  }
});

test('the gain stage reads a long list once, and again only when its data changes', () => {
  const loud = (gain) => '-30.00 LUFS -20.00 dBTP ' + gain + ' dB';
  const tracks = [];
  for (let i = 0; i < 300; i++) tracks.push(track('Piece ' + i, 'Rock', { loudness: loud('-3.00') }));
  const sameOrigin = tracks[0].src.replace(/\/[^/]*$/, '/index.html');
  const made = [];
  const p = player({ tracks }, { url: sameOrigin, before: (window) => stubAudio(window, made) });
  let reads = 0;
  const getTrack = p.lvx.getTrack.bind(p.lvx);
  p.lvx.getTrack = (i) => { reads++; return getTrack(i); };
  click(p.$('.lvx-play'));
  const first = reads;
  assert.ok(first >= tracks.length, 'the first gesture looks at every track: ' + first);
  click(p.$('.lvx-play'));
  click(p.$('.lvx-next'));
  assert.ok(reads - first < 10, 'later gestures do not read the list again: ' + (reads - first) + ' reads');
  assert.equal(made.length, 0, 'no track needs more than its own level');
  // A site's script gives a track more gain: the next gesture sees it.
  p.$$('.lvx-track')[7].setAttribute('data-gain', '2.5');
  click(p.$('.lvx-play'));
  assert.equal(made.length, 1, 'the changed data routes the player through the gain stage');
});
