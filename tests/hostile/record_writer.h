// Builds project records item by item in the archive's published forms, so a
// test can replace any one item by hostile bytes (odd lengths and counts,
// markers, data that ends early) and keep the rest of the record valid.
#pragma once
#include "platform/core/afx.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostile {

struct Bytes {
    std::vector<BYTE> b;
    Bytes& U8(unsigned v) {
        b.push_back(BYTE(v));
        return *this;
    }
    Bytes& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    Bytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& U64(std::uint64_t v) { return U32(std::uint32_t(v)).U32(std::uint32_t(v >> 32)); }
    Bytes& I32(std::int32_t v) { return U32(std::uint32_t(v)); }
    // The length prefix in the shortest form the archive writes; its WORD
    // stops short of 0xFFFE, which announces a UTF-16 string.
    Bytes& Length(std::uint64_t n) {
        if (n < 0xFF)
            return U8(unsigned(n));
        return U8(0xFF).Widening(n, 0xFFFE);
    }
    Bytes& Wide(const std::u16string& s) {
        U8(0xFF).U16(0xFFFE).Length(s.size());
        for (char16_t c : s)
            U16(c);
        return *this;
    }
    Bytes& Narrow(const std::string& s) {
        Length(s.size());
        for (char c : s)
            U8(BYTE(c));
        return *this;
    }
    // Element counts of lists and maps.
    Bytes& Count(std::uint64_t n) { return Widening(n, 0xFFFF); }
    // A WORD below wordLimit, else WORD 0xFFFF and a DWORD, else also DWORD
    // 0xFFFFFFFF and a QWORD.
    Bytes& Widening(std::uint64_t n, unsigned wordLimit) {
        if (n < wordLimit)
            return U16(unsigned(n));
        U16(0xFFFF);
        if (n < 0xFFFFFFFFull)
            return U32(std::uint32_t(n));
        return U32(0xFFFFFFFF).U64(n);
    }
    Bytes& Append(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// The item kinds of the record in stored order (items 1 to 70): integer,
// string, track list, breakpoint map.
inline const std::string& Layout() {
    static const std::string kLayout = std::string("ii") + "s" + std::string(19, 'i') + std::string(5, 's') +
                                       std::string(5, 'i') + "t" + std::string(22, 'i') +
                                       std::string(9, 's') + std::string(5, 'i') + "m";
    return kLayout;
}

// Item numbers used by the tests.
enum Item {
    kVersion = 1,
    kId = 2,
    kFontName = 3,
    kFontSize = 4,
    kCoverSize = 12,
    kShadowAlpha = 32,
    kTracks = 33,
    kDisplayMode = 34,
    kLabelReady = 56,
    kGlowOpacity = 68,
    kRotateCover = 69,
    kBreakpoints = 70
};

// A valid record whose integers are 1000 + item number (the cover size 84 and
// the glow opacity 200, so that loading corrects nothing), strings "S<item>",
// one track and one breakpoint entry; `replace` may write any item itself
// (returning true), and `stop` ends the record after that item (0: complete).
inline Bytes Record(const std::function<bool(int, Bytes&)>& replace = {}, int stop = 0) {
    Bytes r;
    const std::string& layout = Layout();
    for (int item = 1; item <= int(layout.size()); ++item) {
        if (replace && replace(item, r)) {
        } else if (layout[item - 1] == 'i') {
            r.I32(item == kVersion       ? 100
                  : item == kGlowOpacity ? 200
                  : item == kCoverSize   ? 84
                                         : 1000 + item);
        } else if (layout[item - 1] == 's') {
            const std::string s = "S" + std::to_string(item);
            r.Wide(std::u16string(s.begin(), s.end()));
        } else if (layout[item - 1] == 't') {
            r.Count(1).Wide(u"a.mp3|T|A|c.jpg|g|Rock|90|1:00");
        } else {
            r.Count(1).Wide(u"3").Wide(u"1|2|3|4|5|6");
        }
        if (item == stop)
            break;
    }
    return r;
}

} // namespace hostile
