#include "host/studio/document.h"
#include "host/page.h"
#include "host/tracks.h"
#include <algorithm>

const std::vector<StudioBreakpoint>& StudioBreakpoints() {
    static const std::vector<StudioBreakpoint> list = {
        {"Desktop", -1, 1200}, {"Tablet (768)", 768, 768}, {"Phone (480)", 480, 480}};
    return list;
}

StudioPlayer* StudioDocument::Find(const std::string& id) {
    for (StudioPlayer& p : m_players)
        if (p.id == id)
            return &p;
    return nullptr;
}

StudioPlayer& StudioDocument::Insert(const std::string& wanted) {
    Project names;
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
    m_dirty = true;
    return p;
}

void StudioDocument::Remove(const std::string& id) {
    std::erase_if(m_players, [&](const StudioPlayer& p) { return p.id == id; });
    m_dirty = true;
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
    m_dirty = true;
}

void StudioDocument::AddTracks(StudioPlayer& p, const std::vector<std::string>& files) {
    const std::vector<BYTE> record = AppendTracks(StoreRecordBytes(*p.element), TrackRecordsFromFiles(files));
    // A fresh element takes the record, so a failure leaves the player as it was.
    auto e = m_module.Create();
    LoadRecordBytes(*e, record, "player " + p.id);
    e->SetID(ElementNumber(p.id));
    e->Move(&p.bounds);
    if (m_breakpoint != -1)
        e->LoadBreakpointData(m_breakpoint, 0);
    p.element = std::move(e);
    m_dirty = true;
}

void StudioDocument::SelectBreakpoint(int breakpoint) {
    m_breakpoint = breakpoint;
    for (StudioPlayer& p : m_players)
        p.element->LoadBreakpointData(breakpoint, 0);
}

void StudioDocument::Open(const std::string& path) {
    Project project = LoadProject(path);
    std::vector<StudioPlayer> players;
    for (const ProjectPlayer& pl : project.players) {
        auto e = m_module.Create();
        LoadRecordBytes(*e, pl.record, path + " (player " + pl.id + ")");
        e->SetID(ElementNumber(pl.id));
        e->Move(&pl.bounds);
        if (project.breakpoint != -1)
            e->LoadBreakpointData(project.breakpoint, 0);
        players.push_back({pl.id, std::move(e), pl.bounds});
    }
    m_players = std::move(players);
    m_breakpoint = project.breakpoint;
    m_path = path;
    m_dirty = false;
}

void StudioDocument::Save(const std::string& path) {
    Project project;
    project.breakpoint = m_breakpoint;
    for (StudioPlayer& p : m_players)
        project.players.push_back({p.id, p.bounds, StoreRecordBytes(*p.element)});
    SaveProject(path, project);
    m_path = path;
    m_dirty = false;
}

std::string StudioDocument::Publish(const std::string& dir) {
    std::vector<PagePlayer> page;
    for (StudioPlayer& p : m_players)
        page.push_back({p.element.get(), p.id});
    const std::string out = PublishPage(page, PageBreakpoints(page), DefaultPublishFolders(),
                                        dir.empty() || dir.back() == '/' ? dir : dir + "/");
    // Publishing selects the default view; the designer stays where they were.
    SelectBreakpoint(m_breakpoint);
    return out;
}
