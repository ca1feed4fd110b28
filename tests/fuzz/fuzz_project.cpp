// libFuzzer target for the host's project files (.lvxp): any bytes decode to
// a project or raise the host's error with a message, and a decoded project
// encodes and decodes again to the same pages, players, bounds and records.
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
    if (q.breakpoint != p.breakpoint || q.pages.size() != p.pages.size())
        __builtin_trap();
    for (size_t k = 0; k < p.pages.size(); ++k) {
        const ProjectPage &pa = p.pages[k], &qa = q.pages[k];
        if (pa.name != qa.name || pa.title != qa.title || pa.content != qa.content ||
            pa.players.size() != qa.players.size())
            __builtin_trap();
        for (size_t i = 0; i < pa.players.size(); ++i) {
            const ProjectPlayer &a = pa.players[i], &b = qa.players[i];
            if (a.id != b.id || a.record != b.record || a.bounds.left != b.bounds.left ||
                a.bounds.top != b.bounds.top || a.bounds.right != b.bounds.right ||
                a.bounds.bottom != b.bounds.bottom)
                __builtin_trap();
        }
    }
    return 0;
}
