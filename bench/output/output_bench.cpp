// Page output at scale: GetHtml of large playlists (time per track should stay
// flat) and CopyFiles of a 10,000-track player with local files. Peak memory
// is reported as the process's maximum resident set (run one benchmark per
// process with --benchmark_filter for a clean figure).
#include "bench/output/baseline_markup.h"
#include "extension/BrixelExtension.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
double PeakMiB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void FillTracks(CBrixelExtension& e, int n, const CString& localDir) {
    e.m_tracks.RemoveAll();
    for (int i = 0; i < n; ++i) {
        CString source, title;
        if (localDir.IsEmpty())
            source.Format(u"https://media.example.test/audio/track-%d.mp3", i);
        else
            source.Format(u"%strack-%d.mp3", localDir, i);
        title.Format(u"Track number %d & friends", i);
        const CString fields[kTrackFieldCount] = {source,
                                                  title,
                                                  u"Some Artist",
                                                  u"https://media.example.test/covers/cover.jpg",
                                                  u"rgba(249,199,79,.42), rgba(248,150,30,.18)",
                                                  u"Electronic",
                                                  u"120",
                                                  u"3:45"};
        e.m_tracks.Add(LvxJoinTrack(fields));
    }
}

// A playlist of web addresses with the publish folders a host would set.
void SetUpPlaylist(CBrixelExtension& e, int n) {
    FillTracks(e, n, CString());
    CStringArray folders;
    folders.Add(u"mp3|audio");
    folders.Add(u"jpg|images");
    e.SetPublishFolders(folders);
}

void BM_GetHtml(benchmark::State& state) {
    CBrixelExtension e;
    SetUpPlaylist(e, int(state.range(0)));
    size_t chars = 0;
    for (auto _ : state) {
        CString html = e.GetHtml(u"");
        chars = size_t(html.GetLength());
        benchmark::DoNotOptimize(html);
    }
    state.SetComplexityN(state.range(0));
    state.counters["chars"] = double(chars);
    state.counters["peak_MiB"] = PeakMiB();
    state.counters["time_per_track"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetHtml)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The markup builder beside its former path and beside a plain copy of as many
// characters, in one run: bench/run prints the ratios. The former path builds
// the data buttons, which are all but 2 KB of the page; the fixed markup
// around them is taken from GetHtml once, and the two pages must be equal.

void CountBytes(benchmark::State& state, const CString& html) {
    state.SetBytesProcessed(int64_t(state.iterations()) * html.GetLength() * int64_t(sizeof(char16_t)));
    state.counters["chars"] = double(html.GetLength());
}

void BM_MarkupBuilderOld(benchmark::State& state) {
    CBrixelExtension e;
    const int n = int(state.range(0));
    SetUpPlaylist(e, n);
    const CString html = e.GetHtml(u"");
    const size_t first = html.str().find(u"      <button class=\"lvx-track\"");
    const size_t last = html.str().rfind(u"\"></button>\r\n") + 13;
    if (first == std::u16string::npos || last < first) {
        state.SkipWithError("no data buttons in the page");
        return;
    }
    const CString before(html.str().substr(0, first)), after(html.str().substr(last));
    CString out;
    for (auto _ : state) {
        out = CString();
        out.Preallocate(2048 + 400 * n);
        out += before;
        baseline::AppendDataButtons(out, e);
        out += after;
        benchmark::DoNotOptimize(out);
    }
    if (out != html)
        state.SkipWithError("the former path builds another page");
    CountBytes(state, out);
}

void BM_MarkupBuilderNew(benchmark::State& state) {
    CBrixelExtension e;
    SetUpPlaylist(e, int(state.range(0)));
    CString html;
    for (auto _ : state) {
        html = e.GetHtml(u"");
        benchmark::DoNotOptimize(html);
    }
    CountBytes(state, html);
}

// What no builder can beat: allocating and copying a page of the same size.
void BM_MarkupBuilderCopy(benchmark::State& state) {
    CBrixelExtension e;
    SetUpPlaylist(e, int(state.range(0)));
    const CString html = e.GetHtml(u"");
    CString copy;
    for (auto _ : state) {
        copy = CString();
        copy = html;
        benchmark::DoNotOptimize(copy);
    }
    CountBytes(state, copy);
}
BENCHMARK(BM_MarkupBuilderOld)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MarkupBuilderNew)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MarkupBuilderCopy)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// 10,000 local 8 KB audio files copied into the site; covers are web addresses.
void BM_CopyFiles(benchmark::State& state) {
    const int n = int(state.range(0));
    char tmpl[] = "/tmp/lvx-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path base = tmpl;
    fs::create_directories(base / "src");
    const std::string bytes(8192, 'a');
    for (int i = 0; i < n; ++i)
        std::ofstream(base / "src" / ("track-" + std::to_string(i) + ".mp3"), std::ios::binary) << bytes;
    CBrixelExtension e;
    FillTracks(e, n, CString::FromUtf8((base / "src").string() + "/"));
    CStringArray folders;
    folders.Add(u"mp3|audio");
    folders.Add(u"js|js");
    folders.Add(u"css|css");
    e.SetPublishFolders(folders);
    const CString site = CString::FromUtf8((base / "site").string() + "/");
    for (auto _ : state)
        benchmark::DoNotOptimize(e.CopyFiles(site, u""));
    state.counters["peak_MiB"] = PeakMiB();
    fs::remove_all(base);
}
BENCHMARK(BM_CopyFiles)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
