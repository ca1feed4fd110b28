// CString operations and the printf-style formatter.
#include "platform/core/string.h"
#include <cmath>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Holds text as UTF-16 in m_s and converts, compares, edits and formats it there. Decoding has two
// routes: ordinary text replaces malformed UTF-8 with U+FFFD and so loses it, while file names
// keep each undecodable byte as a lone low surrogate that ToFileName turns back into the same
// byte. Both encoders end in LvxAppendUtf8. Positions and lengths count UTF-16 units, so a
// character beyond U+FFFF takes two. Case mapping goes unit by unit through fixed ranges,
// independent of the locale, and never changes the length.
void AppendUtf8(std::u16string& out, std::string_view in) {
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = (unsigned char)in[i];
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the input becomes one U+FFFD and ends the conversion.
        if (i + len > in.size()) {
            out += u'\uFFFD';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = (unsigned char)in[i + k];
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is dropped, so the byte that broke the sequence is decoded
            // afresh: E2 41 42 gives U+FFFD, "A", "B".
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper ten
            // bits give 0xD83D and lower ten 0xDE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
}

// Length of the valid, shortest-form UTF-8 sequence at in[i] that encodes
// neither a surrogate nor a code point beyond U+10FFFF; 0 when there is none.
// Overlong forms are refused so that no byte sequence of a name can become
// another name's "/" or NUL.
size_t ValidSequenceAt(std::string_view in, size_t i, char32_t& cp) {
    const unsigned char c = (unsigned char)in[i];
    size_t len;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII; the lead
        // bytes above F4 would exceed U+10FFFF.
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        cp = c & 0x1F, len = 2, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        cp = c & 0x0F, len = 3, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        cp = c & 0x07, len = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > in.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = (unsigned char)in[i + k];
        if ((cc >> 6) != 2)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // E0 80 AF would decode to 0x2F, a slash, but lies below the minimum 0x800 for three bytes.
    // Refusing encoded surrogates also keeps them apart from the escapes that FromFileName
    // produces.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Bytes below 0x80 decode by themselves, so escapes start at 0xDC80. The low half of a proper pair
// can lie in the same range, so callers must step over pairs before asking.
bool IsEscapedByte(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The second range covers tab, line feed, vertical tab, form feed and carriage return. Other
// Unicode spaces, such as the no-break space, do not count.
bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

CString::CString(const char* utf8) {
    if (utf8)
        AppendUtf8(m_s, utf8);
}
CString::CString(std::string_view utf8) {
    AppendUtf8(m_s, utf8);
}

CString CString::FromUtf8(std::string_view utf8) {
    return CString(utf8);
}

CString CString::FromFileName(std::string_view bytes) {
    CString s;
    // The byte count is enough room: no sequence yields more units than it has bytes, and an
    // escaped byte yields one.
    s.m_s.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const size_t len = ValidSequenceAt(bytes, i, cp);
        if (len == 0) {
            // Byte FF becomes 0xDCFF. Only this one byte is consumed, so decoding resumes at the
            // next and a single bad byte does not hide valid text after it.
            s.m_s += char16_t(0xDC00 + (unsigned char)bytes[i]);
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            s.m_s += char16_t(0xD800 + (cp >> 10));
            s.m_s += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            s.m_s += char16_t(cp);
        }
    }
    return s;
}

// Undoes FromFileName byte for byte. Ordinary runs go through LvxAppendUtf8, and done marks where
// the run not yet converted begins: "a", 0xDCFF, "b" gives "a", then byte FF, then "b". Surrogates
// outside the escape range come out as U+FFFD.
std::string CString::ToFileName() const {
    std::string out;
    out.reserve(m_s.size());
    size_t done = 0;
    for (size_t i = 0; i < m_s.size(); ++i) {
        // The low half of a pair is never an escaped byte.
        if (m_s[i] >= 0xD800 && m_s[i] <= 0xDBFF && i + 1 < m_s.size() && m_s[i + 1] >= 0xDC00 &&
            m_s[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (IsEscapedByte(m_s[i])) {
            LvxAppendUtf8(out, std::u16string_view(m_s).substr(done, i - done));
            out += char(m_s[i] - 0xDC00);
            done = i + 1;
        }
    }
    LvxAppendUtf8(out, std::u16string_view(m_s).substr(done));
    return out;
}

// Tells whether ToUtf8 would lose file-name bytes, since it writes each escape as U+FFFD where
// ToFileName restores the byte.
bool CString::HasUndecodedBytes() const {
    for (size_t i = 0; i < m_s.size(); ++i) {
        if (m_s[i] >= 0xD800 && m_s[i] <= 0xDBFF && i + 1 < m_s.size() && m_s[i + 1] >= 0xDC00 &&
            m_s[i + 1] <= 0xDFFF)
            ++i;
        else if (IsEscapedByte(m_s[i]))
            return true;
    }
    return false;
}

// Appends to out without clearing it. offsets, if given, receives the byte position in out for
// each unit plus a final entry for the end, counted from the start of out. For "a€b" appended to
// an empty string it holds 0, 1, 4, 5.
void LvxAppendUtf8(std::string& out, std::u16string_view s, std::vector<int>* offsets) {
    out.reserve(out.size() + s.size());
    if (offsets)
        offsets->assign(s.size() + 1, 0);
    for (size_t i = 0; i < s.size(); ++i) {
        if (offsets)
            (*offsets)[i] = int(out.size());
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Reverses the split into surrogates: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200,
            // which is U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
            // Nothing of the pair has been written yet, so both halves map to its first byte and
            // no offset points into the middle of a sequence.
            if (offsets)
                (*offsets)[i] = int(out.size());
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    if (offsets)
        (*offsets)[s.size()] = int(out.size());
}

std::string CString::ToUtf8() const {
    std::string out;
    LvxAppendUtf8(out, m_s);
    return out;
}

// Maps one unit to one unit for ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic;
// everything else is returned unchanged, surrogates included, so applying it across a pair does no
// harm.
char16_t LvxToLower(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 32);
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower on even/odd, with two shifted runs.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? char16_t(c + 1) : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c == 0x130 ? u'i' : c;
        // The lower case of this letter lies in Latin-1, outside the block.
        if (c == 0x178)
            return 0xFF;
        return (c & 1) ? c : char16_t(c + 1);
    }
    // 0x3A2 is unassigned, a gap in the row of Greek capitals.
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2))
        return char16_t(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 32);
    // This row lies 80 below its lower case, not 32: 0x401 maps to 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 80);
    return c;
}

char16_t LvxToUpper(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return char16_t(c - 32);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : char16_t(c - 1);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F || c == 0x178)
            return c;
        return (c & 1) ? char16_t(c - 1) : c;
    }
    // 0x3C2 is the final sigma; subtracting 32 would land on the unassigned 0x3A2, so it is kept.
    if ((c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2))
        return char16_t(c - 32);
    if (c >= 0x430 && c <= 0x44F)
        return char16_t(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 80);
    return c;
}

// Returns the index of the first unit equal to one of the five, or s.size() when there is none, so
// the result can serve directly as the end of a field.
size_t LvxFindFirstOf(std::u16string_view s, char16_t a, char16_t b, char16_t c, char16_t d, char16_t e) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b));
    const __m128i vc = _mm_set1_epi16(short(c)), vd = _mm_set1_epi16(short(d));
    const __m128i ve = _mm_set1_epi16(short(e));
    // Compares eight units at a time with an unaligned load; the bound keeps the load within the
    // text.
    for (; i + 8 <= s.size(); i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd)),
                                      _mm_cmpeq_epi16(v, ve)));
        // The mask has two bits per unit, hence the halving: a first hit in unit 3 sets bits 6 and
        // 7, the count of trailing zeros is 6, and 6 / 2 is 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return i + size_t(__builtin_ctz(unsigned(mask))) / 2;
    }
    // The last few units as the eight that end the text, so that short fields
    // do not fall back to the scalar loop; the ones seen twice held no hit.
    if (i < s.size() && s.size() >= 8) {
        // With 11 units the main loop covers 0 to 7, and this block starts at 3 to cover 3 to 10.
        // It is used only when at least eight units exist, so the start cannot fall before the
        // text.
        const size_t from = s.size() - 8;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + from));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd)),
                                      _mm_cmpeq_epi16(v, ve)));
        const int mask = _mm_movemask_epi8(hit);
        return mask ? from + size_t(__builtin_ctz(unsigned(mask))) / 2 : s.size();
    }
#endif
    // Handles texts shorter than eight units, and all texts where SSE2 is not available.
    for (; i < s.size(); ++i)
        if (s[i] == a || s[i] == b || s[i] == c || s[i] == d || s[i] == e)
            return i;
    return s.size();
}

size_t LvxFindFirstOf(std::u16string_view s, char16_t a, char16_t b, char16_t c, char16_t d) {
    // Repeating d fills the fifth place without adding a match.
    return LvxFindFirstOf(s, a, b, c, d, d);
}

// Orders by the value of UTF-16 units, not by language rules. Null counts as the empty string, and
// the result is brought to -1, 0 or 1.
int CString::Compare(const char16_t* s) const {
    std::u16string_view b(s ? s : u"");
    int r = std::u16string_view(m_s).compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(const char16_t* s) const {
    const char16_t* a = m_s.c_str();
    if (!s)
        s = u"";
    // No length check is needed: when one string ends first, its zero differs from the other's
    // unit and makes it the smaller one, and when both end together the result is 0. Only a zero
    // unit lowers to zero.
    for (;; ++a, ++s) {
        char16_t x = LvxToLower(*a), y = LvxToLower(*s);
        if (x != y)
            return x < y ? -1 : 1;
        if (!x)
            return 0;
    }
}

// start may equal the length, which finds nothing; beyond that or below zero the answer is -1
// rather than an exception.
int CString::Find(char16_t ch, int start) const {
    if (start < 0 || size_t(start) > m_s.size())
        return -1;
    size_t p = m_s.find(ch, size_t(start));
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::Find(const char16_t* sub, int start) const {
    if (!sub || start < 0 || size_t(start) > m_s.size())
        return -1;
    size_t p = m_s.find(sub, size_t(start));
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::ReverseFind(char16_t ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::u16string::npos ? -1 : int(p);
}

// Replaces matches from left to right without overlap and does not search the inserted text again:
// "aaa" with "aa" to "b" gives "ba" and a count of 1. An empty from replaces nothing, as it would
// match everywhere.
int CString::Replace(const char16_t* from, const char16_t* to) {
    std::u16string_view f(from ? from : u"");
    std::u16string_view t(to ? to : u"");
    if (f.empty())
        return 0;
    int count = 0;
    std::u16string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_s.find(f, pos);
        if (hit == std::u16string::npos)
            break;
        // Memory is reserved only once there is a hit, so a search without one costs no
        // allocation.
        if (!count)
            out.reserve(m_s.size());
        out.append(m_s, pos, hit - pos);
        out.append(t);
        pos = hit + f.size();
        ++count;
    }
    if (count) {
        out.append(m_s, pos, std::u16string::npos);
        // m_s stays untouched until this point, so from and to may point into this very string.
        m_s.swap(out);
    }
    return count;
}

int CString::Replace(char16_t from, char16_t to) {
    int count = 0;
    for (auto& c : m_s)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

int CString::Remove(char16_t ch) {
    size_t before = m_s.size();
    std::erase(m_s, ch);
    return int(before - m_s.size());
}

// An index outside the text is moved to the nearer end, and null inserts nothing. Returns the new
// length, whether or not anything changed.
int CString::Insert(int index, const char16_t* s) {
    if (index < 0)
        index = 0;
    if (size_t(index) > m_s.size())
        index = int(m_s.size());
    m_s.insert(size_t(index), s ? s : u"");
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0)
        index = 0;
    // The size check is needed because erase throws for a start beyond the end; a count that runs
    // past the end is cut by erase itself.
    if (count > 0 && size_t(index) < m_s.size())
        m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

CString& CString::MakeLower() {
    for (auto& c : m_s)
        c = LvxToLower(c);
    return *this;
}

CString& CString::MakeUpper() {
    for (auto& c : m_s)
        c = LvxToUpper(c);
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_s.size();
    while (n > 0 && IsSpace(m_s[n - 1]))
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::Trim() {
    // The right end goes first, so the erase at the front has fewer units to move.
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft(char16_t ch) {
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == ch)
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char16_t ch) {
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == ch)
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::Trim(char16_t ch) {
    return TrimRight(ch).TrimLeft(ch);
}

// Treats chars as a set, not a suffix: with "/\\" any mix of both slashes at the end goes. Null or
// empty removes nothing.
CString& CString::TrimRight(const char16_t* chars) {
    std::u16string_view set(chars ? chars : u"");
    size_t n = m_s.size();
    while (n > 0 && set.find(m_s[n - 1]) != std::u16string_view::npos)
        --n;
    m_s.resize(n);
    return *this;
}

CString CString::Left(int n) const {
    if (n <= 0)
        return CString();
    // The constructor stops at the end of the text, so n may exceed the length.
    return CString(std::u16string(m_s, 0, size_t(n)));
}

CString CString::Mid(int first) const {
    if (first < 0)
        first = 0;
    // The string constructor throws for a start beyond the end, so that case gives an empty result
    // here instead.
    if (size_t(first) >= m_s.size())
        return CString();
    return CString(std::u16string(m_s, size_t(first)));
}

CString CString::Mid(int first, int n) const {
    if (first < 0)
        first = 0;
    if (n <= 0 || size_t(first) >= m_s.size())
        return CString();
    return CString(std::u16string(m_s, size_t(first), size_t(n)));
}

CString CString::Right(int n) const {
    if (n <= 0)
        return CString();
    // Without this test the subtraction below would wrap around for n larger than the length.
    if (size_t(n) >= m_s.size())
        return *this;
    return CString(std::u16string(m_s, m_s.size() - size_t(n)));
}

// Appends the formatted text to m_s without clearing it. Each argument carries its own kind, so a
// conversion letter that disagrees with the type leads to a conversion instead of a misread
// argument.
void CString::FormatImpl(const char16_t* fmt, const FormatArg* args, size_t count) {
    size_t next = 0;
    // Yields null once the arguments run out, and the number conversions then print 0 and the text
    // conversion prints nothing.
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
    auto appendPadded = [this](std::u16string_view text, int width, bool left) {
        const size_t pad = width > int(text.size()) ? size_t(width) - text.size() : 0;
        if (!left)
            m_s.append(pad, u' ');
        m_s += text;
        if (left)
            m_s.append(pad, u' ');
    };
    for (const char16_t* p = fmt; p && *p; ++p) {
        if (*p != u'%') {
            m_s += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            m_s += u'%';
            continue;
        }
        // Collect the conversion into a narrow printf conversion; only numbers go
        // through snprintf, text is padded here so UTF-16 passes unharmed.
        std::string conversion = "%";
        bool left = false;
        // Flags, width and precision are copied to the narrow conversion and also parsed, because
        // text is padded here; for text only the minus flag and the numbers have an effect.
        while (*p == u'-' || *p == u'0' || *p == u'+' || *p == u' ' || *p == u'#') {
            if (*p == u'-')
                left = true;
            conversion += char(*p++);
        }
        int width = 0;
        while (*p >= u'0' && *p <= u'9') {
            width = width * 10 + (*p - u'0');
            conversion += char(*p++);
        }
        int precision = -1;
        if (*p == u'.') {
            conversion += char(*p++);
            precision = 0;
            while (*p >= u'0' && *p <= u'9') {
                precision = precision * 10 + (*p - u'0');
                conversion += char(*p++);
            }
        }
        // "%I64d" and "%ld" both end up as "%lld" this way, matching the widened value passed to
        // snprintf. A width has already been read, so the digits 6 and 4 here belong to the
        // modifier.
        while (*p == u'l' || *p == u'h' || *p == u'I' || *p == u'6' || *p == u'4')
            ++p; // length modifiers: the argument's own type decides
        char16_t conv = *p;
        // A format that ends inside a conversion stops here; the unfinished part prints nothing
        // and takes no argument.
        if (!conv)
            break;
        const FormatArg* a = take();
        char buf[512];
        switch (conv) {
        case u'd':
        case u'i': {
            long long v = !a                           ? 0
                          : a->kind == FormatArg::Int  ? a->i
                          : a->kind == FormatArg::UInt ? (long long)a->u
                                                       : (long long)a->d;
            std::snprintf(buf, sizeof buf, (conversion + "lld").c_str(), v);
            m_s += CString(buf).m_s;
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            // Signed arguments are first cut to 32 bits so that -1 with "%x" prints ffffffff and
            // not sixteen digits.
            unsigned long long v = !a                           ? 0
                                   : a->kind == FormatArg::Int  ? (unsigned long long)(unsigned)(int)a->i
                                   : a->kind == FormatArg::UInt ? a->u
                                                                : (unsigned long long)a->d;
            // A value that does not fit in 32 bits keeps its full width: 0x100000000 would
            // otherwise print as 0.
            if (a && a->kind == FormatArg::Int && (a->i > UINT32_MAX || a->i < INT32_MIN))
                v = (unsigned long long)a->i;
            std::snprintf(buf, sizeof buf, (conversion + "ll" + char(conv)).c_str(), v);
            m_s += CString(buf).m_s;
            break;
        }
        case u'f':
        case u'g':
        case u'e': {
            double v = !a                             ? 0
                       : a->kind == FormatArg::Double ? a->d
                       : a->kind == FormatArg::Int    ? double(a->i)
                                                      : double(a->u);
            std::snprintf(buf, sizeof buf, (conversion + char(conv)).c_str(), v);
            m_s += CString(buf).m_s;
            break;
        }
        case u'c': {
            const char16_t ch = !a ? 0 : a->kind == FormatArg::UInt ? char16_t(a->u) : char16_t(a->i);
            appendPadded(std::u16string_view(&ch, 1), width, left);
            break;
        }
        case u's':
        // Unknown conversion letters are handled as text too. An argument that is not text, or a
        // null pointer, gives an empty string, still padded to the width.
        default: {
            std::u16string_view text =
                (a && a->kind == FormatArg::Text && a->s) ? std::u16string_view(a->s) : u"";
            // The precision is an upper limit in UTF-16 units: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0 && size_t(precision) < text.size())
                text = text.substr(0, size_t(precision));
            appendPadded(text, width, left);
            break;
        }
        }
    }
}

// Takes field n, counted from 0. Empty fields count: "a,,c" gives an empty string and TRUE for 1,
// "c" for 2, and FALSE for 3. full must not point into dest, which is emptied before full is read.
BOOL AfxExtractSubString(CString& dest, const char16_t* full, int n, char16_t sep) {
    dest.Empty();
    if (!full || n < 0)
        return FALSE;
    const char16_t* p = full;
    while (n > 0) {
        while (*p && *p != sep)
            ++p;
        if (!*p)
            return FALSE;
        ++p;
        --n;
    }
    const char16_t* e = p;
    while (*e && *e != sep)
        ++e;
    dest = CString(p, int(e - p));
    return TRUE;
}

// Reads leading digits after optional spaces and one sign, and stops at the first other character:
// "12px" gives 12, and text without digits gives 0.
int LvxToInt(const char16_t* s) {
    if (!s)
        return 0;
    while (IsSpace(*s))
        ++s;
    bool neg = false;
    if (*s == u'-' || *s == u'+')
        neg = *s++ == u'-';
    long long v = 0;
    while (*s >= u'0' && *s <= u'9') {
        v = v * 10 + (*s++ - u'0');
        // The cap is one above the largest int so that the smallest one stays reachable:
        // "-9999999999" ends as -2147483648, while the positive form is lowered to 2147483647
        // below.
        if (v > 0x7FFFFFFFLL + 1)
            v = 0x7FFFFFFFLL + 1; // saturate instead of overflowing
    }
    if (neg)
        v = -v;
    if (v > 0x7FFFFFFF)
        v = 0x7FFFFFFF;
    return int(v);
}
