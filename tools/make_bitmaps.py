#!/usr/bin/env python3
"""Draws the module's two pictures, a gold note on a dark disc, as BMP files:
resources/toolbar.bmp (16 x 16, 24 bits) and resources/logo.bmp (32 x 32,
256 colours). Light grey #C0C0C0 is the transparent colour of both."""
import math
import os
import struct
import sys

GREY = (0xC0, 0xC0, 0xC0)
DISC = (0x11, 0x14, 0x1D)
GROOVE = (0x2A, 0x2F, 0x3C)
GOLD = (0xF9, 0xC7, 0x4F)
AMBER = (0xF8, 0x96, 0x1E)


def coverage(size, inside, samples=4):
    """Fraction of each pixel that a shape covers, by supersampling."""
    out = [[0.0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            hit = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / size
                    v = (y + (sy + 0.5) / samples) / size
                    hit += inside(u, v)
            out[y][x] = hit / (samples * samples)
    return out


def mix(a, b, t):
    return tuple(round(a[i] * (1 - t) + b[i] * t) for i in range(3))


def in_disc(u, v):
    return (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.48 ** 2


def in_groove(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    return 0.36 <= r <= 0.40


def in_note(u, v):
    # Two heads joined by a beam, stems on the right of each head.
    def head(cx, cy):
        dx, dy = (u - cx) / 0.085, (v - cy) / 0.065
        c, s = math.cos(-0.45), math.sin(-0.45)
        return (dx * c - dy * s) ** 2 + (dx * s + dy * c) ** 2 <= 1
    if head(0.38, 0.66) or head(0.62, 0.60):
        return True
    if 0.445 <= u <= 0.49 and 0.30 <= v <= 0.66:
        return True
    if 0.685 <= u <= 0.73 and 0.24 <= v <= 0.60:
        return True
    # The beam rises from left to right.
    top = 0.30 - (u - 0.445) * 0.21
    return 0.445 <= u <= 0.73 and top - 0.001 <= v <= top + 0.085


def render(size):
    disc = coverage(size, in_disc)
    groove = coverage(size, in_groove)
    note = coverage(size, in_note)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            if disc[y][x] < 0.5:
                row.append(GREY)
                continue
            c = mix(DISC, GROOVE, groove[y][x])
            gold = mix(GOLD, AMBER, y / (size - 1))
            c = mix(c, gold, note[y][x])
            row.append(c)
        pixels.append(row)
    return pixels


def bmp24(pixels):
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) & ~3
    data = b""
    for row in reversed(pixels):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    return head + info + data


def bmp8(pixels):
    h, w = len(pixels), len(pixels[0])
    palette = []
    index = {}
    for row in pixels:
        for c in row:
            if c not in index:
                index[c] = len(palette)
                palette.append(c)
    if len(palette) > 256:
        sys.exit("too many colours for a 256-colour bitmap")
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette) + b"\0\0\0\0" * (256 - len(palette))
    stride = (w + 3) & ~3
    data = b""
    for row in reversed(pixels):
        line = bytes(index[c] for c in row)
        data += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    off = 14 + 40 + len(pal)
    head = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    return head + info + pal + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    with open(os.path.join(out, "toolbar.bmp"), "wb") as f:
        f.write(bmp24(render(16)))
    with open(os.path.join(out, "logo.bmp"), "wb") as f:
        f.write(bmp8(render(32)))


if __name__ == "__main__":
    main()
