// The theme table against the runtime stylesheet that publishes it: every
// theme's accents are the ones its data-theme block sets, so that a theme
// added or recoloured in one place and not the other fails here.
#include "extension/themes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {
std::string Ascii(const char16_t* s) {
    std::string out;
    for (; *s; ++s)
        out += char(*s);
    return out;
}

std::string Hex(std::uint32_t rrggbb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", unsigned(rrggbb));
    return buf;
}

std::string Stylesheet() {
    std::ifstream in(std::string(LVX_SOURCE_DIR) + "/web/lumivox.css");
    return {std::istreambuf_iterator<char>(in), {}};
}

// The declarations of the first rule whose selector list contains `selector`.
std::string Block(const std::string& css, const std::string& selector) {
    const size_t at = css.find(selector);
    if (at == std::string::npos)
        return {};
    const size_t open = css.find('{', at);
    return css.substr(open, css.find('}', open) - open);
}

std::string Property(const std::string& block, const std::string& name) {
    std::smatch m;
    const std::regex re(name + R"(:\s*([^;]+);)");
    return std::regex_search(block, m, re) ? m[1].str() : std::string();
}
} // namespace

TEST(Themes, EachThemesAccentsAreItsStylesheetBlocks) {
    const std::string css = Stylesheet();
    ASSERT_FALSE(css.empty());
    // Theme 0 is the first rule that sets the tokens (its selector repeats the
    // root class, to outrank a site's own rules).
    const size_t tokens = css.find("--lvx-accent:");
    ASSERT_NE(tokens, std::string::npos);
    const std::string root = Block(css.substr(css.rfind("\n.", tokens)), "{");
    ASSERT_FALSE(root.empty());
    for (int i = 0; i < kLvxThemeCount; ++i) {
        const LvxTheme& t = LvxThemeFor(i);
        const std::string block = i == 0 ? root : Block(css, "[data-theme=\"" + Ascii(t.name) + "\"]");
        ASSERT_FALSE(block.empty()) << Ascii(t.name) << " has no block in the stylesheet";
        EXPECT_EQ(Property(block, "--lvx-accent"), Hex(t.accent)) << Ascii(t.name);
        EXPECT_EQ(Property(block, "--lvx-accent-2"), Hex(t.accent2)) << Ascii(t.name);
        // A light theme's block darkens the text; a dark one keeps the root's.
        const std::string text = Property(block, "--lvx-text");
        if (!text.empty() || i == 0) {
            EXPECT_EQ(text, Hex(t.base->text)) << Ascii(t.name);
        }
    }
}

TEST(Themes, TheStylesheetHasNoThemeTheTableLacks) {
    const std::string css = Stylesheet();
    std::set<std::string> named;
    for (int i = 0; i < kLvxThemeCount; ++i)
        named.insert(Ascii(LvxThemeFor(i).name));
    const std::regex re(R"re(\[data-theme="([^"]+)"\])re");
    for (auto it = std::sregex_iterator(css.begin(), css.end(), re); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(named.count((*it)[1].str())) << (*it)[1].str();
}

TEST(Themes, UnknownNumbersAreThemeZero) {
    for (int n : {-1, kLvxThemeCount, 9, 1 << 30}) {
        EXPECT_EQ(LvxNormalizeTheme(n), 0) << n;
        EXPECT_EQ(&LvxThemeFor(n), &LvxThemeFor(0)) << n;
    }
    for (int n = 0; n < kLvxThemeCount; ++n)
        EXPECT_EQ(LvxNormalizeTheme(n), n);
}
