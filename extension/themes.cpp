// The theme table; the default settings are theme 0's colours.
#include "extension/themes.h"

namespace {
// Values follow the member order of LvxThemeBase: background, text, panel, altText, muted, rail.
const LvxThemeBase kDark = {0x0A0D14, 0xFFFFFF, 0x11141D, 0xB8BFCA, 0xB8BFCA, 0x3A4250};
const LvxThemeBase kLight = {0xFFFFFF, 0x1D1D1F, 0xF2F2F7, 0x3C3C43, 0x6E6E73, 0xD1D1D6};

// The row index is the number stored in m_theme, so new rows go at the end; reordering would
// recolour saved projects.
const LvxTheme kThemes[kLvxThemeCount] = {
    {u"aurora", u"Gold", 0xF9C74F, 0xF8961E, &kDark},   {u"sunset", u"Berry", 0xFF5F7E, 0xBF5AF2, &kDark},
    {u"mono", u"Mono", 0xE5E7EB, 0x94A3B8, &kDark},     {u"neon", u"Mint", 0x80ED99, 0x56CCF2, &kDark},
    {u"cobalt", u"Cobalt", 0x5B8CFF, 0x22D3EE, &kDark}, {u"apple", u"Apple", 0x0A84FF, 0x64D2FF, &kLight},
    {u"iris", u"Iris", 0xA78BFA, 0x6366F1, &kDark},
};
} // namespace

int LvxNormalizeTheme(int theme) {
    return theme >= 0 && theme < kLvxThemeCount ? theme : 0;
}

// Normalizing first keeps the index inside the table: 7 or -1 yields row 0.
const LvxTheme& LvxThemeFor(int theme) {
    return kThemes[LvxNormalizeTheme(theme)];
}
