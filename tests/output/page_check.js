// Publishes a page with two hostile players through lumivox-host, serves it on
// 127.0.0.1 and opens it in headless Chromium: no console errors, intact
// player markup, user text shown as text, every local file reachable.
//   node page_check.js --host HOST --module MODULE --fixture FIXTURE
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const SKIP = 77;

function arg(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error('missing ' + name);
  return process.argv[i + 1];
}

// A short silent WAV (a tone of 0 Hz), so the page's audio element has something real to load,
// and a small cover, written as the browser suites write theirs.
const { findChromium, wav: tone, png: picture } = require('../e2e/site');
const wav = (seconds) => tone(seconds, 0);
const png = () => picture([200, 80, 40], 2);

function serve(root) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
    '.wav': 'audio/wav', '.png': 'image/png' };
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname); } catch (e) { rel = null; }
    const file = rel && path.join(root, rel.endsWith('/') ? rel + 'index.html' : rel);
    if (!file || !file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Accept-Ranges': 'none' });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Failures of external https addresses are expected here: there is no network.
function isExternal(url) {
  return /^https:\/\//i.test(url || '') && !/^https:\/\/127\.0\.0\.1[:/]/.test(url);
}

async function main() {
  const chromium = findChromium();
  let playwright;
  try { playwright = require('playwright-core'); } catch (e) { playwright = null; }
  if (!chromium || !playwright) {
    console.log('SKIP: ' + (!chromium ? 'chromium not found' : 'playwright-core not installed'));
    return SKIP;
  }

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lvx-page-'));
  try {
    return await check(playwright, chromium, work);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

async function check(playwright, chromium, work) {
  const media = path.join(work, 'media');
  const site = path.join(work, 'site');
  fs.mkdirSync(media);
  fs.writeFileSync(path.join(media, 'tone.wav'), wav(1));
  fs.writeFileSync(path.join(media, 'Tom & Jerry.wav'), wav(1));
  fs.writeFileSync(path.join(media, 'cover.png'), png());
  const record = path.join(work, 'hostile.lvxr');
  execFileSync(arg('--fixture'), [record, media + '/']);
  execFileSync(arg('--host'), ['--module', arg('--module'), 'publish', site, '--record', record, '--players', '2']);

  const server = await serve(site);
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  const errors = [];
  const browser = await playwright.chromium.launch({
    executablePath: chromium,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    page.on('console', (msg) => {
      if (msg.type() !== 'error') return;
      const url = msg.location() && msg.location().url;
      if (/^Failed to load resource/.test(msg.text()) && isExternal(url)) return;
      errors.push('console: ' + msg.text() + (url ? ' (' + url + ')' : ''));
    });
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    page.on('requestfailed', (req) => {
      if (!isExternal(req.url())) errors.push('request failed: ' + req.url() + ' ' + (req.failure() || {}).errorText);
    });
    page.on('response', (res) => {
      if (res.status() >= 400 && !isExternal(res.url())) errors.push('HTTP ' + res.status() + ': ' + res.url());
    });
    await page.goto(base + 'index.html', { waitUntil: 'load' });
    // The runtime has built both players' grids: the report below reads them.
    await page.waitForFunction(() => document.querySelectorAll('.lumivox .lvx-shell .lvx-track-grid > *').length === 6,
      undefined, { timeout: 8000, polling: 50 }).catch(() => {}); // a grid that never fills is reported below by name
    // Hover and click through the parts a hostile attribute would have hooked.
    await page.hover('#lumivox1 .lvx-shell', { force: true }).catch(() => {});

    const report = await page.evaluate(async () => {
      const out = { problems: [] };
      const fail = (m) => out.problems.push(m);
      if (window.__lvxPwned !== undefined) fail('injected script ran: ' + window.__lvxPwned);
      if (document.querySelectorAll('script').length !== 3) fail('scripts: ' + document.querySelectorAll('script').length);
      if (document.querySelectorAll('style').length !== 1) fail('style elements: ' + document.querySelectorAll('style').length);
      if (document.querySelectorAll('img[src="x"], b, .lvx-eyebrow i').length) fail('injected elements');
      const roots = [...document.querySelectorAll('.lumivox')];
      if (roots.map((r) => r.id).join() !== 'lumivox1,lumivox2') fail('roots: ' + roots.map((r) => r.id).join());
      out.tracks = [];
      for (const [k, root] of roots.entries()) {
        const must = ['.lvx-ambient-glow', '.lvx-shell', '.lvx-drawer', '.lvx-drawer-title', '.lvx-search',
          '.lvx-category', '.lvx-track-grid', '.lvx-dock', '.lvx-now-playing', '.lvx-art-stage', '.lvx-cover',
          '.lvx-eyebrow', '.lvx-equalizer', '.lvx-title', '.lvx-artist', '.lvx-control-row', '.lvx-progress',
          '.lvx-volume', '.lvx-playlist-toggle', '.lvx-mini-toggle', 'audio', '.lvx-data'];
        for (const sel of must) if (root.querySelectorAll(sel).length !== 1) fail(root.id + ': ' + sel);
        // The runtime adds "More controls" and the share control to the markup's five.
        if (root.querySelectorAll('.lvx-control-row > button:not(.lvx-more):not(.lvx-share)').length !== 5) fail(root.id + ': transport buttons');
        if (root.querySelectorAll('.lvx-control-row > .lvx-share').length !== 1) fail(root.id + ': share control');
        if (root.querySelector('.lvx-data').children.length !== 3) fail(root.id + ': data buttons');
        if (root.querySelectorAll('.lvx-shell .lvx-track-grid > *').length !== 3) fail(root.id + ': track grid');
        if (root.getAttribute('data-label-empty') !== '<!-- & -->') fail(root.id + ': empty label');
        // The script numbers a second region of the same name.
        if (root.querySelector('.lvx-shell').getAttribute('aria-label') !== 'x" onmouseover="window.__lvxPwned=5' + (k ? ' 2' : ''))
          fail(root.id + ': aria label');
        if (root.querySelector('.lvx-drawer-title').textContent !== '</h2><script>window.__lvxPwned=4</script>')
          fail(root.id + ': drawer title');
        if (root.querySelector('.lvx-search').placeholder !== '"><script>window.__lvxPwned=6</script>')
          fail(root.id + ': search placeholder');
        if (!root.querySelector('.lvx-eyebrow').textContent.startsWith('Now <i>playing</i> & more'))
          fail(root.id + ': eyebrow');
        const tracks = [...root.querySelectorAll('.lvx-data .lvx-track')].map((b) => ({ ...b.dataset }));
        out.tracks.push(tracks);
        out.title = root.querySelector('.lvx-title').textContent;
        for (const t of tracks)
          for (const u of [t.src, t.cover])
            if (!/^https:/i.test(u)) {
              const res = await fetch(u);
              if (!res.ok) fail(root.id + ': ' + u + ' gives ' + res.status);
            }
      }
      out.fontFamily = getComputedStyle(document.getElementById('lumivox1')).fontFamily;
      return out;
    });

    const expected = [
        {
            title : '"><img src=x onerror="window.__lvxPwned=1">',
            artist : '</button><script>window.__lvxPwned=2</script>',
            category : 'Rock & Roll',
            src : 'audio/tone.wav',
            cover : 'images/cover.png'
        },
        {
            title : 'Tom & Jerry',
            artist : 'A <b>bold</b> "quote"',
            category : 'R&B',
            src : 'audio/Tom%20%26%20Jerry.wav'
        },
        {title : "'; window.__lvxPwned=3; '", artist : "It's <3", category : '<Jazz>'},
    ];
    for (const tracks of report.tracks)
      expected.forEach((want, i) => {
        for (const [key, value] of Object.entries(want))
          if (tracks[i][key] !== value) report.problems.push('track ' + i + ' ' + key + ': ' + JSON.stringify(tracks[i][key]));
      });
    if (report.title !== expected[0].title) report.problems.push('now playing title: ' + JSON.stringify(report.title));
    if (!report.fontFamily.includes('</style>')) report.problems.push('font family: ' + report.fontFamily);

    // Playing the first track proves the published address and the copied file agree.
    const played = await page.evaluate(async () => {
      const audio = document.querySelector('#lumivox1 audio');
      document.querySelector('#lumivox1 .lvx-play').click();
      for (let i = 0; i < 40 && audio.readyState < 1; i++) await new Promise((r) => setTimeout(r, 50));
      return { src: audio.currentSrc, ready: audio.readyState, error: audio.error && audio.error.code };
    });
    if (!played.src.endsWith('/audio/tone.wav') || played.ready < 1)
      report.problems.push('audio did not load: ' + JSON.stringify(played));

    // File names that are not plain address text, and two files of one name
    // from different folders: every card loads its own file.
    const oddMedia = path.join(work, 'odd-media');
    const oddSite = path.join(site, 'odd');
    const odd = [
        'Track #1.wav', 'why?.wav', '100%.wav', 'two  words.wav', 'a&amp;b.wav', '&copy; 2024.wav',
        'a/song.wav', 'b/song.wav'
    ];
    fs.mkdirSync(path.join(oddMedia, 'a'), {recursive : true});
    fs.mkdirSync(path.join(oddMedia, 'b'));
    odd.forEach((name, i) => fs.writeFileSync(path.join(oddMedia, name), wav(i + 1)));
    fs.writeFileSync(path.join(oddMedia, 'cover #2.png'), png());
    const oddRecord = path.join(work, 'odd.lvxr');
    execFileSync(arg('--fixture'), [ oddRecord, oddMedia + '/', 'odd' ]);
    execFileSync(arg('--host'), [ '--module', arg('--module'), 'publish', oddSite, '--record', oddRecord ]);
    // A page of its own: leaving the first page would abort what it still loads.
    const oddPage = await browser.newPage();
    oddPage.on('pageerror', (e) => errors.push('odd page error: ' + e.message));
    await oddPage.goto(base + 'odd/index.html', {waitUntil : 'load'});
    const loaded = await oddPage.evaluate(async () => {
        const out = [];
        for (const b of document.querySelectorAll('.lvx-data .lvx-track')) {
            const audio = new Audio(b.dataset.src);
            const duration = await new Promise((resolve) => {
                audio.addEventListener('loadedmetadata', () => resolve(Math.round(audio.duration)));
                audio.addEventListener('error', () => resolve('error'));
                setTimeout(() => resolve('timeout'), 5000);
            });
            const cover = await fetch(b.dataset.cover);
            out.push({title : b.dataset.title, src : b.dataset.src, duration, cover : cover.status});
        }
        return out;
    });
    if (loaded.length !== odd.length)
        report.problems.push('odd names: ' + loaded.length + ' data buttons');
    loaded.forEach((t, i) => {
        if (t.duration !== i + 1 || t.cover !== 200)
            report.problems.push('odd name ' + JSON.stringify(odd[i]) + ' at ' + t.src + ': duration ' +
                                 t.duration + ' (want ' + (i + 1) + '), cover ' + t.cover);
    });

    const problems = report.problems.concat(errors);
    if (problems.length) {
      console.log('FAIL\n  ' + problems.join('\n  '));
      return 1;
    }
    console.log('OK: two hostile players published and intact at ' + base);
    return 0;
  } finally {
    await browser.close();
    server.close();
  }
}

main().then((code) => process.exit(code), (e) => { console.error(e); process.exit(1); });
