// Waveforms: the collector's bounds and shape on samples made here, the field
// text, and the waveform the loudness decode gives for files FFmpeg makes.
#include "media_fixture.h"
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include "tests/support/temp_folder.h"
#include <cmath>

namespace fs = std::filesystem;
using namespace media_fixture;
using namespace std::literals;

namespace {

// frames of a stereo signal whose level at frame f is level(f).
template <class Level> void Feed(LvxPeakCollector& c, size_t frames, Level level, size_t chunk = 997) {
    std::vector<float> block;
    for (size_t at = 0; at < frames; at += chunk) {
        const size_t n = std::min(chunk, frames - at);
        block.assign(n * 2, 0);
        for (size_t f = 0; f < n; ++f) {
            // Alternating signs and the louder value in the second channel:
            // the peak is the magnitude over both.
            const float v = level(at + f);
            block[2 * f] = (f % 2 ? -0.5f : 0.5f) * v;
            block[2 * f + 1] = f % 2 ? v : -v;
        }
        c.Add(block.data(), n, 2);
    }
}

TEST(Peaks, ShapeAndCountFollowTheSignalWhateverItsLength) {
    struct Case {
        const char* name;
        size_t frames;
        size_t count;
    } const cases[] = {
        {"shorter than the list", 64 * 10, 10},
        {"a few seconds", 44100 * 4, kLvxPeakCount},
        {"two hours at 48 kHz", size_t(48000) * 7200, kLvxPeakCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LvxPeakCollector collector;
        // Silence, then full scale, then a quarter: each third of the track.
        Feed(collector, c.frames, [&](size_t f) {
            return f < c.frames / 3 ? 0.0f : f < 2 * c.frames / 3 ? 1.0f : 0.25f;
        });
        const std::vector<uint8_t> p = collector.Finish();
        ASSERT_EQ(p.size(), c.count);
        // Away from the two edges every value is the level of its third.
        for (size_t i = 0; i < p.size(); ++i) {
            const double at = (i + 0.5) / double(p.size());
            if (std::fabs(at - 1 / 3.) < 0.02 || std::fabs(at - 2 / 3.) < 0.02)
                continue;
            const int expected = at < 1 / 3. ? 0 : at < 2 / 3. ? 255 : 64;
            ASSERT_EQ(int(p[i]), expected) << i;
        }
    }
}

TEST(Peaks, OddSamplesNeitherOverflowNorCountAsSound) {
    LvxPeakCollector c;
    const float odd[] = {NAN, 0.0f, 3.0f, -INFINITY, 0.1f, NAN};
    c.Add(odd, 3, 2);
    const std::vector<uint8_t> p = c.Finish();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], 255);
    EXPECT_TRUE(LvxPeakCollector().Finish().empty());
}

TEST(Peaks, FieldTextRoundTripsAndIsReadStrictly) {
    for (size_t n : {size_t(1), size_t(2), size_t(3), size_t(4), kLvxPeakCount, kLvxMaxPeakBytes}) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = uint8_t(i * 37 + 11);
        const CString text = LvxPeaksFieldText(v);
        EXPECT_EQ(text.Find(u'|'), -1);
        std::vector<uint8_t> back;
        ASSERT_TRUE(LvxParsePeaksField(text.str(), &back)) << n;
        EXPECT_EQ(back, v) << n;
    }
    EXPECT_EQ(LvxPeaksFieldText({0, 1, 2, 255}), CString(u"AAEC/w=="));
    struct Case {
        std::u16string_view text;
        bool valid;
    } const cases[] = {
        {u"AAEC/w==", true},  {u"AAEC", true},      {u"AAE=", true},         {u"", false},
        {u"AAEC/w=", false},  {u"AA==AAEC", false}, {u"AAF=", false},        {u"A===", false},
        {u"AAEC-w==", false}, {u"AAEC /w=", false}, {u"AAEC\0w=="sv, false}, {u"====", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LvxParsePeaksField(c.text), c.valid) << CString(c.text).ToUtf8();
    // One value more than a waveform may hold is refused.
    EXPECT_FALSE(LvxParsePeaksField(LvxPeaksFieldText(std::vector<uint8_t>(kLvxMaxPeakBytes + 1, 7)).str()));
}

class PeaksOfFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is needed to make the test files";
    }
    const TempFolder m_dir{"lvx-peaks"};
};

// A tone that is quiet for its first half and loud for its second, in the
// formats add-tracks takes: the waveform from the loudness decode shows it.
TEST_F(PeaksOfFiles, TheLoudnessDecodeGivesTheWaveform) {
    for (const auto& [ext, codec] : std::vector<std::pair<std::string, std::string>>{
             {".flac", "-c:a flac"}, {".mp3", "-c:a libmp3lame -b:a 128k"}, {".ogg", "-c:a libvorbis"}}) {
        SCOPED_TRACE(ext);
        const fs::path f = m_dir / ("step" + ext);
        // Two channels of their own: FFmpeg would lower one spread over two.
        const std::string step = "if(lt(t\\,4)\\,0.1\\,0.8)*sin(2*PI*440*t)";
        Shell("ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + step + "|" + step + ":s=44100:d=8' " + codec +
              " " + ShellQuote(f.string()));
        LvxLoudness l;
        CString error;
        std::vector<uint8_t> p;
        ASSERT_TRUE(LvxMeasureLoudness(CString::FromUtf8(f.string()), l, error, {}, &p)) << error.ToUtf8();
        ASSERT_GT(p.size(), 900u);
        ASSERT_LE(p.size(), kLvxPeakCount);
        // Away from the step and the ends (an encoder's delay and padding).
        for (size_t i = 0; i < p.size(); ++i) {
            const double at = (i + 0.5) / double(p.size());
            if (at < 0.05 || at > 0.95 || std::fabs(at - 0.5) < 0.05)
                continue;
            // A lossy encoder may move a peak by a few per cent.
            EXPECT_NEAR(p[i], at < 0.5 ? 0.1 * 255 : 0.8 * 255, 0.06 * 255) << i;
        }
    }
}

// What cannot be measured gives no waveform: the list given is left alone.
TEST_F(PeaksOfFiles, NoWaveformWithoutAMeasurement) {
    const fs::path f = m_dir / "quiet.wav";
    Shell("ffmpeg -v error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 2 -c:a pcm_s16le " +
          ShellQuote(f.string()));
    LvxLoudness l;
    CString error;
    std::vector<uint8_t> p = {42};
    EXPECT_FALSE(LvxMeasureLoudness(CString::FromUtf8(f.string()), l, error, {}, &p));
    EXPECT_EQ(p, std::vector<uint8_t>{42});
    const char text[] = "not audio at all, only text";
    EXPECT_FALSE(LvxMeasureLoudnessBytes(text, sizeof text, u"t", l, error, {}, &p));
    EXPECT_EQ(p, std::vector<uint8_t>{42});
}

} // namespace
