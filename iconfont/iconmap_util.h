// Reading icon map entries ("name|glyph"), shared by the glyph lookup and the
// SVG conversion.
#pragma once
#include "platform/core/afx.h"
#include <cstdint>

// Splits an entry at its first and second "|": the name before the first, the
// glyph part between them. False (and the whole entry as name) when there is
// no "|".
bool LvxSplitEntry(const CString& entry, CString& name, CString& glyph);
// The glyph a glyph part stands for: the character itself when it is exactly
// one character long (one UTF-16 unit or one surrogate pair), else the
// hexadecimal number it starts with: a code point from U+10000 to U+10FFFF
// as its surrogate pair, any other value truncated to one UTF-16 unit.
CString LvxGlyphOfEntryPart(const CString& glyph);
// The code point a glyph stands for: its surrogate pair joined, else its
// first unit; 0 for an empty glyph.
std::uint32_t LvxCodePointOfGlyph(const CString& glyph);
