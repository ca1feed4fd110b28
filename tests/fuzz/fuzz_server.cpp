// libFuzzer target for the file server's HTTP, all of it that runs without a
// socket: any bytes as a request head parse or are refused with 400, 431 or
// 505; what parses holds only what the grammar allows and parses the same once
// written out again; every Range value asks for bytes inside the file. The
// same bytes as a connection's input (several requests, pipelined, in pieces
// of any size) give the same steps however they are cut, within the head
// limit; and every request among them is answered from a small site in memory
// (folders, texts, media, a link out, a pipe, a file gone since): a head that
// frames its body, bytes inside the file, only paths inside the site, and a
// status that fits the request and what the site said of its file.
#include "host/http.h"
#include <cstddef>
#include <cstdint>
#include <map>

namespace {
bool Has(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
}

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

void CheckRange(std::string_view value, long long size) {
    const ByteRange r = ParseByteRange(value, size);
    if (r.kind == ByteRange::Part)
        Check(r.first >= 0 && r.first <= r.last && r.last < size);
}

const std::string kRoot = "/site";
// Later than every file's time, so that a date the client was given can match.
constexpr time_t kNow = 1800000000;

// The site: what Reach and Open answer for each path, as a folder, links and
// a swap between the two calls would make them answer.
class MemorySite : public HttpSite {
  public:
    struct File {
        std::string bytes;
        int reach = 0, open = 0;
        long long mtime = 1700000000;
    };
    explicit MemorySite(long long mediaSize, Packing packing) : m_packing(packing) {
        m_files["/site/index.html"].bytes = "<!DOCTYPE html><p>hi</p>";
        m_files["/site/a.wav"].bytes = std::string(size_t(mediaSize), 'a');
        m_files["/site/empty.wav"].bytes = "";
        m_files["/site/audio/index.html"].bytes = "<p>audio</p>";
        m_files["/site/js/lumivox.min.js"].bytes = "var x = 1;";
        m_files["/site/css/lumivox.css"].bytes = ".a{}";
        m_files["/site/notes.txt"].bytes = std::string(300, 'n');
        m_files["/site/leak.txt"].reach = 403; // a link out of the site
        m_files["/site/pipe.wav"].open = 403;  // not a regular file
        m_files["/site/gone.html"].open = 404; // removed after Reach looked
        m_files["/site/a b.wav"].bytes = "0123456789";
        m_files["/site/a b.wav"].mtime = kNow + 100; // from a clock ahead of the server's
    }
    bool IsFolder(const std::string& path) override {
        return path == "/site/" || path == "/site/audio" || path == "/site/audio/" || path == "/site/out" ||
               path == "/site/out/";
    }
    int Reach(const std::string& path) override {
        Check(path.compare(0, kRoot.size() + 1, kRoot + "/") == 0 && !Has(path, "/../") &&
              !Has(path, "/./") && !Has(path.substr(kRoot.size()), "//") && !Has(path, std::string(1, '\0')));
        reached = path;
        if (path.rfind("/site/out", 0) == 0)
            return 403; // a folder linked from outside
        if (IsFolder(path))
            return 0;
        auto it = m_files.find(path);
        return it == m_files.end() ? 404 : it->second.reach;
    }
    int Open(const std::string& path, HttpFile& out) override {
        Check(path == reached);
        auto it = m_files.find(path);
        Check(it != m_files.end()); // a folder was redirected or led to its index
        if (it->second.open)
            return it->second.open;
        opened = &it->second;
        out.path = path;
        out.size = (long long)it->second.bytes.size();
        out.inode = std::hash<std::string>()(path);
        out.mtimeSec = it->second.mtime;
        out.mtimeNsec = 5;
        return 0;
    }
    Packing Pack(ContentCoding coding, const std::string& version, long long& packedSize) override {
        Check(opened && coding != ContentCoding::Identity && !version.empty());
        packed = true;
        if (m_packing == Packing::Ready)
            packedSize = (long long)opened->bytes.size() / 2 + 1;
        return m_packing;
    }
    void Reset(Packing packing) {
        m_packing = packing;
        reached.clear();
        opened = nullptr;
        packed = false;
    }

    std::string reached;
    const File* opened = nullptr;
    bool packed = false;

  private:
    std::map<std::string, File> m_files;
    Packing m_packing;
};

// The fields of a head that is framed right: the status line, lines that end
// in CRLF, the empty line only at the end.
std::map<std::string, std::string> HeadFields(const HttpAnswer& a) {
    const std::string& h = a.head;
    Check(h.rfind("HTTP/1.1 " + std::to_string(a.status) + " ", 0) == 0);
    Check(h.size() >= 4 && h.compare(h.size() - 4, 4, "\r\n\r\n") == 0 && h.find("\r\n\r\n") == h.size() - 4);
    std::map<std::string, std::string> fields;
    for (size_t at = h.find("\r\n") + 2; at < h.size() - 2;) {
        const size_t eol = h.find("\r\n", at);
        const std::string line = h.substr(at, eol - at);
        Check(!Has(line, "\r") && !Has(line, "\n"));
        const size_t colon = line.find(": ");
        Check(colon != std::string::npos && colon > 0);
        Check(fields.emplace(line.substr(0, colon), line.substr(colon + 2)).second); // each field once
        at = eol + 2;
    }
    return fields;
}

bool HasConditional(const HttpRequest& r) {
    return r.Count("if-none-match") != 0 || r.Count("if-modified-since") != 0;
}

void CheckAnswer(const HttpRequest& r, bool keepAlive, int port, MemorySite& site, Packing packing) {
    site.Reset(packing);
    const HttpAnswer a = AnswerRequest(r, keepAlive, port, kRoot, site, kNow);
    if (a.wait) {
        Check(packing == Packing::Wait && site.packed && a.head.empty() && a.body.empty());
        // Asked again once the packing is done, it goes out packed.
        return CheckAnswer(r, keepAlive, port, site, Packing::Ready);
    }
    const auto fields = HeadFields(a);
    auto field = [&](const char* name) {
        auto it = fields.find(name);
        return it == fields.end() ? std::string("(none)") : it->second;
    };
    const bool head = r.method == "HEAD";
    Check(field("Connection") == (!keepAlive ? "close" : r.minorVersion == 0 ? "keep-alive" : "(none)"));
    const bool loopback =
        (r.authority.empty() && r.minorVersion == 0) || IsLoopbackAuthority(r.authority, port);
    Check((a.status == 421) == !loopback);
    Check(a.status == 421 || (a.status == 405) == (r.method != "GET" && !head));
    Check(a.body.empty() || (!head && a.source == HttpAnswer::Source::Memory));
    Check(!head || a.source == HttpAnswer::Source::Memory);

    switch (a.status) {
    case 200:
    case 206: {
        Check(site.opened != nullptr);
        const long long size = (long long)site.opened->bytes.size();
        Check(field("Content-Type") == HttpContentType(site.reached));
        Check(field("ETag").front() == '"' && field("Accept-Ranges") == "bytes");
        const bool packed = field("Content-Encoding") != "(none)";
        Check(packed == (site.packed && packing == Packing::Ready));
        if (packed)
            Check(a.status == 200 && (head || a.source == HttpAnswer::Source::Packed) &&
                  field("Content-Length") == std::to_string(size / 2 + 1));
        else
            Check(field("Content-Length") == std::to_string(a.length) &&
                  (head || a.source == HttpAnswer::Source::File));
        Check(a.first >= 0 && a.length >= 0 && a.first + a.length <= size);
        if (a.status == 206)
            Check(!head && r.Count("range") == 1 && a.length > 0 &&
                  field("Content-Range") == "bytes " + std::to_string(a.first) + "-" +
                                                std::to_string(a.first + a.length - 1) + "/" +
                                                std::to_string(size));
        else
            Check(a.first == 0 && (packed || a.length == size) && field("Content-Range") == "(none)");
        break;
    }
    case 304:
        Check(site.opened != nullptr && HasConditional(r) && field("Content-Length") == "(none)" &&
              field("ETag") != "(none)" && a.body.empty());
        break;
    case 416:
        Check(site.opened != nullptr && !head && r.Count("range") == 1 &&
              field("Content-Range") == "bytes */" + std::to_string(site.opened->bytes.size()));
        break;
    case 301: {
        // Back to the folder with its slash, the query kept.
        const std::string path = r.target.substr(0, r.target.find_first_of("?#"));
        Check(site.opened == nullptr && site.IsFolder(site.reached) &&
              field("Location").rfind(path + "/", 0) == 0 && field("Content-Length") == "0");
        break;
    }
    case 403:
    case 404:
        Check(site.opened == nullptr); // refused before a file was read
        [[fallthrough]];
    case 405:
    case 421:
        Check(a.source == HttpAnswer::Source::Memory && field("Content-Type") == "text/plain; charset=utf-8");
        break;
    default:
        __builtin_trap();
    }
    if (a.source == HttpAnswer::Source::Memory && !head && a.status != 304)
        Check(field("Content-Length") == std::to_string(a.body.size()));
}

// The steps of one connection's input fed in pieces of the given size, each
// request answered from the site.
std::string Steps(std::string_view input, size_t piece, int port, MemorySite& site, Packing packing) {
    RequestStream stream;
    std::string steps;
    size_t fed = 0;
    for (;;) {
        const RequestStream::Step step = stream.Next();
        if (step.kind == RequestStream::Step::NeedInput) {
            Check(!stream.HasEnded() && stream.Buffered().size() <= RequestStream::kMaxHead);
            if (fed >= input.size())
                return steps + "more";
            stream.Append(input.substr(fed, piece));
            fed += piece;
            continue;
        }
        if (step.kind == RequestStream::Step::Ended)
            return steps + "end";
        if (step.kind == RequestStream::Step::Refuse) {
            Check((step.status == 400 || step.status == 431 || step.status == 505) && stream.HasEnded());
            const HttpAnswer a = RefusalAnswer(step.status);
            const auto fields = HeadFields(a);
            Check(fields.at("Connection") == "close" &&
                  fields.at("Content-Length") == std::to_string(a.body.size()) && !a.body.empty());
            steps += std::to_string(step.status) + ";";
            continue;
        }
        Check(step.keepAlive == KeepsConnection(step.request) && stream.HasEnded() != step.keepAlive &&
              !step.request.target.empty() && step.request.target[0] == '/');
        CheckAnswer(step.request, step.keepAlive, port, site, packing);
        steps += step.request.method + " " + step.request.target + (step.keepAlive ? "+;" : "-;");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Six bytes first: the file's size for Range (up to 4 GiB) and the port.
    if (size < 6)
        return 0;
    const long long fileSize =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<long long>(data[3]) << 24);
    const int port = data[4] | (data[5] << 8);
    const std::string_view head(reinterpret_cast<const char*>(data + 6), size - 6);
    CheckRange(head, fileSize);
    ChooseContentCoding(head);
    IsLoopbackAuthority(head, port);

    // The site's media file is kept small; Range arithmetic on large sizes is
    // checked above.
    const Packing packing = Packing((data[1] ^ data[4]) % 3);
    MemorySite site(fileSize % 4096, packing);
    const size_t piece = 1 + (data[0] ^ data[5]) % 61;
    Check(Steps(head, piece, port, site, packing) == Steps(head, head.size() + 1, port, site, packing));

    HttpRequest r;
    const int status = ParseHttpRequest(head, r);
    if (status != 0) {
        Check(status == 400 || status == 431 || status == 505);
        return 0;
    }
    Check(!r.method.empty() && !r.target.empty() && r.target[0] == '/' && r.minorVersion >= 0 &&
          r.minorVersion <= 9);
    for (char c : r.method + r.target)
        Check(c > ' ' && c != 0x7F);
    std::string again = r.method + " " + r.target + " HTTP/1." + std::to_string(r.minorVersion) + "\r\n";
    for (const auto& [name, value] : r.fields) {
        Check(!name.empty() && !Has(name, ":") && !Has(value, "\r") && !Has(value, "\n") &&
              (value.empty() || (value.front() != ' ' && value.back() != ' ' && value.front() != '\t' &&
                                 value.back() != '\t')));
        for (char c : name)
            Check(c < 'A' || c > 'Z');
        again += name + ": " + value + "\r\n";
        if (name == "range")
            CheckRange(value, fileSize);
        else if (name == "accept-encoding")
            ChooseContentCoding(value);
    }
    IsLoopbackAuthority(r.authority, port);
    HttpRequest second;
    Check(ParseHttpRequest(again + "\r\n", second) == 0 && second.method == r.method &&
          second.target == r.target && second.fields == r.fields && second.minorVersion == r.minorVersion);

    // A head that parses alone is answered whatever the connection would do
    // with it, and for either Connection field.
    CheckAnswer(r, true, port, site, packing);
    CheckAnswer(r, false, port, site, packing);
    return 0;
}
