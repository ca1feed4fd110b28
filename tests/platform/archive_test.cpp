// The archive's published byte layout, and its refusal of malformed data.
#include "platform/core/afx.h"
#include <gtest/gtest.h>

namespace {

// Checks the exact bytes an archive writes and that loading takes the same bytes back. Cases store
// through this helper or feed hand-written bytes to a loading CArchive over a CMemFile, then
// compare values, bytes left over or the exception raised. The helper reads the file while the
// archive is still open, so what is written has to reach the file without a flush or close.
std::vector<BYTE> Store(const std::function<void(CArchive&)>& write) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    write(ar);
    return f.Data();
}

// Clamping n to the vector's size keeps the end iterator in range when the output is shorter than
// the expected header.
std::vector<BYTE> Prefix(const std::vector<BYTE>& v, size_t n) {
    return {v.begin(), v.begin() + std::min(n, v.size())};
}

TEST(ArchiveNumbers, LittleEndian) {
    // The values follow one another with no padding or type marks, 4 + 2 + 4 + 1 = 11 bytes. The
    // int -2 is stored as two's complement, FE FF FF FF.
    auto bytes = Store([](CArchive& ar) { ar << int(-2) << WORD(0x1234) << DWORD(0xA1B2C3D4) << BYTE(7); });
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 7}));
}

TEST(ArchiveStrings, LengthPrefixAtEveryBoundary) {
    // After the marker FF FE FF the length takes one byte up to 0xFE. FF in that place announces a
    // word, and FF FF in the word's place announces a dword. So 0xFF is written FF, FF 00, because
    // a lone FF would already mean that a word follows.
    struct Case {
        int length;
        std::vector<BYTE> header;
    } cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {3, {0xFF, 0xFE, 0xFF, 0x03}},
        {0xFE, {0xFF, 0xFE, 0xFF, 0xFE}},
        {0xFF, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        // 0xFFFE would read back as the UTF-16 marker, so it takes the long form.
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString s(u'x', c.length);
        auto bytes = Store([&](CArchive& ar) { ar << s; });
        // Each character takes two bytes after the header: for 0xFFFE that is 10 + 2 * 65534 =
        // 131078.
        ASSERT_EQ(bytes.size(), c.header.size() + 2 * size_t(c.length)) << c.length;
        EXPECT_EQ(Prefix(bytes, c.header.size()), c.header) << c.length;
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back, s) << c.length;
        // Nothing may be left over, or the next value in a real archive would be read from the
        // wrong place.
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    }
}

TEST(ArchiveStrings, CharactersAreUtf16LittleEndian) {
    // The length counts UTF-16 units, not bytes: two units here, then four bytes of text.
    auto bytes = Store([](CArchive& ar) { ar << CString(u"A\u20AC"); });
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xFF, 0xFE, 0xFF, 2, 'A', 0, 0xAC, 0x20}));
}

TEST(ArchiveStrings, SingleByteFormLoadsAsWindows1252) {
    // Without the UTF-16 marker each character is one byte, and the length widens by the same FF
    // and FF FF steps. Byte 0x80 shows the code page: it becomes U+20AC, where Latin-1 would give
    // U+0080.
    struct Case {
        std::vector<BYTE> bytes;
        std::u16string text;
    } cases[] = {
        {{3, 'a', 'b', 'c'}, u"abc"},
        {{0}, u""},
        {{2, 0x80, 0xE9}, u"\u20AC\u00E9"},
        {{0xFF, 0x04, 0x00, 'W', 'o', 'r', 'd'}, u"Word"},
        {{0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}, u"hi"},
    };
    for (const Case& c : cases) {
        CMemFile in(c.bytes);
        CArchive ar(&in, CArchive::load);
        CString s;
        ar >> s;
        EXPECT_EQ(s.str(), c.text);
    }
}

TEST(ArchiveStrings, MalformedLengthsRaiseWithoutAllocating) {
    // The 18-byte entry carries the run of FF on for eight bytes more, the width of the qword step
    // that counts use.
    const std::vector<BYTE> cases[] = {
        {},                                                           // nothing at all
        {5, 'a'},                                                     // shorter than its length
        {0xFF, 0xFE, 0xFF, 0x03, 'a', 0},                             // UTF-16, cut inside the text
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // 4 G characters claimed
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
         0xFF},
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}, // the marker twice
        {0xFF},                               // cut inside the prefix
    };
    for (const auto& bytes : cases) {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CString s;
        EXPECT_THROW(ar >> s, CArchiveException) << bytes.size();
    }
}

TEST(ArchiveCounts, WordThenDwordThenQword) {
    // Counts start at a word, with no one-byte form, and a field of all ones announces the next
    // wider one. 0xFFFF therefore needs the dword form, and 0xFFFFFFFF the qword form: 2 + 4 + 8 =
    // 14 bytes.
    struct Case {
        unsigned long long n;
        std::vector<BYTE> bytes;
    } cases[] = {
        {0, {0, 0}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0xFFFFFFFFull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto bytes = Store([&](CArchive& ar) { ar.WriteCount(c.n); });
        EXPECT_EQ(bytes, c.bytes) << c.n;
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.n);
    }
}

TEST(ArchiveModes, WrongDirectionIsRefused) {
    CMemFile f;
    CArchive loading(&f, CArchive::load);
    EXPECT_THROW(loading << int(1), CArchiveException);
    CArchive storing(&f, CArchive::store);
    int v;
    EXPECT_THROW(storing >> v, CArchiveException);
}

TEST(ArchiveExceptions, OffsetNamesWhereTheDataEnded) {
    // The first four bytes make a whole int, and two are left for the second. The expected offset
    // is 4, where the failing read starts, not 6, the size of the data.
    std::vector<BYTE> bytes = {1, 0, 0, 0, 2, 0};
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    int a = 0, b = 0;
    ar >> a;
    // The exception is caught by hand because its cause and offset are checked too, which
    // EXPECT_THROW alone does not do.
    try {
        ar >> b;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e.m_offset, 4u);
    }
}

} // namespace
