// lumivox-host render: the trace's JSON lines, the rectangle and resolution
// options, the PNG it writes, and its usage errors.
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace {
// Runs the host program's render command and judges it by exit status, standard output and the
// file it writes. Trace output goes through Lines, which parses each line, and Keys, which gives
// the field names in printed order. Options are mostly checked by comparing one run's calls with
// another's.
HostRun Host(const std::string& args) {
    return RunHost(args, HostStderr::Dropped);
}

std::vector<nlohmann::ordered_json> Lines(const std::string& out) {
    std::vector<nlohmann::ordered_json> lines;
    size_t start = 0;
    // Empty output gives no lines. A last line without a newline is still parsed, since substr
    // cuts the oversized length to what is left.
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        lines.push_back(nlohmann::ordered_json::parse(out.substr(start, end - start)));
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

// Printed order survives only because ordered_json keeps insertion order; plain json would sort
// the keys.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(RenderCommand, TracePrintsOneJsonObjectPerCallInOrder) {
    const HostRun r = Host("render 1000x200 --trace");
    ASSERT_EQ(r.status, 0);
    // Compared as raw text, which also fixes the spacing and number format that parsing would
    // hide.
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(
        first,
        R"({"op":"roundrect","rect":[0,0,1000,126],"fill":"#10131B","edge":"#404349","corner":[72,72]})");
    const auto lines = Lines(r.out);
    // An ASSERT, because calls 8 and 12 are indexed below.
    ASSERT_EQ(lines.size(), 38u);
    using Keyset = std::vector<std::string>;
    for (const auto& j : lines) {
        const std::string op = j["op"];
        if (op == "ellipse")
            EXPECT_EQ(Keys(j), (Keyset{"op", "rect", "fill", "edge"}));
        else if (op == "roundrect")
            EXPECT_EQ(Keys(j), (Keyset{"op", "rect", "fill", "edge", "corner"}));
        else if (op == "fillrect")
            EXPECT_EQ(Keys(j), (Keyset{"op", "rect", "fill"}));
        else if (op == "text")
            EXPECT_EQ(Keys(j), (Keyset{"op", "rect", "text", "face", "height", "weight", "color", "format"}));
        else
            ADD_FAILURE() << "unexpected op " << op;
    }
    // The format is 32804 | DT_NOPREFIX, that is 32804 + 2048 = 34852.
    EXPECT_EQ(lines[12], nlohmann::ordered_json::parse(
                             R"({"op":"text","rect":[107,50,343,74],"text":"Follow Me","face":"Inter",
        "height":-17,"weight":700,"color":"#FFFFFF","format":34852})"));
    EXPECT_EQ(lines[8],
              nlohmann::ordered_json::parse(R"({"op":"fillrect","rect":[318,39,321,43],"fill":"#F8961E"})"));
}

TEST(RenderCommand, RectangleAndResolutionOptions) {
    const HostRun normal = Host("render 1000x200 --trace");
    // The same rectangle as the default with its corners swapped, so the output must match byte
    // for byte.
    const HostRun inverted = Host("render 1000x200 --trace --rect 1000,200,0,0");
    EXPECT_EQ(inverted.status, 0);
    EXPECT_EQ(inverted.out, normal.out);
    // At 120 dpi only the font heights move, by the rounding of the 96-dpi rescale.
    auto at96 = Lines(normal.out), at120 = Lines(Host("--dpi 120 render 1000x200 --trace").out);
    ASSERT_EQ(at120.size(), at96.size());
    // Read before the loop below, which erases the heights. 13 points give 17.33, so 17, at 96
    // dpi; at 120 dpi 21.67 becomes 22, and 22 * 96 / 120 = 17.6 becomes 18.
    EXPECT_EQ(at96[12]["height"], -17);
    EXPECT_EQ(at120[12]["height"], -18);
    for (size_t i = 0; i < at96.size(); ++i) {
        // Calls that have no height are unaffected, as erasing an absent key does nothing.
        at96[i].erase("height");
        at120[i].erase("height");
        EXPECT_EQ(at96[i], at120[i]) << "call " << i;
    }
    // A rectangle with no width is not an error: the run succeeds and draws nothing.
    const HostRun empty = Host("render 1000x200 --trace --rect 0,0,0,200");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    const auto offset = Lines(Host("render 1100x300 --trace --rect 100,-20,1100,180").out);
    ASSERT_FALSE(offset.empty());
    // The first call of the normal run, [0,0,1000,126], moved by 100 and -20.
    EXPECT_EQ(offset[0]["rect"], nlohmann::ordered_json::parse("[100,-20,1100,106]"));
}

TEST(RenderCommand, WritesAPngOfTheGivenSize) {
    const TempFolder dir("lvx-render");
    const auto png = dir / "player.png";
    ASSERT_EQ(Host("render 600x400 '" + png.string() + "' --dpi 120").status, 0);
    std::ifstream in(png, std::ios::binary);
    // 24 bytes reach the end of the height: an 8-byte signature, the header chunk's length and
    // type, then width at 16 and height at 20, both big-endian.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_EQ(in.gcount(), 24);
    // Byte 0 is not a letter, so the name starts at byte 1.
    EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
    auto be32 = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    // The size is in pixels and does not grow with --dpi 120.
    EXPECT_EQ(be32(16), 600);
    EXPECT_EQ(be32(20), 400);
}

TEST(RenderCommand, UsageErrors) {
    const char* const bad[] = {
        "render 10y10 out.png",
        "render 100x100",
        "render 0x100 --trace",
        "render 100x100 --trace --rect 1,2,3",
        "render 100x100 --trace --rect 1,2,3,4,5",
        "render 100x100 --trace --background red",
        "render 100x100 --trace --dpi 0",
    };
    for (const char* args : bad)
        EXPECT_EQ(Host(args).status, 2) << args;
    // The arguments are valid here but the file cannot be written, which gives status 1 rather
    // than the 2 of a usage error.
    EXPECT_EQ(Host("render 100x100 /nonexistent-folder/x.png").status, 1);
}
} // namespace
