// libFuzzer target for the host's project files (.lvxp): any bytes decode to
// a project or raise the host's error with a message, and a decoded project
// encodes and decodes again to the same players, bounds and records.
#include "host/project.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Project p;
    try {
        p = DecodeProject(std::vector<BYTE>(data, data + size), "fuzz.lvxp");
    } catch (const HostError& e) {
        if (std::string(e.what()).empty())
            __builtin_trap(); // an error must say what is wrong
        return 0;
    }
    const Project q = DecodeProject(EncodeProject(p), "again.lvxp");
    if (q.breakpoint != p.breakpoint || q.players.size() != p.players.size())
        __builtin_trap();
    for (size_t i = 0; i < p.players.size(); ++i) {
        const ProjectPlayer &a = p.players[i], &b = q.players[i];
        if (a.id != b.id || a.record != b.record || a.bounds.left != b.bounds.left ||
            a.bounds.top != b.bounds.top || a.bounds.right != b.bounds.right ||
            a.bounds.bottom != b.bounds.bottom)
            __builtin_trap();
    }
    return 0;
}
