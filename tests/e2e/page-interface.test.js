// The page interface that the browser tests are written against, held to one set of answers in
// every browser: in Chromium these are Playwright's own, so Firefox's adapter must give the same
// argument shapes, return values, events and waiting rules. Also the browsers' set-up that the
// playback tests rely on: audio starts without a gesture and plays in real time to its end.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const net = require('node:net');
const { openSite, browsers, skipMissingBrowsers, wav } = require('./site');
const { until } = require('./look');

const PAGE = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>interface</title><link rel="icon" href="data:,">
<style>
  body { margin: 0; font: 16px sans-serif; }
  #cover { position: absolute; inset: 0; background: #fff; }
  #scroller { height: 80px; width: 200px; overflow: auto; }
  @media (prefers-reduced-motion: reduce) { #first { color: rgb(1, 2, 3); } }
  @media print { #first { color: rgb(4, 5, 6); } }
</style></head>
<body>
  <button id="first">first</button>
  <div style="position: relative; width: max-content"><button id="covered">covered</button><div id="cover"></div></div>
  <input id="text" type="search" value="old">
  <select id="pick"><option value="a">Apple</option><option value="b">Berry</option></select>
  <input id="range" type="range" min="0" max="10" value="5">
  <div id="scroller"><div style="height: 1000px"></div></div>
  <script src="speak.js"></script>
  <script>
    window.earlyMotion = matchMedia('(prefers-reduced-motion: reduce)').matches;
    window.log = [];
    for (const ev of ['click', 'input', 'change', 'keydown', 'focusin']) {
      document.addEventListener(ev, (e) => log.push(ev + ' ' + (e.target.id || e.target.nodeName) +
        (ev === 'input' || ev === 'change' ? ' ' + e.target.value : '') + (ev === 'keydown' ? ' ' + e.key : '')), true);
    }
  </script>
</body></html>`;

const takeLog = (page) => page.evaluate(() => window.log.splice(0));

// A local address where nothing listens (a port just given up, not one that browsers ban).
function closedAddress() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve('http://127.0.0.1:' + port + '/'));
    });
  });
}

skipMissingBrowsers('page interface');
for (const engine of browsers()) {
  describe('page interface in ' + engine.name, () => {
    let server;
    let browser;
    let close;
    let page;

    before(async () => {
      ({ server, browser, close } = await openSite(engine, { build: writePages }));
      page = await browser.newPage({ viewport: { width: 640, height: 480 } });
    });

    after(async () => {
      if (close) await close();
    });

    function writePages(dir) {
      fs.writeFileSync(path.join(dir, 'index.html'), PAGE);
      fs.writeFileSync(path.join(dir, 'here.txt'), 'here');
      fs.writeFileSync(path.join(dir, 'tone.wav'), wav(3, 440));
      // Starts its audio by itself as it loads, before the test has touched the page.
      fs.writeFileSync(path.join(dir, 'autoplay.html'), '<!DOCTYPE html><link rel="icon" href="data:,"><audio src="tone.wav"></audio><script>' +
        'const a = document.querySelector("audio"); window.played = [];' +
        'a.addEventListener("playing", () => { window.started = performance.now(); }, { once: true });' +
        'a.addEventListener("ended", () => { window.took = performance.now() - window.started; });' +
        'a.play().then(() => played.push("played"), (e) => played.push(e.name));</script>');
      fs.writeFileSync(path.join(dir, 'speak.js'), "function speak() { console.warn('careful'); console.error('wrong'); }\n");
    }

    test('goto answers with the response; evaluate takes one argument and returns plain values', async () => {
      const res = await page.goto(server.url);
      assert.equal(res.status(), 200);
      assert.equal(res.ok(), true);
      assert.equal(res.url(), server.url);
      assert.equal(await page.title(), 'interface');
      assert.equal(await page.evaluate(([a, b]) => a + b, [2, 3]), 5);
      assert.equal(await page.evaluate('1 + 1'), 2);
      assert.deepEqual(await page.evaluate(() => ({ list: [1, 'x', null, true], nested: { n: -0.5 } })),
        { list: [1, 'x', null, true], nested: { n: -0.5 } });
      const [nan, inf, none] = await page.evaluate(() => [NaN, Infinity, undefined]);
      assert.ok(Number.isNaN(nan));
      assert.equal(inf, Infinity);
      assert.equal(none, undefined);
      assert.equal(await page.evaluate(async () => { await new Promise((r) => setTimeout(r, 10)); return 'later'; }), 'later');
      await assert.rejects(page.evaluate(() => { throw new Error('thrown in the page'); }), /thrown in the page/);
    });

    test('$eval and $$eval pass the element or the list and one argument; a missing element rejects', async () => {
      assert.equal(await page.$eval('#pick', (el, suffix) => el.value + suffix, '!'), 'a!');
      assert.deepEqual(await page.$$eval('#pick option', (all) => all.map((o) => o.textContent)), ['Apple', 'Berry']);
      assert.deepEqual(await page.$$eval('.none', (all) => all.length), 0);
      await assert.rejects(page.$eval('#none', (el) => el.id));
    });

    test('waitForFunction waits with its argument and resolves to a handle of the truthy value', async () => {
      setTimeout(() => page.evaluate(() => { window.ready = 'yes'; }), 200);
      const handle = await page.waitForFunction((want) => window.ready === want && window.ready, 'yes', { timeout: 5000, polling: 50 });
      assert.equal(await handle.jsonValue(), 'yes');
      await assert.rejects(page.waitForFunction(() => false, undefined, { timeout: 300 }), /timeout|exceeded/i);
      await assert.rejects(page.waitForFunction(() => document.querySelector('#none').id, undefined, { timeout: 3000 }),
        /null|#none/, 'a throwing function ends the wait with its error');
    });

    test('click waits until nothing covers the element, and gives one trusted click', async () => {
      await takeLog(page);
      await page.click('#first');
      assert.deepEqual(await takeLog(page), ['focusin first', 'click first']);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'first');
      await assert.rejects(page.click('#covered', { timeout: 400 }));
      assert.deepEqual((await takeLog(page)).filter((l) => l.startsWith('click')), [], 'no click reaches the cover');
      setTimeout(() => page.evaluate(() => document.getElementById('cover').remove()), 300);
      await page.click('#covered', { timeout: 5000 });
      assert.deepEqual((await takeLog(page)).filter((l) => l.startsWith('click')), ['click covered']);
      await assert.rejects(page.click('#none', { timeout: 300 }));
    });

    test('fill sets the whole value in one input event; empty clears', async () => {
      await takeLog(page);
      await page.fill('#text', 'new words');
      assert.equal(await page.$eval('#text', (el) => el.value), 'new words');
      assert.deepEqual((await takeLog(page)).filter((l) => l.startsWith('input')), ['input text new words']);
      await page.fill('#text', '');
      assert.deepEqual((await takeLog(page)).filter((l) => l.startsWith('input')), ['input text ']);
      await assert.rejects(page.fill('#first', 'x'), /not an <input>/);
    });

    test('selectOption matches values and labels, fires input and change, returns the chosen values', async () => {
      await takeLog(page);
      assert.deepEqual(await page.selectOption('#pick', 'Berry'), ['b']);
      assert.deepEqual(await takeLog(page), ['input pick b', 'change pick b']);
      assert.deepEqual(await page.selectOption('#pick', { value: 'a' }), ['a']);
      assert.equal(await page.$eval('#pick', (el) => el.value), 'a');
    });

    test('focus and the keyboard: keys, chords and typed text', async () => {
      await page.fill('#text', '');
      await page.focus('#text');
      await takeLog(page);
      await page.keyboard.type('ab');
      assert.equal(await page.$eval('#text', (el) => el.value), 'ab');
      assert.deepEqual((await takeLog(page)).filter((l) => l.startsWith('keydown')), ['keydown text a', 'keydown text b']);
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'covered');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'pick');
      await page.focus('#range');
      await takeLog(page);
      await page.keyboard.press('End');
      assert.equal(await page.$eval('#range', (el) => el.value), '10');
      assert.ok((await takeLog(page)).includes('input range 10'), 'the key moves the slider with an input event');
    });

    test('the mouse clicks at a point, moves, and wheels where it is', async () => {
      const r = await page.$eval('#first', (el) => el.getBoundingClientRect().toJSON());
      await takeLog(page);
      await page.mouse.click(r.x + 5, r.y + 5);
      assert.deepEqual((await takeLog(page)).filter((l) => l.startsWith('click')), ['click first']);
      const s = await page.$eval('#scroller', (el) => el.getBoundingClientRect().toJSON());
      await page.mouse.move(s.x + 50, s.y + 40);
      await page.mouse.wheel(0, 300);
      await page.waitForFunction(() => document.getElementById('scroller').scrollTop > 0, undefined, { timeout: 5000 });
    });

    test('setViewportSize and emulateMedia change what the page sees; null ends an emulation', async () => {
      await page.setViewportSize({ width: 500, height: 400 });
      assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [500, 400]);
      assert.deepEqual(page.viewportSize(), { width: 500, height: 400 });
      const colour = () => page.$eval('#first', (el) => getComputedStyle(el).color);
      const motion = () => page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches);
      await page.emulateMedia({ reducedMotion: 'reduce' });
      assert.equal(await motion(), true);
      assert.equal(await colour(), 'rgb(1, 2, 3)');
      await page.emulateMedia({ media: 'print' });
      assert.equal(await motion(), true, 'a missing option leaves its emulation alone');
      assert.equal(await colour(), 'rgb(4, 5, 6)');
      await page.emulateMedia({ media: null, reducedMotion: null });
      assert.equal(await motion(), false);
      assert.notEqual(await colour(), 'rgb(4, 5, 6)');
      await page.emulateMedia({ reducedMotion: 'reduce' });
      for (const url of [server.url, server.url + 'index.html?again']) {
        await page.goto(url);
        assert.equal(await page.evaluate(() => window.earlyMotion), true, 'the emulation holds from the start of the next page');
      }
      await page.emulateMedia({ reducedMotion: null });
      await page.goto(server.url);
      assert.equal(await page.evaluate(() => window.earlyMotion), false);
    });

    test('addStyleTag applies its rules; screenshot gives a PNG of the viewport', async () => {
      await page.addStyleTag({ content: '#first { margin-left: 33px; }' });
      assert.equal(await page.$eval('#first', (el) => getComputedStyle(el).marginLeft), '33px');
      const shot = await page.screenshot();
      assert.ok(Buffer.isBuffer(shot));
      assert.equal(shot.subarray(1, 4).toString('latin1'), 'PNG');
      assert.deepEqual([shot.readUInt32BE(16), shot.readUInt32BE(20)], [500, 400]);
    });

    test("events: console messages, page errors, requests, responses and failed requests", async () => {
      const seen = { console: [], pageerror: [], request: [], response: [], requestfailed: [] };
      const handlers = {
        console: (m) => seen.console.push([m.type(), m.text(), m.location().url]),
        pageerror: (e) => seen.pageerror.push(e.name + ' / ' + e.message),
        request: (r) => { if (!r.url().startsWith('data:')) seen.request.push(r); },
        response: (r) => { if (!r.url().startsWith('data:')) seen.response.push(r); },
        requestfailed: (r) => seen.requestfailed.push([r.url(), typeof (r.failure() || {}).errorText]),
      };
      const closed = await closedAddress();
      for (const [name, fn] of Object.entries(handlers)) page.on(name, fn);
      await page.evaluate(async (nowhere) => {
        window.speak();
        setTimeout(() => { throw new TypeError('thrown later: with a colon'); }, 0);
        await fetch('here.txt');
        await fetch('missing.txt');
        await fetch(nowhere).catch(() => {});
      }, closed);
      await page.waitForFunction(() => true);
      // The events come over the browser's connection after the page is done: wait for each one the
      // checks below look at.
      const responded = (url) => seen.response.some((r) => r.url() === url);
      await until(() => ['careful', 'wrong'].every((t) => seen.console.some(([, text]) => text === t)) &&
        seen.pageerror.length > 0 && seen.console.some(([type, , url]) => type === 'error' && url === closed) &&
        responded(server.url + 'here.txt') && responded(server.url + 'missing.txt') && seen.requestfailed.length > 0,
      'the page\'s console messages, error, responses and failed request');
      for (const [name, fn] of Object.entries(handlers)) page.off(name, fn);

      // Browsers also log failed loads to the console; only the page's own messages are compared.
      assert.deepEqual(seen.console.filter(([, text]) => ['careful', 'wrong'].includes(text)),
        [['warning', 'careful', server.url + 'speak.js'], ['error', 'wrong', server.url + 'speak.js']]);
      assert.deepEqual(seen.pageerror, ['TypeError / thrown later: with a colon'], 'a notice is no page error');
      assert.ok(seen.console.some(([type, , url]) => type === 'error' && url === closed),
        'the failed load is a console error located at its address');
      const byUrl = (list, url) => list.filter((r) => r.url() === url);
      const [missing] = byUrl(seen.response, server.url + 'missing.txt');
      assert.equal(missing.status(), 404);
      assert.equal(missing.ok(), false);
      assert.equal(byUrl(seen.response, server.url + 'here.txt')[0].status(), 200);
      assert.equal(await byUrl(seen.response, server.url + 'here.txt')[0].text(), 'here');
      assert.equal(missing.request(), byUrl(seen.request, server.url + 'missing.txt')[0], 'one request object for both events');
      assert.equal(missing.request().method(), 'GET');
      assert.deepEqual(seen.requestfailed, [[closed, 'string']]);
    });

    test('a page starts audio without a gesture, and a 3 s tone takes its 3 s to the end', async () => {
      const other = await browser.newPage();
      try {
        await other.goto(server.url + 'autoplay.html');
        await other.waitForFunction(() => window.played.length > 0, undefined, { timeout: 5000 });
        assert.deepEqual(await other.evaluate(() => window.played), ['played']);
        await other.waitForFunction(() => window.took !== undefined, undefined, { timeout: 10000 });
        const took = await other.evaluate(() => window.took);
        assert.ok(took > 2600, 'the tone ended after ' + Math.round(took) + ' ms');
      } finally {
        await other.close();
      }
    });

    test('close ends the page', async () => {
      const other = await browser.newPage({ viewport: { width: 300, height: 200 } });
      assert.deepEqual(await other.evaluate(() => [innerWidth, innerHeight]), [300, 200]);
      await other.close();
      assert.equal(other.isClosed(), true);
    });
  });
}
