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
constexpr size_t kMaxFields = 100;
// Text files up to this size are compressed (and kept compressed in memory);
// larger ones go out as they are.
constexpr long long kMaxCompressed = 8 << 20;
constexpr size_t kCacheBytes = 64 << 20;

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

bool KeepsConnection(const HttpRequest& r) {
    bool close = false, keepAlive = false;
    for (const auto& [name, value] : r.fields) {
        if (name == "connection") {
            for (std::string_view list = value; !list.empty();) {
                const size_t comma = list.find(',');
                const std::string_view option = TrimOws(list.substr(0, comma));
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
                close = close || EqualsNoCase(option, "close");
                keepAlive = keepAlive || EqualsNoCase(option, "keep-alive");
            }
        } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
            return false;
        }
    }
    return !close && (r.minorVersion >= 1 || keepAlive);
}

void RequestStream::Append(std::string_view bytes) {
    if (!m_ended)
        m_buffer.append(bytes);
}

RequestStream::Step RequestStream::Next() {
    Step step;
    if (m_ended) {
        step.kind = Step::Ended;
        return step;
    }
    // Empty lines before the request line are skipped (RFC 9112 2.2), but
    // count towards the head's limit.
    size_t start = 0;
    while (start < m_buffer.size() &&
           (m_buffer[start] == '\n' ||
            (m_buffer[start] == '\r' && start + 1 < m_buffer.size() && m_buffer[start + 1] == '\n')))
        start += m_buffer[start] == '\r' ? 2 : 1;
    m_buffer.erase(0, start);
    m_skipped += start;
    m_scanned -= std::min(m_scanned, start);
    // The head ends at its first empty line.
    size_t end = std::string::npos;
    for (size_t lf = m_buffer.find('\n', m_scanned); lf != std::string::npos;
         lf = m_buffer.find('\n', lf + 1)) {
        if (lf + 1 < m_buffer.size() && m_buffer[lf + 1] == '\n') {
            end = lf + 2;
            break;
        }
        if (lf + 2 < m_buffer.size() && m_buffer[lf + 1] == '\r' && m_buffer[lf + 2] == '\n') {
            end = lf + 3;
            break;
        }
    }
    if (end == std::string::npos) {
        // Up to three bytes of a terminator may already be here.
        m_scanned = m_buffer.size() < 3 ? 0 : m_buffer.size() - 3;
        if (m_skipped + m_buffer.size() <= kMaxHead)
            return step;
        end = m_buffer.size();
    }
    m_ended = true;
    step.kind = Step::Refuse;
    if (m_skipped + end > kMaxHead) {
        step.status = 431;
        return step;
    }
    if ((step.status = ParseHttpRequest(std::string_view(m_buffer).substr(0, end), step.request)))
        return step;
    step.kind = Step::Request;
    step.keepAlive = KeepsConnection(step.request);
    m_ended = !step.keepAlive;
    m_buffer.erase(0, end);
    m_scanned = 0;
    m_skipped = 0;
    return step;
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

const char* const kPlainText = "Content-Type: text/plain; charset=utf-8\r\n";

std::string ReasonBody(int code) {
    switch (code) {
    case 400:
        return "bad request\n";
    case 408:
        return "request timeout\n";
    case 431:
        return "request header fields too large\n";
    case 505:
        return "http version not supported\n";
    default:
        return "error\n";
    }
}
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
    int minorVersion = 1;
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

// The compressed text: from the cache, from the job this connection waited
// for, or Wait when a job is under way (this connection is resumed when it
// ends); None sends the text as it is.
StaticServer::Packing StaticServer::Packed(Loop& loop, Connection& c, const std::string& file, int in,
                                           ContentCoding coding, long long size, const std::string& version,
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

void StaticServer::Refuse(Connection& c, int status) {
    c.keepAlive = false;
    c.responding = true;
    c.lastProgress = c.windowStart = Clock::now();
    c.windowBytes = 0;
    c.DropBody();
    const std::string body = ReasonBody(status);
    c.out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nConnection: close\r\n" +
            kPlainText + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    c.outAt = 0;
}

void StaticServer::Respond(Loop& loop, Connection& c, const HttpRequest& r, bool keepAlive) {
    c.responding = true;
    c.lastProgress = c.windowStart = Clock::now();
    c.windowBytes = 0;
    c.keepAlive = keepAlive;
    c.minorVersion = r.minorVersion;
    c.outAt = 0;
    c.DropBody();
    const std::string& method = r.method;
    const std::string connection = !keepAlive            ? "Connection: close\r\n"
                                   : r.minorVersion == 0 ? "Connection: keep-alive\r\n"
                                                         : "";
    auto reply = [&](int code, const std::string& extra, const std::string& body) {
        c.out = "HTTP/1.1 " + std::to_string(code) + " " + Reason(code) + "\r\n" + connection + extra +
                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                (method == "HEAD" ? "" : body);
    };
    const std::string text = kPlainText;

    // Another name in Host is another site's page reaching this one through
    // a name it controls (DNS rebinding); it must not read the folder.
    if (!(r.authority.empty() && r.minorVersion == 0) && !IsLoopbackAuthority(r.authority, m_port))
        return reply(421, text, "misdirected request\n");
    if (method != "GET" && method != "HEAD")
        return reply(405, "Allow: GET, HEAD\r\n" + text, "method not allowed\n");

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

    // Non-blocking, so that a FIFO does not hold the loop until a writer
    // comes; not following a last link, which realpath has already resolved.
    const int in = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (in < 0) {
        const bool gone = errno == ENOENT;
        return reply(gone ? 404 : 403, text, gone ? "not found\n" : "forbidden\n");
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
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
    std::shared_ptr<const std::string> packed;
    if (coding != ContentCoding::Identity) {
        switch (Packed(loop, c, file, in, coding, size, version, packed)) {
        case Packing::Wait:
            // Asked again once the job is done; nothing goes out meanwhile.
            c.responding = false;
            c.parked = true;
            c.pending = r;
            c.pendingKeepAlive = keepAlive;
            c.out.clear();
            return;
        case Packing::None:
            coding = ContentCoding::Identity;
            break;
        case Packing::Ready:
            break;
        }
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
        c.out = "HTTP/1.1 304 Not Modified\r\n" + connection + validators + "\r\n";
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

    std::string& h = c.out;
    h = std::string("HTTP/1.1 ") + (partial ? "206 Partial Content" : "200 OK") + "\r\n" + connection +
        "Accept-Ranges: bytes\r\n" + validators + "Content-Type: " + type + "\r\n";
    if (coding != ContentCoding::Identity)
        h += std::string("Content-Encoding: ") + (coding == ContentCoding::Brotli ? "br" : "gzip") + "\r\n";
    h += "Content-Length: " +
         std::to_string(coding == ContentCoding::Identity ? length : (long long)packed->size()) + "\r\n";
    if (partial)
        h += "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
             std::to_string(size) + "\r\n";
    h += "\r\n";
    if (method != "GET")
        return;
    if (coding != ContentCoding::Identity) {
        c.packed = std::move(packed);
        return;
    }
    // The kernel copies the file to the socket (sendfile).
    c.file = in;
    closer.fd = -1;
    c.fileAt = off_t(first);
    c.fileLeft = length;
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
