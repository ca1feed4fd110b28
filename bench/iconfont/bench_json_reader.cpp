// Reader throughput: ParseJson (tokens and the element tree) against
// nlohmann::json::parse (a DOM) on one generated 20 MB icon map, reported in
// bytes of map text per second. The map is ASCII, so its UTF-16 form that
// ParseJson reads has the same number of characters as the bytes nlohmann reads.
#include "iconfont/json_reader.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// An ijmap-style map: icons keyed by code, each with a name and a few more
// members, as the large icon sets ship them.
const std::string& MapText() {
    static const std::string text = [] {
        std::string s = "{\n  \"icons\": {\n";
        char buf[256];
        for (unsigned i = 0; s.size() < 20u * 1000u * 1000u; ++i) {
            std::snprintf(
                buf, sizeof buf,
                "%s    \"%05x\": {\"name\": \"icon name %u\", \"tags\": [\"set %u\", \"group %u\"], "
                "\"width\": %u, \"search\": \"icon &amp; glyph %u\"}",
                i ? ",\n" : "", 0xE000 + i, i, i % 37, i % 11, 1000 + i % 24, i);
            s += buf;
        }
        s += "\n  }\n}\n";
        return s;
    }();
    return text;
}

const std::u16string& MapText16() {
    static const std::u16string text(MapText().begin(), MapText().end());
    return text;
}

void BM_ParseJson(benchmark::State& state) {
    const std::u16string& text = MapText16();
    for (auto _ : state) {
        CXmlDocument doc;
        const int rc = doc.ParseJson(text.c_str(), int(text.size()));
        if (rc != 0)
            state.SkipWithError("ParseJson failed");
        benchmark::DoNotOptimize(doc.m_root.m_children.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MapText().size()));
}

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = MapText();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
