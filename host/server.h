// A small static file server on the loopback interface, for viewing a
// published site the way a browser will load it (byte ranges included, which
// audio seeking needs; text compressed and revalidated as a web host would).
// What it answers is decided in host/http.h, without sockets; here are the
// connections, their limits, the threads and the compressed texts' cache.
#pragma once
#include "host/http.h"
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
    // How many connections are being served, over all loops (accepted and not
    // yet closed; those still in the listen queue are not among them).
    int OpenConnections();

  private:
    struct Connection;
    struct Loop;
    struct CompressionJob;
    struct FolderSite;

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
