// A player with 100,000 tracks: the record stores and loads them all in
// order, the markup carries one data button per track in order, publishing
// copies the local files among them, the asset list spans them all, and the
// preview (which shows the first track) draws the same picture as with one.
#include "extension/BrixelExtension.h"
#include "platform/gdi/surfaces.h"
#include "tests/support/publish_folders.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks one CBrixelExtension under load, built once by SetUpTestSuite and shared by the tests
// through static pointers, because filling it is the slow part. TrackRecord makes the data for a
// track from its index alone, so a test can work out the expected text for any position. The tests
// then take that player through storing, markup, publishing, asset lookup and drawing. The
// publishing test leaves its folder table set on the shared player; in file order it comes after
// the markup test, which expects bare local file names.
constexpr int kTracks = 100000;
// Tracks 0, 10000, up to 90000 are local, ten in all.
constexpr int kLocalEvery = 10000; // one local file among so many web addresses

// localFolder must end in a slash, since the file name is appended directly. Track 99999 gets web
// addresses, Artist 345, Genre 24, 99 bpm and duration 0:39.
CString TrackRecord(int i, const CString& localFolder) {
    CString source, cover;
    if (i % kLocalEvery == 0) {
        source.Format(u"%strack-%d.mp3", localFolder.GetString(), i);
        cover.Format(u"%scover-%d.jpg", localFolder.GetString(), i);
    } else {
        source.Format(u"https://media.test/audio/track-%d.mp3", i);
        cover.Format(u"https://media.test/covers/%d.jpg", i);
    }
    CString fields[kTrackFieldCount];
    fields[kTrackSource] = source;
    // The characters <&> must be escaped in markup but drawn as they are, and the tests look for
    // both forms.
    fields[kTrackTitle].Format(u"Title %d <&>", i);
    fields[kTrackArtist].Format(u"Artist %d", i % 977);
    fields[kTrackCover] = cover;
    fields[kTrackGlow] = u"rgba(1,2,3,.4), rgba(5,6,7,.8)";
    fields[kTrackGenre].Format(u"Genre %d", i % 31);
    fields[kTrackBpm].Format(u"%d", 60 + i % 120);
    fields[kTrackDuration].Format(u"%d:%02d", i % 9, i % 60);
    return LvxJoinTrack(fields);
}

class Scale : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempFolder("lvx-scale");
        fs::create_directories(*s_dir / "media");
        const CString local = CString::FromUtf8((*s_dir / "media").string()) + u"/";
        s_player = new CBrixelExtension;
        // Clears whatever the constructor put in, so that list position and track number agree
        // from 0.
        s_player->m_tracks.RemoveAll();
        for (int i = 0; i < kTracks; ++i) {
            s_player->m_tracks.Add(TrackRecord(i, local));
            // The same condition as in TrackRecord, so each local path in a record has a real file
            // behind it. The number in the content lets a copy be traced to its track.
            if (i % kLocalEvery == 0) {
                std::ofstream(*s_dir / "media" / ("track-" + std::to_string(i) + ".mp3")) << "audio " << i;
                std::ofstream(*s_dir / "media" / ("cover-" + std::to_string(i) + ".jpg")) << "cover " << i;
            }
        }
    }
    static void TearDownTestSuite() {
        delete s_player;
        delete s_dir;
    }
    // Static because googletest makes a new fixture object for each test.
    static CBrixelExtension* s_player;
    static TempFolder* s_dir;
};
CBrixelExtension* Scale::s_player = nullptr;
TempFolder* Scale::s_dir = nullptr;

std::vector<BYTE> Store(CBrixelExtension& o) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    return f.Data();
}

TEST_F(Scale, SavesAndLoadsEveryTrackInOrder) {
    const std::vector<BYTE> record = Store(*s_player);
    CBrixelExtension loaded;
    CMemFile f(record);
    CArchive ar(&f, CArchive::load);
    loaded.Serialize(ar);
    // Nothing left over means that loading read exactly as much as storing wrote.
    EXPECT_EQ(ar.BytesRemaining(), 0u);
    ASSERT_EQ(loaded.m_tracks.GetSize(), kTracks);
    EXPECT_EQ(loaded.m_tracks, s_player->m_tracks);
    // Storing the loaded copy again also covers the stored fields outside the track list.
    EXPECT_EQ(Store(loaded), record);
}

TEST_F(Scale, MarkupHasOneDataButtonPerTrackInOrder) {
    const std::u16string html = s_player->GetHtml(u"").str();
    const std::u16string mark = u"<button class=\"lvx-track\" type=\"button\" data-src=\"";
    int seen = 0;
    // Searching on from at + 1 finds the next button without meeting the same one again.
    for (size_t at = html.find(mark); at != std::u16string::npos; at = html.find(mark, at + 1)) {
        // The title attribute of the n-th button is that of track n.
        const size_t title = html.find(u"data-title=\"Title ", at);
        ASSERT_NE(title, std::u16string::npos);
        const std::u16string expected =
            u"data-title=\"Title " + CString::FromUtf8(std::to_string(seen)).str() + u" &lt;&amp;&gt;\"";
        // Compares in place, and stops at the first wrong button instead of reporting thousands.
        // Button 12 must carry Title 12 with its special characters escaped.
        ASSERT_EQ(html.compare(title, expected.size(), expected), 0) << "button " << seen;
        ++seen;
    }
    // The loop proves the order of the buttons it finds; only this count shows that none is
    // missing at the end.
    EXPECT_EQ(seen, kTracks);
    // Local files are addressed in their publish folder, web ones as they are.
    EXPECT_NE(html.find(u"data-src=\"track-90000.mp3\""), std::u16string::npos);
    EXPECT_NE(html.find(u"data-src=\"https://media.test/audio/track-99999.mp3\""), std::u16string::npos);
}

TEST_F(Scale, PublishingCopiesTheLocalFilesAmongThem) {
    const fs::path site = *s_dir / "site";
    fs::create_directories(site);
    SetFolders(*s_player, {u"mp3|media", u"jpg|images"});
    EXPECT_EQ(s_player->CopyFiles(CString::FromUtf8(site.string()) + u"/", u""), 1);
    int copied = 0;
    for (const auto& e : fs::recursive_directory_iterator(site))
        copied += e.is_regular_file();
    // Ten local tracks with two files each, plus two, make 22. The walk is recursive because
    // copies land in subfolders, and a folder adds 0.
    EXPECT_EQ(copied, 2 * (kTracks / kLocalEvery) + 2); // audio and covers, script and stylesheet
    std::ifstream in(site / "media" / "track-50000.mp3");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "audio 50000");
    EXPECT_TRUE(fs::exists(site / "images" / "cover-0.jpg"));
}

TEST_F(Scale, TheAssetListSpansEveryTrack) {
    // Sources come before covers: index 99999 is the last source, 199999 the last cover, and
    // 200000 is already out of range.
    ASSERT_EQ(s_player->GetAssetCount(), 2 * kTracks);
    EXPECT_EQ(s_player->GetAssetFileName(kTracks - 1), u"https://media.test/audio/track-99999.mp3");
    EXPECT_EQ(s_player->GetAssetFileName(2 * kTracks - 1), u"https://media.test/covers/99999.jpg");
    EXPECT_THROW(s_player->GetAssetFileName(2 * kTracks), CInvalidArgException);
}

TEST_F(Scale, ThePreviewIsThatOfTheFirstTrack) {
    CBrixelExtension one;
    one.m_tracks.RemoveAll();
    one.m_tracks.Add(s_player->m_tracks[0]);
    const RECT r{0, 0, 900, 160};
    auto record = [&](CBrixelExtension& e) {
        HDC dc = LvxCreateRecordingDC();
        e.Draw(dc, &r);
        // Copies the calls out, because the list is reached through the DC that is deleted next.
        std::vector<LvxRecordedCall> calls = *LvxRecordedCalls(dc);
        LvxDeleteDC(dc);
        return calls;
    };
    const std::vector<LvxRecordedCall> many = record(*s_player), single = record(one);
    // Must hold before the loop, which indexes both lists by the same i.
    ASSERT_EQ(many.size(), single.size());
    bool titled = false;
    for (size_t i = 0; i < many.size(); ++i) {
        EXPECT_EQ(many[i].op, single[i].op) << i;
        EXPECT_EQ(many[i].text, single[i].text) << i;
        titled = titled || many[i].text == u"Title 0 <&>";
    }
    // Two equally empty recordings would match too, so the first track's title must have been
    // drawn.
    EXPECT_TRUE(titled);
    // And on pixels: an image surface takes the same drawing.
    HDC image = LvxCreateImageDC(900, 160);
    ASSERT_NE(image, nullptr);
    s_player->Draw(image, &r);
    LvxImageBits bits;
    EXPECT_TRUE(LvxGetImageBits(image, &bits));
    EXPECT_EQ(bits.width, 900);
    LvxDeleteDC(image);
}

} // namespace
