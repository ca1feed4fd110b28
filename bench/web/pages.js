// The two pages the browser benchmarks compare, served from 127.0.0.1: the published player of
// default settings (its markup and per-instance stylesheet from the module) with the runtime
// files the build minified, and APlayer (the npm package, pinned) with the
// same tracks. Both build their player once the document is parsed, as the page head does.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { REPO, WEB, wav, png } = require('../../tests/e2e/site');
const { playerMarkup, moduleStylesheet, track } = require('../../tests/web/helper');

const APLAYER = path.join(REPO, 'node_modules', 'aplayer', 'dist');
const GENRES = ['Ambient', 'Classic', 'Country', 'Electronic', 'Jazz', 'Rock', 'Techno'];
// Words for the titles: about a third of the titles hold an "m", so the first letter of a
// search takes thousands of cards out of a long list, and clearing it brings them back.
const WORDS = ['Amber', 'Blue', 'Cedar', 'Drift', 'Echo', 'Fern', 'Glow', 'Harbor', 'Iris', 'Jade',
  'Kite', 'Lark', 'Neon', 'Opal', 'Pulse', 'Quartz', 'River', 'Storm', 'Tide', 'Velvet'];

function tracks(n) {
  return Array.from({ length: n }, (_, i) => ({
    title: WORDS[i % WORDS.length] + ' ' + WORDS[(i * 7 + 3) % WORDS.length] + ' ' + i,
    artist: 'Artist ' + (i % 97),
    genre: GENRES[i % GENRES.length],
    duration: (2 + i % 4) + ':' + String(i % 60).padStart(2, '0'),
    src: '/tone.wav?' + i,
    cover: '/cover.png',
  }));
}

// Sets window.firstFrame (ms since navigation start) once the frame after the player was
// built has been produced.
const FIRST_FRAME = 'function lvxBenchFrame(){requestAnimationFrame(function(){var c=new MessageChannel();' +
  'c.port1.onmessage=function(){window.firstFrame=performance.now();};c.port2.postMessage(0);});}';

function lumivoxPage(n) {
  const list = tracks(n).map((t) => track(t.title, t.genre, { ...t }));
  return '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Lumivox</title>' +
    '<link rel="stylesheet" href="/lumivox.css"><style>' + moduleStylesheet().split('$ID$').join('Html1') + '</style><script src="/lumivox.min.js"></script>' +
    '<script>' + FIRST_FRAME + 'document.addEventListener("DOMContentLoaded",function(){' +
    'window.player=new Lumivox("#Html1");lvxBenchFrame();});' +
    'window.benchAudio=function(){return window.player.audio;};</script></head>' +
    '<body style="margin:0;background:#0a0d14">' + playerMarkup({ tracks: list }) + '</body></html>';
}

// APlayer docked at the bottom of the window as the player is; its list is folded (the closed
// drawer) until the benchmark opens it. (Its own fixed mode starts as a narrow tab.)
function aplayerPage(n) {
  const audio = tracks(n).map((t) => ({ name: t.title, artist: t.artist, url: t.src, cover: t.cover }));
  return '<!DOCTYPE html><html><head><meta charset="utf-8"><title>APlayer</title>' +
    '<link rel="stylesheet" href="/APlayer.min.css"><script src="/APlayer.min.js"></script>' +
    '<script>' + FIRST_FRAME + 'var AUDIO=' + JSON.stringify(audio) + ';' +
    'document.addEventListener("DOMContentLoaded",function(){window.ap=new APlayer({' +
    'container:document.getElementById("ap"),listFolded:true,listMaxHeight:"326px",' +
    'volume:0.78,audio:AUDIO});lvxBenchFrame();});' +
    'window.benchAudio=function(){return window.ap.audio;};</script></head>' +
    '<body style="margin:0;background:#0a0d14"><div id="ap" style="position:fixed;left:50%;bottom:26px;' +
    'width:min(1060px,calc(100vw - 32px));transform:translateX(-50%);margin:0"></div></body></html>';
}

function runtimeFile(name) {
  const file = path.join(WEB, name);
  if (!fs.existsSync(file)) throw new Error(file + ' is missing: build the project first');
  return fs.readFileSync(file);
}

// The published markup makes each track's address relative and percent-encodes its query
// ("tone.wav%3F7"): every such address names the one tone, and each stays a file of its own
// for the browser.
function fileName(pathname) {
  return '/' + decodeURIComponent(pathname).split('/').pop().split('?')[0];
}

/** Serves both pages (/lumivox/N, /aplayer/N), their files and a 15 s tone; resolves to { url, close }. */
function servePages() {
  const files = {
    '/lumivox.min.js': ['text/javascript', runtimeFile('lumivox.min.js')],
    '/lumivox.css': ['text/css', runtimeFile('lumivox.css')],
    '/APlayer.min.js': ['text/javascript', fs.readFileSync(path.join(APLAYER, 'APlayer.min.js'))],
    '/APlayer.min.css': ['text/css', fs.readFileSync(path.join(APLAYER, 'APlayer.min.css'))],
    '/tone.wav': ['audio/wav', wav(15, 440)],
    '/cover.png': ['image/png', png([200, 120, 60], 96)],
  };
  const pages = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const m = /^\/(lumivox|aplayer)\/(\d+)$/.exec(url.pathname);
    let type;
    let body;
    if (m) {
      if (!pages.has(url.pathname)) pages.set(url.pathname, (m[1] === 'lumivox' ? lumivoxPage : aplayerPage)(Number(m[2])));
      type = 'text/html';
      body = Buffer.from(pages.get(url.pathname));
    } else if (files[fileName(url.pathname)]) {
      [type, body] = files[fileName(url.pathname)];
    } else {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': type, 'Accept-Ranges': 'bytes', 'Cache-Control': 'max-age=3600' };
    const range = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || '');
    if (range && type.startsWith('audio/')) {
      const start = range[1] ? Number(range[1]) : 0;
      const end = range[2] ? Math.min(Number(range[2]), body.length - 1) : body.length - 1;
      res.writeHead(206, { ...headers, 'Content-Range': 'bytes ' + start + '-' + end + '/' + body.length });
      res.end(body.subarray(start, end + 1));
      return;
    }
    res.writeHead(200, headers).end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: 'http://127.0.0.1:' + server.address().port,
      close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
    }));
  });
}

module.exports = { servePages, tracks, GENRES, APLAYER };
