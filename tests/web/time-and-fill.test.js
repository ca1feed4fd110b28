'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { player, fire } = require('./helper');

test('total time shows whole minutes and padded seconds when metadata arrives', () => {
  const cases = [
    [NaN, '0:00'], [Infinity, '0:00'], [0, '0:00'], [5, '0:05'], [59.99, '0:59'],
    [60, '1:00'], [75.9, '1:15'], [600, '10:00'], [3725, '62:05'],
  ];
  const p = player();
  for (const [duration, text] of cases) {
    p.state().duration = duration;
    fire(p.audio, 'loadedmetadata');
    assert.equal(p.$('.lvx-duration').textContent, text, 'duration ' + duration);
  }
});

test('time updates move the elapsed text, the progress value and its fill', () => {
  const cases = [
    // duration, currentTime, progress value, elapsed text
    [200, 50, 25, '0:50'],
    [200, 199.5, 99.75, '3:19'],
    [NaN, 12, 0, '0:12'],
    [0, 3, 0, '0:03'],
  ];
  const p = player();
  const progress = p.$('.lvx-progress');
  for (const [duration, time, value, text] of cases) {
    Object.assign(p.state(), { duration, currentTime: time });
    fire(p.audio, 'timeupdate');
    assert.equal(Number(progress.value), value, `${time}/${duration}`);
    assert.equal(progress.style.getPropertyValue('--range-progress'), value + '%');
    assert.equal(p.$('.lvx-current').textContent, text);
  }
});

test('the progress slider moves by a pixel or more, the elapsed text every second', () => {
  const p = player();
  const progress = p.$('.lvx-progress');
  // A slider 300 pixels wide: a three-minute track moves it one pixel in 0.6 s.
  Object.defineProperty(progress, 'clientWidth', { configurable: true, get: () => 300 });
  const cases = [
    // currentTime, progress value, elapsed text
    [60, 100 / 3, '1:00'],
    [60.25, 100 / 3, '1:00'],
    [61.1, 61.1 / 1.8, '1:01'],
    [61.3, 61.1 / 1.8, '1:01'],
    [30, 30 / 1.8, '0:30'],
  ];
  for (const [time, value, text] of cases) {
    Object.assign(p.state(), { duration: 180, currentTime: time });
    fire(p.audio, 'timeupdate');
    assert.ok(Math.abs(Number(progress.value) - value) < 0.1, time + ': ' + progress.value);
    assert.equal(progress.style.getPropertyValue('--range-progress'), progress.value + '%', String(time));
    assert.equal(p.$('.lvx-current').textContent, text);
  }
});

test('slider fill uses the min and max attributes, with defaults when empty', () => {
  const cases = [
    // min, max (null: attribute removed), value, fill
    ['0', '1', '0.78', '78%'],
    ['0', '1', '0.25', '25%'],
    ['', '', '0.5', '0.5%'],
    [null, null, '0.75', '0.75%'],
    ['0.5', '0.5', '0.5', '0%'],
    ['0.25', '0.75', '0.5', '50%'],
  ];
  const p = player();
  const input = p.$('.lvx-volume');
  for (const [min, max, value, fill] of cases) {
    for (const [name, v] of [['min', min], ['max', max]]) {
      if (v === null) input.removeAttribute(name); else input.setAttribute(name, v);
    }
    input.value = value;
    fire(input, 'input');
    assert.equal(input.style.getPropertyValue('--range-progress'), fill, `${min}..${max} at ${value}`);
  }
});

test('construction fills both sliders from their values', () => {
  const p = player();
  assert.equal(p.$('.lvx-progress').style.getPropertyValue('--range-progress'), '0%');
  assert.equal(p.$('.lvx-volume').style.getPropertyValue('--range-progress'), '78%');
});
