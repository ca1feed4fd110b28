// The test record builder against the module itself: a saved record reads back item for item,
// and the items the tests change land where the module reads them.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { parseRecord, writeRecord, recordWith, colorValue } = require('./record');
const { HOST } = require('./site');

function withDir(fn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumivox-record-'));
  try { return fn(dir); } finally { fs.rmSync(dir, { recursive: true, force: true }); }
}

const host = (...args) => execFileSync(HOST, args, { encoding: 'utf8' });

test('a record saved by the module is read and written back byte for byte', () => withDir((dir) => {
  const file = path.join(dir, 'saved.lvxr');
  host('save', file);
  const bytes = fs.readFileSync(file);
  const items = parseRecord(bytes);
  assert.equal(items.length, 70);
  assert.equal(items[0], 100, 'version');
  assert.ok(writeRecord(items).equals(bytes));
}));

test('changed settings and tracks reach the published markup', () => withDir((dir) => {
  const defaults = path.join(dir, 'defaults.lvxr');
  host('save', defaults);
  const tracks = [
    { src: 'https://media.example.test/a.mp3', title: 'First <one>', artist: 'A & B', cover: 'https://media.example.test/a.jpg', genre: 'Jazz', duration: '1:02' },
    { src: 'https://media.example.test/b.mp3', title: 'Second', artist: 'C', cover: 'https://media.example.test/b.jpg', genre: 'Rock', duration: '' },
  ];
  const record = recordWith(defaults, { tracks, theme: 5, layout: 1, playlistMode: 2, accentColor: '#0A84FF' },
    path.join(dir, 'changed.lvxr'));
  const html = host('html', '--record', record);
  assert.match(html, /class="lumivox is-compact" data-theme="apple"/);
  assert.match(html, /class="lvx-drawer lvx-drawer-cards"/);
  const sources = [...html.matchAll(/data-src="([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(sources, tracks.map((t) => t.src));
  assert.match(host('css', '--record', record), /--lvx-accent: #0A84FF;/);
}));

test('colours are given as #RRGGBB and stored with red in the lowest byte', () => {
  const cases = [['#0A84FF', 0xff840a], ['#ffffff', 0xffffff], ['#000000', 0], [0x123456, 0x123456]];
  for (const [given, stored] of cases) assert.equal(colorValue(given), stored, String(given));
});

test('a record cut short is refused with its position', () => {
  const bytes = Buffer.alloc(10);
  assert.throws(() => parseRecord(bytes), /ends early at byte/);
});
