// HTML and CSS string escaping for published texts. Text without special
// characters passes through unchanged, so ordinary settings keep their exact form.
#include "output/escape.h"
#include <algorithm>
#include <string_view>

namespace {
bool IsAsciiAlpha(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Length of the character reference that starts at s[i] ('&'), 0 when there is
// none. Only the terminated forms count: "&name;", "&#123;", "&#x1F;".
size_t ReferenceLength(const std::u16string& s, size_t i) {
    size_t j = i + 1;
    if (j < s.size() && s[j] == u'#') {
        ++j;
        const bool hex = j < s.size() && (s[j] == u'x' || s[j] == u'X');
        if (hex)
            ++j;
        const size_t digits = j;
        while (j < s.size() && (hex ? IsHexDigit(s[j]) : IsDigit(s[j])))
            ++j;
        if (j == digits)
            return 0;
    } else {
        if (j >= s.size() || !IsAsciiAlpha(s[j]))
            return 0;
        while (j < s.size() && (IsAsciiAlpha(s[j]) || IsDigit(s[j])))
            ++j;
    }
    return j < s.size() && s[j] == u';' ? j + 1 - i : 0;
}

// Copies s to out with each unit that Rule::Replacement(s, i) gives text for
// replaced by that text; an empty view keeps the unit. Rule::Next(v) is the
// index of the first unit of v that may need replacing, so the runs between
// them are copied whole: the published texts are mostly such runs.
template <class Rule> void AppendReplacing(CString& out, const std::u16string& s) {
    size_t run = 0; // start of the units not yet copied
    for (size_t i = 0;; ++i) {
        i += Rule::Next(std::u16string_view(s).substr(i));
        if (i >= s.size())
            break;
        const std::u16string_view with = Rule::Replacement(s, i);
        if (with.empty())
            continue;
        out.Append(s.data() + run, int(i - run));
        out.Append(with.data(), int(with.size()));
        run = i + 1;
    }
    out.Append(s.data() + run, int(s.size() - run));
}

struct HtmlRule {
    static size_t Next(std::u16string_view v) { return LvxFindFirstOf(v, u'"', u'&', u'<', u'>', u'$'); }
    static std::u16string_view Replacement(const std::u16string& s, size_t i) {
        switch (s[i]) {
        case u'"':
            return u"&quot;";
        case u'<':
            return u"&lt;";
        case u'>':
            return u"&gt;";
        // The host replaces the element's placeholders ("$ID$") in the texts
        // it is given; as a reference, a "$" of the data is out of its reach.
        case u'$':
            return u"&#36;";
        default: // '&'
            return ReferenceLength(s, i) == 0 ? u"&amp;" : std::u16string_view();
        }
    }
};

struct CssStringRule {
    // Only the font name comes here, once a stylesheet: the library's scan is enough.
    static size_t Next(std::u16string_view v) {
        return std::min(v.find_first_of(std::u16string_view(u"\"\\<>\n\r\f\0$", 9)), v.size());
    }
    static std::u16string_view Replacement(const std::u16string& s, size_t i) {
        switch (s[i]) {
        case u'"':
            return u"\\\"";
        case u'\\':
            return u"\\\\";
        // A hex escape ends at the space that follows it.
        case u'<':
            return u"\\3C ";
        case u'>':
            return u"\\3E ";
        case u'\n':
            return u"\\A ";
        case u'\r':
            return u"\\D ";
        case u'\f':
            return u"\\C ";
        case u'$': // out of reach of the host's placeholder replacement, as in HTML
            return u"\\24 ";
        default: // NUL
            return u"\\FFFD ";
        }
    }
};
} // namespace

void AppendHtmlEscaped(CString& out, const CString& text) {
    AppendReplacing<HtmlRule>(out, text.str());
}

CString HtmlEscape(const CString& text) {
    CString out;
    AppendHtmlEscaped(out, text);
    return out;
}

void AppendCssStringEscaped(CString& out, const CString& text) {
    AppendReplacing<CssStringRule>(out, text.str());
}
