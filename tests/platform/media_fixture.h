// Audio and cover files made in the test: ffmpeg encodes and tags, ImageMagick
// draws two-colour covers, and TagLib embeds a cover where ffmpeg cannot (Ogg,
// WAV). Nothing is taken from elsewhere.
#pragma once
#include "tests/support/shell.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace media_fixture {

inline bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Why the test files cannot be made here, or null when they can.
inline const char* MissingTools() {
    return HaveTool("ffmpeg") && HaveTool("convert")
               ? nullptr
               : "ffmpeg and ImageMagick's convert are needed to make the test files";
}

inline void Shell(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A cover of two flat colours side by side: the left 60% in one, the rest in
// the other, so the first dominates.
inline void TwoColourCover(const std::filesystem::path& out, const char* major, const char* minor) {
    Shell(std::string("convert -size 50x30 xc:") + ShellQuote(minor) + " -fill " + ShellQuote(major) +
          " -draw 'rectangle 0,0 29,29' " + ShellQuote(out.string()));
}

// A progressive JPEG of the two-colour cover whose last scan is repeated
// `repeats` more times: each copy is a few bytes, but a decoder passes over
// every block of the picture once per scan.
inline std::vector<unsigned char> RepeatedScanJpeg(const std::filesystem::path& work, int repeats) {
    const std::filesystem::path out = work / "progressive.jpg";
    Shell("convert -size 50x30 xc:'#1040c0' -fill '#e04020' -draw 'rectangle 0,0 29,29' -interlace Plane " +
          ShellQuote(out.string()));
    std::vector<unsigned char> jpeg = ReadBytes(out);
    size_t lastScan = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            lastScan = i;
    const size_t end = jpeg.size() - 2; // the end-of-image marker
    if (lastScan == 0 || jpeg[end] != 0xFF || jpeg[end + 1] != 0xD9)
        return {};
    const std::vector<unsigned char> scan(jpeg.begin() + long(lastScan), jpeg.begin() + long(end));
    for (int n = 0; n < repeats; ++n)
        jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

// A sine tone of the given length, tagged with metadata (ffmpeg -metadata
// pairs) and, when cover is given, the cover as an attached picture.
inline void Encode(const std::filesystem::path& out, double seconds, const std::string& codecArgs,
                   const std::vector<std::pair<std::string, std::string>>& metadata,
                   const std::filesystem::path& cover = {}) {
    std::string cmd = "ffmpeg -v error -y -f lavfi -i 'sine=frequency=330:sample_rate=48000:duration=" +
                      std::to_string(seconds) + "'";
    if (!cover.empty())
        cmd += " -i " + ShellQuote(cover.string()) + " -map 0 -map 1 -c:v copy -disposition:v attached_pic";
    cmd += " " + codecArgs + " -map_metadata -1 -fflags +bitexact";
    for (const auto& [key, value] : metadata)
        cmd += " -metadata " + ShellQuote(key + "=" + value);
    Shell(cmd + " " + ShellQuote(out.string()));
}

} // namespace media_fixture
