// The five fixed colour schemes; only colour fields change.
#include "extension/BrixelExtension.h"

namespace {
constexpr COLORREF Hex(std::uint32_t rrggbb) { return RGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

struct Preset {
    COLORREF background, panel, text, accent, accent2, muted, rail, railFill, railFill2;
};

const Preset kPresets[5] = {
    {Hex(0x0A0C12), Hex(0x141822), Hex(0xECF0F6), Hex(0xFF5F7E), Hex(0xBF5AF2), Hex(0xB8BFCA), Hex(0x303746),
     Hex(0x58A6FF), Hex(0x7DD3FC)},
    {Hex(0x1E1F22), Hex(0x2E3035), Hex(0xE6E6E6), Hex(0xE5E7EB), Hex(0x94A3B8), Hex(0xC8CED6), Hex(0x4A4C52),
     Hex(0xA4ACB9), Hex(0xFFC457)},
    {Hex(0xF7F8FA), Hex(0xFFFFFF), Hex(0x22272E), Hex(0x80ED99), Hex(0x56CCF2), Hex(0x747F8D), Hex(0xD6DBE2),
     Hex(0x4660FF), Hex(0x1270EE)},
    {Hex(0x121012), Hex(0x28181E), Hex(0xF8ECF0), Hex(0xFF5F7E), Hex(0xBF5AF2), Hex(0xD8C4CC), Hex(0x422C32),
     Hex(0xBC3958), Hex(0xDC143C)},
    {Hex(0xF4F8FC), Hex(0xE6EEF6), Hex(0x1C242E), Hex(0xF9C74F), Hex(0xF8961E), Hex(0x747F8D), Hex(0xCCD6E0),
     Hex(0x3EA4AB), Hex(0x14B8A6)},
};
} // namespace

void CBrixelExtension::ApplyPreset(int preset) {
    if (preset < 1 || preset > 5)
        return;
    const Preset& p = kPresets[preset - 1];
    m_backgroundColor = p.background;
    m_panelColor = p.panel;
    m_textColor = p.text;
    m_altTextColor = p.text;
    m_accentColor = p.accent;
    m_accent2Color = p.accent2;
    m_mutedColor = p.muted;
    m_railColor = p.rail;
    m_railFillColor = p.railFill;
    m_railFill2Color = p.railFill2;
}
