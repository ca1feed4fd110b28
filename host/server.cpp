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
#include <poll.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {
// Request heads longer than this are refused (431) rather than buffered.
constexpr size_t kMaxHead = 16384;
constexpr size_t kMaxFields = 100;
// Text files up to this size are compressed (and kept compressed in memory);
// larger ones go out as they are.
constexpr long long kMaxCompressed = 8 << 20;
constexpr size_t kCacheBytes = 64 << 20;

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

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// RFC 9110 5.6.2 tchar.
bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
           (c && std::strchr("!#$%&'*+-.^_`|~", c));
}

bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar);
}

std::string_view TrimOws(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Digits only, saturating instead of overflowing; false when s is empty or
// holds anything else.
bool ParseDigits(std::string_view s, long long& out) {
    if (s.empty())
        return false;
    out = 0;
    for (char c : s) {
        if (!IsDigit(c))
            return false;
        out = out > (LLONG_MAX - (c - '0')) / 10 ? LLONG_MAX : out * 10 + (c - '0');
    }
    return true;
}

// A Host value's form (RFC 3986 host, then an optional port).
bool IsAuthoritySyntax(std::string_view a) {
    size_t hostEnd = 0;
    if (!a.empty() && a[0] == '[') {
        hostEnd = a.find(']');
        if (hostEnd == std::string_view::npos ||
            !std::all_of(a.begin() + 1, a.begin() + long(hostEnd),
                         [](char c) { return HexValue(c) >= 0 || c == ':' || c == '.'; }))
            return false;
        ++hostEnd;
    } else {
        hostEnd = std::min(a.find(':'), a.size());
        if (!std::all_of(a.begin(), a.begin() + long(hostEnd), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
                       (c && std::strchr("-._~%!$&'()*+,;=", c));
            }))
            return false;
    }
    const std::string_view rest = a.substr(hostEnd);
    return rest.empty() || (rest[0] == ':' && std::all_of(rest.begin() + 1, rest.end(), IsDigit));
}

const char* Reason(int code) {
    static const std::pair<int, const char*> reasons[] = {{200, "OK"},
                                                          {206, "Partial Content"},
                                                          {301, "Moved Permanently"},
                                                          {304, "Not Modified"},
                                                          {400, "Bad Request"},
                                                          {403, "Forbidden"},
                                                          {404, "Not Found"},
                                                          {405, "Method Not Allowed"},
                                                          {408, "Request Timeout"},
                                                          {416, "Range Not Satisfiable"},
                                                          {421, "Misdirected Request"},
                                                          {431, "Request Header Fields Too Large"},
                                                          {505, "HTTP Version Not Supported"}};
    for (auto [c, reason] : reasons)
        if (c == code)
            return reason;
    return "Error";
}

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// IMF-fixdate, spelled out by hand: strftime's names follow the locale.
std::string HttpDate(time_t t) {
    tm g{};
    ::gmtime_r(&t, &g);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[g.tm_wday % 7], g.tm_mday,
                  kMonths[g.tm_mon % 12], g.tm_year + 1900, g.tm_hour, g.tm_min, g.tm_sec);
    return buf;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"); the obsolete forms are
// not read, which only costs their senders a full response.
bool ParseHttpDate(std::string_view s, time_t& out) {
    if (s.size() != 29 || s.substr(3, 2) != ", " || s.substr(25) != " GMT" || s[7] != ' ' || s[11] != ' ' ||
        s[16] != ' ' || s[19] != ':' || s[22] != ':')
        return false;
    auto num = [&](size_t at, size_t n, int& v) {
        long long x;
        if (!ParseDigits(s.substr(at, n), x))
            return false;
        v = int(x);
        return true;
    };
    tm g{};
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (s.substr(8, 3) == kMonths[i])
            month = i;
    if (month < 0 || !num(5, 2, g.tm_mday) || !num(12, 4, g.tm_year) || !num(17, 2, g.tm_hour) ||
        !num(20, 2, g.tm_min) || !num(23, 2, g.tm_sec))
        return false;
    g.tm_mon = month;
    g.tm_year -= 1900;
    // timegm carries an hour of 99 or a 31st of February into the next day
    // or month; such a date is malformed, not another one.
    const tm asGiven = g;
    out = ::timegm(&g);
    return out != time_t(-1) && g.tm_mday == asGiven.tm_mday && g.tm_mon == asGiven.tm_mon &&
           g.tm_year == asGiven.tm_year && g.tm_hour == asGiven.tm_hour && g.tm_min == asGiven.tm_min &&
           g.tm_sec == asGiven.tm_sec && s.substr(0, 3) == kDays[g.tm_wday % 7];
}

// A weight ("q=0.5") in thousandths, or -1 when malformed (RFC 9110 12.4.2).
int ParseQValue(std::string_view v) {
    if (v.empty() || (v[0] != '0' && v[0] != '1') || (v.size() > 1 && (v[1] != '.' || v.size() > 5)))
        return -1;
    int q = (v[0] - '0') * 1000, scale = 100;
    for (size_t i = 2; i < v.size(); ++i, scale /= 10) {
        if (!IsDigit(v[i]))
            return -1;
        q += (v[i] - '0') * scale;
    }
    return q > 1000 ? -1 : q;
}

// Whether an If-None-Match value names the tag (weak comparison: a W/
// prefix does not matter).
bool MatchesAnyTag(std::string_view list, std::string_view opaque) {
    if (TrimOws(list) == "*")
        return true;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view tag = TrimOws(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (tag.substr(0, 2) == "W/")
            tag.remove_prefix(2);
        if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' &&
            tag.substr(1, tag.size() - 2) == opaque)
            return true;
    }
    return false;
}

bool InsideRoot(const std::string& realRoot, const std::string& real) {
    if (realRoot == "/")
        return !real.empty() && real[0] == '/';
    return real == realRoot ||
           (real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
            real[realRoot.size()] == '/');
}

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

bool Compressible(const std::string& contentType) {
    return contentType.rfind("text/", 0) == 0 || contentType == "application/json" ||
           contentType == "image/svg+xml";
}

std::string Gzip(const std::string& in) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return "";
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
    if (out.empty() || !BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, in.size(),
                                              reinterpret_cast<const uint8_t*>(in.data()), &size,
                                              reinterpret_cast<uint8_t*>(out.data())))
        return "";
    out.resize(size);
    return out;
}
} // namespace

const std::string* HttpRequest::Field(std::string_view lowerName) const {
    const std::string* found = nullptr;
    for (const auto& [name, value] : fields)
        if (name == lowerName) {
            if (found)
                return nullptr;
            found = &value;
        }
    return found;
}

size_t HttpRequest::Count(std::string_view lowerName) const {
    return size_t(
        std::count_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == lowerName; }));
}

int ParseHttpRequest(std::string_view head, HttpRequest& out) {
    out = HttpRequest();
    // Lines end in LF, an optional CR before it dropped (RFC 9112 2.2); a CR
    // anywhere else is malformed, as is a head without its empty line.
    std::vector<std::string_view> lines;
    for (;;) {
        const size_t lf = head.find('\n');
        if (lf == std::string_view::npos)
            return 400;
        std::string_view line = head.substr(0, lf);
        head.remove_prefix(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos)
            return 400;
        if (line.empty())
            break;
        lines.push_back(line);
    }
    if (lines.empty())
        return 400;
    if (lines.size() - 1 > kMaxFields)
        return 431;

    // method SP request-target SP HTTP-version, single spaces.
    const std::string_view line = lines[0];
    const size_t sp1 = line.find(' '), sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return 400;
    const std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                           version = line.substr(sp2 + 1);
    if (!IsToken(method) || target.empty() ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        return 400;
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !IsDigit(version[5]) || version[6] != '.' ||
        !IsDigit(version[7]))
        return 400;
    if (version[5] != '1')
        return 505;
    out.method = std::string(method);
    out.minorVersion = version[7] - '0';

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view f = lines[i];
        const size_t colon = f.find(':');
        // No space before the colon, no folded continuation lines (RFC 9112 5.1, 5.2).
        if (colon == std::string_view::npos || !IsToken(f.substr(0, colon)))
            return 400;
        const std::string_view value = TrimOws(f.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(),
                         [](char c) { return c == '\t' || ((unsigned char)c >= 0x20 && c != 0x7F); }))
            return 400;
        out.fields.emplace_back(LowerCase(f.substr(0, colon)), std::string(value));
    }

    // The Host field is required in HTTP/1.1 and may stand only once (RFC 9112 3.2).
    const size_t hosts = out.Count("host");
    if (hosts > 1 || (hosts == 0 && out.minorVersion >= 1))
        return 400;
    if (hosts == 1) {
        out.authority = *out.Field("host");
        if (!IsAuthoritySyntax(out.authority))
            return 400;
    }

    if (target[0] == '/') {
        out.target = std::string(target);
    } else {
        // The absolute form, whose authority takes the Host field's place (RFC 9112 3.2.2).
        const size_t scheme = target.find("://");
        if (scheme == std::string_view::npos || !(EqualsNoCase(target.substr(0, scheme), "http") ||
                                                  EqualsNoCase(target.substr(0, scheme), "https")))
            return 400;
        std::string_view rest = target.substr(scheme + 3);
        const size_t end = std::min(rest.find_first_of("/?#"), rest.size());
        const std::string_view authority = rest.substr(0, end);
        if (authority.empty() || !IsAuthoritySyntax(authority) ||
            authority.find('@') != std::string_view::npos)
            return 400;
        rest.remove_prefix(end);
        out.authority = std::string(authority);
        out.target = (rest.empty() || rest[0] != '/' ? "/" : "") + std::string(rest);
    }
    return 0;
}

ByteRange ParseByteRange(std::string_view value, long long size) {
    const ByteRange whole;
    const size_t eq = value.find('=');
    if (eq == std::string_view::npos || !EqualsNoCase(value.substr(0, eq), "bytes"))
        return whole;
    const std::string_view bounds = value.substr(eq + 1);
    const size_t dash = bounds.find('-');
    if (dash == std::string_view::npos || bounds.find(',') != std::string_view::npos)
        return whole;
    const std::string_view a = bounds.substr(0, dash), b = bounds.substr(dash + 1);
    long long first = 0, last = 0;
    ByteRange r;
    if (a.empty()) {
        // A suffix: the last b bytes, all of them when the file is shorter.
        if (!ParseDigits(b, last))
            return whole;
        if (last == 0 || size <= 0)
            return {ByteRange::Unsatisfiable, 0, -1};
        return {ByteRange::Part, std::max(0LL, size - last), size - 1};
    }
    if (!ParseDigits(a, first) || (!b.empty() && (!ParseDigits(b, last) || last < first)))
        return whole;
    if (first >= size)
        return {ByteRange::Unsatisfiable, 0, -1};
    r.kind = ByteRange::Part;
    r.first = first;
    r.last = b.empty() ? size - 1 : std::min(last, size - 1);
    return r;
}

bool IsLoopbackAuthority(std::string_view authority, int port) {
    std::string_view host, portText;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':')
            return false;
        hasPort = !rest.empty();
        portText = hasPort ? rest.substr(1) : rest;
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        hasPort = colon != std::string_view::npos;
        portText = hasPort ? authority.substr(colon + 1) : std::string_view();
    }
    if (!(host == "127.0.0.1" || EqualsNoCase(host, "localhost") || host == "[::1]"))
        return false;
    long long n = 80; // an empty port is the scheme's default
    if (hasPort && !portText.empty() && !ParseDigits(portText, n))
        return false;
    return n == port;
}

ContentCoding ChooseContentCoding(std::string_view acceptEncoding) {
    int br = -1, gzip = -1, any = -1;
    while (!acceptEncoding.empty()) {
        const size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const size_t semi = item.find(';');
        const std::string_view coding = TrimOws(item.substr(0, semi));
        if (!IsToken(coding))
            continue;
        int q = 1000;
        for (std::string_view params = semi == std::string_view::npos ? std::string_view()
                                                                      : item.substr(semi + 1);
             q >= 0 && !params.empty();) {
            const size_t next = params.find(';');
            const std::string_view p = TrimOws(params.substr(0, next));
            params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
            if (p.size() >= 2 && Lower(p[0]) == 'q' && p[1] == '=')
                q = ParseQValue(p.substr(2));
        }
        if (q < 0)
            continue;
        if (EqualsNoCase(coding, "br"))
            br = std::max(br, q);
        else if (EqualsNoCase(coding, "gzip") || EqualsNoCase(coding, "x-gzip"))
            gzip = std::max(gzip, q);
        else if (coding == "*")
            any = std::max(any, q);
    }
    br = br >= 0 ? br : std::max(any, 0);
    gzip = gzip >= 0 ? gzip : std::max(any, 0);
    if (br == 0 && gzip == 0)
        return ContentCoding::Identity;
    return br >= gzip ? ContentCoding::Brotli : ContentCoding::Gzip;
}

StaticServer::StaticServer(const std::string& root, int port, ServerLimits limits)
    : m_root(root), m_realRoot(RealPath(root)), m_limits(limits) {
    if (port < 0 || port > 65535)
        throw HostError("port " + std::to_string(port) + " is not between 0 and 65535");
    if (m_realRoot.empty())
        throw HostError("cannot serve " + root + ": " + std::strerror(errno));
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0)
        throw HostError(std::string("cannot open a socket: ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 1024) != 0) {
        int err = errno;
        ::close(m_listen);
        throw HostError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(err));
    }
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

StaticServer::~StaticServer() {
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_spare >= 0)
        ::close(m_spare);
}

ResolvedPath StaticServer::Resolve(const std::string& root, const std::string& requestPath) {
    const size_t pathEnd = std::min(requestPath.find_first_of("?#"), requestPath.size());
    const std::string path = requestPath.substr(0, pathEnd);
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%') {
            int h = i + 2 < path.size() ? HexValue(path[i + 1]) : -1, l = h >= 0 ? HexValue(path[i + 2]) : -1;
            if (h < 0 || l < 0)
                return {};
            decoded += char(h * 16 + l);
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    if (decoded.empty() || decoded[0] != '/' || decoded.find('\0') != std::string::npos ||
        decoded.find('\\') != std::string::npos)
        return {};
    // Every segment must be a plain name: no "..", no ".", no empty tricks.
    for (size_t start = 1; start <= decoded.size();) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        std::string seg = decoded.substr(start, end - start);
        if (seg == ".." || seg == "." || (seg.empty() && end != decoded.size()))
            return {};
        start = end + 1;
    }
    std::string full = root + decoded;
    struct stat st;
    if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (full.back() != '/') {
            // The query goes along; a fragment is the browser's own.
            const size_t fragment = std::min(requestPath.find('#'), requestPath.size());
            return {full, path + "/" + requestPath.substr(pathEnd, fragment - std::min(pathEnd, fragment))};
        }
        full += "index.html";
    }
    return {full, ""};
}

std::string StaticServer::ContentType(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {{".html", "text/html; charset=utf-8"},
                                                                {".css", "text/css; charset=utf-8"},
                                                                {".js", "text/javascript; charset=utf-8"},
                                                                {".json", "application/json"},
                                                                {".txt", "text/plain; charset=utf-8"},
                                                                {".mp3", "audio/mpeg"},
                                                                {".m4a", "audio/mp4"},
                                                                {".wav", "audio/wav"},
                                                                {".ogg", "audio/ogg"},
                                                                {".png", "image/png"},
                                                                {".jpg", "image/jpeg"},
                                                                {".jpeg", "image/jpeg"},
                                                                {".gif", "image/gif"},
                                                                {".webp", "image/webp"},
                                                                {".svg", "image/svg+xml"},
                                                                {".pdf", "application/pdf"}};
    std::string lower = path;
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    for (auto [ext, type] : types)
        if (lower.size() >= std::strlen(ext) &&
            lower.compare(lower.size() - std::strlen(ext), std::string::npos, ext) == 0)
            return type;
    return "application/octet-stream";
}

std::string StaticServer::Compressed(const std::string& file, int in, ContentCoding coding, long long size,
                                     const std::string& version) {
    const auto key = std::make_pair(file, coding);
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_cache.find(key);
        if (it != m_cache.end() && it->second.version == version)
            return it->second.bytes;
    }
    std::string text(size_t(size), '\0');
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::pread(in, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ""; // changed under us: sent as it is now instead
        done += size_t(n);
    }
    std::string packed = coding == ContentCoding::Brotli ? Brotli(text) : Gzip(text);
    if (packed.empty())
        return "";
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    auto& entry = m_cache[key];
    m_cacheBytes -= entry.bytes.size();
    if (m_cacheBytes + packed.size() > kCacheBytes) {
        m_cache.clear();
        m_cacheBytes = 0;
    }
    m_cacheBytes += packed.size();
    m_cache[key] = {version, packed};
    return packed;
}

void StaticServer::Handle(int fd) {
    const auto seconds = [](std::chrono::milliseconds ms) {
        return timeval{time_t(ms.count() / 1000), suseconds_t(ms.count() % 1000 * 1000)};
    };
    const timeval send = seconds(m_limits.sendTimeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);

    std::string method;
    auto reply = [&](int code, const std::string& extra, const std::string& body) {
        std::string h =
            "HTTP/1.1 " + std::to_string(code) + " " + Reason(code) + "\r\nConnection: close\r\n" + extra +
            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + (method == "HEAD" ? "" : body);
        SendAll(fd, h.data(), h.size());
    };
    const auto text = "Content-Type: text/plain; charset=utf-8\r\n";

    // The head, within one deadline for all of it: a client that trickles a
    // byte at a time must not hold the connection for ever.
    const auto deadline = std::chrono::steady_clock::now() + m_limits.requestTimeout;
    std::string req;
    size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos) {
        if (req.size() > kMaxHead)
            return reply(431, text, "request header fields too large\n");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready =
            left.count() > 0 ? ::poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX))) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            if (!req.empty())
                reply(408, text, "request timeout\n");
            return;
        }
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        const size_t from = req.size() < 3 ? 0 : req.size() - 3;
        req.append(buf, size_t(n));
        for (size_t lf = req.find('\n', from); lf != std::string::npos && headEnd == std::string::npos;
             lf = req.find('\n', lf + 1))
            if (lf + 1 < req.size() &&
                (req[lf + 1] == '\n' || (req[lf + 1] == '\r' && lf + 2 < req.size() && req[lf + 2] == '\n')))
                headEnd = lf + (req[lf + 1] == '\n' ? 2 : 3);
    }
    HttpRequest r;
    if (const int bad = ParseHttpRequest(std::string_view(req).substr(0, headEnd), r)) {
        if (bad == 431)
            return reply(431, text, "request header fields too large\n");
        return reply(bad, text, bad == 505 ? "http version not supported\n" : "bad request\n");
    }
    method = r.method;
    // Another name in Host is another site's page reaching this one through
    // a name it controls (DNS rebinding); it must not read the folder.
    if (!(r.authority.empty() && r.minorVersion == 0) && !IsLoopbackAuthority(r.authority, m_port))
        return reply(421, text, "misdirected request\n");
    if (method != "GET" && method != "HEAD")
        return reply(405, "Allow: GET, HEAD\r\n" + std::string(text), "method not allowed\n");

    const ResolvedPath where = Resolve(m_root, r.target);
    const std::string& file = where.file;
    if (file.empty())
        return reply(404, text, "not found\n");
    // Links are followed only as far as they stay inside the folder.
    const std::string real = RealPath(file);
    if (real.empty())
        return reply(404, text, "not found\n");
    if (!InsideRoot(m_realRoot, real))
        return reply(403, text, "forbidden\n");
    if (!where.redirect.empty())
        return reply(301, "Location: " + where.redirect + "\r\n", "");

    // Non-blocking, so that a FIFO does not hold the thread until a writer
    // comes; not following a last link, which realpath has already resolved.
    const int in = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (in < 0) {
        const bool gone = errno == ENOENT;
        return reply(gone ? 404 : 403, text, gone ? "not found\n" : "forbidden\n");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
        return reply(403, text, "forbidden\n");
    // A folder on the way swapped for a link after realpath looked: check the
    // file that was opened.
    char link[PATH_MAX + 1];
    const ssize_t linkSize = ::readlink(("/proc/self/fd/" + std::to_string(in)).c_str(), link, PATH_MAX);
    if (linkSize > 0 && !InsideRoot(m_realRoot, std::string(link, size_t(linkSize))))
        return reply(403, text, "forbidden\n");

    const long long size = st.st_size;
    const std::string type = ContentType(file);
    const bool compressible = Compressible(type);
    ContentCoding coding = ContentCoding::Identity;
    if (compressible && size <= kMaxCompressed) {
        const std::string* accept = r.Field("accept-encoding");
        coding = ChooseContentCoding(accept ? *accept : "");
    }
    char versionText[64];
    std::snprintf(versionText, sizeof versionText, "%llx-%llx-%llx", (unsigned long long)st.st_ino,
                  (unsigned long long)size,
                  (unsigned long long)st.st_mtim.tv_sec * 1000000000ull +
                      (unsigned long long)st.st_mtim.tv_nsec);
    const std::string version = versionText;
    std::string packed;
    if (coding != ContentCoding::Identity) {
        packed = Compressed(file, in, coding, size, version);
        if (packed.empty())
            coding = ContentCoding::Identity;
    }
    // Each coding is a representation of its own with a tag of its own.
    const std::string opaque = version + (coding == ContentCoding::Brotli ? "-br"
                                          : coding == ContentCoding::Gzip ? "-gz"
                                                                          : "");
    const std::string lastModified = HttpDate(st.st_mtim.tv_sec);
    // The page and the media are checked with the server each time (cheap:
    // an unchanged file answers 304). The runtime files, whose names carry no
    // version, may be reused for a few minutes, so that a newer module's
    // runtime still shows soon after publishing again.
    const std::string name = FileName(file);
    std::string validators =
        "ETag: \"" + opaque + "\"\r\nLast-Modified: " + lastModified + "\r\nCache-Control: " +
        (name == "lumivox.min.js" || name == "lumivox.css" ? "public, max-age=600" : "no-cache") + "\r\n";
    if (compressible)
        validators += "Vary: Accept-Encoding\r\n";

    // Conditions in the order of RFC 9110 13.2.2; If-Modified-Since counts
    // only without If-None-Match.
    bool notModified = false;
    if (const std::string* inm = r.Field("if-none-match")) {
        notModified = MatchesAnyTag(*inm, opaque);
    } else if (r.Count("if-none-match") == 0) {
        time_t since;
        // A date ahead of this clock was never a Last-Modified of ours (RFC 9110 13.1.3).
        if (const std::string* ims = r.Field("if-modified-since");
            ims && ParseHttpDate(*ims, since) && since <= ::time(nullptr))
            notModified = st.st_mtim.tv_sec <= since;
    }
    if (notModified) {
        const std::string h = "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n" + validators + "\r\n";
        SendAll(fd, h.data(), h.size());
        return;
    }

    // Byte ranges, for GET of a file sent as it is; a compressed text goes
    // out whole (a server may ignore Range).
    ByteRange range;
    if (const std::string* value = r.Field("range");
        value && method == "GET" && coding == ContentCoding::Identity) {
        range = ParseByteRange(*value, size);
        if (const std::string* ifRange = r.Field("if-range")) {
            time_t date;
            const bool same = *ifRange == "\"" + opaque + "\"" ||
                              (ParseHttpDate(*ifRange, date) && date == st.st_mtim.tv_sec);
            if (!same)
                range = ByteRange();
        } else if (r.Count("if-range") > 1) {
            range = ByteRange();
        }
    }
    if (range.kind == ByteRange::Unsatisfiable)
        return reply(416, "Content-Range: bytes */" + std::to_string(size) + "\r\n" + text, "");
    const bool partial = range.kind == ByteRange::Part;
    const long long first = partial ? range.first : 0, length = partial ? range.last - range.first + 1 : size;

    std::string h = std::string("HTTP/1.1 ") + (partial ? "206 Partial Content" : "200 OK") +
                    "\r\nConnection: close\r\nAccept-Ranges: bytes\r\n" + validators +
                    "Content-Type: " + type + "\r\n";
    if (coding != ContentCoding::Identity)
        h += std::string("Content-Encoding: ") + (coding == ContentCoding::Brotli ? "br" : "gzip") + "\r\n";
    h += "Content-Length: " +
         std::to_string(coding == ContentCoding::Identity ? length : (long long)packed.size()) + "\r\n";
    if (partial)
        h += "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
             std::to_string(size) + "\r\n";
    h += "\r\n";
    if (!SendAll(fd, h.data(), h.size()) || method != "GET")
        return;
    if (coding != ContentCoding::Identity) {
        SendAll(fd, packed.data(), packed.size());
        return;
    }
    // The kernel copies the file to the socket; a send timeout ends a client
    // that stopped reading (EAGAIN).
    off_t at = off_t(first);
    for (long long left = length; left > 0;) {
        const ssize_t n = ::sendfile(fd, in, &at, size_t(std::min<long long>(left, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
            char chunk[65536];
            const ssize_t got = ::pread(in, chunk, size_t(std::min<long long>(left, sizeof chunk)), at);
            if (got <= 0 || !SendAll(fd, chunk, size_t(got)))
                return;
            at += got;
            left -= got;
            continue;
        }
        if (n <= 0)
            return;
        left -= n;
    }
}

void StaticServer::StartThread(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

void StaticServer::Finish(int fd) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.erase(fd);
        m_finished.notify_all();
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void StaticServer::Accept() {
    if (m_spare < 0)
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if ((err == EMFILE || err == ENFILE) && m_spare >= 0) {
            // Out of descriptors: the spare one, given up for a moment, takes
            // the waiting client off the queue to close it, so that the
            // listener is not ready again at once and the loop does not spin.
            ::close(m_spare);
            const int dropped = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (dropped >= 0)
                ::close(dropped);
            m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        } else if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR && err != ECONNABORTED) {
            // Out of memory, or descriptors with no spare: the listener stays
            // ready, so wait a little instead of spinning on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.insert(fd);
    }
    try {
        StartThread([this, fd] {
            // sendfile has no MSG_NOSIGNAL: a client that went away must end
            // the send with EPIPE, not the program.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            try {
                Handle(fd);
            } catch (const std::exception&) {
                // Out of memory for one request: that client alone is dropped.
            }
            Finish(fd);
        });
    } catch (const std::exception&) {
        // No thread for it (out of threads or memory): this client is
        // dropped and the others are served on; a short pause lets threads end.
        Finish(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void StaticServer::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        {
            // At the cap, further clients wait in the listen queue.
            std::unique_lock<std::mutex> lock(m_mutex);
            if (int(m_open.size()) >= std::max(1, m_limits.maxConnections)) {
                m_finished.wait_for(lock, std::chrono::milliseconds(250));
                continue;
            }
        }
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 250) > 0)
            Accept();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    for (int fd : m_open)
        ::shutdown(fd, SHUT_RDWR);
    m_finished.wait(lock, [this] { return m_open.empty(); });
}
