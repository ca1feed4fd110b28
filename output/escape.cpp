// HTML and CSS string escaping for published texts. Text without special
// characters passes through unchanged, so ordinary settings keep their exact form.
#include "output/escape.h"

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
} // namespace

void AppendHtmlEscaped(CString& out, const CString& text) {
    const std::u16string& s = text.str();
    size_t run = 0; // start of the characters not yet copied
    for (size_t i = 0;; ++i) {
        i += LvxFindFirstOf(std::u16string_view(s).substr(i), u'"', u'&', u'<', u'>');
        if (i >= s.size())
            break;
        std::u16string_view ref;
        if (s[i] == u'"')
            ref = u"&quot;";
        else if (s[i] == u'<')
            ref = u"&lt;";
        else if (s[i] == u'>')
            ref = u"&gt;";
        else if (ReferenceLength(s, i) == 0)
            ref = u"&amp;";
        else
            continue;
        out.Append(s.data() + run, int(i - run));
        out.Append(ref.data(), int(ref.size()));
        run = i + 1;
    }
    out.Append(s.data() + run, int(s.size() - run));
}

CString HtmlEscape(const CString& text) {
    CString out;
    AppendHtmlEscaped(out, text);
    return out;
}

void AppendCssStringEscaped(CString& out, const CString& text) {
    for (char16_t c : text.str()) {
        switch (c) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        // A hex escape ends at the space that follows it.
        case u'<':
            out += u"\\3C ";
            break;
        case u'>':
            out += u"\\3E ";
            break;
        case u'\n':
            out += u"\\A ";
            break;
        case u'\r':
            out += u"\\D ";
            break;
        case u'\f':
            out += u"\\C ";
            break;
        case u'\0':
            out += u"\\FFFD ";
            break;
        default:
            out += c;
            break;
        }
    }
}
