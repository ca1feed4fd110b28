// Reads and writes the player's object record (the host's --record file), so that tests and
// tools can take the host's own defaults and change a few settings or the track list.
'use strict';

const fs = require('node:fs');

// Item kinds in record order: i integer, s string, a string list, m string map.
const LAYOUT = 'iis' + 'i'.repeat(19) + 'sssss' + 'iiiii' + 'a' + 'i'.repeat(22) + 's'.repeat(9) + 'iiiii' + 'm';

// Item numbers (1-based, as the record table counts them) that callers change.
const ITEM = {
  backgroundColor: 5, textColor: 6, panelColor: 7, altTextColor: 8, glassOpacity: 11,
  railColor: 18, railFillColor: 19, railFill2Color: 20, tracks: 33,
  layout: 36, theme: 37, playlistMode: 55, accentColor: 65, accent2Color: 66, mutedColor: 67, rotateCover: 69,
  showPlay: 38, showProgress: 39, showCurrent: 40, showDuration: 41, showArtwork: 42, showEqualizer: 43,
  showVolume: 44, showSearch: 45, showRepeat: 49, showPrevious: 50, showNext: 51, showShuffle: 52, showMini: 53,
  showPlaylist: 54, labelReady: 56, labelEmpty: 58, labelPlaylist: 59, labelVolume: 60, labelAria: 62,
  labelSearch: 63, labelMini: 64,
};

// Colours are stored as 0x00BBGGRR; callers may give them as "#RRGGBB".
function colorValue(value) {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(value));
  if (!m) return Number(value);
  return parseInt(m[1], 16) | (parseInt(m[2], 16) << 8) | (parseInt(m[3], 16) << 16);
}

class Reader {
  constructor(buf) { this.buf = buf; this.pos = 0; }
  need(n) {
    if (this.pos + n > this.buf.length) throw new Error('record ends early at byte ' + this.pos);
  }
  u8() { this.need(1); return this.buf[this.pos++]; }
  u16() { this.need(2); const v = this.buf.readUInt16LE(this.pos); this.pos += 2; return v; }
  u32() { this.need(4); const v = this.buf.readUInt32LE(this.pos); this.pos += 4; return v; }
  i32() { this.need(4); const v = this.buf.readInt32LE(this.pos); this.pos += 4; return v; }
  u64() { this.need(8); const v = Number(this.buf.readBigUInt64LE(this.pos)); this.pos += 8; return v; }
  length(wide) {
    // The first byte of a wide string's length was already taken by the 0xFF marker check.
    let b = wide ? this.u8() : null;
    if (b !== null && b < 0xff) return b;
    const w = this.u16();
    if (w < 0xffff) return w;
    const d = this.u32();
    return d < 0xffffffff ? d : this.u64();
  }
  string() {
    const b = this.u8();
    if (b < 0xff) return this.bytes(b).toString('latin1');
    const w = this.u16();
    if (w === 0xfffe) {
      const n = this.length(true);
      return this.bytes(n * 2).toString('utf16le');
    }
    let n = w;
    if (w === 0xffff) {
      const d = this.u32();
      n = d < 0xffffffff ? d : this.u64();
    }
    return this.bytes(n).toString('latin1');
  }
  count() {
    const w = this.u16();
    if (w < 0xffff) return w;
    const d = this.u32();
    return d < 0xffffffff ? d : this.u64();
  }
  bytes(n) { this.need(n); const b = this.buf.subarray(this.pos, this.pos + n); this.pos += n; return b; }
}

function parseRecord(buf) {
  const r = new Reader(buf);
  const items = [];
  for (const kind of LAYOUT) {
    if (kind === 'i') items.push(r.i32());
    else if (kind === 's') items.push(r.string());
    else if (kind === 'a') {
      const n = r.count();
      const list = [];
      for (let k = 0; k < n; k++) list.push(r.string());
      items.push(list);
    } else {
      const n = r.count();
      const map = [];
      for (let k = 0; k < n; k++) map.push([r.string(), r.string()]);
      items.push(map);
    }
  }
  if (r.pos !== buf.length) throw new Error('record has ' + (buf.length - r.pos) + ' bytes after its last item');
  return items;
}

function countBytes(n) {
  if (n < 0xffff) { const b = Buffer.alloc(2); b.writeUInt16LE(n); return b; }
  const b = Buffer.alloc(6); b.writeUInt16LE(0xffff); b.writeUInt32LE(n, 2); return b;
}

// Always the UTF-16 form, as the module itself writes strings.
function stringBytes(text) {
  const chars = Buffer.from(text, 'utf16le');
  const n = chars.length / 2;
  let len;
  if (n < 0xff) len = Buffer.from([n]);
  else if (n < 0xfffe) { len = Buffer.alloc(3); len[0] = 0xff; len.writeUInt16LE(n, 1); }
  else { len = Buffer.alloc(7); len[0] = 0xff; len.writeUInt16LE(0xffff, 1); len.writeUInt32LE(n, 3); }
  return Buffer.concat([Buffer.from([0xff, 0xfe, 0xff]), len, chars]);
}

function writeRecord(items) {
  const parts = [];
  [...LAYOUT].forEach((kind, k) => {
    const v = items[k];
    if (kind === 'i') { const b = Buffer.alloc(4); b.writeInt32LE(v); parts.push(b); }
    else if (kind === 's') parts.push(stringBytes(v));
    else if (kind === 'a') { parts.push(countBytes(v.length)); v.forEach((s) => parts.push(stringBytes(s))); }
    else { parts.push(countBytes(v.length)); v.forEach(([key, val]) => parts.push(stringBytes(key), stringBytes(val))); }
  });
  return Buffer.concat(parts);
}

// One track record: the eight fields joined by "|" (source, title, artist, cover, glow, genre, bpm, duration).
function trackRecord(t) {
  const fields = [t.src, t.title, t.artist, t.cover, t.glow || '', t.genre, t.bpm || '', t.duration || ''];
  // The loudness measured when a track is added, as "-9.30 LUFS -0.50 dBTP -8.70 dB".
  if (t.loudness) fields.push(t.loudness);
  return fields.join('|');
}

/**
 * A record file made from the host's saved defaults with some settings changed.
 * changes: { tracks: [{src,title,artist,cover,genre,duration}], theme, layout, playlistMode, rotateCover,
 * and the colours of ITEM as numbers or "#RRGGBB" }.
 */
function recordWith(defaultsFile, changes, outFile) {
  const items = parseRecord(fs.readFileSync(defaultsFile));
  for (const [name, value] of Object.entries(changes)) {
    const no = ITEM[name];
    if (!no) throw new Error('no record item for ' + name);
    const kind = LAYOUT[no - 1];
    if (name === 'tracks') items[no - 1] = value.map(trackRecord);
    else if (kind === 's') items[no - 1] = String(value);
    else items[no - 1] = typeof value === 'boolean' ? Number(value) : colorValue(value);
  }
  fs.writeFileSync(outFile, writeRecord(items));
  return outFile;
}

module.exports = { parseRecord, writeRecord, recordWith, trackRecord, colorValue, ITEM };
