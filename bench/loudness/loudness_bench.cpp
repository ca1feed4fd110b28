// Measures N generated tracks (default 100 of 3 minutes, MP3) with the
// host's analysis (LvxMeasureLoudnessAll, one thread per core) and with
// FFmpeg's ebur128 filter (peak=true, one ffmpeg process per core at a time),
// and prints both times, the ratio and how far the two readings lie apart.
//
// Usage: loudness_bench [--files N] [--seconds S] [--codec ARGS] [--ext .mp3]
#include "platform/media/loudness.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed wall time in seconds. The clock is steady, so a change of the system time during a run
// cannot bend the result.
double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Runs job(i) for i in 0..n-1 on every core.
template <class F> void OnAllCores(size_t n, F job) {
    // The shared counter hands each index to exactly one thread, so slow jobs don't hold up the
    // rest. Jobs run at the same time, so each may write only to its own element or to atomics.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown; without the floor of one, no
    // job would run.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < cores; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < n;)
                job(i);
        });
    for (std::thread& t : pool)
        t.join();
}

// Makes one shell word: inside single quotes only the quote itself is special, so each one closes
// the string, adds an escaped quote and reopens it. it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// FFmpeg's integrated loudness of a file, from the filter's metadata (three
// decimals); NAN when ffmpeg failed.
double FfmpegIntegrated(const fs::path& file, const fs::path& meta) {
    // The metadata path stands bare inside the single-quoted filter, so it must hold no quote and
    // no character the filter syntax reserves.
    const std::string cmd =
        "ffmpeg -nostdin -v error -nostats -i " + Quote(file.string()) +
        " -filter_complex 'ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.I:"
        "file=" +
        meta.string() + "' -f null - 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return NAN;
    std::ifstream in(meta);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The filter prints a running value again and again, and only the last one covers the whole
    // track, hence the search from the end. The key with its equals sign is 13 characters long,
    // and atof stops at the line end.
    const size_t at = text.rfind("lavfi.r128.I=");
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + 13);
}

} // namespace

int main(int argc, char** argv) {
    size_t files = 100;
    double seconds = 180;
    std::string codec = "-c:a libmp3lame -b:a 192k", ext = ".mp3";
    // Options are read in pairs: an unknown name is skipped together with its value, and a last
    // argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--files"))
            files = size_t(std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--codec"))
            codec = argv[i + 1];
        else if (!std::strcmp(argv[i], "--ext"))
            ext = argv[i + 1];
    }
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "loudness_bench: ffmpeg is needed to make the tracks and for the comparison\n");
        return 1;
    }
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/lvx-loudness-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;

    // Tracks unlike each other: noise of different colours and levels under
    // a tone whose pitch and level move, so no two files decode alike.
    const char* colours[] = {"pink", "white", "brown", "blue", "violet"};
    std::atomic<bool> madeAll{true};
    const Clock::time_point made = Clock::now();
    // Sized before the threads start, so each job fills its own element without a lock and nothing
    // is reallocated.
    std::vector<fs::path> paths(files);
    OnAllCores(files, [&](size_t i) {
        paths[i] = dir / ("track-" + std::to_string(i) + ext);
        // Track 13, for example, gets noise 0.05 + 0.4 * 3 / 10 = 0.17 and tone 0.02 + 0.3 * 6 / 7
        // = 0.277, with a pitch of 110 + 13 * 7 = 201 Hz.
        const double noise = 0.05 + 0.4 * double(i % 10) / 10, tone = 0.02 + 0.3 * double(i % 7) / 7;
        char src[512];
        std::snprintf(src, sizeof src,
                      "anoisesrc=c=%s:a=%.3f:r=44100:d=%.1f:seed=%zu[n];"
                      "sine=f=%d:r=44100:d=%.1f,volume=%.3f*(1+0.5*sin(t/7)):eval=frame[s];"
                      "[n][s]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo",
                      colours[i % 5], noise, seconds, i + 1, 110 + int(i) * 7, seconds, tone);
        // The codec text stays unquoted so that the shell splits it into several arguments; the
        // path must remain one.
        const std::string cmd = "ffmpeg -nostdin -v error -y -filter_complex '" + std::string(src) + "' " +
                                codec + " " + Quote(paths[i].string());
        if (std::system(cmd.c_str()) != 0)
            madeAll = false;
    });
    if (!madeAll) {
        std::fprintf(stderr, "loudness_bench: ffmpeg could not make the tracks\n");
        fs::remove_all(dir);
        return 1;
    }
    std::printf("made %zu tracks of %.0f s (%s) in %.1f s, %u cores\n", files, seconds, ext.c_str(),
                Since(made), std::max(1u, std::thread::hardware_concurrency()));

    // Converted before the clock starts, so that the conversion doesn't count as analysis time.
    // The order matches paths, which lets the results be compared by index.
    std::vector<CString> wide;
    for (const fs::path& p : paths)
        wide.push_back(CString::FromUtf8(p.string()));
    const bool terminal = ::isatty(STDERR_FILENO);
    const Clock::time_point ours = Clock::now();
    const std::vector<LvxLoudnessResult> results =
        LvxMeasureLoudnessAll(wide, [&](size_t done, size_t total) {
            // The carriage return redraws one line in place, and the last call erases it. Output
            // sent to a file or pipe gets no progress text.
            if (terminal)
                std::fprintf(stderr, "\rMeasuring loudness: %zu of %zu%s", done, total,
                             done == total ? "\r\033[K" : "");
        });
    const double oursSeconds = Since(ours);

    std::vector<double> reference(files);
    // Starts only after the host's run has returned, so the two never compete for the cores.
    const Clock::time_point theirs = Clock::now();
    OnAllCores(files, [&](size_t i) {
        reference[i] = FfmpegIntegrated(paths[i], dir / ("meta-" + std::to_string(i)));
    });
    const double theirsSeconds = Since(theirs);

    double worst = 0;
    size_t failed = 0;
    for (size_t i = 0; i < files; ++i) {
        // A NAN must be caught here: std::max would keep the old worst value and hide the failure.
        if (!results[i].measured || !std::isfinite(reference[i])) {
            ++failed;
            continue;
        }
        worst = std::max(worst, std::fabs(results[i].loudness.integrated - reference[i]));
    }
    // Seconds of audio in all: 100 tracks of 180 s make 18000, so a run of 10 s shows as 1800x
    // real time.
    const double audio = double(files) * seconds;
    std::printf("%-34s %8.2f s  %7.0fx real time\n", "lumivox analysis (all cores)", oursSeconds,
                audio / oursSeconds);
    std::printf("%-34s %8.2f s  %7.0fx real time\n", "ffmpeg ebur128=peak=true (all cores)", theirsSeconds,
                audio / theirsSeconds);
    // Above 1 means the host's analysis was faster: 20 s against 10 s gives 2.00.
    std::printf("%-34s %8.2f    (goal: at least 1.00)\n", "speed beside ffmpeg", theirsSeconds / oursSeconds);
    std::printf("%-34s %8.3f LU (goal: at most 0.1)\n", "largest difference in loudness", worst);
    if (failed)
        std::printf("%zu file(s) not measured by one side\n", failed);
    fs::remove_all(dir);
    // Exit code 1 when a track lacks a reading, the readings differ by more than 0.1 LU or ffmpeg
    // was faster, so a script can test the goals.
    return failed || worst > 0.1 || theirsSeconds < oursSeconds ? 1 : 0;
}
