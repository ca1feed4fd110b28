#include "host/http.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kMaxFields = 100;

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

std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

bool Compressible(const std::string& contentType) {
    return contentType.rfind("text/", 0) == 0 || contentType == "application/json" ||
           contentType == "image/svg+xml";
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

ResolvedPath ResolveTarget(const std::string& root, const std::string& requestPath,
                           const std::function<bool(const std::string&)>& isFolder) {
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
    if (isFolder(full)) {
        if (full.back() != '/') {
            // The query goes along; a fragment is the browser's own.
            const size_t fragment = std::min(requestPath.find('#'), requestPath.size());
            return {full, path + "/" + requestPath.substr(pathEnd, fragment - std::min(pathEnd, fragment))};
        }
        full += "index.html";
    }
    return {full, ""};
}

std::string HttpContentType(const std::string& path) {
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

// Spelled out by hand: strftime's names follow the locale.
std::string HttpDate(time_t t) {
    tm g{};
    ::gmtime_r(&t, &g);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[g.tm_wday % 7], g.tm_mday,
                  kMonths[g.tm_mon % 12], g.tm_year + 1900, g.tm_hour, g.tm_min, g.tm_sec);
    return buf;
}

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

ResponseHead::ResponseHead(int status)
    : m_text("HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n") {}

ResponseHead& ResponseHead::Add(std::string_view name, std::string_view value) {
    m_text.append(name).append(": ").append(value).append("\r\n");
    return *this;
}

namespace {
// Text files up to this size are compressed (and kept compressed in memory);
// larger ones go out as they are.
constexpr long long kMaxCompressed = 8 << 20;
constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

// An error's body says in words what its status line says.
std::string PlainBody(int status) {
    return LowerCase(Reason(status)) + "\n";
}

// Names the file as it is now: another inode, size or time is another file.
std::string FileVersion(const HttpFile& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%llx-%llx-%llx", f.inode, (unsigned long long)f.size,
                  (unsigned long long)f.mtimeSec * 1000000000ull + (unsigned long long)f.mtimeNsec);
    return text;
}

// Conditions in the order of RFC 9110 13.2.2; If-Modified-Since counts only
// without If-None-Match.
bool NotModified(const HttpRequest& r, const std::string& opaque, long long mtime, time_t now) {
    if (const std::string* inm = r.Field("if-none-match"))
        return MatchesAnyTag(*inm, opaque);
    if (r.Count("if-none-match") != 0)
        return false;
    time_t since;
    // A date ahead of this clock was never a Last-Modified of ours (RFC 9110 13.1.3).
    const std::string* ims = r.Field("if-modified-since");
    return ims && ParseHttpDate(*ims, since) && since <= now && mtime <= since;
}

// The range asked for, while the file is the one If-Range names.
ByteRange RangeAsked(const HttpRequest& r, const std::string& opaque, long long size, long long mtime) {
    const std::string* value = r.Field("range");
    if (!value)
        return {};
    const ByteRange range = ParseByteRange(*value, size);
    if (const std::string* ifRange = r.Field("if-range")) {
        time_t date;
        const bool same =
            *ifRange == "\"" + opaque + "\"" || (ParseHttpDate(*ifRange, date) && date == mtime);
        return same ? range : ByteRange();
    }
    return r.Count("if-range") > 1 ? ByteRange() : range;
}
} // namespace

HttpAnswer AnswerRequest(const HttpRequest& r, bool keepAlive, int port, const std::string& root,
                         HttpSite& site, time_t now) {
    HttpAnswer a;
    const bool head = r.method == "HEAD";
    auto start = [&](int status) {
        a.status = status;
        ResponseHead h(status);
        if (!keepAlive)
            h.Add("Connection", "close");
        else if (r.minorVersion == 0)
            h.Add("Connection", "keep-alive");
        return h;
    };
    auto finish = [&](ResponseHead& h, const std::string& body) {
        a.head = h.Add("Content-Length", std::to_string(body.size())).Text();
        a.body = head ? "" : body;
        return a;
    };
    auto error = [&](int status) {
        ResponseHead h = start(status);
        if (status == 405)
            h.Add("Allow", "GET, HEAD");
        return finish(h.Add("Content-Type", kPlainText), PlainBody(status));
    };

    // Another name in Host is another site's page reaching this one through
    // a name it controls (DNS rebinding); it must not read the folder.
    if (!(r.authority.empty() && r.minorVersion == 0) && !IsLoopbackAuthority(r.authority, port))
        return error(421);
    if (r.method != "GET" && !head)
        return error(405);

    const ResolvedPath where =
        ResolveTarget(root, r.target, [&](const std::string& p) { return site.IsFolder(p); });
    if (where.file.empty())
        return error(404);
    if (const int refused = site.Reach(where.file))
        return error(refused);
    if (!where.redirect.empty()) {
        ResponseHead h = start(301);
        return finish(h.Add("Location", where.redirect), "");
    }
    HttpFile f;
    if (const int refused = site.Open(where.file, f))
        return error(refused);

    const std::string type = HttpContentType(where.file);
    const bool compressible = Compressible(type);
    ContentCoding coding = ContentCoding::Identity;
    if (compressible && f.size <= kMaxCompressed) {
        const std::string* accept = r.Field("accept-encoding");
        coding = ChooseContentCoding(accept ? *accept : "");
    }
    const std::string version = FileVersion(f);
    long long packedSize = 0;
    if (coding != ContentCoding::Identity) {
        switch (site.Pack(coding, version, packedSize)) {
        case Packing::Wait:
            a.wait = true;
            return a;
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
    // The page and the media are checked with the server each time (cheap:
    // an unchanged file answers 304). The runtime files, whose names carry no
    // version, may be reused for a few minutes, so that a newer module's
    // runtime still shows soon after publishing again.
    const std::string name = FileName(where.file);
    auto validators = [&](ResponseHead& h) {
        h.Add("ETag", "\"" + opaque + "\"")
            .Add("Last-Modified", HttpDate(time_t(f.mtimeSec)))
            .Add("Cache-Control",
                 name == "lumivox.min.js" || name == "lumivox.css" ? "public, max-age=600" : "no-cache");
        if (compressible)
            h.Add("Vary", "Accept-Encoding");
    };
    if (NotModified(r, opaque, f.mtimeSec, now)) {
        ResponseHead h = start(304);
        validators(h);
        a.head = h.Text();
        return a;
    }

    // Byte ranges, for GET of a file sent as it is; a compressed text goes
    // out whole (a server may ignore Range).
    const ByteRange range =
        !head && coding == ContentCoding::Identity ? RangeAsked(r, opaque, f.size, f.mtimeSec) : ByteRange();
    if (range.kind == ByteRange::Unsatisfiable) {
        ResponseHead h = start(416);
        h.Add("Content-Range", "bytes */" + std::to_string(f.size)).Add("Content-Type", kPlainText);
        return finish(h, "");
    }
    const bool partial = range.kind == ByteRange::Part;
    ResponseHead h = start(partial ? 206 : 200);
    h.Add("Accept-Ranges", "bytes");
    validators(h);
    h.Add("Content-Type", type);
    if (coding != ContentCoding::Identity)
        h.Add("Content-Encoding", coding == ContentCoding::Brotli ? "br" : "gzip");
    a.first = partial ? range.first : 0;
    a.length = partial ? range.last - range.first + 1 : f.size;
    h.Add("Content-Length", std::to_string(coding == ContentCoding::Identity ? a.length : packedSize));
    if (partial)
        h.Add("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                   "/" + std::to_string(f.size));
    a.head = h.Text();
    if (!head)
        a.source = coding == ContentCoding::Identity ? HttpAnswer::Source::File : HttpAnswer::Source::Packed;
    return a;
}

HttpAnswer RefusalAnswer(int status) {
    HttpAnswer a;
    a.status = status;
    a.body = PlainBody(status);
    a.head = ResponseHead(status)
                 .Add("Connection", "close")
                 .Add("Content-Type", kPlainText)
                 .Add("Content-Length", std::to_string(a.body.size()))
                 .Text();
    return a;
}
