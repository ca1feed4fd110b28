// Hostile project records: string lengths and element counts at every width
// boundary of the archive's forms, counts and lengths beyond the data, and
// damaged markers. A record either loads exactly or raises the archive
// exception, leaving the items after the damage as they were; it never
// crashes or allocates what the data cannot hold.
#include "extension/BrixelExtension.h"
#include "tests/hostile/record_writer.h"
#include <gtest/gtest.h>

using namespace hostile;

namespace {

struct Loaded {
    bool threw = false;
    CBrixelExtension o;
};

void Load(Loaded& l, const Bytes& r) {
    CMemFile f(r.b.data(), r.b.size());
    CArchive ar(&f, CArchive::load);
    try {
        l.o.Serialize(ar);
    } catch (const CArchiveException&) {
        l.threw = true;
    }
}

std::vector<BYTE> Store(CBrixelExtension& o) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    return f.Data();
}

// Replaces one item of an otherwise valid record.
Bytes With(int item, const Bytes& bytes) {
    return Record([&](int i, Bytes& r) {
        if (i != item)
            return false;
        r.Append(bytes);
        return true;
    });
}

std::u16string Text(size_t n) {
    std::u16string s(n, u'x');
    for (size_t i = 0; i < n; i += 997)
        s[i] = char16_t(u'A' + i % 26);
    return s;
}

const std::uint64_t kBoundaries[] = {0, 0xFE, 0xFF, 0xFFFE, 0xFFFF, 0x10000};

TEST(HostileRecord, StringsOfEveryLengthFormLoadAndStoreAgainByteForByte) {
    for (std::uint64_t n : kBoundaries) {
        const std::u16string text = Text(size_t(n));
        const Bytes record = With(kFontName, Bytes().Wide(text));
        Loaded l;
        l.o.m_breakpointData.RemoveAll(); // so that the map stored is the one read
        Load(l, record);
        ASSERT_FALSE(l.threw) << n;
        EXPECT_EQ(l.o.m_fontName.str(), text) << n;
        EXPECT_EQ(l.o.m_fontSize, 1000 + kFontSize) << n; // the items after it are in step
        EXPECT_EQ(Store(l.o), record.b) << n;
    }
}

TEST(HostileRecord, SingleByteStringsOfEveryLengthFormLoad) {
    for (std::uint64_t n : kBoundaries) {
        const std::string text(size_t(n), 'n');
        Loaded l;
        Load(l, With(kLabelReady, Bytes().Narrow(text)));
        ASSERT_FALSE(l.threw) << n;
        EXPECT_EQ(l.o.m_labelReady.GetLength(), int(n));
        EXPECT_EQ(l.o.m_displayMode, 1000 + kDisplayMode);
        EXPECT_EQ(l.o.m_rotateCover, 1000 + kRotateCover);
    }
}

// A string item whose prefix claims more than the data holds.
TEST(HostileRecord, StringLengthsBeyondTheDataAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
    } const cases[] = {
        {"wide 0xFF claimed, 10 present",
         Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFF).Append(Bytes().U64(0).U16(0))},
        {"wide 0xFFFE claimed (long form)", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0xFFFE)},
        {"wide 0xFFFF claimed", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0xFFFF)},
        {"wide 0xFFFFFFFE claimed", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFE)},
        {"wide 0xFFFFFFFF claimed",
         Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(0xFFFFFFFF)},
        {"wide 2^63 claimed",
         Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(1ull << 63)},
        {"wide 2^64-1 claimed", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(~0ull)},
        {"single-byte 0xFFFFFFFF claimed", Bytes().U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(0xFFFFFFFF)},
        {"single-byte 2^64-1 claimed", Bytes().U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF).U64(~0ull)},
        {"two wide markers", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFE).U8(1).U16('x')},
        {"marker and nothing else", Bytes().U8(0xFF).U16(0xFFFE)},
        {"length escape cut short", Bytes().U8(0xFF).U8(0xFF)},
    };
    for (const Case& c : cases) {
        Bytes record = Record([](int, Bytes&) { return false; }, kFontName - 1);
        record.Append(c.bytes);
        Loaded l;
        CBrixelExtension fresh;
        Load(l, record);
        EXPECT_TRUE(l.threw) << c.what;
        EXPECT_EQ(l.o.m_id, 1000 + kId) << c.what;             // read before the damage
        EXPECT_EQ(l.o.m_fontName, fresh.m_fontName) << c.what; // the damaged item is not set
        EXPECT_EQ(l.o.m_fontSize, fresh.m_fontSize) << c.what; // nor anything after it
    }
}

TEST(HostileRecord, TrackListsOfEveryCountFormLoad) {
    for (std::uint64_t n : kBoundaries) {
        Bytes list = Bytes().Count(n);
        for (std::uint64_t k = 0; k < n; ++k)
            list.U8(k % 7 == 0 ? 1 : 0).Append(k % 7 == 0 ? Bytes().U8('|') : Bytes());
        const Bytes record = With(kTracks, list);
        Loaded l;
        Load(l, record);
        ASSERT_FALSE(l.threw) << n;
        ASSERT_EQ(l.o.m_tracks.GetSize(), int(n));
        if (n) {
            EXPECT_EQ(l.o.m_tracks[0], u"|");
        }
        EXPECT_EQ(l.o.m_displayMode, 1000 + kDisplayMode) << n;
        EXPECT_EQ(l.o.GetAssetCount(), int(2 * n));
    }
}

TEST(HostileRecord, CountsBeyondTheDataAreRefusedAndTheListIsKept) {
    struct Case {
        const char* what;
        int item;
        Bytes bytes;
    } const cases[] = {
        {"tracks: 2 claimed, 1 present", kTracks, Bytes().Count(2).Wide(u"only")},
        {"tracks: 0xFFFE claimed", kTracks, Bytes().Count(0xFFFE).Wide(u"a")},
        {"tracks: 0xFFFF claimed", kTracks, Bytes().Count(0xFFFF).Wide(u"a")},
        {"tracks: 0xFFFFFFFF claimed", kTracks, Bytes().Count(0xFFFFFFFF).Wide(u"a")},
        {"tracks: 2^64-1 claimed", kTracks, Bytes().Count(~0ull).Wide(u"a")},
        {"tracks: count cut short", kTracks, Bytes().U16(0xFFFF).U16(1)},
        {"map: 0xFFFF claimed", kBreakpoints, Bytes().Count(0xFFFF).Wide(u"7").Wide(u"1|1|1|1|1|1")},
        {"map: 0xFFFFFFFF claimed", kBreakpoints, Bytes().Count(0xFFFFFFFF).Wide(u"7").Wide(u"1")},
        {"map: 2^64-1 claimed", kBreakpoints, Bytes().Count(~0ull)},
        {"map: key without value", kBreakpoints, Bytes().Count(1).Wide(u"7")},
    };
    for (const Case& c : cases) {
        Bytes record = Record([](int, Bytes&) { return false; }, c.item - 1);
        record.Append(c.bytes);
        Loaded l;
        CBrixelExtension fresh;
        Load(l, record);
        EXPECT_TRUE(l.threw) << c.what;
        if (c.item == kTracks) {
            // The list is replaced only as a whole: a damaged one leaves the old.
            EXPECT_EQ(l.o.m_tracks, fresh.m_tracks) << c.what;
            EXPECT_EQ(l.o.m_shadowAlpha, 1000 + kShadowAlpha) << c.what;
            EXPECT_EQ(l.o.m_displayMode, fresh.m_displayMode) << c.what;
        } else {
            EXPECT_EQ(l.o.m_tracks.GetSize(), 1) << c.what;
            EXPECT_EQ(l.o.m_rotateCover, 1000 + kRotateCover) << c.what;
        }
    }
}

TEST(HostileRecord, DataAfterTheRecordIsLeftUnread) {
    Bytes record = Record();
    const size_t length = record.b.size();
    record.U32(0xFFFFFFFF).U8(0xFF).U16(0xFFFE);
    CMemFile f(record.b.data(), record.b.size());
    CArchive ar(&f, CArchive::load);
    CBrixelExtension o;
    o.Serialize(ar);
    EXPECT_EQ(ar.GetPosition(), length);
    EXPECT_EQ(o.m_tracks.GetSize(), 1);
}

TEST(HostileRecord, ACutAtEveryByteIsReportedNeverACrash) {
    // The record with the widest forms: long strings, a list of 0xFF tracks.
    const Bytes full = Record([](int item, Bytes& r) {
        if (item == kFontName) {
            r.Wide(Text(0xFFFF));
            return true;
        }
        if (item == kTracks) {
            r.Count(0xFF);
            for (int k = 0; k < 0xFF; ++k)
                r.Wide(u"t|x");
            return true;
        }
        return false;
    });
    // Every cut inside the small items, and a sample inside the long ones.
    for (size_t cut = 0; cut < full.b.size(); cut += cut < 64 || full.b.size() - cut < 2048 ? 1 : 509) {
        Bytes part;
        part.b.assign(full.b.begin(), full.b.begin() + long(cut));
        Loaded l;
        Load(l, part);
        EXPECT_TRUE(l.threw) << "cut at " << cut;
    }
}

} // namespace
