#include "host/studio/document.h"
#include "host/page.h"
#include "host/tracks.h"
#include "host/xdg.h"
#include <algorithm>

namespace {
// The saved state can no longer be reached by undo or redo.
constexpr size_t kUnreachable = SIZE_MAX;
} // namespace

const std::vector<StudioBreakpoint>& StudioBreakpoints() {
    static const std::vector<StudioBreakpoint> list = {
        {"Desktop", -1, 1200}, {"Tablet (768)", 768, 768}, {"Phone (480)", 480, 480}};
    return list;
}

std::string BreakpointLabel(int breakpoint) {
    for (const StudioBreakpoint& b : StudioBreakpoints())
        if (b.breakpoint == breakpoint)
            return b.label;
    // A project made elsewhere may design at a width the toolbar does not offer.
    return "Breakpoint " + std::to_string(breakpoint);
}

DockPlacement PublishedDockPlacement(int windowWidth) {
    if (windowWidth <= 560)
        return {14, 20, windowWidth};
    return {26, 32, 1060};
}

std::string WindowTitle(const std::string& path, bool dirty) {
    const size_t slash = path.rfind('/');
    const std::string name =
        path.empty() ? "New project" : path.substr(slash == std::string::npos ? 0 : slash + 1);
    return (dirty ? "\u2022 " : "") + name + " \u2014 Lumivox Studio";
}

std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string PageSummary(size_t players) {
    if (players == 0)
        return "No players yet: insert one with Insert player (Ctrl+I)";
    return Counted(players, "player", "players") + "; double-click a player to edit it";
}

std::string WithProjectExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty())
        return path;
    const size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension; a trailing one
    // is an extension still to be written.
    if (dot == std::string::npos || dot == 0)
        return path + ".lvxp";
    if (dot + 1 == name.size())
        return path + "lvxp";
    return path;
}

StudioPlayer* StudioDocument::Find(const std::string& id) {
    for (StudioPlayer& p : m_players)
        if (p.id == id)
            return &p;
    return nullptr;
}

StudioPlayer& StudioDocument::Insert(const std::string& wanted) {
    ProjectPage names;
    for (const StudioPlayer& p : m_players)
        names.players.push_back({p.id, p.bounds, {}});
    const std::string id = wanted.empty() ? names.NextId() : wanted;
    CheckElementId(id, "new player");
    if (Find(id))
        throw HostError("there is already a player " + id);
    auto e = m_module.Create();
    e->SetID(ElementNumber(id));
    if (m_breakpoint != -1)
        e->LoadBreakpointData(m_breakpoint, 0);
    int w = 0, h = 0;
    e->GetMinimumSize(w, h);
    int top = 40;
    for (const StudioPlayer& p : m_players)
        top = std::max(top, int(p.bounds.bottom) + 40);
    const int pageWidth = StudioBreakpoints().front().pageWidth;
    const int width = std::max(w, std::min(pageWidth - 80, 2 * w));
    RECT r{40, top, 40 + width, top + h + 72};
    m_players.push_back({id, std::move(e), r});
    StudioPlayer& p = m_players.back();
    p.element->Move(&p.bounds);
    Record({"Insert Player", {{p.id, std::nullopt, StateOf(p, true)}}});
    return p;
}

void StudioDocument::Remove(const std::string& id) {
    StudioPlayer* p = Find(id);
    if (!p)
        return;
    HistoryStep step{"Delete Player", {{id, StateOf(*p, true), std::nullopt}}};
    std::erase_if(m_players, [&](const StudioPlayer& q) { return q.id == id; });
    Record(std::move(step));
}

void StudioDocument::SetBounds(StudioPlayer& p, RECT r) {
    int w = 0, h = 0;
    p.element->GetMinimumSize(w, h);
    if (r.right - r.left < w)
        r.right = r.left + w;
    if (r.bottom - r.top < h)
        r.bottom = r.top + h;
    if (r.left < 0) {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    p.bounds = r;
    p.element->Move(&p.bounds);
}

PlayerState StudioDocument::StateOf(const StudioPlayer& p, bool withRecord) {
    PlayerState s;
    s.index = size_t(&p - m_players.data());
    s.bounds = p.bounds;
    s.evenLoudness = p.evenLoudness;
    if (withRecord)
        s.record = StoreRecordBytes(*p.element);
    return s;
}

void StudioDocument::Record(HistoryStep step) {
    auto same = [](const std::optional<PlayerState>& a, const std::optional<PlayerState>& b) {
        if (a.has_value() != b.has_value())
            return false;
        if (!a)
            return true;
        return a->index == b->index && a->bounds.left == b->bounds.left && a->bounds.top == b->bounds.top &&
               a->bounds.right == b->bounds.right && a->bounds.bottom == b->bounds.bottom &&
               a->record == b->record && a->evenLoudness == b->evenLoudness;
    };
    std::erase_if(step.changes, [&](const PlayerChange& c) { return same(c.before, c.after); });
    if (step.changes.empty())
        return;
    m_history.resize(m_position);
    if (m_savedAt != kUnreachable && m_savedAt > m_position)
        m_savedAt = kUnreachable;
    m_history.push_back(std::move(step));
    if (m_history.size() > kHistoryLimit) {
        m_history.erase(m_history.begin());
        m_savedAt = m_savedAt == 0 || m_savedAt == kUnreachable ? kUnreachable : m_savedAt - 1;
    }
    m_position = m_history.size();
}

const std::string& StudioDocument::UndoName() const {
    static const std::string none;
    return CanUndo() ? m_history[m_position - 1].what : none;
}

const std::string& StudioDocument::RedoName() const {
    static const std::string none;
    return CanRedo() ? m_history[m_position].what : none;
}

ElementModule::Element StudioDocument::ElementFrom(const std::string& id, const std::vector<BYTE>& record,
                                                   const RECT& bounds) {
    auto e = m_module.Create();
    LoadRecordBytes(*e, record, "the undo history (player " + id + ")");
    e->SetID(ElementNumber(id));
    e->Move(&bounds);
    // The record holds the sizes of the breakpoint it was stored at; the
    // designer may be at another one now.
    e->LoadBreakpointData(m_breakpoint, 0);
    return e;
}

void StudioDocument::Apply(const PlayerChange& c, const std::optional<PlayerState>& to) {
    StudioPlayer* p = Find(c.id);
    if (!to) {
        std::erase_if(m_players, [&](const StudioPlayer& q) { return q.id == c.id; });
        return;
    }
    if (!p) {
        if (to->record.empty())
            return; // only steps that create a player restore one, and they keep its record
        auto e = ElementFrom(c.id, to->record, to->bounds);
        const size_t at = std::min(to->index, m_players.size());
        m_players.insert(m_players.begin() + long(at),
                         StudioPlayer{c.id, std::move(e), to->bounds, to->evenLoudness});
        return;
    }
    if (!to->record.empty())
        p->element = ElementFrom(c.id, to->record, to->bounds);
    p->bounds = to->bounds;
    p->evenLoudness = to->evenLoudness;
    p->element->Move(&p->bounds);
}

std::vector<std::string> StudioDocument::Undo() {
    std::vector<std::string> ids;
    if (!CanUndo())
        return ids;
    const HistoryStep& step = m_history[--m_position];
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
        Apply(*it, it->before);
        ids.push_back(it->id);
    }
    return ids;
}

std::vector<std::string> StudioDocument::Redo() {
    std::vector<std::string> ids;
    if (!CanRedo())
        return ids;
    const HistoryStep& step = m_history[m_position++];
    for (const PlayerChange& c : step.changes) {
        Apply(c, c.after);
        ids.push_back(c.id);
    }
    return ids;
}

void StudioDocument::ClearHistory() {
    m_history.clear();
    m_position = m_savedAt = 0;
    m_stashed.assign(m_site.pages.size(), {});
    m_forcedDirty = false;
}

void StudioDocument::New() {
    m_players.clear();
    m_site = Project{};
    m_page = 0;
    m_breakpoint = -1;
    m_path.clear();
    ClearHistory();
}

std::string StudioDocument::CoversFolder() const {
    if (!m_path.empty())
        return CoversFolderFor(m_path);
    const std::string data = XdgDataHome();
    if (data.empty())
        throw HostError("there is no folder to keep the tracks' covers in: save the project first");
    return data + "/lumivox/covers";
}

TrackReading StudioDocument::TrackReadingHere() const {
    TrackReading how;
    how.coverFolder = CoversFolder();
    how.createFolder = true;
    return how;
}

std::vector<std::string> StudioDocument::AddTracks(StudioPlayer& p, const std::vector<std::string>& files) {
    std::vector<std::string> warnings;
    TrackReading how = TrackReadingHere();
    how.warnings = &warnings;
    PutTracks(p, TrackRecordsFromFiles(files, how));
    return warnings;
}

void StudioDocument::PutTracks(StudioPlayer& p, const std::vector<CString>& tracks) {
    const std::vector<BYTE> record =
        AddTracksToRecord(StoreRecordBytes(*p.element), tracks, SampleTracks(m_module));
    // A fresh element takes the record, so a failure leaves the player as it was.
    auto e = m_module.Create();
    LoadRecordBytes(*e, record, "player " + p.id);
    e->SetID(ElementNumber(p.id));
    e->Move(&p.bounds);
    if (m_breakpoint != -1)
        e->LoadBreakpointData(m_breakpoint, 0);
    p.element = std::move(e);
    // The caller records the change as a step, which makes the page unsaved.
}

void StudioDocument::SelectBreakpoint(int breakpoint) {
    m_breakpoint = breakpoint;
    for (StudioPlayer& p : m_players)
        p.element->LoadBreakpointData(breakpoint, 0);
}

void StudioDocument::Open(const std::string& path) {
    // Every page's records must load, also those of pages not designed yet.
    Project project = LoadProject(path, &m_module);
    std::vector<StudioPlayer> players;
    for (const ProjectPlayer& pl : project.pages.front().players) {
        auto e = m_module.Create();
        LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
        e->SetID(ElementNumber(pl.id));
        e->Move(&pl.bounds);
        if (project.breakpoint != -1)
            e->LoadBreakpointData(project.breakpoint, 0);
        players.push_back({pl.id, std::move(e), pl.bounds, pl.evenLoudness});
    }
    m_players = std::move(players);
    m_site = std::move(project);
    m_site.pages.front().players.clear();
    m_page = 0;
    m_breakpoint = m_site.breakpoint;
    m_path = path;
    ClearHistory();
}

void StudioDocument::Save(const std::string& path) {
    Project project = m_site;
    project.breakpoint = m_breakpoint;
    for (StudioPlayer& p : m_players)
        project.pages[m_page].players.push_back(
            {p.id, p.bounds, StoreRecordBytes(*p.element), p.evenLoudness});
    SaveProject(path, project);
    m_path = path;
    m_savedAt = m_position;
    for (PageHistory& h : m_stashed)
        h.savedAt = h.position;
    m_forcedDirty = false;
}

bool StudioDocument::Dirty() const {
    if (m_forcedDirty || m_position != m_savedAt)
        return true;
    for (size_t i = 0; i < m_stashed.size(); ++i)
        if (i != m_page && m_stashed[i].position != m_stashed[i].savedAt)
            return true;
    return false;
}

void StudioDocument::SwitchPage(size_t index) {
    if (index >= m_site.pages.size() || index == m_page)
        return;
    // The page's elements are made first: a record that does not load changes nothing.
    std::vector<StudioPlayer> players;
    for (const ProjectPlayer& pl : m_site.pages[index].players)
        players.push_back({pl.id, ElementFrom(pl.id, pl.record, pl.bounds), pl.bounds, pl.evenLoudness});
    ProjectPage& here = m_site.pages[m_page];
    for (StudioPlayer& p : m_players)
        here.players.push_back({p.id, p.bounds, StoreRecordBytes(*p.element), p.evenLoudness});
    m_stashed[m_page] = {std::move(m_history), m_position, m_savedAt};
    m_players = std::move(players);
    m_site.pages[index].players.clear();
    PageHistory& there = m_stashed[index];
    m_history = std::move(there.steps);
    m_position = there.position;
    m_savedAt = there.savedAt;
    there = {};
    m_page = index;
}

namespace {
std::string CheckedPageName(const Project& site, const std::string& given, const ProjectPage* except) {
    const std::string name = PageFileName(given);
    if (!IsValidPageName(name))
        throw HostError("the page name '" + given +
                        "' is not allowed; it must be lower-case letters, digits, '-' or '_' (and .html)");
    for (const ProjectPage& p : site.pages)
        if (&p != except && p.name == name)
            throw HostError("there is already a page " + name);
    return name;
}
} // namespace

void StudioDocument::AddPage(const std::string& name, const std::string& title) {
    ProjectPage page;
    page.name = CheckedPageName(m_site, name, nullptr);
    page.title = title.empty() ? page.name.substr(0, page.name.size() - 5) : title;
    m_site.pages.push_back(std::move(page));
    m_stashed.emplace_back();
    m_forcedDirty = true;
    SwitchPage(m_site.pages.size() - 1);
}

void StudioDocument::RenamePage(size_t index, const std::string& name, const std::string& title) {
    if (index >= m_site.pages.size())
        return;
    ProjectPage& page = m_site.pages[index];
    const std::string checked = CheckedPageName(m_site, name, &page);
    if (checked == page.name && title == page.title)
        return;
    page.name = checked;
    page.title = title;
    m_forcedDirty = true;
}

void StudioDocument::RemovePage(size_t index) {
    if (index >= m_site.pages.size())
        return;
    if (m_site.pages.size() == 1)
        throw HostError("the site keeps at least one page");
    if (index == m_page)
        SwitchPage(index == 0 ? 1 : index - 1);
    m_site.pages.erase(m_site.pages.begin() + long(index));
    m_stashed.erase(m_stashed.begin() + long(index));
    if (m_page > index)
        --m_page;
    m_forcedDirty = true;
}

std::string SitePublish::Run(std::vector<std::string>* warnings, const PublishProgress& progress) {
    return PublishSiteStaged(pages, DefaultPublishFolders(), dir, content, warnings, progress).front();
}

SitePublish StudioDocument::PreparePublish(const std::string& dir, const PublishSettings& settings) {
    SitePublish job;
    job.dir = dir;
    for (size_t i = 0; i < m_site.pages.size(); ++i) {
        const ProjectPage& page = m_site.pages[i];
        SitePage site = SitePageOf(m_path, page);
        std::vector<ProjectPlayer> players = page.players;
        if (i == m_page)
            for (StudioPlayer& p : m_players)
                players.push_back({p.id, p.bounds, StoreRecordBytes(*p.element), p.evenLoudness});
        for (const ProjectPlayer& pl : players) {
            job.elements.push_back(ElementFrom(pl.id, pl.record, pl.bounds));
            site.players.push_back({job.elements.back().get(), pl.id, pl.evenLoudness});
        }
        job.pages.push_back(std::move(site));
    }
    job.content.localFonts = settings.localFonts;
    job.content.sampleTracks = SampleTracks(m_module);
    job.content.replaceForeignPage = settings.replaceForeignPage;
    job.content.site = SiteSwitchesText(settings.pageSwap, settings.resume);
    return job;
}

std::string StudioDocument::Publish(const std::string& dir, bool localFonts,
                                    std::vector<std::string>* warnings, bool replaceForeignPage) {
    PublishSettings settings;
    settings.localFonts = localFonts;
    settings.replaceForeignPage = replaceForeignPage;
    return PreparePublish(dir, settings).Run(warnings);
}
