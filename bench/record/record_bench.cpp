// Project record store and load: time per record and throughput in record
// bytes, for the default player (five tracks) and for 1,000 and 100,000 tracks.
#include "extension/BrixelExtension.h"
#include <benchmark/benchmark.h>

namespace {

// Measures how fast a player's project record is written to and read from memory through
// Serialize. FillTracks sets the playlist size, Store turns a player into bytes, and the two
// benchmarks time that step and its reverse. The load benchmark makes its record once, outside the
// timed loop, so it measures reading alone.
void FillTracks(CBrixelExtension& o, int n) {
    if (n <= 0)
        return; // the default five sample tracks
    o.m_tracks.RemoveAll();
    for (int i = 0; i < n; ++i) {
        CString r;
        // The bars separate the track's fields. The remainders vary the text and keep it valid:
        // track 61 gets artist 61, genre 9 and time 3:01.
        r.Format(u"https://media.test/audio/track-%d.mp3|Title %d|Artist %d|https://media.test/c/%d.jpg|"
                 u"rgba(249,199,79,.42), rgba(248,150,30,.18)|Genre %d|120|3:%02d",
                 i, i, i % 97, i, i % 13, i % 60);
        o.m_tracks.Add(r);
    }
}

std::vector<BYTE> Store(CBrixelExtension& o) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    o.Serialize(ar);
    return f.Data();
}

void BM_RecordStore(benchmark::State& state) {
    CBrixelExtension o;
    FillTracks(o, int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<BYTE> r = Store(o);
        bytes = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["record_KiB"] = double(bytes) / 1024.0;
}

void BM_RecordLoad(benchmark::State& state) {
    CBrixelExtension source;
    FillTracks(source, int(state.range(0)));
    const std::vector<BYTE> record = Store(source);
    CBrixelExtension o;
    // One player takes every load, so each load must replace the tracks of the one before;
    // appended tracks would fail the comparison below.
    for (auto _ : state) {
        CMemFile f(record);
        CArchive ar(&f, CArchive::load);
        o.Serialize(ar);
        benchmark::DoNotOptimize(o.m_tracks.GetSize());
    }
    if (!(o.m_tracks == source.m_tracks))
        state.SkipWithError("the loaded tracks differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
    state.counters["record_KiB"] = double(record.size()) / 1024.0;
}

// Argument 0: the default player; otherwise that many tracks.
BENCHMARK(BM_RecordStore)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordLoad)->Arg(0)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
