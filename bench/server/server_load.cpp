// Many clients downloading one file at once from a server on 127.0.0.1, as
// bench/run measures the file server: every connection is opened together,
// each reads its whole response, and the bytes of all of them over the time
// from the start to the last one done are the throughput.
// Usage: server_load PORT PATH CONNECTIONS SECONDS
// Prints "connections N complete M bytes B seconds S": the bytes of the M
// downloads that completed and the time until the last of them was done.
// Exits 1 when a download failed (not 200, cut short, ten seconds without a
// byte) or the run passed SECONDS (loopback only, so it is bounded).
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Start {
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    void Wait() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return go; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m);
        go = true;
        cv.notify_all();
    }
};

// The body bytes of one download, or -1 when it failed (not 200, cut short,
// too slow).
long long Download(int port, const std::string& path, int seconds, Clock::time_point deadline) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A server whose listen queue overflowed leaves a client waiting for
    // about a minute; ten seconds of silence count as a failed download.
    timeval idle{std::min(seconds, 10), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n\r\n";
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        ::close(fd);
        return -1;
    }
    std::vector<char> buf(256 << 10);
    std::string head;
    long long body = 0, expected = -1;
    bool ok = false;
    for (;;) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0 || Clock::now() > deadline) {
            ok = n == 0 && expected >= 0 && body == expected;
            break;
        }
        if (expected < 0) {
            head.append(buf.data(), size_t(n));
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            if (head.rfind("HTTP/1.", 0) != 0 || head.compare(9, 3, "200") != 0)
                break;
            std::string lower = head.substr(0, end);
            for (char& c : lower)
                c = char(std::tolower((unsigned char)c));
            const size_t cl = lower.find("\r\ncontent-length:");
            if (cl == std::string::npos)
                break;
            expected = std::atoll(lower.c_str() + cl + 17);
            body = (long long)(head.size() - end - 4);
        } else {
            body += n;
        }
    }
    ::close(fd);
    return ok ? body : -1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: server_load PORT PATH CONNECTIONS SECONDS\n");
        return 2;
    }
    const int port = std::atoi(argv[1]), connections = std::atoi(argv[3]), seconds = std::atoi(argv[4]);
    const std::string path = argv[2];
    if (port <= 0 || port > 65535 || connections <= 0 || connections > 1000 || seconds <= 0 ||
        seconds > 600) {
        std::fprintf(stderr, "server_load: PORT 1-65535, CONNECTIONS 1-1000, SECONDS 1-600\n");
        return 2;
    }
    Start start;
    std::atomic<long long> bytes{0};
    std::atomic<int> complete{0};
    std::mutex doneMutex;
    Clock::time_point lastDone;
    Clock::time_point began, deadline;
    std::vector<std::thread> clients;
    for (int i = 0; i < connections; ++i)
        clients.emplace_back([&] {
            start.Wait();
            const long long got = Download(port, path, seconds, deadline);
            if (got >= 0) {
                bytes += got;
                ++complete;
                std::lock_guard<std::mutex> lock(doneMutex);
                lastDone = std::max(lastDone, Clock::now());
            }
        });
    began = lastDone = Clock::now();
    deadline = began + std::chrono::seconds(seconds);
    start.Open();
    for (std::thread& t : clients)
        t.join();
    const double elapsed = std::chrono::duration<double>(lastDone - began).count();
    std::printf("connections %d complete %d bytes %lld seconds %.3f\n", connections, complete.load(),
                bytes.load(), elapsed);
    return complete == connections ? 0 : 1;
}
