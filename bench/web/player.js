#!/usr/bin/env node
// The published player beside APlayer in one Chromium run: what a visitor waits for and what
// playing costs, at 100, 2,000 and 10,000 tracks. Each figure is the median of RUNS runs; the
// table marks each goal met or missed. Prints figures; no figure fails anything.
//   CPU while one track plays 10 s with the drawer closed: main-thread task time (the DevTools
//     protocol's Performance metrics) and the CPU time of all the browser's processes.
//   The open drawer scrolled with the wheel for 2 s: share of frames over 16.7 ms, longest frame.
//   Search and genre, from the input event to the next frame.
//   A track switch with the drawer open, from the click to the next frame.
//   First frame at 2,000 tracks; JavaScript heap at 10,000 after a collection; file sizes.
// Usage: node bench/web/player.js [RUNS]   (LUMIVOX_WEB, LUMIVOX_HOST as in the tests)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { WEB, findChromium, CHROMIUM_ARGS } = require('../../tests/e2e/site');
const { servePages, APLAYER } = require('./pages');
const { BUDGET, runtimeBytes } = require('../../tests/web/runtime-bytes');

const RUNS = Number(process.argv[2]) || 5;
// BENCH_SIZES=100,2000 for a quicker look at fewer sizes.
const SIZES = (process.env.BENCH_SIZES || '100,2000,10000').split(',').map(Number);
const PLAY_SECONDS = 10;
const SCROLL_SECONDS = 2;
const FRAME = 1000 / 60;
// BENCH_ONLY=lumivox leaves the peer out, for a quick look while changing the player.
const KINDS = process.env.BENCH_ONLY ? [process.env.BENCH_ONLY] : ['lumivox', 'aplayer'];

const median = (values) => {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return NaN;
  const m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU time (user and system, ms) of a process and all its descendants, from /proc.
function treeCpuMs(rootPid) {
  const tick = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim() || 100);
  const stats = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const s = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(name), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) * tick });
    } catch { /* the process ended meanwhile */ }
  }
  let total = 0;
  const todo = [rootPid];
  while (todo.length) {
    const pid = todo.pop();
    const s = stats.get(pid);
    if (s) total += s.cpu;
    for (const [child, c] of stats) if (c.ppid === pid) todo.push(child);
  }
  return total;
}

async function launchBrowser(executablePath) {
  const { chromium } = require('playwright-core');
  const server = await chromium.launchServer({ executablePath, headless: true, args: CHROMIUM_ARGS });
  const browser = await chromium.connect(server.wsEndpoint());
  return { browser, pid: server.process().pid, close: async () => { await browser.close(); await server.close(); } };
}

// What each player offers the benchmark: its elements and how to drive it.
const DRIVER = {
  lumivox: {
    play: (page) => page.click('#Html1 .lvx-play'),
    openList: (page) => page.click('#Html1 .lvx-playlist-toggle'),
    list: '#Html1 .lvx-track-grid',
    item: (k) => '#Html1 .lvx-track-card:nth-child(' + k + ')',
    items: '#Html1 .lvx-track-card',
  },
  aplayer: {
    play: (page) => page.evaluate(() => window.ap.play()),
    openList: (page) => page.evaluate(() => window.ap.list.show()),
    list: '.aplayer-list ol',
    item: (k) => '.aplayer-list ol li:nth-child(' + k + ')',
    items: '.aplayer-list ol li',
  },
};

async function openPage(browser, base, kind, n) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(base + '/' + kind + '/' + n);
  await page.waitForFunction(() => window.firstFrame > 0, null, { timeout: 120000 });
  const firstFrame = await page.evaluate(() => window.firstFrame);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  return { page, cdp, firstFrame };
}

async function metrics(cdp) {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

async function heap(cdp) {
  await cdp.send('HeapProfiler.enable');
  for (let i = 0; i < 2; i++) await cdp.send('HeapProfiler.collectGarbage');
  const m = await metrics(cdp);
  return { heapMB: m.JSHeapUsedSize / 1048576, listeners: m.JSEventListeners, nodes: m.Nodes };
}

async function waitPlaying(page) {
  await page.waitForFunction(() => {
    const a = window.benchAudio();
    return a && !a.paused && a.currentTime > 0.2;
  }, null, { timeout: 20000 });
}

// Ten seconds of playing with the drawer closed: main-thread task time and all processes'
// CPU time, each per second of playing.
async function playCost(b, session, kind) {
  await DRIVER[kind].play(session.page);
  await waitPlaying(session.page);
  await sleep(1000);
  const m0 = await metrics(session.cdp);
  const c0 = treeCpuMs(b.pid);
  const t0 = Date.now();
  await sleep(PLAY_SECONDS * 1000);
  const m1 = await metrics(session.cdp);
  const c1 = treeCpuMs(b.pid);
  const seconds = (Date.now() - t0) / 1000;
  const still = await session.page.evaluate(() => !window.benchAudio().paused);
  if (!still) throw new Error(kind + ' stopped playing during the measurement');
  return { main: (m1.TaskDuration - m0.TaskDuration) * 1000 / seconds, all: (c1 - c0) / seconds };
}

// In the page: frame times from requestAnimationFrame while the wheel scrolls the list.
function startFrames() {
  window.benchFrames = [];
  window.benchFramesOn = true;
  const step = (t) => { window.benchFrames.push(t); if (window.benchFramesOn) requestAnimationFrame(step); };
  requestAnimationFrame(step);
}

async function scroll(page, kind) {
  const box = await (await page.$(DRIVER[kind].list)).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.evaluate(startFrames);
  const end = Date.now() + SCROLL_SECONDS * 1000;
  let down = true;
  while (Date.now() < end) {
    // Down and back up, so that a short list keeps scrolling for the whole time.
    const top = await page.$eval(DRIVER[kind].list, (el) => [el.scrollTop, el.scrollHeight - el.clientHeight]);
    if (top[0] >= top[1] - 1) down = false;
    if (top[0] <= 0) down = true;
    await page.mouse.wheel(0, down ? 120 : -120);
    await sleep(30);
  }
  const frames = await page.evaluate(() => { window.benchFramesOn = false; return window.benchFrames; });
  const gaps = frames.slice(1).map((t, i) => t - frames[i]);
  // requestAnimationFrame times are the frames' vsync times, so a gap is 16.7 ms or a multiple
  // of it: a gap over 16.7 ms (with 1 ms for clock rounding) is a frame that came late.
  return {
    late: gaps.filter((g) => g > FRAME + 1).length / Math.max(1, gaps.length) * 100,
    longest: Math.max(0, ...gaps),
    frames: gaps.length,
  };
}

// In the page: the time from an input, change or click event to the next frame, per event.
function installProbe() {
  window.benchEvents = [];
  if (window.benchProbe) return;
  window.benchProbe = true;
  let pending = false;
  const probe = (e) => {
    if (pending) return; // the change after an input belongs to the same step
    pending = true;
    const t0 = e.timeStamp;
    requestAnimationFrame(() => {
      const c = new MessageChannel();
      c.port1.onmessage = () => { pending = false; window.benchEvents.push(performance.now() - t0); };
      c.port2.postMessage(0);
    });
  };
  for (const type of ['input', 'change', 'click']) window.addEventListener(type, probe, true);
}

async function timed(page, action) {
  await page.evaluate(installProbe);
  await action();
  await page.waitForFunction(() => window.benchEvents.length > 0, null, { timeout: 30000 });
  await sleep(50);
  return page.evaluate(() => window.benchEvents[0]);
}

// The first switch is left out (it warms the page up); a switch lands at a random point of the
// frame, so one run's figure is the median of eight.
async function switches(page, kind) {
  const out = [];
  for (const k of [2, 3, 4, 3, 2, 3, 4, 3, 2]) {
    out.push(await timed(page, () => page.click(DRIVER[kind].item(k))));
    await sleep(150);
  }
  return median(out.slice(1));
}

async function searches(page) {
  const s = '#Html1 .lvx-search';
  const g = '#Html1 .lvx-category';
  // A long list holds only the cards near its view, so the player says how many tracks pass.
  const count = () => page.evaluate(() => window.player.shown.length);
  await page.focus(s);
  const r = {};
  const steps = [
    ['"" -> "m"', () => page.keyboard.press('m')],
    ['"m" -> ""', () => page.keyboard.press('Backspace')],
    ['all -> genre', () => page.selectOption(g, 'Jazz')],
    ['genre -> all', () => page.selectOption(g, 'ALL')],
  ];
  const total = await page.evaluate(() => window.player.tracks.length);
  for (const [name, act] of steps) {
    if (name === 'all -> genre') await page.focus(g);
    r[name] = await timed(page, act);
    const shown = await count();
    if (name.endsWith('"m"') && !(shown > 0 && shown < total * 0.8)) throw new Error('"m" left ' + shown + ' of ' + total);
    if (name.endsWith('""') || name.endsWith('all')) if (shown !== total) throw new Error(name + ' shows ' + shown + ' of ' + total);
    await sleep(100);
  }
  return r;
}

function sizes() {
  const gz = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  return {
    lumivox: runtimeBytes(WEB).total,
    aplayer: gz(path.join(APLAYER, 'APlayer.min.js')) + gz(path.join(APLAYER, 'APlayer.min.css')),
  };
}

async function main() {
  const chromium = findChromium();
  if (!chromium) throw new Error("chromium not found on PATH (Debian's chromium package)");
  const server = await servePages();
  // One browser per player, so that each one's processes are counted apart; their ten
  // seconds of playing run side by side, everything timed by frames runs one page at a time.
  const browsers = {};
  for (const kind of KINDS) browsers[kind] = await launchBrowser(chromium);
  const R = {}; // R[kind][figure][size] = [values]
  const add = (kind, fig, n, v) => {
    (((R[kind] = R[kind] || {})[fig] = R[kind][fig] || {})[n] = R[kind][fig][n] || []).push(v);
  };
  try {
    for (let run = 0; run < RUNS; run++) {
      for (const n of SIZES) {
        process.stderr.write('run ' + (run + 1) + '/' + RUNS + ', ' + n + ' tracks\n');
        const s = {};
        for (const kind of KINDS) {
          s[kind] = await openPage(browsers[kind].browser, server.url, kind, n);
          add(kind, 'firstFrame', n, s[kind].firstFrame);
          const h = await heap(s[kind].cdp);
          add(kind, 'heap', n, h.heapMB);
          add(kind, 'listeners', n, h.listeners);
        }
        const cost = await Promise.all(KINDS.map((kind) => playCost(browsers[kind], s[kind], kind)));
        KINDS.forEach((kind, i) => { add(kind, 'main', n, cost[i].main); add(kind, 'all', n, cost[i].all); });
        for (const kind of KINDS) {
          const { page } = s[kind];
          await DRIVER[kind].openList(page);
          await sleep(700);
          const sc = await scroll(page, kind);
          await sleep(500);
          add(kind, 'late', n, sc.late);
          add(kind, 'longest', n, sc.longest);
          add(kind, 'switch', n, await switches(page, kind));
          if (kind === 'lumivox' && n >= 2000) {
            for (const [name, v] of Object.entries(await searches(page))) add(kind, 'search ' + name, n, v);
          }
          await s[kind].page.close();
        }
      }
    }
  } finally {
    for (const b of Object.values(browsers)) await b.close();
    await server.close();
  }
  report(R, chromium);
}

function report(R, chromium) {
  const M = (kind, fig, n) => median(((R[kind] || {})[fig] || {})[n] || []);
  const size = sizes();
  const rows = [];
  const fmt = (v, unit) => (Number.isFinite(v) ? (v >= 100 ? v.toFixed(0) : v.toFixed(1)) + ' ' + unit : '-');
  const ratio = (fig, n, factor, unit, label) => {
    const a = M('lumivox', fig, n);
    const b = M('aplayer', fig, n);
    rows.push([label, fmt(a, unit), fmt(b, unit), '<= ' + factor + 'x peer (' + (a / b).toFixed(2) + 'x)', a <= b * factor]);
  };
  for (const n of SIZES) {
    ratio('main', n, 1.5, 'ms/s', 'CPU playing, drawer closed, ' + n + ' tracks: main thread');
    ratio('all', n, 1.5, 'ms/s', 'CPU playing, drawer closed, ' + n + ' tracks: all processes');
  }
  for (const n of SIZES) {
    const late = M('lumivox', 'late', n);
    const longest = M('lumivox', 'longest', n);
    rows.push(['drawer wheel scroll 2 s, ' + n + ' tracks: frames over 16.7 ms', fmt(late, '%'), fmt(M('aplayer', 'late', n), '%'), '<= 5 %', late <= 5]);
    rows.push(['drawer wheel scroll 2 s, ' + n + ' tracks: longest frame', fmt(longest, 'ms'), fmt(M('aplayer', 'longest', n), 'ms'), '<= 50 ms', longest <= 50]);
  }
  for (const [n, goal] of [[2000, 33], [10000, 100]]) {
    for (const step of ['"" -> "m"', '"m" -> ""', 'all -> genre', 'genre -> all']) {
      const v = M('lumivox', 'search ' + step, n);
      rows.push(['search/genre ' + step + ', ' + n + ' tracks: input to next frame', fmt(v, 'ms'), 'n/a', '<= ' + goal + ' ms', v <= goal]);
    }
  }
  for (const n of SIZES) ratio('switch', n, 1.2, 'ms', 'track switch, drawer open, ' + n + ' tracks: click to next frame');
  ratio('firstFrame', 2000, 1.0, 'ms', 'first frame, 2000 tracks (from navigation start)');
  ratio('heap', 10000, 1.2, 'MB', 'JS heap after GC, 10000 tracks');
  rows.push(['event listeners, 10000 tracks', fmt(M('lumivox', 'listeners', 10000), ''), fmt(M('aplayer', 'listeners', 10000), ''), '(one delegated)', null]);
  rows.push(['script + stylesheet, minified, gzip -9', size.lumivox + ' B', size.aplayer + ' B', '<= ' + BUDGET + ' B', size.lumivox <= BUDGET]);

  let version = 'Chromium';
  try { version = execFileSync(chromium, ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim(); } catch { /* keep the name */ }
  console.log('Lumivox beside APlayer ' + require(path.join(APLAYER, '..', 'package.json')).version + ' in ' + version +
    ', medians of ' + RUNS + ' runs' +
    (RUNS < 5 ? ' (fewer than 5: indicative only)' : '') + ' (' + WEB + '):');
  const head = ['figure', 'Lumivox', 'APlayer', 'goal', 'result'];
  const cells = rows.map((r) => [r[0], r[1], r[2], r[3], r[4] === null ? '' : r[4] ? 'met' : 'MISSED']);
  const widths = head.map((h, i) => Math.max(h.length, ...cells.map((c) => c[i].length)));
  const line = (c) => '  ' + c.map((x, i) => (i === 1 || i === 2 ? x.padStart(widths[i]) : x.padEnd(widths[i]))).join('  ').trimEnd();
  console.log(line(head));
  console.log(line(widths.map((w) => '-'.repeat(w))));
  for (const c of cells) console.log(line(c));
  const missed = cells.filter((c) => c[4] === 'MISSED').length;
  console.log('  ' + (missed ? missed + ' goal' + (missed > 1 ? 's' : '') + ' missed' : 'every goal met'));
}

main().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});
