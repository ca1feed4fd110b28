// CString behaviour the module's texts and records depend on.
#include "platform/core/afx.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Checks CString and the free functions beside it against expected values written out by hand, and
// the character scan against the standard library. Most tests walk a local table of inputs and
// results, so a new rule is usually one more row. The conversion tests go both ways, from bytes to
// UTF-16 and back, because file names must survive the trip even when they are not valid UTF-8.
// The tests share no state and can run in any order.
TEST(CStringFormat, ConversionsUsedByTheModule) {
    struct Case {
        // A lambda without captures converts to this pointer, so each row can call Format with its
        // own number and types of arguments. The two %0.2f rows pin rounding: the double nearest
        // 0.745 lies just below it and gives 0.74, while 190/255 is 0.7451 and gives 0.75.
        CString (*make)();
        const char16_t* expected;
    } cases[] = {
        // clang-format off
        {[] { CString s; s.Format(u"%d", -1); return s; }, u"-1"},
        {[] { CString s; s.Format(u"%d|%d", 12, 34); return s; }, u"12|34"},
        {[] { CString s; s.Format(u"%02X%02X%02X", 10, 13, 255); return s; }, u"0A0DFF"},
        {[] { CString s; s.Format(u"%0.2f", 0.745); return s; }, u"0.74"},
        {[] { CString s; s.Format(u"%0.2f", 190.0 / 255.0); return s; }, u"0.75"},
        {[] { CString s; s.Format(u"%04x", 0xF04B); return s; }, u"f04b"},
        {[] { CString s; s.Format(u"%c", char16_t(0xF04B)); return s; }, u"\xF04B"},
        {[] { CString s; s.Format(u"%d.%02d", 3, 5); return s; }, u"3.05"},
        {[] { CString s; s.Format(u"[%s]", CString(u"\u00e9t\u00e9")); return s; }, u"[\u00e9t\u00e9]"},
        {[] { CString s; s.Format(u"%s-%s", u"a", u"b"); return s; }, u"a-b"},
        {[] { CString s; s.Format(u"100%%"); return s; }, u"100%"},
        {[] { CString s; s.Format(u"%5s|%-3s|", u"ab", u"c"); return s; }, u"   ab|c  |"},
        {[] { CString s; s.Format(u"%3c|%-3c|%1c", u'x', u'\u00e9', u'y'); return s; }, u"  x|\u00e9  |y"},
        {[] { CString s; s.Format(u"%u", 4000000000u); return s; }, u"4000000000"},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make().str(), std::u16string(c.expected));
}

TEST(CStringOps, SearchReplaceAndSlices) {
    // The separators stand at 1, 4 and 6, and the letter a at 0 and 5. A search from 2 therefore
    // skips the first separator and finds the one at 4.
    CString s(u"a|bb|a|");
    EXPECT_EQ(s.Find(u'|'), 1);
    EXPECT_EQ(s.Find(u'|', 2), 4);
    EXPECT_EQ(s.Find(u"a|", 1), 5);
    EXPECT_EQ(s.Find(u'z'), -1);
    // A start beyond the end finds nothing. The slices below are as lenient: Mid(50) and Left(-1)
    // give an empty string.
    EXPECT_EQ(s.Find(u'a', 99), -1);
    EXPECT_EQ(s.ReverseFind(u'|'), 6);
    EXPECT_EQ(s.Left(3), CString(u"a|b"));
    EXPECT_EQ(s.Mid(2), CString(u"bb|a|"));
    EXPECT_EQ(s.Mid(2, 2), CString(u"bb"));
    EXPECT_EQ(s.Mid(50), CString());
    EXPECT_EQ(s.Right(2), CString(u"a|"));
    EXPECT_EQ(s.Left(-1), CString());
    CString r = s;
    EXPECT_EQ(r.Replace(u"a", u"xyz"), 2);
    EXPECT_EQ(r, CString(u"xyz|bb|xyz|"));
    // An empty search text could match between any two characters, so it counts as no match: the
    // result is 0 and the text stays as it was.
    EXPECT_EQ(r.Replace(u"", u"q"), 0);
    EXPECT_EQ(r.Remove(u'|'), 3);
    EXPECT_EQ(r, CString(u"xyzbbxyz"));
}

TEST(CStringOps, CaseTrimAndCompare) {
    // Trim takes spaces, tab, carriage return and line feed off both ends but keeps the inner
    // space. The accented and Cyrillic letters show that case mapping reaches beyond ASCII.
    CString s(u"  HeLLo \u00C9\u0416\t\r\n");
    s.Trim();
    EXPECT_EQ(s, CString(u"HeLLo \u00C9\u0416"));
    CString lower = s;
    lower.MakeLower();
    EXPECT_EQ(lower, CString(u"hello \u00E9\u0436"));
    EXPECT_EQ(s.CompareNoCase(u"hello \u00e9\u0436"), 0);
    EXPECT_LT(CString(u"abc").CompareNoCase(u"ABD"), 0);
    EXPECT_GT(CString(u"b").Compare(u"a"), 0);
    EXPECT_EQ(CString(u"a").Compare(u"a"), 0);
    // The text is an x and two backslashes; TrimRight removes the whole run of the given
    // character, not just one.
    CString t(u"x\\\\");
    t.TrimRight(u'\\');
    EXPECT_EQ(t, CString(u"x"));
}

TEST(CStringUtf8, RoundTripAndLoneSurrogates) {
    CString s = CString::FromUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5");
    // Length counts UTF-16 units: four letters, a space and two units for the note make 7.
    EXPECT_EQ(s.GetLength(), 7); // the note is a surrogate pair
    EXPECT_EQ(s.ToUtf8(), "caf\xC3\xA9 \xF0\x9F\x8E\xB5");
    // The literal is split because a hex escape takes as many hex digits as follow, and b is one
    // of them.
    CString lone(u"a\xD800"
                 u"b");
    EXPECT_EQ(lone.ToUtf8(), "a\xEF\xBF\xBD"
                             "b");
    // A byte that cannot start a UTF-8 sequence becomes U+FFFD here, so FromUtf8 loses it;
    // FromFileName is the conversion that keeps it.
    EXPECT_EQ(CString::FromUtf8("\xFF"
                                "a")
                  .str(),
              std::u16string(u"\uFFFDa"));
}

// A file name read as bytes comes back as the same bytes, however it breaks
// UTF-8; what it decodes to is text a page can hold.
TEST(CStringFileName, EveryByteSequenceRoundTrips) {
    struct Case {
        const char* what;
        std::string bytes;
        // A byte that does not decode is kept as the lone low surrogate 0xDC00 plus the byte, so
        // 0xFF becomes U+DCFF. A broken sequence is escaped byte by byte: the overlong slash C0 AF
        // gives U+DCC0 U+DCAF and never a real slash.
        std::u16string decoded;
    } const cases[] = {
        {"valid UTF-8", "caf\xC3\xA9 \xF0\x9F\x8E\xB5", u"caf\u00E9 \U0001F3B5"},
        {"lone 0xff", "a\xFF.mp3", u"a\xDCFF.mp3"},
        {"Latin-1", "caf\xE9", u"caf\xDCE9"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         u"a\xDCC0\xDCAF"
         u"b"},
        {"overlong NUL", "\xE0\x80\x80", u"\xDCE0\xDC80\xDC80"},
        {"truncated at the end", "a\xE2\x82", u"a\xDCE2\xDC82"},
        {"truncated before ASCII", "\xE2\x82z", u"\xDCE2\xDC82z"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"a stray continuation",
         "\x80"
         "a",
         u"\xDC80"
         u"a"},
    };
    for (const Case& c : cases) {
        const CString name = CString::FromFileName(c.bytes);
        EXPECT_EQ(name.str(), c.decoded) << c.what;
        EXPECT_EQ(name.ToFileName(), c.bytes) << c.what;
        // ToUtf8 replaces escapes with U+FFFD, so its result differs from the original bytes
        // exactly when there was something to escape.
        EXPECT_EQ(name.HasUndecodedBytes(), name.ToUtf8() != c.bytes) << c.what;
        // The text form holds U+FFFD for each byte that was not UTF-8.
        std::u16string text = c.decoded;
        // Only bytes from 0x80 up can fail to decode, hence the range. The note in the first row
        // is D83C DFB5, whose low half lies outside it and is left alone.
        std::replace_if(
            text.begin(), text.end(), [](char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }, u'\uFFFD');
        EXPECT_EQ(CString::FromUtf8(name.ToUtf8()).str(), text) << c.what;
    }
    // A surrogate pair whose low half looks like an escape is a character, and
    // a lone surrogate of another range has no byte to stand for.
    EXPECT_EQ(CString(u"\U00010080").ToFileName(), "\xF0\x90\x82\x80");
    EXPECT_EQ(CString(std::u16string(1, char16_t(0xD800))).ToFileName(), "\xEF\xBF\xBD");
}

TEST(CStringAppend, GrowsWithoutQuadraticCopies) {
    CString s;
    for (int i = 0; i < 100000; ++i)
        s += u"ab";
    EXPECT_EQ(s.GetLength(), 200000);
    // Copying the whole text at each append would move about ten thousand million units over this
    // loop, which would show as a very slow test.
    EXPECT_GE(s.str().capacity(), size_t(200000));
}

TEST(ExtractSubString, FieldsAndMissingOnes) {
    struct Case {
        const char16_t* text;
        int n;
        BOOL ok;
        const char16_t* field;
    } cases[] = {
        {u"a|b|c", 0, TRUE, u"a"}, {u"a|b|c", 2, TRUE, u"c"}, {u"a|b|c", 3, FALSE, u""},
        {u"", 0, TRUE, u""},       {u"", 1, FALSE, u""},      {u"a||", 1, TRUE, u""},
        {u"a||", 2, TRUE, u""},    {u"|x", 1, TRUE, u"x"},    {u"a|b", -1, FALSE, u""},
    };
    for (const Case& c : cases) {
        // The old content makes sure that a missing field clears the output as well as returning
        // FALSE. Empty text still has one empty field, number 0, and a|| has three.
        CString out(u"stale");
        EXPECT_EQ(AfxExtractSubString(out, c.text, c.n, u'|'), c.ok)
            << CString(c.text).ToUtf8() << " " << c.n;
        EXPECT_EQ(out, CString(c.field)) << CString(c.text).ToUtf8() << " " << c.n;
    }
}

TEST(ToInt, DecimalPrefixRules) {
    // Leading blanks and one sign are accepted, then digits up to the first other character.
    // Without digits the value is 0, and a number too large stops at the largest int.
    struct Case {
        const char16_t* text;
        int value;
    } cases[] = {{u"42", 42},   {u"  -7", -7}, {u"+3", 3}, {u"12px", 12},
                 {u"x12", 0},   {u"", 0},      {u"-", 0},  {u"99999999999", 2147483647},
                 {u"\t 8|9", 8}};
    for (const Case& c : cases)
        EXPECT_EQ(LvxToInt(c.text), c.value) << CString(c.text).ToUtf8();
}

TEST(MulDivRounding, HalfAwayFromZero) {
    EXPECT_EQ(MulDiv(12, 96, 72), 16);
    EXPECT_EQ(MulDiv(12, 120, 72), 20);
    EXPECT_EQ(MulDiv(9, 120, 72), 15);
    // 1 * 3 / 2 is 1.5 and gives 2; the negative case gives -2, so halves move away from zero. A
    // zero divisor returns -1 instead of trapping.
    EXPECT_EQ(MulDiv(1, 3, 2), 2);
    EXPECT_EQ(MulDiv(-1, 3, 2), -2);
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
}

// The vectorised scan against the library's find_first_of, with the unit
// sought at every position of texts around the block length, and units that
// share a byte with a sought one.
TEST(CStringScan, FindFirstOfMatchesTheLibrary) {
    const char16_t sought[] = {u'"', u'&', u'<', u'>'};
    // 0x2200 and 0x0122 carry the quote's byte 0x22 in the high and low half, and 0x3C3C has the
    // byte of < in both. A scan that compared bytes instead of whole units would stop on them.
    const char16_t fillers[] = {u'a', char16_t(0x2200), char16_t(0x0022 | 0x0100), char16_t(0x3C3C),
                                char16_t(0xFFFF)};
    for (char16_t filler : fillers)
        for (size_t len = 0; len <= 40; ++len)
            for (size_t pos = 0; pos <= len; ++pos)
                for (char16_t c : sought) {
                    std::u16string s(len, filler);
                    // When pos equals len nothing is planted, which covers the text without a hit.
                    if (pos < len)
                        s[pos] = c;
                    if (pos + 3 < len)
                        s[pos + 3] = u'>'; // a later hit must not win
                    const std::u16string_view v(s);
                    // Starting at steps of 5 shifts the view against the block size and also tries
                    // starts past the planted unit.
                    for (size_t from = 0; from <= len; from += 5) {
                        const size_t expected = v.substr(from).find_first_of(u"\"&<>");
                        // Without a match LvxFindFirstOf returns the length of the view, not npos,
                        // so the library's answer is translated before comparing.
                        EXPECT_EQ(LvxFindFirstOf(v.substr(from), u'"', u'&', u'<', u'>'),
                                  expected == std::u16string_view::npos ? len - from : expected)
                            << "filler " << unsigned(filler) << " len " << len << " pos " << pos << " from "
                            << from;
                    }
                }
}

} // namespace
