// Hostile audio files for the loudness analysis: cut at every stretch, headers
// that claim what is not there, files that are no files, and containers that
// would make the decoder open something else. Each gets a refusal or a
// reading, never a crash, a hang or a read outside the file.
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include "tests/platform/media_fixture.h"
#include "tests/support/temp_folder.h"
#include <chrono>
#include <cmath>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace media_fixture;

namespace {

CString W(const fs::path& p) {
    return CString::FromUtf8(p.string());
}

// The waveform comes from the same decode: a measured file has one within its
// bound, and a refused one leaves the caller's list as it was.
const std::vector<uint8_t> kUntouched = {7, 7, 7};
void ExpectWaveform(bool measured, const std::vector<uint8_t>& peaks, const std::string& what) {
    if (measured) {
        EXPECT_FALSE(peaks.empty()) << what;
        EXPECT_LE(peaks.size(), kLvxPeakCount) << what;
    } else {
        EXPECT_EQ(peaks, kUntouched) << what;
    }
}

class HostileAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is needed to make the test files";
    }
    fs::path Make(const std::string& name, const std::string& codec) {
        const fs::path out = m_dir / name;
        Shell("ffmpeg -v error -y -f lavfi -i 'anoisesrc=a=0.3:c=pink:d=4:r=44100:seed=5' -ac 2 " + codec +
              " " + ShellQuote(out.string()));
        return out;
    }
    const TempFolder m_dir{"lvx-hostile-audio"};
};

// A file cut anywhere is either still measured (enough sound before the cut)
// or refused with the file's name; the bytes beyond the cut are never read.
TEST_F(HostileAudio, EveryCutOfEveryFormatIsMeasuredOrRefused) {
    for (const auto& [name, codec] :
         std::vector<std::pair<std::string, std::string>>{{"n.mp3", "-c:a libmp3lame"},
                                                          {"n.flac", "-c:a flac"},
                                                          {"n.m4a", "-c:a aac"},
                                                          {"n.ogg", "-c:a libvorbis"},
                                                          {"n.opus", "-c:a libopus"},
                                                          {"n.wav", "-c:a pcm_s16le"}}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> whole = ReadBytes(Make(name, codec));
        for (size_t cut : {size_t(0), size_t(1), size_t(4), size_t(12), size_t(44), size_t(100), size_t(1000),
                           whole.size() / 10, whole.size() / 2, whole.size() - 1}) {
            // Memory past the cut is poisoned: a copy exactly as long as the cut.
            const std::vector<unsigned char> part(whole.begin(), whole.begin() + long(cut));
            LvxLoudness l;
            CString error;
            std::vector<uint8_t> peaks = kUntouched;
            const bool measured =
                LvxMeasureLoudnessBytes(part.data(), part.size(), u"cut", l, error, {}, &peaks);
            if (measured)
                EXPECT_TRUE(std::isfinite(l.integrated) && std::isfinite(l.gain)) << cut;
            else
                EXPECT_NE(error.ToUtf8().find("cut cannot be measured"), std::string::npos)
                    << cut << ": " << error.ToUtf8();
            ExpectWaveform(measured, peaks, "cut at " + std::to_string(cut));
        }
    }
}

// Flipped bytes through the middle of a file: the decoder skips what it
// cannot use, and the reading stays a number.
TEST_F(HostileAudio, DamagedPacketsAreSkippedOrTheFileRefused) {
    for (const char* name : {"d.mp3", "d.flac", "d.ogg"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> bytes =
            ReadBytes(Make(name, std::string(name).ends_with(".mp3")    ? "-c:a libmp3lame"
                                 : std::string(name).ends_with(".flac") ? "-c:a flac"
                                                                        : "-c:a libvorbis"));
        for (size_t i = bytes.size() / 5; i < bytes.size(); i += 97)
            bytes[i] ^= 0x5A;
        LvxLoudness l;
        CString error;
        std::vector<uint8_t> peaks = kUntouched;
        const bool measured =
            LvxMeasureLoudnessBytes(bytes.data(), bytes.size(), u"damaged", l, error, {}, &peaks);
        if (measured)
            EXPECT_TRUE(std::isfinite(l.integrated)) << l.integrated;
        else
            EXPECT_FALSE(error.IsEmpty());
        ExpectWaveform(measured, peaks, name);
    }
}

// WAV headers made by hand: what they claim is checked against the bounds.
TEST_F(HostileAudio, HeadersThatClaimTooMuchAreRefused) {
    auto header = [](int channels, int rate, int bits, unsigned dataSize) {
        auto le = [](std::string& s, unsigned v, int n) {
            for (int i = 0; i < n; ++i)
                s += char((v >> (8 * i)) & 0xFF);
        };
        std::string s = "RIFF";
        le(s, 36 + dataSize, 4);
        s += "WAVEfmt ";
        le(s, 16, 4);
        le(s, 1, 2);
        le(s, unsigned(channels), 2);
        le(s, unsigned(rate), 4);
        le(s, unsigned(std::uint64_t(rate) * unsigned(channels) * unsigned(bits) / 8), 4);
        le(s, unsigned(channels) * unsigned(bits) / 8, 2);
        le(s, unsigned(bits), 2);
        s += "data";
        le(s, dataSize, 4);
        return s + std::string(4096, '\x11');
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"65535 channels", header(65535, 44100, 16, 4096)},
        {"no sample rate", header(2, 0, 16, 4096)},
        {"a sample rate of 4 GHz", header(2, 2000000000, 16, 4096)},
        {"4 GB of data claimed", header(2, 44100, 16, 0xFFFFFFF0u)},
        {"no bits per sample", header(2, 44100, 0, 4096)},
    };
    for (const Case& c : cases) {
        LvxLoudness l;
        CString error;
        std::vector<uint8_t> peaks = kUntouched;
        EXPECT_FALSE(LvxMeasureLoudnessBytes(c.bytes.data(), c.bytes.size(), u"header", l, error, {}, &peaks))
            << c.what;
        EXPECT_FALSE(error.IsEmpty()) << c.what;
        ExpectWaveform(false, peaks, c.what);
    }
}

// Not files at all, or files that point elsewhere: refused at once, without
// waiting on a writer or reading what they name.
TEST_F(HostileAudio, PipesDevicesAndReferencesAreNotFollowed) {
    const fs::path fifo = m_dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path target = Make("real.flac", "-c:a flac");
    // FFmpeg's concat script and an HLS playlist both name other files.
    WriteBytes(m_dir / "concat.ffconcat", "ffconcat version 1.0\nfile '" + target.string() + "'\n");
    WriteBytes(m_dir / "list.m3u8",
               "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\n" + target.string() + "\n#EXT-X-ENDLIST\n");
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& p :
         {fifo, fs::path("/dev/zero"), fs::path("/dev/urandom"), m_dir / "concat.ffconcat",
          m_dir / "list.m3u8", fs::path("/proc/self/status")}) {
        LvxLoudness l;
        CString error;
        std::vector<uint8_t> peaks = kUntouched;
        EXPECT_FALSE(LvxMeasureLoudness(W(p), l, error, {}, &peaks)) << p;
        EXPECT_FALSE(error.IsEmpty()) << p;
        ExpectWaveform(false, peaks, p.string());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "nothing waits";
}

// The waveform is bounded as the reading is: a file beyond the size, the
// length or the time given gives neither, and one within them a waveform of
// at most kLvxPeakCount values however long it is.
TEST_F(HostileAudio, TheWaveformKeepsTheDecodeBounds) {
    const fs::path f = Make("long.flac", "-c:a flac");
    struct Case {
        const char* what;
        LvxDecodeLimits limits;
        bool measured;
    } cases[] = {
        {"within the bounds", {}, true},
        {"longer than allowed", {4ll << 30, 2.0, 300}, false},
        {"larger than allowed", {1000, 12 * 3600., 300}, false},
        {"no time to decode", {4ll << 30, 12 * 3600., 0}, false},
    };
    for (const Case& c : cases) {
        LvxLoudness l;
        CString error;
        std::vector<uint8_t> peaks = kUntouched;
        EXPECT_EQ(LvxMeasureLoudness(W(f), l, error, c.limits, &peaks), c.measured) << c.what;
        ExpectWaveform(c.measured, peaks, c.what);
        const std::vector<unsigned char> bytes = ReadBytes(f);
        peaks = kUntouched;
        EXPECT_EQ(LvxMeasureLoudnessBytes(bytes.data(), bytes.size(), u"mem", l, error, c.limits, &peaks),
                  c.measured)
            << c.what;
        ExpectWaveform(c.measured, peaks, c.what);
    }
}

} // namespace
