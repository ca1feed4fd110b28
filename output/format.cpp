// Text forms of colours and sizes; the markup, both stylesheets and the tests
// all reach them here so that a value is written the same way everywhere.
#include "output/format.h"
#include "extension/BrixelExtension.h"
#include "extension/themes.h"
#include <algorithm>

CString ColorToHex(COLORREF color) {
    CString s;
    s.Format(u"#%02X%02X%02X", unsigned(GetRValue(color)), unsigned(GetGValue(color)),
             unsigned(GetBValue(color)));
    return s;
}

CString ColorToRgba(COLORREF color, int alpha) {
    // Single precision on purpose: it decides the rounding of the printed alpha.
    const float a = float(alpha) / 255.0f;
    CString s;
    s.Format(u"rgba(%d,%d,%d,%0.2f)", int(GetRValue(color)), int(GetGValue(color)), int(GetBValue(color)),
             double(a));
    return s;
}

CString FontSizeToPixels(int points) {
    struct Range {
        int upTo;
        const char16_t* px;
    };
    static const Range kRanges[] = {
        {6, u"8"},   {7, u"9.3"}, {8, u"11"},  {9, u"12"},  {10, u"13"}, {11, u"15"},
        {12, u"16"}, {14, u"19"}, {16, u"21"}, {18, u"24"}, {20, u"27"}, {22, u"29"},
        {24, u"32"}, {26, u"35"}, {28, u"37"}, {36, u"48"}, {48, u"64"}, {72, u"96"},
    };
    for (const Range& r : kRanges)
        if (points <= r.upTo)
            return r.px;
    // Sizes beyond the list fall back to the Settings page's ordinary size.
    return u"12";
}

CString GlowOpacityText(int opacity) {
    const int g = std::clamp(opacity, 0, 255);
    CString s;
    s.Format(u"%d.%02d", g / 255, (g * 100 / 255) % 100);
    return s;
}

CString GetThemeName(int theme) {
    return LvxThemeFor(theme).name;
}

LvxArtSizes ArtSizesFor(int coverSize) {
    LvxArtSizes s;
    s.art = CBrixelExtension::NormalizeCoverSize(coverSize);
    s.cover = std::max(32, (s.art * 69 + 50) / 100);
    s.compactArt = LvxCompactArtSize(s.art);
    s.compactCover = std::max(28, (s.cover * 79 + 50) / 100);
    return s;
}
