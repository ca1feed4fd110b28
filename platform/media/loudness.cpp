// Loudness of audio files: FFmpeg decodes, libebur128 measures. The demuxer
// reads through our own I/O and may open nothing else, since some formats
// (playlists, references in MP4) would otherwise name other files or
// addresses; only the containers add-tracks accepts are probed.
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ebur128.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// Start() checks a stream's first decoded frame against both limits and refuses it before a meter
// is made or the conversion buffer is sized.
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;
constexpr int kIoBuffer = 64 * 1024;

// Where the demuxer's bytes come from: an open file or a block of memory.
struct Source {
    // Chooses the kind of source: 0 or above reads and seeks the open file, -1 reads the block at
    // data. The descriptor is borrowed; whoever opened it closes it.
    int fd = -1;
    const uint8_t* data = nullptr;
    int64_t size = 0;
    // Offset of the next byte. For a file it follows the kernel's own offset and serves to report
    // progress; for memory it is the read position itself.
    int64_t pos = 0;
    Clock::time_point deadline;
    const LvxDecodeProceed* proceed = nullptr;
    bool stopped = false; // proceed said no
};

// FFmpeg's read callback: puts up to n bytes in buf and returns how many, or a negative AVERROR
// code. The end has to be reported as AVERROR_EOF, since 0 is not an end mark to FFmpeg.
int ReadSource(void* opaque, uint8_t* buf, int n) {
    auto* s = static_cast<Source*>(opaque);
    if (s->fd >= 0) {
        for (;;) {
            const ssize_t r = ::read(s->fd, buf, size_t(n));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return AVERROR(errno);
            s->pos += r;
            return r == 0 ? AVERROR_EOF : int(r);
        }
    }
    const int64_t left = s->size - s->pos;
    if (left <= 0)
        return AVERROR_EOF;
    // With 1000 bytes left and n = 65536 this hands over 1000; the next call finds nothing left
    // and reports the end.
    const int take = int(std::min<int64_t>(left, n));
    std::memcpy(buf, s->data + s->pos, size_t(take));
    s->pos += take;
    return take;
}

// FFmpeg's seek callback: moves the source and returns the new offset from its start. AVSEEK_SIZE
// is a question, answered with the total size without moving.
int64_t SeekSource(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<Source*>(opaque);
    // AVSEEK_FORCE is a flag bit added to whence; left in place it would make the comparisons
    // below fail.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return s->size;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return AVERROR(EINVAL);
    if (s->fd >= 0) {
        const off_t r = ::lseek(s->fd, off_t(offset), whence);
        if (r < 0)
            return AVERROR(errno);
        s->pos = int64_t(r);
        return int64_t(r);
    }
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
    // The offset is compared with the room on either side of base, so a huge one cannot overflow
    // the sum. With size 100 and pos 40, SEEK_CUR accepts -40 to 60; landing on 100, the end
    // itself, is allowed.
    if (offset < -base || offset > s->size - base)
        return AVERROR(EINVAL);
    s->pos = base + offset;
    return s->pos;
}

int PastDeadline(void* opaque) {
    return Clock::now() > static_cast<Source*>(opaque)->deadline;
}

// True once the caller has said to stop; asked with how far the reads have come.
bool Stopped(Source& s) {
    // A refusal is kept: once proceed returns false it is not asked again, and later checks see
    // the same answer. The share is the read position over the size, so it can fall back after a
    // seek; it is capped at 1.0 and is 0 for an empty source.
    if (!s.stopped && s.proceed && *s.proceed)
        s.stopped = !(*s.proceed)(s.size > 0 ? std::min(1.0, double(s.pos) / double(s.size)) : 0);
    return s.stopped;
}

// FFmpeg's interrupt callback: the deadline passed, or the caller stopping.
int Interrupted(void* opaque) {
    // Stopped() comes first so that a refusal is recorded in the source, which lets Run() and
    // Open() tell a cancelled file from one that ran out of time.
    return Stopped(*static_cast<Source*>(opaque)) || PastDeadline(opaque);
}

// Set as the format context's io_open, which demuxers call to open a further resource by name;
// refusing here keeps them to the one Source.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// The closers let unique_ptr own FFmpeg's and libebur128's objects. Those free functions take the
// address of a pointer and null it, so the by-value parameter serves as that pointer.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const {
        // avio_context_free leaves the buffer alone, so it is freed first. It is taken from the
        // context because FFmpeg may have replaced the one passed in at creation.
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct MeterCloser {
    void operator()(ebur128_state* m) const { ebur128_destroy(&m); }
};

// Maps the channel at this index to its role in libebur128, which decides its weight: surrounds
// count for more than front channels, and low-frequency channels are left out of the loudness.
int MeterChannel(const AVChannelLayout& layout, int index) {
    switch (av_channel_layout_channel_from_index(&layout, unsigned(index))) {
    case AV_CHAN_FRONT_LEFT:
        return EBUR128_LEFT;
    case AV_CHAN_FRONT_RIGHT:
        return EBUR128_RIGHT;
    case AV_CHAN_FRONT_CENTER:
        return EBUR128_CENTER;
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2:
        return EBUR128_UNUSED;
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_SIDE_LEFT:
        return EBUR128_LEFT_SURROUND;
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_SIDE_RIGHT:
        return EBUR128_RIGHT_SURROUND;
    default:
        // Channels BS.1770 gives no weight of its own count as a front one.
        return EBUR128_CENTER;
    }
}

constexpr const char16_t* kStopped = u" was not measured: the measurement was cancelled.";

// One file's decode and measurement; Fail() leaves the reason in error.
class Measurement {
  public:
    // The source, name, limits and error are held by reference and must outlive the object. A null
    // peaks means no peaks are collected.
    Measurement(Source& src, const CString& name, const LvxDecodeLimits& limits, CString& error,
                std::vector<uint8_t>* peaks)
        : m_src(src), m_name(name), m_limits(limits), m_error(error), m_peaksOut(peaks) {}
    // The layout is a plain C struct that may own memory after av_channel_layout_copy; zeroed at
    // first, it can be released even when no frame ever arrived.
    ~Measurement() { av_channel_layout_uninit(&m_layout); }

    // Feeds the chosen stream's packets to the decoder, and Drain() passes the decoded frames on
    // to the meter through Add(). The results are written at the end, so on failure out and the
    // peaks stay as they were. Meant for one call per object.
    bool Run(LvxLoudness& out) {
        if (!Open())
            return false;
        std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
        if (!pkt || !frame)
            return Fail(u" cannot be measured: out of memory.");
        m_frame = frame.get();
        int r;
        while ((r = av_read_frame(m_format.get(), pkt.get())) >= 0) {
            // A damaged packet is skipped, as players skip it.
            if (pkt->stream_index == m_stream && avcodec_send_packet(m_codec.get(), pkt.get()) >= 0 &&
                !Drain())
                return false;
            // The packet is reused by the next av_read_frame, so its data is released here whether
            // or not it belonged to the measured stream.
            av_packet_unref(pkt.get());
            if (Stopped(m_src))
                return Fail(kStopped);
            if (PastDeadline(&m_src))
                return Fail(u" cannot be measured: decoding it takes too long.");
        }
        // A stop or timeout noticed inside FFmpeg ends the loop through its condition, past the
        // checks in its body. Without asking again here, a part of the file would be measured as
        // if it were the whole.
        if (m_src.stopped)
            return Fail(kStopped);
        if (r == AVERROR_EXIT || PastDeadline(&m_src))
            return Fail(u" cannot be measured: decoding it takes too long.");
        // A null packet tells the decoder that the input is over, so it gives out the frames it
        // still holds back.
        if (avcodec_send_packet(m_codec.get(), nullptr) >= 0 && !Drain())
            return false;
        // Add() makes the meter on the first frame, so none here means that nothing was decoded.
        if (!m_meter)
            return Fail(u" cannot be measured: it holds no sound that can be decoded.");
        double integrated = 0;
        // When no block of sound passes the loudness gate the call succeeds with minus infinity,
        // hence the finite check besides the return code.
        if (ebur128_loudness_global(m_meter.get(), &integrated) != EBUR128_SUCCESS ||
            !std::isfinite(integrated))
            return Fail(u" cannot be measured: it is silent or shorter than half a second.");
        double peak = 0;
        for (int c = 0; c < m_channels; ++c) {
            double p = 0;
            if (ebur128_true_peak(m_meter.get(), unsigned(c), &p) == EBUR128_SUCCESS)
                peak = std::max(peak, p);
        }
        out.integrated = integrated;
        // libebur128 gives the peak as a linear amplitude: 1.0 becomes 0 dBTP and 0.5 about -6.02.
        // Zero has no logarithm and is given as minus infinity.
        out.truePeak = peak > 0 ? 20 * std::log10(peak) : -HUGE_VAL;
        out.gain = LvxLoudnessGain(out.integrated, out.truePeak);
        if (m_peaksOut)
            *m_peaksOut = m_peaks.Finish();
        return true;
    }

  private:
    // The reason starts with a space because it follows the file's name. Returning false lets
    // callers write "return Fail(...)".
    bool Fail(const char16_t* why) {
        m_error = m_name + why;
        return false;
    }

    // Sets up the I/O, the demuxer and the decoder, in that order, since each is built on the one
    // before. What was made by the time of a failure is released by the members.
    bool Open() {
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
        if (!buffer)
            return Fail(u" cannot be measured: out of memory.");
        m_io.reset(avio_alloc_context(buffer, kIoBuffer, 0, &m_src, ReadSource, nullptr, SeekSource));
        if (!m_io) {
            // Without a context nobody owns the buffer yet, so it has to be freed by hand.
            av_free(buffer);
            return Fail(u" cannot be measured: out of memory.");
        }
        AVFormatContext* f = avformat_alloc_context();
        if (!f)
            return Fail(u" cannot be measured: out of memory.");
        f->pb = m_io.get();
        // Tells FFmpeg that pb belongs to the caller, so closing the format leaves it for m_io to
        // free.
        f->flags |= AVFMT_FLAG_CUSTOM_IO;
        f->io_open = RefuseOpen;
        f->interrupt_callback = {Interrupted, &m_src};
        AVDictionary* opts = nullptr;
        // Probing is limited to these demuxers; "mov" is the one that reads MP4 and M4A.
        av_dict_set(&opts, "format_whitelist", "mp3,mov,ogg,flac,wav,aiff,aac", 0);
        av_dict_set(&opts, "protocol_whitelist", "none", 0);
        const int opened = avformat_open_input(&f, nullptr, nullptr, &opts);
        av_dict_free(&opts);
        if (opened < 0 && m_src.stopped)
            return Fail(kStopped);
        if (opened < 0) // avformat_open_input frees f on failure
            return Fail(u" cannot be measured: it is not an MP3, M4A, Ogg, FLAC, WAV or AIFF audio file.");
        m_format.reset(f);
        // Other failures are let pass, as the streams may still be known well enough; the search
        // below decides.
        if (avformat_find_stream_info(f, nullptr) < 0) {
            if (m_src.stopped)
                return Fail(kStopped);
            if (PastDeadline(&m_src))
                return Fail(u" cannot be measured: decoding it takes too long.");
        }
        const AVCodec* decoder = nullptr;
        m_stream = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (m_stream < 0 || !decoder)
            return Fail(u" cannot be measured: it holds no audio that can be decoded.");
        // Lets the demuxer drop the other streams' packets, such as an embedded cover or video,
        // instead of handing them to Run().
        for (unsigned i = 0; i < f->nb_streams; ++i)
            if (int(i) != m_stream)
                f->streams[i]->discard = AVDISCARD_ALL;
        m_codec.reset(avcodec_alloc_context3(decoder));
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), f->streams[m_stream]->codecpar) < 0)
            return Fail(u" cannot be measured: out of memory.");
        // Files are measured side by side, one thread each.
        m_codec->thread_count = 1;
        if (avcodec_open2(m_codec.get(), decoder, nullptr) < 0)
            return Fail(u" cannot be measured: its audio cannot be decoded.");
        return true;
    }

    // The first frame fixes the layout; a stream that changes it midway is
    // not measured, since its parts would be weighed as different sounds.
    bool Start(const AVFrame& f) {
        m_channels = f.ch_layout.nb_channels;
        m_rate = f.sample_rate;
        m_sampleFormat = f.format;
        if (m_channels < 1 || m_channels > kMaxChannels || m_rate < 1 || m_rate > kMaxSampleRate)
            return Fail(
                u" cannot be measured: it has more channels or a higher sample rate than a track can.");
        if (av_channel_layout_copy(&m_layout, &f.ch_layout) < 0)
            return Fail(u" cannot be measured: out of memory.");
        m_meter.reset(
            ebur128_init(unsigned(m_channels), unsigned(m_rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
        if (!m_meter)
            return Fail(u" cannot be measured: out of memory.");
        // With a native layout each channel's role is known and set. Otherwise libebur128's
        // default order stays, and for a single channel that default already gives the normal
        // weight.
        if (m_layout.order == AV_CHANNEL_ORDER_NATIVE && m_channels > 1)
            for (int c = 0; c < m_channels; ++c)
                ebur128_set_channel(m_meter.get(), unsigned(c), MeterChannel(m_layout, c));
        // The meter and the peak collector take interleaved floats. Any other format, planar float
        // included, goes through a converter that keeps layout and rate, so the number of samples
        // stays the same.
        if (m_sampleFormat != AV_SAMPLE_FMT_FLT) {
            SwrContext* s = nullptr;
            if (swr_alloc_set_opts2(&s, &m_layout, AV_SAMPLE_FMT_FLT, m_rate, &m_layout,
                                    AVSampleFormat(m_sampleFormat), m_rate, 0, nullptr) < 0 ||
                swr_init(s) < 0) {
                swr_free(&s);
                return Fail(u" cannot be measured: its samples cannot be converted.");
            }
            m_swr.reset(s);
        }
        return true;
    }

    bool Add(const AVFrame& f) {
        // No meter yet means this is the first frame, which Start() uses to fix the format the
        // later ones must match.
        if (!m_meter && !Start(f))
            return false;
        if (f.ch_layout.nb_channels != m_channels || f.sample_rate != m_rate || f.format != m_sampleFormat)
            return Fail(u" cannot be measured: its audio changes its channels or sample rate midway.");
        if (f.nb_samples <= 0)
            return true;
        m_samples += f.nb_samples;
        // Length is counted from the decoded samples, not taken from what the file's header
        // claims: 441000 samples at 44100 Hz are 10 seconds.
        if (double(m_samples) / m_rate > m_limits.maxAudioSeconds)
            return Fail(u" cannot be measured: it is longer than a track may be.");
        // Interleaved data lies wholly in the first plane, so this pointer holds for unconverted
        // frames; the converter's output replaces it below.
        const float* samples = reinterpret_cast<const float*>(f.data[0]);
        int count = f.nb_samples;
        if (m_swr) {
            // One float per sample and channel: 1024 samples in stereo need 2048. The vector is
            // kept between frames to spare allocations.
            m_buffer.resize(size_t(f.nb_samples) * size_t(m_channels));
            uint8_t* out = reinterpret_cast<uint8_t*>(m_buffer.data());
            count = swr_convert(m_swr.get(), &out, f.nb_samples, const_cast<const uint8_t**>(f.extended_data),
                                f.nb_samples);
            if (count < 0)
                return Fail(u" cannot be measured: its samples cannot be converted.");
            samples = m_buffer.data();
        }
        ebur128_add_frames_float(m_meter.get(), samples, size_t(count));
        if (m_peaksOut)
            m_peaks.Add(samples, size_t(count), m_channels);
        return true;
    }

    // Takes every frame the decoder has ready, since one packet may yield several or none. False
    // means that Add() has failed and set the error.
    bool Drain() {
        for (;;) {
            const int r = avcodec_receive_frame(m_codec.get(), m_frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return true; // a frame the decoder gives up on is skipped
            const bool ok = Add(*m_frame);
            av_frame_unref(m_frame);
            if (!ok)
                return false;
        }
    }

    Source& m_src;
    const CString& m_name;
    const LvxDecodeLimits& m_limits;
    CString& m_error;
    std::unique_ptr<AVIOContext, IoCloser> m_io;
    // Closed before the I/O it reads through (members end in reverse order).
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecCloser> m_codec;
    std::unique_ptr<SwrContext, SwrCloser> m_swr;
    std::unique_ptr<ebur128_state, MeterCloser> m_meter;
    // Borrowed from Run(), which owns the frame; valid only while Run() is active.
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    int m_channels = 0, m_rate = 0, m_sampleFormat = -1;
    AVChannelLayout m_layout{};
    long long m_samples = 0;
    std::vector<float> m_buffer;
    std::vector<uint8_t>* m_peaksOut;
    LvxPeakCollector m_peaks;
};

// A negative limit counts as zero, which puts the deadline at the present moment.
Clock::time_point DeadlineOf(const LvxDecodeLimits& limits) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, limits.maxWallSeconds)));
}

// The level is global to the process. A static's initializer runs once even when several measuring
// threads arrive together.
void QuietFfmpeg() {
    // A damaged file makes FFmpeg report every bad packet on stderr; the
    // caller gets one message of ours instead.
    static const bool set = (av_log_set_level(AV_LOG_QUIET), true);
    (void)set;
}

} // namespace

// The smaller of two allowances: the gain that reaches the reference loudness and the gain that
// brings the peak to the ceiling. With 4.2 dB to the first and 1.5 dB to the second the result is
// 1.5. A peak of minus infinity sets no bound.
double LvxLoudnessGain(double integrated, double truePeak) {
    return std::min(kLvxReferenceLoudness - integrated, kLvxPeakCeiling - truePeak);
}

bool LvxMeasureLoudness(const CString& path, LvxLoudness& out, CString& error, const LvxDecodeLimits& limits,
                        std::vector<uint8_t>* peaks, const LvxDecodeProceed& proceed) {
    QuietFfmpeg();
    const std::string narrow = path.ToFileName();
    const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = u"Cannot open " + path + u": " + CString::FromUtf8(std::strerror(errno)) + u".";
        return false;
    }
    struct stat st {};
    bool ok = false;
    // The checks ask the open descriptor, not the path, so they hold for the very file that is
    // then read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + u" cannot be measured: it is not a regular file.";
    } else if (st.st_size > limits.maxBytes) {
        error = path + u" cannot be measured: it is larger than a track may be.";
    } else {
        // O_NONBLOCK kept a FIFO from stalling the open; reads of a regular
        // file block as usual.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        Source src;
        src.fd = fd;
        src.size = st.st_size;
        src.deadline = DeadlineOf(limits);
        src.proceed = &proceed;
        // The temporary is destroyed at the end of this statement, so FFmpeg has let go of the
        // source before the descriptor is closed.
        ok = Measurement(src, path, limits, error, peaks).Run(out);
    }
    ::close(fd);
    return ok;
}

// Same measurement from memory. The bytes are not copied up front and must stay in place until the
// call returns; name serves only in the error texts.
bool LvxMeasureLoudnessBytes(const void* data, size_t size, const CString& name, LvxLoudness& out,
                             CString& error, const LvxDecodeLimits& limits, std::vector<uint8_t>* peaks,
                             const LvxDecodeProceed& proceed) {
    QuietFfmpeg();
    if ((long long)size > limits.maxBytes) {
        error = name + u" cannot be measured: it is larger than a track may be.";
        return false;
    }
    Source src;
    src.data = static_cast<const uint8_t*>(data);
    src.size = int64_t(size);
    src.deadline = DeadlineOf(limits);
    src.proceed = &proceed;
    return Measurement(src, name, limits, error, peaks).Run(out);
}

// Results stand in the order of paths, whichever thread measures them, and a file that fails does
// not end the others. Both callbacks may run on worker threads; cancelled is called without a
// lock, so it must bear concurrent calls.
std::vector<LvxLoudnessResult> LvxMeasureLoudnessAll(const std::vector<CString>& paths,
                                                     const std::function<void(size_t, size_t)>& progress,
                                                     unsigned threads, const LvxDecodeLimits& limits,
                                                     const std::function<bool()>& cancelled) {
    std::vector<LvxLoudnessResult> results(paths.size());
    if (!threads)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than files: 8 threads for 3 paths become 3, the calling thread and two from
    // the pool.
    threads = unsigned(std::min<size_t>(threads, paths.size()));
    std::atomic<size_t> next{0};
    std::mutex report;
    size_t done = 0;
    auto work = [&] {
        // The atomic counter hands each index to one thread, so the threads write to different
        // results and need no lock for them.
        for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
            // Asked between files: one already begun is not interrupted by it, and results of
            // files not begun stay as constructed.
            if (cancelled && cancelled())
                return;
            LvxLoudnessResult& r = results[i];
            r.measured = LvxMeasureLoudness(paths[i], r.loudness, r.error, limits, &r.peaks);
            // Held during the callback as well, so progress calls come one at a time with done
            // rising by one; a slow callback holds up the other threads' reports.
            const std::lock_guard<std::mutex> lock(report);
            ++done;
            if (progress)
                progress(done, paths.size());
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must have ended before it
    // returns.
    for (std::thread& t : pool)
        t.join();
    return results;
}

CString LvxLoudnessFieldText(const LvxLoudness& l) {
    // The C locale's decimal point, whatever the user's locale says.
    auto number = [](double v) {
        char text[32];
        // + 0.0 turns a rounded -0 into 0, so no "-0.00" is written.
        std::snprintf(text, sizeof text, "%.2f", std::round(v * 100) / 100 + 0.0);
        return std::string(text);
    };
    // Gives, for example, "-14.20 LUFS -1.00 dBTP -3.80 dB", the form that LvxParseLoudnessField()
    // reads back. Changing the units or spaces here means changing them there.
    return CString::FromUtf8(number(l.integrated) + " LUFS " + number(l.truePeak) + " dBTP " +
                             number(l.gain) + " dB");
}

bool LvxParseLoudnessField(std::u16string_view text, LvxLoudness& out) {
    // Strict: an optional "-", digits, "." and exactly two digits, then the unit.
    double values[3];
    const char16_t* const units[3] = {u" LUFS", u" dBTP", u" dB"};
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k) {
            if (i >= text.size() || text[i] != u' ')
                return false;
            ++i;
        }
        // The sign is kept apart from the number because "-0.50" has a whole part of 0, which
        // could not carry it.
        const bool negative = i < text.size() && text[i] == u'-';
        if (negative)
            ++i;
        const size_t start = i;
        double whole = 0;
        // At most four digits are taken, so a fifth stands where the "." is expected and the text
        // is refused.
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - start < 4)
            whole = whole * 10 + (text[i++] - u'0');
        if (i == start || i + 3 > text.size() || text[i] != u'.' || text[i + 1] < u'0' ||
            text[i + 1] > u'9' || text[i + 2] < u'0' || text[i + 2] > u'9')
            return false;
        whole += (text[i + 1] - u'0') / 10.0 + (text[i + 2] - u'0') / 100.0;
        i += 3;
        values[k] = negative ? -whole : whole;
        const std::u16string_view unit = units[k];
        if (text.substr(i, unit.size()) != unit)
            return false;
        i += unit.size();
    }
    // Refuses anything left over. It also catches " dBTP" in third place, which passes the " dB"
    // comparison and leaves "TP".
    if (i != text.size())
        return false;
    // Written once the whole text has been accepted, so a refused text leaves out unchanged.
    out.integrated = values[0];
    out.truePeak = values[1];
    out.gain = values[2];
    return true;
}
