// Page output at scale: GetHtml of large playlists (time per track should stay
// flat) and CopyFiles of a 10,000-track player with local files. Peak memory
// is reported as the process's maximum resident set (run one benchmark per
// process with --benchmark_filter for a clean figure).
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

void BM_GetHtml(benchmark::State& state) {
    CBrixelExtension e;
    FillTracks(e, int(state.range(0)), CString());
    CStringArray folders;
    folders.Add(u"mp3|audio");
    folders.Add(u"jpg|images");
    e.SetPublishFolders(folders);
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
