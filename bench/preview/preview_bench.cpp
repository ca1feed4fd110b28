// The design-time picture's cost: Draw of the default player at 1000 x 200 on
// the image surface, and whether memory or graphics objects grow with calls.
#include "extension/BrixelExtension.h"
#include "platform/gdi/surfaces.h"
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {
// Resident memory in kilobytes, from the kernel's accounting of this process.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

void DrawWide(benchmark::State& state) {
    CBrixelExtension e;
    HDC dc = LvxCreateImageDC(1000, 200);
    const RECT r{0, 0, 1000, 200};
    for (auto _ : state) {
        e.Draw(dc, &r);
        benchmark::ClobberMemory();
    }
    LvxDeleteDC(dc);
}
BENCHMARK(DrawWide)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// 10,000 calls after a warm-up (fonts loaded, caches filled): what is left
// over at the end is growth.
void DrawTenThousandTimes(benchmark::State& state) {
    CBrixelExtension e;
    HDC dc = LvxCreateImageDC(1000, 200);
    const RECT r{0, 0, 1000, 200};
    for (int i = 0; i < 200; ++i)
        e.Draw(dc, &r);
    const long before = ResidentKb();
    const int objects = LvxLiveGdiObjects();
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            e.Draw(dc, &r);
    state.counters["rss_growth_kb"] = double(ResidentKb() - before);
    state.counters["gdi_objects_left"] = double(LvxLiveGdiObjects() - objects);
    LvxDeleteDC(dc);
}
BENCHMARK(DrawTenThousandTimes)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
