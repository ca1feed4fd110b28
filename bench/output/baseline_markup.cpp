// The data-button builder as it was before its scans were vectorised and its
// allocations cut, kept frozen so that bench/run can measure the speed-up in
// the same run. Every helper it used that has changed since is copied too.
#include "bench/output/baseline_markup.h"
#include "output/paths.h"

namespace baseline {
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

// Field lookup and address test as they were: one unit at a time through
// AfxExtractSubString, and a lower-cased copy of every address.
CString FormerTrackField(const CString& record, int field) {
    CString out;
    AfxExtractSubString(out, record, field, u'|');
    return out;
}

bool FormerIsAbsoluteUrl(const char16_t* text) {
    CString lower(text);
    lower.MakeLower();
    return lower.Find(u"http:") >= 0 || lower.Find(u"https:") >= 0;
}

void FormerAppendHtmlEscaped(CString& out, const CString& text) {
    const std::u16string& s = text.str();
    size_t run = 0; // start of the characters not yet copied
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t* ref = nullptr;
        switch (s[i]) {
        case u'"':
            ref = u"&quot;";
            break;
        case u'<':
            ref = u"&lt;";
            break;
        case u'>':
            ref = u"&gt;";
            break;
        case u'&':
            if (ReferenceLength(s, i) == 0)
                ref = u"&amp;";
            break;
        default:
            break;
        }
        if (!ref)
            continue;
        out.Append(s.data() + run, int(i - run));
        out += ref;
        run = i + 1;
    }
    out.Append(s.data() + run, int(s.size() - run));
}

const char16_t* const kDefaultGlow = u"rgba(249,199,79,.42), rgba(248,150,30,.18)";

// Where a source or cover is found once published: web addresses as they are,
// local files in the publish folder of their extension, below the shared prefix.
CString PublishedAddress(CBrixelExtension& o, const CString& value) {
    if (FormerIsAbsoluteUrl(value))
        return value;
    CString address = o.GetSharedFolder();
    const CString sub = o.GetPublishSubFolder(value);
    if (!sub.IsEmpty()) {
        address += sub;
        address += u'/';
    }
    address += FileNameOf(value);
    return address;
}

CString FieldOr(const CString& record, int field, const char16_t* fallback) {
    CString v = FormerTrackField(record, field);
    return v.IsEmpty() ? CString(fallback) : v;
}

void AppendDataButton(CString& out, CBrixelExtension& o, const CString& record) {
    const CString source = FormerTrackField(record, kTrackSource);
    const CString title = FieldOr(record, kTrackTitle, u"Track");
    const CString artist = FieldOr(record, kTrackArtist, u"Artist");
    const CString cover = FieldOr(record, kTrackCover, kLvxDefaultCover);
    const CString glow = FieldOr(record, kTrackGlow, kDefaultGlow);
    const CString genre = FieldOr(record, kTrackGenre, u"Audio");
    const CString duration = FormerTrackField(record, kTrackDuration);

    out += u"      <button class=\"lvx-track\" type=\"button\" data-src=\"";
    FormerAppendHtmlEscaped(out, PublishedAddress(o, source));
    out += u"\" data-title=\"";
    FormerAppendHtmlEscaped(out, title);
    out += u"\" data-artist=\"";
    FormerAppendHtmlEscaped(out, artist);
    out += u"\" data-cover=\"";
    FormerAppendHtmlEscaped(out, PublishedAddress(o, cover));
    out += u"\" data-category=\"";
    FormerAppendHtmlEscaped(out, genre);
    out += u"\" data-glow=\"";
    FormerAppendHtmlEscaped(out, glow);
    out += u"\" data-duration=\"";
    FormerAppendHtmlEscaped(out, duration);
    out += u"\"></button>\r\n";
}
} // namespace

void AppendDataButtons(CString& out, CBrixelExtension& o) {
    for (int i = 0; i < o.m_tracks.GetSize(); ++i)
        AppendDataButton(out, o, o.m_tracks[i]);
}
} // namespace baseline
