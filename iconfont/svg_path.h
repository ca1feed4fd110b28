// The steps of the SVG conversion after the outline is laid out, apart so
// that their rules can be checked on hand-made paths.
#pragma once
#include "platform/font/font_file.h"

// Rounds the points to integers, moves them by the smallest x and y (each at
// most 1000) and centres them in 1024 x 1024 unless they are 1024 or more wide.
void LvxNormalizeOutline(std::vector<LvxPathPoint>& points);
// Writes points and types as path data ("M", "L", "C", "Z", "%d" numbers).
CString LvxWriteSvgPath(const std::vector<LvxPathPoint>& points, const std::vector<BYTE>& types);
