// The five fixed colour schemes; only colour fields change.
#include "extension/BrixelExtension.h"

namespace {

// Written as #RRGGBB, the way the schemes are designed; converted on assignment.
struct Preset {
    // The rows below are filled by position and all members share one type, so reordering these
    // names without the rows would swap colours with no compile error.
    std::uint32_t background, panel, text, accent, accent2, muted, rail, railFill, railFill2;
};

const Preset kPresets[5] = {
    {0x0A0C12, 0x141822, 0xECF0F6, 0xFF5F7E, 0xBF5AF2, 0xB8BFCA, 0x303746, 0x58A6FF, 0x7DD3FC},
    {0x1E1F22, 0x2E3035, 0xE6E6E6, 0xE5E7EB, 0x94A3B8, 0xC8CED6, 0x4A4C52, 0xA4ACB9, 0xFFC457},
    {0xF7F8FA, 0xFFFFFF, 0x22272E, 0x80ED99, 0x56CCF2, 0x747F8D, 0xD6DBE2, 0x4660FF, 0x1270EE},
    {0x121012, 0x28181E, 0xF8ECF0, 0xFF5F7E, 0xBF5AF2, 0xD8C4CC, 0x422C32, 0xBC3958, 0xDC143C},
    {0xF4F8FC, 0xE6EEF6, 0x1C242E, 0xF9C74F, 0xF8961E, 0x747F8D, 0xCCD6E0, 0x3EA4AB, 0x14B8A6},
};
} // namespace

void CBrixelExtension::ApplyPreset(int preset) {
    // Presets count from 1 and rows from 0, so preset 5 reads kPresets[4]; any number outside 1 to
    // 5 leaves the current colours alone.
    if (preset < 1 || preset > 5)
        return;
    const Preset& p = kPresets[preset - 1];
    // A COLORREF holds red in its lowest byte, the reverse of #RRGGBB, so a direct assignment
    // would exchange red and blue.
    m_backgroundColor = LvxColorFromHex(p.background);
    m_panelColor = LvxColorFromHex(p.panel);
    m_textColor = LvxColorFromHex(p.text);
    // The schemes have no separate alternate text colour; it repeats the text colour.
    m_altTextColor = LvxColorFromHex(p.text);
    m_accentColor = LvxColorFromHex(p.accent);
    m_accent2Color = LvxColorFromHex(p.accent2);
    m_mutedColor = LvxColorFromHex(p.muted);
    m_railColor = LvxColorFromHex(p.rail);
    m_railFillColor = LvxColorFromHex(p.railFill);
    m_railFill2Color = LvxColorFromHex(p.railFill2);
}
