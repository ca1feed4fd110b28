// A small static file server on the loopback interface, for viewing a
// published site the way a browser will load it (byte ranges included, which
// audio seeking needs).
#pragma once
#include <atomic>
#include <string>

class StaticServer {
public:
    // Binds 127.0.0.1:port (0 picks a free port). Throws HostError on failure.
    StaticServer(const std::string& root, int port = 0);
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    // Serves until stop becomes true (checked a few times a second).
    void Run(const std::atomic<bool>& stop);

    // The file a request path names below the root, or "" when it would
    // leave the root or is malformed.
    static std::string Resolve(const std::string& root, const std::string& requestPath);
    static std::string ContentType(const std::string& path);

private:
    void Handle(int fd);
    std::string m_root;
    int m_listen = -1;
    int m_port = 0;
};
