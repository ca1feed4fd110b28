// The loopback file server as a browser and a hostile page meet it: what it
// answers, what it refuses, what it compresses and how it holds up.
#include "host/module.h"
#include "host/server.h"
#include "tests/support/temp_folder.h"
#include <arpa/inet.h>
#include <atomic>
#include <brotli/decode.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Binary mode keeps the bytes as they are on disk, which matters because the sample texts contain
// CRLF and are compared byte for byte. A file that cannot be opened yields an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: an empty one would match at
// each new position and the loop would never end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Opens a blocking TCP connection to the loopback address and returns its descriptor, which the
// caller must close, or -1 when it fails. A receiveBuffer of 0 leaves the system's own buffer size
// in place.
int Connect(int port, int receiveBuffer = 0) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The buffer size has to be set before connect, because the window scaling of a TCP connection
    // is agreed on in its handshake. Set later, a small buffer would no longer hold the advertised
    // window down as the slow-reader tests need.
    if (receiveBuffer)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel finishes the handshake from the listen queue, so success here does not mean that
    // the server has accepted the connection. Tests that depend on a taken slot therefore wait for
    // OpenConnections as well.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SetReceiveTimeout(int fd, int ms) {
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. A value
    // of 0 would switch the timeout off and let recv block for good. The setting stays on the
    // socket until the next call changes it.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Everything the server sends until it closes; stops after timeoutMs of
// silence, so that a server that never answers fails the test instead of
// hanging it. timedOut says which of the two ended the read.
std::string ReadAll(int fd, int timeoutMs, bool* timedOut = nullptr) {
    // The limit applies to each recv by itself, so it measures silence and not the total time: a
    // server that keeps sending can hold this call for longer than timeoutMs.
    SetReceiveTimeout(fd, timeoutMs);
    std::string out;
    char buf[65536];
    ssize_t n;
    // recv gives 0 when the server closes in an orderly way and -1 on a timeout or a reset. Each
    // of them ends the loop, and what arrived before is kept.
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
        out.append(buf, size_t(n));
    // errno still belongs to the recv that ended the loop, since nothing is called in between. A
    // connection reset is reported as not timed out; a caller that must tell it from an orderly
    // close looks at errno itself, as the test with the big answer does.
    if (timedOut)
        *timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    return out;
}

// One response as its head frames it (Content-Length; none after HEAD or
// for 304), from what was read before (carry) and then the socket; what
// follows it stays in carry. "" when it does not arrive within timeoutMs of
// silence or the connection ends first.
std::string ReadResponse(int fd, bool head, std::string& carry, int timeoutMs = 5000) {
    SetReceiveTimeout(fd, timeoutMs);
    char buf[65536];
    size_t end;
    // Reads until the empty line that ends the head. One recv may bring part of the body or the
    // next answers along; these bytes stay in carry and are counted below.
    while ((end = carry.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return "";
        carry.append(buf, size_t(n));
    }
    // A lower-case copy serves the search for field names, whose case does not matter in HTTP.
    // carry is left alone, so the caller gets the answer exactly as it was sent.
    std::string lower = carry.substr(0, end + 2);
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    // The leading line break ties the name to the start of a line, so that the same words inside a
    // value or at the end of a longer name do not match.
    const size_t cl = lower.find("\r\ncontent-length:");
    const bool bodiless = head || lower.rfind("http/1.1 304", 0) == 0;
    // The empty line takes 4 bytes and "\r\ncontent-length:" takes 17, after which stoull skips
    // the space and stops at the line end. With the head ending at 100 and a length of 10, the
    // answer is 114 bytes long. Without a length, or where no body may follow, it ends with the
    // empty line.
    const size_t total =
        end + 4 + (bodiless || cl == std::string::npos ? 0 : std::stoull(lower.substr(cl + 17)));
    // carry may already hold the whole answer, in which case the socket is not touched. This is
    // how an answer can be cut out of text that was read earlier.
    while (carry.size() < total) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return "";
        carry.append(buf, size_t(n));
    }
    std::string out = carry.substr(0, total);
    // Removes just this answer, so that the next call on a pipelined connection starts at the
    // first byte of the following one.
    carry.erase(0, total);
    return out;
}

// For connections with one answer outstanding at a time. The local carry is thrown away, so bytes
// behind the first answer would be lost; pipelined requests need the overload that takes carry
// from the caller.
std::string ReadResponse(int fd, bool head = false) {
    std::string carry;
    return ReadResponse(fd, head, carry);
}

// Sends one request on a connection of its own and returns the raw answer, or an empty string when
// connecting fails or no complete answer comes. Parse turns that empty string into status 0, so
// the caller's check fails without further handling.
std::string Fetch(int port, const std::string& request) {
    int fd = Connect(port);
    if (fd < 0)
        return "";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // An answer to HEAD names the length of a body that is not sent. Without this flag
    // ReadResponse would wait for those bytes until its timeout and return nothing.
    std::string out = ReadResponse(fd, request.rfind("HEAD ", 0) == 0);
    ::close(fd);
    return out;
}

struct Response {
    int status = 0;
    std::map<std::string, std::string> fields; // names in lower case
    std::string body;
    bool Has(const std::string& name) const { return fields.count(name) != 0; }
    // Gives an empty string for an absent field instead of adding it, so a test can compare with
    // "" to say that a field must not be there, as it does for Content-Encoding.
    std::string operator[](const std::string& name) const {
        auto it = fields.find(name);
        return it == fields.end() ? "" : it->second;
    }
};

Response Parse(const std::string& raw) {
    Response r;
    const size_t end = raw.find("\r\n\r\n");
    // Text without the version or without the empty line leaves the defaults in place. This check
    // also guarantees the line ends that the loop below searches for.
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos)
        return r;
    // "HTTP/1.1 " is 9 characters long, so the number starts at offset 9, and atoi stops at the
    // space before the reason phrase.
    r.status = std::atoi(raw.c_str() + 9);
    // Starts behind the status line. The line end of the last field is also the start of the empty
    // line, at end, so the step past it lands on end + 2 and stops the loop. A head without fields
    // starts at end + 2 and never enters it.
    for (size_t at = raw.find("\r\n") + 2; at < end;) {
        const size_t eol = raw.find("\r\n", at), colon = raw.find(':', at);
        std::string name = raw.substr(at, colon - at);
        for (char& c : name)
            c = char(std::tolower((unsigned char)c));
        // Skips the colon and exactly one space, which is how the server writes its fields. In
        // "Vary: Accept-Encoding" the value starts two characters behind the colon.
        r.fields[name] = raw.substr(colon + 2, eol - colon - 2);
        at = eol + 2;
    }
    // Takes everything behind the head without looking at Content-Length. The text passed in must
    // therefore already be cut to one answer, which ReadResponse does.
    r.body = raw.substr(end + 4);
    return r;
}

std::string Gunzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper and nothing else. A body in
    // zlib or raw deflate form sent under the name gzip therefore does not decode.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return "(inflateInit2 failed)";
    std::string out;
    char buf[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    int rc;
    // Each round hands inflate an empty buffer and keeps what it filled, since the text can be
    // larger than the buffer. Z_OK means more is to come; the end of the stream or an error,
    // including input that stops short, leaves the loop.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&z);
    // Z_STREAM_END is reached after the checksum and length in the gzip trailer have been
    // verified. Anything else returns a remark that cannot equal a sample text, so the comparison
    // fails and shows why.
    return rc == Z_STREAM_END ? out : "(not a complete gzip stream)";
}

std::string Unbrotli(const std::string& in) {
    // The one-shot decoder cannot enlarge its output, so the space is set aside beforehand: a body
    // of 400 bytes gets 21024. A text that shrinks by more than this allowance would be reported
    // as not decodable.
    std::string out(in.size() * 50 + 1024, '\0');
    size_t size = out.size();
    if (BrotliDecoderDecompress(in.size(), reinterpret_cast<const uint8_t*>(in.data()), &size,
                                reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return "(not a brotli stream)";
    // The decoder has replaced size, the room available before the call, with the number of bytes
    // it wrote. Cutting the string to it removes the unused zeros.
    out.resize(size);
    return out;
}

// Whether done() comes true within ms, asked every few milliseconds.
template <typename F> bool WaitFor(F done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A steady clock keeps the wait right when the system time is changed. The short sleep leaves
    // the processor to the server's threads.
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asks once more, so that a condition which came true during the last sleep still counts. done
    // is thus called again after it has succeeded and must bear being repeated.
    return done();
}

// A server whose count of open connections the tests can watch.
class ObservedServer : public StaticServer {
  public:
    using StaticServer::OpenConnections;
    using StaticServer::StaticServer;
};

// A server on a folder of its own, running on a thread of the test.
struct LiveServer {
    // Declared first and so destroyed last. The destructor body joins the serving thread before
    // any member goes away, which means the folder is still there while the server may be reading
    // from it.
    const TempFolder root{"lvx-serve"};
    // Made in Start and not with the object, so that a test can first write its files and choose
    // its limits. Port, Host and Get follow this pointer and may be used only after Start.
    std::unique_ptr<ObservedServer> server;
    std::atomic<bool> stop{false};
    std::thread thread;
    void Start(ServerLimits limits = {}) {
        // The port argument is 0, and tests read the real port through Port() as soon as Start
        // returns, without waiting for the thread. The port must therefore be settled by the
        // constructor and not by Run.
        server = std::make_unique<ObservedServer>(root.path.string(), 0, limits);
        thread = std::thread([this] { server->Run(stop); });
    }
    // The flag has to be set before the join, because Run goes on until it sees it. The joinable
    // check covers a server that was never started and a test that has already joined the thread
    // itself.
    ~LiveServer() {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    int Port() const { return server->Port(); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }
    // Each call uses a new connection. Every line in fields must bring its own CRLF, because the
    // empty line that ends the head is appended right behind it; a missing one would leave the
    // head unfinished and the request without an answer.
    Response Get(const std::string& path, const std::string& fields = "", const std::string& method = "GET") {
        return Parse(
            Fetch(Port(), method + " " + path + " HTTP/1.1\r\nHost: " + Host() + "\r\n" + fields + "\r\n"));
    }
};

TEST(FileServer, ResolveKeepsRequestsInsideTheRoot) {
    // The audio folder is all that exists here. Resolve still names index.html and the missing
    // file, so existence is not its business; it consults the disk to learn whether a path is a
    // folder that lacks its slash.
    const TempFolder t("lvx-serve");
    fs::create_directories(t.path / "audio");
    const std::string r = t.path.string();
    // An empty file stands for a refused request, an empty redirect for none. "/audio?x=1#top"
    // yields the folder itself and the redirect "/audio/?x=1": the slash goes before the query and
    // the fragment is dropped. "/au%64io" keeps its escape in the redirect, while the file path is
    // decoded.
    struct Case {
        const char* request;
        std::string file, redirect;
    } cases[] = {
        {"/", r + "/index.html", ""},
        {"/audio/a%20b.wav?x=1", r + "/audio/a b.wav", ""},
        {"/audio/", r + "/audio/index.html", ""},
        // A folder without its slash: relative addresses on its index page
        // would resolve against the parent.
        {"/audio", r + "/audio", "/audio/"},
        {"/audio?x=1#top", r + "/audio", "/audio/?x=1"},
        {"/au%64io", r + "/audio", "/au%64io/"},
        {"/missing", r + "/missing", ""},
        {"/../etc/passwd", "", ""},
        {"/%2e%2e/etc/passwd", "", ""},
        {"/audio/../../x", "", ""},
        {"/a\\b", "", ""},
        {"//etc/passwd", "", ""},
        {"/x%00.html", "", ""},
        {"/bad%zz", "", ""},
        {"relative", "", ""},
    };
    for (const Case& c : cases) {
        const ResolvedPath got = StaticServer::Resolve(r, c.request);
        EXPECT_EQ(got.file, c.file) << c.request;
        EXPECT_EQ(got.redirect, c.redirect) << c.request;
    }
    // The type goes by the last extension, whatever its case: B.WAV is a wav file, and x.min.js is
    // a script although another dot comes before.
    EXPECT_EQ(StaticServer::ContentType("a/B.WAV"), "audio/wav");
    EXPECT_EQ(StaticServer::ContentType("x.min.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(StaticServer::ContentType("notes.txt"), "text/plain; charset=utf-8");
}

TEST(FileServer, ServesFilesRangesAndErrors) {
    LiveServer s;
    Write(s.root.path / "index.html", "<!DOCTYPE html><p>hi</p>");
    Write(s.root.path / "a.wav", "0123456789");
    Write(s.root.path / "audio" / "index.html", "<p>audio</p>");
    Write(s.root.path / "empty.wav", "");
    const TempFolder outside("lvx-serve");
    Write(outside.path / "secret.txt", "secret");
    // Two links lead out of the folder, one to a file and one to a folder, and must be refused.
    // alias.wav is a link as well but ends inside, and is served: what counts is where a link
    // leads, not that it is one.
    fs::create_symlink(outside.path / "secret.txt", s.root.path / "leak.txt");
    fs::create_symlink(outside.path, s.root.path / "elsewhere");
    fs::create_symlink(s.root.path / "a.wav", s.root.path / "alias.wav");
    // Opening a named pipe for reading normally blocks until a writer comes, and none comes here.
    // The 403 expected for it shows that a request for such a file gets its answer without waiting
    // on the pipe.
    ASSERT_EQ(::mkfifo((s.root.path / "pipe.wav").c_str(), 0600), 0);
    s.Start();
    const int port = s.Port();
    EXPECT_GT(port, 0);
    // status is compared as a prefix and body as a whole. header need only occur somewhere in the
    // answer, so an empty one is found in every answer and checks nothing.
    struct Case {
        std::string request; // {host} stands for 127.0.0.1:port, {port} for the port
        std::string status, header, body;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 200 OK", "Content-Type: text/html",
         "<!DOCTYPE html><p>hi</p>"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=2-4\r\n\r\n", "HTTP/1.1 206",
         "Content-Range: bytes 2-4/10", "234"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nrange: bytes=7-\r\n\r\n", "HTTP/1.1 206",
         "Content-Length: 3", "789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=-2\r\n\r\n", "HTTP/1.1 206",
         "Accept-Ranges: bytes", "89"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=2-99\r\n\r\n", "HTTP/1.1 206",
         "Content-Range: bytes 2-9/10", "23456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: BYTES=0-0\r\n\r\n", "HTTP/1.1 206",
         "Content-Range: bytes 0-0/10", "0"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=20-\r\n\r\n", "HTTP/1.1 416",
         "Content-Range: bytes */10", ""},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=-0\r\n\r\n", "HTTP/1.1 416",
         "Content-Range: bytes */10", ""},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=99999999999999999999999-\r\n\r\n",
         "HTTP/1.1 416", "", ""},
        {"GET /empty.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=0-\r\n\r\n", "HTTP/1.1 416",
         "Content-Range: bytes */0", ""},
        // Malformed ranges are ignored: the whole file, never byte 0 onwards by accident.
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=abc-\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-Length: 10", "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=x-3\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-Length: 10", "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=5-2\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-Length: 10", "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=+2-4\r\n\r\n", "HTTP/1.1 200 OK", "",
         "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=-\r\n\r\n", "HTTP/1.1 200 OK", "",
         "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=2-4x\r\n\r\n", "HTTP/1.1 200 OK", "",
         "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: items=2-4\r\n\r\n", "HTTP/1.1 200 OK", "",
         "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=1-2,4-5\r\n\r\n", "HTTP/1.1 200 OK", "",
         "0123456789"},
        {"GET /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=1-2\r\nRange: bytes=4-5\r\n\r\n",
         "HTTP/1.1 200 OK", "", "0123456789"},
        // Ranges are defined for GET only.
        {"HEAD /a.wav HTTP/1.1\r\nHost: {host}\r\nRange: bytes=2-4\r\n\r\n", "HTTP/1.1 200 OK",
         "Content-Length: 10", ""},
        {"HEAD /a.wav HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 200 OK", "Content-Length: 10", ""},
        {"GET /alias.wav HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 200 OK", "", "0123456789"},
        {"GET /audio HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 301", "Location: /audio/\r\n", ""},
        {"GET /audio?v=2 HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 301", "Location: /audio/?v=2\r\n", ""},
        {"GET /audio/ HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 200 OK", "", "<p>audio</p>"},
        {"GET /missing.wav HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 404", "", "not found\n"},
        {"HEAD /missing.wav HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 404", "Content-Length: 10", ""},
        {"GET /../../etc/passwd HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 404", "", "not found\n"},
        // Links that leave the folder, and files that are not regular files.
        {"GET /leak.txt HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 403", "", "forbidden\n"},
        {"GET /elsewhere/secret.txt HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 403", "", "forbidden\n"},
        {"GET /elsewhere HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 403", "", "forbidden\n"},
        {"GET /pipe.wav HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 403", "", "forbidden\n"},
        // Only this server's loopback names: a DNS-rebinding page sends its own.
        {"GET / HTTP/1.1\r\nHost: localhost:{port}\r\n\r\n", "HTTP/1.1 200 OK", "",
         "<!DOCTYPE html><p>hi</p>"},
        {"GET / HTTP/1.1\r\nHost: LocalHost:{port}\r\n\r\n", "HTTP/1.1 200 OK", "",
         "<!DOCTYPE html><p>hi</p>"},
        {"GET / HTTP/1.1\r\nHost: [::1]:{port}\r\n\r\n", "HTTP/1.1 200 OK", "", "<!DOCTYPE html><p>hi</p>"},
        {"GET http://127.0.0.1:{port}/a.wav HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 200 OK", "",
         "0123456789"},
        {"GET / HTTP/1.1\r\nHost: attacker.example:{port}\r\n\r\n", "HTTP/1.1 421", "",
         "misdirected request\n"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 421", "", "misdirected request\n"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:1{port}\r\n\r\n", "HTTP/1.1 421", "", "misdirected request\n"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.2:{port}\r\n\r\n", "HTTP/1.1 421", "", "misdirected request\n"},
        {"GET / HTTP/1.1\r\nHost: localhost.:{port}\r\n\r\n", "HTTP/1.1 421", "", "misdirected request\n"},
        {"GET http://attacker.example/ HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 421", "",
         "misdirected request\n"},
        {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400", "", "bad request\n"},
        {"GET / HTTP/1.1\r\nHost: {host}\r\nHost: {host}\r\n\r\n", "HTTP/1.1 400", "", "bad request\n"},
        {"GET / HTTP/1.1\r\nHost: {host}\r\nBad Name: x\r\n\r\n", "HTTP/1.1 400", "", "bad request\n"},
        {"GET / HTTP/1.1\r\nHost: {host}\r\n folded\r\n\r\n", "HTTP/1.1 400", "", "bad request\n"},
        {"GET  / HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 400", "", "bad request\n"},
        {"GET / HTTP/2.0\r\nHost: {host}\r\n\r\n", "HTTP/1.1 505", "", "http version not supported\n"},
        {"POST / HTTP/1.1\r\nHost: {host}\r\n\r\n", "HTTP/1.1 405", "Allow: GET, HEAD",
         "method not allowed\n"},
        {"nonsense\r\n\r\n", "HTTP/1.1 400", "", "bad request\n"},
    };
    for (const Case& c : cases) {
        const std::string request =
            Replace(Replace(c.request, "{host}", "127.0.0.1:{port}"), "{port}", std::to_string(port));
        const std::string out = Fetch(port, request);
        // rfind with position 0 can match at the very start alone, which makes this a prefix test.
        // "HTTP/1.1 206" therefore accepts any reason phrase behind the number.
        EXPECT_EQ(out.rfind(c.status, 0), 0u) << request << "\n" << out;
        EXPECT_NE(out.find(c.header), std::string::npos) << request << "\n" << out;
        const size_t body = out.find("\r\n\r\n");
        // This has to stop the test: without an empty line, body + 4 would wrap round to 3 and the
        // next check would compare an arbitrary part of the answer.
        ASSERT_NE(body, std::string::npos) << request;
        EXPECT_EQ(out.substr(body + 4), c.body) << request;
    }
}

// A text long enough that compression shows, with bytes that a careless
// decoder or a double encoding would change.
std::string SampleText(const std::string& kind) {
    // The name in the first line makes each file's content differ, so that an answer with another
    // file's bytes is noticed.
    std::string out = "/* " + kind + " */\n";
    // The numbers jump about (0, 919, 838 and so on), so the lines are alike enough to compress
    // well without being equal. The last line may carry the text a little past 20000 bytes.
    for (int i = 0; out.size() < 20000; ++i)
        out += "line " + std::to_string(i * 7919 % 1000) + " caf\xc3\xa9 \"quoted\" <tag> & more\r\n";
    return out;
}

TEST(FileServer, CompressesTextWhenTheClientAsks) {
    LiveServer s;
    const char* const texts[] = {"index.html", "js/lumivox.min.js", "css/lumivox.css",
                                 "data.json",  "icon.svg",          "notes.txt"};
    for (const char* name : texts)
        Write(s.root.path / name, SampleText(name));
    // The media files hold the same kind of text as the others and would shrink just as well. That
    // they go out unchanged must therefore come from their type and not from content that does not
    // compress.
    std::string wav = SampleText("a.wav"), png = SampleText("c.png");
    Write(s.root.path / "a.wav", wav);
    Write(s.root.path / "c.png", png);
    s.Start();
    // An accept of "" sends an Accept-Encoding field with no value, while null sends no such
    // field. Both must yield the plain text. Where br and gzip weigh the same, br is expected.
    struct Case {
        const char* path;
        const char* accept; // the Accept-Encoding value, or null for none
        const char* coding; // Content-Encoding expected, "" for none
    } cases[] = {
        {"/index.html", "gzip", "gzip"},
        {"/index.html", "br", "br"},
        {"/index.html", "gzip, deflate, br", "br"},
        {"/index.html", "br;q=0.5, gzip", "gzip"},
        {"/index.html", "br;q=0, gzip;q=0.1", "gzip"},
        {"/index.html", "GZIP", "gzip"},
        {"/index.html", "*", "br"},
        {"/index.html", "*;q=0", ""},
        {"/index.html", "gzip;q=0", ""},
        {"/index.html", "identity", ""},
        {"/index.html", "deflate", ""},
        {"/index.html", "gzip;q=2", ""},
        {"/index.html", "", ""},
        {"/index.html", nullptr, ""},
        {"/js/lumivox.min.js", "gzip, br", "br"},
        {"/css/lumivox.css", "gzip", "gzip"},
        {"/data.json", "br", "br"},
        {"/icon.svg", "gzip", "gzip"},
        {"/notes.txt", "br", "br"},
        // Media goes out as it is.
        {"/a.wav", "gzip, br", ""},
        {"/c.png", "gzip, br", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with " + (c.accept ? c.accept : "(no Accept-Encoding)"));
        const Response r =
            s.Get(c.path, c.accept ? std::string("Accept-Encoding: ") + c.accept + "\r\n" : "");
        ASSERT_EQ(r.status, 200);
        // The leading slash is skipped because joining a path with an absolute one discards the
        // left side: "/index.html" would name a file at the top of the disk and not the one in the
        // test folder.
        const std::string file = Read(s.root.path / (c.path + 1));
        EXPECT_EQ(r["content-encoding"], c.coding);
        // The length must be that of the coded bytes on the wire, not of the file. ReadResponse
        // cuts the body by this very field, so the decoding below is what shows that no byte is
        // missing.
        EXPECT_EQ(r["content-length"], std::to_string(r.body.size()));
        const std::string decoded = std::string(c.coding) == "gzip" ? Gunzip(r.body)
                                    : std::string(c.coding) == "br" ? Unbrotli(r.body)
                                                                    : r.body;
        EXPECT_EQ(decoded, file);
        if (*c.coding) {
            // The sample is about 20000 bytes long, so the coded body must stay below about 10000.
            // This catches a coding that is announced but stores the text without shrinking it.
            EXPECT_LT(r.body.size(), file.size() / 2);
        }
        // Caches must keep the codings apart for text; media has one form.
        const bool text = std::string(c.path).find(".wav") == std::string::npos &&
                          std::string(c.path).find(".png") == std::string::npos;
        // Text must carry the field even when this answer is not compressed, as for "identity" or
        // "gzip;q=0". A cache that stored such an answer without it could not tell that other
        // clients get another form.
        EXPECT_EQ(r["vary"], text ? "Accept-Encoding" : "");
        // The same answer for HEAD, without the body.
        const Response head =
            s.Get(c.path, c.accept ? std::string("Accept-Encoding: ") + c.accept + "\r\n" : "", "HEAD");
        EXPECT_EQ(head.status, 200);
        EXPECT_EQ(head["content-length"], r["content-length"]);
        // The tag names the coded form, so HEAD must choose the same coding as GET. A client that
        // checks its stored copy with HEAD would otherwise take it for outdated.
        EXPECT_EQ(head["etag"], r["etag"]);
        EXPECT_EQ(head.body, "");
    }
    // A compressed text goes out whole; a range of media stays a range.
    const Response ranged = s.Get("/index.html", "Accept-Encoding: gzip\r\nRange: bytes=0-9\r\n");
    // The range is dropped in favour of a complete 200, since byte positions of the file mean
    // nothing in the gzip stream. Decoding the body shows that no part was cut off.
    EXPECT_EQ(ranged.status, 200);
    EXPECT_EQ(Gunzip(ranged.body), Read(s.root.path / "index.html"));
    const Response media = s.Get("/a.wav", "Accept-Encoding: gzip, br\r\nRange: bytes=3-7\r\n");
    EXPECT_EQ(media.status, 206);
    // Both ends of a byte range are included, so 3-7 is five bytes starting at offset 3. The
    // accepted codings do not disturb the range, because media is not compressed.
    EXPECT_EQ(media.body, wav.substr(3, 5));
    EXPECT_EQ(media["content-encoding"], "");
}

TEST(FileServer, RevalidatesAndTellsHowLongToKeep) {
    LiveServer s;
    Write(s.root.path / "index.html", SampleText("page"));
    Write(s.root.path / "js" / "lumivox.min.js", SampleText("script"));
    Write(s.root.path / "css" / "lumivox.css", SampleText("style"));
    Write(s.root.path / "media" / "a.wav", "0123456789");
    s.Start();
    // The page and the media are revalidated each time; the runtime files,
    // unversioned, may be reused for a short while.
    struct Policy {
        const char* path;
        const char* cacheControl;
    } policies[] = {{"/", "no-cache"},
                    {"/index.html", "no-cache"},
                    {"/media/a.wav", "no-cache"},
                    {"/js/lumivox.min.js", "public, max-age=600"},
                    {"/css/lumivox.css", "public, max-age=600"}};
    for (const Policy& p : policies) {
        const Response r = s.Get(p.path);
        EXPECT_EQ(r.status, 200) << p.path;
        EXPECT_EQ(r["cache-control"], p.cacheControl) << p.path;
        // A tag that starts with the quote is a strong one; a weak one would start with W/.
        // If-Range, used further down, needs a strong tag to match.
        EXPECT_EQ(r["etag"].front(), '"') << p.path;
        // The date form used by HTTP has a fixed width: "Tue, 14 Nov 2023 22:13:20 GMT" is 29
        // characters. The cases below count on this when they replace the day, hour or minute by
        // position.
        EXPECT_EQ(r["last-modified"].size(), 29u) << p.path << ": " << r["last-modified"];
    }

    // Three forms of one file, each fetched for its tag. They must differ, or a client could be
    // told that its stored gzip body is still good as an answer in another coding.
    const Response plain = s.Get("/index.html"), gz = s.Get("/index.html", "Accept-Encoding: gzip\r\n"),
                   br = s.Get("/index.html", "Accept-Encoding: br\r\n");
    const std::string tag = plain["etag"], gzTag = gz["etag"], brTag = br["etag"],
                      date = plain["last-modified"];
    EXPECT_NE(tag, gzTag);
    EXPECT_NE(gzTag, brTag);
    EXPECT_EQ(s.Get("/index.html")["etag"], tag) << "stable while the file is";
    // The broken dates are made from the real one: offset 5 holds the day, 17 the hour and 20 the
    // minute, replaced by 32, 99 and 61. A date that cannot be read is ignored and the whole page
    // is sent.
    struct Case {
        std::string fields;
        int status;
    } cases[] = {
        {"If-None-Match: " + tag + "\r\n", 304},
        {"If-None-Match: \"other\", " + tag + "\r\n", 304},
        {"If-None-Match: W/" + tag + "\r\n", 304},
        {"If-None-Match: *\r\n", 304},
        {"If-None-Match: \"other\"\r\n", 200},
        {"If-None-Match: " + gzTag + "\r\n",
         200}, // a stored gzip body is no answer for a client without gzip
        {"Accept-Encoding: gzip\r\nIf-None-Match: " + gzTag + "\r\n", 304},
        {"Accept-Encoding: br\r\nIf-None-Match: " + brTag + "\r\n", 304},
        {"Accept-Encoding: br\r\nIf-None-Match: " + gzTag + "\r\n", 200},
        {"If-Modified-Since: " + date + "\r\n", 304},
        {"If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n", 200},
        // A date later than the server's clock is no date the client was
        // given (RFC 9110 13.1.3), and fields out of range are no date at all.
        {"If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT\r\n", 200},
        {"If-Modified-Since: " + date.substr(0, 17) + "99" + date.substr(19) + "\r\n", 200},
        {"If-Modified-Since: " + date.substr(0, 5) + "32" + date.substr(7) + "\r\n", 200},
        {"If-Modified-Since: " + date.substr(0, 20) + "61" + date.substr(22) + "\r\n", 200},
        {"If-Modified-Since: Thu, 31 Feb 2000 00:00:00 GMT\r\n", 200},
        {"If-Modified-Since: yesterday\r\n", 200},
        // If-None-Match decides alone when both are sent.
        {"If-None-Match: \"other\"\r\nIf-Modified-Since: " + date + "\r\n", 200},
    };
    // Each case is a request for the same unchanged page, so the condition in fields is all that
    // decides between 304 and 200.
    for (const Case& c : cases) {
        const Response r = s.Get("/index.html", c.fields);
        EXPECT_EQ(r.status, c.status) << c.fields;
        if (c.status == 304) {
            EXPECT_EQ(r.body, "") << c.fields;
            // A 304 must repeat the tag and the cache rule, because the client refreshes its
            // stored copy from these fields.
            EXPECT_FALSE(r["etag"].empty()) << c.fields;
            EXPECT_EQ(r["cache-control"], "no-cache") << c.fields;
        } else {
            EXPECT_FALSE(r.body.empty()) << c.fields;
        }
    }

    // If-Range: the range only while the file is the one the client has.
    const Response media = s.Get("/media/a.wav");
    // A matching tag lets the range through: bytes 2 and 3 of 0123456789 are "23". A stale tag
    // brings the whole file, so that a client never joins pieces of two versions. The date from
    // Last-Modified works in place of the tag.
    EXPECT_EQ(s.Get("/media/a.wav", "Range: bytes=2-3\r\nIf-Range: " + media["etag"] + "\r\n").body, "23");
    EXPECT_EQ(s.Get("/media/a.wav", "Range: bytes=2-3\r\nIf-Range: \"stale\"\r\n").body, "0123456789");
    EXPECT_EQ(s.Get("/media/a.wav", "Range: bytes=2-3\r\nIf-Range: " + media["last-modified"] + "\r\n").body,
              "23");

    // A changed file has a new tag, and the old one no longer matches.
    Write(s.root.path / "index.html", SampleText("page, published again"));
    // The page has just been rewritten under the same name while the server runs, so this fails if
    // the server keeps the file's old state. The tag from before no longer matches and the new
    // page is sent.
    const Response again = s.Get("/index.html", "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(again.status, 200);
    EXPECT_NE(again["etag"], tag);
    // A gzip form of the old page was requested earlier in this test. A compressed copy kept from
    // then must not be used for the new content.
    EXPECT_EQ(Gunzip(s.Get("/index.html", "Accept-Encoding: gzip\r\n").body),
              SampleText("page, published again"))
        << "the compressed copy follows the file";
}

// Whether the server has answered on fd within ms (without reading it).
bool AnswersWithin(int fd, int ms) {
    // A closed or reset connection also makes poll return, so true means an answer or the end of
    // the connection. Callers that care which of them it was read the socket afterwards. The bytes
    // stay in the socket for that.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

std::string Request(const LiveServer& s, const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: " + s.Host() + "\r\n\r\n";
}

TEST(FileServer, ClientsBeyondTheCapWaitTheirTurn) {
    LiveServer s;
    Write(s.root.path / "index.html", "hi");
    ServerLimits limits;
    limits.maxConnections = 2;
    s.Start(limits);
    // These two send nothing, so each is a client whose first request is still awaited and not one
    // idling between requests. Idle ones would be closed to make room, as
    // IdleConnectionsMakeRoomAtTheCap shows.
    const int idle1 = Connect(s.Port()), idle2 = Connect(s.Port());
    ASSERT_GE(idle1, 0);
    ASSERT_GE(idle2, 0);
    // Connecting succeeds before the server accepts. Without this wait the third client could be
    // taken before one of the first two, and the test would say nothing about the cap.
    ASSERT_TRUE(WaitFor([&] { return s.server->OpenConnections() == 2; }))
        << s.server->OpenConnections() << " accepted";
    const int waiting = Connect(s.Port()); // the listen queue takes it
    ASSERT_GE(waiting, 0);
    const std::string get = Request(s, "/");
    ::send(waiting, get.data(), get.size(), MSG_NOSIGNAL);
    // That nothing comes is the point: a fixed wait, since no state says "not yet".
    EXPECT_FALSE(AnswersWithin(waiting, 400)) << "served beyond the cap of two";
    ::close(idle1);
    EXPECT_EQ(Parse(ReadResponse(waiting)).body, "hi") << "served once a slot is free";
    ::close(waiting);
    ::close(idle2);
}

TEST(FileServer, ClientsThatStopReadingOrTrickleAreDropped) {
    LiveServer s;
    // 16 MiB, far more than the kernel's buffers between server and client should take up once the
    // client's receive buffer is small. The server is then bound to get stuck in the middle of
    // sending.
    const std::string big(16 << 20, 'x');
    Write(s.root.path / "big.wav", big);
    ServerLimits limits;
    limits.sendTimeout = std::chrono::milliseconds(300);
    limits.requestTimeout = std::chrono::milliseconds(300);
    s.Start(limits);
    // A small receive window, so that the socket buffers cannot hold the file.
    const int slow = Connect(s.Port(), 4096);
    ASSERT_GE(slow, 0);
    const std::string get = Request(s, "/big.wav");
    ::send(slow, get.data(), get.size(), MSG_NOSIGNAL);
    // Read nothing until the server has given the connection up.
    ASSERT_TRUE(WaitFor([&] { return s.server->OpenConnections() == 1; })) << "never accepted";
    ASSERT_TRUE(WaitFor([&] { return s.server->OpenConnections() == 0; })) << "never dropped";
    bool timedOut = true;
    const std::string got = ReadAll(slow, 5000, &timedOut);
    // Distinguishes the two ways in which ReadAll can end with an incomplete file: the server must
    // have ended the connection, not merely stopped sending.
    EXPECT_FALSE(timedOut) << "the server closed the connection";
    EXPECT_EQ(got.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_LT(got.size(), big.size()) << "the server gave up on a client that did not read";
    ::close(slow);

    // A head that never ends, a byte at a time, is answered 408 once its time is up.
    const int trickle = Connect(s.Port());
    ASSERT_GE(trickle, 0);
    bool answered = false;
    // A byte comes at least about every 50 ms, well within the 300 ms limit, so a timer that
    // restarted with each byte would never fire. The limit must run over the whole head. Forty
    // rounds give it about two seconds.
    for (int i = 0; i < 40 && !answered; ++i) {
        ::send(trickle, "X", 1, MSG_NOSIGNAL);
        // Doubles as the pause between two bytes, and ends early when the answer arrives.
        answered = AnswersWithin(trickle, 50);
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(ReadAll(trickle, 2000).rfind("HTTP/1.1 408", 0), 0u);
    ::close(trickle);
    // Nothing at all: closed without an answer.
    const int silent = Connect(s.Port());
    // ReadAll returns an empty string both for a silent server and for a closed connection.
    // timedOut on the next line tells them apart, and 3000 ms leaves ample room behind the limit
    // of 300.
    EXPECT_EQ(ReadAll(silent, 3000, &timedOut), "");
    EXPECT_FALSE(timedOut);
    ::close(silent);
}

// A server whose first thread cannot start, as when the process is out of
// threads; or none of them, when all is set.
class ThreadlessServer : public StaticServer {
  public:
    using StaticServer::StaticServer;
    // Atomic because Run calls StartThread on a thread of its own in the first half of the test,
    // while the test reads the counts.
    std::atomic<int> refused{0}, started{0};
    // Not atomic, so it has to be set before Run is called.
    bool all = false;

  protected:
    void StartThread(std::function<void()> work) override {
        // With all unset, the first call finds refused at 0 and fails, and every later one goes
        // through. With all set, no call succeeds. The exception is of the kind std::thread throws
        // when the system has no thread to give.
        if (refused == 0 || all) {
            ++refused;
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++started;
        StaticServer::StartThread(std::move(work));
    }
};

TEST(FileServer, ALoopWithoutAThreadLeavesTheServingToTheOthers) {
    const TempFolder root{"lvx-serve"};
    Write(root.path / "index.html", "hi");
    ThreadlessServer server(root.path.string());
    std::atomic<bool> stop{false};
    // An exception leaving Run on this thread would end the whole process, so the first half also
    // shows that one failed thread is not passed on as an error.
    std::thread t([&] { server.Run(stop); });
    const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n\r\n";
    // Enough connections to go round every loop twice: none lands on the one that did not start.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Parse(Fetch(server.Port(), get)).body, "hi") << "connection " << i;
    // Proves that a start really was refused; otherwise forty good answers would say nothing about
    // a missing loop.
    EXPECT_EQ(server.refused.load(), 1);
    // Run does not return until the flag is set, and the thread must be joined before server,
    // which it uses, is destroyed.
    stop = true;
    t.join();

    ThreadlessServer none(root.path.string());
    none.all = true;
    std::atomic<bool> never{false};
    // The flag stays false, so Run cannot leave because it was told to stop. With no loop at all
    // it must give up with a HostError in place of the std::system_error thrown by StartThread,
    // and do so on the calling thread.
    EXPECT_THROW(none.Run(never), HostError);
    EXPECT_GE(none.refused.load(), 1);
    EXPECT_EQ(none.started.load(), 0);
}

double CpuSeconds() {
    // The figures cover user and system time of all threads in the process. A server thread that
    // spins therefore shows up even while the test's own thread sleeps.
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(FileServer, OutOfFileHandlesDropsTheClientWithoutSpinning) {
    LiveServer s;
    Write(s.root.path / "index.html", "hi");
    s.Start();
    // The server makes its loops (an epoll and a thread each) once it runs:
    // it must have them before the descriptors run out.
    ASSERT_EQ(s.Get("/").body, "hi");
    // The client's socket is made while descriptors are still to be had. Connecting it later needs
    // no further one, so the shortage strikes the server's accept.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    // Use up every descriptor the process may open, below a lowered limit.
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    // A limit of at most 4096 keeps the number of copies made below small. The soft limit alone is
    // lowered; the hard one stays, which allows the old value to be set again without special
    // rights.
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> hog;
    // Each dup takes the lowest free descriptor until none is left. The copies all refer to the
    // client's socket, so filling the table opens nothing else.
    for (int fd; (fd = ::dup(client)) >= 0;)
        hog.push_back(fd);
    // Confirms that the loop ended at the limit of this process and not for another reason, such
    // as a full table of the whole system.
    ASSERT_EQ(errno, EMFILE);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(s.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes this handshake from the listen queue although the server has no
    // descriptor to accept with. Left there, the client would wait without an answer and keep
    // waking the accept loop.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string get = Request(s, "/");
    ::send(client, get.data(), get.size(), MSG_NOSIGNAL);
    bool timedOut = true;
    ReadAll(client, 3000, &timedOut);
    // What was read does not matter, just how it ended: with a timeout the client would still be
    // waiting in the queue.
    EXPECT_FALSE(timedOut) << "the client is dropped, not left in the queue";
    const double before = CpuSeconds();
    // Nothing is to happen in this half second: the CPU it takes shows a spinning loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A single thread that spins would use about 0.5 s of processor time in this half second. The
    // bound of 0.25 lies well below that and well above what an idle server needs.
    EXPECT_LT(CpuSeconds() - before, 0.25) << "the accept loop spins";
    // The connection does not end until every copy of the socket is closed, so the copies go as
    // well as the original. This also gives the server descriptors again for the last request.
    for (int fd : hog)
        ::close(fd);
    ::close(client);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(Parse(Fetch(s.Port(), get)).body, "hi") << "served again once handles are back";
}

TEST(FileServer, StoppingEndsOpenConnections) {
    LiveServer s;
    s.Start();
    const int idle = Connect(s.Port());
    // Makes sure that the server holds the connection when it is told to stop. One still in the
    // listen queue would not be ended by the server's own shutdown.
    ASSERT_TRUE(WaitFor([&] { return s.server->OpenConnections() == 1; })) << "never accepted";
    const auto start = std::chrono::steady_clock::now();
    s.stop = true;
    s.thread.join();
    // The client neither sends nor closes anything, so a Run that waited for its connections to
    // finish by themselves would be held up by it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ::close(idle);
}

TEST(FileServer, AConnectionCarriesRequestsUntilEitherSideEndsIt) {
    LiveServer s;
    Write(s.root.path / "index.html", "hi");
    Write(s.root.path / "a.wav", "0123456789");
    s.Start();
    const std::string host = "Host: " + s.Host() + "\r\n";
    // Each case is sent in one piece and its answers are read in order. connection is "" where the
    // answer must not carry the field: staying open is the rule in HTTP/1.1 and needs no word,
    // while a 1.0 client that asked for it is told "keep-alive".
    struct Case {
        std::string requests;            // sent in one write: a pipeline when there are several
        std::vector<std::string> bodies; // "(head)": the answer to a HEAD
        std::string connection;          // the Connection field of the last answer
        bool closes;                     // whether the server ends the connection after the last answer
    } cases[] = {
        {"GET / HTTP/1.1\r\n" + host + "\r\n", {"hi"}, "", false},
        {"GET / HTTP/1.1\r\n" + host + "\r\nGET /a.wav HTTP/1.1\r\n" + host + "Range: bytes=2-4\r\n\r\n" +
             "HEAD /a.wav HTTP/1.1\r\n" + host + "\r\nGET /missing HTTP/1.1\r\n" + host + "\r\n",
         {"hi", "234", "(head)", "not found\n"},
         "",
         false},
        // An empty line between requests, as some clients send after a body.
        {"GET / HTTP/1.1\r\n" + host + "\r\n\r\nGET / HTTP/1.1\r\n" + host + "\r\n", {"hi", "hi"}, "", false},
        {"GET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", {"hi"}, "close", true},
        {"GET / HTTP/1.1\r\n" + host + "Connection: Keep-Alive, CLOSE\r\n\r\n", {"hi"}, "close", true},
        {"GET / HTTP/1.0\r\n\r\n", {"hi"}, "close", true},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET / HTTP/1.0\r\n\r\n",
         {"hi", "hi"},
         "close",
         true},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", {"hi"}, "keep-alive", false},
        // A body is not read: its bytes must not be taken for the next request.
        {"POST / HTTP/1.1\r\n" + host + "Content-Length: 31\r\n\r\nGET /a.wav HTTP/1.1\r\nHost: x\r\n\r\n",
         {"method not allowed\n"},
         "close",
         true},
        {"GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", {"hi"}, "close", true},
        {"GET / HTTP/1.1\r\n" + host + "\r\nnonsense\r\n\r\nGET / HTTP/1.1\r\n" + host + "\r\n",
         {"hi", "bad request\n"},
         "close",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requests);
        const int fd = Connect(s.Port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, c.requests.data(), c.requests.size(), MSG_NOSIGNAL), ssize_t(c.requests.size()));
        // carry lives across all the answers of a case, because one recv may bring several.
        // Anything left in it at the end is an answer nobody asked for.
        std::string carry, last;
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            // The answer to HEAD announces 10 bytes that must not follow. If the server did send
            // them, they would stand at the front of the next answer, which would then fail to
            // parse.
            const bool head = c.bodies[i] == "(head)";
            last = ReadResponse(fd, head, carry);
            // Lets through successes and errors but no interim answer or redirect. It also fails
            // on an empty or broken answer, whose status is 0.
            EXPECT_EQ(Parse(last).status / 100 == 2 || Parse(last).status >= 400, true) << last;
            EXPECT_EQ(Parse(last).body, head ? "" : c.bodies[i]) << "answer " << i;
        }
        EXPECT_EQ(Parse(last)["connection"], c.connection);
        bool timedOut = false;
        // Where the connection stays open, nothing is to come: 300 ms of silence shows it.
        const std::string rest = carry + ReadAll(fd, c.closes ? 3000 : 300, &timedOut);
        EXPECT_EQ(rest, "") << "nothing after the answers asked for";
        // A timeout means that the connection was still open after the silence, so it must happen
        // exactly where the case says that the server does not close.
        EXPECT_EQ(timedOut, !c.closes);
        if (!c.closes) {
            // Still open: another request on the same connection is served.
            const std::string again = Request(s, "/");
            ::send(fd, again.data(), again.size(), MSG_NOSIGNAL);
            EXPECT_EQ(Parse(ReadResponse(fd)).body, "hi");
        }
        ::close(fd);
    }
}

TEST(FileServer, ABigAnswerBeforeARefusedRequestArrivesWhole) {
    LiveServer s;
    std::string big(1 << 20, '\0');
    // The bytes depend on their position, so a block that is missing, doubled or moved changes the
    // comparison. A file of equal bytes would hide that.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 2654435761u >> 13);
    Write(s.root.path / "big.wav", big);
    s.Start();
    // The second request is refused and ends the connection while unread
    // input waits: closing then would reset the first answer on its way.
    const std::string pipeline = Request(s, "/big.wav") + "POST / HTTP/1.1\r\nHost: " + s.Host() +
                                 "\r\nContent-Length: 100000\r\n\r\n" + std::string(60000, 'x');
    // Whether a reset overtakes the first answer depends on timing, hence several attempts. The
    // second request announces 100000 bytes and sends 60000, so a server that waited for the rest
    // of the body would let the read below time out.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = Connect(s.Port());
        ASSERT_GE(fd, 0);
        ::send(fd, pipeline.data(), pipeline.size(), MSG_NOSIGNAL);
        bool timedOut = true;
        // An orderly close leaves errno as it was, so a value from an earlier call could be
        // mistaken for a reset without this.
        errno = 0;
        const std::string got = ReadAll(fd, 5000, &timedOut);
        EXPECT_NE(errno, ECONNRESET) << "attempt " << attempt;
        EXPECT_FALSE(timedOut);
        // Both answers are already in got, so ReadResponse takes the first from carry without
        // reading the socket, and what remains in carry is the second.
        std::string carry = got;
        const Response first = Parse(ReadResponse(fd, false, carry));
        EXPECT_EQ(first.status, 200);
        // Compared as a bool, so that a failure prints the number of bytes received and not a
        // megabyte of data.
        EXPECT_TRUE(first.body == big) << "attempt " << attempt << ": " << first.body.size() << " bytes";
        EXPECT_EQ(Parse(carry).status, 405);
        ::close(fd);
    }
}

TEST(FileServer, HeadsOverTheLimitAreRefused) {
    LiveServer s;
    Write(s.root.path / "index.html", "hi");
    s.Start();
    // The limit applies to the head as a whole. A value of 15000 bytes plus the other lines stays
    // below 16384, while a value of 16384 exceeds it by itself. The largest case also shows that
    // the 431 reaches a client that has sent far more than the limit.
    struct Case {
        size_t padding; // bytes of an extra field's value
        int status;
    } cases[] = {{100, 200}, {15000, 200}, {16384, 431}, {20000, 431}, {60000, 431}};
    for (const Case& c : cases) {
        const std::string head =
            "GET / HTTP/1.1\r\nHost: " + s.Host() + "\r\nX-Pad: " + std::string(c.padding, 'p') + "\r\n\r\n";
        EXPECT_EQ(Parse(Fetch(s.Port(), head)).status, c.status) << head.size() << " bytes";
    }
}

// Whether the server ended the connection within ms: reads (and drops)
// what comes until then.
bool ClosedWithin(int fd, int ms) {
    // A fixed end for the whole call, unlike ReadAll, whose limit starts anew with each piece. A
    // server that keeps sending cannot prolong it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[65536];
    while (std::chrono::steady_clock::now() < until) {
        // Waits in slices of 50 ms, so the end time is looked at again even when nothing arrives
        // and recv is never entered without something to read.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // An orderly close gives 0 and a reset -1. Either way the connection is over, so both
        // count.
        if (::recv(fd, buf, sizeof buf, 0) <= 0)
            return true;
    }
    return false;
}

TEST(FileServer, IdleConnectionsMakeRoomAtTheCap) {
    LiveServer s;
    Write(s.root.path / "index.html", "hi");
    ServerLimits limits;
    limits.maxConnections = 2;
    // A minute is far longer than the test takes, so a connection that is closed here was closed
    // to make room and not because its idle time ran out.
    limits.idleTimeout = std::chrono::milliseconds(60000);
    s.Start(limits);
    int kept[2];
    // Each connection is served twice before it is left alone. It is then known to be persistent
    // and between two requests, which is the state that may be ended for a newcomer.
    for (int& fd : kept) {
        fd = Connect(s.Port());
        ASSERT_GE(fd, 0);
        const std::string get = Request(s, "/");
        ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
        EXPECT_EQ(Parse(ReadResponse(fd)).body, "hi");
        ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
        EXPECT_EQ(Parse(ReadResponse(fd)).body, "hi") << "the connection carries a second request";
    }
    // Both slots are held by idle persistent connections: a new visitor is let in.
    EXPECT_EQ(Parse(Fetch(s.Port(), Request(s, "/"))).body, "hi");
    // Which of the two has to go is left open. If the first is still there, its check takes the
    // full three seconds before the second is tried.
    EXPECT_TRUE(ClosedWithin(kept[0], 3000) || ClosedWithin(kept[1], 3000));
    for (int fd : kept)
        ::close(fd);
}

TEST(FileServer, IdleConnectionsEndAfterTheirTimeout) {
    LiveServer s;
    Write(s.root.path / "index.html", "hi");
    ServerLimits limits;
    // The connection is used once and then left alone, so the 200 ms run from a finished answer
    // and not from an unfinished request.
    limits.idleTimeout = std::chrono::milliseconds(200);
    s.Start(limits);
    const int fd = Connect(s.Port());
    const std::string get = Request(s, "/");
    ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
    EXPECT_EQ(Parse(ReadResponse(fd)).body, "hi");
    EXPECT_TRUE(ClosedWithin(fd, 3000));
    ::close(fd);
}

TEST(FileServer, ReadersThatStallOrTrickleGiveTheirSlotsUp) {
    LiveServer s;
    const std::string big(16 << 20, 'x');
    Write(s.root.path / "big.wav", big);
    Write(s.root.path / "index.html", "hi");
    ServerLimits limits;
    limits.maxConnections = 2;
    // Both time limits for slow readers are set to a minute. ReadResponse gives up after five
    // seconds of silence, so a visitor served within that time got its slot by another rule.
    limits.sendTimeout = std::chrono::milliseconds(60000);
    limits.rateWindow = std::chrono::milliseconds(60000);
    s.Start(limits);
    // Two readers that take nothing hold both slots; a third client is
    // served long before the send timeout frees one.
    int stalled[2];
    // No descriptor is read from after its request is sent, so the 16 MiB answer fills the small
    // window and the connection stays in the middle of sending.
    for (int& fd : stalled) {
        fd = Connect(s.Port(), 4096);
        ASSERT_GE(fd, 0);
        const std::string get = Request(s, "/big.wav");
        ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
    }
    // Without this the visitor might be accepted ahead of a stalled reader and find a free slot,
    // which would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return s.server->OpenConnections() == 2; })) << "the readers hold the slots";
    const int visitor = Connect(s.Port());
    const std::string get = Request(s, "/");
    ::send(visitor, get.data(), get.size(), MSG_NOSIGNAL);
    EXPECT_EQ(Parse(ReadResponse(visitor)).body, "hi");
    ::close(visitor);
    for (int fd : stalled)
        ::close(fd);
}

TEST(FileServer, AResponseBelowTheMinimumRateIsDropped) {
    LiveServer s;
    const std::string big(16 << 20, 'x');
    Write(s.root.path / "big.wav", big);
    ServerLimits limits;
    limits.sendTimeout = std::chrono::milliseconds(60000);
    // The reader takes at most 1024 bytes every 10 ms, about 100 KB a second, against a minimum of
    // 4194304. A send timeout of a minute leaves this rule as the one that can end the connection
    // during the test.
    limits.minSendRate = 4 << 20;
    limits.rateWindow = std::chrono::milliseconds(300);
    s.Start(limits);
    // Bytes keep moving, so the send timeout never comes; a kilobyte every
    // ten milliseconds is far below the rate.
    const int fd = Connect(s.Port(), 4096);
    const std::string get = Request(s, "/big.wav");
    ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
    bool closed = false;
    size_t got = 0;
    char buf[1024];
    // A thousand rounds take ten seconds or more and read at most 1024000 bytes, a small part of
    // the 16 MiB. If the connection ends within them, it cannot be because the file was finished.
    for (int i = 0; i < 1000 && !closed; ++i) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        closed = n <= 0;
        got += n > 0 ? size_t(n) : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the reader's own pace
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(got, big.size());
    ::close(fd);
}

// A server whose compression waits until the test lets it go, and counts.
class HeldCompressionServer : public StaticServer {
  public:
    using StaticServer::StaticServer;
    // Counts the compressions begun, including those still held back. It is atomic because server
    // threads raise it while the test polls it.
    std::atomic<int> compressions{0};
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m and never set back: once released, later compressions pass straight through.
    bool released = false;
    using StaticServer::CompressionWaiters;
    // The flag changes under the mutex, so a thread that has just found it false cannot miss the
    // wake-up. All are woken, since several may be waiting. Calling it a second time does no harm.
    void Release() {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }

  protected:
    // The count goes up before the wait, which is how a test learns that a compression has begun
    // while it is still held. The lock is kept during the base call, so after the release the
    // compressions run one after another.
    std::string Compress(const std::string& text, ContentCoding coding) override {
        ++compressions;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return released; });
        return StaticServer::Compress(text, coding);
    }
};

struct HeldServer {
    const TempFolder root{"lvx-serve"};
    std::unique_ptr<HeldCompressionServer> server;
    std::atomic<bool> stop{false};
    std::thread thread;
    void Start() {
        server = std::make_unique<HeldCompressionServer>(root.path.string());
        thread = std::thread([this] { server->Run(stop); });
    }
    // Release must come before the join: a server thread held in Compress cannot finish, and Run
    // could not end. A test that stops at a failed ASSERT relies on this too. The pointer is null
    // if Start was never called.
    ~HeldServer() {
        if (server)
            server->Release();
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    // Sends the request and returns at once, leaving the answer to the caller, who must also close
    // the descriptor. Waiting here would never end while compression is held. Every request asks
    // for br, so each text would normally be compressed.
    int Send(const std::string& path) {
        const int fd = Connect(server->Port());
        const std::string get = "GET " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->Port()) +
                                "\r\nAccept-Encoding: br\r\n\r\n";
        ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
        return fd;
    }
};

TEST(FileServer, ATextIsCompressedOnceForAllWhoAskTogether) {
    HeldServer s;
    Write(s.root.path / "notes.txt", SampleText("notes"));
    s.Start();
    std::vector<int> clients;
    for (int i = 0; i < 16; ++i)
        clients.push_back(s.Send("/notes.txt"));
    // Of the 16 clients one does the compressing and the other 15 wait for its result. Releasing
    // before all of them have arrived would let late ones find a finished copy, and the test would
    // not show that waiting requests share the work.
    ASSERT_TRUE(WaitFor([&] { return s.server->CompressionWaiters() == 15; }))
        << s.server->CompressionWaiters() << " wait";
    s.server->Release();
    for (int fd : clients) {
        const Response r = Parse(ReadResponse(fd));
        EXPECT_EQ(r["content-encoding"], "br");
        EXPECT_EQ(Unbrotli(r.body), SampleText("notes"));
        ::close(fd);
    }
    // Checked after all the answers are in, so a second compression started by any of them would
    // have been counted.
    EXPECT_EQ(s.server->compressions.load(), 1);
}

TEST(FileServer, TextGoesOutAsItIsWhileCompressionIsBusy) {
    HeldServer s;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        Write(s.root.path / name, SampleText(name));
    s.Start();
    const int a = s.Send("/a.txt"), b = s.Send("/b.txt");
    // Both compressions must have begun before the third request is sent. Otherwise c.txt could be
    // one of the two being compressed and its answer would never come.
    ASSERT_TRUE(WaitFor([&] { return s.server->compressions == 2; }));
    // Two texts are being compressed: the third is not queued behind them.
    const int c = s.Send("/c.txt");
    // The answer arrives before Release is called, so it cannot have waited for the others. It
    // comes in plain form although the client asked for br.
    const Response plain = Parse(ReadResponse(c));
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain["content-encoding"], "");
    EXPECT_EQ(plain.body, SampleText("c.txt"));
    s.server->Release();
    EXPECT_EQ(Unbrotli(Parse(ReadResponse(a)).body), SampleText("a.txt"));
    EXPECT_EQ(Unbrotli(Parse(ReadResponse(b)).body), SampleText("b.txt"));
    // Still two: the plain answer did not start a compression of c.txt afterwards either.
    EXPECT_EQ(s.server->compressions.load(), 2);
    for (int fd : {a, b, c})
        ::close(fd);
}

TEST(HttpParsing, RequestHeads) {
    struct Case {
        std::string head;
        int status; // 0: parsed
        std::string method, target, authority;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", 0, "GET", "/", "127.0.0.1:8080"},
        {"GET /a?b=c HTTP/1.1\nHost: x\n\n", 0, "GET", "/a?b=c", "x"},
        {"HEAD /a HTTP/1.0\r\n\r\n", 0, "HEAD", "/a", ""},
        {"GET http://localhost:80 HTTP/1.1\r\nHost: other\r\n\r\n", 0, "GET", "/", "localhost:80"},
        {"GET HTTP://[::1]:9/x?y HTTP/1.1\r\nHost: h\r\n\r\n", 0, "GET", "/x?y", "[::1]:9"},
        {"GET http://a?q HTTP/1.1\r\nHost: h\r\n\r\n", 0, "GET", "/?q", "a"},
        {"GET / HTTP/1.1\r\nHost:   spaced  \r\n\r\n", 0, "GET", "/", "spaced"},
        {"GET / HTTP/1.1\r\nHost:\r\n\r\n", 0, "GET", "/", ""},
        {"FOO / HTTP/1.1\r\nHost: h\r\n\r\n", 0, "FOO", "/", "h"},
        {"GET / HTTP/1.1\r\nHost: h\r\n", 400, "", "", ""}, // no empty line
        {"GET / HTTP/1.1\r\n\r\n", 400, "", "", ""},        // no Host on 1.1
        {"GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: a b\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: a/b\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: a:8x\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: [::1\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost : h\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: h\r\n continued\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: h\rX: y\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: h\r\nX: a\x01b\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: h\r\nNoColon\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1\r\nHost: h\r\n: empty name\r\n\r\n", 400, "", "", ""},
        {"GET /\x7f HTTP/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.1 \r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET / HTTP/1.12\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET / http/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET /\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"G(T / HTTP/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET x HTTP/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET ftp://h/ HTTP/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET http://user@h/ HTTP/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"GET http:/// HTTP/1.1\r\nHost: h\r\n\r\n", 400, "", "", ""},
        {"\r\n", 400, "", "", ""},
        {"", 400, "", "", ""},
        {"GET / HTTP/2.0\r\nHost: h\r\n\r\n", 505, "", "", ""},
        {"GET / HTTP/0.9\r\n\r\n", 505, "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh request for every case, so nothing left from an earlier head can make a
        // comparison succeed.
        HttpRequest r;
        EXPECT_EQ(ParseHttpRequest(c.head, r), c.status) << c.head;
        if (c.status == 0) {
            EXPECT_EQ(r.method, c.method) << c.head;
            EXPECT_EQ(r.target, c.target) << c.head;
            EXPECT_EQ(r.authority, c.authority) << c.head;
        }
    }
    std::string many = "GET / HTTP/1.1\r\nHost: h\r\n";
    // Two hundred fields of at most 10 bytes each come to about 2000 bytes, far below the size
    // limit for a head. The 431 therefore comes from the number of fields.
    for (int i = 0; i < 200; ++i)
        many += "X-" + std::to_string(i) + ": v\r\n";
    HttpRequest r;
    EXPECT_EQ(ParseHttpRequest(many + "\r\n", r), 431);
    ASSERT_EQ(ParseHttpRequest("GET / HTTP/1.1\r\nHost: h\r\nRANGE: bytes=1-2\r\nX: 1\r\nx: 2\r\n\r\n", r),
              0);
    ASSERT_NE(r.Field("range"), nullptr);
    EXPECT_EQ(*r.Field("range"), "bytes=1-2");
    // Field gives null both for an absent name and for a repeated one, and Count tells them apart.
    // This is why a request with two Range fields is answered with the whole file: neither value
    // is picked.
    EXPECT_EQ(r.Field("x"), nullptr) << "a repeated field has no single value";
    EXPECT_EQ(r.Count("x"), 2u);
}

// What a connection's input yields, fed in pieces of every size: the same
// steps whether a head comes at once or a byte at a time.
TEST(HttpParsing, ConnectionInputAsRequests) {
    const std::string get = "GET /a HTTP/1.1\r\nHost: h\r\n\r\n";
    // The start of a head whose last value the cases fill up to a chosen size. With 4 bytes for
    // the ending, one head comes to exactly 16384 bytes and is accepted; one more x makes 16385,
    // which gives 431.
    const std::string big = "GET / HTTP/1.1\r\nHost: h\r\nX: ";
    struct Case {
        // For a good request followed by "BAD" the steps are "R/a+ E400". After a step marked "-"
        // or an error nothing more is recorded, even though input follows: the stream has ended
        // and takes no further requests from it.
        std::string input;
        std::string steps; // per step: "R/target+" (kept) or "R/target-" (last), "E431", "." for more input
    } cases[] = {
        {"", "."},
        {get, "R/a+ ."},
        {get.substr(0, 20), "."},
        {get + get + "GET /b HTTP/1.1\r\nHost: h\r\n\r\n", "R/a+ R/a+ R/b+ ."},
        {get + "GET /b HTTP/1.1\r\nHo", "R/a+ ."},
        {"\r\n\r\n" + get, "R/a+ ."},
        {"GET /a HTTP/1.1\nHost: h\n\nGET /b HTTP/1.0\n\n" + get, "R/a+ R/b-"},
        {"GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" + get, "R/a+ R/a+ ."},
        {"GET /a HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n" + get, "R/a-"},
        {"GET /a HTTP/1.1\r\nHost: h\r\nConnection: upgrade, Close\r\n\r\n", "R/a-"},
        {"GET /a HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n" + get, "R/a+ R/a+ ."},
        {"GET /a HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nGET " + get, "R/a-"},
        {"GET /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n", "R/a-"},
        {get + "BAD\r\n\r\n" + get, "R/a+ E400"},
        {"GET / HTTP/2.0\r\n\r\n", "E505"},
        {"GET / HTTP/1.1\r\nHost: h\r\nHost: h\r\n\r\n", "E400"},
        // The limit counts the whole head; a head that has not ended by then is refused as well.
        {big + std::string(16384 - big.size() - 4, 'x') + "\r\n\r\n", "R/+ ."},
        {big + std::string(16384 - big.size() - 3, 'x') + "\r\n\r\n", "E431"},
        {big + std::string(20000, 'x') + "\r\n\r\n", "E431"},
        {big + std::string(20000, 'x'), "E431"},
        {std::string(20000, '\n'), "E431"},
    };
    for (const Case& c : cases) {
        // One byte at a time splits every line end, 7 bytes cut at odd places and 4096 resembles a
        // network read. The last size hands over everything at once and, through the added 1, is
        // not zero for empty input.
        for (size_t piece : {size_t(1), size_t(7), size_t(4096), c.input.size() + 1}) {
            RequestStream stream;
            std::string steps;
            size_t fed = 0;
            // Stops the test from hanging if Next kept returning steps without getting anywhere.
            // The longest input has little more than 20000 bytes, so even single bytes stay far
            // below this number of rounds.
            for (int guard = 0; guard < 100000; ++guard) {
                const RequestStream::Step step = stream.Next();
                // Input is supplied only when the stream asks for it, so all requests in one piece
                // must come out before the next piece goes in. A point marks that the stream wants
                // more when the input is used up.
                if (step.kind == RequestStream::Step::NeedInput) {
                    if (fed >= c.input.size()) {
                        steps += ".";
                        break;
                    }
                    // substr shortens the last piece by itself when fewer bytes remain. fed may
                    // then pass the end, which the comparison above allows for.
                    stream.Append(std::string_view(c.input).substr(fed, piece));
                    fed += piece;
                    continue;
                }
                if (step.kind == RequestStream::Step::Ended) {
                    steps.pop_back(); // the space before it
                    break;
                }
                steps += step.kind == RequestStream::Step::Refuse
                             ? "E" + std::to_string(step.status)
                             : "R" + step.request.target + (step.keepAlive ? "+" : "-");
                steps += " ";
                // The stream must not hoard input: what it holds after a step is at most one full
                // head plus the piece that was added last.
                EXPECT_LE(stream.Buffered().size(), RequestStream::kMaxHead + piece);
            }
            EXPECT_EQ(steps, c.steps) << c.input.substr(0, 200) << " in pieces of " << piece;
            // Asking again must give the same result as before, so both waiting for input and
            // having ended are states that a caller may query repeatedly.
            EXPECT_EQ(stream.Next().kind,
                      steps.back() == '.' ? RequestStream::Step::NeedInput : RequestStream::Step::Ended);
        }
    }
}

TEST(HttpParsing, ByteRanges) {
    using K = ByteRange::Kind;
    // The three kinds are what the server turns into 206, 416 and a plain 200. Both ends are
    // included: "bytes=-3" of 10 is 7 to 9, and "bytes=-30" is cut to 0 to 9. A number too large
    // to hold is cut to the last byte as an end, but lies beyond the file as a start.
    struct Case {
        const char* value;
        long long size;
        K kind;
        long long first, last;
    } cases[] = {
        {"bytes=0-0", 10, K::Part, 0, 0},
        {"bytes=2-4", 10, K::Part, 2, 4},
        {"bytes=2-", 10, K::Part, 2, 9},
        {"bytes=2-100", 10, K::Part, 2, 9},
        {"bytes=2-9223372036854775807", 10, K::Part, 2, 9},
        {"bytes=0-99999999999999999999999", 10, K::Part, 0, 9},
        {"bytes=-3", 10, K::Part, 7, 9},
        {"bytes=-30", 10, K::Part, 0, 9},
        {"Bytes=9-9", 10, K::Part, 9, 9},
        {"bytes=10-", 10, K::Unsatisfiable, 0, -1},
        {"bytes=10-20", 10, K::Unsatisfiable, 0, -1},
        {"bytes=99999999999999999999-", 10, K::Unsatisfiable, 0, -1},
        {"bytes=-0", 10, K::Unsatisfiable, 0, -1},
        {"bytes=0-", 0, K::Unsatisfiable, 0, -1},
        {"bytes=-5", 0, K::Unsatisfiable, 0, -1},
        {"bytes=4-2", 10, K::Whole, 0, -1},
        {"bytes=abc", 10, K::Whole, 0, -1},
        {"bytes=a-3", 10, K::Whole, 0, -1},
        {"bytes=3-a", 10, K::Whole, 0, -1},
        {"bytes=-", 10, K::Whole, 0, -1},
        {"bytes=", 10, K::Whole, 0, -1},
        {"bytes=--3", 10, K::Whole, 0, -1},
        {"bytes=1-2-3", 10, K::Whole, 0, -1},
        {"bytes=+1-2", 10, K::Whole, 0, -1},
        {"bytes=1 -2", 10, K::Whole, 0, -1},
        {"bytes = 1-2", 10, K::Whole, 0, -1},
        {"bytes=0x1-2", 10, K::Whole, 0, -1},
        {"bytes=1-2,4-5", 10, K::Whole, 0, -1},
        {"bytes=1-2,", 10, K::Whole, 0, -1},
        {"bits=1-2", 10, K::Whole, 0, -1},
        {"1-2", 10, K::Whole, 0, -1},
        {"", 10, K::Whole, 0, -1},
    };
    for (const Case& c : cases) {
        const ByteRange r = ParseByteRange(c.value, c.size);
        EXPECT_EQ(r.kind, c.kind) << c.value << " of " << c.size;
        // Only a part has bounds worth comparing. The 0 and -1 in the other cases are fillers that
        // are not looked at.
        if (c.kind == K::Part) {
            EXPECT_EQ(r.first, c.first) << c.value;
            EXPECT_EQ(r.last, c.last) << c.value;
        }
    }
}

TEST(HttpParsing, LoopbackAuthorities) {
    struct Case {
        const char* authority;
        int port;
        bool loopback;
    } cases[] = {
        {"127.0.0.1:8080", 8080, true},
        {"localhost:8080", 8080, true},
        {"LOCALHOST:8080", 8080, true},
        {"[::1]:8080", 8080, true},
        {"127.0.0.1", 80, true},
        {"localhost:", 80, true},
        {"[::1]", 80, true},
        {"127.0.0.1:08080", 8080, true},
        {"127.0.0.1", 8080, false},
        {"127.0.0.1:80", 8080, false},
        {"127.0.0.1:8081", 8080, false},
        {"127.0.0.2:8080", 8080, false},
        {"localhost.:8080", 8080, false},
        {"evil.localhost:8080", 8080, false},
        {"localhost.evil:8080", 8080, false},
        {"[::1]8080", 8080, false},
        {"[::2]:8080", 8080, false},
        {"[::1", 8080, false},
        {"0.0.0.0:8080", 8080, false},
        {"2130706433:8080", 8080, false},
        {"127.1:8080", 8080, false},
        {"127.0.0.1:8080:8080", 8080, false},
        {"127.0.0.1:99999999999999999999", 8080, false},
        {"", 80, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLoopbackAuthority(c.authority, c.port), c.loopback) << c.authority << " on " << c.port;
}

// The answer without a socket, from a site in memory: every byte of the head,
// so that the head builder and the order of its fields stay what clients saw.
TEST(HttpAnswers, HeadsFromASiteInMemory) {
    // Takes the place of the disk for AnswerRequest, with "/r" as its root. Reach says whether a
    // path may be answered, Open hands out the file's data and Pack reports on the compressed
    // form, so each case can set up its situation without files or threads.
    struct MemorySite : HttpSite {
        Packing packing = Packing::None;
        bool IsFolder(const std::string& path) override { return path == "/r/" || path == "/r/audio"; }
        // Returns 0 for a path that may be served and otherwise the status to answer with. The
        // forbidden name is tested first because it is not in the table and would come out as 404.
        int Reach(const std::string& path) override {
            return path == "/r/leak.txt" ? 403 : IsFolder(path) || Find(path) ? 0 : 404;
        }
        // Find must succeed for this path, so Open relies on Reach having let it through and on
        // the path not being a folder.
        int Open(const std::string& path, HttpFile& out) override {
            out = *Find(path);
            return 0;
        }
        // The reported size is 5 whatever the text or coding. It reappears as "Content-Length: 5"
        // in the case with a ready packed form, which shows that the length comes from here and
        // not from the file's 24 bytes.
        Packing Pack(ContentCoding, const std::string&, long long& packedSize) override {
            packedSize = 5;
            return packing;
        }
        const HttpFile* Find(const std::string& path) {
            // The table is static, so the pointers that Find returns stay valid after the call.
            static const HttpFile files[] = {{"/r/a.wav", 10, 1, 1700000000, 0},
                                             {"/r/index.html", 24, 2, 1700000000, 0},
                                             {"/r/audio/index.html", 3, 3, 1700000000, 0}};
            for (const HttpFile& f : files)
                if (f.path == path)
                    return &f;
            return nullptr;
        }
    };
    // The tag is built from numbers in hexadecimal: the third value in the table, the size and the
    // modification time in nanoseconds. For a.wav that is 1, then a for 10, then 17979cfe362a0000
    // for 1700000000 seconds.
    const std::string wav =
        "ETag: \"1-a-17979cfe362a0000\"\r\nLast-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\n"
        "Cache-Control: no-cache\r\n";
    // Here the size 24 appears as 18. Unlike media, text carries the Vary field. The br case below
    // inserts "-br" before the closing quote of the tag, so each coding has a tag of its own.
    const std::string html = "ETag: \"2-18-17979cfe362a0000\"\r\nLast-Modified: Tue, 14 Nov 2023 22:13:20 "
                             "GMT\r\nCache-Control: no-cache\r\nVary: Accept-Encoding\r\n";
    const std::string plain = "Content-Type: text/plain; charset=utf-8\r\n";
    // first and length are compared for answers from a file alone; in the other cases they have no
    // effect. With Packing::Wait the head is empty, because nothing can be sent until the packed
    // form is there.
    struct Case {
        std::string request; // the head without its Host field and empty line
        Packing packing;
        std::string head, body;
        HttpAnswer::Source source;
        long long first, length;
    } cases[] = {
        {"GET /a.wav HTTP/1.1", Packing::None,
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + wav +
             "Content-Type: audio/wav\r\nContent-Length: 10\r\n\r\n",
         "", HttpAnswer::Source::File, 0, 10},
        {"GET /a.wav HTTP/1.1\r\nRange: bytes=2-4", Packing::None,
         "HTTP/1.1 206 Partial Content\r\nAccept-Ranges: bytes\r\n" + wav +
             "Content-Type: audio/wav\r\nContent-Length: 3\r\nContent-Range: bytes 2-4/10\r\n\r\n",
         "", HttpAnswer::Source::File, 2, 3},
        {"GET /a.wav HTTP/1.1\r\nRange: bytes=10-", Packing::None,
         "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */10\r\n" + plain +
             "Content-Length: 0\r\n\r\n",
         "", HttpAnswer::Source::Memory, 0, 0},
        {"HEAD /a.wav HTTP/1.0\r\nConnection: keep-alive", Packing::None,
         "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nAccept-Ranges: bytes\r\n" + wav +
             "Content-Type: audio/wav\r\nContent-Length: 10\r\n\r\n",
         "", HttpAnswer::Source::Memory, 0, 10},
        {"GET /a.wav HTTP/1.1\r\nIf-None-Match: \"1-a-17979cfe362a0000\"", Packing::None,
         "HTTP/1.1 304 Not Modified\r\n" + wav + "\r\n", "", HttpAnswer::Source::Memory, 0, 0},
        // A date ahead of the server's clock (now, below) is no date it gave.
        {"GET /a.wav HTTP/1.1\r\nIf-Modified-Since: Tue, 14 Nov 2023 22:13:21 GMT", Packing::None,
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + wav +
             "Content-Type: audio/wav\r\nContent-Length: 10\r\n\r\n",
         "", HttpAnswer::Source::File, 0, 10},
        {"GET /index.html HTTP/1.1\r\nAccept-Encoding: br", Packing::Ready,
         "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + Replace(html, "0000\"", "0000-br\"") +
             "Content-Type: text/html; charset=utf-8\r\nContent-Encoding: br\r\nContent-Length: 5\r\n\r\n",
         "", HttpAnswer::Source::Packed, 0, 24},
        {"GET /index.html HTTP/1.1\r\nAccept-Encoding: gzip", Packing::Wait, "", "",
         HttpAnswer::Source::Memory, 0, 0},
        {"GET / HTTP/1.1\r\nAccept-Encoding: gzip\r\nConnection: close", Packing::None,
         "HTTP/1.1 200 OK\r\nConnection: close\r\nAccept-Ranges: bytes\r\n" + html +
             "Content-Type: text/html; charset=utf-8\r\nContent-Length: 24\r\n\r\n",
         "", HttpAnswer::Source::File, 0, 24},
        {"GET /audio?v=1 HTTP/1.1", Packing::None,
         "HTTP/1.1 301 Moved Permanently\r\nLocation: /audio/?v=1\r\nContent-Length: 0\r\n\r\n", "",
         HttpAnswer::Source::Memory, 0, 0},
        {"GET /missing HTTP/1.1", Packing::None,
         "HTTP/1.1 404 Not Found\r\n" + plain + "Content-Length: 10\r\n\r\n", "not found\n",
         HttpAnswer::Source::Memory, 0, 0},
        {"HEAD /leak.txt HTTP/1.1", Packing::None,
         "HTTP/1.1 403 Forbidden\r\n" + plain + "Content-Length: 10\r\n\r\n", "", HttpAnswer::Source::Memory,
         0, 0},
        {"DELETE /a.wav HTTP/1.1", Packing::None,
         "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\n" + plain + "Content-Length: 19\r\n\r\n",
         "method not allowed\n", HttpAnswer::Source::Memory, 0, 0},
    };
    for (const Case& c : cases) {
        HttpRequest r;
        // The Host field and the empty line are added here, behind the fields of the case. A case
        // must therefore not bring its own Host, as a second one makes the head invalid.
        ASSERT_EQ(ParseHttpRequest(c.request + "\r\nHost: 127.0.0.1:8080\r\n\r\n", r), 0) << c.request;
        MemorySite site;
        site.packing = c.packing;
        // The last argument is the current time and equals the files' modification time, 22:13:20.
        // A date of 22:13:21 is thus one second in the future and is ignored, without the test
        // depending on the real clock.
        const HttpAnswer a = AnswerRequest(r, KeepsConnection(r), 8080, "/r", site, 1700000000);
        EXPECT_EQ(a.wait, c.packing == Packing::Wait) << c.request;
        EXPECT_EQ(a.head, c.head) << c.request;
        EXPECT_EQ(a.body, c.body) << c.request;
        EXPECT_EQ(int(a.source), int(c.source)) << c.request;
        if (c.source == HttpAnswer::Source::File) {
            EXPECT_EQ(a.first, c.first) << c.request;
            EXPECT_EQ(a.length, c.length) << c.request;
        }
    }
    HttpRequest other;
    ASSERT_EQ(ParseHttpRequest("GET / HTTP/1.1\r\nHost: example.com:8080\r\n\r\n", other), 0);
    MemorySite site;
    // A foreign host is turned away before any file is considered: "/" exists in this site, yet
    // the answer is 421. The connection may stay open, so the head has no Connection field.
    EXPECT_EQ(AnswerRequest(other, true, 8080, "/r", site, 0).head,
              "HTTP/1.1 421 Misdirected Request\r\n" + plain + "Content-Length: 20\r\n\r\n");
    // An answer for input that could not be parsed, so there is no request to pass. It announces
    // the end of the connection, since after such input the start of the next request is unknown.
    const HttpAnswer refused = RefusalAnswer(431);
    EXPECT_EQ(refused.head + refused.body,
              "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n" + plain +
                  "Content-Length: 32\r\n\r\nrequest header fields too large\n");
}

TEST(HttpParsing, ContentCodings) {
    using C = ContentCoding;
    // The higher weight wins, and br wins a tie. "*" covers just the codings not named: in
    // "*;q=0.5, br;q=0.1" gzip gets 0.5 and is chosen. A weight that is out of range, malformed or
    // has more than three decimals drops that coding and leaves the others in the list standing.
    struct Case {
        const char* accept;
        C coding;
    } cases[] = {
        {"", C::Identity},
        {"gzip", C::Gzip},
        {"x-gzip", C::Gzip},
        {"br", C::Brotli},
        {"gzip, br", C::Brotli},
        {"br;q=0.9, gzip", C::Gzip},
        {"br;q=1.0, gzip;q=1", C::Brotli},
        {"gzip;q=0.001", C::Gzip},
        {"gzip;q=0, br;q=0", C::Identity},
        {"gzip;Q=0", C::Identity},
        {"gzip ; q=0.5 , br ; q=0.4", C::Gzip},
        {"*", C::Brotli},
        {"*;q=0.5, br;q=0.1", C::Gzip},
        {"*;q=0", C::Identity},
        {"br;q=0, *", C::Gzip},
        {"deflate, identity", C::Identity},
        {"gzip;q=1.5", C::Identity},
        {"gzip;q=0.0001", C::Identity},
        {"gzip;q=", C::Identity},
        {"gzip;q=abc, br;q=0.2", C::Brotli},
        {"gzip;level=9", C::Gzip},
        {"g zip", C::Identity},
        {",,,", C::Identity},
        {"BR", C::Brotli},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(ChooseContentCoding(c.accept)), int(c.coding)) << c.accept;
}

} // namespace
