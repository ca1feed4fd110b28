// Track record fields and the asset operations.
#include "extension/BrixelExtension.h"
#include <gtest/gtest.h>

namespace {

// Rows give a record and the text expected at each index from 0 to kTrackFieldCount - 1. Blanks
// inside a field are kept, a trailing separator reads the same as a field that is not there, and a
// ninth value is out of reach of these indexes.
TEST(TrackFields, MissingFieldsReadEmpty) {
    struct Case {
        const char16_t* record;
        std::vector<std::u16string> fields;
    } cases[] = {
        {u"a.mp3|Title", {u"a.mp3", u"Title", u"", u"", u"", u"", u"", u""}},
        {u"", {u"", u"", u"", u"", u"", u"", u"", u""}},
        {u"0|1|2|3|4|5|6|7|8", {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7"}},
        {u" s |t|", {u" s ", u"t", u"", u"", u"", u"", u"", u""}},
    };
    // The index into the expected list is not checked, so a row needs at least kTrackFieldCount
    // entries; a higher count means longer rows.
    for (const Case& c : cases)
        for (int i = 0; i < kTrackFieldCount; ++i)
            EXPECT_EQ(LvxTrackField(c.record, i).str(), c.fields[size_t(i)])
                << CString(c.record).ToUtf8() << " " << i;
}

// Both field readers against the plain reading of a record: the splitter
// reuses one array across records, so stale longer fields must not survive.
TEST(TrackFields, SplitAndLookupReadAsExtractSubString) {
    const std::u16string longField(37, u'x');
    // Records with a NUL inside pass their length, because building the string from the pointer
    // alone would stop at the NUL. The lengths 7, 8, 9, 15 and 16 sit on both sides of 8 and 16.
    // In the last record the unit 0x7C00 holds the separator's byte 0x7C without being one, while
    // \x007C is a real separator.
    const std::u16string records[] = {
        u"",
        u"|",
        u"a",
        u"||||||||||",
        u"0|1|2|3|4|5|6|7|8|9",
        std::u16string(u"a|b\0c|d", 7), // a NUL ends the record
        std::u16string(u"\0|x", 3),
        std::u16string(u"abcdefg|\0", 9),
        longField + u"|" + longField + u"|" + longField + u"|y",
        u"https://media.example.test/audio/track-1.mp3|Track & \"friends\"|Artist|cover.jpg|rgba(1,2,3,.4)|"
        u"Genre|120|3:45",
        u"abcdefg|abcdefgh|abcdefghi|abcdefghijklmno|abcdefghijklmnop|q",
        std::u16string(u"\xD83C|\xDFB5|\x7C00|\x007C", 7),
    };
    CString split[kTrackFieldCount];
    // The first record is empty, so the splitter has to clear this text from the whole array on
    // its very first call.
    for (CString& f : split)
        f = u"stale text longer than any short field";
    for (const std::u16string& r : records) {
        const CString record(r);
        LvxSplitTrack(record, split);
        for (int i = 0; i < kTrackFieldCount; ++i) {
            // A new string for each field, and the return value is ignored, so a field past the
            // end of the record compares as empty.
            CString expected;
            AfxExtractSubString(expected, record, i, u'|');
            EXPECT_EQ(LvxTrackField(record, i).str(), expected.str()) << record.ToUtf8() << " " << i;
            EXPECT_EQ(split[i].str(), expected.str()) << record.ToUtf8() << " " << i;
        }
        // A negative index reads as empty text, where the asset calls below throw for one.
        EXPECT_TRUE(LvxTrackField(record, -1).IsEmpty());
    }
}

// With n tracks, assets 0 to n - 1 are the sources and n to 2n - 1 the covers. A new object counts
// 10, so n is 5 and asset 7 is the cover of track 7 - 5 = 2.
TEST(Assets, NumberingSourcesThenCovers) {
    CBrixelExtension e;
    EXPECT_EQ(e.GetAssetCount(), 10);
    EXPECT_EQ(e.GetAssetFileName(2), CString(kLvxSampleServer) + u"/support/audio/audio-demo-03.mp3");
    EXPECT_EQ(e.GetAssetFileName(7), CString(kLvxSampleServer) + u"/support/audio/cover-art-08.jpg");
    for (int bad : {-1, 10, 1000})
        EXPECT_THROW(e.GetAssetFileName(bad), CInvalidArgException) << bad;
}

TEST(Assets, ReplaceSourceOrCoverAndNormaliseTheRecord) {
    CBrixelExtension e;
    e.m_tracks.RemoveAll();
    e.m_tracks.Add(u"a.mp3|A|X|a.jpg|g|Rock|90|1:00");
    e.m_tracks.Add(u"b.mp3|B|Y|b.jpg|g|Jazz|80|2:00");
    e.m_tracks.Add(u"c.mp3|C|Z|c.jpg");
    // Three tracks now, so asset 4 is the cover of track 4 - 3 = 1.
    EXPECT_EQ(e.GetAssetFileName(4), CString(u"b.jpg"));
    e.SetAssetFileName(1, u"/music/new.mp3");
    EXPECT_EQ(e.m_tracks[1], CString(u"/music/new.mp3|B|Y|b.jpg|g|Jazz|80|2:00"));
    EXPECT_EQ(e.m_tracks[0], CString(u"a.mp3|A|X|a.jpg|g|Rock|90|1:00"));
    e.SetAssetFileName(5, u"cover.png");
    // The record had four fields; writing one back fills it up to eight, hence the four trailing
    // separators.
    EXPECT_EQ(e.m_tracks[2], CString(u"c.mp3|C|Z|cover.png||||"));
    e.m_tracks.Add(u"d|D|E|F|G|H|I|J|extra|more");
    // The fourth track moves the numbering: asset 3 was the cover of track 0 and is now the source
    // of track 3. The rewrite cuts the two values after the eighth field.
    e.SetAssetFileName(3, u"d2");
    EXPECT_EQ(e.m_tracks[3], CString(u"d2|D|E|F|G|H|I|J"));
}

// The loudness field after the eight: kept by a rename (the host moved the
// file, not its sound), read only in its own form.
TEST(Assets, ARenameKeepsTheMeasuredLoudness) {
    CBrixelExtension e;
    e.m_tracks.RemoveAll();
    e.m_tracks.Add(u"a.mp3|A|X|a.jpg|g|Rock|90|1:00|-9.30 LUFS -0.50 dBTP -8.70 dB|later");
    e.m_tracks.Add(u"b.mp3|B|Y|b.jpg|g|Rock|90|1:00|-9.3 LUFS");
    e.SetAssetFileName(0, u"/site/a.mp3");
    // Two tracks, so asset 3 is the cover of track 1; replacing a cover goes through the same
    // rewrite as replacing a source.
    e.SetAssetFileName(3, u"/site/b.jpg");
    EXPECT_EQ(e.m_tracks[0], CString(u"/site/a.mp3|A|X|a.jpg|g|Rock|90|1:00|-9.30 LUFS -0.50 dBTP -8.70 dB"));
    // The ninth field here is not a complete measurement, so it is dropped together with its
    // separator.
    EXPECT_EQ(e.m_tracks[1], CString(u"b.mp3|B|Y|/site/b.jpg|g|Rock|90|1:00"));
    // Position and form must both fit: a well-formed measurement in the eighth or tenth field
    // reads as empty.
    struct Case {
        const char16_t* record;
        const char16_t* loudness;
    } cases[] = {
        {u"a|b|c|d|e|f|g|h|0.00 LUFS 0.00 dBTP 0.00 dB", u"0.00 LUFS 0.00 dBTP 0.00 dB"},
        {u"a|b|c|d|e|f|g|h", u""},
        {u"a|b|c|d|e|f|g|h|", u""},
        {u"a|b|c|d|e|f|g|-9.30 LUFS -0.50 dBTP -8.70 dB", u""}, // the duration field, not the ninth
        {u"a|b|c|d|e|f|g|h|extra|-9.30 LUFS -0.50 dBTP -8.70 dB", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LvxTrackLoudness(c.record).str(), c.loudness) << CString(c.record).ToUtf8();
}

// The waveform after the loudness: kept by a rename with or without a
// loudness before it, read only in its own form.
TEST(Assets, ARenameKeepsTheWaveform) {
    CBrixelExtension e;
    e.m_tracks.RemoveAll();
    e.m_tracks.Add(u"a.mp3|A|X|a.jpg|g|Rock|90|1:00|-9.30 LUFS -0.50 dBTP -8.70 dB|AAEC/w==");
    e.m_tracks.Add(u"b.mp3|B|Y|b.jpg|g|Rock|90|1:00|0.00 LUFS 0.00 dBTP 0.00 dB|AAEC/w==|later");
    e.m_tracks.Add(u"c.mp3|C|Z|c.jpg|g|Rock|90|1:00|0.00 LUFS 0.00 dBTP 0.00 dB|AAEC/w");
    e.m_tracks.Add(u"d.mp3|D|Z|d.jpg|g|Rock|90|1:00||AAEC/w==");
    // Four tracks make assets 0 to 3 all sources, so each record has only its first field
    // replaced.
    for (int i = 0; i < 4; ++i)
        e.SetAssetFileName(i, u"/site/x.mp3");
    EXPECT_EQ(e.m_tracks[0],
              CString(u"/site/x.mp3|A|X|a.jpg|g|Rock|90|1:00|-9.30 LUFS -0.50 dBTP -8.70 dB|AAEC/w=="));
    EXPECT_EQ(e.m_tracks[1],
              CString(u"/site/x.mp3|B|Y|b.jpg|g|Rock|90|1:00|0.00 LUFS 0.00 dBTP 0.00 dB|AAEC/w=="));
    // The waveform lacks its padding and is dropped, while the valid loudness before it stays.
    EXPECT_EQ(e.m_tracks[2], CString(u"/site/x.mp3|C|Z|c.jpg|g|Rock|90|1:00|0.00 LUFS 0.00 dBTP 0.00 dB"));
    // With an empty loudness field the waveform goes too, and the record ends at the eighth field
    // without trailing separators.
    EXPECT_EQ(e.m_tracks[3], CString(u"/site/x.mp3|D|Z|d.jpg|g|Rock|90|1:00"));
    // The tenth field counts only behind a valid ninth and as complete base64: seven characters or
    // padding in the middle give empty text. A further field after it does no harm.
    struct Case {
        const char16_t* record;
        const char16_t* peaks;
    } cases[] = {
        {u"a|b|c|d|e|f|g|h|0.00 LUFS 0.00 dBTP 0.00 dB|AAEC/w==", u"AAEC/w=="},
        {u"a|b|c|d|e|f|g|h|-9.30 LUFS -0.50 dBTP -8.70 dB|AAEC|more", u"AAEC"},
        {u"a|b|c|d|e|f|g|h|AAEC/w==", u""},   // the loudness field, not the tenth
        {u"a|b|c|d|e|f|g|h||AAEC/w==", u""},  // no measurement before it
        {u"a|b|c|d|e|f|g|h|extra|more", u""}, // older text that happens to be base64
        {u"a|b|c|d|e|f|g|h|0.00 LUFS 0.00 dBTP 0.00 dB|AAEC/w=", u""},
        {u"a|b|c|d|e|f|g|h|0.00 LUFS 0.00 dBTP 0.00 dB|AA=C", u""},
        {u"a|b|c|d|e|f|g|h|0.00 LUFS 0.00 dBTP 0.00 dB|AAF=", u""}, // bits the padding drops are not zero
        {u"a|b|c|d|e|f|g|h||", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LvxTrackPeaks(c.record).str(), c.peaks) << CString(c.record).ToUtf8();
}

TEST(Assets, OutOfRangeChangesNothing) {
    CBrixelExtension e;
    // A copy of the whole list, so that a change to any track by a refused call shows up below.
    const CStringArray before = e.m_tracks;
    for (int bad : {-1, -6, 10, 11})
        EXPECT_THROW(e.SetAssetFileName(bad, u"x"), CInvalidArgException) << bad;
    EXPECT_EQ(e.m_tracks, before);
    e.m_tracks.RemoveAll();
    EXPECT_EQ(e.GetAssetCount(), 0);
    // Without tracks even asset 0 is out of range.
    EXPECT_THROW(e.SetAssetFileName(0, u"x"), CInvalidArgException);
}

} // namespace
