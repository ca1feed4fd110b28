// Track record fields and the asset operations.
#include "extension/BrixelExtension.h"
#include <gtest/gtest.h>

namespace {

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
    for (const Case& c : cases)
        for (int i = 0; i < kTrackFieldCount; ++i)
            EXPECT_EQ(LvxTrackField(c.record, i).str(), c.fields[size_t(i)]) << CString(c.record).ToUtf8() << " " << i;
}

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
    EXPECT_EQ(e.GetAssetFileName(4), CString(u"b.jpg"));
    e.SetAssetFileName(1, u"/music/new.mp3");
    EXPECT_EQ(e.m_tracks[1], CString(u"/music/new.mp3|B|Y|b.jpg|g|Jazz|80|2:00"));
    EXPECT_EQ(e.m_tracks[0], CString(u"a.mp3|A|X|a.jpg|g|Rock|90|1:00"));
    e.SetAssetFileName(5, u"cover.png");
    EXPECT_EQ(e.m_tracks[2], CString(u"c.mp3|C|Z|cover.png||||"));
    e.m_tracks.Add(u"d|D|E|F|G|H|I|J|extra|more");
    e.SetAssetFileName(3, u"d2");
    EXPECT_EQ(e.m_tracks[3], CString(u"d2|D|E|F|G|H|I|J"));
}

TEST(Assets, OutOfRangeChangesNothing) {
    CBrixelExtension e;
    const CStringArray before = e.m_tracks;
    for (int bad : {-1, -6, 10, 11})
        EXPECT_THROW(e.SetAssetFileName(bad, u"x"), CInvalidArgException) << bad;
    EXPECT_EQ(e.m_tracks, before);
    e.m_tracks.RemoveAll();
    EXPECT_EQ(e.GetAssetCount(), 0);
    EXPECT_THROW(e.SetAssetFileName(0, u"x"), CInvalidArgException);
}

} // namespace
