// The icon commands of lumivox-host, which reach the module's exported
// operations by name.
#include "iconfont_fixture.h"
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

struct HostRun {
    int status;
    std::string out;
};

HostRun Host(const std::string& args) {
    const std::string cmd =
        std::string("'") + LVX_HOST_PATH + "' --module '" + LVX_MODULE_PATH + "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    HostRun r{-1, ""};
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

size_t Lines(const std::string& s) {
    return size_t(std::count(s.begin(), s.end(), '\n'));
}

TEST_F(FontLibrary, HostIconMapGlyphAndFamily) {
    Write("Mine/map.ijmap", "{\"icons\":{\"e84d\":{\"name\":\"3d Rotation\"}}}");
    const std::string lib = " --font-library '" + Lib().ToUtf8() + "'";
    auto map = Host("iconmap 'Font Awesome'");
    EXPECT_EQ(map.status, 0);
    EXPECT_EQ(Lines(map.out), 636u);
    EXPECT_EQ(map.out.substr(0, 11), "500px|f26e\n");
    EXPECT_EQ(Host("iconmap Mine" + lib).out, "3d Rotation|e84d\n");
    EXPECT_EQ(Lines(Host("iconmap Nothing" + lib).out), 94u);
    EXPECT_EQ(Host("glyph Mine '3D ROTATION'" + lib).out, "U+E84D \xee\xa1\x8d\n");
    EXPECT_EQ(Host("glyph 'Font Awesome' Play").out, "U+F04B \xef\x81\x8b\n");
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
    Copy(material, "Material Icons/MaterialIcons-Regular.ttf");
    const std::string faFolder = awesome.substr(0, awesome.rfind('/'));
    auto play = Host("svg play --fontawesome-folder '" + faFolder + "'");
    EXPECT_EQ(play.status, 0);
    EXPECT_EQ(play.out.substr(0, 1), "M");
    auto home = Host("svg home --icon-font 'Material Icons' --font-library '" + Lib().ToUtf8() + "'");
    EXPECT_EQ(home.status, 0);
    EXPECT_NE(home.out, play.out);
    EXPECT_EQ(home.out.substr(home.out.size() - 3), "Z \n");
    EXPECT_EQ(Host("svg nothing-like-this --fontawesome-folder '" + faFolder + "'").status, 1);
}

} // namespace
