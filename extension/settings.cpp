// The player's defaults, the sample playlist and the logo.
#include "extension/BrixelExtension.h"
#include "extension/themes.h"
#include <algorithm>

// Ends without a slash because each path joined to it in kSamples begins with one.
const char16_t* const kLvxSampleServer = u"https://media.lumivox.app";
const char16_t* const kLvxDefaultCover = u"https://images.lumivox.app/wp-content/uploads/2017/05/p3.jpg";

namespace {

// The source and cover members are paths that still need the server in front; the other texts go
// into the record as they are. None may contain '|', which separates the fields of a joined record
// and is not escaped.
struct SampleTrack {
    const char16_t* source;
    const char16_t* title;
    const char16_t* artist;
    const char16_t* cover;
    const char16_t* glow;
    const char16_t* genre;
    const char16_t* bpm;
    const char16_t* duration;
};

const SampleTrack kSamples[] = {
    {u"/support/audio/audio-demo-01.mp3", u"Follow Me", u"Author Vivamus", u"/support/audio/cover-art-06.jpg",
     u"rgba(249,199,79,.42), rgba(248,150,30,.18)", u"Classic", u"92", u"3:18"},
    {u"/support/audio/audio-demo-02.mp3", u"Cryptic Psyche", u"Author Tincidunt",
     u"/support/audio/cover-art-07.jpg", u"rgba(255,95,126,.42), rgba(191,90,242,.20)", u"Rock", u"104",
     u"2:58"},
    {u"/support/audio/audio-demo-03.mp3", u"Faucibus Iaculis", u"Author Faucibus",
     u"/support/audio/cover-art-08.jpg", u"rgba(86,204,242,.40), rgba(47,128,237,.18)", u"Jazz", u"88",
     u"4:06"},
    {u"/support/audio/audio-demo-04.mp3", u"Commodo Dictum", u"Author Commodo",
     u"/support/audio/cover-art-09.jpg", u"rgba(128,237,153,.34), rgba(249,199,79,.16)", u"Country", u"126",
     u"3:41"},
    {u"/support/audio/audio-demo-05.mp3", u"Lobortis Massa", u"Author Rutrum",
     u"/support/audio/cover-art-10.jpg", u"rgba(191,90,242,.38), rgba(86,204,242,.16)", u"Electronic", u"110",
     u"3:52"},
};
} // namespace

// The records are built on the first call and shared by all later ones, so callers get a reference
// to one constant list that lives until exit.
const CStringArray& LvxSampleTracks() {
    static const CStringArray samples = [] {
        CStringArray out;
        for (const SampleTrack& t : kSamples) {
            // The position in this array is the field's index in the record, so the order has to
            // agree with the kTrack constants used to read it back, such as kTrackSource and
            // kTrackCover.
            const CString fields[kTrackFieldCount] = {CString(kLvxSampleServer) + t.source,
                                                      t.title,
                                                      t.artist,
                                                      CString(kLvxSampleServer) + t.cover,
                                                      t.glow,
                                                      t.genre,
                                                      t.bpm,
                                                      t.duration};
            out.Add(LvxJoinTrack(fields));
        }
        return out;
    }();
    return samples;
}

// True only for the same records in the same order, compared as whole strings. An edited title, or
// a loudness field appended to a record, makes the list count as the user's own. An empty list is
// not the sample list either.
bool LvxIsSampleTrackList(const CStringArray& tracks) {
    const CStringArray& samples = LvxSampleTracks();
    if (tracks.GetSize() != samples.GetSize())
        return false;
    for (int i = 0; i < tracks.GetSize(); ++i)
        if (tracks[i] != samples[i])
            return false;
    return true;
}

// StoreBreakpointData at the end files the sizes under m_currentBreakpoint, so that member must
// hold its value before this is called.
void CBrixelExtension::SetDefaults() {
    m_fontName = u"Inter";
    m_fontSize = 12;
    // The default colours are those the Settings page gives theme 0 (m_theme's default).
    const LvxTheme& theme = LvxThemeFor(0);
    m_backgroundColor = LvxColorFromHex(theme.base->background);
    m_glassOpacity = 255;
    m_textColor = LvxColorFromHex(theme.base->text);
    m_panelColor = LvxColorFromHex(theme.base->panel);
    m_altTextColor = LvxColorFromHex(theme.base->altText);
    m_accentColor = LvxColorFromHex(theme.accent);
    m_accent2Color = LvxColorFromHex(theme.accent2);
    m_mutedColor = LvxColorFromHex(theme.base->muted);
    m_glowOpacity = 190;
    m_railColor = LvxColorFromHex(theme.base->rail);
    // The rail fill copies the two accents, so these lines must stay below the ones that set them.
    m_railFillColor = m_accentColor;
    m_railFill2Color = m_accent2Color;
    m_railThickness = 18;
    m_knobSize = 14;
    m_styleIndex = 0;
    m_borderRadius = 110;
    m_coverSize = 84;
    m_stackSetting = 110;
    m_iconSize = 40;
    m_iconSpacing = 50;
    m_padding = 34;
    m_gapSize = 12;
    m_gapSmall = 8;
    m_playIcon = u"play";
    m_pauseIcon = u"pause";
    m_prevIcon = u"step-backward";
    m_nextIcon = u"step-forward";
    m_fillColor = LvxColorFromHex(0xFAFFFF);
    m_shadowX = 5;
    m_shadowY = 5;
    m_shadowBlur = 10;
    m_shadowAlpha = 255;
    m_displayMode = 1;
    m_layout = 0;
    m_theme = 0;
    m_playlistMode = 1;
    m_stackWidth = 480;
    m_showPlay = m_showProgress = m_showCurrent = m_showDuration = m_showArtwork = m_showEqualizer = 1;
    m_showVolume = m_showSearch = m_showTitle = m_showArtist = m_showRepeat = m_showPrevious = 1;
    m_showNext = m_showShuffle = m_showMini = m_showPlaylist = 1;
    m_rotateCover = 0;
    m_labelReady = u"Now playing";
    m_labelLive = u"Now playing";
    m_labelEmpty = u"No matching tracks found.";
    m_labelPlaylist = u"Playlist";
    m_labelVolume = u"Volume";
    m_labelGlow = u"Ambient glow";
    m_labelAria = u"Glass music player";
    m_labelSearch = u"Search songs or artists...";
    m_labelMini = u"Mini";
    m_iconFontName = u"Font Awesome";

    // Appended, not replacing: a caller that re-applies the defaults keeps its tracks.
    m_tracks.Append(LvxSampleTracks());
    // Comes after all six sizes are set, because the record is written from the fields. With the
    // values above it reads 12|34|12|8|40|84: font, padding, gap, small gap, icon, cover.
    StoreBreakpointData();
}

// The old list is dropped first, so the logo can be loaded again. If the bitmap resource is not
// found, the list stays empty and the width and height keep their earlier values.
void CBrixelExtension::LoadLogo() {
    m_logoImages.DeleteImageList();
    CBitmap logo;
    if (!logo.LoadBitmap(32537u))
        return;
    BITMAP bm;
    logo.GetBitmap(&bm);
    m_logoWidth = bm.bmWidth;
    m_logoHeight = bm.bmHeight;
    m_logoImages.Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 0, 1);
    // Pixels of exactly this light grey become the transparent part of the image.
    m_logoImages.Add(&logo, RGB(0xC0, 0xC0, 0xC0));
}

// Brings any stored number into 40 to 180; a value already in that range comes back unchanged, so
// repeated loading does not shrink it. Above 240 it is scaled by 84/600, with 300 added to round
// to nearest: 600 gives 84 and 1000 gives 140.
int CBrixelExtension::NormalizeCoverSize(int v) {
    if (v > 240)
        v = int(((long long)v * 84 + 300) / 600); // 64-bit: a stored huge value must not overflow
    if (v > 180)
        v = 180;
    // Runs after the scaling, which can land below the minimum: 241 scales to 34 and is raised to
    // 40, while 240 is not scaled and is cut to 180.
    if (v < 40)
        v = 40;
    return v;
}

// Both settings must agree: a playlist mode of zero or less hides the drawer even when the
// playlist is switched on.
bool LvxShowsDrawer(const CBrixelExtension& e) {
    return e.m_showPlaylist && e.m_playlistMode > 0;
}

// Takes 79 percent, rounded to nearest, but not less than 40: 84 gives 66, and everything up to 50
// gives 40.
int LvxCompactArtSize(int art) {
    return std::max(40, (art * 79 + 50) / 100);
}
