/*
 * Turns the shared command-line options into a ready element, and carries results back out to
 * record files, project files or published pages. PrepareElement loads the record, applies the
 * breakpoint, identifier and folders, and hands the element to the command; StoreElementBack later
 * writes its record to the place the same options name. Both find a project's player through
 * ProjectPlayerFor, so they agree on which one is meant. The two publish wrappers run the page or
 * site publisher with a progress line and print its warnings to stderr. No state is kept here
 * between calls: options are read again each time, and a project is loaded afresh for the write.
 */
#include "host/session.h"
#include "host/page.h"
#include "host/project.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// These objects stand at namespace scope, so they are constructed during static initialization,
// not by a call from a command. A nullptr in the second place goes with the options that are plain
// switches and take no value.
OptionRegistration optModule(
    {"--module", "PATH", "the element module to load (default: LUMIVOX_MODULE, then next to this program)"});
OptionRegistration optRecord({"--record", "FILE",
                              "load this object record into the element before the command"});
OptionRegistration optProject({"--project", "FILE",
                               "take the element from this project file (with --player)"});
OptionRegistration optPlayer({"--player", "ID",
                              "the player of --project to use (may be left out when it has one player)"});
OptionRegistration optNoSwap({"--no-page-swap", nullptr,
                              "publish, demo: a link to another page of the site is a plain page load, which "
                              "ends the music"});
OptionRegistration optNoResume(
    {"--no-resume", nullptr, "publish, demo: a player coming back to the site starts from the first track"});
OptionRegistration optPage({"--page", "NAME",
                            "the page of --project (default: the first page that has the --player)"});
OptionRegistration optBreakpoint({"--breakpoint", "N",
                                  "select breakpoint N (LoadBreakpointData) before the command"});
OptionRegistration optFolder({"--folder", "EXT=DIR",
                              "publish files with extension EXT into DIR (repeatable)"});
OptionRegistration optRoot({"--root", "DIR", "the site's root folder for media files"});
OptionRegistration optShared({"--shared", "PREFIX", "URL prefix in front of published media paths"});
OptionRegistration optId({"--id", "NAME", "element identifier that replaces $ID$ (default lumivox1)"});
OptionRegistration
    optReplace({"--replace", nullptr,
                "publish, demo: replace an index.html in the folder that Lumivox did not publish"});
OptionRegistration optHelp({"--help", nullptr, "show help (for a command: lumivox-host COMMAND --help)"});
} // namespace

// Without --id the --player name serves, so "--player intro" alone gives "intro". The check covers
// whichever source the name came from.
std::string ElementId(const Options& o) {
    std::string id = o.Get("--id", o.Get("--player", "lumivox1"));
    if (!IsValidElementId(id))
        throw UsageError("--id must be a letter or '_' followed by letters, digits or '_', and not a script "
                         "word such as 'class' or 'location': '" +
                         id + "'");
    return id;
}

// Traced example: ".mp3=media/audio/" splits at index 4 into ".mp3" and "media/audio/", and ends
// as the entry "mp3|media/audio". Entries keep the order of the options.
std::vector<std::string> PublishFolderEntries(const Options& o) {
    std::vector<std::string> out;
    for (const std::string& f : o.All("--folder")) {
        size_t eq = f.find('=');
        // Only the first '=' separates, so DIR may itself contain one. An '=' at index 0 means
        // there is no extension, which is refused like a missing '='.
        if (eq == std::string::npos || eq == 0)
            throw UsageError("--folder needs EXT=DIR, not '" + f + "'");
        std::string ext = f.substr(0, eq), dir = f.substr(eq + 1);
        while (!ext.empty() && ext[0] == '.')
            ext.erase(0, 1);
        while (!dir.empty() && dir.back() == '/')
            dir.pop_back();
        out.push_back(ext + "|" + dir);
    }
    return out;
}

ElementModule::Element PrepareElement(HostContext& ctx) {
    const Options& o = ctx.options;
    auto e = ctx.module.Create();
    if (o.Has("--record") && o.Has("--project"))
        throw UsageError("give either --record or --project, not both");
    // -1 stands for "no breakpoint chosen" until the project supplies its own.
    int breakpoint = o.GetInt("--breakpoint", -1);
    if (o.Has("--project")) {
        const std::string path = o.Get("--project");
        Project p = LoadProject(path);
        // A reference into the local p, so it is good only inside this block; the record and the
        // bounds must be applied before p goes.
        const ProjectPlayer& pl = ProjectPlayerFor(p, o);
        LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
        e->Move(&pl.bounds);
        if (!o.Has("--breakpoint"))
            breakpoint = p.breakpoint;
    }
    if (o.Has("--record"))
        LoadRecordFile(*e, o.Get("--record"));
    // A project's own breakpoint of -1 loads nothing, but an explicit --breakpoint is passed on
    // whatever its value.
    if (o.Has("--breakpoint") || breakpoint != -1)
        e->LoadBreakpointData(breakpoint, 0);
    e->SetID(ElementNumber(ElementId(o)));
    if (o.Has("--root"))
        e->SetRootFolder(Wide(WithSlash(o.Get("--root"))));
    if (o.Has("--shared"))
        e->SetSharedFolder(Wide(o.Get("--shared")));
    CStringArray folders;
    for (const std::string& entry : PublishFolderEntries(o))
        folders.Add(Wide(entry));
    e->SetPublishFolders(folders);
    return e;
}

// The result refers into p, which must outlive it. Without --page the project must hold at least
// one page, since front() on an empty vector is undefined.
ProjectPage& ProjectPageFor(Project& p, const Options& o) {
    if (!o.Has("--page"))
        return p.pages.front();
    if (ProjectPage* page = p.Page(PageFileName(o.Get("--page"))))
        return *page;
    throw HostError(o.Get("--project") + " has no page " + o.Get("--page"));
}

// With --player, pages are searched in order and the first match wins; --page narrows that to one
// page, compared by address because ProjectPageFor returns an element of p.pages itself. An
// unknown --page therefore fails there, before the "no player" error is reached.
ProjectPlayer& ProjectPlayerFor(Project& p, const Options& o) {
    const std::string path = o.Get("--project");
    if (o.Has("--player")) {
        // One identifier on several pages is one player of the site; the first page's record is its own.
        for (ProjectPage& page : p.pages)
            if (!o.Has("--page") || &page == &ProjectPageFor(p, o))
                if (ProjectPlayer* pl = page.Find(o.Get("--player")))
                    return *pl;
        throw HostError(path + " has no player " + o.Get("--player"));
    }
    ProjectPage& page = ProjectPageFor(p, o);
    if (page.players.size() == 1)
        return page.players.front();
    // Each identifier brings its own leading space, so players a and b are shown as "( a b )".
    std::string ids;
    for (const ProjectPlayer& pl : page.players)
        ids += " " + pl.id;
    throw UsageError(path + " has " + std::to_string(page.players.size()) +
                     " players; choose one with --player ID (" + (ids.empty() ? std::string(" none") : ids) +
                     " )");
}

void StoreElementBack(HostContext& ctx, IBrixelElement& e) {
    const Options& o = ctx.options;
    if (o.Has("--project")) {
        const std::string path = o.Get("--project");
        // The project is read again, and only this player's record is replaced before saving.
        // Bounds and breakpoint stay as the file has them, even if the element's were changed.
        Project p = LoadProject(path);
        ProjectPlayer& pl = ProjectPlayerFor(p, o);
        pl.record = StoreRecordBytes(e);
        SaveProject(path, p);
    } else if (o.Has("--record")) {
        WriteFileAtomically(o.Get("--record"), StoreRecordBytes(e));
    } else {
        throw UsageError("nothing to write back to: give --record FILE or --project FILE --player ID");
    }
}

// The root gets its slash through WithSlash just as in PrepareElement, so the publisher and the
// element work with the same text.
MediaFolders MediaFoldersOf(const Options& o) {
    MediaFolders media;
    if (o.Has("--root"))
        media.root = WithSlash(o.Get("--root"));
    media.shared = o.Get("--shared");
    return media;
}

// The options are negative and the arguments positive: with neither given, both are true.
std::string SiteSwitches(const Options& o) {
    return SiteSwitchesText(!o.Has("--no-page-swap"), !o.Has("--no-resume"));
}

TerminalProgress::TerminalProgress(std::string doing) : m_doing(std::move(doing)) {
    // A log gets no carriage returns.
    if (!::isatty(STDERR_FILENO))
        return;
    // The callback captures this, so it must not be called after the object ends; the deleted copy
    // operations keep it from being carried into another object.
    m_report = [this](size_t done, size_t total) {
        std::fprintf(stderr, "\r%s: %zu of %zu", m_doing.c_str(), done, total);
        // At 3 of 12 the line stands and the destructor would clear it; at 12 of 12 it is erased
        // right here and the destructor has nothing left to do.
        m_standing = done != total;
        if (!m_standing)
            std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    };
}

TerminalProgress::~TerminalProgress() {
    if (m_standing) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}

namespace {
// Publish is called with a pointer to the local warnings list and must not keep it. Its return
// value is passed through, whatever the type.
template <class Publish> auto WithWarnings(Publish publish) {
    std::vector<std::string> warnings;
    const auto print = [&] {
        for (const std::string& w : warnings)
            std::fprintf(stderr, "lumivox-host: warning: %s\n", TerminalText(w).c_str());
    };
    try {
        auto out = publish(&warnings);
        print();
        return out;
    } catch (const PublishIncomplete&) {
        // An incomplete publish still shows its warnings, then goes on to the caller unchanged.
        print();
        throw;
    } catch (const ForeignPage& e) {
        // Becomes a HostError so that the message can name the option that lets the publish go
        // ahead.
        throw HostError(std::string(e.what()) +
                        ". Give --replace to replace it, or publish into another folder.");
    }
}
} // namespace

std::vector<std::string> PublishSiteWithWarnings(const std::vector<SitePage>& pages,
                                                 const std::vector<std::string>& folderTable,
                                                 const std::string& outDir, const PageContent& base,
                                                 const MediaFolders& media) {
    // Declared before the publish starts, because the progress callback points into it and must
    // stay valid until PublishSite returns or throws.
    const TerminalProgress line("Publishing");
    const PublishProgress progress{line.Report(), {}};
    return WithWarnings([&](std::vector<std::string>* w) {
        return PublishSite(pages, folderTable, outDir, base, media, w, progress);
    });
}

std::string PublishWithWarnings(const std::vector<PagePlayer>& players,
                                const std::vector<std::string>& folderTable, const std::string& outDir,
                                const PageContent& content, const MediaFolders& media) {
    const TerminalProgress line("Publishing");
    const PublishProgress progress{line.Report(), {}};
    return WithWarnings([&](std::vector<std::string>* w) {
        // The breakpoints are derived from the same players that are published, so a caller has no
        // separate list to keep in step.
        return PublishPage(players, PageBreakpoints(players), folderTable, outDir, content, media, w,
                           progress);
    });
}
