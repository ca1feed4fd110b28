// The platform's text type: UTF-16 (char16_t) with amortised growth, since
// every text the module returns is built by appending fragments.
#pragma once
#include "platform/core/types.h"
#include <string>
#include <string_view>
#include <vector>

class CString {
  public:
    CString() = default;
    CString(const char16_t* s) : m_s(s ? s : u"") {}
    CString(const char16_t* s, int n) : m_s(s, n > 0 ? size_t(n) : 0) {}
    CString(std::u16string_view s) : m_s(s) {}
    CString(std::u16string s) : m_s(std::move(s)) {}
    CString(char16_t ch, int repeat = 1) : m_s(repeat > 0 ? size_t(repeat) : 0, ch) {}
    // Narrow text is taken as UTF-8 (ASCII in the module's own fragments).
    explicit CString(const char* utf8);
    explicit CString(std::string_view utf8);

    static CString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    // File names are bytes on this platform and need not be UTF-8. Every byte
    // that is not part of a valid, shortest UTF-8 sequence is carried as the
    // lone surrogate U+DC80..U+DCFF and turned back into that byte by
    // ToFileName, so a name read from the command line or a folder reaches the
    // file system unchanged, and stored as UTF-16 it reads back the same.
    // ToUtf8 of such a text still gives valid UTF-8 (U+FFFD for each).
    static CString FromFileName(std::string_view bytes);
    std::string ToFileName() const;
    // True when the text holds a byte that FromFileName could not decode.
    bool HasUndecodedBytes() const;

    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const char16_t* GetString() const { return m_s.c_str(); }
    operator const char16_t*() const { return m_s.c_str(); }
    const std::u16string& str() const { return m_s; }
    std::u16string& str() { return m_s; }

    char16_t GetAt(int i) const { return m_s.at(size_t(i)); }
    char16_t operator[](int i) const { return m_s.at(size_t(i)); }
    void SetAt(int i, char16_t ch) { m_s.at(size_t(i)) = ch; }

    CString& operator=(const char16_t* s) {
        m_s = s ? s : u"";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char16_t* s) {
        if (s)
            m_s += s;
        return *this;
    }
    CString& operator+=(char16_t ch) {
        m_s += ch;
        return *this;
    }
    void Append(const char16_t* s, int n) { m_s.append(s, size_t(n)); }
    void Preallocate(int n) { m_s.reserve(size_t(n)); }

    int Compare(const char16_t* s) const;
    int CompareNoCase(const char16_t* s) const;

    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int Replace(const char16_t* from, const char16_t* to);
    int Replace(char16_t from, char16_t to);
    int Remove(char16_t ch);
    int Insert(int index, const char16_t* s);
    int Delete(int index, int count = 1);

    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char16_t ch);
    CString& TrimLeft(char16_t ch);
    CString& TrimRight(char16_t ch);
    CString& TrimRight(const char16_t* chars);

    CString Left(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString Right(int n) const;

    // printf-style formatting over typed arguments. Supported conversions:
    // %d %i %u %x %X %c %s %f and %%, with flags "-0+ ", width and precision.
    template <class... A> void Format(const char16_t* fmt, const A&... args);
    template <class... A> void AppendFormat(const char16_t* fmt, const A&... args);

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char16_t* b) { return a.m_s == (b ? b : u""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, const char16_t* b) { return a += b; }
    friend CString operator+(const char16_t* a, const CString& b) { return CString(a) += b; }
    friend CString operator+(CString a, char16_t b) { return a += b; }

    struct FormatArg {
        enum Kind { Int, UInt, Double, Text } kind;
        long long i = 0;
        unsigned long long u = 0;
        double d = 0;
        const char16_t* s = nullptr;
    };

  private:
    static FormatArg MakeArg(int v) { return {FormatArg::Int, v}; }
    static FormatArg MakeArg(long v) { return {FormatArg::Int, v}; }
    static FormatArg MakeArg(long long v) { return {FormatArg::Int, v}; }
    static FormatArg MakeArg(unsigned v) { return {FormatArg::UInt, 0, v}; }
    static FormatArg MakeArg(unsigned long v) { return {FormatArg::UInt, 0, v}; }
    static FormatArg MakeArg(unsigned long long v) { return {FormatArg::UInt, 0, v}; }
    static FormatArg MakeArg(char16_t v) { return {FormatArg::UInt, 0, v}; }
    static FormatArg MakeArg(unsigned char v) { return {FormatArg::UInt, 0, v}; }
    static FormatArg MakeArg(unsigned short v) { return {FormatArg::UInt, 0, v}; }
    static FormatArg MakeArg(double v) { return {FormatArg::Double, 0, 0, v}; }
    static FormatArg MakeArg(const char16_t* v) { return {FormatArg::Text, 0, 0, 0, v}; }
    static FormatArg MakeArg(const CString& v) { return {FormatArg::Text, 0, 0, 0, v.GetString()}; }
    void FormatImpl(const char16_t* fmt, const FormatArg* args, size_t count);

    std::u16string m_s;
};

template <class... A> void CString::Format(const char16_t* fmt, const A&... args) {
    m_s.clear();
    AppendFormat(fmt, args...);
}
template <class... A> void CString::AppendFormat(const char16_t* fmt, const A&... args) {
    const FormatArg list[sizeof...(A) + 1] = {MakeArg(args)..., FormatArg{FormatArg::Text}};
    FormatImpl(fmt, list, sizeof...(A));
}

// Lower-cases one UTF-16 unit the way the module's comparisons need: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic.
char16_t LvxToLower(char16_t ch);

// The one UTF-16 to UTF-8 encoder: appends s to out (a lone surrogate becomes
// U+FFFD). With offsets, offsets[i] is where unit i starts in out and
// offsets[s.size()] the end, for callers that map positions between the two.
void LvxAppendUtf8(std::string& out, std::u16string_view s, std::vector<int>* offsets = nullptr);
char16_t LvxToUpper(char16_t ch);

// Index of the first unit of s equal to a, b, c or d (repeat one to look for
// fewer), s.size() when there is none. The published texts are built by
// copying the runs between such units, so the scan is vectorised where the
// processor allows.
size_t LvxFindFirstOf(std::u16string_view s, char16_t a, char16_t b, char16_t c, char16_t d);
// The same for five units.
size_t LvxFindFirstOf(std::u16string_view s, char16_t a, char16_t b, char16_t c, char16_t d, char16_t e);

// Field n of a text split at sep; FALSE (and an empty dest) when there are
// fewer fields.
BOOL AfxExtractSubString(CString& dest, const char16_t* fullString, int subString, char16_t sep = u'\n');

// Decimal text to int: leading white space, optional sign, digits up to the
// first non-digit; 0 when no digit comes first.
int LvxToInt(const char16_t* s);
