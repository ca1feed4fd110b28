// info and save: what the module says about itself, and the object record.
#include "host/session.h"
#include <cstdio>

namespace {
// Both commands prepare one element from the options and then read from it. One prints the
// module's own texts and the element's values to standard output, the other stores the element's
// record in a file. PrepareElement runs first in each, so what the options ask for is in place
// before anything is read.
int RunInfo(HostContext& ctx) {
    auto e = PrepareElement(ctx);
    int w = 0, h = 0;
    e->GetMinimumSize(w, h);
    std::printf("module:        %s\n", TerminalText(ctx.module.Path()).c_str());
    std::printf("version:       %d\n", e->GetVersion());
    std::printf("toolbar text:  %s\n", Narrow(CString(ctx.module.GetToolbarText())).c_str());
    std::printf("description:   %s\n", Narrow(CString(ctx.module.GetDescription())).c_str());
    std::printf("display mode:  %d\n", e->GetDisplayMode());
    std::printf("minimum size:  %d x %d\n", w, h);
    const int n = e->GetAssetCount();
    std::printf("assets:        %d\n", n);
    // NarrowPath gives the path's own bytes and TerminalText then escapes controls and invalid
    // UTF-8, so an odd file name stays on its line.
    for (int i = 0; i < n; ++i)
        std::printf("  %2d  %s\n", i, TerminalText(NarrowPath(e->GetAssetFileName(i))).c_str());
    return 0;
}

int RunSave(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("save needs one FILE");
    auto e = PrepareElement(ctx);
    // The record is complete in memory before the write starts, so a failure while storing it
    // leaves an existing FILE as it was.
    WriteFileAtomically(ctx.options.args[0], StoreRecordBytes(*e));
    return 0;
}

CommandRegistration
    info({"info", "info", "show the module's version, texts, display mode, minimum size and assets",
          "Loads the module, creates one element (with --record and --breakpoint applied) and\n"
          "prints what the host learns from it.\n\n"
          "Example:\n  lumivox-host info --record player.lvxr",
          RunInfo});
CommandRegistration
    save({"save", "save FILE", "write the element's object record to FILE",
          "Creates an element (default settings, or --record applied), then stores its record\n"
          "with Serialize into FILE, replacing it atomically.\n\n"
          "Example:\n  lumivox-host save default.lvxr",
          RunSave});
} // namespace
