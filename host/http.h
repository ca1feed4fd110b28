// The file server's HTTP without its sockets: request heads and the stream of
// them a connection carries, the fields an answer depends on (ranges, codings,
// conditionals, dates), where a target leads, and the answer to a request as
// its head and the body that follows. Nothing here opens a socket or starts a
// thread, so that tests and the fuzzer reach all of it with bytes in memory.
#pragma once
#include <ctime>
#include <functional>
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

// Where a target leads below root (the request's path, percent-decoded, with
// no "." or ".." segment); isFolder tells whether a path there is a folder.
ResolvedPath ResolveTarget(const std::string& root, const std::string& target,
                           const std::function<bool(const std::string&)>& isFolder);

// The Content-Type a file is served with, from its name.
std::string HttpContentType(const std::string& path);

// IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), the one date form sent and
// the one read: an obsolete form only costs its sender a full response.
std::string HttpDate(time_t t);
bool ParseHttpDate(std::string_view s, time_t& out);

// A response head: the status line, the fields in the order added, and the
// empty line. Every head the server sends is written here.
class ResponseHead {
  public:
    explicit ResponseHead(int status);
    ResponseHead& Add(std::string_view name, std::string_view value);
    std::string Text() const { return m_text + "\r\n"; }

  private:
    std::string m_text;
};

// A regular file as an answer needs it.
struct HttpFile {
    std::string path; // as the target resolved: its name gives the type and the cache policy
    long long size = 0;
    unsigned long long inode = 0;
    long long mtimeSec = 0, mtimeNsec = 0;
};

// Whether the text in a coding is there to send.
enum class Packing {
    Ready, // packedSize holds its length
    Wait,  // being made: answer again once it is done
    None,  // not to be had now: the text goes out as it is
};

// The files an answer reads: the server's folder, or memory in the fuzzer.
class HttpSite {
  public:
    virtual ~HttpSite() = default;
    virtual bool IsFolder(const std::string& path) = 0;
    // 0 when path exists and stays inside the site once links are followed;
    // else 404 or 403.
    virtual int Reach(const std::string& path) = 0;
    // Opens what Reach accepted: 0 and its facts, or 404 or 403 (gone since,
    // not a regular file, or swapped for a link that leaves the site).
    virtual int Open(const std::string& path, HttpFile& out) = 0;
    // The opened file's text in a coding; version names the file as it is.
    virtual Packing Pack(ContentCoding coding, const std::string& version, long long& packedSize) = 0;
};

// What goes out for one request.
struct HttpAnswer {
    int status = 0;
    bool wait = false; // nothing goes out yet: the site is packing the text (Packing::Wait)
    std::string head;
    std::string body; // a small body from memory ("" after HEAD)
    enum class Source {
        Memory, // body, if any
        File,   // length bytes of the opened file from first
        Packed, // the text the site packed
    } source = Source::Memory;
    long long first = 0, length = 0;
};

// The answer to a request that parsed (after it, the connection goes on when
// keepAlive), for this server's port, at the time now.
HttpAnswer AnswerRequest(const HttpRequest& r, bool keepAlive, int port, const std::string& root,
                         HttpSite& site, time_t now);

// The answer to a head refused before it parsed (400, 431, 505) or that did
// not arrive in time (408); the connection ends after it.
HttpAnswer RefusalAnswer(int status);
