// Defaults, cover-size normalisation, breakpoints, presets and the exported functions.
#include "extension/exports.h"
#include <gtest/gtest.h>

namespace {

// Lets the expected colours be written as RRGGBB although COLORREF has red lowest: Hex(0xF9C74F)
// is 0x004FC7F9.
constexpr COLORREF Hex(std::uint32_t rrggbb) {
    return RGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

TEST(Defaults, EveryNumberFlagAndColour) {
    CBrixelExtension e;
    struct Case {
        const char* name;
        // Wide enough for both signed settings and unsigned COLORREF values, so one table compares
        // them without sign trouble.
        long long actual, expected;
    } cases[] = {
        // clang-format off
        {"fontSize", e.m_fontSize, 12},           {"backgroundColor", e.m_backgroundColor, Hex(0x0A0D14)},
        {"glassOpacity", e.m_glassOpacity, 255},  {"textColor", e.m_textColor, Hex(0xFFFFFF)},
        {"panelColor", e.m_panelColor, Hex(0x11141D)}, {"altTextColor", e.m_altTextColor, Hex(0xB8BFCA)},
        {"accentColor", e.m_accentColor, Hex(0xF9C74F)}, {"accent2Color", e.m_accent2Color, Hex(0xF8961E)},
        {"mutedColor", e.m_mutedColor, Hex(0xB8BFCA)}, {"glowOpacity", e.m_glowOpacity, 190},
        {"railColor", e.m_railColor, Hex(0x3A4250)}, {"railFillColor", e.m_railFillColor, Hex(0xF9C74F)},
        {"railFill2Color", e.m_railFill2Color, Hex(0xF8961E)}, {"railThickness", e.m_railThickness, 18},
        {"knobSize", e.m_knobSize, 14},           {"styleIndex", e.m_styleIndex, 0},
        {"borderRadius", e.m_borderRadius, 110},  {"coverSize", e.m_coverSize, 84},
        {"stackSetting", e.m_stackSetting, 110},  {"iconSize", e.m_iconSize, 40},
        {"iconSpacing", e.m_iconSpacing, 50},     {"padding", e.m_padding, 34},
        {"gapSize", e.m_gapSize, 12},             {"gapSmall", e.m_gapSmall, 8},
        {"fillColor", e.m_fillColor, Hex(0xFAFFFF)}, {"shadowX", e.m_shadowX, 5},
        {"shadowY", e.m_shadowY, 5},              {"shadowBlur", e.m_shadowBlur, 10},
        {"shadowAlpha", e.m_shadowAlpha, 255},    {"displayMode", e.m_displayMode, 1},
        {"layout", e.m_layout, 0},                {"theme", e.m_theme, 0},
        {"playlistMode", e.m_playlistMode, 1},    {"stackWidth", e.m_stackWidth, 480},
        {"showPlay", e.m_showPlay, 1},            {"showProgress", e.m_showProgress, 1},
        {"showCurrent", e.m_showCurrent, 1},      {"showDuration", e.m_showDuration, 1},
        {"showArtwork", e.m_showArtwork, 1},      {"showEqualizer", e.m_showEqualizer, 1},
        {"showVolume", e.m_showVolume, 1},        {"showSearch", e.m_showSearch, 1},
        {"showTitle", e.m_showTitle, 1},          {"showArtist", e.m_showArtist, 1},
        {"showRepeat", e.m_showRepeat, 1},        {"showPrevious", e.m_showPrevious, 1},
        {"showNext", e.m_showNext, 1},            {"showShuffle", e.m_showShuffle, 1},
        {"showMini", e.m_showMini, 1},            {"showPlaylist", e.m_showPlaylist, 1},
        {"rotateCover", e.m_rotateCover, 0},      {"currentBreakpoint", e.m_currentBreakpoint, -1},
        {"logoWidth", e.m_logoWidth, 32},         {"logoHeight", e.m_logoHeight, 32},
        {"bounds.right", e.m_bounds.right, 0},    {"bounds.bottom", e.m_bounds.bottom, 0},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Defaults, EveryText) {
    CBrixelExtension e;
    struct Case {
        const char* name;
        // A reference into e, so the table must not outlive that object.
        const CString& actual;
        const char16_t* expected;
    } cases[] = {
        {"fontName", e.m_fontName, u"Inter"},
        {"playIcon", e.m_playIcon, u"play"},
        {"pauseIcon", e.m_pauseIcon, u"pause"},
        {"prevIcon", e.m_prevIcon, u"step-backward"},
        {"nextIcon", e.m_nextIcon, u"step-forward"},
        {"labelReady", e.m_labelReady, u"Now playing"},
        {"labelLive", e.m_labelLive, u"Now playing"},
        {"labelEmpty", e.m_labelEmpty, u"No matching tracks found."},
        {"labelPlaylist", e.m_labelPlaylist, u"Playlist"},
        {"labelVolume", e.m_labelVolume, u"Volume"},
        {"labelGlow", e.m_labelGlow, u"Ambient glow"},
        {"labelAria", e.m_labelAria, u"Glass music player"},
        {"labelSearch", e.m_labelSearch, u"Search songs or artists..."},
        {"labelMini", e.m_labelMini, u"Mini"},
        {"iconFontName", e.m_iconFontName, u"Font Awesome"},
        {"rootFolder", e.m_rootFolder, u""},
        {"sharedFolder", e.m_sharedFolder, u""},
        {"fontLibraryFolder", e.m_fontLibraryFolder, u""},
        {"fontAwesomeFolder", e.m_fontAwesomeFolder, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.str(), std::u16string(c.expected)) << c.name;
    // The folders and the icon cache start out empty; they belong to no default and are filled
    // later, the folders through the setters tested at the end.
    EXPECT_EQ(e.m_publishFolders.GetSize(), 0);
    EXPECT_EQ(e.m_iconMapCache.GetCount(), 0);
}

TEST(Defaults, FiveSampleTracksAndOneBreakpointRecord) {
    CBrixelExtension e;
    const CString s(kLvxSampleServer);
    // An assertion rather than an expectation, because the lines below index up to element 4.
    ASSERT_EQ(e.m_tracks.GetSize(), 5);
    EXPECT_EQ(
        e.m_tracks[0],
        s + u"/support/audio/audio-demo-01.mp3|Follow Me|Author Vivamus|" + s +
            u"/support/audio/cover-art-06.jpg|rgba(249,199,79,.42), rgba(248,150,30,.18)|Classic|92|3:18");
    EXPECT_EQ(e.m_tracks[4], s + u"/support/audio/audio-demo-05.mp3|Lobortis Massa|Author Rutrum|" + s +
                                 u"/support/audio/cover-art-10.jpg|rgba(191,90,242,.38), "
                                 u"rgba(86,204,242,.16)|Electronic|110|3:52");
    const char16_t* titles[] = {u"Follow Me", u"Cryptic Psyche", u"Faucibus Iaculis", u"Commodo Dictum",
                                u"Lobortis Massa"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LvxTrackField(e.m_tracks[i], kTrackTitle), CString(titles[i]));
    EXPECT_TRUE(s.Find(u"https://") == 0);
    ASSERT_EQ(e.m_breakpointData.GetCount(), 1);
    CString v;
    ASSERT_TRUE(e.m_breakpointData.Lookup(u"-1", v));
    EXPECT_EQ(v, CString(u"12|34|12|8|40|84"));
}

// SetDefaults resets the plain settings but adds the five samples behind the tracks already there:
// 1 + 5 = 6, with the old track still first. Code that wants only the samples has to empty the
// list before the call.
TEST(Defaults, ReapplyingAppendsTracksAndResetsSettings) {
    CBrixelExtension e;
    e.m_tracks.RemoveAll();
    e.m_tracks.Add(u"mine.mp3|Mine");
    e.m_theme = 5;
    e.m_layout = 1;
    e.m_rotateCover = 1;
    e.m_displayMode = 2;
    e.m_fontSize = 20;
    e.SetDefaults();
    ASSERT_EQ(e.m_tracks.GetSize(), 6);
    EXPECT_EQ(e.m_tracks[0], CString(u"mine.mp3|Mine"));
    EXPECT_EQ(e.m_theme, 0);
    EXPECT_EQ(e.m_layout, 0);
    EXPECT_EQ(e.m_rotateCover, 0);
    EXPECT_EQ(e.m_displayMode, 1);
    EXPECT_EQ(e.m_fontSize, 12);
}

// Pixels are 32-bit with alpha in the top byte, stored row by row, so 16 * 32 + 16 is row 16,
// column 16, near the centre.
TEST(Logo, ImageListHoldsTheThirtyTwoPixelLogoWithTransparentGrey) {
    CBrixelExtension e;
    ASSERT_EQ(e.m_logoImages.GetImageCount(), 1);
    const LvxBitmap* img = e.m_logoImages.GetImage(0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 32);
    EXPECT_EQ(img->pixels[0] >> 24, 0u) << "the grey corner is transparent";
    EXPECT_EQ(img->pixels[16 * 32 + 16] >> 24, 0xFFu) << "the disc is opaque";
    e.LoadLogo();
    EXPECT_EQ(e.m_logoImages.GetImageCount(), 1) << "reloading replaces the list";
}

// The results fit one rule: a size above 240 is first cut to 14 percent, then everything is held
// within 40 to 180. So 600 gives 84, 1000 gives 140, and 241 gives 33, which is raised to 40,
// while 240 is not scaled and just drops to 180. The largest int checks that scaling does not
// overflow into a wrong result.
TEST(CoverSize, Normalisation) {
    const std::pair<int, int> cases[] = {{10, 40},  {84, 84},  {200, 180},       {240, 180},
                                         {241, 40}, {600, 84}, {1000, 140},      {300, 42},
                                         {20, 40},  {-5, 40},  {2147483647, 180}};
    for (auto [in, out] : cases)
        EXPECT_EQ(CBrixelExtension::NormalizeCoverSize(in), out) << in;
}

// A record holds font size, padding, gap, small gap, icon size and cover size, in that order. An
// empty or absent field keeps the current value, but a field with text is read for its leading
// digits: "16pt" gives 16 and "x1" gives 0. A cover of "big" therefore reads 0 and is then
// normalised to 40.
TEST(Breakpoints, LoadAndStore) {
    struct Case {
        const char* name;
        const char16_t* record; // null: no entry for 768
        int font, padding, gap, small, icon, cover;
    } cases[] = {
        {"no record keeps values", nullptr, 12, 34, 12, 8, 40, 84},
        {"empty record keeps values", u"", 12, 34, 12, 8, 40, 84},
        {"full record", u"14|20|10|6|36|120", 14, 20, 10, 6, 36, 120},
        {"cover rescaled", u"12|34|12|8|40|600", 12, 34, 12, 8, 40, 84},
        {"three fields", u"9|8|7", 9, 8, 7, 8, 40, 84},
        {"letter first reads 0", u"x1|34|12|8|40|84", 0, 34, 12, 8, 40, 84},
        {"digits then letters", u"16pt|34|12|8|40|84", 16, 34, 12, 8, 40, 84},
        {"empty field skipped", u"|50||||", 12, 50, 12, 8, 40, 84},
        {"non-number cover becomes 40", u"12|34|12|8|40|big", 12, 34, 12, 8, 40, 40},
    };
    for (const Case& c : cases) {
        // The expected values of the partial records are defaults that were kept, so no case may
        // inherit settings from the one before.
        CBrixelExtension e;
        // Tells an entry with empty text from no entry at all; both must leave the values alone.
        if (c.record)
            e.m_breakpointData.SetAt(u"768", c.record);
        // The 99 shows up in none of the expected values; the first argument alone picks the
        // entry.
        e.LoadBreakpointData(768, 99);
        EXPECT_EQ(e.m_currentBreakpoint, 768) << c.name;
        EXPECT_EQ(e.m_fontSize, c.font) << c.name;
        EXPECT_EQ(e.m_padding, c.padding) << c.name;
        EXPECT_EQ(e.m_gapSize, c.gap) << c.name;
        EXPECT_EQ(e.m_gapSmall, c.small) << c.name;
        EXPECT_EQ(e.m_iconSize, c.icon) << c.name;
        EXPECT_EQ(e.m_coverSize, c.cover) << c.name;
    }
}

// StoreBreakpointData writes under the breakpoint chosen by the last load, so the order of calls
// matters. The first load of 0 finds no entry and keeps the defaults, the store saves 10 under
// "0", and switching to -1 and back brings 12 and then 10.
TEST(Breakpoints, StoreCreatesAnEntryPerBreakpointAndKeysAreDistinct) {
    CBrixelExtension e;
    e.LoadBreakpointData(0, 0);
    e.m_fontSize = 10;
    e.StoreBreakpointData();
    e.LoadBreakpointData(-1, 0);
    EXPECT_EQ(e.m_fontSize, 12);
    e.LoadBreakpointData(0, 0);
    EXPECT_EQ(e.m_fontSize, 10);
    CString v;
    ASSERT_TRUE(e.m_breakpointData.Lookup(u"0", v));
    EXPECT_EQ(v, CString(u"10|34|12|8|40|84"));
    // The "-1" entry from the defaults plus the new "0"; loading adds none.
    EXPECT_EQ(e.m_breakpointData.GetCount(), 2);
}

TEST(Presets, ColourFieldsOnly) {
    CBrixelExtension e;
    e.m_theme = 4;
    CBrixelExtension before;
    // Numbers just outside 1 to 5, and a negative one, must be ignored without touching a colour.
    for (int bad : {0, 6, -1}) {
        e.ApplyPreset(bad);
        EXPECT_EQ(e.m_backgroundColor, before.m_backgroundColor) << bad;
        EXPECT_EQ(e.m_railFill2Color, before.m_railFill2Color) << bad;
    }
    e.ApplyPreset(3);
    EXPECT_EQ(e.m_textColor, Hex(0x22272E));
    EXPECT_EQ(e.m_altTextColor, Hex(0x22272E));
    EXPECT_EQ(e.m_panelColor, Hex(0xFFFFFF));
    // Applying another preset first shows that number 5 sets all ten colours itself; one it left
    // out would still have the value from preset 1.
    e.ApplyPreset(1);
    e.ApplyPreset(5);
    const COLORREF five[] = {Hex(0xF4F8FC), Hex(0xE6EEF6), Hex(0x1C242E), Hex(0x1C242E), Hex(0xF9C74F),
                             Hex(0xF8961E), Hex(0x747F8D), Hex(0xCCD6E0), Hex(0x3EA4AB), Hex(0x14B8A6)};
    const COLORREF got[] = {e.m_backgroundColor, e.m_panelColor,    e.m_textColor,  e.m_altTextColor,
                            e.m_accentColor,     e.m_accent2Color,  e.m_mutedColor, e.m_railColor,
                            e.m_railFillColor,   e.m_railFill2Color};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[i], five[i]) << i;
    // The theme number, fill colour and glow opacity are outside a preset's reach. A caller that
    // wants the theme number to follow the colours has to set it separately.
    EXPECT_EQ(e.m_theme, 4);
    EXPECT_EQ(e.m_fillColor, before.m_fillColor);
    EXPECT_EQ(e.m_glowOpacity, before.m_glowOpacity);
}

// The capacity includes the terminator. A text that fits returns its length; one that is cut
// returns the capacity and keeps capacity - 1 characters. "Lumivox" has seven letters, so capacity
// 7 yields "Lumivo" and capacity 8 the whole word, yet both return 7: a caller detects a cut by
// comparing the result with the capacity.
TEST(ExportedFunctions, TextCopiesFollowTheCapacityRule) {
    char16_t buf[200];
    // Filler that is not zero, so a terminator the function failed to write would show up as extra
    // characters.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(GetToolbarText(buf, 4), 4);
    EXPECT_EQ(std::u16string(buf), u"Lum");
    EXPECT_EQ(GetToolbarText(buf, 100), 7);
    EXPECT_EQ(std::u16string(buf), u"Lumivox");
    EXPECT_EQ(GetToolbarText(buf, 7), 7);
    EXPECT_EQ(std::u16string(buf), u"Lumivo");
    EXPECT_EQ(GetToolbarText(buf, 8), 7);
    const std::u16string desc =
        u"Lumivox is a configurable glassmorphism audio player with a playlist drawer, "
        u"ambient cover glow, vinyl artwork and mini dock mode.";
    EXPECT_EQ(GetDescription(buf, 200), int(desc.size()));
    EXPECT_EQ(std::u16string(buf), desc);
    // Room for the terminator alone: the text comes out empty and the result is still the
    // capacity.
    EXPECT_EQ(GetDescription(buf, 1), 1);
    EXPECT_EQ(buf[0], 0);
}

TEST(ExportedFunctions, FactoryBitmapAndRelease) {
    // Releasing null has to be harmless.
    DeleteExtensionObject(nullptr);
    CBrixelExtension* e = CreateExtensionObject();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetVersion(), 11);
    // An object from CreateExtensionObject goes back through its matching export instead of a
    // plain delete.
    DeleteExtensionObject(e);
    HBITMAP bmp = GetToolbarBitmap();
    ASSERT_NE(bmp, nullptr);
    BITMAP bm;
    // GetObjectW returns the number of bytes it filled in, so a full BITMAP confirms the handle is
    // a real bitmap.
    ASSERT_EQ(GetObjectW(bmp, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 16);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // The caller owns the bitmap it was given and has to delete it.
    DeleteObject(bmp);
}

TEST(HostOperations, SmallAnswers) {
    CBrixelExtension e;
    // The stored mode is not always what the host is told: the default 1 is reported as 3, while 2
    // and 0 come back unchanged.
    EXPECT_EQ(e.GetDisplayMode(), 3);
    e.m_displayMode = 2;
    EXPECT_EQ(e.GetDisplayMode(), 2);
    e.m_displayMode = 0;
    EXPECT_EQ(e.GetDisplayMode(), 0);
    int w = 0, h = 0;
    e.GetMinimumSize(w, h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 128);
    // Layout 1 lowers the minimum width from 480 to 320.
    e.m_layout = 1;
    e.GetMinimumSize(w, h);
    EXPECT_EQ(w, 320);
    const RECT r{1, 2, 300, 400};
    e.Move(&r);
    EXPECT_EQ(e.m_bounds.right, 300);
    e.SetID(7);
    EXPECT_EQ(e.m_id, 7);
    CStringArray a, b;
    a.Add(u"js|x");
    b.Add(u"css|y");
    e.SetPublishFolders(a);
    // The second call replaces the first list, so just the "css" entry is left.
    e.SetPublishFolders(b);
    ASSERT_EQ(e.m_publishFolders.GetSize(), 1);
    EXPECT_EQ(e.m_publishFolders[0], CString(u"css|y"));
    e.SetFontLibraryFolder(u"/lib/", u"/fa/");
    EXPECT_EQ(e.m_fontLibraryFolder, CString(u"/lib/"));
    EXPECT_EQ(e.m_fontAwesomeFolder, CString(u"/fa/"));
    e.SetRootFolder(u"/root/");
    e.SetSharedFolder(u"../");
    EXPECT_EQ(e.m_rootFolder, CString(u"/root/"));
    EXPECT_EQ(e.m_sharedFolder, CString(u"../"));
}

} // namespace
