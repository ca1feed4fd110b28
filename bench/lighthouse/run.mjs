#!/usr/bin/env node
// Lighthouse on the published demo page, served by lumivox-host serve: the four category
// scores and the core figures, mobile and desktop, for the page as published by default
// (web font from a web-font service) and with --local-fonts. Medians of --runs runs.
//
// Usage: node bench/lighthouse/run.mjs [--runs N] [--host PATH]
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};
const RUNS = Math.max(1, Number(arg('--runs', '3')));
const HOST = arg('--host', process.env.LUMIVOX_HOST || path.join(ROOT, 'build', 'lumivox-host'));
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

// The browser the tests use, found the same way.
function chromiumPath() {
  const found = createRequire(import.meta.url)('../../tests/e2e/site.js').findChromium();
  if (!found) throw new Error("chromium not found on PATH: install Debian's chromium (tools/setup.sh)");
  return found;
}

// Serves a folder until stop() is called; resolves to { url, stop }.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const child = spawn(HOST, ['serve', folder, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (m) resolve({ url: m[1] + '/', stop: () => child.kill() });
    });
    child.on('exit', (code) => reject(new Error('lumivox-host serve exited with ' + code + ': ' + out)));
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function audit(url, formFactor) {
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  // Only as root: a normal user keeps Chromium's sandbox.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({ chromePath: chromiumPath(), chromeFlags: flags, logLevel: 'silent' });
  try {
    const options = { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES };
    const result = await lighthouse(url, options, formFactor === 'desktop' ? desktopConfig : undefined);
    const lhr = result.lhr;
    const foreign = (lhr.audits['network-requests']?.details?.items || [])
      .map((r) => r.url).filter((u) => !u.startsWith(new URL(url).origin) && !u.startsWith('data:'));
    return {
      scores: Object.fromEntries(CATEGORIES.map((c) => [c, Math.round((lhr.categories[c]?.score ?? 0) * 100)])),
      lcp: lhr.audits['largest-contentful-paint'].numericValue,
      tbt: lhr.audits['total-blocking-time'].numericValue,
      cls: lhr.audits['cumulative-layout-shift'].numericValue,
      failed: CATEGORIES.flatMap((c) => (lhr.categories[c]?.auditRefs || [])
        .filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null && lhr.audits[r.id].score < 1)
        .map((r) => c + ':' + r.id)),
      foreign,
    };
  } finally {
    await chrome.kill();
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-lighthouse-'));
  const variants = [
    { name: 'web font', dir: path.join(work, 'web'), args: [] },
    { name: 'local fonts', dir: path.join(work, 'local'), args: ['--local-fonts'] },
  ];
  const rows = [];
  const notes = new Set();
  try {
    for (const v of variants) {
      execFileSync(HOST, ['demo', v.dir, '--no-serve', ...v.args], { stdio: ['ignore', 'ignore', 'inherit'] });
      const server = await serve(path.join(v.dir, 'site'));
      try {
        for (const formFactor of ['mobile', 'desktop']) {
          const runs = [];
          for (let i = 0; i < RUNS; i++) runs.push(await audit(server.url, formFactor));
          const pick = (f) => median(runs.map(f));
          rows.push({
            variant: v.name, formFactor,
            ...Object.fromEntries(CATEGORIES.map((c) => [c, pick((r) => r.scores[c])])),
            lcp: pick((r) => r.lcp), tbt: pick((r) => r.tbt), cls: pick((r) => r.cls),
            failed: [...new Set(runs.flatMap((r) => r.failed))],
          });
          for (const u of new Set(runs.flatMap((r) => r.foreign))) {
            notes.add(v.name + ': asks ' + new URL(u).host + ', which this machine cannot reach (no internet): ' +
              'its figures include a request that fails here and would load elsewhere');
          }
        }
      } finally {
        server.stop();
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  const cell = (s, w) => String(s).padStart(w);
  console.log('Lighthouse ' + (await import('lighthouse/package.json', { with: { type: 'json' } })).default.version +
    ' on the published demo page (lumivox-host serve), median of ' + RUNS + ' run(s)');
  console.log('variant      form     perf  a11y  best   seo    LCP ms  TBT ms    CLS  goal (100 in all four)');
  let allMet = true;
  for (const r of rows) {
    const met = CATEGORIES.every((c) => r[c] === 100);
    allMet &&= met;
    console.log(r.variant.padEnd(12) + ' ' + r.formFactor.padEnd(7) + cell(r.performance, 6) + cell(r.accessibility, 6) +
      cell(r['best-practices'], 6) + cell(r.seo, 6) + cell(Math.round(r.lcp), 10) + cell(Math.round(r.tbt), 8) +
      cell(r.cls.toFixed(3), 7) + '  ' + (met ? 'met' : 'MISSED: ' + r.failed.join(' ')));
  }
  for (const n of notes) console.log('note: ' + n);
  console.log(allMet ? 'all Lighthouse goals met' : 'some Lighthouse goals missed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
