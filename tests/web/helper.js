// Test fixtures for the player runtime: the module's published markup, a jsdom page that runs
// the shipped script, and an audio element stub (jsdom plays no media).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { JSDOM } = require('jsdom');
const { HOST } = require('../e2e/site');
const { recordWith } = require('../e2e/record');

// The files that publishing writes: the build minifies web/ into the build tree's web/ folder
// and the module embeds those (LUMIVOX_WEB names another folder, LUMIVOX_HOST another build).
const SOURCES = path.join(__dirname, '..', '..', 'web');
const BUILD = process.env.LUMIVOX_HOST ? path.dirname(process.env.LUMIVOX_HOST) : path.join(SOURCES, '..', 'build');
const WEB = process.env.LUMIVOX_WEB || path.join(BUILD, 'web');

function published(name, source) {
  const file = path.join(WEB, name);
  if (!fs.existsSync(file)) throw new Error(file + ' is missing: build the project first (tools/setup.sh)');
  // A source edited since the last build would leave the tests looking at the old runtime.
  if (!process.env.LUMIVOX_WEB && fs.statSync(path.join(SOURCES, source)).mtimeMs > fs.statSync(file).mtimeMs) {
    throw new Error(file + ' is older than web/' + source + ': rebuild (cmake --build ' + BUILD + ')');
  }
  return fs.readFileSync(file, 'utf8');
}

const SCRIPT = published('lumivox.min.js', 'lumivox.js');
const STYLESHEET = published('lumivox.css', 'lumivox.css');

const SAMPLE = 'https://media.lumivox.test';
const DEFAULT_GLOW = 'rgba(249,199,79,.42), rgba(248,150,30,.18)';

const SAMPLE_TRACKS = [
  { src: '/support/audio/audio-demo-01.mp3', title: 'Follow Me', artist: 'Author Vivamus', cover: '/support/audio/cover-art-06.jpg', glow: DEFAULT_GLOW, genre: 'Classic', duration: '3:18' },
  { src: '/support/audio/audio-demo-02.mp3', title: 'Cryptic Psyche', artist: 'Author Tincidunt', cover: '/support/audio/cover-art-07.jpg', glow: 'rgba(255,95,126,.42), rgba(191,90,242,.20)', genre: 'Rock', duration: '2:58' },
  { src: '/support/audio/audio-demo-03.mp3', title: 'Faucibus Iaculis', artist: 'Author Faucibus', cover: '/support/audio/cover-art-08.jpg', glow: 'rgba(86,204,242,.40), rgba(47,128,237,.18)', genre: 'Jazz', duration: '4:06' },
  { src: '/support/audio/audio-demo-04.mp3', title: 'Commodo Dictum', artist: 'Author Commodo', cover: '/support/audio/cover-art-09.jpg', glow: 'rgba(128,237,153,.34), rgba(249,199,79,.16)', genre: 'Country', duration: '3:41' },
  { src: '/support/audio/audio-demo-05.mp3', title: 'Lobortis Massa', artist: 'Author Rutrum', cover: '/support/audio/cover-art-10.jpg', glow: 'rgba(191,90,242,.38), rgba(86,204,242,.16)', genre: 'Electronic', duration: '3:52' },
].map((t) => ({ ...t, src: SAMPLE + t.src, cover: SAMPLE + t.cover }));

// What a test player has unless it says otherwise, beside the module's own defaults (which
// moduleOutput takes from the host): its id, the audio element, and the sample tracks by name.
const DEFAULTS = {
  id: 'Html1',
  withAudio: true,
  tracks: SAMPLE_TRACKS,
};

const THEMES = ['aurora', 'sunset', 'mono', 'neon', 'cobalt', 'apple', 'iris'];
const SETTINGS = ['layout', 'rotateCover', 'labelEmpty', 'labelAria', 'showPlaylist', 'playlistMode', 'labelPlaylist',
  'showSearch', 'labelSearch', 'showArtwork', 'labelReady', 'showEqualizer', 'showShuffle', 'showPrevious', 'showPlay',
  'showNext', 'showRepeat', 'showProgress', 'showCurrent', 'showDuration', 'showVolume', 'labelVolume', 'showMini',
  'labelMini'];
const outputCache = new Map();
let scratch = null;

// What the module itself writes for these settings (command html or css): lumivox-host on a
// record made from the host's defaults, so that the tests follow every change of the module.
function moduleOutput(command, settings) {
  const key = command + JSON.stringify(settings);
  if (outputCache.has(key)) return outputCache.get(key);
  if (!scratch) {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-web-'));
    process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
    execFileSync(HOST, ['save', path.join(scratch, 'defaults.lvxr')]);
  }
  const record = recordWith(path.join(scratch, 'defaults.lvxr'), settings, path.join(scratch, 'player.lvxr'));
  // A list of 10,000 tracks is a few megabytes of markup, above the default 1 MB buffer.
  const text = execFileSync(HOST, [command, '--raw', '--record', record], { encoding: 'utf8', maxBuffer: 256 << 20 });
  outputCache.set(key, text);
  return text;
}

const moduleMarkup = (settings) => moduleOutput('html', settings);
/** The per-instance stylesheet of a player of these settings (default: the host's), with "$ID$" for its id. */
const moduleStylesheet = (settings = {}) => moduleOutput('css', settings);

// The published markup of one player, as the module writes it for the given settings. The only
// hand-made parts are variations that the module never writes: no audio element, and data
// buttons that lack attributes (a field given as null) or carry the older data-genre.
function playerMarkup(options = {}) {
  const s = { ...DEFAULTS, ...options };
  // Only what the test names: every other setting is the module's default.
  const settings = {};
  // A theme the module does not know is written over its first one below.
  if (s.theme !== undefined) settings.theme = Math.max(0, THEMES.indexOf(s.theme));
  for (const name of SETTINGS) if (s[name] !== undefined) settings[name] = s[name];
  const handMade = s.tracks.some((t) => t.dataGenre !== undefined ||
    ['src', 'title', 'artist', 'cover', 'glow', 'genre', 'duration'].some((f) => t[f] === null || t[f] === undefined));
  settings.tracks = handMade ? [] : s.tracks;
  let h = moduleMarkup(settings).split('$ID$').join(s.id);
  if (s.theme !== undefined && THEMES.indexOf(s.theme) < 0) h = h.replace('data-theme="aurora"', 'data-theme="' + s.theme + '"');
  if (!s.withAudio) h = h.replace('      <audio preload="metadata"></audio>\r\n', '');
  if (handMade) {
    h = h.replace('   <div class="lvx-data" style="display:none">\r\n   </div>',
      '   <div class="lvx-data" style="display:none">\r\n' + s.tracks.map(trackButton).join('') + '   </div>');
  }
  return h;
}

// One data button; a field given as null leaves its attribute out (hand-written markup).
function trackButton(t) {
  const attrs = [
    ['data-src', t.src], ['data-title', t.title], ['data-artist', t.artist],
    ['data-cover', t.cover], ['data-category', t.genre], ['data-glow', t.glow],
    ['data-duration', t.duration],
  ];
  if (t.dataGenre !== undefined) attrs.push(['data-genre', t.dataGenre]);
  let h = '      <button class="lvx-track" type="button"';
  for (const [name, value] of attrs) {
    if (value !== null && value !== undefined) h += ' ' + name + '="' + value + '"';
  }
  return h + '></button>\r\n';
}

function track(title, genre, extra = {}) {
  return {
    src: SAMPLE + '/' + title.replace(/\W+/g, '-') + '.mp3',
    title, artist: extra.artist || 'Artist of ' + title,
    cover: SAMPLE + '/cover.jpg', glow: DEFAULT_GLOW, genre,
    duration: extra.duration === undefined ? '3:00' : extra.duration,
    ...extra,
  };
}

// Media state kept per element; play() answers as the test decides.
function stubMedia(window) {
  const proto = window.HTMLMediaElement.prototype;
  const state = new WeakMap();
  const get = (el) => {
    if (!state.has(el)) state.set(el, { paused: true, currentTime: 0, duration: NaN, plays: 0, pauses: 0 });
    return state.get(el);
  };
  const control = { playResult: 'resolve' };
  Object.defineProperty(proto, 'paused', { configurable: true, get() { return get(this).paused; } });
  Object.defineProperty(proto, 'duration', {
    configurable: true,
    get() { return get(this).duration; },
  });
  Object.defineProperty(proto, 'currentTime', {
    configurable: true,
    get() { return get(this).currentTime; },
    set(v) {
      // Browsers refuse a non-finite time with a TypeError.
      if (!Number.isFinite(v)) throw new window.TypeError('non-finite currentTime');
      get(this).currentTime = v;
    },
  });
  proto.play = function () {
    const s = get(this);
    s.plays++;
    if (control.playResult === 'none') { s.paused = false; return undefined; }
    if (control.playResult === 'reject' || !this.getAttribute('src')) {
      s.paused = true;
      // As browsers refuse: a page without a gesture may not play, a missing source cannot.
      const refusal = new Error('play() was refused');
      refusal.name = control.playResult === 'reject' ? 'NotAllowedError' : 'NotSupportedError';
      return Promise.reject(refusal);
    }
    s.paused = false;
    return Promise.resolve();
  };
  proto.pause = function () { const s = get(this); s.pauses++; s.paused = true; };
  proto.load = function () {};
  control.media = get;
  return control;
}

// A page holding the given markup with the runtime script evaluated in it.
function page(markup = playerMarkup(), { before, url = 'https://site.lumivox.test/index.html' } = {}) {
  const dom = new JSDOM('<!DOCTYPE html><html><head></head><body>' + markup + '</body></html>', {
    runScripts: 'outside-only',
    url,
  });
  const { window } = dom;
  const media = stubMedia(window);
  if (before) before(window);
  window.eval(SCRIPT);
  return { window, document: window.document, media };
}

// A page with one player built from the given settings, and its instance.
function player(options = {}, pageOptions = {}) {
  const p = page(playerMarkup(options), pageOptions);
  const id = options.id || DEFAULTS.id;
  const lvx = new p.window.Lumivox('#' + id);
  const $ = (sel) => p.document.querySelector('#' + id + ' ' + sel);
  const $$ = (sel) => Array.from(p.document.querySelectorAll('#' + id + ' ' + sel));
  return { ...p, lvx, $, $$, audio: $('audio'), state: () => p.media.media($('audio')) };
}

// What a control button shows: its drawn icon and its accessible name.
function shows(button) {
  const icon = button.querySelector('svg.lvx-icon');
  return (icon ? icon.getAttribute('data-icon') : 'no icon') + '/' + button.getAttribute('aria-label');
}

function click(el) {
  el.dispatchEvent(new el.ownerDocument.defaultView.MouseEvent('click', { bubbles: true }));
}

function fire(el, type) {
  el.dispatchEvent(new el.ownerDocument.defaultView.Event(type, { bubbles: true }));
}

// Lets play() promises settle; no clock involved.
function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// The published stylesheet is minified: a selector or a value written as the readable source
// has it is compared in the form the same minifier gives it ('.a, .b' is '.a,.b', '.90' is '.9').
function minifiedRule(text) {
  return require('esbuild').transformSync(text, { loader: 'css', minify: true }).code.trim();
}

function minifiedSelector(selector) {
  return minifiedRule(selector + '{color:red}').slice(0, -'{color:red}'.length);
}

// Every player rule stands under the root class taken four times, so that a site's own rules
// do not outrank it; the page backdrop classes style the site's page and keep their selectors.
const SCOPE = '.lumivox.lumivox.lumivox';
function playerSelector(selector) {
  return minifiedSelector(selector.split(/,\s*/).map((s) => (/^\.lvx-(page|hero|badge|heading|subtitle)\b/.test(s) ? s
    : /^\.lumivox\b/.test(s) ? SCOPE + s : SCOPE + ' ' + s)).join(', '));
}

function minifiedValue(property, value) {
  const rule = minifiedRule('a{' + property + ':' + value + '}');
  return rule.slice(rule.indexOf(':') + 1, -1).trim();
}

module.exports = {
  minifiedSelector, playerSelector, minifiedValue,
  WEB, SCRIPT, STYLESHEET, SAMPLE_TRACKS, DEFAULTS, playerMarkup, moduleStylesheet, track, page, player, click, fire, settle, shows,
};
