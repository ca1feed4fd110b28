// Hostile texts in track fields, labels and the font name: quotes, angle
// brackets, ampersands, "|", control characters, 100,000-character fields and
// lone surrogates. The markup and stylesheet keep their structure, the text
// arrives escaped and whole, the page's UTF-8 stays valid, and the asset
// operations read and write such names exactly.
#include "extension/BrixelExtension.h"
#include "output/escape.h"
#include <gtest/gtest.h>

namespace {

// Runs one table of awkward texts through CBrixelExtension and checks what GetHtml, GetCSS and the
// asset name calls give back. The track field and label tests build a second object with plain
// text in the same place and compare the Shape of the two pages, so no expected page has to be
// kept. HtmlEscape supplies the form in which a text must appear, while ValidUtf8 judges the bytes
// by its own decoding. The last two tests turn from texts to index limits and extreme sizes. Every
// test builds its own objects, so their order does not matter.
struct Value {
    const char* what;
    std::u16string text;
};

// Repeats a unit of 25 UTF-16 code units and cuts the result to exactly n. For 100,000 that is
// 4,000 whole units and the cut removes nothing; for n = 23 the cut would fall inside the
// surrogate pair, and the last unit becomes "x".
std::u16string Long(size_t n) {
    std::u16string s;
    const std::u16string unit = u"<a href=\"x\">&amp; ' \u00e9 \U0001F3B5 ";
    while (s.size() < n)
        s += unit;
    s.resize(n);
    // Cut where a surrogate pair would be split: end on a whole character.
    if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF)
        s.back() = u'x';
    return s;
}

// The lone surrogates are joined from single char16_t values because a string literal may not name
// a surrogate by a universal character name.
std::vector<Value> Values() {
    return {
        {"quotes", u"\"double\" and 'single'"},
        {"markup", u"</div><script>alert(1)</script><!--"},
        {"attribute break", u"\" onmouseover=\"alert(1)\" x=\""},
        {"ampersands", u"Rock & Roll &&amp; &#39; &#x27; &bogus;"},
        {"pipe", u"a|b|c"},
        {"control characters", std::u16string(u"\x01\x02\x1f\x7f\t\r\nend")},
        {"lone high surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b"},
        {"lone low surrogate", std::u16string(u"a") + char16_t(0xDC00) + u"b"},
        {"reversed pair", std::u16string(1, char16_t(0xDC00)) + char16_t(0xD800)},
        {"100,000 characters", Long(100000)},
    };
}

// The markup's structure: tags and attribute quotes. Escaped user text adds none.
struct Shape {
    // Only totals are kept, not positions: one unescaped quote in a text makes the totals of two
    // otherwise equal pages differ.
    size_t lt = 0, gt = 0, quote = 0;
    bool operator==(const Shape&) const = default;
};
Shape ShapeOf(const CString& s) {
    Shape r;
    for (char16_t c : s.str()) {
        r.lt += c == u'<';
        r.gt += c == u'>';
        r.quote += c == u'"';
    }
    return r;
}

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte 0x80.
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size())
            return false;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        if (n == 3) {
            // The low six bits are left out, as they cannot move a value into or out of the
            // surrogate range. ED A0 80 gives 0xD800 and is refused; EF BF BD gives 0xFFC0 and
            // passes.
            const unsigned cp = ((c & 0xF) << 12) | ((s[i + 1] & 0x3F) << 6);
            if (cp >= 0xD800 && cp <= 0xDFFF)
                return false; // an encoded surrogate
        }
        i += size_t(n);
    }
    return true;
}

struct TrackField {
    const char* name;
    int field;
};
const TrackField kShownFields[] = {{"title", kTrackTitle},
                                   {"artist", kTrackArtist},
                                   {"glow", kTrackGlow},
                                   {"genre", kTrackGenre},
                                   {"duration", kTrackDuration}};

// The value is joined as it is, so a "|" in it shifts the fields behind it. The field must be a
// valid index below kTrackFieldCount.
CString Track(int field, const std::u16string& value) {
    CString f[kTrackFieldCount] = {
        u"https://x.test/a.mp3", u"T", u"A", u"https://x.test/c.jpg", u"g", u"Rock", u"90", u"1:00"};
    f[field] = CString(value);
    return LvxJoinTrack(f);
}

TEST(HostileText, TrackFieldsArriveEscapedWholeAndKeepTheMarkupsShape) {
    for (const Value& v : Values()) {
        for (const TrackField& tf : kShownFields) {
            // Both objects get the same two tracks except for the first one's tested field, so a
            // difference in shape can come only from that value.
            CBrixelExtension o, plain;
            o.m_tracks.RemoveAll();
            plain.m_tracks.RemoveAll();
            o.m_tracks.Add(Track(tf.field, v.text));
            o.m_tracks.Add(Track(tf.field, u"second"));
            plain.m_tracks.Add(Track(tf.field, u"x"));
            plain.m_tracks.Add(Track(tf.field, u"second"));
            const CStringArray before = o.m_tracks;
            const CString html = o.GetHtml(u"");
            EXPECT_EQ(ShapeOf(html), ShapeOf(plain.GetHtml(u""))) << v.what << " in " << tf.name;
            EXPECT_EQ(o.m_tracks, before) << v.what; // markup changes nothing
            // "|" cannot be held by a field: it starts the next one, escaped too.
            std::u16string shown = v.text.substr(0, v.text.find(u'|'));
            // For "a|b|c" just "a" is looked for; without a bar, find returns npos and substr
            // keeps the whole text.
            EXPECT_GE(html.Find(HtmlEscape(CString(shown))), 0) << v.what << " in " << tf.name;
            EXPECT_TRUE(ValidUtf8(html.ToUtf8())) << v.what << " in " << tf.name;
        }
    }
}

TEST(HostileText, LabelsArriveEscapedAndKeepTheMarkupsShape) {
    CString CBrixelExtension::*const labels[] = {
        &CBrixelExtension::m_labelReady,  &CBrixelExtension::m_labelEmpty, &CBrixelExtension::m_labelPlaylist,
        &CBrixelExtension::m_labelVolume, &CBrixelExtension::m_labelAria,  &CBrixelExtension::m_labelSearch,
        &CBrixelExtension::m_labelMini};
    for (const Value& v : Values()) {
        for (auto label : labels) {
            CBrixelExtension o, plain;
            // Both objects need the same switches, or the shapes would differ for reasons other
            // than the label. The optional parts are on so that their labels are in the markup to
            // be found.
            for (CBrixelExtension* e : {&o, &plain}) {
                e->m_showPlaylist = 1;
                e->m_playlistMode = 1;
                e->m_showSearch = 1;
                e->m_showMini = 1;
                e->m_showVolume = 1;
            }
            o.*label = CString(v.text);
            plain.*label = CString(u"x"); // a temporary: GCC 12 misreads the inlined assign as overlapping
            const CString html = o.GetHtml(u"");
            EXPECT_EQ(ShapeOf(html), ShapeOf(plain.GetHtml(u""))) << v.what;
            EXPECT_GE(html.Find(HtmlEscape(CString(v.text))), 0) << v.what;
            EXPECT_EQ((o.*label).str(), v.text) << v.what;
            EXPECT_TRUE(ValidUtf8(html.ToUtf8())) << v.what;
        }
    }
}

TEST(HostileText, LoneSurrogatesBecomeReplacementCharactersInThePage) {
    CBrixelExtension o;
    o.m_labelReady = CString(std::u16string(u"x") + char16_t(0xD83C) + u"y");
    const std::string page = o.GetHtml(u"").ToUtf8();
    // EF BF BD is U+FFFD in UTF-8. The neighbours x and y must survive, so the conversion may not
    // swallow the character after the lone high surrogate.
    EXPECT_NE(page.find("x\xEF\xBF\xBDy"), std::string::npos);
}

TEST(HostileText, TheFontNameCannotEndItsCssString) {
    for (const Value& v : Values()) {
        CBrixelExtension o;
        o.m_fontName = CString(v.text + u"\"; } </style><script>x</script>");
        const std::u16string css = o.GetCSS().str();
        // Tag names ignore case in HTML, so the search runs on a lowered copy; css itself stays
        // unchanged for the exact comparison below.
        CString lower(css);
        lower.MakeLower();
        EXPECT_LT(lower.Find(u"</style"), 0) << v.what;
        // The quoted name runs from its opening quote to the first unescaped
        // quote, which must be the one the rule itself closes with.
        const size_t open = css.find(u"font-family: \"");
        ASSERT_NE(open, std::u16string::npos);
        // 14 is the length of the searched text including its opening quote, so i starts at the
        // name's first character.
        size_t i = open + 14;
        // A backslash and the character after it are skipped together, so an escaped quote does
        // not end the scan.
        while (i < css.size() && css[i] != u'"')
            i += css[i] == u'\\' ? 2 : 1;
        const std::u16string_view close = u"\", Inter, Arial, sans-serif;\r\n";
        EXPECT_EQ(css.compare(i, close.size(), close), 0) << v.what;
        EXPECT_TRUE(ValidUtf8(CString(css).ToUtf8())) << v.what;
    }
}

TEST(HostileText, AssetNamesAreStoredAndReadExactly) {
    for (const Value& v : Values()) {
        if (v.text.find(u'|') != std::u16string::npos)
            continue; // a "|" in a name is a field separator by the record's format
        CBrixelExtension o;
        // Indexes 0 to n - 1 name track sources and n to 2n - 1 covers, so 1 is the second track's
        // source and n + 2 the third track's cover. The default list must hold at least three
        // tracks.
        const int n = o.m_tracks.GetSize();
        const CStringArray before = o.m_tracks;
        o.SetAssetFileName(1, CString(v.text));
        o.SetAssetFileName(n + 2, CString(v.text));
        EXPECT_EQ(o.GetAssetFileName(1).str(), v.text) << v.what;
        EXPECT_EQ(o.GetAssetFileName(n + 2).str(), v.text) << v.what;
        for (int k = 0; k < kTrackFieldCount; ++k) {
            if (k != kTrackSource) {
                EXPECT_EQ(LvxTrackField(o.m_tracks[1], k), LvxTrackField(before[1], k)) << v.what;
            }
            if (k != kTrackCover) {
                EXPECT_EQ(LvxTrackField(o.m_tracks[2], k), LvxTrackField(before[2], k)) << v.what;
            }
        }
    }
}

TEST(HostileText, AssetIndexesOutOfRangeChangeNothing) {
    CBrixelExtension o;
    const int n = o.m_tracks.GetSize();
    const CStringArray before = o.m_tracks;
    // 2 * n is the first index past the covers; the extremes of int would expose index arithmetic
    // that wraps into the valid range.
    for (int index : {-1, 2 * n, 2 * n + 1, INT_MIN, INT_MAX, INT_MIN + 1}) {
        EXPECT_THROW(o.GetAssetFileName(index), CInvalidArgException) << index;
        EXPECT_THROW(o.SetAssetFileName(index, u"x"), CInvalidArgException) << index;
    }
    EXPECT_EQ(o.m_tracks, before);
    o.m_tracks.RemoveAll();
    // With no tracks even index 0 is out of range.
    EXPECT_THROW(o.GetAssetFileName(0), CInvalidArgException);
    EXPECT_THROW(o.SetAssetFileName(0, u"x"), CInvalidArgException);
}

// Sizes from a hostile record reach the stylesheets as they are; the icon
// button (icon size + 4) must not overflow into a negative width.
TEST(HostileText, ExtremeStoredSizesGiveSaneStylesheets) {
    // The fifth number is the icon size. 2147483643 + 4 is exactly the largest int, while the two
    // larger sizes must stop there instead of wrapping. The lowest int must give 34px, and a
    // number too long for an int the largest width.
    struct Case {
        const char16_t* record;
        const char16_t* button;
    } const cases[] = {
        {u"12|34|14|8|2147483647|84", u"width: 2147483647px;"},
        {u"12|34|14|8|2147483646|84", u"width: 2147483647px;"},
        {u"12|34|14|8|2147483643|84", u"width: 2147483647px;"},
        {u"12|34|14|8|-2147483648|84", u"width: 34px;"},
        {u"12|34|14|8|99999999999999|84", u"width: 2147483647px;"},
    };
    for (const Case& c : cases) {
        CBrixelExtension o;
        o.m_breakpointData.SetAt(u"2", c.record);
        const CString css = o.GetBreakPointCSS(0, 0, 2, 0);
        // Selector and brace are part of the search, so a matching width in another rule does not
        // count.
        EXPECT_GE(css.Find(CString(u"#$ID$ .lvx-icon-btn:not(.lvx-play)\r\n{\r\n   ") + c.button), 0)
            << CString(c.record).ToUtf8();
    }
}

} // namespace
