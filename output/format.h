// Small text forms shared by every page-output builder: colours, font sizes,
// the glow opacity, theme names and the artwork sizes derived from one cover size.
#pragma once
#include "platform/core/afx.h"

// "#RRGGBB" of a 0x00BBGGRR colour.
CString ColorToHex(COLORREF color);
// "rgba(r,g,b,a)" with alpha / 255 to two decimals, rounded; alpha is not clamped.
CString ColorToRgba(COLORREF color, int alpha);
// CSS pixel size (no unit) for a font point size.
CString FontSizeToPixels(int points);
// The ambient glow opacity as "0.74": clamped to 0..255, hundredths truncated.
CString GlowOpacityText(int opacity);
// data-theme name of a theme number; unknown numbers give "aurora".
CString GetThemeName(int theme);

// The four artwork sizes (CSS pixels) that the stylesheets derive from one
// cover size setting.
struct LvxArtSizes {
    int art;
    int cover;
    int compactArt;
    int compactCover;
};
LvxArtSizes ArtSizesFor(int coverSize);
