// Project files from the command line: create one, list its pages and
// players, add a player, add or remove a page.
#include "host/project.h"
#include "host/session.h"
#include <cstdio>
#include <filesystem>

namespace {
OptionRegistration optTitle({"--title", "TEXT",
                             "project-new, project-page-add: the page's title (default: its name)"});
OptionRegistration
    optContent({"--content", "FILE",
                "project-new, project-page-add: an HTML fragment file placed in the page's main landmark"});

// Creates, lists and extends project files whose players each hold an identifier, bounds and a
// stored object record. NewPlayer builds one such player from a default element, and both RunNew
// and RunAdd use it. The handlers change a Project in memory and call SaveProject once, near the
// end, so a throw before that call leaves the file untouched.
ProjectPlayer NewPlayer(const ElementModule& module, const std::string& id, int index) {
    auto e = module.Create();
    e->SetID(ElementNumber(id));
    int w = 0, h = 0;
    e->GetMinimumSize(w, h);
    // Stacked down the page with a margin, at twice the minimum width.
    ProjectPlayer p;
    p.id = id;
    // The step from one player to the next is h + 160 and the height is h + 120, which leaves a
    // gap of 40. With a minimum of 300 x 100, index 0 gets 40,40,640,260 and index 1 gets
    // 40,300,640,520.
    p.bounds = RECT{40, 40 + index * (h + 160), 40 + 2 * w, 40 + index * (h + 160) + h + 120};
    e->Move(&p.bounds);
    // Taken last, so that the element already has its number and bounds when it is stored.
    p.record = StoreRecordBytes(*e);
    return p;
}

// --content as the project keeps it; the file is read now, so that a wrong
// name is found before the site is published.
std::string ContentOption(const Options& o) {
    if (!o.Has("--content"))
        return "";
    const std::string content = o.Get("--content");
    ReadWholeFile(content);
    return std::filesystem::absolute(content).string();
}

int RunNew(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("project-new needs one FILE");
    const int n = ctx.options.GetInt("--players", 1);
    if (n < 0 || n > 1000)
        throw UsageError("--players must be between 0 and 1000");
    Project p;
    ProjectPage& page = p.pages.front();
    page.title = ctx.options.Get("--title", page.title);
    page.content = ContentOption(ctx.options);
    for (int i = 0; i < n; ++i)
        page.players.push_back(NewPlayer(ctx.module, page.NextId(), i));
    SaveProject(ctx.options.args[0], p);
    std::printf("%s: %d player(s)\n", TerminalText(ctx.options.args[0]).c_str(), n);
    return 0;
}

int RunList(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("project-list needs one FILE");
    Project p = LoadProject(ctx.options.args[0], &ctx.module);
    std::printf("breakpoint: %d\n", p.breakpoint);
    for (const ProjectPage& page : p.pages) {
        std::printf("page %s  \"%s\"%s%s\n", page.name.c_str(), TerminalText(page.title).c_str(),
                    page.content.empty() ? "" : "  content ", TerminalText(page.content).c_str());
        for (const ProjectPlayer& pl : page.players)
            std::printf("%-12s %d,%d,%d,%d  record %zu bytes%s\n", pl.id.c_str(), int(pl.bounds.left),
                        int(pl.bounds.top), int(pl.bounds.right), int(pl.bounds.bottom), pl.record.size(),
                        pl.evenLoudness ? "" : "  even loudness off");
    }
    return 0;
}

int RunAdd(HostContext& ctx) {
    if (ctx.options.args.size() != 1)
        throw UsageError("project-add needs one FILE");
    const std::string path = ctx.options.args[0];
    Project p = LoadProject(path, &ctx.module);
    ProjectPage& page = ProjectPageFor(p, ctx.options);
    std::string id = ctx.options.Has("--id") ? ElementId(ctx.options) : page.NextId();
    if (page.Find(id))
        throw HostError(path + " already has a player " + id +
                        (p.pages.size() > 1 ? " on " + page.name : ""));
    ProjectPlayer pl = NewPlayer(ctx.module, id, int(page.players.size()));
    if (ctx.options.Has("--record")) {
        auto e = ctx.module.Create();
        LoadRecordFile(*e, ctx.options.Get("--record"));
        e->SetID(ElementNumber(id));
        pl.record = StoreRecordBytes(*e);
    }
    page.players.push_back(std::move(pl));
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

std::string PageNameArgument(const std::string& given) {
    const std::string name = PageFileName(given);
    if (!IsValidPageName(name))
        throw UsageError("the page name '" + given +
                         "' is not allowed; it must be lower-case letters, digits, '-' or '_' (and .html)");
    return name;
}

int RunPageAdd(HostContext& ctx) {
    const Options& o = ctx.options;
    if (o.args.size() != 2)
        throw UsageError("project-page-add needs a FILE and a page NAME");
    const std::string path = o.args[0];
    Project p = LoadProject(path, &ctx.module);
    ProjectPage page;
    page.name = PageNameArgument(o.args[1]);
    if (p.Page(page.name))
        throw HostError(path + " already has a page " + page.name);
    page.title = o.Get("--title", page.name.substr(0, page.name.size() - 5));
    page.content = ContentOption(o);
    const int n = o.GetInt("--players", 0);
    if (n < 0 || n > 1000)
        throw UsageError("--players must be between 0 and 1000");
    for (int i = 0; i < n; ++i)
        page.players.push_back(NewPlayer(ctx.module, page.NextId(), i));
    p.pages.push_back(std::move(page));
    SaveProject(path, p);
    std::printf("%s: added page %s\n", TerminalText(path).c_str(), p.pages.back().name.c_str());
    return 0;
}

int RunPageRemove(HostContext& ctx) {
    const Options& o = ctx.options;
    if (o.args.size() != 2)
        throw UsageError("project-page-remove needs a FILE and a page NAME");
    const std::string path = o.args[0];
    Project p = LoadProject(path, &ctx.module);
    const std::string name = PageFileName(o.args[1]);
    ProjectPage* page = p.Page(name);
    if (!page)
        throw HostError(path + " has no page " + TerminalText(o.args[1]));
    if (p.pages.size() == 1)
        throw HostError(path + ": " + name + " is the only page; a site keeps at least one");
    p.pages.erase(p.pages.begin() + (page - p.pages.data()));
    SaveProject(path, p);
    std::printf("%s: removed page %s\n", TerminalText(path).c_str(), name.c_str());
    return 0;
}

CommandRegistration
    cmdNew({"project-new", "project-new FILE", "create a project file with default players",
            "Writes a new .lvxp project with --players N default players (lumivox1, lumivox2, ...)\n"
            "stacked down the page.\n\nExample:\n  lumivox-host project-new site.lvxp --players 2",
            RunNew});
CommandRegistration
    cmdList({"project-list", "project-list FILE", "list the pages and players of a project file",
             "Opens a .lvxp project, checks that every record loads, and lists each page (file\n"
             "name, title, content fragment) with its players and their bounds.\n\n"
             "Example:\n  lumivox-host project-list site.lvxp",
             RunList});
CommandRegistration
    cmdPageAdd({"project-page-add", "project-page-add FILE NAME", "add a page to a project's site",
                "Adds the page NAME (published as NAME.html) to a .lvxp project, with --title TEXT,\n"
                "--content FRAGMENT.html placed in its main landmark and --players N default players.\n"
                "A player with the same identifier as one on another page is the same player to a\n"
                "visitor: it keeps playing when they follow a link there.\n\n"
                "Example:\n  lumivox-host project-page-add site.lvxp tour --title Tour --content tour.html\n"
                "  lumivox-host project-add site.lvxp --page tour --id lumivox1 --record player.lvxr",
                RunPageAdd});
CommandRegistration
    cmdPageRemove({"project-page-remove", "project-page-remove FILE NAME", "remove a page from a project",
                   "Removes the page NAME and its players from a .lvxp project; the last page stays.\n\n"
                   "Example:\n  lumivox-host project-page-remove site.lvxp tour",
                   RunPageRemove});
CommandRegistration
    cmdAdd({"project-add", "project-add FILE", "add a player to a project file",
            "Adds a default player (or the element of --record) to a .lvxp project, on --page\n"
            "(default the first page), under --id or the next free lumivoxN.\n\nExample:\n  lumivox-host "
            "project-add site.lvxp --id hero",
            RunAdd});
} // namespace
