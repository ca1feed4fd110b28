// The published player on sites whose own stylesheets load after the player's: real resets and
// themes pinned from npm, and a theme of the kind that restyles every button and heading. The dock
// and the open drawer must look as they do on the page without them (compared pixel by pixel),
// and the per-player stylesheet must still override the runtime's rules where it did.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { REPO, TRACKS, browsers, skipMissingBrowsers, openSite, watchFaults } = require('./site');
const { waitFor, box } = require('./look');
const { decodePng } = require('./png');

const P = '#lumivox1 ';
const npm = (file) => fs.readFileSync(require.resolve(file, { paths: [REPO] }), 'utf8');

// Tailwind ships its preflight as a template; its own build turns it into the stylesheet a site gets.
async function tailwindPreflight() {
  const postcss = require(require.resolve('postcss', { paths: [REPO] }));
  const tailwind = require(require.resolve('tailwindcss', { paths: [REPO] }));
  const out = await postcss([tailwind({ content: [{ raw: '<p></p>' }], corePlugins: { preflight: true } })])
    .process('@tailwind base;', { from: undefined });
  return out.css;
}

// Rules of ordinary specificity that themes write: wide buttons in capitals, coloured headings,
// buttons without their background image, inputs and images of the theme's own.
const THEME = `
body { letter-spacing: .08em; line-height: 2; text-transform: lowercase; text-align: center; word-spacing: 4px; }
button { padding: 14px 30px; min-width: 120px; text-transform: uppercase; letter-spacing: .2em; font: italic 700 18px Georgia, serif; border-radius: 0; box-shadow: 0 0 0 3px red; }
[type='button'] { background-image: none; }
button:hover, button:focus { background-color: #c00; transform: translateY(-2px); }
h2 { color: #c00; text-transform: uppercase; font-size: 40px; margin: 24px 0; border-bottom: 3px solid #c00; }
p { margin: 0 0 1.5em; color: #0a0; }
input, select { display: block; width: 100%; margin: 8px 0 16px; padding: 12px; border: 2px solid #00f; background: #fff; color: #000; }
input[type='range'] { height: 30px; background: #0f0; }
img { max-width: 100%; height: auto; border: 4px solid #ff0; display: block; }
svg { display: block; width: 48px; height: 48px; }
div, section { padding: 3px; }
span { text-decoration: underline; }
.active { outline: 4px solid #f0f; }
::placeholder { color: #f00; }
`;

const SHEETS = {
  'Tailwind preflight': tailwindPreflight,
  'Bootstrap reboot': () => npm('bootstrap/dist/css/bootstrap-reboot.css'),
  'normalize.css': () => npm('normalize.css/normalize.css'),
  'modern-normalize': () => npm('modern-normalize/modern-normalize.css'),
  'water.css': () => npm('water.css/out/water.css'),
  'Pico (classless)': () => npm('@picocss/pico/css/pico.classless.css'),
  'a theme of buttons and headings': () => THEME,
};

// The page behind the player is the site's to style; what is compared is the player. So every
// variant, the bare page too, paints the same plain page behind it.
const SAME_PAGE = '<style>html, body { background: #202432 !important; } main { visibility: hidden !important; }</style>';

// A pixel differs when a channel moves by more than this; a region may have at most MAX_SHARE of
// such pixels (text edges that the engine places a fraction of a pixel apart).
const CHANNEL = 24;
const MAX_SHARE = 0.002;

// Pixels inside a rounded box, a little in from its edge, where only the player's opaque glass shows.
function inside(x, y, w, h, r, inset = 3) {
  if (x < inset || y < inset || x >= w - inset || y >= h - inset) return false;
  const cx = Math.min(Math.max(x, r), w - r);
  const cy = Math.min(Math.max(y, r), h - r);
  return Math.hypot(x - cx, y - cy) <= r - inset;
}

async function shot(page, selector) {
  const b = await box(page, selector);
  const radius = await page.$eval(selector, (el) => parseFloat(getComputedStyle(el).borderTopLeftRadius) || 0);
  const clip = { x: Math.round(b.x), y: Math.round(b.y), width: Math.round(b.width), height: Math.round(b.height) };
  return { png: decodePng(await page.screenshot({ clip })), radius, clip };
}

function difference(a, b) {
  if (a.png.width !== b.png.width || a.png.height !== b.png.height) {
    return { share: 1, why: 'size ' + b.png.width + 'x' + b.png.height + ' instead of ' + a.png.width + 'x' + a.png.height };
  }
  let differ = 0;
  let total = 0;
  for (let y = 0; y < a.png.height; y++) {
    for (let x = 0; x < a.png.width; x++) {
      if (!inside(x, y, a.png.width, a.png.height, a.radius)) continue;
      total++;
      const p = a.png.pixel(x, y);
      const q = b.png.pixel(x, y);
      if (p.some((v, i) => i < 3 && Math.abs(v - q[i]) > CHANNEL)) differ++;
    }
  }
  return { share: differ / total, why: differ + ' of ' + total + ' pixels differ' };
}

// What the player draws, in the state a screenshot shows: the dock, and with the drawer open
// (opened by the script's own click, so that no pointer hovers and no focus ring shows).
async function looks(page) {
  const dock = await shot(page, P + '.lvx-dock');
  await page.evaluate((p) => document.querySelector(p + '.lvx-playlist-toggle').click(), P);
  await waitFor(page, (p) => {
    const drawer = document.querySelector(p + '.lvx-drawer');
    return getComputedStyle(drawer).opacity === '1' && drawer.getBoundingClientRect().height > 200 &&
      [...drawer.querySelectorAll('img')].every((img) => img.complete);
  }, P);
  return { dock, drawer: await shot(page, P + '.lvx-drawer-inner'), open: await shot(page, P + '.lvx-dock') };
}

// Where the per-player stylesheet overrides the runtime's rules, at a width where its breakpoint
// rules apply too: the radius from the settings, the breakpoint's icon size, the settings' accent.
const PER_PLAYER = () => {
  const q = (s) => getComputedStyle(document.querySelector('#lumivox1 ' + s));
  return {
    radius: q('.lvx-dock').borderTopLeftRadius,
    icon: q('.lvx-mute').width,
    play: q('.lvx-play').width,
    art: q('.lvx-art-stage').width,
    accent: getComputedStyle(document.querySelector('#lumivox1')).getPropertyValue('--lvx-accent').trim(),
    font: q('.lvx-title').fontFamily,
  };
};

skipMissingBrowsers('site stylesheets');
for (const engine of browsers()) {
  describe('site stylesheets in ' + engine.name, { concurrency: 1 }, () => {
    let site;
    let server;
    let browser;
    let close;
    const pages = {};

    before(async () => {
      const tracks = [0, 1].flatMap((k) => TRACKS.map((t) => ({ ...t, title: t.title + ' ' + (k + 1) })));
      // The sunset theme under the settings' accent: the per-player stylesheet must win over it.
      ({ site, server, browser, close } = await openSite(engine, { tracks, settings: { theme: 1, accentColor: '#33CC99' } }));
      const index = fs.readFileSync(path.join(site.site, 'index.html'), 'utf8');
      const write = (name, extra) => fs.writeFileSync(path.join(site.site, name), index.replace('</head>', extra + '\n</head>'));
      write('bare.html', SAME_PAGE);
      // A page that does not scroll itself: its main part scrolls in the window's place.
      fs.writeFileSync(path.join(site.site, 'main-scrolls.html'), index
        .replace('</head>', '<style>html, body { overflow: hidden; height: 100%; margin: 0; } ' +
          'main { height: 100%; overflow: auto; }</style>\n</head>')
        .replace(/<main[^>]*>/, '<main><div style="height:1600px"></div><p id="last">The end of the page</p>'));
      let n = 0;
      for (const [name, css] of Object.entries(SHEETS)) {
        const file = 'site-' + ++n;
        fs.writeFileSync(path.join(site.site, file + '.css'), await css());
        write(file + '.html', '<link rel="stylesheet" href="' + file + '.css">' + SAME_PAGE);
        pages[name] = file + '.html';
      }
    });

    after(async () => {
      if (close) await close();
    });

    async function open(file, viewport) {
      const page = await browser.newPage({ viewport, reducedMotion: 'reduce' });
      const faults = watchFaults(page);
      await page.goto(server.url + file);
      await waitFor(page, (p) => document.querySelector(p + 'audio').duration > 0 &&
        document.querySelector(p + '.lvx-cover').complete && document.fonts.status === 'loaded', P);
      return { page, faults };
    }

    for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 800 }]) {
      const at = viewport.width + 'x' + viewport.height;
      test('at ' + at + ' the dock and the drawer look the same under each stylesheet', async () => {
        const bare = await open('bare.html', viewport);
        const want = await looks(bare.page);
        await bare.page.close();
        const found = [];
        for (const [name, file] of Object.entries(pages)) {
          const { page, faults } = await open(file, viewport);
          const got = await looks(page);
          await page.close();
          for (const part of ['dock', 'drawer', 'open']) {
            const d = difference(want[part], got[part]);
            if (d.share > MAX_SHARE) found.push(name + ', ' + part + ': ' + d.why);
          }
          assert.deepEqual(faults, [], name + ': the page reported faults');
        }
        assert.deepEqual(found, []);
      });
    }

    test("a page whose main part scrolls in the window's place still ends above the dock", async () => {
      for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 700 }]) {
        const { page, faults } = await open('main-scrolls.html', viewport);
        for (const drawer of [false, true]) {
          if (drawer) {
            await page.evaluate((p) => document.querySelector(p + '.lvx-playlist-toggle').click(), P);
            await waitFor(page, (p) => document.querySelector(p + '.lvx-drawer').getBoundingClientRect().height > 200, P);
          }
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
          const [last, shell] = await page.evaluate(() => {
            const main = document.querySelector('main');
            main.scrollTop = main.scrollHeight;
            return ['#last', '#lumivox1 .lvx-shell'].map((s) => document.querySelector(s).getBoundingClientRect().toJSON());
          });
          assert.ok(last.bottom <= shell.top, viewport.width + (drawer ? ', drawer open' : '') + ': the last line ends at ' +
            last.bottom + ', the player starts at ' + shell.top);
        }
        await page.close();
        assert.deepEqual(faults, []);
      }
    });

    test('the per-player stylesheet still overrides the runtime under each stylesheet', async () => {
      const viewport = { width: 700, height: 800 };
      const bare = await open('bare.html', viewport);
      const want = await bare.page.evaluate(PER_PLAYER);
      await bare.page.close();
      // The settings' radius (108 / 3), the 768px breakpoint's icon size, the accent over the theme's.
      assert.equal(want.radius, '36px');
      assert.equal(want.icon, '44px');
      assert.equal(want.accent, '#33CC99');
      for (const [name, file] of Object.entries(pages)) {
        const { page } = await open(file, viewport);
        assert.deepEqual(await page.evaluate(PER_PLAYER), want, name);
        await page.close();
      }
    });
  });
}
