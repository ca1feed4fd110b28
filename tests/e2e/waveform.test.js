// The waveform in the progress slider and even loudness, on a page whose tracks the host measured
// (add-tracks over files that FFmpeg makes here) and published, in every browser of the suite:
// the waveform comes before the audio, the slider stays a native one in every display mode, a gain
// above 0 dB goes through Web Audio only after a gesture and only for files the page may read,
// and tracks at four levels play back within 1 LU of each other.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { browsers, host, skipMissingBrowsers } = require('./site');
const { waitFor } = require('./look');
const { decodePng } = require('./png');

const P = '#lumivox1';
const LEVELS = [-6, -12, -18, -24];
const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.flac': 'audio/flac', '.wav': 'audio/wav' };
const ffmpeg = (args) => execFileSync('ffmpeg', ['-v', 'error', '-y', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
const haveFfmpeg = (() => {
  try { execFileSync('ffmpeg', ['-version'], { stdio: 'ignore' }); return true; } catch { return false; }
})();

// A short piece in A minor, made as a band would play it: a melody with its overtones over a bass
// line and chords, a note every quarter of a second, each struck and decaying, and a hi-hat of
// noise. Not a recording, but what loudness weighs: a changing spectrum and dynamics.
const MELODY = [440, 523.25, 659.25, 587.33, 523.25, 493.88, 440, 392, 349.23, 440, 523.25, 493.88];
const BASS = [110, 110, 87.31, 98];
function piece(file, peakDbfs) {
  const note = (list, step) => list.map((f, i) => `between(mod(t\\,${list.length * step})\\,${i * step}\\,${(i + 1) * step})*${f}`).join('+');
  const env = (step) => `exp(-6*mod(t\\,${step}))`;
  const mel = `(${note(MELODY, 0.25)})`;
  const bass = `(${note(BASS, 1)})`;
  const voice = `0.5*${env(0.25)}*(sin(2*PI*${mel}*t)+0.4*sin(4*PI*${mel}*t)+0.2*sin(6*PI*${mel}*t))` +
    `+0.45*${env(1)}*sin(2*PI*${bass}*t)+0.2*${env(0.5)}*(sin(2*PI*1.5*${bass}*2*t)+sin(2*PI*1.25*${bass}*2*t))`;
  const raw = file + '.raw.wav';
  ffmpeg(['-f', 'lavfi', '-i', `aevalsrc=${voice}|${voice}:s=44100:d=3`, '-f', 'lavfi', '-i',
    'anoisesrc=c=white:a=0.15:r=44100:d=3:seed=3', '-filter_complex',
    `[1]highpass=f=7000,volume='exp(-30*mod(t,0.125))':eval=frame,aformat=channel_layouts=stereo[h];[0][h]amix=inputs=2:normalize=0`,
    '-c:a', 'pcm_s16le', raw]);
  // Scaled so that its sample peak is the level asked for.
  const log = execFileSync('sh', ['-c', 'ffmpeg -hide_banner -i "$0" -af volumedetect -f null - 2>&1', raw], { encoding: 'utf8' });
  const max = Number(/max_volume: (-?[0-9.]+) dB/.exec(log)[1]);
  ffmpeg(['-i', raw, '-af', `volume=${peakDbfs - max}dB`, '-c:a', 'flac', file]);
  fs.rmSync(raw);
}

/**
 * The fixtures and a published site: tones and pink noise at four peak levels and the piece at two,
 * three seconds each, then a two-hour tone; all measured by add-tracks, so the page carries each
 * track's gain and waveform as the host writes them.
 */
function buildSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-waveform-'));
  const media = path.join(dir, 'media');
  fs.mkdirSync(media);
  const files = [];
  for (const db of LEVELS) {
    const a = Math.pow(10, db / 20).toFixed(6);
    const tone = path.join(media, `tone${-db}.flac`);
    ffmpeg(['-f', 'lavfi', '-i', `aevalsrc=${a}*sin(2*PI*997*t)|${a}*sin(2*PI*997*t):s=44100:d=3`, '-c:a', 'flac', tone]);
    const noise = path.join(media, `noise${-db}.flac`);
    ffmpeg(['-f', 'lavfi', '-i', `anoisesrc=a=${a}:c=pink:d=3:r=44100:seed=7`, '-ac', '2', '-c:a', 'flac', noise]);
    files.push(tone, noise);
  }
  for (const db of [-3, -21]) {
    const file = path.join(media, `piece${-db}.flac`);
    piece(file, db);
    files.push(file);
  }
  const long = path.join(media, 'long.wav');
  ffmpeg(['-f', 'lavfi', '-i', 'sine=f=220:r=8000:d=7200', '-c:a', 'pcm_u8', long]);
  files.push(long);
  const record = path.join(dir, 'player.lvxr');
  host(['save', record]);
  host(['add-tracks', ...files, '--record', record]);
  const site = path.join(dir, 'site');
  host(['publish', site, '--record', record]);
  // The page keeps its player in a variable of its start handler; the tests read the player's
  // chain, so the page hands it to them as a global instead.
  const page = path.join(site, 'index.html');
  const html = fs.readFileSync(page, 'utf8');
  assert.match(html, /var lumivox1 = new Lumivox/);
  fs.writeFileSync(page, html.replace('var lumivox1 = new Lumivox', 'window.lumivox1 = new Lumivox'));
  return { dir, site, titles: files.map((f) => path.basename(f).replace(/\.[a-z]+$/, '')) };
}

/**
 * Serves the site; audio answers wait state.delay milliseconds. Every request is logged with the
 * time it came and the time its answer ended, so a test can tell what the page had when.
 */
function slowAudioServer(folder) {
  const state = { delay: 0, log: [] };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0]);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    const entry = { name: path.basename(file), at: Date.now(), done: null };
    state.log.push(entry);
    if (!file.startsWith(folder) || !fs.existsSync(file)) {
      res.writeHead(404);
      return res.end();
    }
    const audio = /\.(flac|wav)$/.test(file);
    const answer = () => {
      if (res.destroyed) return;
      let data = fs.readFileSync(file);
      const headers = { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'accept-ranges': 'bytes' };
      // Chromium seeks in a file only when its server answers byte ranges.
      const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
      if (range) {
        const start = range[1] ? Number(range[1]) : Math.max(0, data.length - Number(range[2]));
        const end = range[1] && range[2] ? Math.min(Number(range[2]), data.length - 1) : data.length - 1;
        headers['content-range'] = 'bytes ' + start + '-' + end + '/' + data.length;
        data = data.subarray(start, end + 1);
      }
      headers['content-length'] = data.length;
      res.writeHead(range ? 206 : 200, headers);
      res.end(data, () => { entry.done = Date.now(); });
    };
    if (audio && state.delay) setTimeout(answer, state.delay); else answer();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    state, url: 'http://127.0.0.1:' + server.address().port + '/',
    stop: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// In the page: the player's slider, its waveform and what the browser computes for it.
const sliderState = (page) => page.evaluate((sel) => {
  const bar = document.querySelector(sel + ' .lvx-progress');
  const style = getComputedStyle(bar);
  const wave = bar.style.getPropertyValue('--lvx-wave');
  const d = /d%3D%22([^%]*(?:%[0-9A-F]{2}[^%]*)*?)%22/.exec(wave);
  return {
    type: bar.type, tag: bar.tagName, hasWave: bar.classList.contains('has-wave'),
    mask: style.maskImage || style.webkitMaskImage || '', wave,
    firstBar: d ? Number(/^M([0-9]+)/.exec(decodeURIComponent(d[1]))[1]) : null,
    bars: d ? decodeURIComponent(d[1]).split('M').length - 1 : 0,
    box: (() => { const r = bar.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; })(),
  };
}, P);

skipMissingBrowsers('the waveform and even loudness');
for (const { name, launch } of browsers()) {
  describe('the waveform and even loudness in ' + name, { skip: !haveFfmpeg && 'ffmpeg makes the test files' }, () => {
    let built;
    let server;
    let browser;
    before(async () => {
      built = buildSite();
      server = await slowAudioServer(built.site);
      browser = await launch();
    });
    after(async () => {
      if (browser) await browser.close();
      if (server) await server.stop();
      if (built) fs.rmSync(built.dir, { recursive: true, force: true });
    });

    async function open({ delay = 0, viewport = { width: 1280, height: 900 }, dir = '', media = {} } = {}) {
      const page = await browser.newPage();
      page.errors = [];
      page.on('pageerror', (e) => page.errors.push(e.message));
      await page.setViewportSize(viewport);
      if (Object.keys(media).length) await page.emulateMedia(media);
      server.state.delay = delay;
      server.state.log.length = 0;
      await page.goto(server.url);
      // The player's graph as the page builds it: each context with its GainNode, and whether a
      // gesture was going on when it was made (where the browser says).
      await page.evaluate(() => {
        const Context = window.AudioContext;
        window.lvxGraphs = [];
        window.AudioContext = class extends Context {
          constructor(...args) {
            super(...args);
            const graph = { ctx: this, gesture: navigator.userActivation ? navigator.userActivation.isActive : null };
            window.lvxGraphs.push(graph);
            const createGain = this.createGain.bind(this);
            this.createGain = () => (graph.amp = createGain());
          }
        };
      });
      if (dir) {
        // The page turns right-to-left before the player reads its tracks, as a page of that language is.
        await page.evaluate((d) => { document.documentElement.dir = d; }, dir);
        await page.evaluate((sel) => {
          const p = window[sel.slice(1)];
          p.loadTrack(p.currentIndex, false);
        }, P);
      }
      return page;
    }
    const index = (title) => built.titles.indexOf(title);

    test('a two-hour track shows its waveform within 200 ms of being chosen, long before its audio arrives', async () => {
      const page = await open({ delay: 4000 });
      try {
        // Only the first track's waveform is fetched with the page: the others wait until chosen.
        await waitFor(page, (sel) => document.querySelector(sel + ' .lvx-progress').classList.contains('has-wave'), P);
        const peaksAtLoad = server.state.log.filter((e) => e.name.endsWith('.peaks')).map((e) => e.name);
        assert.deepEqual(peaksAtLoad, [built.titles[0] + '.flac.peaks']);
        const long = index('long');
        const shownIn = await page.evaluate(([sel, i]) => new Promise((resolve) => {
          const bar = document.querySelector(sel + ' .lvx-progress');
          const start = performance.now();
          // The chosen track's own waveform: the class comes back once its file is drawn.
          const watch = new MutationObserver(() => {
            if (bar.classList.contains('has-wave')) {
              watch.disconnect();
              resolve(performance.now() - start);
            }
          });
          watch.observe(bar, { attributes: true, attributeFilter: ['class'] });
          window[sel.slice(1)].loadTrack(i, false);
        }), [P, long]);
        assert.ok(shownIn < 200, 'the waveform took ' + shownIn.toFixed(0) + ' ms');
        const audio = server.state.log.find((e) => e.name === 'long.wav');
        assert.ok(!audio || audio.done === null, 'the audio had not arrived when the waveform showed');
        const s = await sliderState(page);
        assert.equal(s.tag, 'INPUT');
        assert.equal(s.type, 'range', 'the slider stays a native range input');
        assert.equal(s.bars, 120);
        assert.notEqual(s.mask, 'none');
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });

    test('the waveform paints the played part in the accent and the rest muted, and the keyboard still seeks', async () => {
      const page = await open();
      try {
        await waitFor(page, (sel) => document.querySelector(sel + ' audio').duration > 0 &&
          document.querySelector(sel + ' .lvx-progress').classList.contains('has-wave'), P);
        await page.focus(P + ' .lvx-progress');
        // A tenth of the track per PageUp, as the slider always did.
        for (let k = 0; k < 5; k++) await page.keyboard.press('PageUp');
        const at = await page.evaluate((sel) => document.querySelector(sel + ' audio').currentTime, P);
        assert.ok(Math.abs(at - 1.5) < 0.05, 'five PageUps seek half the track: at ' + at);
        // Halfway: the left half of the bars in the accent, the right half in the rail's colour.
        await page.evaluate((sel) => new Promise((resolve) => {
          const a = document.querySelector(sel + ' audio');
          a.addEventListener('seeked', () => {
            a.dispatchEvent(new Event('timeupdate'));
            document.activeElement.blur();
            resolve();
          }, { once: true });
          a.currentTime = a.duration / 2;
        }), P);
        const colours = await page.evaluate((sel) => {
          const root = getComputedStyle(document.querySelector(sel));
          return { accent: root.getPropertyValue('--lvx-accent').trim(), line: root.getPropertyValue('--lvx-line').trim() };
        }, P);
        const s = await sliderState(page);
        const shot = decodePng(await page.screenshot({ clip: { x: s.box.x, y: s.box.y, width: s.box.w, height: s.box.h } }));
        const midY = Math.floor(shot.height / 2);
        const column = (x) => shot.pixel(Math.floor(x), midY);
        const hue = ([r, g, b]) => [r, g, b];
        const left = hue(column(shot.width * 0.25));
        const right = hue(column(shot.width * 0.75));
        assert.notDeepEqual(left, right, 'played and unplayed bars differ: ' + JSON.stringify({ left, right, colours }));
        // Between two bars the panel shows through: the slider is masked, not filled.
        let gaps = 0;
        for (let x = 8; x < shot.width * 0.4; x++) {
          const [r, g, b] = column(x);
          const [r2, g2, b2] = left;
          if (Math.abs(r - r2) + Math.abs(g - g2) + Math.abs(b - b2) > 60) gaps++;
        }
        assert.ok(gaps > 10, 'gaps between the bars: ' + gaps);
      } finally {
        await page.close();
      }
    });

    test('a track without a waveform file shows the plain slider', async () => {
      const page = await open();
      try {
        await waitFor(page, (sel) => document.querySelector(sel + ' .lvx-progress').classList.contains('has-wave'), P);
        // The page's data button loses its waveform, as a track published before waveforms has none.
        await page.evaluate((sel) => {
          const b = document.querySelectorAll(sel + ' .lvx-track')[2];
          b.removeAttribute('data-peaks');
          window[sel.slice(1)].loadTrack(2, false);
        }, P);
        const s = await sliderState(page);
        assert.equal(s.hasWave, false);
        assert.equal(s.mask, 'none');
      } finally {
        await page.close();
      }
    });

    test('right to left, forced colours, reduced motion and the phone dock keep the waveform and the slider', async () => {
      const cases = [
        { what: 'right to left', dir: 'rtl', firstBar: 119 },
        { what: 'left to right', firstBar: 0 },
        { what: 'forced colours', media: { forcedColors: 'active' }, firstBar: 0 },
        { what: 'reduced motion', media: { reducedMotion: 'reduce' }, firstBar: 0 },
        { what: 'phone dock', viewport: { width: 390, height: 780 }, firstBar: 0 },
      ];
      for (const c of cases) {
        const page = await open(c);
        try {
          await waitFor(page, (sel) => document.querySelector(sel + ' .lvx-progress').classList.contains('has-wave'), P);
          const s = await sliderState(page);
          assert.equal(s.type, 'range', c.what);
          assert.notEqual(s.mask, 'none', c.what);
          assert.ok(s.box.w > 100 && s.box.h > 10, c.what + ': ' + JSON.stringify(s.box));
          // The track's start is at the slider's start: the right end on a right-to-left page.
          assert.equal(s.firstBar, c.firstBar, c.what);
          assert.deepEqual(page.errors, [], c.what);
        } finally {
          await page.close();
        }
      }
    });

    test('a gain above 0 dB goes through Web Audio only after a gesture, and the volume slider stays the visitor\'s', async () => {
      const page = await open();
      try {
        const quiet = index('tone24');
        await waitFor(page, (sel) => document.querySelector(sel + ' audio').duration > 0, P);
        // Played from a script, which is no gesture: no context, and the element can only attenuate.
        const before = await page.evaluate(([sel, i]) => {
          const p = window[sel.slice(1)];
          p.loadTrack(i, false);
          p.playAudio();
          return {
            graphs: window.lvxGraphs.length, volume: p.audio.volume, slider: Number(p.volume.value),
            gain: Number(document.querySelectorAll(sel + ' .lvx-track')[i].getAttribute('data-gain')),
          };
        }, [P, quiet]);
        assert.equal(before.graphs, 0, 'no context without a gesture');
        assert.equal(before.volume, before.slider, 'the element plays the raised track at its own level');
        assert.ok(before.gain > 5, 'the quiet tone is raised: ' + before.gain);
        await page.evaluate((sel) => window[sel.slice(1)].audio.pause(), P);
        await page.click(P + ' .lvx-play');
        await waitFor(page, (sel) => { const a = document.querySelector(sel + ' audio'); return !a.paused && a.currentTime > 0.2; }, P, 15000);
        const after = await page.evaluate((sel) => {
          const p = window[sel.slice(1)];
          const g = window.lvxGraphs[0];
          return { graphs: window.lvxGraphs.length, gesture: g.gesture, state: g.ctx.state, amp: g.amp.gain.value, volume: p.audio.volume, slider: Number(p.volume.value) };
        }, P);
        assert.equal(after.graphs, 1);
        assert.notEqual(after.gesture, false, 'made during the click');
        assert.equal(after.state, 'running');
        assert.ok(Math.abs(after.amp - Math.pow(10, before.gain / 20)) < 1e-3, JSON.stringify(after));
        assert.ok(Math.abs(after.volume - after.slider) < 1e-6, 'the slider shows the element\'s own level: ' + JSON.stringify(after));
        // The visitor's level moves the element's volume alone; the track's gain stays in the graph.
        await page.evaluate((sel) => {
          const v = document.querySelector(sel + ' .lvx-volume');
          v.value = 0.5;
          v.dispatchEvent(new Event('input', { bubbles: true }));
        }, P);
        const moved = await page.evaluate((sel) => ({ volume: window[sel.slice(1)].audio.volume, amp: window.lvxGraphs[0].amp.gain.value }), P);
        assert.ok(Math.abs(moved.volume - 0.5) < 1e-6, JSON.stringify(moved));
        assert.ok(Math.abs(moved.amp - after.amp) < 1e-6);
      } finally {
        await page.close();
      }
    });

    test('a list with a file of another origin keeps to attenuation and plays that file', async () => {
      const other = await slowAudioServer(built.site);
      const page = await open();
      try {
        await page.evaluate(([sel, url]) => {
          const b = document.querySelectorAll(sel + ' .lvx-track');
          b[1].setAttribute('data-src', url + b[1].getAttribute('data-src'));
        }, [P, other.url]);
        await page.click(P + ' .lvx-play');
        const state = await page.evaluate(([sel, i]) => {
          const p = window[sel.slice(1)];
          p.loadTrack(i, true);
          return { graphs: window.lvxGraphs.length, volume: p.audio.volume, slider: Number(p.volume.value) };
        }, [P, index('tone24')]);
        assert.equal(state.graphs, 0, 'no graph that would silence the other origin\'s file');
        assert.equal(state.volume, state.slider, 'a raised track plays at its own level');
        await page.evaluate((sel) => window[sel.slice(1)].loadTrack(1, true), P);
        await waitFor(page, (sel) => { const a = document.querySelector(sel + ' audio'); return !a.paused && a.currentTime > 0.2; }, P, 15000);
        const played = await page.evaluate((sel) => {
          const p = window[sel.slice(1)];
          return { volume: p.audio.volume, slider: Number(p.volume.value), gain: Number(document.querySelectorAll(sel + ' .lvx-track')[1].getAttribute('data-gain')) };
        }, P);
        assert.ok(Math.abs(played.volume - played.slider * Math.min(1, Math.pow(10, played.gain / 20))) < 1e-3, JSON.stringify(played));
      } finally {
        await page.close();
        await other.stop();
      }
    });

    // What the page plays, measured: each track made current in the player, then its published file
    // rendered offline through the gain the player set on its chain (GainNode and element volume) and
    // the K-weighting of BS.1770 (a high shelf of +4 dB at 1682 Hz and a high-pass at 38 Hz, as
    // biquads); the loudness is -0.691 + 10 log10 of the mean square summed over both channels.
    // A tap on the live output (an AnalyserNode after the player's GainNode) checks that the chain
    // the browser plays is the one rendered.
    test('tones, noise and a piece at different levels play back within 1 LU of each other', async (t) => {
      const page = await open();
      try {
        await page.click(P + ' .lvx-play');
        await waitFor(page, () => window.lvxGraphs.length === 1 && window.lvxGraphs[0].ctx.state === 'running');
        const titles = built.titles.filter((t) => t !== 'long');
        const measured = await page.evaluate(async ([sel, list]) => {
          const p = window[sel.slice(1)];
          const { ctx, amp } = window.lvxGraphs[0];
          p.audio.pause();
          p.volume.value = 1;
          p.volume.dispatchEvent(new Event('input', { bubbles: true }));
          const kWeighted = async (buffer, gain) => {
            const ctx = new OfflineAudioContext(2, buffer.length, buffer.sampleRate);
            const src = ctx.createBufferSource();
            src.buffer = buffer;
            const g = ctx.createGain();
            g.gain.value = gain;
            const shelf = ctx.createBiquadFilter();
            shelf.type = 'highshelf';
            shelf.frequency.value = 1681.97;
            shelf.gain.value = 4;
            const hp = ctx.createBiquadFilter();
            hp.type = 'highpass';
            hp.frequency.value = 38.13;
            hp.Q.value = 0.5;
            src.connect(g).connect(shelf).connect(hp).connect(ctx.destination);
            src.start();
            const out = await ctx.startRendering();
            let sum = 0;
            let n = 0;
            // From half a second in: the filters settle and an encoder's start is left out.
            for (let c = 0; c < out.numberOfChannels; c++) {
              const d = out.getChannelData(c);
              for (let i = Math.floor(out.sampleRate / 2); i < d.length; i++) sum += d[i] * d[i];
              n = d.length - Math.floor(out.sampleRate / 2);
            }
            return -0.691 + 10 * Math.log10(sum / n);
          };
          const result = {};
          for (const title of list) {
            const i = [...document.querySelectorAll(sel + ' .lvx-track')].findIndex((b) => b.getAttribute('data-title') === title);
            p.loadTrack(i, false);
            const gain = amp.gain.value * p.audio.volume;
            const bytes = await (await fetch(p.getTrack(i).src)).arrayBuffer();
            const buffer = await ctx.decodeAudioData(bytes);
            result[title] = { played: await kWeighted(buffer, gain), own: await kWeighted(buffer, 1) };
          }
          return result;
        }, [P, titles]);
        const played = Object.values(measured).map((m) => m.played);
        const own = Object.values(measured).map((m) => m.own);
        const spread = (v) => Math.max(...v) - Math.min(...v);
        assert.ok(spread(own) > 15, 'the files themselves differ: ' + JSON.stringify(measured));
        assert.ok(spread(played) <= 1, 'played back within 1 LU: ' + JSON.stringify(measured));

        // The live output of the two tones farthest apart, through the page's own chain.
        const live = await page.evaluate(async ([sel, list]) => {
          const p = window[sel.slice(1)];
          const { ctx, amp } = window.lvxGraphs[0];
          const tap = ctx.createAnalyser();
          tap.fftSize = 32768;
          const shelf = ctx.createBiquadFilter();
          shelf.type = 'highshelf';
          shelf.frequency.value = 1681.97;
          shelf.gain.value = 4;
          amp.connect(shelf).connect(tap);
          const out = {};
          for (const title of list) {
            const i = [...document.querySelectorAll(sel + ' .lvx-track')].findIndex((b) => b.getAttribute('data-title') === title);
            p.loadTrack(i, true);
            await new Promise((resolve) => { const a = p.audio; const check = () => (a.currentTime > 1 ? resolve() : setTimeout(check, 50)); check(); });
            const data = new Float32Array(tap.fftSize);
            let sum = 0;
            for (let k = 0; k < 4; k++) {
              tap.getFloatTimeDomainData(data);
              for (const v of data) sum += v * v;
              await new Promise((r) => setTimeout(r, 150));
            }
            // The tap mixes both channels into one: the mean square of their mean.
            out[title] = -0.691 + 10 * Math.log10(2 * sum / (4 * data.length));
          }
          p.audio.pause();
          return out;
        }, [P, ['tone6', 'tone24']]);
        assert.ok(Math.abs(live.tone6 - live.tone24) <= 1, 'live output within 1 LU: ' + JSON.stringify(live));
        assert.ok(Math.abs(live.tone24 - measured.tone24.played) <= 1, 'live matches the rendering: ' + JSON.stringify({ live, measured }));
        const round = (v) => Math.round(v * 100) / 100;
        for (const [title, m] of Object.entries(measured)) t.diagnostic(title + ': ' + round(m.own) + ' LU as the file is, ' + round(m.played) + ' played');
        t.diagnostic('live: ' + JSON.stringify(Object.fromEntries(Object.entries(live).map(([k, v]) => [k, round(v)]))));
      } finally {
        await page.close();
      }
    });
  });
}
