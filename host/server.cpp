#include "host/server.h"
#include "host/module.h"
#include <algorithm>
#include <arpa/inet.h>
#include <brotli/encode.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <zlib.h>

namespace {
// The compressed texts kept in memory; past this the cache starts again empty.
constexpr size_t kCacheBytes = 64 << 20;

bool InsideRoot(const std::string& realRoot, const std::string& real) {
    // The root "/" already ends in the slash that the general test expects one character later, so
    // it needs a case of its own.
    if (realRoot == "/")
        return !real.empty() && real[0] == '/';
    // The slash after the prefix keeps a sibling out: for the root /srv/site, /srv/site/a.css is
    // inside and /srv/site2/a.css is not.
    return real == realRoot ||
           (real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
            real[realRoot.size()] == '/');
}

std::string RealPath(const std::string& path) {
    // realpath allocates the result when given a null buffer, so free releases it. An empty string
    // means that the path did not resolve; the constructor then reads errno for the reason.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string Gzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits asks zlib for the gzip wrapper, which "Content-Encoding: gzip"
    // stands for.
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return "";
    // A buffer of deflateBound bytes lets one deflate call with Z_FINISH do the whole job; a
    // result other than Z_STREAM_END is reported as an empty string, which sends the caller back
    // to the plain file.
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : "";
}

std::string Brotli(const std::string& in) {
    std::string out(BrotliEncoderMaxCompressedSize(in.size()), '\0');
    size_t size = out.size();
    // The best quality is slow (about a megabyte a second); the runtime files
    // and pages are far smaller, and the result is kept.
    const int quality = in.size() <= (1u << 20) ? BROTLI_MAX_QUALITY : 5;
    // The size bound is 0 for an input too large to bound, hence the test for an empty buffer.
    // size holds the buffer's room going in and the compressed length coming out.
    if (out.empty() || !BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, in.size(),
                                              reinterpret_cast<const uint8_t*>(in.data()), &size,
                                              reinterpret_cast<uint8_t*>(out.data())))
        return "";
    out.resize(size);
    return out;
}
} // namespace

StaticServer::StaticServer(const std::string& root, int port, ServerLimits limits)
    : m_root(root), m_realRoot(RealPath(root)), m_limits(limits) {
    if (port < 0 || port > 65535)
        throw HostError("port " + std::to_string(port) + " is not between 0 and 65535");
    if (m_realRoot.empty())
        throw HostError("cannot serve " + root + ": " + std::strerror(errno));
    // Non-blocking, because a client can vanish between poll and accept; a blocking accept would
    // then hold Run, which could not see its stop flag.
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0)
        throw HostError(std::string("cannot open a socket: ") + std::strerror(errno));
    // Lets a restarted server bind while connections of the previous one still linger in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 1024) != 0) {
        // Saved before close, which may change errno. The descriptor is closed by hand because the
        // destructor does not run when the constructor throws.
        int err = errno;
        ::close(m_listen);
        throw HostError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(err));
    }
    // For port 0 the system picks one; asking for it back gives m_port the real number, which the
    // Host check in Handle compares with.
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // A descriptor held in reserve for Accept to give up when the process has run out of them.
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

StaticServer::~StaticServer() {
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_spare >= 0)
        ::close(m_spare);
}

ResolvedPath StaticServer::Resolve(const std::string& root, const std::string& requestPath) {
    return ResolveTarget(root, requestPath, [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    });
}

std::string StaticServer::ContentType(const std::string& path) {
    return HttpContentType(path);
}

namespace {
using Clock = std::chrono::steady_clock;
// A response that has not moved a byte for this long gives its slot up first
// when the cap is reached and a client waits.
constexpr auto kStalled = std::chrono::seconds(1);
// How long a closing connection reads what its client still sends, so that
// unread input does not turn the close into a reset that loses the answer.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kScanEvery = std::chrono::milliseconds(50);
// Compressing is the one costly step: a few texts at a time (brotli at its
// best quality takes tens of megabytes and a second a megabyte); beyond that,
// text goes out as it is.
constexpr size_t kMaxCompressJobs = 2;
constexpr size_t kReadChunk = 16384;
constexpr uint64_t kWakeId = 0;

} // namespace

struct StaticServer::CompressionJob {
    std::pair<std::string, ContentCoding> key;
    std::string version;
    bool done = false;
    std::shared_ptr<const std::string> result; // null when it could not be compressed
    std::vector<std::pair<Loop*, uint64_t>> waiters;
};

struct StaticServer::Connection {
    int fd = -1;
    uint64_t id = 0;
    RequestStream stream;
    bool served = false; // a response went out: an empty buffer now means an idle connection
    bool responding = false;
    bool keepAlive = false; // for the response being sent
    bool lingering = false;
    bool parked = false; // waiting for a compression job
    // The response: its head (and a small body) from memory, then the packed
    // text or a part of the file.
    std::string out;
    size_t outAt = 0;
    std::shared_ptr<const std::string> packed;
    size_t packedAt = 0;
    int file = -1;
    off_t fileAt = 0;
    long long fileLeft = 0;
    // The request kept while it waits for its compression.
    HttpRequest pending;
    bool pendingKeepAlive = false;
    std::shared_ptr<CompressionJob> job;
    // Clock::time_point{} while unset.
    Clock::time_point headSince, idleSince, lingerSince, lastProgress, windowStart;
    long long windowBytes = 0;

    bool Sending() const {
        return outAt < out.size() || (packed && packedAt < packed->size()) || fileLeft > 0;
    }
    bool Idle() const { return served && !responding && !parked && !lingering && stream.Buffered().empty(); }
    void Progress(size_t n, Clock::time_point now) {
        lastProgress = now;
        windowBytes += (long long)n;
    }
    void DropBody() {
        if (file >= 0)
            ::close(file);
        file = -1;
        fileLeft = 0;
        packed.reset();
        packedAt = 0;
    }
    ~Connection() { DropBody(); }
};

struct StaticServer::Loop {
    int epoll = -1, wake = -1;
    std::mutex mutex; // guards what other threads hand over below
    std::vector<int> incoming;
    std::vector<uint64_t> resumed;
    bool shed = false, stop = false;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    uint64_t nextId = kWakeId + 1;
    Clock::time_point lastScan;

    void Post() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
    }
    template <typename F> void Hand(F&& f) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            f();
        }
        Post();
    }
    ~Loop() {
        for (auto& [id, c] : connections)
            ::close(c->fd);
        if (epoll >= 0)
            ::close(epoll);
        if (wake >= 0)
            ::close(wake);
    }
};

std::string StaticServer::Compress(const std::string& text, ContentCoding coding) {
    return coding == ContentCoding::Brotli ? Brotli(text) : Gzip(text);
}

size_t StaticServer::CompressionWaiters() {
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    size_t n = 0;
    for (const auto& [key, job] : m_jobs)
        n += job->waiters.size() - 1; // the first is the request that started it
    return n;
}

int StaticServer::OpenConnections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

// The compressed text: from the cache, from the job this connection waited
// for, or Wait when a job is under way (this connection is resumed when it
// ends); None sends the text as it is.
Packing StaticServer::Packed(Loop& loop, Connection& c, const std::string& file, int in, ContentCoding coding,
                             long long size, const std::string& version,
                             std::shared_ptr<const std::string>& out) {
    const auto key = std::make_pair(file, coding);
    if (c.job) {
        std::shared_ptr<CompressionJob> job = std::move(c.job);
        if (job->key == key && job->version == version && job->done) {
            out = job->result;
            return out ? Packing::Ready : Packing::None;
        }
    }
    std::shared_ptr<CompressionJob> job;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_cache.find(key);
        if (it != m_cache.end() && it->second.version == version) {
            out = it->second.bytes;
            return Packing::Ready;
        }
        // Those who ask while a job runs wait for it instead of compressing
        // the same text again.
        if (auto running = m_jobs.find(key); running != m_jobs.end()) {
            if (running->second->version != version)
                return Packing::None;
            running->second->waiters.emplace_back(&loop, c.id);
            c.job = running->second;
            return Packing::Wait;
        }
        if (m_jobs.size() >= kMaxCompressJobs)
            return Packing::None;
        job = std::make_shared<CompressionJob>();
        job->key = key;
        job->version = version;
        job->waiters.emplace_back(&loop, c.id);
        m_jobs[key] = job;
    }
    c.job = job;
    std::string text;
    try {
        text.assign(size_t(size), '\0');
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::pread(in, text.data() + done, text.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                text.clear(); // changed under us: sent as it is now instead
                break;
            }
            done += size_t(n);
        }
    } catch (const std::exception&) {
        text.clear();
    }
    if (text.empty()) {
        FinishJob(job, "");
        return Packing::Wait;
    }
    try {
        std::thread([this, job, text = std::move(text)] {
            std::string packed;
            try {
                packed = Compress(text, job->key.second);
            } catch (const std::exception&) {
            }
            FinishJob(job, std::move(packed));
        }).detach();
    } catch (const std::exception&) {
        FinishJob(job, "");
    }
    return Packing::Wait;
}

void StaticServer::FinishJob(const std::shared_ptr<CompressionJob>& job, std::string packed) {
    std::vector<std::pair<Loop*, uint64_t>> waiters;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        if (!packed.empty()) {
            job->result = std::make_shared<const std::string>(std::move(packed));
            auto& entry = m_cache[job->key];
            if (entry.bytes)
                m_cacheBytes -= entry.bytes->size();
            if (m_cacheBytes + job->result->size() > kCacheBytes) {
                m_cache.clear();
                m_cacheBytes = 0;
            }
            m_cacheBytes += job->result->size();
            m_cache[job->key] = {job->version, job->result};
        }
        job->done = true;
        waiters.swap(job->waiters);
        m_jobs.erase(job->key);
        m_jobsDone.notify_all();
        // Handed over under the lock: Run waits for the jobs before the loops go.
        for (auto [loop, id] : waiters)
            loop->Hand([&, loop = loop, id = id] { loop->resumed.push_back(id); });
    }
}

// The served folder as the answer reads it. The file it opens stays open for
// the body (sendfile) and closes with the site unless the connection takes it.
struct StaticServer::FolderSite : HttpSite {
    StaticServer& server;
    Loop& loop;
    Connection& c;
    std::string real; // what Reach resolved the path to
    std::string file;
    int fd = -1;
    long long size = 0;
    std::shared_ptr<const std::string> packed;

    FolderSite(StaticServer& s, Loop& l, Connection& conn) : server(s), loop(l), c(conn) {}
    ~FolderSite() override {
        if (fd >= 0)
            ::close(fd);
    }
    bool IsFolder(const std::string& path) override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    int Reach(const std::string& path) override {
        // Links are followed only as far as they stay inside the folder.
        real = RealPath(path);
        if (real.empty())
            return 404;
        return InsideRoot(server.m_realRoot, real) ? 0 : 403;
    }
    int Open(const std::string& path, HttpFile& out) override {
        // Non-blocking, so that a FIFO does not hold the loop until a writer
        // comes; not following a last link, which realpath has already resolved.
        fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
        if (fd < 0)
            return errno == ENOENT ? 404 : 403;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return 403;
        // A folder on the way swapped for a link after realpath looked: check
        // the file that was opened.
        char link[PATH_MAX + 1];
        const ssize_t linkSize = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, PATH_MAX);
        if (linkSize > 0 && !InsideRoot(server.m_realRoot, std::string(link, size_t(linkSize))))
            return 403;
        file = path;
        size = st.st_size;
        out = {path, st.st_size, (unsigned long long)st.st_ino, (long long)st.st_mtim.tv_sec,
               (long long)st.st_mtim.tv_nsec};
        return 0;
    }
    Packing Pack(ContentCoding coding, const std::string& version, long long& packedSize) override {
        const Packing p = server.Packed(loop, c, file, fd, coding, size, version, packed);
        if (p == Packing::Ready)
            packedSize = (long long)packed->size();
        return p;
    }
};

void StaticServer::Refuse(Connection& c, int status) {
    c.keepAlive = false;
    c.responding = true;
    c.lastProgress = c.windowStart = Clock::now();
    c.windowBytes = 0;
    c.DropBody();
    const HttpAnswer a = RefusalAnswer(status);
    c.out = a.head + a.body;
    c.outAt = 0;
}

void StaticServer::Respond(Loop& loop, Connection& c, const HttpRequest& r, bool keepAlive) {
    c.responding = true;
    c.lastProgress = c.windowStart = Clock::now();
    c.windowBytes = 0;
    c.keepAlive = keepAlive;
    c.outAt = 0;
    c.DropBody();
    FolderSite site(*this, loop, c);
    HttpAnswer a = AnswerRequest(r, keepAlive, m_port, m_root, site, ::time(nullptr));
    if (a.wait) {
        // Asked again once the job is done; nothing goes out meanwhile.
        c.responding = false;
        c.parked = true;
        c.pending = r;
        c.pendingKeepAlive = keepAlive;
        c.out.clear();
        return;
    }
    c.out = std::move(a.head);
    c.out += a.body;
    if (a.source == HttpAnswer::Source::Packed) {
        c.packed = std::move(site.packed);
    } else if (a.source == HttpAnswer::Source::File) {
        // The kernel copies the file to the socket (sendfile).
        c.file = std::exchange(site.fd, -1);
        c.fileAt = off_t(a.first);
        c.fileLeft = a.length;
    }
}

void StaticServer::Close(Loop& loop, Connection& c, bool reset) {
    if (reset) {
        // A dropped reader: what the kernel still holds for it is thrown
        // away, not sent on at the reader's pace.
        const linger abort{1, 0};
        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(c.fd); // also leaves the epoll set
    loop.connections.erase(c.id);
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_open;
    m_changed.notify_all();
}

// After the last response: closed at once when nothing more is coming, else
// half-closed and read until the client is done (within kLinger).
void StaticServer::EndConnection(Loop& loop, Connection& c) {
    ::shutdown(c.fd, SHUT_WR);
    char probe;
    const ssize_t n = ::recv(c.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (c.stream.Buffered().empty() && (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)))
        return Close(loop, c);
    c.lingering = true;
    c.lingerSince = Clock::now();
    Drive(loop, c);
}

void StaticServer::Drive(Loop& loop, Connection& c) {
    char buf[kReadChunk];
    try {
        for (;;) {
            if (c.parked)
                return;
            if (c.lingering) {
                ssize_t n;
                while ((n = ::recv(c.fd, buf, sizeof buf, 0)) > 0) {
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    return;
                return Close(loop, c);
            }
            if (c.Sending()) {
                const auto now = Clock::now();
                ssize_t n;
                if (c.outAt < c.out.size()) {
                    // The head waits for the body that follows, so that both
                    // leave in one packet.
                    const bool more = (c.packed && c.packedAt < c.packed->size()) || c.fileLeft > 0;
                    n = ::send(c.fd, c.out.data() + c.outAt, c.out.size() - c.outAt,
                               MSG_NOSIGNAL | (more ? MSG_MORE : 0));
                    if (n > 0)
                        c.outAt += size_t(n);
                } else if (c.packed && c.packedAt < c.packed->size()) {
                    n = ::send(c.fd, c.packed->data() + c.packedAt, c.packed->size() - c.packedAt,
                               MSG_NOSIGNAL);
                    if (n > 0)
                        c.packedAt += size_t(n);
                } else {
                    n = ::sendfile(c.fd, c.file, &c.fileAt, size_t(std::min<long long>(c.fileLeft, 1 << 30)));
                    if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                        char chunk[65536];
                        const ssize_t got = ::pread(
                            c.file, chunk, size_t(std::min<long long>(c.fileLeft, sizeof chunk)), c.fileAt);
                        n = got <= 0 ? -1 : ::send(c.fd, chunk, size_t(got), MSG_NOSIGNAL);
                        if (got <= 0)
                            errno = EIO;
                        if (n > 0)
                            c.fileAt += n;
                    }
                    if (n > 0)
                        c.fileLeft -= n;
                    else if (n == 0)
                        return Close(loop, c); // the file shrank: the length sent is wrong now
                }
                if (n > 0) {
                    c.Progress(size_t(n), now);
                    continue;
                }
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return; // on to EPOLLOUT
                return Close(loop, c);
            }
            if (c.responding) {
                c.responding = false;
                c.DropBody();
                c.out.clear();
                c.outAt = 0;
                if (!c.keepAlive)
                    return EndConnection(loop, c);
                c.served = true;
                c.idleSince = Clock::now();
                c.headSince = c.stream.Buffered().empty() ? Clock::time_point() : c.idleSince;
            }
            RequestStream::Step step = c.stream.Next();
            if (step.kind == RequestStream::Step::Request) {
                Respond(loop, c, step.request, step.keepAlive);
                continue;
            }
            if (step.kind == RequestStream::Step::Refuse) {
                Refuse(c, step.status);
                continue;
            }
            if (step.kind == RequestStream::Step::Ended)
                return Close(loop, c);
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                if (c.headSince == Clock::time_point())
                    c.headSince = Clock::now();
                c.stream.Append(std::string_view(buf, size_t(n)));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            return Close(loop, c); // the client closed (or reset) between requests
        }
    } catch (const std::exception&) {
        // Out of memory for one request: that client alone is dropped.
        Close(loop, c);
    }
}

// At the cap with a client waiting: one connection of this loop gives its
// slot up, the cheapest to lose first: a closing one, an idle persistent one,
// then a response whose reader has stalled.
void StaticServer::Shed(Loop& loop) {
    const auto now = Clock::now();
    Connection* pick = nullptr;
    int pickRank = 3;
    Clock::time_point pickSince;
    for (auto& [id, c] : loop.connections) {
        int rank = 3;
        Clock::time_point since;
        if (c->lingering)
            rank = 0, since = c->lingerSince;
        else if (c->Idle())
            rank = 1, since = c->idleSince;
        else if (c->responding && c->Sending() && now - c->lastProgress >= kStalled)
            rank = 2, since = c->lastProgress;
        if (rank < pickRank || (rank == pickRank && rank < 3 && since < pickSince))
            pick = c.get(), pickRank = rank, pickSince = since;
    }
    if (pick)
        Close(loop, *pick, pickRank == 2);
}

void StaticServer::Scan(Loop& loop) {
    const auto now = Clock::now();
    loop.lastScan = now;
    std::vector<Connection*> expired, dropped, late;
    for (auto& [id, c] : loop.connections) {
        if (c->parked)
            continue;
        if (c->lingering) {
            if (now - c->lingerSince >= kLinger)
                expired.push_back(c.get());
        } else if (c->responding) {
            if (now - c->lastProgress >= m_limits.sendTimeout) {
                dropped.push_back(c.get());
            } else if (now - c->windowStart >= m_limits.rateWindow) {
                const double seconds = std::chrono::duration<double>(now - c->windowStart).count();
                if (double(c->windowBytes) < double(m_limits.minSendRate) * seconds)
                    dropped.push_back(c.get());
                c->windowStart = now;
                c->windowBytes = 0;
            }
        } else if (c->headSince != Clock::time_point()) {
            if (now - c->headSince >= m_limits.requestTimeout)
                (c->stream.Buffered().empty() ? expired : late).push_back(c.get());
        } else if (now - c->idleSince >= m_limits.idleTimeout) {
            expired.push_back(c.get());
        }
    }
    for (Connection* c : expired)
        Close(loop, *c);
    for (Connection* c : dropped)
        Close(loop, *c, true);
    for (Connection* c : late) {
        Refuse(*c, 408);
        Drive(loop, *c);
    }
}

void StaticServer::RunLoop(Loop& loop) {
    // sendfile has no MSG_NOSIGNAL: a client that went away must end the
    // send with EPIPE, not the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    epoll_event events[256];
    for (;;) {
        const int timeout = loop.connections.empty() ? -1 : int(kScanEvery.count());
        const int n = ::epoll_wait(loop.epoll, events, 256, timeout);
        bool woken = false;
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kWakeId) {
                woken = true;
                continue;
            }
            auto it = loop.connections.find(events[i].data.u64);
            if (it != loop.connections.end())
                Drive(loop, *it->second);
        }
        if (woken) {
            uint64_t count;
            [[maybe_unused]] ssize_t r = ::read(loop.wake, &count, sizeof count);
            std::vector<int> incoming;
            std::vector<uint64_t> resumed;
            bool shed, stop;
            {
                std::lock_guard<std::mutex> lock(loop.mutex);
                incoming.swap(loop.incoming);
                resumed.swap(loop.resumed);
                shed = std::exchange(loop.shed, false);
                stop = loop.stop;
            }
            if (stop)
                break;
            for (int fd : incoming) {
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                c->id = loop.nextId++;
                c->headSince = Clock::now();
                epoll_event e{};
                e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
                e.data.u64 = c->id;
                if (::epoll_ctl(loop.epoll, EPOLL_CTL_ADD, fd, &e) != 0) {
                    ::close(fd);
                    std::lock_guard<std::mutex> lock(m_mutex);
                    --m_open;
                    m_changed.notify_all();
                    continue;
                }
                Connection& ref = *c;
                loop.connections.emplace(c->id, std::move(c));
                Drive(loop, ref); // the request has often come with the connection
            }
            for (uint64_t id : resumed) {
                auto it = loop.connections.find(id);
                if (it == loop.connections.end())
                    continue;
                Connection& c = *it->second;
                c.parked = false;
                try {
                    Respond(loop, c, c.pending, c.pendingKeepAlive);
                } catch (const std::exception&) {
                    Close(loop, c);
                    continue;
                }
                Drive(loop, c);
            }
            if (shed)
                Shed(loop);
        }
        if (Clock::now() - loop.lastScan >= kScanEvery)
            Scan(loop);
    }
    std::vector<Connection*> all;
    for (auto& [id, c] : loop.connections)
        all.push_back(c.get());
    for (Connection* c : all)
        Close(loop, *c);
}

void StaticServer::StartThread(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

void StaticServer::Accept() {
    std::vector<Loop*> touched;
    for (int accepted = 0; accepted < 64; ++accepted) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_open >= std::max(1, m_limits.maxConnections))
                break;
        }
        if (m_spare < 0)
            m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int err = errno;
            if ((err == EMFILE || err == ENFILE) && m_spare >= 0) {
                // Out of descriptors: the spare one, given up for a moment,
                // takes the waiting client off the queue to close it, so that
                // the listener is not ready again at once and the loop does
                // not spin.
                ::close(m_spare);
                const int dropped = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (dropped >= 0)
                    ::close(dropped);
                m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            } else if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR && err != ECONNABORTED) {
                // Out of memory, or descriptors with no spare: the listener
                // stays ready, so wait a little instead of spinning on it.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            break;
        }
        // Small answers go out at once, not after the client's delayed ACK.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_open;
        }
        Loop* loop = m_loops[m_nextLoop++ % m_loops.size()].get();
        {
            std::lock_guard<std::mutex> lock(loop->mutex);
            loop->incoming.push_back(fd);
        }
        if (std::find(touched.begin(), touched.end(), loop) == touched.end())
            touched.push_back(loop);
    }
    for (Loop* loop : touched)
        loop->Post();
}

void StaticServer::Run(const std::atomic<bool>& stop) {
    const unsigned loops = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    for (unsigned i = 0; i < loops; ++i) {
        auto loop = std::make_unique<Loop>();
        loop->epoll = ::epoll_create1(EPOLL_CLOEXEC);
        loop->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = kWakeId;
        if (loop->epoll < 0 || loop->wake < 0 || ::epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->wake, &e) != 0)
            continue;
        Loop* raw = loop.get();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_running;
        }
        try {
            StartThread([this, raw] {
                RunLoop(*raw);
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_running;
                m_changed.notify_all();
            });
            m_loops.push_back(std::move(loop));
        } catch (const std::exception&) {
            // No thread for this loop (out of threads or memory): the others serve.
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
        }
    }
    if (m_loops.empty())
        throw HostError("cannot start the server's threads");

    const int cap = std::max(1, m_limits.maxConnections);
    while (!stop) {
        bool full;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            full = m_open >= cap;
        }
        pollfd p{m_listen, POLLIN, 0};
        const int ready = ::poll(&p, 1, full ? 0 : 250);
        if (!full) {
            if (ready > 0)
                Accept();
            continue;
        }
        // At the cap, further clients wait in the listen queue; when one
        // does, each loop gives a slot up if it has one to spare.
        if (ready > 0)
            for (auto& loop : m_loops)
                loop->Hand([&] { loop->shed = true; });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(250), [&] { return m_open < cap; });
    }
    for (auto& loop : m_loops)
        loop->Hand([&] { loop->stop = true; });
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running == 0; });
    }
    {
        // Jobs hand their results to the loops: they end before the loops go.
        std::unique_lock<std::mutex> lock(m_cacheMutex);
        m_jobsDone.wait(lock, [this] { return m_jobs.empty(); });
    }
    m_loops.clear();
}
