// The 140 named colours of the colour popup, in grid order (entry i is row
// i / 14, column i % 14); the names are the cells' tooltips.
#pragma once
#include "platform/core/afx.h"

struct LvxNamedColor {
    COLORREF color;
    const char16_t* name;
};
constexpr int kLvxColorCount = 140;
extern const LvxNamedColor kLvxColors[kLvxColorCount];
