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
#include <mutex>
#include <set>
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

// Where a request target leads below the root.
struct ResolvedPath {
    std::string file;     // what the target names on disk ("" when it would leave the root or is malformed)
    std::string redirect; // for a folder asked for without its slash: where to send the client instead
};

struct ServerLimits {
    int maxConnections = 256; // further clients wait in the listen queue
    // A client that reads nothing for this long is dropped, so that it cannot
    // hold a thread and a connection slot for ever.
    std::chrono::milliseconds sendTimeout{60000};
    // The whole request head must arrive within this time.
    std::chrono::milliseconds requestTimeout{10000};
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
    // closes the open connections and returns once their threads are done.
    void Run(const std::atomic<bool>& stop);

    static ResolvedPath Resolve(const std::string& root, const std::string& requestPath);
    static std::string ContentType(const std::string& path);

  protected:
    // Runs one connection's work on a thread of its own; throws when no thread
    // can be started (std::system_error), and the connection is dropped.
    virtual void StartThread(std::function<void()> work);

  private:
    void Handle(int fd);
    void Accept();
    void Finish(int fd);
    std::string Compressed(const std::string& file, int in, ContentCoding coding, long long size,
                           const std::string& version);

    std::string m_root, m_realRoot;
    ServerLimits m_limits;
    int m_listen = -1;
    int m_port = 0;
    int m_spare = -1; // a descriptor held back to accept and drop a client when none are left

    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::set<int> m_open; // connections being served

    struct CacheEntry {
        std::string version, bytes;
    };
    std::mutex m_cacheMutex;
    std::map<std::pair<std::string, ContentCoding>, CacheEntry> m_cache;
    size_t m_cacheBytes = 0;
};
