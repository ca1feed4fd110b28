// A font library folder made for each test in a temporary directory, and the
// npm packages' font files where they are installed.
#pragma once
#include "platform/core/afx.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

constexpr const char* kAwesomeFont = "node_modules/font-awesome/fonts/fontawesome-webfont.ttf";
constexpr const char* kMaterialFont =
    "node_modules/material-design-icons-iconfont/dist/fonts/MaterialIcons-Regular.ttf";

// The path of a file of the npm packages, or empty when it is not installed.
inline std::string NpmFile(const char* relative) {
    const std::filesystem::path p = std::filesystem::path(LVX_SOURCE_DIR) / relative;
    return std::filesystem::is_regular_file(p) ? p.string() : std::string();
}

// Builds the font of make_test_font.py (glyphs at U+F0001 to U+F0003, a
// triangle at U+0001 and U+E001) at out with a Python that has fontTools:
// Debian's own first, since another python3 on PATH may lack the package.
// False when none has it.
inline bool MakeTestFont(const std::filesystem::path& out) {
    std::filesystem::create_directories(out.parent_path());
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string cmd = std::string(python) + " '" + LVX_SOURCE_DIR +
                                "/tests/iconfont/make_test_font.py' '" + out.string() + "' 2>/dev/null";
        const int st = std::system(cmd.c_str());
        if (WIFEXITED(st) && WEXITSTATUS(st) == 0 && std::filesystem::is_regular_file(out))
            return true;
    }
    return false;
}
constexpr const char* kNoFontTools = "fontTools not installed (Debian package python3-fonttools)";

class FontLibrary : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(root / "lib"); }
    // The library folder as the host passes it: with a trailing separator.
    CString Lib() const { return CString::FromUtf8((root / "lib").string() + "/"); }
    void Write(const std::string& relative, const std::string& bytes) {
        const auto p = root / "lib" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    bool MakeFont(const std::string& relative) { return MakeTestFont(root / "lib" / relative); }
    void Mkdir(const std::string& relative) { std::filesystem::create_directories(root / "lib" / relative); }
    void Remove(const std::string& relative) { std::filesystem::remove(root / "lib" / relative); }
    void Copy(const std::string& from, const std::string& relative) {
        const auto p = root / "lib" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::copy_file(from, p, std::filesystem::copy_options::overwrite_existing);
    }
    const TempFolder root{"lvx-fonts"};
};
