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

function waitFor(page, fn, arg, timeout = 8000) {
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

// An element's box in the viewport, as Playwright's boundingBox() gives it.
const box = (page, selector) => page.$eval(selector, (el) => {
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
});

module.exports = { look, waitFor, titleIs, timePast, metadataLoaded, box };
