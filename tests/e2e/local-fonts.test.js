// A page published with its own fonts asks nothing of any other site, and its player is set in
// the published font, not in a system font of the same name.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { browsers, openSite } = require('./site');

const list = browsers();
if (list.length === 0) {
  test('local fonts in a browser', { skip: 'no browser found: install chromium (tools/setup.sh)' }, () => {});
}

for (const b of list) {
  describe('a page with local fonts in ' + b.name, () => {
    let site;
    let close;
    let server;
    let browser;
    let page;
    const requests = [];

    before(async () => {
      ({ site, server, browser, close } = await openSite(b, { args: ['--local-fonts'] }));
      page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      page.on('request', (req) => requests.push(req.url()));
      await page.goto(server.url);
      await page.evaluate(() => document.fonts.ready);
    });

    after(async () => {
      if (close) await close();
    });

    test('every request goes to the page\'s own site', () => {
      const own = new URL(server.url).origin;
      const foreign = requests.filter((u) => !u.startsWith(own + '/') && !u.startsWith('data:'));
      assert.deepEqual(foreign, []);
      const fonts = requests.filter((u) => /\/fonts\//.test(u)).map((u) => u.replace(/^.*\//, ''));
      assert.ok(fonts.length > 0, 'a published font was loaded');
      // The tracks' texts are all Latin: the rest of each face is never asked for.
      assert.deepEqual(fonts.filter((f) => !/-latin\.woff2$/.test(f)), []);
    });

    test('the player\'s text is drawn in the published faces', async () => {
      const faces = await page.evaluate(async () => {
        const title = document.querySelector('#lumivox1 .lvx-title');
        const weight = getComputedStyle(title).fontWeight;
        await document.fonts.load(weight + ' 16px Inter');
        return {
          weight,
          loaded: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '') + ' ' + f.weight),
          check: document.fonts.check(weight + ' 16px Inter'),
          family: getComputedStyle(title).fontFamily,
        };
      });
      assert.match(faces.family, /^"?Inter"?,/);
      assert.ok(faces.check, 'document.fonts.check for ' + faces.weight + ' Inter');
      assert.ok(faces.loaded.some((f) => /^Inter \d+$/.test(f)), 'an Inter face from the site is loaded: ' + faces.loaded);
      const files = fs.readdirSync(path.join(site.site, 'fonts'));
      assert.deepEqual(files.sort(), [
          'inter-500-latin.woff2', 'inter-500.woff2', 'inter-700-latin.woff2', 'inter-700.woff2',
          'inter-900-latin.woff2', 'inter-900.woff2'
      ]);
    });
  });
}
