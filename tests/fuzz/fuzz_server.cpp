// libFuzzer target for the file server's request parsing: any bytes as a
// request head parse or are refused with 400, 431 or 505; what parses holds
// only what the grammar allows and parses the same once written out again;
// every Range value asks for bytes inside the file; no target leaves the root.
// The same bytes as a connection's input (several requests, pipelined, in
// pieces of any size) give the same steps however they are cut, within the
// head limit.
#include "host/server.h"
#include <cstddef>
#include <cstdint>

namespace {
bool Has(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
}

void CheckRange(std::string_view value, long long size) {
    const ByteRange r = ParseByteRange(value, size);
    if (r.kind == ByteRange::Part && !(r.first >= 0 && r.first <= r.last && r.last < size))
        __builtin_trap();
}
// The steps of one connection's input fed in pieces of the given size.
std::string Steps(std::string_view input, size_t piece) {
    RequestStream stream;
    std::string steps;
    size_t fed = 0;
    for (;;) {
        const RequestStream::Step step = stream.Next();
        if (step.kind == RequestStream::Step::NeedInput) {
            if (stream.HasEnded() || stream.Buffered().size() > RequestStream::kMaxHead)
                __builtin_trap();
            if (fed >= input.size())
                return steps + "more";
            stream.Append(input.substr(fed, piece));
            fed += piece;
            continue;
        }
        if (step.kind == RequestStream::Step::Ended)
            return steps + "end";
        if (step.kind == RequestStream::Step::Refuse) {
            if ((step.status != 400 && step.status != 431 && step.status != 505) || !stream.HasEnded())
                __builtin_trap();
            steps += std::to_string(step.status) + ";";
            continue;
        }
        if (step.keepAlive != KeepsConnection(step.request) || stream.HasEnded() == step.keepAlive ||
            step.request.target.empty() || step.request.target[0] != '/')
            __builtin_trap();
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

    const size_t piece = 1 + (data[0] ^ data[5]) % 61;
    if (Steps(head, piece) != Steps(head, head.size() + 1))
        __builtin_trap();

    HttpRequest r;
    const int status = ParseHttpRequest(head, r);
    if (status != 0) {
        if (status != 400 && status != 431 && status != 505)
            __builtin_trap();
        return 0;
    }
    if (r.method.empty() || r.target.empty() || r.target[0] != '/' || r.minorVersion < 0 ||
        r.minorVersion > 9)
        __builtin_trap();
    for (char c : r.method + r.target)
        if (c <= ' ' || c == 0x7F)
            __builtin_trap();
    std::string again = r.method + " " + r.target + " HTTP/1." + std::to_string(r.minorVersion) + "\r\n";
    for (const auto& [name, value] : r.fields) {
        if (name.empty() || Has(name, ":") || Has(value, "\r") || Has(value, "\n") ||
            (!value.empty() &&
             (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' || value.back() == '\t')))
            __builtin_trap();
        for (char c : name)
            if (c >= 'A' && c <= 'Z')
                __builtin_trap();
        again += name + ": " + value + "\r\n";
        if (name == "range")
            CheckRange(value, fileSize);
        else if (name == "accept-encoding")
            ChooseContentCoding(value);
    }
    IsLoopbackAuthority(r.authority, port);
    HttpRequest second;
    if (ParseHttpRequest(again + "\r\n", second) != 0 || second.method != r.method ||
        second.target != r.target || second.fields != r.fields || second.minorVersion != r.minorVersion)
        __builtin_trap();

    // The root does not exist, so nothing here is a folder.
    const std::string root = "/nonexistent-lumivox-root";
    const ResolvedPath where = StaticServer::Resolve(root, r.target);
    if (!where.file.empty() &&
        (where.file.compare(0, root.size() + 1, root + "/") != 0 || Has(where.file, "/../") ||
         Has(where.file, "/./") || Has(where.file.substr(root.size()), "//") ||
         Has(where.file, std::string(1, '\0'))))
        __builtin_trap();
    if (!where.redirect.empty())
        __builtin_trap();
    return 0;
}
