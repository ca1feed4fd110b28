#include "host/server.h"
#include "host/module.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
bool SendAll(int fd, const char* p, size_t n) {
    while (n) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

StaticServer::StaticServer(const std::string& root, int port) : m_root(root) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        throw HostError(std::string("cannot open a socket: ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 64) != 0) {
        int err = errno;
        ::close(m_listen);
        throw HostError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(err));
    }
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
}

StaticServer::~StaticServer() {
    if (m_listen >= 0)
        ::close(m_listen);
}

std::string StaticServer::Resolve(const std::string& root, const std::string& requestPath) {
    std::string path = requestPath.substr(0, requestPath.find_first_of("?#"));
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%') {
            int h = i + 2 < path.size() ? HexValue(path[i + 1]) : -1, l = h >= 0 ? HexValue(path[i + 2]) : -1;
            if (h < 0 || l < 0)
                return "";
            decoded += char(h * 16 + l);
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    if (decoded.empty() || decoded[0] != '/' || decoded.find('\0') != std::string::npos ||
        decoded.find('\\') != std::string::npos)
        return "";
    // Every segment must be a plain name: no "..", no ".", no empty tricks.
    for (size_t start = 1; start <= decoded.size();) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        std::string seg = decoded.substr(start, end - start);
        if (seg == ".." || seg == "." || (seg.empty() && end != decoded.size()))
            return "";
        start = end + 1;
    }
    std::string full = root + decoded;
    struct stat st;
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        full += (full.back() == '/' ? "" : "/") + std::string("index.html");
    return full;
}

std::string StaticServer::ContentType(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"}, {".json", "application/json"},
        {".mp3", "audio/mpeg"}, {".m4a", "audio/mp4"}, {".wav", "audio/wav"}, {".ogg", "audio/ogg"},
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".webp", "image/webp"}, {".svg", "image/svg+xml"}, {".pdf", "application/pdf"}};
    std::string lower = path;
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    for (auto [ext, type] : types)
        if (lower.size() >= std::strlen(ext) && lower.compare(lower.size() - std::strlen(ext), std::string::npos, ext) == 0)
            return type;
    return "application/octet-stream";
}

void StaticServer::Handle(int fd) {
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos && req.size() < 16384) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        req.append(buf, size_t(n));
    }
    auto reply = [&](int code, const char* reason, const std::string& extra, const std::string& body) {
        std::string h = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nConnection: close\r\n" + extra +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        SendAll(fd, h.data(), h.size());
    };
    const size_t sp1 = req.find(' '), sp2 = sp1 == std::string::npos ? sp1 : req.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) {
        reply(400, "Bad Request", "", "bad request\n");
        return;
    }
    const std::string method = req.substr(0, sp1), target = req.substr(sp1 + 1, sp2 - sp1 - 1);
    if (method != "GET" && method != "HEAD") {
        reply(405, "Method Not Allowed", "Allow: GET, HEAD\r\n", "method not allowed\n");
        return;
    }
    const std::string file = Resolve(m_root, target);
    int in = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0)
            ::close(in);
        reply(404, "Not Found", "Content-Type: text/plain\r\n", "not found\n");
        return;
    }
    long long size = st.st_size, first = 0, last = size - 1;
    bool partial = false;
    std::string lower = req;
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    if (size_t r = lower.find("\r\nrange: bytes="); r != std::string::npos) {
        const std::string range = req.substr(r + 15, req.find("\r\n", r + 2) - r - 15);
        const size_t dash = range.find('-');
        if (dash != std::string::npos && range.find(',') == std::string::npos) {
            const std::string a = range.substr(0, dash), b = range.substr(dash + 1);
            if (a.empty() && !b.empty()) {
                first = std::max(0LL, size - std::atoll(b.c_str()));
            } else if (!a.empty()) {
                first = std::atoll(a.c_str());
                if (!b.empty())
                    last = std::min(last, std::atoll(b.c_str()));
            }
            partial = true;
            if (first > last || first >= size) {
                ::close(in);
                reply(416, "Range Not Satisfiable", "Content-Range: bytes */" + std::to_string(size) + "\r\n", "");
                return;
            }
        }
    }
    const long long length = size ? last - first + 1 : 0;
    std::string h = std::string("HTTP/1.1 ") + (partial ? "206 Partial Content" : "200 OK") +
                    "\r\nConnection: close\r\nAccept-Ranges: bytes\r\nCache-Control: no-cache\r\nContent-Type: " +
                    ContentType(file) + "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    if (partial)
        h += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size) + "\r\n";
    h += "\r\n";
    bool ok = SendAll(fd, h.data(), h.size());
    if (method == "GET" && ok) {
        ::lseek(in, first, SEEK_SET);
        long long left = length;
        char chunk[65536];
        while (left > 0) {
            ssize_t n = ::read(in, chunk, size_t(std::min<long long>(left, sizeof chunk)));
            if (n <= 0 || !SendAll(fd, chunk, size_t(n)))
                break;
            left -= n;
        }
    }
    ::close(in);
}

void StaticServer::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{m_listen, POLLIN, 0};
        int r = ::poll(&p, 1, 250);
        if (r <= 0)
            continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // One thread per connection: a browser keeps several open, and a
        // long audio download must not hold up the page.
        std::thread([this, fd] {
            Handle(fd);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }).detach();
    }
}
