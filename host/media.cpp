/*
 * Computes the demo's sound and pictures from small tables and writes them as WAV and PNG files.
 * One index selects a track, its notes and its cover colours, so the three tables must keep the
 * same order and length. Audio is summed sample by sample into a buffer that already holds its
 * header; covers are built as filtered scanlines, deflated with zlib and wrapped in PNG chunks.
 * WriteDemoMedia runs both generators for each track and stores the results under the names that
 * DemoTrackRecord puts into a player's record.
 */
#include "host/media.h"
#include "host/module.h"
#include "host/xdg.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Low byte first, as WAV stores its numbers: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void Put16(std::vector<std::uint8_t>& v, unsigned x) {
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(std::uint8_t(x >> (8 * i)));
}
// High byte first, as PNG stores its numbers: 320 becomes 00 00 01 40.
void Put32BE(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 3; i >= 0; --i)
        v.push_back(std::uint8_t(x >> (8 * i)));
}

// Equal temperament around note 69 at 440 Hz: twelve semitones halve or double the pitch, so note
// 57 gives 220 Hz.
double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Piece {
    int root;                  // MIDI note of the key
    std::array<int, 4> chords; // scale degrees (semitones from root) of a four-bar progression
    // Added to the bar's chord as well as to the root, so the same eight steps move along with the
    // progression.
    std::array<int, 8> melody; // semitone offsets per eighth note, -99 for a rest
    double brightness;         // harmonics of the lead
};

const Piece kPieces[5] = {
    {57, {0, 8, 3, 10}, {12, 15, 19, 15, 17, -99, 15, 12}, 0.35},
    {52, {0, 5, 7, 5}, {7, 10, 12, 10, 7, 5, 3, -99}, 0.6},
    {60, {0, 9, 2, 7}, {16, -99, 14, 12, 11, 12, 14, -99}, 0.25},
    {55, {0, 7, 9, 5}, {12, 14, 16, 19, 16, 14, 12, 7}, 0.45},
    {50, {0, 3, 10, 8}, {15, 19, 22, 19, 24, 22, 19, 15}, 0.8},
};

} // namespace

const std::vector<DemoTrack>& DemoTracks() {
    // The artist is the synthesiser that makes them; the genres are what each
    // piece sounds like (a slow minor pad, a driving four-on-the-floor ...).
    static const std::vector<DemoTrack> tracks = {
        {"aurora-drift.wav", "aurora-drift.png", 24.0, 92, "Aurora Drift", "Lumivox Demo Synth", "Ambient",
         "rgba(249,199,79,.42), rgba(248,150,30,.18)"},
        {"night-engine.wav", "night-engine.png", 18.0, 104, "Night Engine", "Lumivox Demo Synth", "Synthwave",
         "rgba(255,95,126,.42), rgba(191,90,242,.20)"},
        {"blue-hour.wav", "blue-hour.png", 31.0, 88, "Blue Hour", "Lumivox Demo Synth", "Chillout",
         "rgba(86,204,242,.40), rgba(47,128,237,.18)"},
        {"open-road.wav", "open-road.png", 15.0, 126, "Open Road", "Lumivox Demo Synth", "House",
         "rgba(128,237,153,.34), rgba(249,199,79,.16)"},
        {"neon-tide.wav", "neon-tide.png", 27.0, 110, "Neon Tide", "Lumivox Demo Synth", "Electronic",
         "rgba(191,90,242,.38), rgba(86,204,242,.16)"},
    };
    return tracks;
}

std::string DemoTrackRecord(const DemoTrack& t, const std::string& mediaDir) {
    // The fraction of a second is cut off, and seconds are padded to two digits: 24.0 gives 0:24,
    // 75.5 would give 1:15.
    const int whole = int(t.seconds);
    char duration[16];
    std::snprintf(duration, sizeof duration, "%d:%02d", whole / 60, whole % 60);
    // source|title|artist|cover|glow|genre|bpm|duration
    return mediaDir + "/" + t.file + "|" + t.title + "|" + t.artist + "|" + mediaDir + "/" + t.cover + "|" +
           t.glow + "|" + t.genre + "|" + std::to_string(t.bpm) + "|" + duration;
}

std::string DefaultDemoFolder() {
    const std::string data = XdgDataHome();
    return data.empty() ? "lumivox-demo" : data + "/lumivox/demo";
}

// Sums pad, lead, kick and hat for each sample from its time alone, so nothing carries over
// between samples. The index must not be negative; 5 and above wrap round to the first pieces.
std::vector<std::uint8_t> SynthesiseTrack(int index, int rate) {
    const Piece& p = kPieces[index % 5];
    const DemoTrack& track = DemoTracks()[size_t(index % 5)];
    const double seconds = track.seconds;
    const size_t n = size_t(seconds * rate);
    // All note timing derives from the tempo: at 92 bpm a beat lasts about 0.652 s and a bar of
    // four about 2.609 s.
    const double beat = 60.0 / track.bpm, eighth = beat / 2, bar = beat * 4;
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + 2 * n);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own eight leading bytes: a 44-byte header less 8 is 36, plus
    // two bytes per sample.
    Put32(wav, std::uint32_t(36 + 2 * n));
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(wav, 16);
    Put16(wav, 1); // PCM
    Put16(wav, 1); // mono
    Put32(wav, std::uint32_t(rate));
    // Bytes per second, then bytes per sample frame, then bits per sample. The three must agree
    // with 16-bit mono, or players run at the wrong speed.
    Put32(wav, std::uint32_t(rate * 2));
    Put16(wav, 2);
    Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put32(wav, std::uint32_t(2 * n));
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const int barNo = int(t / bar);
        const int chord = p.chords[size_t(barNo % 4)];
        double s = 0;
        // Pad: root, third and fifth of the bar's chord, slowly swelling.
        const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / bar);
        for (int k : {0, 4, 7}) {
            // The interval of 4 semitones is the chord's third. For the listed chord offsets it
            // drops to 3, a minor third; root and fifth stay as they are.
            const int minor =
                (chord == 3 || chord == 8 || chord == 10 || chord == 9 || chord == 2) && k == 4 ? -1 : 0;
            s += 0.07 * swell * std::sin(2 * kPi * NoteHz(p.root + chord + k + minor) * t);
        }
        // Lead: one note per eighth with a plucked envelope and a few harmonics.
        const int step = int(t / eighth);
        // Eight eighths make one bar, so the melody restarts exactly where the chord changes.
        const int off = p.melody[size_t(step % 8)];
        if (off != -99) {
            const double local = t - step * eighth;
            // The second factor rises from 0 to 1 within 5 ms, which avoids a click at the start
            // of a note; the first lets the note die away, to about 0.55 after a tenth of a
            // second.
            const double env = std::exp(-local * 6.0) * std::min(1.0, local * 200.0);
            const double f = NoteHz(p.root + chord + off);
            s += 0.22 * env *
                 (std::sin(2 * kPi * f * t) + p.brightness * 0.5 * std::sin(4 * kPi * f * t) +
                  p.brightness * 0.25 * std::sin(6 * kPi * f * t));
        }
        // Kick on every beat, a soft hat on the off-beats.
        const double inBeat = std::fmod(t, beat);
        // The frequency term falls from 140 towards 50 within the beat, which gives the thump,
        // while the outer exponential silences it before the next one.
        s += 0.35 * std::exp(-inBeat * 18.0) *
             std::sin(2 * kPi * (50 + 90 * std::exp(-inBeat * 30.0)) * inBeat);
        // Shifted by half a beat, so this reaches zero midway between two kicks.
        const double inOff = std::fmod(t + beat / 2, beat);
        // The fractional part of a large multiple of a sine serves as noise. It depends on the
        // sample index only, so no generator state is needed; less 0.5 it is centred on zero.
        const double noise = std::sin(double(i) * 12.9898 + 78.233) * 43758.5453;
        s += 0.05 * std::exp(-inOff * 60.0) * (noise - std::floor(noise) - 0.5);
        // Fade in and out so tracks start and end cleanly.
        const double fade = std::min({1.0, t / 0.5, (seconds - t) / 1.5});
        s *= std::max(0.0, fade);
        // Clamping before scaling keeps the value within 30000 either way, inside the 16-bit
        // range, so loud moments flatten instead of wrapping round.
        const int v = int(std::lround(std::clamp(s, -1.0, 1.0) * 30000));
        Put16(wav, unsigned(std::uint16_t(std::int16_t(v))));
    }
    return wav;
}

namespace {

// The table is built on the first call. The value is inverted on entry and on exit, so passing an
// earlier result as crc continues that checksum over further bytes.
std::uint32_t Crc32(const std::uint8_t* p, size_t n, std::uint32_t crc = 0) {
    static std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data, as PNG requires;
// hence the joined body. The type must have four characters.
void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    Put32BE(png, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32BE(png, Crc32(body.data(), body.size()));
}

struct Palette {
    std::array<double, 3> a, b, sun;
};
const Palette kCovers[5] = {
    {{0.98, 0.78, 0.31}, {0.55, 0.18, 0.35}, {1.0, 0.95, 0.8}},
    {{1.0, 0.37, 0.49}, {0.20, 0.08, 0.35}, {1.0, 0.8, 0.85}},
    {{0.34, 0.80, 0.95}, {0.08, 0.15, 0.45}, {0.85, 0.95, 1.0}},
    {{0.50, 0.93, 0.60}, {0.10, 0.35, 0.30}, {1.0, 0.97, 0.7}},
    {{0.75, 0.35, 0.95}, {0.05, 0.25, 0.45}, {0.7, 1.0, 1.0}},
};

} // namespace

std::vector<std::uint8_t> GradientCover(int index, int size) {
    const Palette& pal = kCovers[index % 5];
    // Each scanline stores its difference to the pixel on the left (filter 1):
    // smooth gradients then deflate to a fraction of their size, which is
    // what a page's first paint over a slow line waits for.
    std::vector<std::uint8_t> raw;
    // Three bytes per pixel and one filter byte per line: a 320-pixel cover has 320 lines of 961
    // bytes.
    raw.reserve(size_t(size) * (size * 3 + 1));
    std::vector<std::uint8_t> row(size_t(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            // Share of the second colour, from 0.15 at the top left to just under 0.85 at the
            // bottom right; the vertical position weighs more.
            const double g = std::clamp(0.15 + 0.7 * (u * 0.4 + v * 0.6), 0.0, 1.0);
            const double band = 0.06 * std::sin((u * 2.0 - v) * 18.0 + index);
            const double dx = u - 0.68, dy = v - 0.34;
            // Is 1 at the sun's centre and falls off with the squared distance: at 0.2 of the
            // width it is about 0.30.
            const double sun = std::exp(-(dx * dx + dy * dy) * 30.0);
            for (int c = 0; c < 3; ++c) {
                double col = pal.a[size_t(c)] * (1 - g) + pal.b[size_t(c)] * g + band;
                col = col * (1 - sun * 0.8) + pal.sun[size_t(c)] * sun * 0.8;
                row[size_t(x) * 3 + size_t(c)] = std::uint8_t(std::lround(std::clamp(col, 0.0, 1.0) * 255));
            }
        }
        raw.push_back(1);
        // The first pixel has no left neighbour and is stored as it is. Differences wrap modulo
        // 256, as the decoder's addition does: 10 after 12 is stored as 254.
        for (size_t i = 0; i < row.size(); ++i)
            raw.push_back(std::uint8_t(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    // The worst-case size for the buffer; compress2 replaces it with the real length, to which the
    // buffer is then cut.
    uLongf zSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> z(zSize);
    if (compress2(z.data(), &zSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress the demo cover");
    z.resize(zSize);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Put32BE(ihdr, std::uint32_t(size));
    Put32BE(ihdr, std::uint32_t(size));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

void WriteDemoMedia(const std::string& dir) {
    std::filesystem::create_directories(dir);
    const auto& tracks = DemoTracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Audio and cover of a track are both made before either is written.
        for (auto [name, bytes] : {std::pair{tracks[i].file, SynthesiseTrack(int(i))},
                                   std::pair{tracks[i].cover, GradientCover(int(i))}}) {
            std::ofstream out(dir + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // A stream that could not be opened fails here too, so one test covers both. Files
            // written before the failure stay in place.
            if (!out)
                throw HostError("cannot write " + dir + "/" + name);
        }
    }
}
