// The icon map reader: a jsmn-style tokenizer over UTF-16 text, then an
// iterative walk that turns the tokens into the element tree.
#include "iconfont/json_reader.h"
#include <algorithm>
#include <climits>

namespace {

// Bytes that are not UTF-8 are read the way the original platform's ANSI code
// page (Windows-1252) reads them: bytes above 126 become characters that no
// primitive accepts, so such files fail just as they did there.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above
// U+10FFFF, no cut-off sequence. A code-page file that merely happens to hold
// a few bytes above 127 is then never half read as UTF-8.
bool IsWellFormedUtf8(const BYTE* b, size_t n) {
    size_t i = 0;
    while (i < n) {
        const BYTE c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        BYTE lo = 0x80, hi = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < len || b[i + 1] < lo || b[i + 1] > hi)
            return false;
        for (size_t k = 2; k < len; ++k)
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool IsOpen(const CJsonToken& t) {
    return t.m_start != -1 && t.m_end == -1;
}

// Splits text[0, n) into tokens; returns 0, READ_ERR_SYNTAX or READ_ERR_INCOMPLETE.
int Tokenize(const char16_t* s, int n, std::vector<CJsonToken>& toks) {
    int super = -1;
    int openCount = 0;
    // jump[i] is an ancestor of token i such that every token strictly between
    // them is a non-open token with a parent. A closing bracket may skip along
    // it: those tokens can never stop the search, and they never change again.
    // Without it, text like "[[[[...]]]]" would cost quadratic time.
    std::vector<int> jump;
    std::vector<int> path;
    // Maps run at roughly one token per ten characters; reserving that much
    // spares most of the regrowth copies on large files.
    // (Capped: a huge file of white space should not cost memory up front.)
    const size_t expected = std::min<size_t>(size_t(n) / 10 + 16, size_t(1) << 22);
    toks.reserve(expected);
    jump.reserve(expected);
    auto add = [&](int type, int start, int end) {
        CJsonToken t;
        t.m_type = type;
        t.m_start = start;
        t.m_end = end;
        t.m_parent = super;
        toks.push_back(t);
        jump.push_back(super);
        if (super != -1)
            ++toks[size_t(super)].m_size;
    };
    bool inComment = false;
    for (int pos = 0; pos < n; ++pos) {
        const char16_t c = s[pos];
        if (inComment) {
            if (c == u'\r' || c == u'\n')
                inComment = false;
            continue;
        }
        switch (c) {
        case u'{':
        case u'[':
            add(c == u'{' ? JTOK_OBJECT : JTOK_ARRAY, pos, -1);
            super = int(toks.size()) - 1;
            ++openCount;
            break;
        case u'}':
        case u']': {
            if (toks.empty())
                return READ_ERR_SYNTAX;
            const int kind = c == u'}' ? JTOK_OBJECT : JTOK_ARRAY;
            int i = int(toks.size()) - 1;
            path.clear();
            for (;;) {
                CJsonToken& t = toks[size_t(i)];
                if (IsOpen(t)) {
                    if (t.m_type != kind)
                        return READ_ERR_SYNTAX;
                    t.m_end = pos + 1;
                    super = t.m_parent;
                    --openCount;
                    break;
                }
                if (t.m_parent == -1) {
                    if (t.m_type != kind || super == -1)
                        return READ_ERR_SYNTAX;
                    break;
                }
                path.push_back(i);
                i = jump[size_t(i)];
            }
            for (int p : path)
                jump[size_t(p)] = i;
            break;
        }
        case u'"': {
            const int start = pos + 1;
            int p = start;
            bool closed = false;
            for (; p < n; ++p) {
                const char16_t ch = s[p];
                if (ch == u'"') {
                    closed = true;
                    break;
                }
                if (ch != u'\\' || p + 1 >= n)
                    continue;
                ++p;
                switch (s[p]) {
                case u'"':
                case u'/':
                case u'\\':
                case u'b':
                case u'f':
                case u'n':
                case u'r':
                case u't':
                    break;
                case u'u':
                    ++p;
                    for (int k = 0; k < 4 && p < n; ++k, ++p)
                        if (!IsHex(s[p]))
                            return READ_ERR_SYNTAX;
                    --p;
                    break;
                default:
                    return READ_ERR_SYNTAX;
                }
            }
            if (!closed) {
                pos = n; // an unterminated string is dropped and ends the text
                break;
            }
            add(JTOK_STRING, start, p);
            pos = p;
            break;
        }
        case u' ':
        case u'\t':
        case u'\r':
        case u'\n':
            break;
        case u':':
            super = int(toks.size()) - 1;
            break;
        case u',':
            if (super != -1 &&
                (toks[size_t(super)].m_type == JTOK_STRING || toks[size_t(super)].m_type == JTOK_PRIMITIVE))
                super = toks[size_t(super)].m_parent;
            break;
        case u'/':
            inComment = true;
            break;
        default: {
            int p = pos;
            for (; p < n; ++p) {
                const char16_t ch = s[p];
                if (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ' || ch == u',' || ch == u']' ||
                    ch == u'}')
                    break;
                if (ch < 32 || ch > 126)
                    return READ_ERR_SYNTAX;
            }
            add(JTOK_PRIMITIVE, pos, p);
            pos = p - 1; // the delimiter is looked at next
            break;
        }
        }
    }
    return openCount ? READ_ERR_INCOMPLETE : 0;
}

// Turns the tokens into elements under root. An explicit stack instead of
// recursion keeps deep nesting off the call stack. Returns false when an
// object's member has no token for its key or value (a key that is the
// object's last token): the tokens then do not describe a tree.
bool BuildTree(const char16_t* s, const std::vector<CJsonToken>& t, CXmlElement* root) {
    const int n = int(t.size());
    if (n == 0)
        return true;
    struct Frame {
        int tok = 0;
        CXmlElement* elem = nullptr; // null: the walk stores nothing and creates no child
        int done = 0;                // members or items walked
        int consumed = 0;            // tokens they consumed
        int phase = 0;               // object: 0 next member, 1/2 key walked, 3 value walked
        bool waiting = false;
        CXmlElement* child = nullptr;
        CString itemName;
    };
    std::vector<Frame> stack;
    int result = 0; // tokens consumed by the walk that finished last

    auto text = [&](const CJsonToken& k) { return CString(s + k.m_start, k.m_end - k.m_start); };
    auto newChild = [](CXmlElement* parent, const CString& name) -> CXmlElement* {
        if (!parent)
            return nullptr;
        auto* e = new CXmlElement(name);
        parent->m_children.push_back(e);
        return e;
    };
    // Walks token i: scalars at once (result set), containers by a new frame.
    auto begin = [&](int i, CXmlElement* e) {
        const CJsonToken& k = t[size_t(i)];
        if (k.m_type == JTOK_STRING || k.m_type == JTOK_PRIMITIVE) {
            if (e) {
                if (k.m_size == 0)
                    e->m_value = text(k);
                else if (k.m_type == JTOK_STRING)
                    e->m_name = text(k);
            }
            result = 1;
            return;
        }
        Frame f;
        f.tok = i;
        f.elem = e;
        if (k.m_type == JTOK_ARRAY) {
            f.itemName = u"unknown";
            if (k.m_parent != -1 && t[size_t(k.m_parent)].m_type == JTOK_STRING)
                f.itemName = text(t[size_t(k.m_parent)]);
            f.itemName.Trim();
        }
        stack.push_back(std::move(f));
    };

    begin(0, root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const CJsonToken& k = t[size_t(f.tok)];
        if (f.waiting) {
            f.waiting = false;
            f.consumed += result;
            if (k.m_type == JTOK_ARRAY) {
                ++f.done;
            } else if (f.phase == 3) {
                ++f.done;
                f.phase = 0;
            } else {
                const int v = f.tok + 1 + f.consumed;
                if (v >= n)
                    return false;
                CXmlElement* target = f.phase == 1 ? f.elem : f.child;
                f.phase = 3;
                f.waiting = true;
                begin(v, target); // may reallocate the stack: f is not used after this
            }
            continue;
        }
        if (f.done >= k.m_size) {
            result = 1 + f.consumed;
            stack.pop_back();
            continue;
        }
        const int next = f.tok + 1 + f.consumed;
        if (k.m_type == JTOK_ARRAY) {
            if (next >= n)
                return false;
            CXmlElement* child = newChild(f.elem, f.itemName);
            f.waiting = true;
            begin(next, child);
            continue;
        }
        // An object member: a key and the token after it. A member whose value
        // is an array hands the array's items to the object's own element.
        if (next + 1 >= n)
            return false;
        if (t[size_t(next) + 1].m_type == JTOK_ARRAY) {
            f.child = nullptr;
            f.phase = 1;
        } else {
            f.child = newChild(f.elem, CString());
            f.phase = 2;
        }
        CXmlElement* keyElement = f.child;
        f.waiting = true;
        begin(next, keyElement);
    }
    return true;
}

} // namespace

CXmlElement::~CXmlElement() {
    DeleteChildren();
}

void CXmlElement::DeleteChildren() {
    std::vector<CXmlElement*> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        CXmlElement* e = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), e->m_children.begin(), e->m_children.end());
        e->m_children.clear();
        delete e;
    }
    m_childCursor = -1;
}

CString CXmlElement::GetDecodedValue() const {
    static const struct {
        const char16_t* name;
        char16_t ch;
    } kNamed[] = {{u"amp;", u'&'},  {u"lt;", u'<'},    {u"gt;", u'>'},
                  {u"quot;", u'"'}, {u"apos;", u'\''}, {u"nbsp;", u' '}};
    const std::u16string& v = m_value.str();
    const size_t n = v.size();
    CString out;
    out.Preallocate(int(n));
    auto startsWithNoCase = [&](size_t at, const char16_t* word) {
        for (size_t j = 0; word[j]; ++j)
            if (at + j >= n || LvxToLower(v[at + j]) != word[j])
                return false;
        return true;
    };
    size_t i = 0;
    while (i < n) {
        const char16_t c = v[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // a trailing ampersand is dropped
        bool named = false;
        for (const auto& e : kNamed) {
            if (startsWithNoCase(i + 1, e.name)) {
                out += e.ch;
                i += 1 + std::char_traits<char16_t>::length(e.name);
                named = true;
                break;
            }
        }
        if (named)
            continue;
        if (v[i + 1] != u'#') {
            out += c;
            ++i;
            continue;
        }
        if (i + 2 >= n)
            break; // "&#" at the very end is dropped
        // "%lu;": white space, an optional sign, decimal digits in a 32-bit
        // unsigned long that wraps; the character is its low 16 bits.
        size_t j = i + 2;
        while (j < n && (v[j] == u' ' || (v[j] >= u'\t' && v[j] <= u'\r')))
            ++j;
        bool negative = false;
        if (j < n && (v[j] == u'+' || v[j] == u'-'))
            negative = v[j++] == u'-';
        std::uint32_t number = 0;
        bool digits = false;
        for (; j < n && v[j] >= u'0' && v[j] <= u'9'; ++j) {
            number = number * 10u + std::uint32_t(v[j] - u'0');
            digits = true;
        }
        if (digits)
            out += char16_t((negative ? 0u - number : number) & 0xFFFFu);
        const size_t semicolon = v.find(u';', i + 2);
        if (semicolon == std::u16string::npos)
            break; // no ";": the rest of the value is dropped
        i = semicolon + 1;
    }
    return out;
}

void CXmlDocument::Reset() {
    m_root.DeleteChildren();
    m_root.m_name.Empty();
    m_root.m_value.Empty();
    m_root.m_childCursor = -1;
}

int CXmlDocument::ParseJson(const char16_t* text) {
    return ParseJson(text, INT_MAX);
}

int CXmlDocument::ParseJson(const char16_t* text, int length) {
    Reset();
    int n = 0;
    if (text)
        while (n < length && text[n])
            ++n;
    std::vector<CJsonToken> tokens;
    const int rc = Tokenize(text, n, tokens);
    if (rc != 0)
        return rc;
    m_root.m_name = u"JSON";
    if (!BuildTree(text, tokens, &m_root)) {
        // A member without its value: the original walk ran past its token
        // list here and threw; a file like that is simply not a valid map.
        Reset();
        return READ_ERR_SYNTAX;
    }
    return 0;
}

std::u16string LvxMapFileText(const BYTE* bytes, size_t count) {
    const BYTE* end = bytes ? std::find(bytes, bytes + count, BYTE(0)) : bytes;
    const size_t n = size_t(end - bytes);
    // JSON is UTF-8, and editors often start it with a byte order mark.
    const size_t bom = n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    if (IsWellFormedUtf8(bytes + bom, n - bom)) {
        CString text =
            CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes) + bom, n - bom));
        return std::move(text.str());
    }
    std::u16string text;
    text.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const BYTE b = bytes[i];
        text.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

int CXmlDocument::LoadJsonFile(const char16_t* path) {
    std::u16string text;
    try {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
            return READ_ERR_SYNTAX;
        // Read to the end rather than trusting the size: the size of some
        // files is not known in advance. Indices are ints, which bounds a map.
        std::vector<BYTE> bytes;
        BYTE chunk[65536];
        for (;;) {
            const UINT got = file.Read(chunk, sizeof chunk);
            if (got == 0)
                break;
            if (bytes.size() + got >= size_t(INT_MAX))
                return READ_ERR_SYNTAX;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        file.Close();
        text = LvxMapFileText(bytes.data(), bytes.size());
    } catch (const CFileException&) {
        return READ_ERR_SYNTAX;
    }
    return ParseJson(text.c_str(), int(text.size()));
}

CXmlElement* CXmlDocument::GetFirstChild(CXmlElement* element) {
    if (!element)
        return nullptr;
    if (element->m_children.empty()) {
        element->m_childCursor = -1;
        return nullptr;
    }
    element->m_childCursor = element->m_children.size() > 1 ? 1 : -1;
    return element->m_children.front();
}

CXmlElement* CXmlDocument::GetNextChild(CXmlElement* element) {
    if (!element || element->m_childCursor < 0 ||
        size_t(element->m_childCursor) >= element->m_children.size()) {
        if (element)
            element->m_childCursor = -1;
        return nullptr;
    }
    CXmlElement* child = element->m_children[size_t(element->m_childCursor)];
    ++element->m_childCursor;
    if (size_t(element->m_childCursor) >= element->m_children.size())
        element->m_childCursor = -1;
    return child;
}
