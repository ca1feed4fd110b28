// Loudness of audio files against FFmpeg's own ebur128 filter, on tones and
// noise made here at four levels and in every format add-tracks takes; the
// gain rule, the stored field, files that are not audio and the bounds.
#include "media_fixture.h"
#include "platform/media/loudness.h"
#include "tests/support/temp_folder.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>

namespace fs = std::filesystem;
using namespace media_fixture;

namespace {

CString W(const fs::path& p) {
    return CString::FromUtf8(p.string());
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// FFmpeg's reading of the same file: the integrated loudness from the filter's
// metadata (three decimals, where its summary rounds to one) and the true peak.
struct Reference {
    double integrated = NAN, truePeak = NAN;
};
Reference FfmpegReading(const fs::path& file, const fs::path& work) {
    const fs::path meta = work / "meta.txt", log = work / "log.txt";
    const std::string cmd =
        "ffmpeg -nostats -hide_banner -i " + ShellQuote(file.string()) +
        " -filter_complex 'ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.I:"
        "file=" +
        meta.string() + "' -f null - 2>" + ShellQuote(log.string());
    Reference r;
    if (std::system(cmd.c_str()) != 0)
        return r;
    const std::string m = ReadText(meta);
    const size_t at = m.rfind("lavfi.r128.I=");
    if (at != std::string::npos)
        r.integrated = std::atof(m.c_str() + at + 13);
    // The filter prints a summary for every graph it was part of; the last is the file's.
    const std::string l = ReadText(log);
    const std::regex peak("True peak:\\s+Peak:\\s+(-?[0-9.]+|-inf) dBFS");
    for (auto it = std::sregex_iterator(l.begin(), l.end(), peak); it != std::sregex_iterator(); ++it)
        r.truePeak = std::atof((*it)[1].str().c_str());
    return r;
}

class LoudnessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is needed to make the test files and to measure them";
    }
    // A source of lavfi at a peak level in dBFS: "tone" (997 Hz sine, stereo)
    // or "noise" (pink, stereo), 8 seconds.
    fs::path Make(const std::string& kind, int dbfs, const std::string& ext, const std::string& codec) {
        const double a = std::pow(10.0, dbfs / 20.0);
        char amp[32];
        std::snprintf(amp, sizeof amp, "%.6f", a);
        const std::string src =
            kind == "tone"
                ? std::string("aevalsrc=") + amp + "*sin(2*PI*997*t)|" + amp + "*sin(2*PI*997*t):s=48000:d=8"
                : std::string("anoisesrc=a=") + amp + ":c=pink:d=8:r=44100:seed=7";
        const fs::path out = m_dir / (kind + std::to_string(-dbfs) + ext);
        Shell("ffmpeg -v error -y -f lavfi -i '" + src + "' -ac 2 " + codec + " " + ShellQuote(out.string()));
        return out;
    }
    const TempFolder m_dir{"lvx-loudness"};
};

TEST_F(LoudnessTest, AgreesWithFfmpegsFilterOnTonesAndNoiseAtFourLevels) {
    for (const char* kind : {"tone", "noise"})
        for (int level : {-6, -12, -18, -24}) {
            SCOPED_TRACE(std::string(kind) + " at " + std::to_string(level) + " dBFS");
            const fs::path f = Make(kind, level, ".wav", "-c:a pcm_s16le");
            const Reference ref = FfmpegReading(f, m_dir);
            ASSERT_TRUE(std::isfinite(ref.integrated)) << "ffmpeg gave no reading";
            LvxLoudness l;
            CString error;
            ASSERT_TRUE(LvxMeasureLoudness(W(f), l, error)) << error.ToUtf8();
            EXPECT_NEAR(l.integrated, ref.integrated, 0.1);
            // Both oversample, at different rates: the peaks agree closely, not exactly.
            EXPECT_NEAR(l.truePeak, ref.truePeak, 0.3);
            EXPECT_DOUBLE_EQ(l.gain, LvxLoudnessGain(l.integrated, l.truePeak));
            EXPECT_LE(l.truePeak + l.gain, kLvxPeakCeiling + 1e-9);
        }
}

TEST_F(LoudnessTest, EveryFormatDecodesToFfmpegsReading) {
    struct Case {
        const char* ext;
        const char* codec;
    } cases[] = {
        {".mp3", "-c:a libmp3lame -b:a 192k"},
        {".m4a", "-c:a aac -b:a 192k"},
        {".flac", "-c:a flac"},
        {".ogg", "-c:a libvorbis"},
        {".opus", "-c:a libopus"},
        {".aiff", "-c:a pcm_s24be"},
        {".wav", "-c:a pcm_f32le"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const fs::path f = Make("noise", -12, c.ext, c.codec);
        const Reference ref = FfmpegReading(f, m_dir);
        ASSERT_TRUE(std::isfinite(ref.integrated));
        LvxLoudness l;
        CString error;
        ASSERT_TRUE(LvxMeasureLoudness(W(f), l, error)) << error.ToUtf8();
        EXPECT_NEAR(l.integrated, ref.integrated, 0.1);
    }
}

TEST_F(LoudnessTest, MonoAndSurroundWeighChannelsAsFfmpegDoes) {
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {
        {"mono.wav", "-ac 1"},
        {"surround.wav", "-af 'pan=5.1|FL=c0|FR=c1|FC=0.5*c0|LFE=c1|BL=0.7*c0|BR=0.3*c1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = m_dir / c.name;
        Shell("ffmpeg -v error -y -f lavfi -i 'anoisesrc=a=0.3:c=pink:d=6:r=48000:seed=2' -ac 2 -f wav - | "
              "ffmpeg -v "
              "error -y -i - " +
              std::string(c.args) + " -c:a pcm_s16le " + ShellQuote(f.string()));
        const Reference ref = FfmpegReading(f, m_dir);
        LvxLoudness l;
        CString error;
        ASSERT_TRUE(LvxMeasureLoudness(W(f), l, error)) << error.ToUtf8();
        EXPECT_NEAR(l.integrated, ref.integrated, 0.1);
    }
}

TEST(LoudnessGain, ReachesTheReferenceUnlessThePeakWouldPassTheCeiling) {
    struct Case {
        double integrated, truePeak, gain;
    } cases[] = {
        {-9.0, -0.5, -9.0},  // loud master: lowered to the reference
        {-18.0, -3.0, 0.0},  // already there
        {-24.0, -10.0, 6.0}, // quiet, room above the peak
        {-24.0, -4.0, 3.0},  // quiet, but raising 6 dB would pass -1 dBTP
        {-30.0, 0.5, -1.5},  // clipping: lowered below the ceiling even though quiet
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LvxLoudnessGain(c.integrated, c.truePeak), c.gain)
            << c.integrated << " " << c.truePeak;
}

TEST(LoudnessField, WritesTwoDecimalsAndReadsOnlyItsOwnForm) {
    LvxLoudness l{-9.3049, -0.5, -8.7};
    EXPECT_EQ(LvxLoudnessFieldText(l).ToUtf8(), "-9.30 LUFS -0.50 dBTP -8.70 dB");
    EXPECT_EQ(LvxLoudnessFieldText({-17.999, 0.004, -0.001}).ToUtf8(), "-18.00 LUFS 0.00 dBTP 0.00 dB");
    LvxLoudness back;
    ASSERT_TRUE(LvxParseLoudnessField(u"-9.30 LUFS -0.50 dBTP -8.70 dB", back));
    EXPECT_DOUBLE_EQ(back.integrated, -9.3);
    EXPECT_DOUBLE_EQ(back.truePeak, -0.5);
    EXPECT_DOUBLE_EQ(back.gain, -8.7);
    ASSERT_TRUE(LvxParseLoudnessField(u"-30.00 LUFS -12.25 dBTP 11.25 dB", back));
    EXPECT_DOUBLE_EQ(back.gain, 11.25);
    for (const char16_t* bad : {u"", u"extra", u"-9.30 LUFS -0.50 dBTP", u"-9.30 LUFS -0.50 dBTP -8.70 dB ",
                                u"-9.3 LUFS -0.50 dBTP -8.70 dB", u"-9.30 LUFS -0.50 dBTP +8.70 dB",
                                u"-9.30 LUFS -0.50 dBTP 1e3 dB", u"-9.30 lufs -0.50 dBTP -8.70 dB",
                                u"-9.30 LUFS -0.50 dBTP -8.70 dB\"", u"- 9.30 LUFS -0.50 dBTP -8.70 dB",
                                u"-99999.00 LUFS -0.50 dBTP -8.70 dB"})
        EXPECT_FALSE(LvxParseLoudnessField(bad, back)) << CString(bad).ToUtf8();
}

TEST_F(LoudnessTest, FilesThatAreNotAudioAreRefusedWithAMessage) {
    WriteBytes(m_dir / "notes.mp3", "just some text, not audio at all\n");
    WriteBytes(m_dir / "empty.flac", "");
    Shell("ffmpeg -v error -y -f lavfi -i color=red:s=8x8 -frames:v 1 -f image2 " +
          ShellQuote((m_dir / "image.m4a").string()));
    // A playlist would make FFmpeg open the file it names, which may be anywhere.
    const fs::path inner = Make("tone", -12, ".wav", "-c:a pcm_s16le");
    WriteBytes(m_dir / "list.m3u8",
               "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:8,\n" + inner.string() + "\n#EXT-X-ENDLIST\n");
    WriteBytes(m_dir / "concat.wav", "ffconcat version 1.0\nfile '" + inner.string() + "'\n");
    // Silence is audio, but there is nothing to bring to a level.
    Shell("ffmpeg -v error -y -f lavfi -i 'anullsrc=r=44100:cl=stereo' -t 3 " +
          ShellQuote((m_dir / "silence.wav").string()));
    for (const char* name :
         {"notes.mp3", "empty.flac", "image.m4a", "list.m3u8", "concat.wav", "silence.wav", "missing.ogg"}) {
        LvxLoudness l;
        CString error;
        EXPECT_FALSE(LvxMeasureLoudness(W(m_dir / name), l, error)) << name;
        EXPECT_NE(error.ToUtf8().find(name), std::string::npos) << name << ": " << error.ToUtf8();
    }
    LvxLoudness l;
    CString error;
    EXPECT_FALSE(LvxMeasureLoudness(W(m_dir.path), l, error));
    EXPECT_FALSE(LvxMeasureLoudness(u"/dev/zero", l, error));
}

TEST_F(LoudnessTest, TheBoundsRefuseAFileBeyondThem) {
    const fs::path f = Make("noise", -12, ".flac", "-c:a flac");
    struct Case {
        const char* what;
        LvxDecodeLimits limits;
        const char* message;
    } cases[] = {
        {"size", {1000, 3600, 60}, "larger than a track may be"},
        {"length", {1ll << 30, 5.0, 60}, "longer than a track may be"},
        {"time", {1ll << 30, 3600, 0}, "takes too long"},
    };
    for (const Case& c : cases) {
        LvxLoudness l;
        CString error;
        EXPECT_FALSE(LvxMeasureLoudness(W(f), l, error, c.limits)) << c.what;
        EXPECT_NE(error.ToUtf8().find(c.message), std::string::npos) << c.what << ": " << error.ToUtf8();
    }
    // The same bytes from memory take the same way.
    const std::vector<unsigned char> bytes = ReadBytes(f);
    LvxLoudness fromFile, fromMemory;
    CString error;
    ASSERT_TRUE(LvxMeasureLoudness(W(f), fromFile, error)) << error.ToUtf8();
    ASSERT_TRUE(LvxMeasureLoudnessBytes(bytes.data(), bytes.size(), u"memory", fromMemory, error))
        << error.ToUtf8();
    EXPECT_DOUBLE_EQ(fromFile.integrated, fromMemory.integrated);
    EXPECT_FALSE(LvxMeasureLoudnessBytes(bytes.data(), bytes.size() / 40, u"cut", fromMemory, error));
}

TEST_F(LoudnessTest, ManyFilesInParallelGiveEachItsOwnResultInOrder) {
    std::vector<CString> paths;
    std::vector<LvxLoudness> alone;
    for (int level : {-6, -12, -18, -24}) {
        const fs::path f = Make("noise", level, ".flac", "-c:a flac");
        paths.push_back(W(f));
        LvxLoudness l;
        CString error;
        ASSERT_TRUE(LvxMeasureLoudness(W(f), l, error));
        alone.push_back(l);
    }
    paths.insert(paths.begin() + 2, W(m_dir / "missing.wav"));
    std::mutex seen;
    std::vector<size_t> calls;
    const std::vector<LvxLoudnessResult> all = LvxMeasureLoudnessAll(
        paths,
        [&](size_t done, size_t total) {
            const std::lock_guard<std::mutex> lock(seen);
            EXPECT_EQ(total, paths.size());
            calls.push_back(done);
        },
        3);
    ASSERT_EQ(all.size(), paths.size());
    EXPECT_EQ(calls, (std::vector<size_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(all[2].measured);
    EXPECT_NE(all[2].error.ToUtf8().find("missing.wav"), std::string::npos);
    for (size_t i = 0, k = 0; i < all.size(); ++i) {
        if (i == 2)
            continue;
        ASSERT_TRUE(all[i].measured) << all[i].error.ToUtf8();
        EXPECT_DOUBLE_EQ(all[i].loudness.integrated, alone[k].integrated) << i;
        EXPECT_DOUBLE_EQ(all[i].loudness.gain, alone[k++].gain) << i;
    }
}

// A cancel takes effect before each file: once asked for, no file is started.
TEST_F(LoudnessTest, ACancelLeavesTheFilesNotStartedUnmeasured) {
    std::vector<CString> paths;
    for (int level : {-6, -12, -18, -24})
        paths.push_back(W(Make("noise", level, ".flac", "-c:a flac")));
    std::atomic<size_t> done{0};
    const std::vector<LvxLoudnessResult> all = LvxMeasureLoudnessAll(
        paths, [&](size_t d, size_t) { done = d; }, 1, {}, [&] { return done >= 2; });
    ASSERT_EQ(all.size(), paths.size());
    EXPECT_EQ(done, 2u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].measured, i < 2) << i;
        EXPECT_TRUE(all[i].error.IsEmpty()) << all[i].error.ToUtf8();
    }
}

// The decode asks the caller as it reads: the shares it reports only grow and
// reach the end, and a "no" stops it there with nothing measured, as the
// track editor's Cancel does, from a file or from memory.
TEST_F(LoudnessTest, ProceedSeesTheDecodeAdvanceAndANoStopsIt) {
    const fs::path f = Make("noise", -12, ".flac", "-c:a flac");
    const std::vector<unsigned char> bytes = ReadBytes(f);
    for (bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "from memory" : "from the file");
        auto measure = [&](const LvxDecodeProceed& proceed, LvxLoudness& l, CString& error,
                           std::vector<uint8_t>* peaks = nullptr) {
            return memory ? LvxMeasureLoudnessBytes(bytes.data(), bytes.size(), u"noise", l, error, {}, peaks,
                                                    proceed)
                          : LvxMeasureLoudness(W(f), l, error, {}, peaks, proceed);
        };
        std::vector<double> shares;
        LvxLoudness whole, plain;
        CString error;
        ASSERT_TRUE(measure(
            [&](double share) {
                shares.push_back(share);
                return true;
            },
            whole, error))
            << error.ToUtf8();
        ASSERT_TRUE(measure({}, plain, error)) << error.ToUtf8();
        EXPECT_DOUBLE_EQ(whole.integrated, plain.integrated) << "asking changes nothing";
        ASSERT_GT(shares.size(), 10u);
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        EXPECT_GE(shares.front(), 0.0);
        EXPECT_DOUBLE_EQ(shares.back(), 1.0);

        int asked = 0;
        std::vector<uint8_t> peaks{7};
        LvxLoudness l;
        error.Empty();
        EXPECT_FALSE(measure([&](double) { return ++asked < 5; }, l, error, &peaks));
        EXPECT_EQ(asked, 5) << "not asked again once told to stop";
        EXPECT_NE(error.ToUtf8().find("cancelled"), std::string::npos) << error.ToUtf8();
        EXPECT_EQ(peaks, std::vector<uint8_t>{7}) << "no waveform from a stopped decode";
    }
}

} // namespace
