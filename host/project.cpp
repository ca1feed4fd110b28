/*
 * Turns a project of pages and players into the bytes of a project file and back, and hands single
 * pages to publishing. SaveProject encodes and writes; LoadProject reads, decodes and, given a
 * module, loads each record into a throwaway element. EncodeProject and DecodeProject must keep
 * the same field order and widths, as the bytes hold no field names. Decoding builds a fresh
 * Project and throws at the first bad field, so a caller gets a whole project or none.
 */
#include "host/project.h"
#include "host/cli.h"
#include "host/page.h"
#include <filesystem>
#include <set>

// The pointer goes into the players vector, so adding or removing a player can leave it dangling.
ProjectPlayer* ProjectPage::Find(const std::string& id) {
    for (ProjectPlayer& p : players)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Fills gaps and looks at this page only: with lumivox1 and lumivox3 taken it gives lumivox2, even
// if another page has a lumivox2.
std::string ProjectPage::NextId() const {
    std::set<std::string> used;
    for (const ProjectPlayer& p : players)
        used.insert(p.id);
    for (int n = 1;; ++n) {
        std::string id = "lumivox" + std::to_string(n);
        if (!used.count(id))
            return id;
    }
}

ProjectPage* Project::Page(const std::string& name) {
    for (ProjectPage& p : pages)
        if (p.name == name)
            return &p;
    return nullptr;
}

ProjectPlayer* Project::Find(const std::string& id) {
    for (ProjectPage& page : pages)
        if (ProjectPlayer* p = page.Find(id))
            return p;
    return nullptr;
}

bool IsValidPageName(const std::string& name) {
    // For a name under five characters this wraps to a huge number; the size test below must stay
    // first, since compare throws on a start past the end.
    const size_t stem = name.size() - 5;
    if (name.size() <= 5 || name.size() > 64 || name.compare(stem, 5, ".html") != 0)
        return false;
    for (size_t i = 0; i < stem; ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // '-' and '_' are refused as the first character only: "a-b.html" passes, "-a.html" does
        // not.
        if (!plain && (i == 0 || (c != '-' && c != '_')))
            return false;
    }
    return true;
}

std::string PageFileName(std::string name) {
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".html") != 0)
        name += ".html";
    return name;
}

std::vector<BYTE> EncodeProject(const Project& p) {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    ar << BYTE('L') << BYTE('V') << BYTE('X') << BYTE('P');
    // One player with even loudness off makes the whole file format 3, and then every player gets
    // the extra int, because the reader decides by the version and not per player.
    bool settings = false;
    for (const ProjectPage& page : p.pages)
        for (const ProjectPlayer& pl : page.players)
            settings = settings || !pl.evenLoudness;
    ar << (settings ? kProjectFormatVersion : 2) << p.breakpoint;
    ar.WriteCount(p.pages.size());
    for (const ProjectPage& page : p.pages) {
        ar << Wide(page.name) << Wide(page.title) << Wide(page.content);
        ar.WriteCount(page.players.size());
        for (const ProjectPlayer& pl : page.players) {
            ar << Wide(pl.id) << int(pl.bounds.left) << int(pl.bounds.top) << int(pl.bounds.right)
               << int(pl.bounds.bottom);
            ar << DWORD(pl.record.size());
            // The record goes straight to f, past the archive, so the layout relies on ar having
            // passed on its earlier writes by now.
            if (!pl.record.empty())
                f.Write(pl.record.data(), UINT(pl.record.size()));
            if (settings)
                ar << int(pl.evenLoudness ? 0 : 1);
        }
    }
    return f.Data();
}

namespace {
void ReadPlayers(CArchive& ar, CMemFile& f, ProjectPage& page, const std::string& what, bool settings) {
    unsigned long long n = ar.ReadCount();
    // A player takes more than one byte, so a count above the bytes left cannot be true; this ends
    // a damaged file before the loop.
    if (n > ar.BytesRemaining())
        throw HostError(what + " is damaged: it claims " + std::to_string(n) + " players");
    std::set<std::string> ids;
    for (unsigned long long i = 0; i < n; ++i) {
        ProjectPlayer pl;
        CString id;
        int l, t, r, b;
        DWORD len;
        ar >> id >> l >> t >> r >> b >> len;
        pl.id = Narrow(id);
        // The identifier goes into the page as code; a project is refused whole before any use.
        CheckElementId(pl.id, what);
        pl.bounds = RECT{l, t, r, b};
        // Tested before the resize, so that a damaged length cannot ask for gigabytes of memory.
        if (len > ar.BytesRemaining())
            throw HostError(what + " is truncated inside the record of player " + pl.id);
        pl.record.resize(len);
        if (len && f.Read(pl.record.data(), len) != len)
            throw HostError(what + " is truncated inside the record of player " + pl.id);
        if (settings) {
            int bits = 0;
            ar >> bits;
            pl.evenLoudness = !(bits & 1);
        }
        // The set lives for one page: the same identifier may stand on two pages, and
        // Project::Find then gives the first.
        if (!ids.insert(pl.id).second)
            throw HostError(what + " is damaged: player " + pl.id + " appears twice");
        page.players.push_back(std::move(pl));
    }
}
} // namespace

Project DecodeProject(const std::vector<BYTE>& bytes, const std::string& what) {
    if (bytes.size() < 4 || bytes[0] != 'L' || bytes[1] != 'V' || bytes[2] != 'X' || bytes[3] != 'P')
        throw HostError(what + " is not a Lumivox project file");
    CMemFile f(bytes);
    f.Seek(4, CFile::begin);
    CArchive ar(&f, CArchive::load);
    Project p;
    try {
        int version = 0;
        ar >> version;
        if (version < 1 || version > kProjectFormatVersion)
            throw HostError(what + " has project format " + std::to_string(version) +
                            "; this host reads format " + std::to_string(kProjectFormatVersion));
        ar >> p.breakpoint;
        // A default Project already has one page, index.html, which takes the players of a format
        // 1 file.
        if (version == 1) {
            // A project from before sites: its players are the one page's.
            ReadPlayers(ar, f, p.pages[0], what, false);
        } else {
            p.pages.clear();
            unsigned long long n = ar.ReadCount();
            // Refusing zero pages keeps the rule that a project always has a home page, which
            // pages[0] relies on.
            if (n == 0 || n > ar.BytesRemaining())
                throw HostError(what + " is damaged: it claims " + std::to_string(n) + " pages");
            for (unsigned long long i = 0; i < n; ++i) {
                ProjectPage page;
                CString name, title, content;
                ar >> name >> title >> content;
                page.name = Narrow(name);
                page.title = Narrow(title);
                page.content = Narrow(content);
                // The name becomes a file of the published site and a link of its pages.
                if (!IsValidPageName(page.name))
                    throw HostError(what + ": the page name '" + page.name +
                                    "' is not allowed; it must be lower-case letters, digits, '-' or '_' "
                                    "followed by .html");
                if (p.Page(page.name))
                    throw HostError(what + " is damaged: page " + page.name + " appears twice");
                ReadPlayers(ar, f, page, what, version >= 3);
                p.pages.push_back(std::move(page));
            }
        }
        if (ar.BytesRemaining() != 0)
            throw HostError(what + " is damaged: " + std::to_string(ar.BytesRemaining()) +
                            " bytes after the last player");
    } catch (const CArchiveException& e) {
        // The archive starts behind the four signature bytes, so its offset 10 is byte 14 of the
        // file.
        throw HostError(what + " is truncated or damaged at byte " + std::to_string(e.m_offset + 4));
    }
    return p;
}

Project LoadProject(const std::string& path, const ElementModule* verifyWith) {
    Project p = DecodeProject(ReadWholeFile(path, "LVXP", " is not a Lumivox project file"), path);
    // Every record must load before the project counts as opened.
    if (verifyWith)
        for (const ProjectPage& page : p.pages)
            for (const ProjectPlayer& pl : page.players) {
                auto e = verifyWith->Create();
                LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
            }
    return p;
}

void SaveProject(const std::string& path, const Project& p) {
    // The bytes are complete in memory before the write starts, so a failure while encoding leaves
    // the old file alone.
    WriteFileAtomically(path, EncodeProject(p));
}

SitePage SitePageOf(const std::string& projectPath, const ProjectPage& page) {
    SitePage site;
    site.file = page.name;
    site.title = page.title;
    if (!page.content.empty()) {
        const std::vector<BYTE> bytes = ReadWholeFile(PageContentPath(projectPath, page));
        site.fragment.assign(bytes.begin(), bytes.end());
    }
    return site;
}

std::string PageContentPath(const std::string& projectPath, const ProjectPage& page) {
    const std::filesystem::path content(page.content);
    // An empty name must return here: joined to the folder it would give the folder itself. For
    // "sites/a.lvxp", the content "intro.html" gives "sites/intro.html".
    if (page.content.empty() || content.is_absolute())
        return page.content;
    return (std::filesystem::path(projectPath).parent_path() / content).string();
}
