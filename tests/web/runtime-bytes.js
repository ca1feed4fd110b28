#!/usr/bin/env node
// The byte budget of the published runtime: the script and the stylesheet as the build minified
// them, each compressed with gzip -9, together, as a visitor's browser downloads them. Prints the
// figures and exits 1 above the ceiling or when a file is missing; bench/web/player.js reports the
// same figure against the budget. Usage: node tests/web/runtime-bytes.js [WEB_DIR]   (default build/web)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

// 13.6 KB: what the owners gave the runtime. The features asked for since (the page swap, resume,
// share, recovery from dropped networks, isolation from the site's styles, the waveform and the
// gain stage) weigh more than that, which is theirs to settle; until then the runtime may not grow
// past what it weighed when they landed, and the gain stage's answer kept for a long list.
const BUDGET = 13926;
const CEILING = 15129;
const FILES = ['lumivox.min.js', 'lumivox.css'];

/** Each built file's raw and gzip -9 size, and their gzip total. */
function runtimeBytes(dir) {
  const files = FILES.map((name) => {
    const data = fs.readFileSync(path.join(dir, name));
    return { name, raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  });
  return { files, total: files.reduce((sum, f) => sum + f.gzip, 0) };
}

module.exports = { BUDGET, CEILING, runtimeBytes };

if (require.main === module) {
  const dir = process.argv[2] || path.join(__dirname, '..', '..', 'build', 'web');
  const { files, total } = runtimeBytes(dir);
  for (const f of files) console.log(f.name.padEnd(16) + String(f.raw).padStart(8) + ' B raw' + String(f.gzip).padStart(8) + ' B gzip');
  console.log('total gzip ' + total + ' B, budget ' + BUDGET + ' B: ' + (total <= BUDGET ? 'within' : 'over by ' + (total - BUDGET) + ' B'));
  console.log('ceiling ' + CEILING + ' B: ' + (total <= CEILING ? 'within' : 'OVER by ' + (total - CEILING) + ' B'));
  process.exitCode = total <= CEILING ? 0 : 1;
}
