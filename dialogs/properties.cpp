// The property sheet: the settings go into the pages as copies and come back
// only when the sheet is accepted, with the three clamps, after which the
// sizes are stored for the current breakpoint.
#include "dialogs/settings_page.h"
#include "dialogs/tracks_page.h"
#include "extension/BrixelExtension.h"
#include <algorithm>

namespace {
// The fields that travel through the Settings page, named once for both
// directions so that the copy in and the copy back cannot drift apart.
template <class A, class B> void ForEachCarried(A& a, B& b, auto&& move) {
    // The lambda receives the field of a first and that of b second, so the first object passed is
    // the destination in both calls in Properties. A new setting needs a line here and a member of
    // the same name in both classes. Without the line it compiles, but the page keeps its own
    // default and an edit never reaches the object.
    move(a.m_backgroundColor, b.m_backgroundColor);
    move(a.m_textColor, b.m_textColor);
    move(a.m_panelColor, b.m_panelColor);
    move(a.m_altTextColor, b.m_altTextColor);
    move(a.m_accentColor, b.m_accentColor);
    move(a.m_accent2Color, b.m_accent2Color);
    move(a.m_mutedColor, b.m_mutedColor);
    move(a.m_glowOpacity, b.m_glowOpacity);
    move(a.m_styleIndex, b.m_styleIndex);
    move(a.m_borderRadius, b.m_borderRadius);
    move(a.m_coverSize, b.m_coverSize);
    move(a.m_fontName, b.m_fontName);
    move(a.m_fontSize, b.m_fontSize);
    move(a.m_iconSize, b.m_iconSize);
    move(a.m_iconSpacing, b.m_iconSpacing);
    move(a.m_padding, b.m_padding);
    move(a.m_gapSize, b.m_gapSize);
    move(a.m_gapSmall, b.m_gapSmall);
    move(a.m_railColor, b.m_railColor);
    move(a.m_railFillColor, b.m_railFillColor);
    move(a.m_railFill2Color, b.m_railFill2Color);
    move(a.m_railThickness, b.m_railThickness);
    move(a.m_fillColor, b.m_fillColor);
    move(a.m_shadowX, b.m_shadowX);
    move(a.m_shadowY, b.m_shadowY);
    move(a.m_shadowBlur, b.m_shadowBlur);
    move(a.m_shadowAlpha, b.m_shadowAlpha);
    move(a.m_layout, b.m_layout);
    move(a.m_displayMode, b.m_displayMode);
    move(a.m_playlistMode, b.m_playlistMode);
    move(a.m_theme, b.m_theme);
    move(a.m_stackWidth, b.m_stackWidth);
    move(a.m_showPlay, b.m_showPlay);
    move(a.m_showProgress, b.m_showProgress);
    move(a.m_showCurrent, b.m_showCurrent);
    move(a.m_showDuration, b.m_showDuration);
    move(a.m_showArtwork, b.m_showArtwork);
    move(a.m_showEqualizer, b.m_showEqualizer);
    move(a.m_showVolume, b.m_showVolume);
    move(a.m_showSearch, b.m_showSearch);
    move(a.m_showTitle, b.m_showTitle);
    move(a.m_showArtist, b.m_showArtist);
    move(a.m_showRepeat, b.m_showRepeat);
    move(a.m_showPrevious, b.m_showPrevious);
    move(a.m_showNext, b.m_showNext);
    move(a.m_showShuffle, b.m_showShuffle);
    move(a.m_showMini, b.m_showMini);
    move(a.m_showPlaylist, b.m_showPlaylist);
    move(a.m_rotateCover, b.m_rotateCover);
    move(a.m_labelReady, b.m_labelReady);
    move(a.m_labelLive, b.m_labelLive);
    move(a.m_labelEmpty, b.m_labelEmpty);
    move(a.m_labelPlaylist, b.m_labelPlaylist);
    move(a.m_labelVolume, b.m_labelVolume);
    move(a.m_labelGlow, b.m_labelGlow);
    move(a.m_labelAria, b.m_labelAria);
    move(a.m_labelSearch, b.m_labelSearch);
    move(a.m_labelMini, b.m_labelMini);
}

// Order counts as well as content, so moving a track makes the lists differ. Equal sizes are
// established first, which keeps b[i] within range in the loop; two empty lists are the same.
// Compare is case-sensitive, so a change of case alone is a difference.
bool SameTracks(const CStringArray& a, const CStringArray& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a[i].Compare(b[i]) != 0)
            return false;
    return true;
}
} // namespace

// Both pages are locals that outlive DoModal, because the sheet holds pointers to them. Any result
// but IDOK returns before the object is touched, so cancelling discards the copies.
void CBrixelExtension::Properties(HWND parent) {
    CPropertySheet sheet(u"Lumivox", CWnd::FromHandle(parent), 0);
    // Without an Apply button, OK is the one way to accept, which fits the single copy back after
    // DoModal. The help flag is set on the sheet and on each page.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    CLumivoxDlg tracks;
    CSettingsPage settings;
    tracks.GetPSP().dwFlags |= PSP_HASHELP;
    settings.GetPSP().dwFlags |= PSP_HASHELP;

    tracks.m_tracks.Copy(m_tracks);
    ForEachCarried(settings, *this, [](auto& page, const auto& object) { page = object; });

    sheet.AddPage(&tracks);
    sheet.AddPage(&settings);
    if (sheet.DoModal() != IDOK)
        return;

    // An unchanged list is left alone; otherwise the page's list replaces the whole of m_tracks.
    if (!SameTracks(tracks.m_tracks, m_tracks))
        m_tracks.Copy(tracks.m_tracks);
    // This brings back the raw values of the page, so the clamps must follow it or they would be
    // overwritten. A glow opacity of 300 becomes 255 and a stack width of 100 becomes 240.
    ForEachCarried(*this, settings, [](auto& object, const auto& page) { object = page; });
    m_glowOpacity = std::clamp(settings.m_glowOpacity, 0, 255);
    m_coverSize = NormalizeCoverSize(settings.m_coverSize);
    m_stackWidth = std::max(settings.m_stackWidth, 240);
    // Last, so that the members already hold the limited values.
    StoreBreakpointData();
}
