// Project files from the command line: create one, list its players, add one.
#include "host/project.h"
#include <cstdio>

namespace {

ProjectPlayer NewPlayer(const ElementModule& module, const std::string& id, int index) {
    auto e = module.Create();
    e->SetID(ElementNumber(id));
    int w = 0, h = 0;
    e->GetMinimumSize(w, h);
    // Stacked down the page with a margin, at twice the minimum width.
    ProjectPlayer p;
    p.id = id;
    p.bounds = RECT{40, 40 + index * (h + 160), 40 + 2 * w, 40 + index * (h + 160) + h + 120};
    e->Move(&p.bounds);
    p.record = StoreRecordBytes(*e);
    return p;
}

int RunNew(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("project-new needs one FILE");
    const int n = ctx.options.GetInt("--players", 1);
    if (n < 0 || n > 1000)
        throw UsageError("--players must be between 0 and 1000");
    Project p;
    for (int i = 0; i < n; ++i)
        p.players.push_back(NewPlayer(ctx.module, p.NextId(), i));
    SaveProject(ctx.options.args[0], p);
    std::printf("%s: %d player(s)\n", TerminalText(ctx.options.args[0]).c_str(), n);
    return 0;
}

int RunList(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("project-list needs one FILE");
    Project p = LoadProject(ctx.options.args[0], &ctx.module);
    std::printf("breakpoint: %d\n", p.breakpoint);
    for (const ProjectPlayer& pl : p.players)
        std::printf("%-12s %d,%d,%d,%d  record %zu bytes%s\n", pl.id.c_str(), int(pl.bounds.left),
                    int(pl.bounds.top), int(pl.bounds.right), int(pl.bounds.bottom), pl.record.size(),
                    pl.evenLoudness ? "" : "  even loudness off");
    return 0;
}

int RunAdd(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("project-add needs one FILE");
    const std::string path = ctx.options.args[0];
    Project p = LoadProject(path, &ctx.module);
    std::string id = ctx.options.Has("--id") ? ElementId(ctx.options) : p.NextId();
    if (p.Find(id))
        throw HostError(path + " already has a player " + id);
    ProjectPlayer pl = NewPlayer(ctx.module, id, int(p.players.size()));
    if (ctx.options.Has("--record")) {
        auto e = ctx.module.Create();
        LoadRecordFile(*e, ctx.options.Get("--record"));
        e->SetID(ElementNumber(id));
        pl.record = StoreRecordBytes(*e);
    }
    p.players.push_back(std::move(pl));
    SaveProject(path, p);
    std::printf("%s: added %s\n", TerminalText(path).c_str(), TerminalText(id).c_str());
    return 0;
}

int RunEvenLoudness(HostContext& ctx) {
    const Options& o = ctx.options;
    if (o.args.size() != 1 || (o.args[0] != "on" && o.args[0] != "off"))
        throw UsageError("even-loudness needs on or off");
    if (!o.Has("--project"))
        throw UsageError("even-loudness needs --project FILE (with --player ID)");
    const std::string path = o.Get("--project");
    Project p = LoadProject(path, &ctx.module);
    ProjectPlayer& pl = ProjectPlayerFor(p, o);
    pl.evenLoudness = o.args[0] == "on";
    SaveProject(path, p);
    std::printf("%s: even loudness %s for %s\n", path.c_str(), o.args[0].c_str(), pl.id.c_str());
    return 0;
}

CommandRegistration
    cmdEvenLoudness({"even-loudness", "even-loudness on|off --project P --player ID",
                     "play a player's tracks at their measured gains, or each at its own level",
                     "A setting of the page, kept in the project beside the player: on (the default), the\n"
                     "published player plays every track at the gain measured when it was added, so that\n"
                     "tracks from different sources sound equally loud; off, each plays at its own level.\n\n"
                     "Example:\n  lumivox-host even-loudness off --project site.lvxp --player lumivox1",
                     RunEvenLoudness});
CommandRegistration
    cmdNew({"project-new", "project-new FILE", "create a project file with default players",
            "Writes a new .lvxp project with --players N default players (lumivox1, lumivox2, ...)\n"
            "stacked down the page.\n\nExample:\n  lumivox-host project-new site.lvxp --players 2",
            RunNew});
CommandRegistration
    cmdList({"project-list", "project-list FILE", "list the players of a project file",
             "Opens a .lvxp project, checks that every record loads, and lists each player with\n"
             "its bounds.\n\nExample:\n  lumivox-host project-list site.lvxp",
             RunList});
CommandRegistration
    cmdAdd({"project-add", "project-add FILE", "add a player to a project file",
            "Adds a default player (or the element of --record) to a .lvxp project, under --id or\n"
            "the next free lumivoxN.\n\nExample:\n  lumivox-host project-add site.lvxp --id hero",
            RunAdd});
} // namespace
