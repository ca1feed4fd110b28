'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { JSDOM } = require('jsdom');
const { STYLESHEET, playerMarkup, playerSelector: sel, minifiedValue } = require('./helper');

function styled(body, extraCss = '') {
  const { window } = new JSDOM('<!DOCTYPE html><head><style>' + STYLESHEET + '</style><style>' + extraCss +
    '</style></head><body>' + body + '</body>');
  return window;
}

const DEFAULT_TOKENS = {
  '--lvx-text': '#ffffff', '--lvx-muted': 'rgba(255,255,255,.68)', '--lvx-faint': 'rgba(255,255,255,.42)',
  '--lvx-glass': 'rgba(17, 20, 29, .62)', '--lvx-glass-strong': 'rgba(17, 20, 29, .82)',
  '--lvx-stroke': 'rgba(255,255,255,.16)', '--lvx-accent': '#f9c74f', '--lvx-accent-2': '#f8961e',
  '--lvx-art-size': '84px', '--lvx-cover-size': '58px', '--lvx-art-size-compact': '66px', '--lvx-cover-size-compact': '46px',
};

test('each theme sets its accents; apple also turns the glass light', () => {
  const themes = {
    aurora: {}, unknown: {},
    sunset: { '--lvx-accent': '#ff5f7e', '--lvx-accent-2': '#bf5af2' },
    mono: { '--lvx-accent': '#e5e7eb', '--lvx-accent-2': '#94a3b8' },
    neon: { '--lvx-accent': '#80ed99', '--lvx-accent-2': '#56ccf2' },
    cobalt: { '--lvx-accent': '#5b8cff', '--lvx-accent-2': '#22d3ee' },
    iris: { '--lvx-accent': '#a78bfa', '--lvx-accent-2': '#6366f1' },
    apple: {
      '--lvx-text': '#1d1d1f', '--lvx-muted': 'rgba(60,60,67,.72)', '--lvx-faint': 'rgba(60,60,67,.48)',
      '--lvx-glass': 'rgba(242,242,247,.90)', '--lvx-glass-strong': 'rgba(255,255,255,.96)',
      '--lvx-stroke': 'rgba(60,60,67,.18)', '--lvx-accent': '#0a84ff', '--lvx-accent-2': '#64d2ff',
    },
  };
  const window = styled(Object.keys(themes).map((t) => `<div class="lumivox" data-theme="${t}" id="t-${t}"></div>`).join(''));
  for (const [theme, overrides] of Object.entries(themes)) {
    const cs = window.getComputedStyle(window.document.getElementById('t-' + theme));
    for (const [prop, value] of Object.entries({ ...DEFAULT_TOKENS, ...overrides })) {
      assert.equal(cs.getPropertyValue(prop).trim(), minifiedValue(prop, value), `${theme} ${prop}`);
    }
  }
});

test('an id rule of the page overrides a theme token, as the per-instance stylesheet does', () => {
  const window = styled('<div id="Html1" class="lumivox" data-theme="neon"></div>', '#Html1 { --lvx-accent: #123456; }');
  const cs = window.getComputedStyle(window.document.getElementById('Html1'));
  assert.equal(cs.getPropertyValue('--lvx-accent').trim(), '#123456');
  assert.equal(cs.getPropertyValue('--lvx-accent-2').trim(), '#56ccf2');
});

test('the root takes no room and lets clicks through; the shell floats and takes them', () => {
  const window = styled(playerMarkup());
  const root = window.getComputedStyle(window.document.getElementById('Html1'));
  assert.deepEqual([root.position, root.width, root.height, root.pointerEvents], ['fixed', '0px', '0px', 'none']);
  const shell = window.getComputedStyle(window.document.querySelector('.lvx-shell'));
  assert.deepEqual([shell.position, shell.pointerEvents], ['fixed', 'auto']);
});

function topLevel() {
  const window = styled('');
  return Array.from(window.document.styleSheets[0].cssRules);
}

// Media conditions without their spaces, which the minifier drops.
const label = (r) => r.selectorText || (r.name ? '@keyframes ' + r.name : '@media ' + r.media.mediaText.replace(/\s+/g, ''));
const value = (style, property) => minifiedValue(property, style.getPropertyValue(property));

test('rules stand in their order: the reset, box sizing, keyframes by their users, media blocks last', () => {
  const all = topLevel();
  const rules = all.map(label);
  // Before everything else, the reset that puts the player's elements back to the browser's look.
  const first = rules.indexOf(sel('.lumivox, .lumivox *'));
  assert.ok(first > 0, 'the reset comes before box sizing');
  for (const r of all.slice(0, first)) assert.match(r.style.getPropertyValue('all'), /^(initial|revert)$/, r.selectorText);
  assert.equal(rules[first + 1], sel('.lumivox'));
  assert.deepEqual(rules.slice(first + 2, first + 8), ['sunset', 'mono', 'neon', 'cobalt', 'apple', 'iris'].map((t) => sel(`.lumivox[data-theme="${t}"]`)));
  assert.equal(rules[first + 8], '.lvx-page');
  const spin = rules.indexOf('@keyframes lvx-spin');
  assert.equal(rules[spin - 1], sel('.lumivox.is-playing .lvx-vinyl'));
  assert.equal(rules[spin + 1], sel('.lvx-cover'));
  const eq = rules.indexOf('@keyframes lvx-equalize');
  assert.equal(rules[eq - 1], sel('.lvx-equalizer span:nth-child(4)'));
  assert.equal(rules[eq + 1], sel('.lvx-center'));
  assert.deepEqual(rules.slice(-7), ['@media (max-width:900px)', '@media (max-width:560px)', '@media (hover:hover)',
    '@media (max-width:560px),(max-height:430px)', '@media (max-height:360px)', '@media (forced-colors:active)', '@media (prefers-reduced-motion:reduce)']);
  assert.equal(rules.filter((r) => r.startsWith('@')).length, 9);
});

test('every class the script sets or creates has a rule', () => {
  const selectors = topLevel().map(label).join('\n');
  for (const needed of ['.lumivox.is-playing .lvx-vinyl', '.lumivox.is-playing .lvx-equalizer span',
    '.lvx-shell.drawer-open .lvx-drawer', '.lvx-shell.mini', '.lumivox.is-mini', '.lvx-icon-btn.active',
    '.lvx-pill-btn.active', '.lvx-track-card.active', '.lvx-empty', '.lvx-track-card img', '.lvx-track-info',
    '.lvx-track-title', '.lvx-track-artist', '.lvx-track-tag', '.lvx-mini-wave i:nth-child(6)']) {
    assert.ok(selectors.includes(sel(needed)), needed);
  }
});

test('the slider fill follows --range-progress and falls back to unfilled', () => {
  const range = topLevel().find((r) => r.selectorText === sel('.lumivox input[type="range"]'));
  assert.equal(value(range.style, 'background'), minifiedValue('background',
    'linear-gradient(90deg, var(--lvx-accent) var(--range-progress, 0%), var(--lvx-line) var(--range-progress, 0%))'));
});

test('the phone block keeps the artwork size for the mini shell and shrinks the buttons', () => {
  const phone = topLevel().find((r) => r.media && r.media.mediaText.replace(/\s/g, '') === '(max-width:560px)');
  const rule = (s) => Array.from(phone.cssRules).find((r) => r.selectorText === sel(s));
  assert.equal(rule('.lvx-shell.mini').style.getPropertyValue('width'), 'var(--lvx-art-size)');
  assert.equal(value(rule('.lvx-shell').style, 'width'), minifiedValue('width', 'calc(100vw - 20px)'));
  assert.equal(rule('.lvx-icon-btn').style.getPropertyValue('width'), '36px');
  assert.equal(rule('.lvx-play').style.getPropertyValue('height'), '50px');
  const order = Array.from(phone.cssRules).map((r) => r.selectorText);
  assert.ok(order.indexOf(sel('.lvx-shell.mini')) > order.indexOf(sel('.lvx-shell')), 'mini wins over the phone width');
});

test('paused animations are paused, not removed, so the disc freezes in place', () => {
  const rules = topLevel();
  const get = (s) => rules.find((r) => r.selectorText === sel(s)).style;
  assert.equal(get('.lvx-vinyl').getPropertyValue('animation'), 'lvx-spin 5s linear infinite paused');
  assert.equal(get('.lvx-equalizer span').getPropertyValue('animation'), 'lvx-equalize 1s ease-in-out infinite paused');
  assert.equal(get('.lumivox.is-playing .lvx-vinyl').getPropertyValue('animation-play-state'), 'running');
});

test('hover looks apply only where hover exists, and never to the play button', () => {
  const outside = topLevel().filter((r) => r.selectorText && r.selectorText.includes(':hover')).map((r) => r.selectorText);
  assert.deepEqual(outside, [], 'no hover rule outside a hover media block');
  const hover = topLevel().find((r) => label(r) === '@media (hover:hover)');
  const selectors = Array.from(hover.cssRules).map((r) => r.selectorText).join(', ').split(/,\s*/);
  assert.ok(selectors.length >= 3);
  for (const sel of selectors) assert.match(sel, /:not\(\.active\).*:hover$|:not\(\.lvx-play\)/, sel);
});

test('reduced motion stops every animation and transition inside the player', () => {
  const reduce = topLevel().find((r) => label(r) === '@media (prefers-reduced-motion:reduce)');
  const rule = reduce.cssRules[0];
  assert.equal(rule.style.getPropertyValue('animation'), 'none');
  assert.equal(rule.style.getPropertyPriority('animation'), 'important');
  assert.equal(rule.style.getPropertyValue('transition'), 'none');
});
