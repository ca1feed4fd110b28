// The shared text forms of colours, font sizes, glow opacity, theme names and
// artwork sizes.
#include "output/format.h"
#include <gtest/gtest.h>

namespace {
// Pins the exact strings and sizes of the shared formatting functions, mostly with tables of input
// and expected result that list the edges of each range. Hex turns the usual 0xRRGGBB notation
// into a COLORREF, which keeps red in its low byte, so colours can be written here as they appear
// in CSS.
constexpr COLORREF Hex(std::uint32_t rrggbb) {
    return RGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

TEST(ColorToHex, WritesRedGreenBlueInUpperCase) {
    // This value is a raw COLORREF: its low byte F9 is red and its high byte 4F is blue, so the
    // text reads in the opposite order.
    EXPECT_EQ(ColorToHex(0x4FC7F9), CString(u"#F9C74F"));
    EXPECT_EQ(ColorToHex(Hex(0x0A0D14)), CString(u"#0A0D14"));
    EXPECT_EQ(ColorToHex(0), CString(u"#000000"));
    // The top byte is not part of the colour.
    EXPECT_EQ(ColorToHex(0xFF123456), CString(u"#563412"));
}

TEST(ColorToRgba, RoundsTheAlphaToTwoDecimals) {
    // The alpha is divided by 255 and not clamped: 190 gives 0.745 and rounds to 0.75, 300 gives
    // 1.18 and -51 gives -0.20.
    struct Case {
        int alpha;
        const char16_t* expected;
    } const cases[] = {
        {255, u"rgba(184,191,202,1.00)"}, {190, u"rgba(184,191,202,0.75)"},  {112, u"rgba(184,191,202,0.44)"},
        {80, u"rgba(184,191,202,0.31)"},  {120, u"rgba(184,191,202,0.47)"},  {0, u"rgba(184,191,202,0.00)"},
        {300, u"rgba(184,191,202,1.18)"}, {-51, u"rgba(184,191,202,-0.20)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToRgba(Hex(0xB8BFCA), c.alpha), CString(c.expected)) << "alpha " << c.alpha;
}

TEST(FontSizeToPixels, EveryRangeAndItsEdges) {
    // Both ends of the wide ranges are listed, such as 29 and 36 for 48 pixels. Sizes above 72
    // fall back to 12, not to the largest size.
    struct Case {
        int points;
        const char16_t* px;
    } const cases[] = {
        {-4, u"8"},  {0, u"8"},   {6, u"8"},   {7, u"9.3"}, {8, u"11"},   {9, u"12"},  {10, u"13"},
        {11, u"15"}, {12, u"16"}, {13, u"19"}, {14, u"19"}, {15, u"21"},  {16, u"21"}, {17, u"24"},
        {18, u"24"}, {19, u"27"}, {20, u"27"}, {21, u"29"}, {22, u"29"},  {23, u"32"}, {24, u"32"},
        {25, u"35"}, {26, u"35"}, {27, u"37"}, {28, u"37"}, {29, u"48"},  {36, u"48"}, {37, u"64"},
        {48, u"64"}, {49, u"96"}, {72, u"96"}, {73, u"12"}, {500, u"12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontSizeToPixels(c.points), CString(c.px)) << c.points << " points";
}

TEST(GlowOpacityText, ClampsAndTruncatesTheHundredths) {
    // Unlike the alpha of ColorToRgba, 190 gives 0.74 here because the hundredths are cut off, and
    // values outside 0 to 255 are clamped first.
    struct Case {
        int opacity;
        const char16_t* text;
    } const cases[] = {
        {190, u"0.74"}, {255, u"1.00"}, {128, u"0.50"}, {127, u"0.49"},  {3, u"0.01"},
        {0, u"0.00"},   {-9, u"0.00"},  {256, u"1.00"}, {9999, u"1.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlowOpacityText(c.opacity), CString(c.text)) << c.opacity;
}

TEST(GetThemeName, NamesAndFallback) {
    const char16_t* const names[] = {u"aurora", u"sunset", u"mono", u"neon", u"cobalt", u"apple", u"iris"};
    for (int t = 0; t <= 6; ++t)
        EXPECT_EQ(GetThemeName(t), CString(names[t])) << t;
    for (int t : {-1, 7, 9, 1000})
        EXPECT_EQ(GetThemeName(t), CString(u"aurora")) << t;
}

TEST(ArtSizesFor, DerivesAllFourFromOneCoverSize) {
    // The expected fields are art, cover, compactArt and compactCover. Cover 10 gives an art size
    // of 40 and cover 240 gives 180. At art size 40 compactArt is 40 too, so the proportions of
    // the larger rows do not hold there.
    struct Case {
        int cover;
        LvxArtSizes expected;
    } const cases[] = {
        {84, {84, 58, 66, 46}},     {600, {84, 58, 66, 46}}, {241, {40, 32, 40, 28}},
        {240, {180, 124, 142, 98}}, {10, {40, 32, 40, 28}},  {180, {180, 124, 142, 98}},
        {100, {100, 69, 79, 55}},
    };
    for (const Case& c : cases) {
        const LvxArtSizes s = ArtSizesFor(c.cover);
        EXPECT_EQ(s.art, c.expected.art) << c.cover;
        EXPECT_EQ(s.cover, c.expected.cover) << c.cover;
        EXPECT_EQ(s.compactArt, c.expected.compactArt) << c.cover;
        EXPECT_EQ(s.compactCover, c.expected.compactCover) << c.cover;
    }
}
} // namespace
