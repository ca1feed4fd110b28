// Font files on this platform (FreeType underneath): the family name a file
// carries, and one character laid out as an outline path the way the
// platform's text-to-path lays out a string in a rectangle.
#pragma once
#include "platform/core/afx.h"
#include <vector>

// Point types of an outline path, with the platform's values: the low bits
// are the kind, 0x80 marks the last point of a closed figure.
enum PathPointType : BYTE {
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    PathPointTypePathTypeMask = 0x07,
    PathPointTypeDashMode = 0x10,
    PathPointTypePathMarker = 0x20,
    PathPointTypeCloseSubpath = 0x80,
};

struct LvxPathPoint {
    double x;
    double y;
};

// An outline in layout coordinates (y grows downwards), cubic curves only:
// each Bezier segment is three points after the point it starts from.
struct LvxOutlinePath {
    std::vector<LvxPathPoint> points;
    std::vector<BYTE> types;
};

// The family name of the first face in the file; empty when the file cannot
// be read as a font or names no family.
CString LvxFontFileFamilyName(const char16_t* path);

// Lays out the character ch (a code point of any plane) of the file's first
// face at em size emSize (in pixels, one unit per pixel) in the rectangle
// (0, 0, boxWidth, boxHeight), centred horizontally on its advance and
// vertically on the font's line height, and appends its outline to path.
// Quadratic curves are raised to cubic ones. Returns false when the file has
// no face with a family name; a character the font does not outline leaves
// path empty.
bool LvxAddGlyphOutline(const char16_t* path, char32_t ch, double emSize, double boxWidth, double boxHeight,
                        LvxOutlinePath& out);
