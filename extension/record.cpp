// The settings record in the host's project file: a version and 69 items in a
// fixed order, with no tags or framing, so storing and loading mirror each other.
#include "extension/BrixelExtension.h"

namespace {
// One item list serves both directions, so the two can never drift apart.
template <class Int, class Str, class Tracks, class Map, class After>
void Items(CBrixelExtension& o, Int i, Str s, Tracks tracks, Map map, After after) {
    int version = 100;
    i(version);
    i(o.m_id);
    s(o.m_fontName);
    i(o.m_fontSize);
    i(o.m_backgroundColor);
    i(o.m_textColor);
    i(o.m_panelColor);
    i(o.m_altTextColor);
    i(o.m_styleIndex);
    i(o.m_borderRadius);
    i(o.m_glassOpacity);
    i(o.m_coverSize);
    after(12);
    i(o.m_padding);
    i(o.m_iconSize);
    i(o.m_iconSpacing);
    i(o.m_gapSize);
    i(o.m_gapSmall);
    i(o.m_railColor);
    i(o.m_railFillColor);
    i(o.m_railFill2Color);
    i(o.m_railThickness);
    i(o.m_knobSize);
    s(o.m_iconFontName);
    s(o.m_playIcon);
    s(o.m_pauseIcon);
    s(o.m_prevIcon);
    s(o.m_nextIcon);
    i(o.m_fillColor);
    i(o.m_shadowX);
    i(o.m_shadowY);
    i(o.m_shadowBlur);
    i(o.m_shadowAlpha);
    tracks(o.m_tracks);
    i(o.m_displayMode);
    i(o.m_stackSetting);
    i(o.m_layout);
    i(o.m_theme);
    i(o.m_showPlay);
    i(o.m_showProgress);
    i(o.m_showCurrent);
    i(o.m_showDuration);
    i(o.m_showArtwork);
    i(o.m_showEqualizer);
    i(o.m_showVolume);
    i(o.m_showSearch);
    i(o.m_stackWidth);
    i(o.m_showTitle);
    i(o.m_showArtist);
    i(o.m_showRepeat);
    i(o.m_showPrevious);
    i(o.m_showNext);
    i(o.m_showShuffle);
    i(o.m_showMini);
    i(o.m_showPlaylist);
    i(o.m_playlistMode);
    s(o.m_labelReady);
    s(o.m_labelLive);
    s(o.m_labelEmpty);
    s(o.m_labelPlaylist);
    s(o.m_labelVolume);
    s(o.m_labelGlow);
    s(o.m_labelAria);
    s(o.m_labelSearch);
    s(o.m_labelMini);
    i(o.m_accentColor);
    i(o.m_accent2Color);
    i(o.m_mutedColor);
    i(o.m_glowOpacity);
    after(68);
    i(o.m_rotateCover);
    map(o.m_breakpointData);
}
} // namespace

void CBrixelExtension::Serialize(CArchive& ar) {
    auto strings = [&](CString& v) {
        if (ar.IsStoring())
            ar << v;
        else
            ar >> v;
    };
    auto tracks = [&](CStringArray& a) { a.Serialize(ar); };
    auto map = [&](CMapStringToString& m) { m.Serialize(ar); };
    if (ar.IsStoring()) {
        auto ints = [&](auto& v) { ar << int(v); };
        Items(*this, ints, strings, tracks, map, [](int) {});
    } else {
        // Colours are read through an int so that their stored bits stay as they are.
        auto ints = [&](auto& v) {
            int x;
            ar >> x;
            v = static_cast<std::remove_reference_t<decltype(v)>>(x);
        };
        // The only two corrections on load; everything else stays as stored.
        auto after = [&](int item) {
            if (item == 12)
                m_coverSize = NormalizeCoverSize(m_coverSize);
            else if (item == 68)
                m_glowOpacity = m_glowOpacity < 0 ? 0 : m_glowOpacity > 255 ? 255 : m_glowOpacity;
        };
        Items(*this, ints, strings, tracks, map, after);
    }
}
