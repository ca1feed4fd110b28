// The HTML escaper against a straightforward reference: one unit at a time,
// with character references recognised by a regular expression; the CSS
// string escaper against a table of every unit it replaces.
#include "output/escape.h"
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

// Checks HtmlEscape and AppendHtmlEscaped against a slow reference over a shared list of awkward
// texts, and AppendCssStringEscaped against a fixed table. The reference first makes a copy with
// one byte for each UTF-16 unit, so an index means the same place in both strings, then walks the
// units and asks the regular expression only at an ampersand. The append checks start from an
// output that already holds text, so overwriting it would show up.
std::u16string ReferenceEscape(const std::u16string& s) {
    // Only ASCII can belong to a reference, so other units become a byte that
    // matches none of the expression's classes.
    std::string narrow;
    for (char16_t c : s)
        narrow += c < 0x80 && c != 0 ? char(c) : '\x01';
    // The closing semicolon and at least one character before it are required, but the name need
    // not exist: "&copy2;" counts as a reference, while "&amp " and "&#12a;" do not.
    static const std::regex reference("&([A-Za-z][A-Za-z0-9]*|#[0-9]+|#[xX][0-9A-Fa-f]+);");
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        switch (s[i]) {
        case u'"':
            out += u"&quot;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'&':
            // match_continuous ties the match to position i. Without it, the first ampersand of "&
            // &amp;" would find the later reference and stay unescaped.
            out += std::regex_search(narrow.cbegin() + std::ptrdiff_t(i), narrow.cend(), reference,
                                     std::regex_constants::match_continuous)
                       ? u"&"
                       : u"&amp;";
            break;
        default:
            out += s[i];
        }
    }
    return out;
}

std::vector<std::u16string> HostileTexts() {
    std::vector<std::u16string> t = {
        u"",
        u"\"",
        u"&",
        u"<>",
        u"plain title",
        u"Tom & Jerry",
        u"\"quoted\" <b>bold</b> & 'single'",
        u"&amp; &lt; &#39; &#x27; &#X1F; &nbsp; &copy2;",
        u"&amp &#; &#x; &#xZ; &; &1; &a-b; &#12a; &&amp;; &amp;&",
        u"&#1234567890123; &aVeryLongNameThatIsNoEntityButStillTerminated;",
        u"\"><script>alert(1)</script><img src=x onerror=\"",
        std::u16string(u"nul\0inside & <here>", 19),
        u"\xD83C\xDFB5 pair, lone \xD83C high, lone \xDFB5 low, \xD83C<",
        std::u16string(u"\x2222\x3C3C\x0122\x263E\xFF22\x2600", 6), // share a byte with a special
        u"\u00e9t\u00e9 & \u4e2d\u6587 <\u0416>",
    };
    // The run of x grows from 0 to 10 and starts again, so the specials keep falling at different
    // distances from each other.
    std::u16string longText;
    for (int i = 0; i < 500; ++i)
        longText += u"Track number & \"friends\" <" + std::u16string(size_t(i % 11), u'x') + u">&amp;";
    t.push_back(longText);
    t.push_back(std::u16string(5000, u'a'));
    t.push_back(std::u16string(5000, u'&'));
    // A special at every position of texts around the scan's block length.
    for (size_t len = 1; len <= 35; ++len)
        for (size_t pos = 0; pos < len; ++pos)
            for (char16_t c : {u'"', u'&', u'<', u'>'}) {
                // Lengths 1 to 35 give 630 positions, and four specials at each make 2520 texts. A
                // scan that mishandles a block edge or a short tail fails on one of them.
                std::u16string s(len, u'y');
                s[pos] = c;
                t.push_back(s);
            }
    return t;
}

TEST(HtmlEscape, MatchesTheReferenceOnHostileTexts) {
    for (const std::u16string& text : HostileTexts()) {
        const std::u16string expected = ReferenceEscape(text);
        EXPECT_EQ(HtmlEscape(CString(text)).str(), expected) << CString(text).ToUtf8();
        // Appending keeps what the output held.
        CString out(u"<p title=\"");
        AppendHtmlEscaped(out, CString(text));
        EXPECT_EQ(out.str(), u"<p title=\"" + expected) << CString(text).ToUtf8();
    }
}

TEST(CssStringEscape, ReplacesEachSpecialUnitAndCopiesTheRest) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    } const cases[] = {
        {u"", u""},
        {u"Open Sans", u"Open Sans"},
        {u"\"", u"\\\""},
        {u"\\", u"\\\\"},
        {u"<", u"\\3C "},
        {u">", u"\\3E "},
        {u"\n", u"\\A "},
        {u"\r", u"\\D "},
        {u"\f", u"\\C "},
        {std::u16string(1, u'\0'), u"\\FFFD "},
        {u"a\"b\\c<d>e\nf\rg\fh", u"a\\\"b\\\\c\\3C d\\3E e\\A f\\D g\\C h"},
        {u"\"\"<<>>", u"\\\"\\\"\\3C \\3C \\3E \\3E "},
        {u"</style>", u"\\3C /style\\3E "},
        {std::u16string(u"x\0y", 3), u"x\\FFFD y"},
        {u"\u00e9t\u00e9 \u4e2d\u6587 \xD83C\xDFB5 & ' ;}",
         u"\u00e9t\u00e9 \u4e2d\u6587 \xD83C\xDFB5 & ' ;}"},
        {std::u16string(u"\x223C\x3C22\x005C\x5C00", 4), std::u16string(u"\x223C\x3C22\\\\\x5C00", 5)},
    };
    // The space after a hexadecimal escape belongs to it: "<d" must become "\3C d", because in
    // "\3Cd" CSS would read the d as another digit. In the last row only the whole unit 0x005C is
    // replaced, not units that merely contain the byte 3C, 22 or 5C.
    for (const Case& c : cases) {
        CString out(u"font-family: \"");
        AppendCssStringEscaped(out, CString(c.text));
        EXPECT_EQ(out.str(), u"font-family: \"" + c.expected) << CString(c.text).ToUtf8();
    }
}

} // namespace
