#!/usr/bin/env python3
"""Writes a small icon font with glyphs beyond U+FFFF for the icon font tests.

Usage: make_test_font.py OUT.ttf

Exits 77 when fontTools is missing, so that the caller can skip. The font
(1000 units per em, family "Lumivox Test Icons") holds:
  U+F0001  a rectangle 500 x 700 units: one figure of four lines
  U+F0002  a bar 1500 units wide: wider than the 1024 box once scaled
  U+F0003  a bar 1400 units tall: taller than the 1024 box once scaled
  U+0001   a triangle, where U+F0001 cut to 16 bits would land
  U+E001   a triangle in the private use area of the first plane
"""
import sys

try:
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
except ImportError:
    sys.exit(77)


def polygon(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()
    return pen.glyph()


def main(out):
    glyphs = {
        ".notdef": polygon([(50, 0), (50, 700), (450, 700), (450, 0)]),
        "rect": polygon([(100, 0), (100, 700), (600, 700), (600, 0)]),
        "wide": polygon([(0, 100), (0, 300), (1500, 300), (1500, 100)]),
        "tall": polygon([(200, -300), (200, 1100), (400, 1100), (400, -300)]),
        "triangle": polygon([(100, 0), (350, 700), (600, 0)]),
    }
    order = list(glyphs)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0xF0001: "rect", 0xF0002: "wide", 0xF0003: "tall", 0x0001: "triangle",
                          0xE001: "triangle"})
    fb.setupGlyf(glyphs)
    advance = {"wide": 1600, "tall": 600}
    fb.setupHorizontalMetrics({g: (advance.get(g, 700), 0) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Lumivox Test Icons", "styleName": "Regular"})
    fb.setupOS2(usWinAscent=800, usWinDescent=200, sTypoAscender=800, sTypoDescender=-200)
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
