// Icon maps and glyph lookups: the built-in tables, map files in a font
// library made here, the keyboard fallback, the glyph cache, font files and
// family names.
#include "extension/BrixelExtension.h"
#include "iconfont/icon_tables.h"
#include "iconfont/iconmap_util.h"
#include "iconfont_fixture.h"
#include <gtest/gtest.h>
#include <set>

namespace {

// Starts from an empty array on purpose: GetIconFontMap leaves out the keyboard fallback when the
// array already holds entries. Each string that comes back has the form "name|code".
std::vector<std::string> Map(CBrixelExtension& e, const char16_t* font) {
    CStringArray entries;
    e.GetIconFontMap(font, entries);
    std::vector<std::string> out;
    for (const CString& s : entries)
        out.push_back(s.ToUtf8());
    return out;
}

TEST(IconTables, CountsRangesAndNamedRows) {
    // A set drops repeated codes. The table has 636 rows but 633 distinct codes, because some
    // names share a glyph, as circle-thin and genderless share F1DB.
    std::set<char16_t> fa;
    for (int i = 0; i < kFontAwesomeIconCount; ++i) {
        EXPECT_GE(kFontAwesomeIcons[i].code, 0xF000);
        EXPECT_LE(kFontAwesomeIcons[i].code, 0xF2B4);
        fa.insert(kFontAwesomeIcons[i].code);
    }
    EXPECT_EQ(kFontAwesomeIconCount, 636);
    EXPECT_EQ(fa.size(), 633u);
    std::set<char16_t> mi;
    for (int i = 0; i < kMaterialIconCount; ++i) {
        EXPECT_GE(kMaterialIcons[i].code, 0xE000);
        EXPECT_LE(kMaterialIcons[i].code, 0xEB4C);
        mi.insert(kMaterialIcons[i].code);
        if (i > 0) {
            // Strictly ascending names, so the table is sorted and no name occurs twice.
            EXPECT_LT(CString(kMaterialIcons[i - 1].name), CString(kMaterialIcons[i].name));
        }
    }
    EXPECT_EQ(kMaterialIconCount, 932);
    // As many codes as rows: unlike the other table, this one gives no code to two names.
    EXPECT_EQ(mi.size(), 932u);
    EXPECT_EQ(kGlyphiconsCodeCount, 260);
    EXPECT_EQ(kIconFamilyCount, 21);
    EXPECT_EQ(kKeyboardCharCount, 94);
    // The first two rows and the last one pin the order of the table, which the map listing
    // follows.
    EXPECT_EQ(CString(kFontAwesomeIcons[0].name), u"500px");
    EXPECT_EQ(CString(kFontAwesomeIcons[1].name), u"adjust");
    EXPECT_EQ(CString(kFontAwesomeIcons[kFontAwesomeIconCount - 1].name), u"youtube-square");
}

// One lookup and its expected code; material chooses which of the two find functions is asked.
struct GlyphRow {
    bool material;
    const char16_t* name;
    char16_t code;
};
// Includes names that occur in both tables with different codes, such as home with F015 and E88A,
// and pairs of names for one code, such as inr and rupee.
const GlyphRow kNamedRows[] = {
    {false, u"play", 0xF04B},         {false, u"pause", 0xF04C},        {false, u"step-backward", 0xF048},
    {false, u"step-forward", 0xF051}, {false, u"home", 0xF015},         {false, u"font-awesome", 0xF2B4},
    {false, u"circle-thin", 0xF1DB},  {false, u"genderless", 0xF1DB},   {false, u"facebook", 0xF09A},
    {false, u"facebook-f", 0xF09A},   {false, u"inr", 0xF156},          {false, u"rupee", 0xF156},
    {false, u"500px", 0xF26E},        {true, u"3d rotation", 0xE84D},   {true, u"zoom out map", 0xE56B},
    {true, u"home", 0xE88A},          {true, u"play arrow", 0xE037},    {true, u"pause", 0xE034},
    {true, u"skip next", 0xE044},     {true, u"skip previous", 0xE045},
};

TEST(IconTables, FindGlyphByExactName) {
    for (const GlyphRow& r : kNamedRows) {
        const CString g = r.material ? FindMaterialGlyph(r.name) : FindFontAwesomeGlyph(r.name);
        // Must hold before g[0] is read, since a name that is not found can give an empty string.
        ASSERT_EQ(g.GetLength(), 1) << CString(r.name).ToUtf8();
        EXPECT_EQ(g[0], r.code) << CString(r.name).ToUtf8();
    }
    EXPECT_EQ(FindFontAwesomeGlyph(u"Play"), u""); // exact, case-sensitive
    EXPECT_EQ(FindFontAwesomeGlyph(u"no-such-icon"), u"");
    EXPECT_EQ(FindMaterialGlyph(u"Home"), CString(char16_t(0xE88A)));
    // The table spells this name "skip next", with a space and the code E044. The underscore form
    // does not match and gives E88A, the glyph of "home", where the Font Awesome lookup gives an
    // empty string. The check before it therefore does not prove that case is ignored.
    EXPECT_EQ(FindMaterialGlyph(u"skip_next"), CString(char16_t(0xE88A)));
}

TEST(IconMap, BuiltInTablesAndTheirFormats) {
    CBrixelExtension e;
    auto fa = Map(e, u"Font Awesome");
    // Ends the test on a wrong count, because the next checks index into the list.
    ASSERT_EQ(fa.size(), 636u);
    // The code is written after the bar as lower-case hexadecimal without a prefix.
    EXPECT_EQ(fa[0], "500px|f26e");
    EXPECT_EQ(fa[1], "adjust|f042");
    EXPECT_EQ(fa.back(), "youtube-square|f166");
    auto mi = Map(e, u"Material Icons");
    ASSERT_EQ(mi.size(), 932u);
    EXPECT_EQ(mi[0], "3d rotation|e84d");
    EXPECT_EQ(mi.back(), "zoom out map|e56b");
    // This font name is matched without regard to case, whereas "font awesome" in lower case
    // misses its table and gets the keyboard.
    for (const char16_t* name : {u"Glyphicons Halflings", u"GLYPHICONS HALFLINGS", u"glyphicons halflings"}) {
        auto gl = Map(e, name);
        ASSERT_EQ(gl.size(), 260u);
        // These icons have no names, so the code stands on both sides of the bar, padded to four
        // digits: U+002A gives 002a.
        EXPECT_EQ(gl[0], "002a|002a");
        EXPECT_EQ(gl[2], "20ac|20ac");
        EXPECT_EQ(gl.back(), "e260|e260");
    }
}

TEST(IconMap, KeyboardFallback) {
    CBrixelExtension e;
    auto kb = Map(e, u"No Such Font");
    // The 94 entries are the printable ASCII characters without the space: 52 letters, 10 digits
    // and 32 signs.
    ASSERT_EQ(kb.size(), 94u);
    EXPECT_EQ(kb.front(), "a|a");
    // The digits follow the 52 letters and run from 1 to 9 with 0 last, so "1" is at 52 and "0" at
    // 61.
    EXPECT_EQ(kb[52], "1|1");
    EXPECT_EQ(kb[61], "0|0");
    EXPECT_EQ(kb.back(), "?|?");
    // The entry of the bar is the character, the separator and the character again.
    EXPECT_NE(std::find(kb.begin(), kb.end(), "|||"), kb.end());
    EXPECT_EQ(e.GetIconFontGlyph(u"No Such Font", u"7"), u"7");
    EXPECT_EQ(e.GetIconFontGlyph(u"No Such Font", u"~"), u"~");
    // Names match without regard to case and the lower-case letters come
    // first, so "Q" finds the entry "q|q".
    EXPECT_EQ(e.GetIconFontGlyph(u"No Such Font", u"Q"), u"q");
    // The vertical bar's entry reads as an empty name: it cannot be found.
    EXPECT_EQ(e.GetIconFontGlyph(u"No Such Font", u"|"), u"");
    // The built-in table's names are case-sensitive: this is not the table.
    EXPECT_EQ(Map(e, u"font awesome").size(), 94u);
}

TEST(IconMap, AppendsAndAFilledArraySuppressesTheFallback) {
    CBrixelExtension e;
    CStringArray entries;
    entries.Add(u"mine|0041");
    // The font is unknown, and the array is not empty, so nothing is added and the caller's entry
    // stays alone.
    e.GetIconFontMap(u"No Such Font", entries);
    ASSERT_EQ(entries.GetSize(), 1);
    EXPECT_EQ(entries[0], u"mine|0041");
    e.GetIconFontMap(u"Font Awesome", entries);
    // A built-in table is appended whatever the array holds: one entry of the caller and 636 of
    // the table, which starts at index 1.
    ASSERT_EQ(entries.GetSize(), 637);
    EXPECT_EQ(entries[1], u"500px|f26e");
}

TEST_F(FontLibrary, IjmapFileInTheFontsFolder) {
    Write("My Icons/my.ijmap", "{\"icons\":{\"e84d\":{\"name\":\"3d Rotation\"},"
                               "\"e88a\":{\"name\":\"Home\",\"alias\":\"House &amp; Garden\"}}}");
    CBrixelExtension e;
    // The second argument is the folder of the Font Awesome file, which this test does not need.
    e.SetFontLibraryFolder(Lib(), u"");
    // Each string inside a code's object becomes an entry of its own, whatever its key is called,
    // so e88a is listed twice. Character references are decoded on the way.
    EXPECT_EQ(Map(e, u"My Icons"),
              (std::vector<std::string>{"3d Rotation|e84d", "Home|e88a", "House & Garden|e88a"}));
    EXPECT_EQ(e.GetIconFontGlyph(u"My Icons", u"3d rotation"), CString(char16_t(0xE84D)));
    // The search works on the decoded name and ignores case.
    EXPECT_EQ(e.GetIconFontGlyph(u"My Icons", u"house & garden"), CString(char16_t(0xE88A)));
}

// Map files of today: UTF-8 names (with or without a byte order mark) and
// codes beyond U+FFFF, as in Material Design Icons.
TEST_F(FontLibrary, Utf8MapWithCodesBeyondTheFirstPlane) {
    const std::string map = "{\"icons\":{\"f0001\":{\"name\":\"Caf\xc3\xa9 \xe2\x98\x95\"},"
                            "\"f01c9\":{\"name\":\"\xf0\x9f\x8e\xb5 Music\"},"
                            "\"e84d\":{\"name\":\"3d Rotation\"}}}";
    Write("MDI/materialdesignicons.ijmap", map);
    // The same text behind a byte order mark, in a folder of its own, must give the same list and
    // the same glyphs.
    Write("MDI Bom/materialdesignicons.ijmap", "\xef\xbb\xbf" + map);
    CBrixelExtension e;
    e.SetFontLibraryFolder(Lib(), u"");
    for (const char16_t* font : {u"MDI", u"MDI Bom"}) {
        const std::string f = CString(font).ToUtf8();
        EXPECT_EQ(Map(e, font),
                  (std::vector<std::string>{"Caf\xc3\xa9 \xe2\x98\x95|f0001", "\xf0\x9f\x8e\xb5 Music|f01c9",
                                            "3d Rotation|e84d"}))
            << f;
        // Compared as UTF-16 text, where a code beyond U+FFFF takes two units. The request writes
        // É for the é of the file and still matches.
        EXPECT_EQ(e.GetIconFontGlyph(font, u"CAF\u00c9 \u2615").str(), u"\U000F0001") << f;
        EXPECT_EQ(e.GetIconFontGlyph(font, u"\U0001F3B5 music").str(), u"\U000F01C9") << f;
        EXPECT_EQ(e.GetIconFontGlyph(font, u"3d rotation").str(), u"\uE84D") << f;
    }
    CString cached;
    // The cache key is the font, a bar and the name as it was asked for, here with the capital É,
    // not the spelling of the file.
    ASSERT_TRUE(e.m_iconMapCache.Lookup(u"MDI|CAF\u00c9 \u2615", cached));
    EXPECT_EQ(cached.str(), u"\U000F0001");
    // A file that is not UTF-8 is still read in the code page.
    Write("Ansi/m.json", "{\"icons\":{\"0041\":{\"name\":\"caf\xe9 \x80\"}}}");
    // The byte e9 before a space is not valid UTF-8, so the file falls back to the code page,
    // where e9 is é and 80 is the euro sign. The list itself is UTF-8 again.
    EXPECT_EQ(Map(e, u"Ansi"), (std::vector<std::string>{"caf\xc3\xa9 \xe2\x82\xac|0041"}));
}

TEST_F(FontLibrary, JsonIsPreferredAndOnlyTheFirstFileCounts) {
    // "Icons" with a capital is accepted as the icons member, and the key "n" does as well as
    // "name".
    Write("Set/a.json", "{\"Icons\":{\"0041\":{\"n\":\"from-json\"}}}");
    Write("Set/b.json", "{\"icons\":{\"0042\":{\"n\":\"second-json\"}}}");
    Write("Set/c.ijmap", "{\"icons\":{\"0043\":{\"n\":\"from-ijmap\"}}}");
    CBrixelExtension e;
    e.SetFontLibraryFolder(Lib(), u"");
    // The entries of b.json and c.ijmap are missing from the result: one file is chosen, and the
    // files of a folder are not merged.
    EXPECT_EQ(Map(e, u"Set"), (std::vector<std::string>{"from-json|0041"}));
    // A folder named like a map file is a match: the ijmap is not looked for.
    Mkdir("Odd/dir.json");
    Write("Odd/c.ijmap", "{\"icons\":{\"0043\":{\"n\":\"from-ijmap\"}}}");
    // The folder dir.json was chosen as the map but cannot be read as one, so the keyboard comes
    // out.
    EXPECT_EQ(Map(e, u"Odd").size(), 94u);
    // With the ijmap extension a folder is passed over, unlike with json, and the file y.ijmap is
    // read.
    Mkdir("Dirs/x.ijmap");
    Write("Dirs/y.ijmap", "{\"icons\":{\"0044\":{\"n\":\"file\"}}}");
    EXPECT_EQ(Map(e, u"Dirs"), (std::vector<std::string>{"file|0044"}));
}

TEST_F(FontLibrary, BadOrEmptyMapFilesGiveTheKeyboard) {
    // Each pair is a path under the library and the text to write there. The part before the slash
    // is also the font name that is asked for.
    const std::pair<const char*, const char*> files[] = {
        {"Syntax/m.json", "{\"icons\":{\"e84d\":{\"name\":\"x\"}"}, // left open
        {"Nokey/m.json", "{\"icons\":{\"e84d\":{\"name\"}}}"},      // a key without value
        {"Unquoted/m.json", "{icons:{e84d:{name:x}}}"},             // bare keys
        // Not UTF-8 after its byte order mark: read in the code page, the mark
        // starts a primitive of characters above 126.
        {"Bom/m.json", "\xef\xbb\xbf{\"icons\":{\"e84d\":{\"n\":\"caf\xe9\"}}}"},
        {"Other/m.json", "{\"glyphs\":{\"e84d\":{\"name\":\"x\"}}}"}, // no icons member
    };
    CBrixelExtension e;
    e.SetFontLibraryFolder(Lib(), u"");
    for (const auto& [path, text] : files) {
        Write(path, text);
        const std::string font = std::string(path).substr(0, std::string(path).find('/'));
        std::vector<std::string> entries;
        // Bad text must not surface as an exception; the list is filled inside the macro so that
        // it can be counted afterwards.
        EXPECT_NO_THROW(entries = Map(e, CString::FromUtf8(font))) << path;
        // Exactly 94 shows that the fallback replaced the list and that no entries of a half-read
        // file were left in it.
        EXPECT_EQ(entries.size(), 94u) << path;
    }
}

TEST_F(FontLibrary, GlyphCacheKeysAndLifetime) {
    Write("Cached/m.json", "{\"icons\":{\"0041\":{\"n\":\"Alpha\"}}}");
    CBrixelExtension e;
    e.SetFontLibraryFolder(Lib(), u"");
    // GetIconFontGlyph ignores case, so "Play" finds the row "play", although the table's own find
    // function would not.
    EXPECT_EQ(e.GetIconFontGlyph(u"Font Awesome", u"Play"), CString(char16_t(0xF04B)));
    CString v;
    EXPECT_TRUE(e.m_iconMapCache.Lookup(u"Font Awesome|Play", v));
    // The key keeps the case of the request, so "Font Awesome|play" has not been stored yet.
    EXPECT_FALSE(e.m_iconMapCache.Lookup(u"Font Awesome|play", v));
    EXPECT_EQ(e.GetIconFontGlyph(u"Font Awesome", u"nothing-like-this"), u"");
    // A search that finds nothing is not stored, which leaves the one entry counted below.
    EXPECT_FALSE(e.m_iconMapCache.Lookup(u"Font Awesome|nothing-like-this", v));
    EXPECT_EQ(e.m_iconMapCache.GetCount(), 1);

    // The code 0041 is hexadecimal, 65 in decimal, which is the letter A.
    EXPECT_EQ(e.GetIconFontGlyph(u"Cached", u"alpha"), u"A");
    // With the map file gone, a later hit can come from the cache alone.
    Remove("Cached/m.json");
    // Found once, the glyph stays for the object's life; other keys do not.
    EXPECT_EQ(e.GetIconFontGlyph(u"Cached", u"alpha"), u"A");
    // "Cached|Alpha" is another key than "Cached|alpha", so the map is looked for again. Now it is
    // the keyboard, which has no such name.
    EXPECT_EQ(e.GetIconFontGlyph(u"Cached", u"Alpha"), u"");
    // A stored value answers as it stands.
    e.m_iconMapCache.SetAt(u"Font Awesome|home", u"Z");
    // The table's own glyph for home is F015; getting "Z" shows that the cache is asked before the
    // table.
    EXPECT_EQ(e.GetIconFontGlyph(u"Font Awesome", u"home"), u"Z");
}

// The code half of a map entry and the glyph it must give, in UTF-16 units.
struct GlyphPartCase {
    const char16_t* part;
    std::u16string glyph;
};
// A single character is the glyph itself, so "7" stays 7, while "41" is read as hexadecimal and
// gives A. Leading spaces, a sign and 0x are accepted, and reading stops at the first character
// that is no digit. Without digits the result is one zero character, not an empty string. 11e84d
// lies above 10ffff, so its low 16 bits, E84D, remain; -f0001 ends in FFFF in the same way.
const GlyphPartCase kGlyphParts[] = {
    {u"e84d", u"\uE84D"},
    {u"E84D", u"\uE84D"},
    {u"0xe84d", u"\uE84D"},
    {u"  +f04b", u"\uF04B"},
    {u"f04bzz", u"\uF04B"},
    {u"ffff", u"\uFFFF"},
    {u"x", u"x"},
    {u"7", u"7"},
    {u"41", u"A"},
    {u"zz", std::u16string(1, u'\0')},
    {u"", std::u16string(1, u'\0')},
    {u"-1", u"\uFFFF"},
    {u"ffffffffff", u"\uFFFF"},
    // Beyond the first plane: the surrogate pair (these were cut to 16 bits).
    {u"10000", u"\U00010000"},
    {u"1e84d", u"\U0001E84D"},
    {u"f0001", u"\U000F0001"},
    {u"0xF0001", u"\U000F0001"},
    {u"10ffff", u"\U0010FFFF"},
    // No code point at all: the 16-bit reading stays.
    {u"11e84d", u"\uE84D"},
    {u"-f0001", u"\uFFFF"},
    // One character written as its pair is the glyph itself; two units that
    // are no pair are read as a number.
    {u"\U000F0001", u"\U000F0001"},
    {u"\xD83Dz", std::u16string(1, u'\0')},
};

TEST(IconMap, GlyphPartsReadAsCharacterOrHex) {
    for (const GlyphPartCase& c : kGlyphParts)
        EXPECT_EQ(LvxGlyphOfEntryPart(c.part).str(), c.glyph) << CString(c.part).ToUtf8();
    // The text holds the pair DB80 DC01: 0x380 times 0x400 plus 1 plus 0x10000 is 0xF0001.
    EXPECT_EQ(LvxCodePointOfGlyph(u"\U000F0001"), 0xF0001u);
    EXPECT_EQ(LvxCodePointOfGlyph(u"\U0010FFFF"), 0x10FFFFu);
    EXPECT_EQ(LvxCodePointOfGlyph(u"\uE84D"), 0xE84Du);
    EXPECT_EQ(LvxCodePointOfGlyph(u"\xDC00\xD800"), 0xDC00u); // reversed: no pair
    EXPECT_EQ(LvxCodePointOfGlyph(u""), 0u);
    CString name, glyph;
    // The first bar ends the name and the second ends the glyph, so both are empty here. This is
    // why the keyboard's bar can be listed but not looked up.
    EXPECT_TRUE(LvxSplitEntry(u"|||", name, glyph));
    EXPECT_EQ(name, u"");
    EXPECT_EQ(glyph, u"");
    EXPECT_TRUE(LvxSplitEntry(u"a|b|c", name, glyph));
    // What follows the second bar is dropped.
    EXPECT_EQ(glyph, u"b");
}

TEST_F(FontLibrary, FontFilesAndFamilyNames) {
    CBrixelExtension e;
    e.SetFontLibraryFolder(Lib(), u"C:\\fonts\\");
    EXPECT_EQ(e.GetFontAwesomeFileName(), u"C:\\fonts\\fontawesome-webfont.ttf");
    e.SetFontLibraryFolder(Lib(), u"/opt/fa");
    // Folder and file name are joined as they stand, so the caller has to supply the trailing
    // separator.
    EXPECT_EQ(e.GetFontAwesomeFileName(), u"/opt/fafontawesome-webfont.ttf");

    // A folder with a matching name must be passed over in favour of the file.
    Mkdir("Dirs/skip.ttf");
    Write("Dirs/real.ttf", "not a font");
    // The content plays no part in this lookup: a text file named .ttf is returned with its full
    // path.
    EXPECT_EQ(e.GetIconFontFileName(u"Dirs"), Lib() + u"Dirs/real.ttf");
    EXPECT_EQ(e.GetIconFontFileName(u"Nowhere"), u"");

    // Alias names are translated by a table. The Regular face maps to the plain family, while the
    // host test expects Solid to keep its suffix.
    EXPECT_EQ(e.GetFamilyName(u"Font Awesome 5 Regular"), u"Font Awesome 5 Free");
    EXPECT_EQ(e.GetFamilyName(u"Open Iconic"), u"Icons iconic");
    EXPECT_EQ(e.GetFamilyName(u"font awesome"), u"font awesome"); // the table is case-sensitive
    EXPECT_EQ(e.GetFamilyName(u"Nowhere"), u"Nowhere");
    EXPECT_EQ(e.GetFamilyName(u"Dirs"), u"Dirs"); // a file that is no font
}

TEST_F(FontLibrary, FamilyNameReadFromTheFontFile) {
    const std::string mi = NpmFile(kMaterialFont);
    if (mi.empty())
        GTEST_SKIP() << "npm package material-design-icons-iconfont not installed (run npm ci)";
    // The family name expected below is neither the folder's name nor the file's, so it has to
    // come from inside the font.
    Copy(mi, "Google Set/MaterialIcons-Regular.ttf");
    CBrixelExtension e;
    e.SetFontLibraryFolder(Lib(), u"");
    EXPECT_EQ(e.GetIconFontFileName(u"Google Set"), Lib() + u"Google Set/MaterialIcons-Regular.ttf");
    EXPECT_EQ(e.GetFamilyName(u"Google Set"), u"Material Icons");
}

} // namespace
