// The demo's own media.
#include "host/media.h"
#include "host/xdg.h"
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <zlib.h>

namespace {

// Checks the media a demo page is given: WAV tracks, the text record that describes each track,
// the default folder and the PNG covers. The tests call the generators in memory and pick the
// returned bytes apart at fixed offsets, with one helper for the low-byte-first numbers of WAV and
// one for the high-byte-first numbers of PNG. Records are cut at their bars, and the length and
// tempo they give are then measured against audio synthesised for the same track index. The tests
// share no state.
std::uint32_t LE32(const std::vector<std::uint8_t>& v, size_t at) {
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (std::uint32_t(v[at + 3]) << 24);
}
std::uint32_t BE32(const std::vector<std::uint8_t>& v, size_t at) {
    return (std::uint32_t(v[at]) << 24) | (v[at + 1] << 16) | (v[at + 2] << 8) | v[at + 3];
}

TEST(DemoMedia, TracksAreValidWavesOfDifferentLengthsWithSound) {
    std::set<size_t> lengths;
    for (int i = 0; i < 5; ++i) {
        const auto wav = SynthesiseTrack(i, 8000);
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(LE32(wav, 4), wav.size() - 8);
        EXPECT_EQ(LE32(wav, 24), 8000u);
        EXPECT_EQ(LE32(wav, 40), wav.size() - 44);
        // Samples are 16 bits wide, so each takes two bytes after the 44-byte header. The cast
        // drops the fraction of a sample before doubling: 2.50007 seconds at 8000 make 20000.56,
        // so 20000 samples and 40000 bytes.
        EXPECT_EQ(wav.size() - 44, size_t(DemoTracks()[size_t(i)].seconds * 8000) * 2);
        double energy = 0;
        for (size_t k = 44; k + 1 < wav.size(); k += 2) {
            const double s = std::int16_t(wav[k] | (wav[k + 1] << 8)) / 32768.0;
            energy += s * s;
        }
        EXPECT_GT(std::sqrt(energy / double((wav.size() - 44) / 2)), 0.05) << "track " << i << " is audible";
        lengths.insert(wav.size());
    }
    EXPECT_EQ(lengths.size(), 5u);
}

// Cuts a record at each bar and keeps empty fields, so that a field's index stays fixed: "a||b"
// gives three fields, the middle one empty. The text after the last bar is added outside the loop,
// so n bars give n + 1 fields.
std::vector<std::string> Fields(const std::string& record) {
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t bar; (bar = record.find('|', at)) != std::string::npos; at = bar + 1)
        f.push_back(record.substr(at, bar - at));
    f.push_back(record.substr(at));
    return f;
}

// How strongly the audio pulses at a tempo: the energy just after each beat
// of that tempo against the energy between beats.
double PulseAt(const std::vector<std::uint8_t>& wav, int rate, double bpm) {
    auto energy = [&](double from, double to) {
        double e = 0;
        for (size_t i = size_t(from * rate); i < size_t(to * rate) && 44 + 2 * i + 1 < wav.size(); ++i) {
            const double s = std::int16_t(wav[44 + 2 * i] | (wav[44 + 2 * i + 1] << 8)) / 32768.0;
            e += s * s;
        }
        return e;
    };
    const double beat = 60.0 / bpm, seconds = double(wav.size() - 44) / 2 / rate;
    double on = 0, off = 0;
    for (double t = 1.0; t + beat < seconds - 2; t += beat) {
        // Moves the window onto a whole multiple of the beat, counted from the first sample. At
        // 100 bpm a beat is 0.6 s: t = 1.0 gives ceil(1.67) * 0.6 = 1.2, so the first window on
        // the beat starts at 1.2 s and the one between beats at 1.47 s.
        const double at = std::ceil(t / beat) * beat;
        on += energy(at, at + 0.012);
        off += energy(at + 0.45 * beat, at + 0.45 * beat + 0.012);
    }
    return on / std::max(off, 1e-9);
}

TEST(DemoMedia, TrackRecordsNameTheMusicThatIsMade) {
    const int rate = 8000;
    std::set<std::string> titles;
    for (size_t i = 0; i < DemoTracks().size(); ++i) {
        const DemoTrack& t = DemoTracks()[i];
        const auto f = Fields(DemoTrackRecord(t, "/m"));
        ASSERT_EQ(f.size(), 8u) << DemoTrackRecord(t, "/m");
        EXPECT_EQ(f[0], "/m/" + t.file);
        EXPECT_EQ(f[3], "/m/" + t.cover);
        EXPECT_FALSE(f[1].empty());
        EXPECT_FALSE(f[2].empty()) << "artist";
        EXPECT_FALSE(f[5].empty()) << "genre";
        titles.insert(f[1]);
        // The length the card shows is the length of the audio written.
        const auto wav = SynthesiseTrack(int(i), rate);
        // Whole seconds, rounded down by the integer divisions: 125.9 seconds of audio must read
        // 2:05 in the record.
        const int seconds = int((wav.size() - 44) / 2 / rate);
        char mss[16];
        std::snprintf(mss, sizeof mss, "%d:%02d", seconds / 60, seconds % 60);
        EXPECT_EQ(f[7], mss) << t.title;
        // The tempo given is the one the beat follows: it pulses there, and
        // far more than at the tempo of any other piece.
        const double pulse = PulseAt(wav, rate, std::stoi(f[6]));
        EXPECT_GT(pulse, 3.0) << t.title;
        for (const DemoTrack& other : DemoTracks()) {
            if (other.bpm != t.bpm) {
                EXPECT_GT(pulse, 1.5 * PulseAt(wav, rate, other.bpm)) << t.title << " against " << other.bpm;
            }
        }
    }
    EXPECT_EQ(titles.size(), DemoTracks().size());
}

TEST(DemoMedia, DefaultFolderIsTheUsersOwnByTheXdgRules) {
    struct Case {
        const char* value;
        const char* home;
        std::string folder;
    } cases[] = {
        {"/data", "/home/ann", "/data"},
        {nullptr, "/home/ann", "/home/ann/.local/share"},
        {"", "/home/ann", "/home/ann/.local/share"},
        {"relative/data", "/home/ann", "/home/ann/.local/share"},
        {nullptr, nullptr, ""},
        {nullptr, "not-absolute", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgFolder(c.value, c.home, ".local/share"), c.folder)
            << (c.value ? c.value : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    EXPECT_EQ(DefaultDemoFolder(), XdgDataHome().empty() ? "lumivox-demo" : XdgDataHome() + "/lumivox/demo");
    EXPECT_EQ(DefaultDemoFolder().find("/tmp/"), std::string::npos) << "not a folder every user shares";
}

TEST(DemoMedia, CoversArePngsWhosePixelsDecodeAndAreCompressed) {
    const auto png = GradientCover(2, 40);
    ASSERT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(BE32(png, 16), 40u);
    EXPECT_EQ(BE32(png, 20), 40u);
    // IDAT follows the 25-byte IHDR chunk; its zlib stream inflates to one
    // filter byte and 40 RGB pixels per row.
    const size_t idat = 8 + 25;
    // The 25 bytes of IHDR are length 4, type 4, data 13 and checksum 4, after the 8-byte
    // signature. The length of IDAT is therefore at 33, its type at 37 and its data at 41.
    EXPECT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    const uLong zlen = BE32(png, idat);
    // One byte more than the 40 * 121 = 4840 expected, so that a stream one byte too long shows in
    // rawLen; a longer one makes uncompress fail.
    std::vector<std::uint8_t> raw(40 * (40 * 3 + 1) + 1);
    uLongf rawLen = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawLen, png.data() + idat + 8, zlen), Z_OK);
    ASSERT_EQ(rawLen, size_t(40 * (40 * 3 + 1)));
    // Undo the Sub filter of every row and keep the first and last pixel.
    std::vector<std::uint8_t> pixels;
    for (size_t y = 0; y < 40; ++y) {
        const size_t row = y * (40 * 3 + 1);
        ASSERT_EQ(raw[row], 1) << "row " << y;
        // Sub stores each byte as the difference from the same channel one pixel, so three bytes,
        // to the left. The sum wraps at 256: 100 stored after 200 gives 300, kept as 44. The first
        // pixel of a row has no left neighbour and adds 0.
        for (size_t i = 0; i < 40 * 3; ++i)
            pixels.push_back(std::uint8_t(raw[row + 1 + i] + (i >= 3 ? pixels[pixels.size() - 3] : 0)));
    }
    EXPECT_NE(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 3),
              std::vector<std::uint8_t>(pixels.end() - 3, pixels.end()))
        << "a gradient, not a flat colour";
    EXPECT_NE(GradientCover(0, 40), GradientCover(1, 40));
    // The covers a demo page loads are a small part of their raw pixels.
    EXPECT_LT(GradientCover(0).size(), size_t(320 * 320 * 3) / 3);
}

} // namespace
