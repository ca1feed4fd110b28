// A small static file server on the loopback interface, for viewing a
// published site the way a browser will load it (byte ranges included, which
// audio seeking needs; text compressed and revalidated as a web host would).
// The request parsing below is pure, so that tests and the fuzzer reach it
// without a socket.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A request head as the server needs it.
struct HttpRequest {
    std::string method;
    std::string target;    // origin form: "/path?query" (an absolute-form target is reduced to it)
    int minorVersion = 1;  // HTTP/1.x
    std::string authority; // the absolute-form target's authority, else the Host field ("" when absent)
    std::vector<std::pair<std::string, std::string>> fields; // names in lower case, values without OWS

    // The value of a field that occurs once, or null when it is absent or repeated.
    const std::string* Field(std::string_view lowerName) const;
    size_t Count(std::string_view lowerName) const;
};

// Parses a request head: the request line and the header fields up to the
// empty line (lines end in CRLF or LF). Returns 0, or the status to answer
// with: 400 for anything malformed (RFC 9112, including a missing or repeated
// Host on HTTP/1.1), 505 for a version other than HTTP/1.x.
int ParseHttpRequest(std::string_view head, HttpRequest& out);

// The bytes a Range field value asks of a representation of size bytes
// (RFC 9110 14): Part for one satisfiable byte range (last clamped to the
// end); Unsatisfiable for one well-formed range that starts past the end (or
// a zero suffix); Whole for everything else, which the server may ignore:
// malformed values, other units, several ranges.
struct ByteRange {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    long long first = 0, last = -1;
};
ByteRange ParseByteRange(std::string_view value, long long size);

// Whether a Host value names this server: 127.0.0.1, localhost or [::1], with
// the server's port (which may be left out only when it is 80).
bool IsLoopbackAuthority(std::string_view authority, int port);

// The coding to send a compressible response in, from an Accept-Encoding
// value ("" when absent): the accepted one with the highest weight, brotli
// before gzip on a tie.
enum class ContentCoding { Identity, Gzip, Brotli };
ContentCoding ChooseContentCoding(std::string_view acceptEncoding);

// Whether the connection may carry another request after the answer to this
// one (RFC 9112 9.3): on HTTP/1.1 unless the client says close, on HTTP/1.0
// only when it asks for keep-alive. A request that announces a body ends the
// connection as well: the server reads no body, so its bytes would be taken
// for the next request.
bool KeepsConnection(const HttpRequest& r);

// One connection's input as the requests it carries: heads arrive in pieces,
// several may come in one read (a pipeline), and the stream ends with the
// first request after which the connection cannot go on (a refused head, or
// one that does not keep the connection). Pure, so that the fuzzer drives it.
class RequestStream {
  public:
    // A head (empty lines before it included) may take this many bytes.
    static constexpr size_t kMaxHead = 16384;

    struct Step {
        enum Kind {
            NeedInput, // no whole head yet: read more, then ask again
            Request,   // request holds the next head; keepAlive says whether another may follow
            Refuse,    // answer status (400, 431 or 505) and close
            Ended,     // nothing more is read from this connection
        } kind = NeedInput;
        HttpRequest request;
        int status = 0;
        bool keepAlive = false;
    };

    void Append(std::string_view bytes);
    Step Next();
    // The bytes read and not yet taken as a head (after the end: left unread).
    const std::string& Buffered() const { return m_buffer; }
    bool HasEnded() const { return m_ended; }

  private:
    std::string m_buffer;
    size_t m_scanned = 0; // where the search for the head's end goes on
    size_t m_skipped = 0; // empty lines dropped before the head
    bool m_ended = false;
};

// Where a request target leads below the root.
struct ResolvedPath {
    std::string file;     // what the target names on disk ("" when it would leave the root or is malformed)
    std::string redirect; // for a folder asked for without its slash: where to send the client instead
};

struct ServerLimits {
    int maxConnections = 256; // further clients wait in the listen queue
    // A client that reads nothing for this long is dropped, so that it cannot
    // hold a connection slot for ever.
    std::chrono::milliseconds sendTimeout{60000};
    // A response must also move at least minSendRate bytes a second over each
    // rateWindow: a reader that takes a trickle now and then, just enough to
    // beat the send timeout, holds its slot no longer than that.
    long long minSendRate = 64 << 10;
    std::chrono::milliseconds rateWindow{10000};
    // The whole request head must arrive within this time.
    std::chrono::milliseconds requestTimeout{10000};
    // A persistent connection waits this long for its next request. At the
    // cap, idle ones are closed first to let a waiting client in.
    std::chrono::milliseconds idleTimeout{5000};
};

class StaticServer {
  public:
    // Binds 127.0.0.1:port (0 picks a free port). Throws HostError on failure.
    StaticServer(const std::string& root, int port = 0, ServerLimits limits = {});
    virtual ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // Serves until stop becomes true (checked a few times a second), then
    // closes the open connections and returns once the server's threads are
    // done. Throws HostError when none of them can be started.
    void Run(const std::atomic<bool>& stop);

    static ResolvedPath Resolve(const std::string& root, const std::string& requestPath);
    static std::string ContentType(const std::string& path);

  protected:
    // Runs one of the server's event loops on a thread of its own; throws when
    // no thread can be started (std::system_error), and the server serves on
    // with the loops that did start.
    virtual void StartThread(std::function<void()> work);
    // Compresses a text (on a thread of its own, a few at a time); "" when
    // it cannot.
    virtual std::string Compress(const std::string& text, ContentCoding coding);
    // How many requests wait for a compression that another one started.
    size_t CompressionWaiters();

  private:
    struct Connection;
    struct Loop;
    struct CompressionJob;
    enum class Packing { Ready, Wait, None };

    void RunLoop(Loop& loop);
    void Accept();
    void Shed(Loop& loop);
    void Scan(Loop& loop);
    void Drive(Loop& loop, Connection& c);
    void Close(Loop& loop, Connection& c, bool reset = false);
    void EndConnection(Loop& loop, Connection& c);
    void Respond(Loop& loop, Connection& c, const HttpRequest& r, bool keepAlive);
    void Refuse(Connection& c, int status);
    Packing Packed(Loop& loop, Connection& c, const std::string& file, int in, ContentCoding coding,
                   long long size, const std::string& version, std::shared_ptr<const std::string>& out);
    void FinishJob(const std::shared_ptr<CompressionJob>& job, std::string packed);

    std::string m_root, m_realRoot;
    ServerLimits m_limits;
    int m_listen = -1;
    int m_port = 0;
    int m_spare = -1; // a descriptor held back to accept and drop a client when none are left

    std::vector<std::unique_ptr<Loop>> m_loops; // the ones that run
    size_t m_nextLoop = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_open = 0;    // connections being served, over all loops
    int m_running = 0; // loops whose threads have not ended

    struct CacheEntry {
        std::string version;
        std::shared_ptr<const std::string> bytes;
    };
    std::mutex m_cacheMutex;
    std::condition_variable m_jobsDone;
    std::map<std::pair<std::string, ContentCoding>, CacheEntry> m_cache;
    size_t m_cacheBytes = 0;
    std::map<std::pair<std::string, ContentCoding>, std::shared_ptr<CompressionJob>> m_jobs; // in progress
};
