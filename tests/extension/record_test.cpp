// The project record: byte layout against an encoder written from the record
// table, round trips, load-time corrections and damaged records.
#include "extension/BrixelExtension.h"
#include <gtest/gtest.h>

namespace {

// COLORREF keeps red in its lowest byte, so the RRGGBB literal is taken apart and rebuilt:
// Hex(0x0A0D14) is 0x00140D0A and lands in the record as 0A 0D 14 00.
constexpr std::uint32_t Hex(std::uint32_t rrggbb) {
    return RGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// A writer of the archive's published forms, independent of CArchive.
struct Encoder {
    std::vector<BYTE> out;
    // Low byte first. The cast to unsigned comes before the shift, so a negative value gives its
    // two's complement bytes: -3 becomes FD FF FF FF.
    void I(std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(std::uint32_t(v) >> (8 * i)));
    }
    void W(std::uint16_t v) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    }
    // The prefix comes out as FF FE FF and marks a string of 16-bit units. The length counts
    // units, not bytes, so "Inter" takes 4 bytes of header and 10 of text. From 255 units on, FF
    // is an escape followed by a WORD; lengths of 0xFFFF or more have no form here.
    void S(const std::u16string& s) {
        out.push_back(0xFF);
        W(0xFFFE);
        if (s.size() < 0xFF) {
            out.push_back(BYTE(s.size()));
        } else {
            out.push_back(0xFF);
            W(std::uint16_t(s.size()));
        }
        for (char16_t c : s)
            W(c);
    }
};

const std::u16string kServer = kLvxSampleServer;

std::u16string Sample(int n, const char16_t* title, const char16_t* artist, int cover, const char16_t* glow,
                      const char16_t* genre, const char16_t* bpm, const char16_t* duration) {
    // Meant for 1 to 10: 7 gives "07", and anything above 9 gives "10".
    std::u16string num = n < 10 ? std::u16string(u"0") + char16_t(u'0' + n) : u"10";
    std::u16string cov = cover < 10 ? std::u16string(u"0") + char16_t(u'0' + cover) : u"10";
    return kServer + u"/support/audio/audio-demo-" + num + u".mp3|" + title + u"|" + artist + u"|" + kServer +
           u"/support/audio/cover-art-" + cov + u".jpg|" + glow + u"|" + genre + u"|" + bpm + u"|" + duration;
}

// The default record, item by item in the order of the record table.
std::vector<BYTE> DefaultRecord(int id) {
    // Only item 2 depends on the argument. The bytes carry no field tags, so position alone says
    // what a value is: an item added or moved in Serialize has to change here too, along with the
    // offsets the tests below work out by hand.
    Encoder e;
    e.I(100);             // 1 version
    e.I(id);              // 2 id
    e.S(u"Inter");        // 3 font name
    e.I(12);              // 4 font size
    e.I(Hex(0x0A0D14));   // 5 background
    e.I(Hex(0xFFFFFF));   // 6 text
    e.I(Hex(0x11141D));   // 7 panel
    e.I(Hex(0xB8BFCA));   // 8 alt text
    e.I(0);               // 9 style index
    e.I(110);             // 10 border radius
    e.I(255);             // 11 glass opacity
    e.I(84);              // 12 cover size
    e.I(34);              // 13 padding
    e.I(40);              // 14 icon size
    e.I(50);              // 15 icon spacing
    e.I(12);              // 16 gap
    e.I(8);               // 17 small gap
    e.I(Hex(0x3A4250));   // 18 rail
    e.I(Hex(0xF9C74F));   // 19 rail fill
    e.I(Hex(0xF8961E));   // 20 rail fill 2
    e.I(18);              // 21 rail thickness
    e.I(14);              // 22 knob size
    e.S(u"Font Awesome"); // 23 icon font
    e.S(u"play");         // 24..27 icons
    e.S(u"pause");
    e.S(u"step-backward");
    e.S(u"step-forward");
    e.I(Hex(0xFAFFFF)); // 28 fill colour
    e.I(5);             // 29..32 shadow
    e.I(5);
    e.I(10);
    e.I(255);
    // List and map counts are WORDs, unlike the four-byte integers around them.
    e.W(5); // 33 tracks
    e.S(Sample(1, u"Follow Me", u"Author Vivamus", 6, u"rgba(249,199,79,.42), rgba(248,150,30,.18)",
               u"Classic", u"92", u"3:18"));
    e.S(Sample(2, u"Cryptic Psyche", u"Author Tincidunt", 7, u"rgba(255,95,126,.42), rgba(191,90,242,.20)",
               u"Rock", u"104", u"2:58"));
    e.S(Sample(3, u"Faucibus Iaculis", u"Author Faucibus", 8, u"rgba(86,204,242,.40), rgba(47,128,237,.18)",
               u"Jazz", u"88", u"4:06"));
    e.S(Sample(4, u"Commodo Dictum", u"Author Commodo", 9, u"rgba(128,237,153,.34), rgba(249,199,79,.16)",
               u"Country", u"126", u"3:41"));
    e.S(Sample(5, u"Lobortis Massa", u"Author Rutrum", 10, u"rgba(191,90,242,.38), rgba(86,204,242,.16)",
               u"Electronic", u"110", u"3:52"));
    e.I(1);   // 34 display mode
    e.I(110); // 35 stack setting
    e.I(0);   // 36 layout
    e.I(0);   // 37 theme
    for (int i = 0; i < 8; ++i)
        e.I(1); // 38..45 play .. search
    e.I(480);   // 46 stack width
    for (int i = 0; i < 8; ++i)
        e.I(1); // 47..54 title .. playlist
    e.I(1);     // 55 playlist mode
    for (const char16_t* label :
         {u"Now playing", u"Now playing", u"No matching tracks found.", u"Playlist", u"Volume",
          u"Ambient glow", u"Glass music player", u"Search songs or artists...", u"Mini"})
        e.S(label);     // 56..64
    e.I(Hex(0xF9C74F)); // 65 accent
    e.I(Hex(0xF8961E)); // 66 accent 2
    e.I(Hex(0xB8BFCA)); // 67 muted
    e.I(190);           // 68 glow opacity
    e.I(0);             // 69 rotate cover
    e.W(1);             // 70 breakpoint map
    e.S(u"-1");
    e.S(u"12|34|12|8|40|84");
    return e.out;
}

std::vector<BYTE> Store(CBrixelExtension& o) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    return f.Data();
}

// An exception from Serialize passes through to the caller, and the object keeps whatever was read
// before it. The tests on damaged records look at that state.
void Load(CBrixelExtension& o, const std::vector<BYTE>& bytes) {
    CMemFile f(bytes);
    CArchive ar(&f, CArchive::load);
    o.Serialize(ar);
}

// Byte offset of item n (1-based) among the leading integers of the record.
size_t OffsetOfItem(int item) {
    // Items 1..2 are ints, 3 is "Inter" (4 + 10 bytes), then ints 4..22.
    if (item <= 2)
        return size_t(item - 1) * 4;
    // Item 4 starts at 8 + 14 = 22 and item 12 at 22 + 8 * 4 = 54. This holds for items 4 to 22 of
    // a record with a five-letter font name; item 3 is a string and must not be asked for.
    return 8 + 14 + size_t(item - 4) * 4;
}

void Patch(std::vector<BYTE>& rec, size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        rec[at + i] = BYTE(std::uint32_t(v) >> (8 * i));
}

TEST(Record, DefaultRecordMatchesTheTableByteForByte) {
    CBrixelExtension o;
    o.SetID(3);
    EXPECT_EQ(Store(o), DefaultRecord(3));
}

TEST(Record, RoundTripKeepsEveryFieldTrackAndBreakpoint) {
    CBrixelExtension a;
    a.SetID(42);
    a.m_fontName = u"Caf\u00e9 Sans";
    a.m_fontSize = 15;
    a.m_glassOpacity = 300; // stored and loaded as is
    a.m_theme = 6;
    a.m_layout = 1;
    a.m_playlistMode = 2;
    a.m_stackWidth = 100;
    a.m_rotateCover = 1;
    a.m_showMini = 0;
    a.m_showSearch = 0;
    a.m_labelMini = u"Tiny \"dock\" & <more>";
    a.m_nextIcon = u"forward";
    a.m_shadowAlpha = -3;
    a.ApplyPreset(4);
    a.m_tracks.Add(u"local/a.mp3|A|B||||");
    // 300 units do not fit the one-byte length, so this track takes the form with FF and a WORD.
    a.m_tracks.Add(CString(u'x', 300));
    // With no entry for 768 yet, this only makes 768 current and keeps the values. The store below
    // then writes "15|34|12|8|40|120" under "768", which gives the map a second entry to carry.
    a.LoadBreakpointData(768, 0);
    a.m_coverSize = 120;
    a.StoreBreakpointData();
    const auto bytes = Store(a);

    CBrixelExtension b;
    // Chosen before the load so that the last check can see it survive. Selecting 480 must not
    // create an entry, or the two maps would differ.
    b.LoadBreakpointData(480, 0);
    Load(b, bytes);
    // Comparing the re-encoded bytes also covers the stored fields that have no check of their own
    // below.
    EXPECT_EQ(Store(b), bytes);
    EXPECT_EQ(b.m_id, 42);
    EXPECT_EQ(b.m_tracks, a.m_tracks);
    EXPECT_EQ(b.m_breakpointData, a.m_breakpointData);
    EXPECT_EQ(b.m_glassOpacity, 300);
    EXPECT_EQ(b.m_stackWidth, 100) << "only the property sheet raises the stack width";
    EXPECT_EQ(b.m_labelMini, a.m_labelMini);
    EXPECT_EQ(b.m_currentBreakpoint, 480) << "the current breakpoint is not part of the record";
}

TEST(Record, LoadCorrectsCoverAndGlowOnly) {
    struct Case {
        int item;
        std::int32_t stored;
        int CBrixelExtension::*field;
        int expected;
    } cases[] = {
        {12, 600, &CBrixelExtension::m_coverSize, 84},
        {12, 1000, &CBrixelExtension::m_coverSize, 140},
        {12, 20, &CBrixelExtension::m_coverSize, 40},
        {12, 300, &CBrixelExtension::m_coverSize, 42},
        {11, 300, &CBrixelExtension::m_glassOpacity, 300},
        {10, 5000, &CBrixelExtension::m_borderRadius, 5000},
        {4, 0, &CBrixelExtension::m_fontSize, 0},
    };
    // The cover rows are rescaled or clamped, for example 300 to 42 and 20 to 40, while the other
    // rows show that odd values in other fields pass through unchanged.
    for (const Case& c : cases) {
        auto rec = DefaultRecord(1);
        Patch(rec, OffsetOfItem(c.item), c.stored);
        CBrixelExtension o;
        Load(o, rec);
        EXPECT_EQ(o.*c.field, c.expected) << "item " << c.item << " stored " << c.stored;
    }
    // Glow opacity is item 68, 21 bytes from the end of the default record.
    for (auto [stored, expected] : {std::pair{300, 255}, {-7, 0}, {128, 128}}) {
        // Counting back from the end, the map takes 2 + 8 + 36 = 46 bytes, then come four for item
        // 69 and four for the glow itself, so the patch starts 54 bytes before the end.
        auto rec = DefaultRecord(1);
        const size_t mapBytes = 2 + (4 + 4) + (4 + 32);
        Patch(rec, rec.size() - mapBytes - 8, stored);
        CBrixelExtension o;
        Load(o, rec);
        EXPECT_EQ(o.m_glowOpacity, expected) << stored;
    }
}

TEST(Record, VersionIsNotCheckedAndEmptyTrackListLoadsEmpty) {
    CBrixelExtension src;
    src.m_tracks.RemoveAll();
    auto rec = Store(src);
    Patch(rec, 0, 7);
    // A new object already holds five sample tracks, so a size of 0 after the load shows that the
    // stored list replaces the old one.
    CBrixelExtension o;
    Load(o, rec);
    EXPECT_EQ(o.m_tracks.GetSize(), 0);
    EXPECT_EQ(o.m_fontName, CString(u"Inter"));
}

TEST(Record, SingleByteStringsLoad) {
    // The font name written in the single-byte form: length byte then bytes.
    auto rec = DefaultRecord(1);
    // Five bytes stand in for the fourteen of "Inter", and 0xE9 has to widen to U+00E9. The font
    // size and track count checked below come out right only if the reader consumes exactly these
    // five.
    std::vector<BYTE> narrow = {4, 'A', 'r', 'i', 0xE9};
    rec.erase(rec.begin() + 8, rec.begin() + 8 + 14);
    rec.insert(rec.begin() + 8, narrow.begin(), narrow.end());
    CBrixelExtension o;
    Load(o, rec);
    EXPECT_EQ(o.m_fontName, CString(u"Ari\u00e9"));
    EXPECT_EQ(o.m_fontSize, 12);
    EXPECT_EQ(o.m_tracks.GetSize(), 5);
}

// The map is merged, not replaced: "480" is not in the record and stays, while "-1" is in both and
// takes the stored value.
TEST(Record, BreakpointEntriesAreAddedToTheExistingMap) {
    CBrixelExtension o;
    o.m_breakpointData.SetAt(u"480", u"9|9|9|9|9|90");
    o.m_breakpointData.SetAt(u"-1", u"1|1|1|1|1|41");
    Load(o, DefaultRecord(1));
    CString v;
    ASSERT_TRUE(o.m_breakpointData.Lookup(u"480", v));
    EXPECT_EQ(v, CString(u"9|9|9|9|9|90"));
    ASSERT_TRUE(o.m_breakpointData.Lookup(u"-1", v));
    EXPECT_EQ(v, CString(u"12|34|12|8|40|84"));
}

// No shorter prefix is a valid record, so even a cut exactly between two items must throw. The 77
// differs from the stored 12, which tells an untouched font size from a loaded one.
TEST(Record, CutAtEveryOffsetRaisesTheArchiveException) {
    const auto full = DefaultRecord(9);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        CBrixelExtension o;
        o.m_fontSize = 77;
        const std::vector<BYTE> part(full.begin(), full.begin() + cut);
        EXPECT_THROW(Load(o, part), CArchiveException) << "cut at " << cut;
        if (cut >= 8) {
            EXPECT_EQ(o.m_id, 9) << "fields before the cut hold their loaded values (cut " << cut << ")";
        }
        // The font size fills bytes 22 to 25, so it is complete only from a cut of 26 on.
        if (cut < 26) {
            EXPECT_EQ(o.m_fontSize, 77) << "fields after the cut keep theirs (cut " << cut << ")";
        }
    }
}

TEST(Record, HugeCountsAndLengthsAreRefusedWithoutAllocating) {
    const auto full = DefaultRecord(1);
    // The track count (WORD 5) follows item 32: two ints, "Inter", 19 ints,
    // the icon font and four icon names, five ints.
    auto str = [](size_t chars) { return 4 + 2 * chars; };
    // Adds up to 230. The two assertions below confirm that the count 5 really sits there, so a
    // change in the layout stops the test before it patches the wrong bytes.
    const size_t countAt = 8 + str(5) + 19 * 4 + str(12) + str(4) + str(5) + str(13) + str(12) + 5 * 4;
    ASSERT_EQ(full[countAt], 5);
    ASSERT_EQ(full[countAt + 1], 0);
    // The claims are 0xFFFE as a WORD, 0x7FFFFFFF after the FFFF escape, and 0x7FFFFFFFFFFFFFFF
    // after a further FFFFFFFF escape. Each promises far more strings than the record holds.
    for (std::vector<BYTE> claim :
         {std::vector<BYTE>{0xFE, 0xFF},
          {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
          {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}) {
        auto rec = full;
        rec.erase(rec.begin() + countAt, rec.begin() + countAt + 2);
        rec.insert(rec.begin() + countAt, claim.begin(), claim.end());
        CBrixelExtension o;
        EXPECT_THROW(Load(o, rec), CArchiveException);
        EXPECT_EQ(o.m_tracks.GetSize(), 5) << "a refused list leaves the old one";
    }
}

} // namespace
