// SVG path data of glyphs: the writer's text rules on hand-made paths, the
// normalising and centring rules, and real outlines of the npm packages' fonts.
#include "extension/BrixelExtension.h"
#include "iconfont/svg_path.h"
#include "iconfont_fixture.h"
#include <gtest/gtest.h>
#include <regex>

namespace {

struct P {
    double x, y;
    BYTE type;
};

CString Write(std::initializer_list<P> path) {
    std::vector<LvxPathPoint> pts;
    std::vector<BYTE> types;
    for (const P& p : path) {
        pts.push_back({p.x, p.y});
        types.push_back(p.type);
    }
    return LvxWriteSvgPath(pts, types);
}

TEST(SvgWriter, TextOfLinesCurvesAndClosings) {
    // A figure closed by a line gets "Z " at once (so two spaces follow); one
    // ending in a curve is closed only before the next "M"; the last figure
    // stays open.
    EXPECT_EQ(
        Write({{512, 100, 0},
               {600, 100, 1},
               {600, 900, 1},
               {512, 900, 0x81},
               {700, 300, 0},
               {710, 320, 3},
               {720, 340, 3},
               {730, 360, 0x83},
               {800, 800, 0},
               {810, 810, 1}}),
        u"M512 100 L600 100 L600 900 L512 900Z  M700 300 C710 320, 720 340, 730 360 Z M800 800 L810 810");
    // Dash and marker flags are ignored; unknown kinds write only the space.
    EXPECT_EQ(Write({{1, 2, 0x20}, {3, 4, 0x11}, {5, 6, 2}, {7, 8, 0xA1}}), u"M1 2 L3 4  L7 8Z ");
    EXPECT_EQ(Write({{-3, -4, 0}, {-5, 6, 1}}), u"M-3 -4 L-5 6");
    EXPECT_EQ(Write({{1, 1, 0}, {2, 2, 3}}), u"M1 1 "); // a curve cut short
    EXPECT_EQ(Write({}), u"");
}

std::vector<LvxPathPoint> Normalized(std::vector<LvxPathPoint> pts) {
    LvxNormalizeOutline(pts);
    return pts;
}

TEST(SvgWriter, NormalisingAndCentring) {
    // Rounded, moved to the origin, then centred: a 100 x 50 box lands at
    // (462, 487) .. (562, 537).
    auto a = Normalized({{200.4, 300.6}, {300.4, 350.6}});
    EXPECT_EQ(a[0].x, 462);
    EXPECT_EQ(a[0].y, 487);
    EXPECT_EQ(a[1].x, 562);
    EXPECT_EQ(a[1].y, 537);
    // Odd remainders leave halves, which the writer rounds away from zero.
    auto b = Normalized({{0, 0}, {101, 51}});
    EXPECT_EQ(LvxWriteSvgPath(b, {0, 1}), u"M462 487 L563 538");
    // Just under 1024 wide: still centred.
    auto w = Normalized({{0, 0}, {1010, 10}});
    EXPECT_EQ(w[0].x, 7);
    EXPECT_EQ(w[0].y, 507);
    // 1024 wide or wider: left at the origin whatever the height.
    auto c = Normalized({{10, 10}, {1034, 60}});
    EXPECT_EQ(c[0].x, 0);
    EXPECT_EQ(c[0].y, 0);
    EXPECT_EQ(c[1].x, 1024);
    EXPECT_EQ(c[1].y, 50);
    // The minimum used never exceeds 1000: an outline lying right of and
    // below 1000 moves by 1000 only (and is then 1024+ wide here: stays).
    auto d = Normalized({{1100, 1200}, {2200, 1300}});
    EXPECT_EQ(d[0].x, 100);
    EXPECT_EQ(d[0].y, 200);
}

// Numbers of a path in order, and a check of its exact text form.
std::vector<int> Numbers(const std::string& d) {
    std::vector<int> out;
    std::regex num("-?[0-9]+");
    for (auto it = std::sregex_iterator(d.begin(), d.end(), num); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi(it->str()));
    return out;
}

bool WellFormed(const std::string& d) {
    const std::string n = "-?[0-9]+ -?[0-9]+";
    const std::regex form("M" + n + "(( L" + n + "(Z )?)|( C" + n + ", " + n + ", " + n + ")|( (Z )?M" + n +
                          "))*");
    return std::regex_match(d, form);
}

class GlyphSvg : public FontLibrary {
  protected:
    void SetUp() override {
        FontLibrary::SetUp();
        awesome = NpmFile(kAwesomeFont);
        material = NpmFile(kMaterialFont);
        if (awesome.empty() || material.empty())
            GTEST_SKIP()
                << "npm packages font-awesome and material-design-icons-iconfont not installed (run npm ci)";
        Copy(awesome, "fa/fontawesome-webfont.ttf");
        Copy(material, "Material Icons/MaterialIcons-Regular.ttf");
        e.SetFontLibraryFolder(Lib(), Lib() + u"fa/");
    }
    std::string Svg(const char16_t* font, const char16_t* name) {
        e.m_iconFontName = font;
        return e.GetIconSVG(name).ToUtf8();
    }
    std::string awesome, material;
    CBrixelExtension e;
};

// The points' bounding box; its centre should be that of 1024 x 1024.
void ExpectCentred(const std::string& d) {
    const auto n = Numbers(d);
    ASSERT_GE(n.size(), 6u);
    int minX = 1 << 20, maxX = -minX, minY = minX, maxY = -minX;
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
        minX = std::min(minX, n[i]);
        maxX = std::max(maxX, n[i]);
        minY = std::min(minY, n[i + 1]);
        maxY = std::max(maxY, n[i + 1]);
    }
    EXPECT_NEAR(minX + maxX, 1024, 1) << d;
    EXPECT_NEAR(minY + maxY, 1024, 1) << d;
    EXPECT_GT(maxX - minX, 400) << d;
    EXPECT_GT(maxY - minY, 400) << d;
}

TEST_F(GlyphSvg, FontAwesomePlayIsACentredTriangle) {
    const std::string d = Svg(u"Font Awesome", u"play");
    ASSERT_TRUE(WellFormed(d)) << d;
    EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 1) << d;
    ExpectCentred(d);
    // Pointing right: the rightmost point sits at mid height, the left edge
    // is a straight vertical line.
    const auto n = Numbers(d);
    size_t right = 0;
    for (size_t i = 0; i + 1 < n.size(); i += 2)
        if (n[i] > n[right])
            right = i;
    EXPECT_NEAR(n[right + 1], 512, 20) << d;
    EXPECT_NE(d.find("L110 91"), std::string::npos) << d;
    EXPECT_EQ(Svg(u"FontAwesome", u"play"), d);
}

// Debian's fonts-font-awesome (4.7) ships the same outline for "play".
TEST_F(GlyphSvg, DebianFontAwesomeFileGivesTheSameTriangle) {
    const std::string debian = "/usr/share/fonts-font-awesome/fonts/";
    if (!std::filesystem::is_regular_file(debian + "fontawesome-webfont.ttf"))
        GTEST_SKIP() << "Debian package fonts-font-awesome not installed";
    const std::string npm = Svg(u"Font Awesome", u"play");
    e.SetFontLibraryFolder(Lib(), CString::FromUtf8(debian));
    const std::string d = Svg(u"Font Awesome", u"play");
    ASSERT_TRUE(WellFormed(d)) << d;
    ExpectCentred(d);
    EXPECT_EQ(d, npm);
}

TEST_F(GlyphSvg, MaterialHomeIsCentredAndClosed) {
    const std::string d = Svg(u"Material Icons", u"home");
    ASSERT_TRUE(WellFormed(d)) << d;
    ExpectCentred(d);
    EXPECT_EQ(d.substr(d.size() - 2), "Z ") << d; // ends in a straight closing line
    // A name the table lacks gives "home".
    EXPECT_EQ(Svg(u"Material Icons", u"no such icon"), d);
}

TEST_F(GlyphSvg, MissingNamesFilesAndGlyphs) {
    EXPECT_EQ(Svg(u"Font Awesome", u"no-such-icon"), "");
    EXPECT_EQ(Svg(u"Font Awesome", u"Play"), ""); // the table is case-sensitive here
    e.SetFontLibraryFolder(Lib(), Lib() + u"nowhere/");
    EXPECT_EQ(Svg(u"Font Awesome", u"play"), "");
    EXPECT_EQ(Svg(u"Unknown Font", u"a"), ""); // no font file
    Write("Broken/broken.ttf", "not a font at all");
    EXPECT_EQ(Svg(u"Broken", u"a"), "");
}

TEST_F(GlyphSvg, MapFileFontsMatchNamesWithCase) {
    Copy(material, "House Set/MaterialIcons-Regular.ttf");
    Write("House Set/map.json", "{\"icons\":{\"e88a\":{\"name\":\"house\"},\"e037\":{\"name\":\"play\"}}}");
    const std::string home = Svg(u"Material Icons", u"home");
    EXPECT_EQ(Svg(u"House Set", u"house"), home);
    EXPECT_EQ(Svg(u"House Set", u"play"), Svg(u"Material Icons", u"play arrow"));
    // "House" misses the map: the glyph U+F100, which this font lacks.
    EXPECT_EQ(Svg(u"House Set", u"House"), "");
    // Another font of the map file's folder answers with its own outlines.
    Copy(awesome, "Awesome Set/fontawesome-webfont.ttf");
    Write("Awesome Set/map.json", "{\"icons\":{\"f04b\":{\"name\":\"go\"}}}");
    EXPECT_EQ(Svg(u"Awesome Set", u"go"), Svg(u"Font Awesome", u"play"));
    // A name the map lacks falls back to U+F100, which this font outlines.
    EXPECT_EQ(Svg(u"Awesome Set", u"stop"), Svg(u"Font Awesome", u"angle-double-left"));
}

// A font made here with glyphs beyond U+FFFF, served by a map file keyed by
// their codes. Before, U+F0001 was cut to U+0001, where this font has a
// triangle instead of the rectangle.
class PlaneGlyphSvg : public FontLibrary {
  protected:
    void SetUp() override {
        FontLibrary::SetUp();
        if (!MakeFont("Planes/planes.ttf"))
            GTEST_SKIP() << kNoFontTools;
        Write("Planes/planes.ijmap",
              "{\"icons\":{\"f0001\":{\"name\":\"rect\"},\"f0002\":{\"name\":\"wide\"},"
              "\"f0003\":{\"name\":\"tall\"},\"e001\":{\"name\":\"tri\"},"
              "\"f0009\":{\"name\":\"none\"}}}");
        e.SetFontLibraryFolder(Lib(), u"");
        e.m_iconFontName = u"Planes";
    }
    std::string Svg(const char16_t* name) { return e.GetIconSVG(name).ToUtf8(); }
    CBrixelExtension e;
};

struct Box {
    int minX, minY, maxX, maxY;
};
Box BoxOf(const std::string& d) {
    const auto n = Numbers(d);
    Box b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
        b.minX = std::min(b.minX, n[i]);
        b.maxX = std::max(b.maxX, n[i]);
        b.minY = std::min(b.minY, n[i + 1]);
        b.maxY = std::max(b.maxY, n[i + 1]);
    }
    return b;
}

TEST_F(PlaneGlyphSvg, GlyphsBeyondTheFirstPlaneAreOutlined) {
    // 500 x 700 units at 1024 / 1000: four corners, centred.
    const std::string rect = Svg(u"rect");
    ASSERT_TRUE(WellFormed(rect)) << rect;
    EXPECT_EQ(std::count(rect.begin(), rect.end(), 'L'), 3) << rect;
    EXPECT_EQ(rect.find('C'), std::string::npos) << rect;
    const Box r = BoxOf(rect);
    EXPECT_NEAR(r.maxX - r.minX, 512, 1) << rect;
    EXPECT_NEAR(r.maxY - r.minY, 717, 1) << rect;
    ExpectCentred(rect);
    // The first plane still answers: the triangle at U+E001.
    const std::string tri = Svg(u"tri");
    ASSERT_TRUE(WellFormed(tri)) << tri;
    EXPECT_EQ(std::count(tri.begin(), tri.end(), 'L'), 2) << tri;
    // A code the font lacks outlines nothing, as in the first plane.
    EXPECT_EQ(Svg(u"none"), "");
}

TEST_F(PlaneGlyphSvg, WideAndTallGlyphsReachPastTheBox) {
    // 1536 wide: left at the origin. 1434 tall and narrow: centred, so it
    // starts above 0 and ends below 1024.
    const Box w = BoxOf(Svg(u"wide"));
    EXPECT_EQ(w.minX, 0);
    EXPECT_EQ(w.minY, 0);
    EXPECT_EQ(w.maxX, 1536);
    const Box t = BoxOf(Svg(u"tall"));
    EXPECT_LT(t.minY, 0);
    EXPECT_GT(t.maxY, 1024);
    EXPECT_NEAR(t.minY + t.maxY, 1024, 1);
}

} // namespace
