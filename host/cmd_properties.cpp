// properties: the element's property sheet, as the designer opens it; an
// accepted sheet is written back into the record file.
#include "host/session.h"
#include <cstdio>
#include <cstdlib>

namespace {
int RunProperties(HostContext& ctx) {
    if (!ctx.options.Has("--record"))
        throw UsageError("properties needs --record FILE: the record the sheet edits and writes back");
    if (!ctx.options.args.empty())
        throw UsageError("properties takes no arguments");
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw HostError("properties needs a display: set DISPLAY (or run under xvfb-run)");
    const std::string path = ctx.options.Get("--record");
    auto e = PrepareElement(ctx);
    const std::vector<BYTE> before = StoreRecordBytes(*e);
    // The module opens its own windows; this host is not a windowing program
    // and passes no parent.
    e->Properties(nullptr);
    const std::vector<BYTE> after = StoreRecordBytes(*e);
    // Cancel leaves the element untouched, so an unchanged record means
    // there is nothing to write.
    if (after == before) {
        std::printf("no changes; %s left as it was\n", TerminalText(path).c_str());
        return 0;
    }
    WriteFileAtomically(path, after);
    std::printf("saved %s\n", TerminalText(path).c_str());
    return 0;
}

CommandRegistration properties(
    {"properties", "properties --record FILE", "open the property sheet and write the record back on OK",
     "Loads the record from FILE, opens the element's property sheet (Tracks and\n"
     "Settings pages) and, when it is closed with OK and something changed, writes\n"
     "the record back to FILE atomically. Needs a display (X11).\n\n"
     "Example:\n  lumivox-host save player.lvxr\n  lumivox-host properties --record player.lvxr",
     RunProperties});
} // namespace
