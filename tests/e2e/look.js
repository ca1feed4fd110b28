// Reading a published player's state in the page, and waiting for it to change.
'use strict';

// What the page shows and what its audio element does, in one look.
function look(page, root = '#lumivox1') {
  return page.evaluate((sel) => {
    const r = document.querySelector(sel);
    const q = (s) => r.querySelector(s);
    const a = q('audio');
    return {
      title: q('.lvx-title').textContent,
      artist: q('.lvx-artist').textContent,
      src: a.currentSrc.replace(/^.*\//, ''),
      paused: a.paused,
      time: a.currentTime,
      duration: a.duration,
      loop: a.loop,
      volume: a.volume,
      muted: a.muted,
      playing: r.classList.contains('is-playing'),
      playIcon: q('.lvx-play .lvx-icon').getAttribute('data-icon'),
      playLabel: q('.lvx-play').getAttribute('aria-label'),
      current: q('.lvx-current').textContent,
      total: q('.lvx-duration').textContent,
      progress: Number(q('.lvx-progress').value),
      volumeValue: Number(q('.lvx-volume').value),
      muteIcon: q('.lvx-mute .lvx-icon').getAttribute('data-icon'),
      muteLabel: q('.lvx-mute').getAttribute('aria-label'),
      cards: [...r.querySelectorAll('.lvx-track-card .lvx-track-title')].map((e) => e.textContent),
      activeCard: (r.querySelector('.lvx-track-card.active .lvx-track-title') || {}).textContent || null,
      empty: (r.querySelector('.lvx-track-grid .lvx-empty') || {}).textContent || null,
      shell: [...q('.lvx-shell').classList].sort().join(' '),
      root: [...r.classList].sort().join(' '),
    };
  }, root);
}

// A deadline, not a pace: it only matters when the state never comes, and a loaded machine may take
// seconds for a full page load.
function waitFor(page, fn, arg, timeout = 20000) {
  return page.waitForFunction(fn, arg, { timeout, polling: 50 });
}

const titleIs = (page, title, root = '#lumivox1') =>
  waitFor(page, ([sel, t]) => document.querySelector(sel + ' .lvx-title').textContent === t, [root, title]);

const timePast = (page, seconds, root = '#lumivox1') =>
  waitFor(page, ([sel, s]) => {
    const a = document.querySelector(sel + ' audio');
    return !a.paused && a.currentTime > s;
  }, [root, seconds]);

const metadataLoaded = (page, root = '#lumivox1') =>
  waitFor(page, (sel) => document.querySelector(sel + ' audio').duration > 0, root);

// Resolves once check() holds in this process (events a page has sent arriving here), polling;
// rejects with what it waited for once the deadline passes.
async function until(check, what, timeout = 8000) {
  const end = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > end) throw new Error('waited ' + timeout + ' ms for ' + what);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// Two animation frames: what the page does in reply to a change (a resize observer, a class set
// in a frame callback) has run once they have passed.
const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Resolves once no transition or finite animation runs in the element or below it, so that a test
// reads the look a state ends in rather than a frame on its way there. A class set just now starts
// its transitions at the next style update, hence the frames first; the endless animations (the
// turning disc, the equaliser) never finish and are not waited on.
function settled(page, root = '#lumivox1', timeout = 8000) {
  return page.evaluate(async ([sel, ms]) => {
    const el = document.querySelector(sel);
    const until = performance.now() + ms;
    for (;;) {
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const moving = el.getAnimations({ subtree: true }).filter((a) => a.playState === 'running' &&
        a.effect && Number.isFinite(a.effect.getComputedTiming().endTime));
      if (!moving.length) return;
      const left = until - performance.now();
      if (left <= 0) {
        throw new Error(sel + ' still moves after ' + ms + ' ms: ' +
          moving.map((a) => a.transitionProperty || a.animationName).join(', '));
      }
      // A cancelled transition rejects its promise: it has stopped all the same.
      await Promise.race([Promise.all(moving.map((a) => a.finished.catch(() => {}))),
        new Promise((done) => setTimeout(done, left))]);
    }
  }, [root, timeout]);
}

// An element's box in the viewport, as Playwright's boundingBox() gives it.
const box = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
});

module.exports = { look, waitFor, titleIs, timePast, metadataLoaded, box, frames, settled, until };
