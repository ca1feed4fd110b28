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

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string ElementId(const Options& o) {
    std::string id = o.Get("--id", o.Get("--player", "lumivox1"));
    if (!IsValidElementId(id))
        throw UsageError("--id must be a letter or '_' followed by letters, digits or '_', and not a script "
                         "word such as 'class' or 'location': '" +
                         id + "'");
    return id;
}

int ElementNumber(const std::string& id) {
    size_t i = id.size();
    while (i > 0 && std::isdigit((unsigned char)id[i - 1]))
        --i;
    if (i == id.size() || id.size() - i > 9)
        return 1;
    return std::atoi(id.c_str() + i);
}

std::vector<std::string> PublishFolderEntries(const Options& o) {
    std::vector<std::string> out;
    for (const std::string& f : o.All("--folder")) {
        size_t eq = f.find('=');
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
    int breakpoint = o.GetInt("--breakpoint", -1);
    if (o.Has("--project")) {
        const std::string path = o.Get("--project");
        Project p = LoadProject(path);
        const ProjectPlayer& pl = ProjectPlayerFor(p, o);
        LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
        e->Move(&pl.bounds);
        if (!o.Has("--breakpoint"))
            breakpoint = p.breakpoint;
    }
    if (o.Has("--record"))
        LoadRecordFile(*e, o.Get("--record"));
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

ProjectPage& ProjectPageFor(Project& p, const Options& o) {
    if (!o.Has("--page"))
        return p.pages.front();
    if (ProjectPage* page = p.Page(PageFileName(o.Get("--page"))))
        return *page;
    throw HostError(o.Get("--project") + " has no page " + o.Get("--page"));
}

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

std::vector<BYTE> ReadWholeFile(const std::string& path, const std::string& magic,
                                const std::string& notMagic) {
    // Non-blocking, so that a pipe given as a file is refused instead of
    // waiting for a writer; a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw HostError("cannot open " + path + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw HostError("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw HostError("cannot read " + path + ": not a regular file");
    if ((unsigned long long)st.st_size > kMaxInputFileSize)
        throw HostError("cannot read " + path + ": it is " + std::to_string(st.st_size) +
                        " bytes, more than the 256 MiB a record or project may have");
    std::vector<BYTE> bytes;
    bytes.reserve(size_t(st.st_size));
    BYTE buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw HostError("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buf, buf + n);
        // The magic decides before the rest is read; a file that grows while
        // being read stops at the cap.
        if (!magic.empty() && bytes.size() >= magic.size() && bytes.size() - size_t(n) < magic.size() &&
            !std::equal(magic.begin(), magic.end(), bytes.begin()))
            throw HostError(path + notMagic);
        if (bytes.size() > kMaxInputFileSize)
            throw HostError("cannot read " + path + ": it grew past 256 MiB while being read");
    }
    if (!magic.empty() && bytes.size() < magic.size())
        throw HostError(path + notMagic);
    return bytes;
}

void LoadRecordBytes(IBrixelElement& e, const std::vector<BYTE>& bytes, const std::string& what) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        e.Serialize(ar);
    } catch (const CArchiveException& x) {
        throw HostError("bad project record at byte " + std::to_string(x.m_offset) + " of " + what + ": " +
                        Narrow(x.GetMessage()));
    }
}

void LoadRecordFile(IBrixelElement& e, const std::string& path) {
    LoadRecordBytes(e, ReadWholeFile(path), path);
}

std::vector<BYTE> StoreRecordBytes(IBrixelElement& e) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    e.Serialize(ar);
    return file.Data();
}

void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes) {
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        throw HostError("cannot write " + path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw HostError("cannot write " + path + ": " + std::strerror(err));
        }
        done += size_t(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw HostError("cannot write " + path + ": " + std::strerror(err));
    }
}

MediaFolders MediaFoldersOf(const Options& o) {
    MediaFolders media;
    if (o.Has("--root"))
        media.root = WithSlash(o.Get("--root"));
    media.shared = o.Get("--shared");
    return media;
}

std::string SiteSwitches(const Options& o) {
    std::string site = o.Has("--no-page-swap") ? "" : "swap";
    if (!o.Has("--no-resume"))
        site += site.empty() ? "resume" : " resume";
    return site;
}

namespace {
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
        print();
        throw;
    } catch (const ForeignPage& e) {
        throw HostError(std::string(e.what()) +
                        ". Give --replace to replace it, or publish into another folder.");
    }
}
} // namespace

std::vector<std::string> PublishSiteWithWarnings(const std::vector<SitePage>& pages,
                                                 const std::vector<std::string>& folderTable,
                                                 const std::string& outDir, const PageContent& base,
                                                 const MediaFolders& media) {
    return WithWarnings(
        [&](std::vector<std::string>* w) { return PublishSite(pages, folderTable, outDir, base, media, w); });
}

std::string PublishWithWarnings(const std::vector<PagePlayer>& players,
                                const std::vector<std::string>& folderTable, const std::string& outDir,
                                const PageContent& content, const MediaFolders& media) {
    return WithWarnings([&](std::vector<std::string>* w) {
        return PublishPage(players, PageBreakpoints(players), folderTable, outDir, content, media, w);
    });
}
