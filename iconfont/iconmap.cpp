// Icon font lookups: the icon map of a named icon font (built-in table, map
// file or keyboard characters), one icon's glyph with its cache, the font's
// file and its family name.
#include "extension/BrixelExtension.h"
#include "iconfont/icon_tables.h"
#include "iconfont/iconmap_util.h"
#include "iconfont/json_reader.h"
#include "platform/font/font_file.h"

namespace {

// The first entry of the folder matching pattern that is not a directory.
CString FirstFileMatching(const CString& pattern, bool* anyMatch = nullptr) {
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    if (anyMatch)
        *anyMatch = more != FALSE;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDirectory())
            return find.GetFilePath();
    }
    return CString();
}

// Appends "name|code" for every member of every "icons" object of a map file.
void AppendMapFile(const CString& folder, const char16_t* fontName, CStringArray& entries) {
    // Folder strings are prefixes that end with a separator; on this platform
    // the separator between the font's folder and its files is "/".
    const CString base = folder + fontName + u"/";
    bool anyJson = false;
    CString file = FirstFileMatching(base + u"*.json", &anyJson);
    if (!anyJson)
        file = FirstFileMatching(base + u"*.ijmap");
    if (file.IsEmpty())
        return;
    CXmlDocument doc;
    if (doc.LoadJsonFile(file) != 0)
        return;
    for (CXmlElement* top = doc.GetFirstChild(&doc.m_root); top; top = doc.GetNextChild(&doc.m_root)) {
        if (top->m_name.CompareNoCase(u"icons") != 0)
            continue;
        for (CXmlElement* code = doc.GetFirstChild(top); code; code = doc.GetNextChild(top))
            for (CXmlElement* name = doc.GetFirstChild(code); name; name = doc.GetNextChild(code))
                entries.Add(name->GetDecodedValue() + u"|" + code->m_name);
    }
}

bool IsSurrogatePair(char16_t high, char16_t low) {
    return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
}

void AppendTable(const LvxIconRow* rows, int count, CStringArray& entries) {
    CString entry;
    for (int i = 0; i < count; ++i) {
        entry.Format(u"%s|%04x", rows[i].name, unsigned(rows[i].code));
        entries.Add(entry);
    }
}

} // namespace

CString LvxGlyphOfEntryPart(const CString& glyph) {
    if (glyph.GetLength() == 1 || (glyph.GetLength() == 2 && IsSurrogatePair(glyph[0], glyph[1])))
        return glyph;
    // _tcstol semantics with a 32-bit long: white space, a sign, "0x", hex
    // digits up to the first other character, saturating on overflow.
    const char16_t* p = glyph;
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        const char16_t d = p[2];
        if ((d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F'))
            p += 2;
    }
    long long value = 0;
    bool overflow = false;
    for (;; ++p) {
        int digit;
        if (*p >= u'0' && *p <= u'9')
            digit = *p - u'0';
        else if (*p >= u'a' && *p <= u'f')
            digit = *p - u'a' + 10;
        else if (*p >= u'A' && *p <= u'F')
            digit = *p - u'A' + 10;
        else
            break;
        if (!overflow) {
            value = value * 16 + digit;
            if (value > 0x80000000LL)
                overflow = true;
        }
    }
    long long result = negative ? -value : value;
    if (overflow || result > 0x7FFFFFFFLL)
        result = negative ? -0x80000000LL : 0x7FFFFFFFLL;
    // Code points beyond the first plane (whole icon fonts live at U+F0001
    // and up) need both halves of their pair; cutting them to 16 bits named
    // an unrelated character. Everything else keeps the 16-bit reading.
    if (result >= 0x10000 && result <= 0x10FFFF) {
        const auto v = std::uint32_t(result - 0x10000);
        const char16_t pair[2] = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
        return CString(pair, 2);
    }
    return CString(char16_t(std::uint32_t(result) & 0xFFFFu));
}

std::uint32_t LvxCodePointOfGlyph(const CString& glyph) {
    if (glyph.IsEmpty())
        return 0;
    if (glyph.GetLength() >= 2 && IsSurrogatePair(glyph[0], glyph[1]))
        return 0x10000 + ((std::uint32_t(glyph[0]) - 0xD800) << 10) + (std::uint32_t(glyph[1]) - 0xDC00);
    return glyph[0];
}

bool LvxSplitEntry(const CString& entry, CString& name, CString& glyph) {
    const int bar = entry.Find(u'|');
    if (bar < 0) {
        name = entry;
        glyph.Empty();
        return false;
    }
    name = entry.Left(bar);
    const int second = entry.Find(u'|', bar + 1);
    glyph = second < 0 ? entry.Mid(bar + 1) : entry.Mid(bar + 1, second - bar - 1);
    return true;
}

CString FindFontAwesomeGlyph(const char16_t* name) {
    for (int i = 0; i < kFontAwesomeIconCount; ++i)
        if (CString(kFontAwesomeIcons[i].name) == name)
            return CString(kFontAwesomeIcons[i].code);
    return CString();
}

CString FindMaterialGlyph(const char16_t* name) {
    for (int i = 0; i < kMaterialIconCount; ++i)
        if (CString(kMaterialIcons[i].name) == name)
            return CString(kMaterialIcons[i].code);
    return CString(char16_t(0xE88A));
}

void CBrixelExtension::GetIconFontMap(const char16_t* fontName, CStringArray& entries) {
    const CString font(fontName);
    if (font == u"Font Awesome") {
        AppendTable(kFontAwesomeIcons, kFontAwesomeIconCount, entries);
    } else if (font == u"Material Icons") {
        AppendTable(kMaterialIcons, kMaterialIconCount, entries);
    } else if (font.CompareNoCase(u"glyphicons halflings") != 0) {
        AppendMapFile(m_fontLibraryFolder, font, entries);
    } else {
        CString entry;
        for (int i = 0; i < kGlyphiconsCodeCount; ++i) {
            entry.Format(u"%04x|%04x", unsigned(kGlyphiconsCodes[i]), unsigned(kGlyphiconsCodes[i]));
            entries.Add(entry);
        }
    }
    // Whatever the array held on entry counts: callers that pass a filled
    // array get no keyboard characters.
    if (entries.IsEmpty()) {
        CString entry;
        for (int i = 0; i < kKeyboardCharCount; ++i) {
            entry.Format(u"%c|%c", kKeyboardChars[i], kKeyboardChars[i]);
            entries.Add(entry);
        }
    }
}

CString CBrixelExtension::GetIconFontGlyph(const char16_t* fontName, const char16_t* iconName) {
    const CString key = CString(fontName) + u"|" + iconName;
    CString glyph;
    if (m_iconMapCache.Lookup(key, glyph))
        return glyph;
    CStringArray entries;
    GetIconFontMap(fontName, entries);
    CString name, part;
    for (const CString& entry : entries) {
        LvxSplitEntry(entry, name, part);
        if (name.CompareNoCase(iconName) == 0) {
            glyph = LvxGlyphOfEntryPart(part);
            m_iconMapCache.SetAt(key, glyph);
            return glyph;
        }
    }
    return CString();
}

CString CBrixelExtension::GetIconFontFileName(const char16_t* fontName) {
    return FirstFileMatching(m_fontLibraryFolder + fontName + u"/*.ttf");
}

CString CBrixelExtension::GetFontAwesomeFileName() {
    return m_fontAwesomeFolder + u"fontawesome-webfont.ttf";
}

CString CBrixelExtension::GetFamilyName(const char16_t* fontName) {
    for (int i = 0; i < kIconFamilyCount; ++i)
        if (CString(kIconFamilies[i].iconFont) == fontName)
            return kIconFamilies[i].family;
    const CString file = GetIconFontFileName(fontName);
    if (file.IsEmpty())
        return fontName;
    const CString family = LvxFontFileFamilyName(file);
    return family.IsEmpty() ? CString(fontName) : family;
}
