// A published site of three pages: the player keeps playing from page to page, is cued where the
// visitor left it when they come back, and copies a link to the moment that plays.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { host, wav, png, openSite, browsers, skipMissingBrowsers, watchFaults } = require('./site');
const { recordWith } = require('./record');
const { look, waitFor, titleIs, timePast, metadataLoaded } = require('./look');

// Long enough that no track ends during the hops: an ended track would load the next one.
const TRACKS = [
  { file: 'long-a.wav', cover: 'a.png', seconds: 90, hz: 330, rgb: [200, 90, 60], title: 'Long Amber', artist: 'Ada Reed', genre: 'Ambient', duration: '1:30' },
  { file: 'long-b.wav', cover: 'b.png', seconds: 60, hz: 440, rgb: [60, 90, 200], title: 'Long Blue', artist: 'Ben Stone', genre: 'Techno', duration: '1:00' },
];
// Each page's title and main heading: the tour's fragment brings a heading of its own.
const PAGES = {
  'index.html': { title: 'Home', heading: 'Home' },
  'tour.html': { title: 'Tour', heading: 'A tour' },
  'about.html': { title: 'About', heading: 'About' },
};
const NAMES = Object.keys(PAGES);

/** The project of the three pages, the same player on each, published as site/ and as plain/ with both switches off. */
function publishProject(dir) {
  const media = path.join(dir, 'media');
  fs.mkdirSync(media);
  for (const t of TRACKS) {
    fs.writeFileSync(path.join(media, t.file), wav(t.seconds, t.hz, 4000));
    fs.writeFileSync(path.join(media, t.cover), png(t.rgb));
  }
  host(['save', path.join(dir, 'defaults.lvxr')]);
  const record = recordWith(path.join(dir, 'defaults.lvxr'), {
    tracks: TRACKS.map((t) => ({ ...t, src: path.join(media, t.file), cover: path.join(media, t.cover) })),
  }, path.join(dir, 'player.lvxr'));
  // Tall pages, so that the scroll position that back and forward restore is one to see.
  const tall = '<div style="height:3000px"></div>\n';
  fs.writeFileSync(path.join(dir, 'home.html'), '<p><a id="download" href="audio/long-b.wav" download>Download</a>' +
    ' <a id="blank" href="tour.html" target="_blank">Tour in a new tab</a> <a id="tour" href="tour.html">Tour</a></p>\n' + tall);
  fs.writeFileSync(path.join(dir, 'tour.html'), '<h1>A tour</h1>\n<p><a id="about" href="about.html">On to about</a></p>\n' + tall);
  const project = path.join(dir, 'site.lvxp');
  host(['project-new', project, '--players', '0', '--title', 'Home', '--content', path.join(dir, 'home.html')]);
  host(['project-page-add', project, 'tour', '--title', 'Tour', '--content', path.join(dir, 'tour.html')]);
  host(['project-page-add', project, 'about', '--title', 'About']);
  for (const page of NAMES) host(['project-add', project, '--page', page, '--id', 'lumivox1', '--record', record]);
  host(['publish', path.join(dir, 'site'), '--project', project]);
  host(['publish', path.join(dir, 'plain'), '--project', project, '--no-page-swap', '--no-resume']);
}

/** Counts what the player's audio element reports that a page change must not cause. */
function watchAudio(page) {
  return page.evaluate(() => {
    const audio = document.querySelector('#lumivox1 audio');
    window.lvxAudio = audio;
    window.lvxSeen = { pause: 0, emptied: 0, abort: 0 };
    for (const type of Object.keys(window.lvxSeen)) audio.addEventListener(type, () => { window.lvxSeen[type]++; });
  });
}

/** The page shown: title, main heading, where the focus is, and the audio element's state. */
function pageState(page) {
  return page.evaluate(() => {
    const audio = document.querySelector('#lumivox1 audio');
    const heading = document.querySelector('main h1');
    return {
      file: location.pathname.replace(/^.*\//, ''),
      title: document.title,
      heading: heading && heading.textContent,
      focused: document.activeElement === heading,
      sameAudio: audio === window.lvxAudio,
      paused: audio.paused,
      time: audio.currentTime,
      volume: audio.volume,
      drawer: document.querySelector('#lumivox1 .lvx-shell').classList.contains('drawer-open'),
      players: document.querySelectorAll('.lumivox').length,
      seen: window.lvxSeen,
      y: window.scrollY,
    };
  });
}

const pageShows = (page, file) => waitFor(page, ([f, t]) => location.pathname.endsWith('/' + f) &&
  document.title === t && (document.querySelector('main h1') || {}).textContent !== undefined &&
  document.activeElement === document.querySelector('main h1'), [file, PAGES[file].title]);

/** Records whether the runtime took a click over, and keeps the browser from acting on it. */
function catchClicks(page) {
  return page.evaluate(() => {
    window.lvxTaken = [];
    // Added after the runtime's listener on the document, so it sees the click after the runtime did.
    document.addEventListener('click', (e) => {
      window.lvxTaken.push(e.defaultPrevented);
      e.preventDefault();
    });
  });
}

skipMissingBrowsers('site pages');
for (const engine of browsers()) {
  describe('site pages in ' + engine.name, () => {
    let server;
    let browser;
    let close;
    let url;

    before(async () => {
      ({ server, browser, close } = await openSite(engine, { build: publishProject }));
      url = server.url + 'site/';
    });

    after(async () => {
      if (close) await close();
    });

    test('20 link hops and 10 steps back and forward keep the track playing', async (t) => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      const faults = watchFaults(page);
      await page.goto(url + 'index.html');
      await metadataLoaded(page);
      await watchAudio(page);
      await page.click('#lumivox1 .lvx-play');
      await timePast(page, 0.2);
      await page.evaluate(() => { document.querySelector('#lumivox1 audio').volume = 0.5; });
      await page.click('#lumivox1 .lvx-playlist-toggle');
      const visited = ['index.html'];
      let last = 0;
      const check = async (file, what) => {
        await pageShows(page, file);
        const s = await pageState(page);
        assert.equal(s.heading, PAGES[file].heading, what);
        assert.equal(s.sameAudio, true, what + ': the same audio element plays on');
        assert.equal(s.paused, false, what);
        assert.ok(s.time >= last, what + ': the time goes on from ' + last + ', not back to ' + s.time);
        assert.equal(s.volume, 0.5, what);
        assert.equal(s.drawer, true, what + ': the drawer stays open');
        assert.equal(s.players, 1, what);
        last = s.time;
      };
      const swaps = [];
      for (let hop = 0; hop < 20; hop++) {
        const to = NAMES[(hop + 1) % 3];
        const started = Date.now();
        await page.click('.lvx-site-nav a[href="' + to + '"]');
        await check(to, 'hop ' + (hop + 1) + ' to ' + to);
        swaps.push(Date.now() - started);
        visited.push(to);
      }
      let at = visited.length - 1;
      for (let step = 0; step < 10; step++) {
        const back = step < 6;
        at += back ? -1 : 1;
        await page.evaluate((b) => (b ? history.back() : history.forward()), back);
        await check(visited[at], (back ? 'back' : 'forward') + ' step ' + (step + 1));
      }
      assert.deepEqual((await pageState(page)).seen, { pause: 0, emptied: 0, abort: 0 });
      assert.deepEqual(faults, []);
      // Figures, not a check: the page swap from the click until the new page is in, against a
      // full load of the same page until its player is made (its document is parsed).
      const swapped = await page.evaluate(() => new Promise((resolve) => {
        const from = performance.now();
        document.querySelector('.lvx-site-nav a[href="tour.html"]').click();
        const done = () => (document.title === 'Tour' ? resolve(performance.now() - from) : requestAnimationFrame(done));
        done();
      }));
      await page.goto(url + 'tour.html');
      await metadataLoaded(page);
      const loaded = await page.evaluate(() => performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd);
      t.diagnostic('page swap ' + swapped.toFixed(1) + ' ms; full load of the same page ' + loaded.toFixed(1) + ' ms');
      await page.close();
    });

    test('back and forward restore the scroll position and the pages announce themselves', async () => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(url + 'tour.html');
      await metadataLoaded(page);
      await page.evaluate(() => window.scrollTo(0, 600));
      await waitFor(page, () => window.scrollY === 600);
      // A click of the test's own would scroll the link into view first.
      await page.evaluate(() => document.querySelector('.lvx-site-nav a[href="about.html"]').click());
      await pageShows(page, 'about.html');
      assert.equal((await pageState(page)).y, 0, 'a new page starts at its top');
      assert.equal(await page.textContent('#lumivox1 .lvx-notice'), 'About');
      await page.evaluate(() => history.back());
      await pageShows(page, 'tour.html');
      await waitFor(page, () => window.scrollY === 600);
      await page.evaluate(() => history.forward());
      await pageShows(page, 'about.html');
      await waitFor(page, () => window.scrollY === 0);
      await page.close();
    });

    test('downloads, other tabs, modifier keys and other origins stay normal navigations', async () => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(url + 'index.html');
      await metadataLoaded(page);
      await catchClicks(page);
      await page.click('#download');
      await page.click('#blank');
      await page.click('.lvx-site-nav a[href="tour.html"]', { modifiers: ['Shift'] });
      await page.click('#tour');
      assert.deepEqual(await page.evaluate(() => window.lvxTaken), [false, false, false, true],
        'only the plain link to a page of the site is taken over');
      // Another origin: the same server under another name.
      const away = server.url.replace('127.0.0.1', 'localhost') + 'site/tour.html';
      const fresh = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await fresh.goto(url + 'index.html');
      await metadataLoaded(fresh);
      await watchAudio(fresh);
      await fresh.click('#lumivox1 .lvx-play');
      await timePast(fresh, 0.1);
      await fresh.evaluate((href) => {
        const a = document.querySelector('main').appendChild(document.createElement('a'));
        a.id = 'away';
        a.href = href;
        a.textContent = 'elsewhere';
      }, away);
      await fresh.click('#away');
      await waitFor(fresh, () => location.hostname === 'localhost' && !window.lvxAudio && document.readyState === 'complete');
      // A site published without the page swap loads every page anew.
      await fresh.goto(server.url + 'plain/index.html');
      await metadataLoaded(fresh);
      await watchAudio(fresh);
      await fresh.click('.lvx-site-nav a[href="about.html"]');
      await waitFor(fresh, () => location.pathname.endsWith('/about.html') && !window.lvxAudio);
      await page.close();
      await fresh.close();
    });

    test('a visitor who comes back finds the player cued where they left it, paused', async () => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(url + 'index.html');
      await metadataLoaded(page);
      await page.reload();
      await metadataLoaded(page);
      assert.equal(await page.evaluate(() => localStorage.length), 0, 'nothing is kept before the visitor plays');
      await page.click('#lumivox1 .lvx-next');
      await timePast(page, 0.1);
      await page.evaluate(() => {
        const audio = document.querySelector('#lumivox1 audio');
        audio.currentTime = 20;
        audio.volume = 0.4;
      });
      await timePast(page, 20.2);
      await page.click('#lumivox1 .lvx-shuffle');
      await page.click('#lumivox1 .lvx-repeat');
      const left = await page.evaluate(() => document.querySelector('#lumivox1 audio').currentTime);
      await page.reload();
      await metadataLoaded(page);
      await waitFor(page, () => document.querySelector('#lumivox1 audio').currentTime > 0);
      const s = await look(page);
      assert.equal(s.title, 'Long Blue');
      assert.ok(Math.abs(s.time - left) <= 1, 'cued at ' + s.time + ', left at ' + left);
      assert.equal(s.paused, true, 'it never starts by itself');
      assert.equal(s.playLabel, 'Play');
      assert.equal(s.volume, 0.4);
      for (const button of ['.lvx-shuffle', '.lvx-repeat']) {
        assert.equal(await page.getAttribute('#lumivox1 ' + button, 'aria-pressed'), 'true', button);
      }
      const kept = await page.evaluate(() => Object.keys(localStorage).map((k) => [k, JSON.parse(localStorage[k])]));
      assert.equal(kept.length, 1);
      assert.match(kept[0][0], /^lumivox \/site\/ lumivox1$/);
      assert.deepEqual(kept[0][1].slice(0, 1).concat(kept[0][1].slice(2)), ['audio/long-b.wav', 0.4, false, true, true]);
      // The owner turned it off for the plain site.
      await page.goto(server.url + 'plain/index.html');
      await metadataLoaded(page);
      await page.click('#lumivox1 .lvx-next');
      await timePast(page, 0.3);
      await page.reload();
      await metadataLoaded(page);
      assert.equal((await look(page)).title, 'Long Amber');
      assert.equal(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes('/plain/')).length), 0);
      await page.close();
    });

    test('a copied link opens the player cued at that track and second, paused', async () => {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(url + 'tour.html');
      await metadataLoaded(page);
      await page.evaluate(() => {
        navigator.clipboard.writeText = (text) => { window.lvxCopied = text; return Promise.resolve(); };
      });
      await page.click('#lumivox1 .lvx-next');
      await timePast(page, 2.2);
      assert.equal(await page.getAttribute('#lumivox1 .lvx-share', 'aria-label'), 'Copy link to this moment');
      await page.focus('#lumivox1 .lvx-share');
      await page.press('#lumivox1 .lvx-share', 'Enter');
      await waitFor(page, () => window.lvxCopied);
      const link = await page.evaluate(() => window.lvxCopied);
      const m = /^(.*)#lumivox1=audio%2Flong-b\.wav@(\d+)$/.exec(link);
      assert.ok(m, link);
      assert.equal(m[1], url + 'tour.html');
      assert.equal(await page.textContent('#lumivox1 .lvx-notice'), 'Link copied.');
      await page.close();

      const fresh = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await fresh.goto(link);
      await metadataLoaded(fresh);
      await titleIs(fresh, 'Long Blue');
      await waitFor(fresh, () => document.querySelector('#lumivox1 audio').currentTime > 0);
      const s = await look(fresh);
      assert.ok(Math.abs(s.time - Number(m[2])) <= 0.5, 'cued at ' + s.time + ' for ' + m[2]);
      assert.equal(s.paused, true);
      assert.equal(await fresh.evaluate(() => location.href), url + 'tour.html', 'the address keeps nothing of the link');
      await fresh.close();

      const missing = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await missing.goto(url + 'tour.html#lumivox1=audio%2Fgone.wav@30');
      await metadataLoaded(missing);
      const g = await look(missing);
      assert.equal(g.title, 'Long Amber');
      assert.equal(g.time, 0);
      assert.equal(g.paused, true);
      await missing.close();
    });

    test('on a phone the share control waits behind More controls', async () => {
      const page = await browser.newPage({ viewport: { width: 390, height: 800 } });
      await page.goto(url + 'about.html');
      await metadataLoaded(page);
      assert.equal(await page.isVisible('#lumivox1 .lvx-share'), false);
      await page.click('#lumivox1 .lvx-more');
      assert.equal(await page.isVisible('#lumivox1 .lvx-share'), true);
      await page.close();
    });
  });
}
