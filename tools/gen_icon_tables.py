#!/usr/bin/env python3
"""Generates iconfont/icon_tables_data.cpp, the built-in icon tables, from the
public name lists of the npm packages font-awesome@4.6.3 and
material-design-icons-iconfont@3.0.3 (run `npm ci` first).

Run once from the repository root and commit the output, so that the normal
build needs neither package:

    python3 tools/gen_icon_tables.py [--check]

--check regenerates into memory and fails when the committed file differs.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FA_CSS = os.path.join(ROOT, "node_modules/font-awesome/css/font-awesome.css")
MI_CODEPOINTS = os.path.join(ROOT, "node_modules/material-design-icons-iconfont/dist/fonts/codepoints")
OUT = os.path.join(ROOT, "iconfont/icon_tables_data.cpp")

# Font Awesome 4 rows kept beside the package's own names: hosts look these up
# by the names and glyphs they had in earlier 4.x releases. "genderless" shared
# the circle-thin glyph until 4.4 and keeps it here; "facebook-f" and "rupee"
# are aliases the package lists on the glyphs of "facebook" and "inr".
FA_EXTRA_ROWS = {"facebook-f": 0xF09A, "rupee": 0xF156, "genderless": 0xF1DB}

# The Glyphicons Halflings code list as the set's font orders it (runs first-last;
# 00A5 and 20BD stand twice in the font's list and do so here).
GLYPHICONS = (
    "002A 002B 20AC 2212 2601 2709 270F E001-E003 E005-E009 E010-E019 E020-E029 E030-E039 "
    "E040-E049 E050-E059 E060 E062-E069 E070-E079 E080-E089 E090-E097 E101-E109 E110-E119 "
    "E120-E129 E130-E139 E140-E146 E148 E149 E150-E159 E160-E169 E170-E179 E180-E189 "
    "E190-E195 E197-E199 E200-E206 E209 E210-E216 26FA E218 E219 F8FF E221 231B E223-E227 "
    "00A5 00A5 20BD 20BD E230-E239 E240-E249 E250-E259 E260"
)

# Icon font name -> family name under which its glyphs are addressed; searched
# in this order.
FAMILIES = [
    ("Font Awesome", "FontAwesome"),
    ("Material Icons", "Material Icons"),
    ("Drip Icons", "dripicons-v2"),
    ("Elusive Icons", "elusiveicons"),
    ("Feather", "feathericon"),
    ("Font Awesome 5 Brands", "Font Awesome 5 Brands"),
    ("Font Awesome 5 Regular", "Font Awesome 5 Free"),
    ("Font Awesome 5 Solid", "Font Awesome 5 Free Solid"),
    ("Foundation Icons", "fontcustom"),
    ("Glyphicons Halflings", "GLYPHICONS Halflings"),
    ("Ionicons", "Ionicons"),
    ("Linea Arrows", "linea-arrows-10"),
    ("Linea Basic", "linea-basic-10"),
    ("Linea Basic Elaboration", "linea-basic-elaboration-10"),
    ("Linea Ecommerce", "linea-ecommerce-10"),
    ("Linea Music", "linea-music-10"),
    ("Linea Software", "linea-software-10"),
    ("Linea Weather", "linea-weather-10"),
    ("Linearicons Free", "Linearicons-Free"),
    ("LineAwesome", "LineAwesome"),
    ("Open Iconic", "Icons iconic"),
]

# The printable keyboard characters, keyboard order: letters, digits 1..0,
# then the punctuation of the unshifted and the shifted keys.
KEYBOARD = (
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "1234567890"
    "`-=[]\\;',./"
    "~!@#$%^&*()_+{}|:\"<>?"
)


def font_awesome_rows():
    """One row per glyph of the stylesheet, under the glyph's main name (the
    last class of its rule; the earlier ones are aliases), plus the extra rows;
    sorted by name."""
    css = open(FA_CSS, encoding="utf-8").read()
    rules = re.findall(r'((?:\.fa-[a-z0-9-]+:before,?\s*)+)\{\s*content:\s*"\\([0-9a-f]+)";\s*\}', css)
    rows = {}
    class_names = 0
    for selector, code in rules:
        names = re.findall(r"\.fa-([a-z0-9-]+):before", selector)
        class_names += len(names)
        rows[names[-1]] = int(code, 16)
    assert class_names == 730 and len(rules) == 634, (class_names, len(rules))
    rows.update(FA_EXTRA_ROWS)
    return sorted(rows.items())


def material_rows():
    rows = []
    for line in open(MI_CODEPOINTS, encoding="utf-8"):
        if line.strip():
            name, code = line.split()
            rows.append((name.replace("_", " ").lower(), int(code, 16)))
    assert len(rows) == 932, len(rows)
    return sorted(rows)


def glyphicons_codes():
    codes = []
    for run in GLYPHICONS.split():
        first, _, last = run.partition("-")
        codes.extend(range(int(first, 16), int(last or first, 16) + 1))
    return codes


def check_tables(fa, mi, gl):
    assert len(fa) == 636 and len({c for _, c in fa}) == 633
    assert all(0xF000 <= c <= 0xF2B4 for _, c in fa)
    assert fa[0] == ("500px", 0xF26E) and fa[1] == ("adjust", 0xF042) and fa[-1] == ("youtube-square", 0xF166)
    d = dict(fa)
    for name, code in [("play", 0xF04B), ("pause", 0xF04C), ("step-backward", 0xF048), ("step-forward", 0xF051),
                       ("home", 0xF015), ("font-awesome", 0xF2B4), ("circle-thin", 0xF1DB), ("genderless", 0xF1DB),
                       ("facebook", 0xF09A), ("facebook-f", 0xF09A), ("inr", 0xF156), ("rupee", 0xF156)]:
        assert d[name] == code, name
    assert len(mi) == 932 and len({c for _, c in mi}) == 932
    assert all(0xE000 <= c <= 0xEB4C for _, c in mi)
    assert mi[0] == ("3d rotation", 0xE84D) and mi[-1] == ("zoom out map", 0xE56B)
    m = dict(mi)
    for name, code in [("home", 0xE88A), ("play arrow", 0xE037), ("pause", 0xE034), ("skip next", 0xE044),
                       ("skip previous", 0xE045)]:
        assert m[name] == code, name
    assert len(gl) == 260
    assert len(FAMILIES) == 21 and len(KEYBOARD) == 94 and len(set(KEYBOARD)) == 94


def cstr(text):
    out = []
    for ch in text:
        if ch in "\\\"":
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            out.append("\\u%04X" % ord(ch))
    return 'u"' + "".join(out) + '"'


def render():
    fa, mi, gl = font_awesome_rows(), material_rows(), glyphicons_codes()
    check_tables(fa, mi, gl)
    lines = [
        "// Generated by tools/gen_icon_tables.py from font-awesome@4.6.3 and",
        "// material-design-icons-iconfont@3.0.3; edit the script, not this file.",
        '#include "iconfont/icon_tables.h"',
        "",
        "const LvxIconRow kFontAwesomeIcons[] = {",
    ]
    lines += ["    {%s, 0x%04X}," % (cstr(n), c) for n, c in fa]
    lines += ["};", "const int kFontAwesomeIconCount = int(sizeof kFontAwesomeIcons / sizeof kFontAwesomeIcons[0]);", ""]
    lines += ["const LvxIconRow kMaterialIcons[] = {"]
    lines += ["    {%s, 0x%04X}," % (cstr(n), c) for n, c in mi]
    lines += ["};", "const int kMaterialIconCount = int(sizeof kMaterialIcons / sizeof kMaterialIcons[0]);", ""]
    lines += ["const char16_t kGlyphiconsCodes[] = {"]
    for i in range(0, len(gl), 10):
        lines.append("    " + " ".join("0x%04X," % c for c in gl[i:i + 10]))
    lines += ["};", "const int kGlyphiconsCodeCount = int(sizeof kGlyphiconsCodes / sizeof kGlyphiconsCodes[0]);", ""]
    lines += ["const LvxFamilyRow kIconFamilies[] = {"]
    lines += ["    {%s, %s}," % (cstr(a), cstr(b)) for a, b in FAMILIES]
    lines += ["};", "const int kIconFamilyCount = int(sizeof kIconFamilies / sizeof kIconFamilies[0]);", ""]
    lines += ["const char16_t kKeyboardChars[] = %s;" % cstr(KEYBOARD),
              "const int kKeyboardCharCount = int(sizeof kKeyboardChars / sizeof kKeyboardChars[0]) - 1;", ""]
    return "\n".join(lines)


def main():
    missing = [p for p in (FA_CSS, MI_CODEPOINTS) if not os.path.isfile(p)]
    if missing:
        print("not installed (run npm ci): " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)  # the test runner's "skipped"
    text = render()
    if "--check" in sys.argv:
        if open(OUT, encoding="utf-8").read() != text:
            sys.exit("iconfont/icon_tables_data.cpp is out of date: run tools/gen_icon_tables.py")
        return
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
