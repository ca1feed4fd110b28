// The icon commands of lumivox-host, which reach the module's exported
// operations by name.
#include "iconfont_fixture.h"
#include "tests/support/host_run.h"
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Arguments travel as one string, so callers put single quotes around names with spaces and around
// folder paths. The result carries the exit status and the two output streams apart, as status,
// out and err.
HostRun Host(const std::string& args) {
    return RunHost(args);
}

// Counts newline characters, so a last line without one would not be counted.
size_t Lines(const std::string& s) {
    return size_t(std::count(s.begin(), s.end(), '\n'));
}

TEST_F(FontLibrary, HostIconMapGlyphAndFamily) {
    Write("Mine/map.ijmap", "{\"icons\":{\"e84d\":{\"name\":\"3d Rotation\"}}}");
    // Starts with a space so that it can be appended straight to a command and its arguments.
    const std::string lib = " --font-library '" + Lib().ToUtf8() + "'";
    auto map = Host("iconmap 'Font Awesome'");
    EXPECT_EQ(map.status, 0);
    // One line for each row of the built-in table, 636 in all, so the list has no heading line.
    EXPECT_EQ(Lines(map.out), 636u);
    // Eleven characters are the whole first line: five of name, the bar, four of code and the
    // newline.
    EXPECT_EQ(map.out.substr(0, 11), "500px|f26e\n");
    EXPECT_EQ(Host("iconmap Mine" + lib).out, "3d Rotation|e84d\n");
    // No folder of this name was written. The command then lists the 94 keyboard characters and
    // does not fail.
    EXPECT_EQ(Lines(Host("iconmap Nothing" + lib).out), 94u);
    // The name is found without regard to case. The output is the code point in upper-case
    // hexadecimal, a space and the glyph in UTF-8: U+E84D is the three bytes ee a1 8d.
    EXPECT_EQ(Host("glyph Mine '3D ROTATION'" + lib).out, "U+E84D \xee\xa1\x8d\n");
    EXPECT_EQ(Host("glyph 'Font Awesome' Play").out, "U+F04B \xef\x81\x8b\n");
    // Status 1 means the icon was not found; the last check of this test expects 2 when the icon
    // name is left out altogether.
    EXPECT_EQ(Host("glyph 'Font Awesome' nothing").status, 1);
    EXPECT_EQ(Host("family 'Font Awesome 5 Solid'").out, "Font Awesome 5 Free Solid\n");
    EXPECT_EQ(Host("family Elsewhere").out, "Elsewhere\n");
    EXPECT_EQ(Host("glyph 'Font Awesome'").status, 2);
}

TEST_F(FontLibrary, HostSvgWithTheElementsIconFont) {
    const std::string awesome = NpmFile(kAwesomeFont), material = NpmFile(kMaterialFont);
    if (awesome.empty() || material.empty())
        GTEST_SKIP()
            << "npm packages font-awesome and material-design-icons-iconfont not installed (run npm ci)";
    // The folder under the library, not the file, carries the name that --icon-font asks for
    // below.
    Copy(material, "Material Icons/MaterialIcons-Regular.ttf");
    // Cuts before the last slash, so the folder is passed without a trailing separator.
    const std::string faFolder = awesome.substr(0, awesome.rfind('/'));
    auto play = Host("svg play --fontawesome-folder '" + faFolder + "'");
    EXPECT_EQ(play.status, 0);
    // SVG path data opens with a moveto command, so an "M" in front shows that an outline was
    // written and not a message.
    EXPECT_EQ(play.out.substr(0, 1), "M");
    auto home = Host("svg home --icon-font 'Material Icons' --font-library '" + Lib().ToUtf8() + "'");
    EXPECT_EQ(home.status, 0);
    EXPECT_NE(home.out, play.out);
    // The path closes its last contour with Z, followed by a space and the newline.
    EXPECT_EQ(home.out.substr(home.out.size() - 3), "Z \n");
    EXPECT_EQ(Host("svg nothing-like-this --fontawesome-folder '" + faFolder + "'").status, 1);
}

TEST_F(FontLibrary, HostWarnsOfAMapFileWithoutHexadecimalGlyphs) {
    // An IcoMoon selection.json: "icons" is an array of objects, so its
    // entries are named after values and coded by keys.
    Write(
        "IcoMoon/selection.json",
        "{\"IcoMoonType\":\"selection\",\"icons\":[{\"icon\":{\"paths\":[\"M0 0L1 1\"],\"tags\":[\"home\"]},"
        "\"properties\":{\"name\":\"home\",\"code\":59648}}]}");
    // One hexadecimal key is enough to keep the command quiet: "f0001" counts although "x" beside
    // it is no number.
    Write("Good/map.json", "{\"icons\":{\"f0001\":{\"name\":\"ok\"},\"x\":{\"name\":\"char\"}}}");
    Write("Chars/map.json", "{\"icons\":{\"A\":{\"name\":\"alpha\"}}}");
    const std::string lib = " --font-library '" + Lib().ToUtf8() + "'";
    const auto foreign = Host("iconmap IcoMoon" + lib);
    // The warning leaves the exit status at 0, and the list is still written.
    EXPECT_EQ(foreign.status, 0);
    // The member "name":"home" sits in the object "properties", so the value becomes the name and
    // the object's key takes the place of the code.
    EXPECT_NE(foreign.out.find("home|properties\n"), std::string::npos) << foreign.out;
    EXPECT_NE(foreign.err.find("warning: none of the "), std::string::npos) << foreign.err;
    EXPECT_NE(foreign.err.find("'IcoMoon' has a hexadecimal glyph"), std::string::npos) << foreign.err;
    EXPECT_EQ(foreign.out.find("warning"), std::string::npos); // the list itself stays clean
    // Maps with codes, maps keyed by the characters themselves, the keyboard
    // fallback and the built-in tables are no cause for a warning.
    for (const std::string font : {"Good", "Chars", "Nothing", "'Font Awesome'", "'Glyphicons Halflings'"}) {
        // Names with spaces bring their own quotes in the list above, because they are spliced
        // into the command as they stand.
        const auto r = Host("iconmap " + font + lib);
        EXPECT_EQ(r.status, 0) << font;
        EXPECT_GT(Lines(r.out), 0u) << font;
        // Compares the whole error stream with nothing, so a message of another kind fails here
        // too.
        EXPECT_EQ(r.err, "") << font;
    }
}

TEST_F(FontLibrary, HostGlyphsBeyondTheFirstPlane) {
    Write("MDI/m.ijmap",
          "\xef\xbb\xbf{\"icons\":{\"f0001\":{\"name\":\"Caf\xc3\xa9\"},\"e84d\":{\"name\":\"3d\"}}}");
    const std::string lib = " --font-library '" + Lib().ToUtf8() + "'";
    // The list keeps the order of the file and the keys as written, and the byte order mark does
    // not leak into the first name.
    EXPECT_EQ(Host("iconmap MDI" + lib).out, "Caf\xc3\xa9|f0001\n3d|e84d\n");
    // Case is folded beyond ASCII: c3 89 in the request matches c3 a9 in the file. The glyph
    // U+F0001 takes four bytes in UTF-8.
    EXPECT_EQ(Host("glyph MDI 'CAF\xc3\x89'" + lib).out, "U+F0001 \xf3\xb0\x80\x81\n");
    EXPECT_EQ(Host("glyph MDI 3D" + lib).out, "U+E84D \xee\xa1\x8d\n");
}

// The numbers of an SVG document's view box and every number of its path.
struct SvgDocument {
    // The numbers stay 0 when the header does not match, so a missing view box shows up as a wrong
    // width in the test that uses them.
    long x = 0, y = 0, width = 0, height = 0, attrWidth = 0, attrHeight = 0;
    std::string d;
};
SvgDocument ParseSvgDocument(const std::string& text) {
    SvgDocument s;
    std::smatch m;
    // Expects the attributes in this order with single spaces between them, and whole numbers. A
    // minus sign is accepted for the origin but not for the sizes.
    const std::regex head("viewBox=\"(-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)\" width=\"([0-9]+)\" "
                          "height=\"([0-9]+)\"");
    if (std::regex_search(text, m, head)) {
        s.x = std::stol(m[1]);
        s.y = std::stol(m[2]);
        s.width = std::stol(m[3]);
        s.height = std::stol(m[4]);
        s.attrWidth = std::stol(m[5]);
        s.attrHeight = std::stol(m[6]);
    }
    // The space in front keeps the pattern from matching inside a longer attribute name such as
    // id.
    const std::regex path(" d=\"([^\"]*)\"");
    if (std::regex_search(text, m, path))
        s.d = m[1];
    return s;
}

// Reads the path as a flat run of numbers that alternate between x and y. This holds only while
// the path uses absolute coordinates in pairs; a command with a single number would swap the axes
// for the rest.
void ExpectBoxHoldsThePath(const SvgDocument& s) {
    const std::regex num("-?[0-9]+");
    bool isY = false;
    size_t count = 0;
    for (auto it = std::sregex_iterator(s.d.begin(), s.d.end(), num); it != std::sregex_iterator(); ++it) {
        const long v = std::stol(it->str());
        // For the tall icon a y value must lie between -205 and -205 + 1434 = 1229.
        const long from = isY ? s.y : s.x, size = isY ? s.height : s.width;
        EXPECT_GE(v, from) << (isY ? "y " : "x ") << s.d;
        EXPECT_LE(v, from + size) << (isY ? "y " : "x ") << s.d;
        isY = !isY;
        ++count;
    }
    // An empty path would pass the loop without one check. A rectangle already has four corners,
    // which makes eight numbers.
    EXPECT_GT(count, 6u);
}

TEST_F(FontLibrary, HostSvgDocumentHoldsTheWholeOutline) {
    if (!MakeFont("Planes/planes.ttf"))
        GTEST_SKIP() << kNoFontTools;
    Write("Planes/planes.ijmap", "{\"icons\":{\"f0001\":{\"name\":\"rect\"},\"f0002\":{\"name\":\"wide\"},"
                                 "\"f0003\":{\"name\":\"tall\"}}}");
    const std::string font = " --icon-font Planes --font-library '" + Lib().ToUtf8() + "'";
    struct Case {
        const char* name;
        long x, y, width, height; // the view box expected
    };
    // The rectangle fits: the box stays 0 0 1024 1024. The wide bar runs to
    // x 1536; the tall one, centred, runs from y -205 to 1229.
    for (const Case& c : {Case{"rect", 0, 0, 1024, 1024}, Case{"wide", 0, 0, 1536, 1024},
                          Case{"tall", 0, -205, 1024, 1434}}) {
        // The same icon is drawn twice, first as bare path data and then as a document, so that
        // the two paths can be compared.
        const auto plain = Host("svg " + std::string(c.name) + font);
        const auto doc = Host("svg " + std::string(c.name) + " --svg-document" + font);
        // Stops the whole test at the first failure, since there would be no document to take
        // apart.
        ASSERT_EQ(doc.status, 0) << c.name;
        const SvgDocument s = ParseSvgDocument(doc.out);
        EXPECT_EQ(s.d + "\n", plain.out) << c.name; // the path data as it stands
        ExpectBoxHoldsThePath(s);
        EXPECT_NEAR(s.x, c.x, 1) << c.name;
        EXPECT_NEAR(s.y, c.y, 1) << c.name;
        EXPECT_NEAR(s.width, c.width, 1) << c.name;
        EXPECT_NEAR(s.height, c.height, 1) << c.name;
        // The drawn size must equal the view box exactly, one pixel to the unit, while the box
        // itself may differ by 1 from the expected numbers.
        EXPECT_EQ(s.attrWidth, s.width) << c.name;
        EXPECT_EQ(s.attrHeight, s.height) << c.name;
    }
}

} // namespace
