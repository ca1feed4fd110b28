// Reading icon map entries ("name|glyph"), shared by the glyph lookup and the
// SVG conversion.
#pragma once
#include "platform/core/afx.h"

// Splits an entry at its first and second "|": the name before the first, the
// glyph part between them. False (and the whole entry as name) when there is
// no "|".
bool LvxSplitEntry(const CString& entry, CString& name, CString& glyph);
// The glyph a glyph part stands for: the character itself when it is exactly
// one character long, else the hexadecimal number it starts with, truncated
// to one UTF-16 unit.
char16_t LvxGlyphOfEntryPart(const CString& glyph);
