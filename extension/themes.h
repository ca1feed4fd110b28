// The player's colour themes, once: the number stored in m_theme, the data-theme
// name the markup writes, the Settings page's label, and the colours the page
// puts in place when the designer picks the theme. A new theme is one row here
// and one block in the runtime stylesheet.
#pragma once

#include <cstdint>

// Written as #RRGGBB, the way the themes are designed.
struct LvxThemeBase {
    std::uint32_t background, text, panel, altText, muted, rail;
};

struct LvxTheme {
    const char16_t* name;  // data-theme
    const char16_t* label; // Settings page
    std::uint32_t accent, accent2;
    const LvxThemeBase* base;
};

inline constexpr int kLvxThemeCount = 7;

// Stored projects may hold any number; every unknown one shows and publishes as theme 0.
int LvxNormalizeTheme(int theme);
const LvxTheme& LvxThemeFor(int theme);
