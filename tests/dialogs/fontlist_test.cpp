// The font catalogue behind the font name list: outline fonts of the
// TrueType kind, one entry per family, symbol-encoded fonts left out.
#include "platform/ui/shell.h"
#include "tests/support/temp_folder.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Fills a temporary folder with font files and checks which family names the enumerator reports,
// then checks the system-wide list for duplicates. The symbol font is made on the spot: an
// ordinary TrueType file is read into memory, its character map records are rewritten, and the
// result is saved beside the plain copies. The names are sorted before they are compared, so the
// enumeration order does not matter.
std::vector<unsigned char> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
// Big-endian, as TrueType stores its numbers: bytes 01 02 give 258. The at() calls throw on a
// truncated file instead of reading past its end.
unsigned Be16(const std::vector<unsigned char>& b, size_t at) {
    return unsigned(b.at(at) << 8 | b.at(at + 1));
}
unsigned Be32(const std::vector<unsigned char>& b, size_t at) {
    return Be16(b, at) << 16 | Be16(b, at + 2);
}

// Rewrites every character map of a TrueType file as a Windows symbol map
// (platform 3, encoding 0): what a symbol font carries, and nothing else.
std::vector<unsigned char> AsSymbolFont(std::vector<unsigned char> b) {
    // The table count follows the four-byte version at the start of the file.
    const unsigned tables = Be16(b, 4);
    for (unsigned t = 0; t < tables; ++t) {
        // Table records of 16 bytes follow a 12-byte header, so the third one (t = 2) starts at
        // 44.
        const size_t rec = 12 + 16 * t;
        if (std::memcmp(&b.at(rec), "cmap", 4) != 0)
            continue;
        // A record holds tag, checksum, offset and length, four bytes apiece; the offset counts
        // from the start of the file.
        const size_t cmap = Be32(b, rec + 8);
        const unsigned count = Be16(b, cmap + 2);
        for (unsigned i = 0; i < count; ++i) {
            // The cmap header takes 4 bytes and an encoding record 8, so the second record starts
            // 12 bytes into the table.
            const size_t enc = cmap + 4 + 8 * i;
            // Two big-endian 16-bit values: platform 3, then encoding 0. The record's last four
            // bytes, the subtable offset, stay as they were, so the glyph mapping is still found.
            b.at(enc) = 0;
            b.at(enc + 1) = 3;
            b.at(enc + 2) = 0;
            b.at(enc + 3) = 0;
        }
    }
    return b;
}

class FontCatalogue : public ::testing::Test {
  protected:
    void Copy(const char* from, const char* name) { fs::copy_file(from, dir / name); }
    const TempFolder dir{"lvx-fonts"};
};

// The regular and bold files share the family "DejaVu Sans", which must appear once. The serif
// goes in only as a symbol font, so its name in the result would mean the symbol filter had
// failed.
TEST_F(FontCatalogue, KeepsOutlineFamiliesOnceAndDropsSymbolBitmapAndType1) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* dejavuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const char* bitmap = "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz";
    const char* type1 = "/usr/share/fonts/X11/Type1/C059-Roman.pfb";
    for (const char* f : {dejavu, dejavuBold, serif, mono})
        if (!fs::exists(f))
            GTEST_SKIP() << "font fixture missing: " << f;
    Copy(dejavu, "a.ttf");
    Copy(dejavuBold, "b.ttf");
    Copy(mono, "c.ttf");
    {
        std::vector<unsigned char> sym = AsSymbolFont(ReadBytes(serif));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the folder is enumerated.
        std::ofstream(dir / "symbol.ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(sym.data()), long(sym.size()));
    }
    // The bitmap and Type 1 samples are optional: without them the expected list is the same and
    // the test still runs.
    if (fs::exists(bitmap))
        Copy(bitmap, "fixed.pcf.gz");
    if (fs::exists(type1))
        Copy(type1, "c059.pfb");

    std::vector<std::string> names;
    for (const CString& f : LvxEnumOutlineFontFamiliesIn(dir.path.c_str()))
        names.push_back(f.ToUtf8());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono"}));
}

TEST_F(FontCatalogue, EmptyFolderGivesAnEmptyList) {
    EXPECT_TRUE(LvxEnumOutlineFontFamiliesIn(dir.path.c_str()).empty());
}

TEST(FontCatalogueSystem, HasNoDuplicates) {
    std::vector<CString> all = LvxEnumOutlineFontFamilies();
    std::vector<std::string> names;
    for (const CString& f : all)
        names.push_back(f.ToUtf8());
    // adjacent_find compares neighbours only, so equal names have to be brought together first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
}
} // namespace
