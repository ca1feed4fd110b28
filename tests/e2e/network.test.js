// Networks that drop, in every browser of the suite: the browser going offline (its own network
// switch, and a server that drops every connection meanwhile) and a file cut off halfway.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { browsers, openSite, skipMissingBrowsers } = require('./site');
const { titleIs, waitFor } = require('./look');

const P = '#lumivox1';
const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wav': 'audio/wav', '.png': 'image/png' };

/**
 * Serves a published site with a switch for its audio files: 'ok', 'drop' (every connection is
 * closed unanswered) or 'half' (the next answer stops halfway through the file, then 'ok').
 */
function flakyServer(folder) {
  const state = { audio: 'ok', requests: [] };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0]);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    const audio = file.endsWith('.wav');
    if (audio) state.requests.push(req.method + ' ' + path.basename(file) + ' ' + state.audio);
    if (audio && state.audio === 'drop') return req.socket.destroy();
    if (!file.startsWith(folder) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    const data = fs.readFileSync(file);
    res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'content-length': data.length });
    if (req.method === 'HEAD') return res.end();
    if (audio && state.audio === 'half') {
      state.audio = 'ok';
      res.write(data.subarray(0, data.length >> 1));
      return setImmediate(() => req.socket.destroy());
    }
    res.end(data);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    state, url: 'http://127.0.0.1:' + server.address().port + '/', stop: () => new Promise((done) => server.close(done)),
  })));
}

const unavailable = (page) => page.$$eval(P + ' .lvx-track-card', (cards) => cards.map((c) => c.classList.contains('is-unavailable')));
const playing = (page, title) => waitFor(page, ([sel, t]) => {
  const a = document.querySelector(sel + ' audio');
  return document.querySelector(sel + ' .lvx-title').textContent === t && !a.paused && a.currentTime > 0.1;
}, [P, title], 15000);

skipMissingBrowsers('networks that drop');
for (const { name, launch } of browsers()) {
  describe('networks that drop in ' + name, () => {
    let server;
    let browser;
    let closeSite;
    before(async () => {
      ({ server, browser, close: closeSite } = await openSite({ launch }, { serveWith: flakyServer }));
    });
    after(async () => {
      if (closeSite) await closeSite();
    });

    async function open() {
      const page = await browser.newPage();
      page.errors = [];
      page.on('pageerror', (e) => page.errors.push(e.message));
      server.state.audio = 'ok';
      await page.goto(server.url);
      await waitFor(page, (sel) => document.querySelector(sel + ' audio').duration > 0, P);
      return page;
    }

    async function close(page) {
      const errors = page.errors;
      await page.close();
      assert.deepEqual(errors, [], 'script errors');
    }

    test('offline for 2 s with one press of Next: nothing is marked, the chosen track plays once back, Next moves on', async () => {
      const page = await open();
      await page.click(P + ' .lvx-play');
      await playing(page, 'Amber Tone');
      server.state.audio = 'drop';
      await page.context().setOffline(true);
      await page.click(P + ' .lvx-next');
      await titleIs(page, 'Blue Pulse');
      // The failure of the load arrives while offline: the player waits on the track instead of moving on.
      await waitFor(page, (sel) => /connection is lost/.test(document.querySelector(sel + ' .lvx-notice').textContent), P);
      // Nothing is to happen while offline: only a fixed wait shows that the player does not skip.
      await page.evaluate(() => new Promise((done) => setTimeout(done, 2000)));
      assert.equal(await page.$eval(P + ' .lvx-title', (t) => t.textContent), 'Blue Pulse', 'no skipping while offline');
      server.state.audio = 'ok';
      await page.context().setOffline(false);
      await playing(page, 'Blue Pulse');
      assert.deepEqual(await unavailable(page), [false, false, false]);
      await page.click(P + ' .lvx-next');
      await playing(page, 'Cedar Hum');
      await close(page);
    });

    test('a failure in mini mode shows its whole notice', async () => {
      const page = await open();
      await page.click(P + ' .lvx-mini-toggle');
      await page.evaluate((sel) => {
        const t = document.querySelectorAll(sel + ' .lvx-track')[1];
        t.setAttribute('data-src', 'missing.wav');
      }, P);
      await page.click(P + ' .lvx-art-stage');
      await page.click(P + ' .lvx-next');
      await page.click(P + ' .lvx-mini-toggle');
      await waitFor(page, (sel) => document.querySelector(sel + ' .lvx-notice.is-shown'), P);
      const notice = await page.$eval(P + ' .lvx-notice', (n) => ({ text: n.textContent, cut: n.scrollWidth > n.clientWidth + 1, width: n.clientWidth }));
      assert.match(notice.text, /Blue Pulse is unavailable/);
      assert.equal(notice.cut, false, 'the notice is cut short at ' + notice.width + ' px');
      await close(page);
    });

    test('a file cut off halfway is loaded again and plays; it is not marked', async () => {
      const page = await open();
      await page.click(P + ' .lvx-play');
      await playing(page, 'Amber Tone');
      // The second track's cached copy would hide the cut.
      await page.evaluate((sel) => {
        const t = document.querySelectorAll(sel + ' .lvx-track')[1];
        t.setAttribute('data-src', t.getAttribute('data-src') + '?cut');
      }, P);
      server.state.audio = 'half';
      await page.click(P + ' .lvx-next');
      await playing(page, 'Blue Pulse');
      assert.ok(server.state.requests.some((r) => r.endsWith('half')), 'the cut was served: ' + server.state.requests);
      assert.deepEqual(await unavailable(page), [false, false, false]);
      await close(page);
    });
  });
}
