// Builds a published test site with the host (generated tones and covers in place of the
// sample tracks), serves it on 127.0.0.1 and opens it in Debian's Chromium and Firefox ESR.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, execFileSync } = require('node:child_process');
const { recordWith } = require('./record');
const { launchFirefox } = require('./firefox');
const { metadataLoaded } = require('./look');

const REPO = path.join(__dirname, '..', '..');
const HOST = process.env.LUMIVOX_HOST || path.join(REPO, 'build', 'lumivox-host');
// The runtime files as the build minified them from web/, which the module embeds.
const WEB = process.env.LUMIVOX_WEB || path.join(path.dirname(HOST), 'web');

// Different lengths so that each track is recognisable by its duration; the 2 s one is last,
// so that its end also shows the wrap to the first track.
const TRACKS = [
  { file: 'amber.wav', cover: 'amber.png', seconds: 3, hz: 440, rgb: [249, 160, 60], title: 'Amber Tone', artist: 'Ada Reed', genre: 'Ambient', duration: '0:03' },
  { file: 'blue.wav', cover: 'blue.png', seconds: 5, hz: 523, rgb: [70, 120, 240], title: 'Blue Pulse', artist: 'Ben Stone', genre: 'Techno', duration: '0:05' },
  { file: 'cedar.wav', cover: 'cedar.png', seconds: 2, hz: 659, rgb: [90, 180, 110], title: 'Cedar Hum', artist: 'Cleo Marsh', genre: 'Ambient', duration: '0:02' },
];

// 16-bit mono PCM sine tone, quiet, with short fades so nothing clicks.
function wav(seconds, hz, rate = 8000) {
  const n = Math.round(seconds * rate);
  const data = Buffer.alloc(n * 2);
  const fade = rate * 0.02;
  for (let i = 0; i < n; i++) {
    const env = Math.min(1, i / fade, (n - 1 - i) / fade);
    data.writeInt16LE(Math.round(Math.sin(2 * Math.PI * hz * i / rate) * 6000 * env), i * 2);
  }
  const h = Buffer.alloc(44);
  h.write('RIFF', 0); h.writeUInt32LE(36 + data.length, 4); h.write('WAVE', 8);
  h.write('fmt ', 12); h.writeUInt32LE(16, 16); h.writeUInt16LE(1, 20); h.writeUInt16LE(1, 22);
  h.writeUInt32LE(rate, 24); h.writeUInt32LE(rate * 2, 28); h.writeUInt16LE(2, 32); h.writeUInt16LE(16, 34);
  h.write('data', 36); h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

// A square RGB cover: the track's colour fading to dark towards the bottom right.
function png(rgb, size = 96) {
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3);
    for (let x = 0; x < size; x++) {
      const f = 1 - (x + y) / (2 * size) * 0.7;
      for (let c = 0; c < 3; c++) row[1 + x * 3 + c] = Math.round(rgb[c] * f);
    }
    rows.push(row);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0); ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; ihdr[9] = 2; // 8-bit RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0)),
  ]);
}

function host(args) {
  if (!fs.existsSync(HOST)) {
    throw new Error('lumivox-host not found at ' + HOST + ' (build the project first, or set LUMIVOX_HOST)');
  }
  return execFileSync(HOST, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/**
 * Publishes a page into a fresh temporary folder and returns { dir, site }.
 * settings: record changes other than the tracks (theme, layout, playlistMode, ...); players: count;
 * args: more options for lumivox-host publish.
 */
function publishSite({ settings = {}, players = 1, tracks = TRACKS, args = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-e2e-'));
  const media = path.join(dir, 'media');
  fs.mkdirSync(media);
  for (const t of tracks) {
    fs.writeFileSync(path.join(media, t.file), wav(t.seconds, t.hz));
    fs.writeFileSync(path.join(media, t.cover), png(t.rgb));
  }
  const defaults = path.join(dir, 'defaults.lvxr');
  host(['save', defaults]);
  const record = recordWith(defaults, {
    ...settings,
    tracks: tracks.map((t) => ({ ...t, src: path.join(media, t.file), cover: path.join(media, t.cover) })),
  }, path.join(dir, 'player.lvxr'));
  const site = path.join(dir, 'site');
  host(['publish', site, '--record', record, '--players', String(players), ...args]);
  return { dir, site, runtime: runtimeFiles(site) };
}

/**
 * The runtime files that the published page links, as paths inside the site (the page's own
 * addresses), each with the built (minified) file that it is published from.
 */
function runtimeFiles(site) {
  const page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const links = [...page.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\shref)="([^"]+)"/g)].map((m) => m[1])
    .filter((href) => !/^[a-z]+:/i.test(href));
  return links.map((href) => ({ published: href, source: path.join(WEB, path.basename(href)) }));
}

// Runs the server under a small shell that stops it once our end of its standard input
// closes, which also happens when this process dies without cleaning up (a crash, a closed
// pipe, a kill): no test run leaves a server behind. The paths go in as arguments, not code.
const SERVE_SCRIPT = 'exec 3<&0; "$0" serve "$1" --port 0 & server=$!; ' +
  '( read -r _ <&3; kill "$server" 2>/dev/null ) & wait "$server"';

/** Serves a folder with the host's own server; resolves to { url, stop }. */
function serve(folder) {
  return new Promise((resolve, reject) => {
    const child = spawn('/bin/sh', ['-c', SERVE_SCRIPT, HOST, folder], { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const fail = (why) => reject(new Error('lumivox-host serve ' + why + ': ' + (err || out).trim()));
    child.stderr.on('data', (d) => { err += d; });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (m) {
        resolve({
          url: m[1] + '/',
          stop: () => new Promise((done) => {
            if (child.exitCode !== null) return done();
            child.once('exit', done);
            child.stdin.end();
          }),
        });
      }
    });
    child.once('error', (e) => fail(e.message));
    child.once('exit', (code) => fail('exited with ' + code));
  });
}

/** The first of the names on PATH, or the file that the setting names; null when there is none. */
function findProgram(setting, names) {
  if (process.env[setting]) return fs.existsSync(process.env[setting]) ? process.env[setting] : null;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* keep looking */ }
    }
  }
  return null;
}

/** Debian's Chromium from PATH (or CHROMIUM_PATH); null when there is none. */
const findChromium = () => findProgram('CHROMIUM_PATH', ['chromium', 'chromium-browser']);

/** Debian's Firefox ESR from PATH (or FIREFOX_PATH); null when there is none. */
const findFirefox = () => findProgram('FIREFOX_PATH', ['firefox-esr', 'firefox']);

const CHROMIUM_ARGS = [
  '--autoplay-policy=no-user-gesture-required',
  '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

function launch(executablePath) {
  const { chromium } = require('playwright-core');
  return chromium.launch({ executablePath, headless: true, args: CHROMIUM_ARGS });
}

// The engines the suite is meant to run in, with the Debian package that brings each.
const ENGINES = [
  { name: 'Chromium', find: findChromium, launch, package: 'chromium' },
  { name: 'Firefox', find: findFirefox, launch: launchFirefox, package: 'firefox-esr' },
];

/**
 * What a browser suite opens once: a folder served on 127.0.0.1 and a browser of the engine.
 * close() ends all three, whatever got started. The folder is, by the options:
 * - publishSite's options: one published site (returned as site);
 * - sites: { name: publishSite's options, with remove: [files to take out of it] }: each site
 *   published into a folder of that name, all served together (urls: { name: address });
 * - build(dir): whatever the function writes into a fresh folder (dir), served from the path it
 *   returns (default: dir).
 * serveWith(folder) serves the folder otherwise than with the host's own server (serve).
 */
async function openSite(engine, options = {}) {
  const { sites, build, serveWith = serve, ...publishOptions } = options;
  const made = [];
  let site;
  let dir;
  let server;
  let browser;
  const close = async () => {
    if (browser) await browser.close();
    if (server) await server.stop();
    for (const d of made) fs.rmSync(d, { recursive: true, force: true });
  };
  try {
    let folder;
    if (build || sites) {
      dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-e2e-'));
      made.push(dir);
      folder = dir;
    }
    if (build) {
      folder = (await build(dir)) || dir;
    } else if (sites) {
      for (const [name, { remove = [], ...one }] of Object.entries(sites)) {
        const published = publishSite(one);
        made.push(published.dir);
        fs.cpSync(published.site, path.join(dir, name), { recursive: true });
        for (const f of remove) fs.rmSync(path.join(dir, name, f));
      }
    } else {
      site = publishSite(publishOptions);
      made.push(site.dir);
      folder = site.site;
    }
    server = await serveWith(folder);
    browser = await engine.launch();
  } catch (e) {
    await close();
    throw e;
  }
  const urls = sites && Object.fromEntries(Object.keys(sites).map((name) => [name, server.url + name + '/']));
  return { site, dir, urls, server, browser, close };
}

/**
 * The browsers the suite runs in, each as { name, launch() } whose browser offers newPage()
 * with Playwright's page interface (goto, evaluate, waitForFunction, $eval, $$eval, click,
 * keyboard, mouse, setViewportSize, emulateMedia, screenshot, on). Tests loop over this list,
 * so a behaviour is written once for every engine. A browser that is not installed is left out;
 * missingBrowsers() names it, so that the tests can report it as skipped.
 */
function browsers() {
  const list = [];
  for (const e of ENGINES) {
    const executable = e.find();
    if (executable) list.push({ name: e.name, launch: () => e.launch(executable) });
  }
  return list;
}

/** The engines that browsers() leaves out, each as { name, reason }. */
function missingBrowsers() {
  return ENGINES.filter((e) => !e.find()).map((e) => ({
    name: e.name,
    reason: e.name.toLowerCase() + " not found on PATH: install Debian's " + e.package + ' (tools/setup.sh) to run the browser tests in it',
  }));
}

/** Registers one skipped test per missing engine, so that no engine passes by being absent. */
function skipMissingBrowsers(title, test = require('node:test').test) {
  for (const m of missingBrowsers()) test(title + ' in ' + m.name, { skip: m.reason }, () => {});
}

/**
 * Watches a page for faults: script errors, console errors and failed requests. The page head
 * links a web font from the network, which this machine cannot reach: failures of external
 * https addresses are expected and left out.
 */
// What a request is for; Firefox's BiDi connection does not say.
function kindOf(req) {
  try {
    return req.resourceType();
  } catch (e) {
    return null;
  }
}

function watchFaults(page) {
  const faults = [];
  const external = (url) => /^https:\/\//.test(url || '');
  page.on('pageerror', (e) => faults.push('page error: ' + e.message));
  page.on('console', (msg) => {
    if (msg.type() !== 'error') return;
    if (external(msg.location().url)) return;
    faults.push('console error: ' + msg.text() + ' at ' + msg.location().url);
  });
  page.on('requestfailed', (req) => {
    const why = (req.failure() || {}).errorText;
    // Chromium gives up a media request of its own when it goes on with byte ranges (or the element
    // changes its source): not a fault of the page.
    if (why === 'net::ERR_ABORTED' && kindOf(req) === 'media') return;
    if (!external(req.url())) faults.push('request failed: ' + req.url() + ' ' + why);
  });
  page.on('response', (res) => {
    if (res.status() >= 400 && !external(res.url())) faults.push('HTTP ' + res.status() + ': ' + res.url());
  });
  return faults;
}

/**
 * A new page of a served site, its faults watched, once the first player's track is loaded;
 * resolves to { page, faults }. A page that fails to get there is closed.
 */
async function openPage(browser, url, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage({ viewport });
  const faults = watchFaults(page);
  try {
    await page.goto(url);
    await metadataLoaded(page);
  } catch (e) {
    await page.close();
    throw e;
  }
  return { page, faults };
}

module.exports = {
  REPO, HOST, WEB, TRACKS, wav, png, host, publishSite, runtimeFiles, serve, openSite, openPage, findChromium, findFirefox,
  launch, browsers, missingBrowsers, skipMissingBrowsers, watchFaults, CHROMIUM_ARGS,
};
