#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets into OUT/<target>/.

Usage: make_seeds.py OUT

Seeds are built here rather than committed as binaries so that they follow the
record layout and the targets' input formats (see fuzz_input.h) in plain text.
The icon map reader's committed seeds (tests/fuzz/corpus) are copied as well.
"""
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- project records -------------------------------------------------------
def i32(v):
    return struct.pack("<i", v)


def count(n):
    if n < 0xFFFF:
        return struct.pack("<H", n)
    return struct.pack("<HI", 0xFFFF, n)


def wide(s):
    """A string in the archive's UTF-16 form, with every length width."""
    units = s.encode("utf-16-le", "surrogatepass")
    n = len(units) // 2
    head = b"\xff" + struct.pack("<H", 0xFFFE)
    if n < 0xFF:
        head += bytes([n])
    elif n < 0xFFFE:
        head += b"\xff" + struct.pack("<H", n)
    else:
        head += b"\xff" + struct.pack("<HI", 0xFFFF, n)
    return head + units


def narrow(s):
    data = s.encode("cp1252")
    n = len(data)
    if n < 0xFF:
        return bytes([n]) + data
    return b"\xff" + struct.pack("<H", n) + data


# The record's item kinds in stored order: i integer, s string, t track list,
# m breakpoint map.
LAYOUT = "ii" "s" + "i" * 19 + "s" * 5 + "i" * 5 + "t" + "i" * 22 + "s" * 9 + "i" * 5 + "m"
assert len(LAYOUT) == 70

TRACK = "https://x.test/a.mp3|Title|Artist|cover.jpg|rgba(1,2,3,.4), rgba(5,6,7,.8)|Rock|120|3:18"


def record(string=wide, tracks=(TRACK,), bps=(("-1", "15|16|12|8|40|84"),), cover=84, glow=200, ints=None):
    out = b""
    ints = iter(ints or [100, 7, 15, 0x141414, 0xFFFFFF, 0x202020, 0xAAAAAA, 0, 24, 62, cover] + [10] * 200)
    strings = iter(["Inter", "FontAwesome", "play", "pause", "prev", "next"] + ["Label"] * 20)
    for kind, n in zip(LAYOUT, range(1, 71)):
        if kind == "i":
            out += i32(glow if n == 68 else next(ints))
        elif kind == "s":
            out += string(next(strings))
        elif kind == "t":
            out += count(len(tracks)) + b"".join(string(t) for t in tracks)
        else:
            out += count(len(bps)) + b"".join(string(k) + string(v) for k, v in bps)
    return out


def record_seeds():
    full = record()
    return {
        "default": full,
        "narrow": record(string=narrow),
        "no_tracks": record(tracks=()),
        "many_tracks": record(tracks=[TRACK] * 40, bps=[(str(b), "1|2|3|4|5|6") for b in range(-1, 6)]),
        "long_string": record(tracks=("x" * 300, "y" * 1000)),
        "corrections": record(cover=600, glow=-7),
        "extremes": record(
            ints=[0x7FFFFFFF, -0x80000000] * 100,
            glow=0x7FFFFFFF,
            bps=(("-1", "2147483647|-2147483648|2147483647|-1|2147483647|2147483647"), ("2147483647", "0|0|0|0|0|0")),
        ),
        "cut": full[: len(full) // 2],
        "huge_count": full[:120] + b"\xff\xff\xff\xff\xff\xff",
    }


# --- track records and publishing: FuzzInput's format -------------------------
def texts(items):
    return bytes([len(items)]) + b"".join(t + b"\n" for t in items)


def track_seeds():
    lone = b"\xff\x00\xd8"  # one raw UTF-16 unit: a lone high surrogate
    return {
        "plain": b"\x07" + texts([TRACK.encode()]) + texts([b"Ready"]) + b"shared/\n" + b"new.mp3\n",
        "hostile": b"\x3f"
        + texts([b'<b>"T"</b>|A & B|&amp;|c.jpg', b"", b"a|b", lone + b"|\x01\x1f|x"])
        + texts([b"</div><script>", b'" onload="x', b"&#39;&lt;", b"|||", lone])
        + b'"><\n'
        + b"a|b\n",
        "nine_fields": b"\x05" + texts([b"1|2|3|4|5|6|7|8|9", b"s|t"]) + texts([]) + b"\n" + b"n\n",
    }


def publish_seeds():
    return {
        "plain": b"\x03"
        + texts([b"mp3|media", b"jpg|images", b"js|js", b"css|css"])
        + texts([b"@Sa.mp3", b"@Sb.JPG", b"@Sd.Mp3", b"noext"]),
        "escapes": b"\x02"
        + texts([b"mp3|../../up", b"jpg|@O", b"js|/abs/js", b"css|..", b"JS|@T"])
        + texts([b"@Sa.mp3", b"../src/x.js", b"@Sc.css"]),
        "case": b"\x01"
        + texts([b"MP3|Media", b"mp3|MEDIA", b"jpg|a/b/../../..", b"jpg|a\\..\\.."])
        + texts([b"@Sa.mp3", b"@Sb.JPG", b"..", b"@S"]),
        "empty": b"\x00" + texts([b"|", b"", b"mp3"]) + texts([b"", b"@S.", b"/"]),
    }


# --- host project files ----------------------------------------------------
def project(players, breakpoint=-1, version=1):
    out = b"LVXP" + i32(version) + i32(breakpoint) + count(len(players))
    for pid, bounds, rec in players:
        out += wide(pid) + b"".join(i32(v) for v in bounds) + struct.pack("<I", len(rec)) + rec
    return out


def project_seeds():
    one = record()
    return {
        "empty": project([]),
        "two": project([("lumivox1", (0, 0, 900, 160), one), ("lumivox2", (-5, 7, 0, 0), b"")], breakpoint=768),
        "duplicate": project([("a", (0, 0, 1, 1), b""), ("a", (0, 0, 1, 1), b"")]),
        "newer": project([], version=2),
        "truncated": project([("p", (0, 0, 1, 1), one)])[:-20],
        "trailing": project([]) + b"\0\0",
    }


# --- icon map files ----------------------------------------------------------
def map_file_seeds():
    """Map files as bytes (mode byte 0): UTF-8 with and without a byte order
    mark, codes beyond U+FFFF, and code-page text that only looks like UTF-8."""
    icons = '{"icons":{"f0001":{"name":"Caf\u00e9 \u2615"},"f01c9":{"name":"\U0001F3B5"},"e84d":{"name":"3d"}}}'
    utf8 = icons.encode("utf-8")
    return {
        "map_utf8": b"\x00" + utf8,
        "map_utf8_bom": b"\x00\xef\xbb\xbf" + utf8,
        "map_cp1252": b"\x00" + icons.replace("\U0001F3B5", "x").replace("\u2615", "\u20ac").encode("cp1252"),
        "map_bom_cp1252": b"\x00\xef\xbb\xbf" + '{"icons":{"0041":{"n":"caf\u00e9"}}}'.encode("cp1252"),
        "map_almost_utf8": b"\x00" + b'{"a":"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82"}',
    }


# --- the file server's request heads: six bytes of file size and port first --
def server_seeds():
    pre = struct.pack("<IH", 10, 8080)
    host = b"Host: 127.0.0.1:8080\r\n"
    return {
        "get": pre + b"GET / HTTP/1.1\r\n" + host + b"\r\n",
        "range": pre + b"GET /a.wav HTTP/1.1\r\n" + host + b"Range: bytes=2-4\r\nIf-Range: \"x\"\r\n\r\n",
        "suffix": pre + b"GET /a.wav HTTP/1.1\r\n" + host + b"Range: bytes=-99999999999999999999\r\n\r\n",
        "coding": pre + b"GET /x.js?v=1 HTTP/1.1\r\n" + host
        + b"Accept-Encoding: gzip;q=0.5, br;q=1.0, *;q=0\r\nIf-None-Match: W/\"a\", \"b\"\r\n\r\n",
        "absolute": pre + b"HEAD http://[::1]:8080/a%20b/ HTTP/1.0\n\n",
        "bare_lf": pre + b"GET /%2e%2e/x HTTP/1.1\nhost: localhost:8080\nX: \x80\xff\t\n\n",
        "bad": pre + b"GET  / HTTP/2.0\r\nHost : x\r\n folded\r\n\r\n",
        # Requests the fuzzer's site in memory answers each in its own way.
        "site": pre + b"".join(b"GET " + path + b" HTTP/1.1\r\n" + host + fields + b"\r\n" for path, fields in (
            (b"/audio?v=1", b""),
            (b"/audio/", b"If-None-Match: *\r\n"),
            (b"/notes.txt", b"Accept-Encoding: br\r\n"),
            (b"/js/lumivox.min.js", b"Accept-Encoding: gzip\r\nIf-Modified-Since: Wed, 15 Nov 2023 00:00:00 GMT\r\n"),
            (b"/a.wav", b"Range: bytes=20-\r\n"),
            (b"/a%20b.wav", b"If-Modified-Since: Fri, 15 Jan 2027 08:00:00 GMT\r\n"),
            (b"/leak.txt", b""), (b"/pipe.wav", b""), (b"/gone.html", b""), (b"/out/x", b""), (b"/missing", b""),
        )) + b"HEAD / HTTP/1.0\r\nConnection: keep-alive\r\n\r\nPOST / HTTP/1.1\r\n" + host + b"\r\n",
    }


# --- cover pictures ------------------------------------------------------------
def png(width, height, rgb_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def cover_seeds():
    two = [[224, 64, 32] * 3 + [16, 64, 192] * 2 for _ in range(4)]
    flat = [[48, 160, 96] * 2 for _ in range(2)]
    gif = (b"GIF89a\x02\x00\x02\x00\x80\x00\x00\xe0\x40\x20\x10\x40\xc0,\x00\x00\x00\x00\x02\x00\x02\x00"
           b"\x00\x02\x02\x44\x54\x00;")
    # A JPEG's markers up to its frame header, which claims a huge picture.
    jpeg = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xc0\x00\x11\x08\x27\x10\x27\x10"
    return {"two_colours.png": png(5, 4, two), "flat.png": png(2, 2, flat), "two.gif": gif, "huge.jpg": jpeg,
            "huge.png": png(5, 4, two)[:16] + struct.pack(">II", 60000, 60000) + png(5, 4, two)[24:]}


# --- audio for the loudness analysis -----------------------------------------
def wav(channels, rate, bits, frames, claimed=None):
    """A PCM WAV of a square wave; claimed overrides the data size in its header."""
    import math
    width = bits // 8
    peak = (1 << (bits - 1)) - 1
    body = b""
    for i in range(frames):
        v = int(peak * 0.3 * (1 if (i // 50) % 2 else -1) * math.cos(i / 9.0))
        body += v.to_bytes(width, "little", signed=True) * channels
    size = len(body) if claimed is None else claimed
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * width, channels * width, bits)
    return (b"RIFF" + struct.pack("<I", 36 + size) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", size) + body)


def loudness_seeds():
    stereo = wav(2, 8000, 16, 8000)
    return {"stereo.wav": stereo, "mono24.wav": wav(1, 8000, 24, 6000), "six.wav": wav(6, 8000, 16, 4000),
            "cut.wav": stereo[:len(stereo) // 3], "claims_more.wav": wav(2, 8000, 16, 2000, 0x7FFFFFF0),
            "no_rate.wav": wav(2, 0, 16, 100), "many_channels.wav": wav(40, 8000, 16, 50),
            "playlist.m3u8": b"#EXTM3U\n#EXTINF:1,\n/etc/passwd\n"}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    # The preview target takes six bytes of bounds before the record.
    bounds = {"wide": b"\x00\x00\x00\x00\xa0\x23", "small": b"\x10\x00\x10\x00\x60\x10",
              "inverted": b"\xff\xff\x00\x80\x00\x00"}
    preview = {b + "_" + r: bounds[b] + data for b in bounds for r, data in record_seeds().items()
               if r in ("default", "extremes", "cut", "no_tracks")}
    for target, seeds in (
        ("fuzz_record", record_seeds()),
        ("fuzz_preview", preview),
        ("fuzz_tracks", track_seeds()),
        ("fuzz_publish", publish_seeds()),
        ("fuzz_project", project_seeds()),
        ("fuzz_server", server_seeds()),
        ("fuzz_covers", cover_seeds()),
        ("fuzz_loudness", loudness_seeds()),
    ):
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    json_seeds = os.path.join(HERE, "corpus")
    folder = os.path.join(out, "fuzz_json")
    os.makedirs(folder, exist_ok=True)
    if os.path.isdir(json_seeds):
        for name in os.listdir(json_seeds):
            shutil.copy(os.path.join(json_seeds, name), folder)
    for name, data in map_file_seeds().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
