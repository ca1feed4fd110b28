/*
 * Keeps the page being designed as live elements and turns every recorded edit into a step that
 * can be undone. The current page's players live in m_players, while the other pages lie in m_site
 * as stored records with their histories in m_stashed; the current page's own entry in m_site
 * holds no players, so that Save and PreparePublish can append the live ones without doubling
 * them. An edit takes a player's state before and after with StateOf and hands both to Record, and
 * Undo and Redo put one side back through Apply. Operations that load records build the new
 * elements first and touch the page afterwards.
 */
#include "host/studio/document.h"
#include "host/page.h"
#include "host/tracks.h"
#include "host/xdg.h"
#include <algorithm>
#include <set>
#include <sstream>

namespace {
// The saved state can no longer be reached by undo or redo.
constexpr size_t kUnreachable = SIZE_MAX;
} // namespace

// The order matters: Insert takes the page width of the first entry as the desktop width. The
// value -1 stands for no breakpoint; New starts there.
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

// A window of exactly 560 still takes the narrow placement, 561 the wide one.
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

// Only the last path component is searched for a dot, so a dot in a folder's name does not count.
// "a.b/song" becomes "a.b/song.lvxp", "song." becomes "song.lvxp", ".song" becomes ".song.lvxp",
// and "song.txt" stays as it is. A path ending in a slash names no file and comes back unchanged.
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

const char* const kClipboardHeader = "Lumivox players 1";

// One header line, then a line per player: the word player, the id, left, top, right, bottom, the
// loudness flag as 1 or 0, and the record in hex. PlayersFromClipboardText reads the words in this
// order, so a change here needs the same change there, and a new header if old text must be
// refused.
std::string ClipboardText(const std::vector<ProjectPlayer>& players) {
    static const char digits[] = "0123456789abcdef";
    std::string out = std::string(kClipboardHeader) + "\n";
    for (const ProjectPlayer& p : players) {
        out += "player " + p.id + " " + std::to_string(p.bounds.left) + " " + std::to_string(p.bounds.top) +
               " " + std::to_string(p.bounds.right) + " " + std::to_string(p.bounds.bottom) + " " +
               (p.evenLoudness ? "1 " : "0 ");
        for (BYTE b : p.record) {
            // The high half of the byte goes first: 0x3a is written as "3a".
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        out += "\n";
    }
    return out;
}

// Accepts all of the text or none of it: a single bad line throws, and so does a header with no
// players after it. Line ends with a carriage return are accepted; on a player's line it counts as
// white space and never reaches the hex word.
std::vector<ProjectPlayer> PlayersFromClipboardText(const std::string& text) {
    const HostError notOurs("the clipboard holds no Lumivox players");
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || (line != kClipboardHeader && line != std::string(kClipboardHeader) + "\r"))
        throw notOurs;
    auto nibble = [&](char c) -> BYTE {
        if (c >= '0' && c <= '9')
            return BYTE(c - '0');
        if (c >= 'a' && c <= 'f')
            return BYTE(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return BYTE(c - 'A' + 10);
        throw notOurs;
    };
    std::vector<ProjectPlayer> players;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r")
            continue;
        std::istringstream words(line);
        std::string kind, hex;
        ProjectPlayer p;
        // Read wider than a LONG, so that a huge number is still seen by the range check below
        // instead of being cut down to one that passes.
        long long box[4];
        int even = 0;
        // An odd count of hex digits is refused here, which lets the loop below read hex[i + 1]
        // without a check of its own. A line without a record fails too, as the last word is then
        // missing.
        if (!(words >> kind >> p.id >> box[0] >> box[1] >> box[2] >> box[3] >> even >> hex) ||
            kind != "player" || (even != 0 && even != 1) || hex.size() % 2 != 0)
            throw notOurs;
        // A box is kept on the page as the canvas keeps one.
        for (long long v : box)
            if (v < 0 || v > 1000000)
                throw notOurs;
        // An empty or inverted box is refused; the box must be at least one pixel wide and high.
        if (box[2] <= box[0] || box[3] <= box[1])
            throw notOurs;
        p.bounds = RECT{LONG(box[0]), LONG(box[1]), LONG(box[2]), LONG(box[3])};
        p.evenLoudness = even == 1;
        p.record.reserve(hex.size() / 2);
        for (size_t i = 0; i < hex.size(); i += 2)
            p.record.push_back(BYTE(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
        players.push_back(std::move(p));
    }
    if (players.empty())
        throw notOurs;
    return players;
}

// The pointer leads into m_players, so it holds only until a player is added or removed.
StudioPlayer* StudioDocument::Find(const std::string& id) {
    for (StudioPlayer& p : m_players)
        if (p.id == id)
            return &p;
    return nullptr;
}

// An empty wanted id picks the next free one. A given id must pass the check and be unused on this
// page, and both are tested before the page changes.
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
    // The new player goes 40 below the lowest bottom edge on the page, or at 40 on an empty page,
    // so it covers no other.
    int top = 40;
    for (const StudioPlayer& p : m_players)
        top = std::max(top, int(p.bounds.bottom) + 40);
    const int pageWidth = StudioBreakpoints().front().pageWidth;
    // Twice the minimum width, but no more than the page less 40 on each side, and never under the
    // minimum. With a page of 1200, a minimum of 300 gives 600, 700 gives 1120, and 1150 stays
    // 1150.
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
    // The state is taken while the player is still on the page: it needs the element for the
    // record and the place in m_players for the index.
    HistoryStep step{"Delete Player", {{id, StateOf(*p, true), std::nullopt}}};
    std::erase_if(m_players, [&](const StudioPlayer& q) { return q.id == id; });
    Record(std::move(step));
}

// The indexes are those of the full page, before anything is erased. Taking B and D out of A B C D
// stores D at 3, then B at 1; Undo walks the changes backwards, puts B back at 1 and then D at 3,
// and the old order is restored.
void StudioDocument::RemovePlayers(const std::vector<std::string>& ids, const std::string& what) {
    HistoryStep step{what, {}};
    for (const StudioPlayer& p : m_players)
        if (std::find(ids.begin(), ids.end(), p.id) != ids.end())
            step.changes.push_back({p.id, StateOf(p, true), std::nullopt});
    // Undo puts them back in reverse order of the changes: from the first
    // place up, so that each index is right when it is inserted.
    std::reverse(step.changes.begin(), step.changes.end());
    std::erase_if(m_players, [&](const StudioPlayer& q) {
        return std::find(ids.begin(), ids.end(), q.id) != ids.end();
    });
    Record(std::move(step));
}

// ids and bounds are paired by position, and the longer list's surplus is ignored. An unknown id
// is skipped.
void StudioDocument::PlacePlayers(const std::vector<std::string>& ids, const std::vector<RECT>& bounds,
                                  const std::string& what) {
    HistoryStep step{what, {}};
    for (size_t i = 0; i < ids.size() && i < bounds.size(); ++i) {
        StudioPlayer* p = Find(ids[i]);
        if (!p)
            continue;
        // States without the record are enough here, as only the bounds change; Apply then keeps
        // the element and just moves it.
        PlayerState before = StateOf(*p, false);
        SetBounds(*p, bounds[i]);
        // The state after is read back from the player, since SetBounds may have changed the box
        // that was asked for.
        step.changes.push_back({p->id, before, StateOf(*p, false)});
    }
    Record(std::move(step));
}

void StudioDocument::MovePlayers(const std::vector<std::string>& ids, int dx, int dy,
                                 const std::string& what) {
    std::vector<std::string> found;
    std::vector<RECT> bounds = BoundsOf(ids, found);
    // The group moves as one: it stops where its first box would leave the page.
    for (const RECT& r : bounds) {
        // With boxes at left 30 and 100, a dx of -50 becomes -30 for both, so they end at 0 and 70
        // and keep their distance. Moves to the right and down have no limit.
        dx = std::max(dx, -int(r.left));
        dy = std::max(dy, -int(r.top));
    }
    for (RECT& r : bounds)
        r = OffsetRect(r, dx, dy);
    PlacePlayers(found, bounds, what);
}

namespace {
const char* AlignmentName(Alignment how) {
    switch (how) {
    case Alignment::Left:
        return "Align Left";
    case Alignment::Centre:
        return "Align Centre";
    case Alignment::Right:
        return "Align Right";
    case Alignment::Top:
        return "Align Top";
    case Alignment::Middle:
        return "Align Middle";
    case Alignment::Bottom:
        return "Align Bottom";
    }
    return "Align";
}
} // namespace

// found gets the ids that exist, in the order given, and the result has their boxes at the same
// positions. Callers must pass found on, not ids, or boxes and players would no longer match.
std::vector<RECT> StudioDocument::BoundsOf(const std::vector<std::string>& ids,
                                           std::vector<std::string>& found) {
    std::vector<RECT> boxes;
    for (const std::string& id : ids)
        if (const StudioPlayer* p = Find(id)) {
            found.push_back(id);
            boxes.push_back(p->bounds);
        }
    return boxes;
}

void StudioDocument::AlignPlayers(const std::vector<std::string>& ids, Alignment how) {
    std::vector<std::string> found;
    const std::vector<RECT> boxes = BoundsOf(ids, found);
    if (found.size() < 2)
        return;
    PlacePlayers(found, AlignRects(boxes, how), AlignmentName(how));
}

void StudioDocument::DistributePlayers(const std::vector<std::string>& ids, Axis axis) {
    std::vector<std::string> found;
    const std::vector<RECT> boxes = BoundsOf(ids, found);
    PlacePlayers(found, DistributeRects(boxes, axis),
                 axis == Axis::Horizontal ? "Distribute Horizontally" : "Distribute Vertically");
}

// Copies in page order, whatever the order of ids. The result is empty when none of them is on the
// page, and DuplicatePlayers relies on that because pasting an empty text throws.
std::string StudioDocument::CopyPlayers(const std::vector<std::string>& ids) {
    std::vector<ProjectPlayer> copied;
    for (StudioPlayer& p : m_players)
        if (std::find(ids.begin(), ids.end(), p.id) != ids.end())
            copied.push_back({p.id, p.bounds, StoreRecordBytes(*p.element), p.evenLoudness});
    return copied.empty() ? std::string() : ClipboardText(copied);
}

// The text must be made first, while the players are still there. With no match the text is empty
// and Record drops the empty step.
std::string StudioDocument::CutPlayers(const std::vector<std::string>& ids) {
    std::string text = CopyPlayers(ids);
    RemovePlayers(ids, "Cut");
    return text;
}

// Pasted players get new ids and go to the end of the page. The return value holds the new ids in
// the order of the text, and the whole paste is one step.
std::vector<std::string> StudioDocument::PastePlayers(const std::string& text, const std::string& what) {
    const std::vector<ProjectPlayer> pasted = PlayersFromClipboardText(text);
    ProjectPage names;
    for (const StudioPlayer& p : m_players)
        names.players.push_back({p.id, p.bounds, {}});
    std::set<std::pair<int, int>> corners;
    for (const StudioPlayer& p : m_players)
        corners.insert({int(p.bounds.left), int(p.bounds.top)});
    // The whole paste is offset alike, so that a group keeps its arrangement:
    // once, and again while one of its boxes would cover another's corner.
    int offset = kPasteOffset;
    auto covers = [&](int by) {
        for (const ProjectPlayer& p : pasted)
            if (corners.count({int(p.bounds.left) + by, int(p.bounds.top) + by}))
                return true;
        return false;
    };
    // A second paste of the same text finds the first one's corners at kPasteOffset and goes to
    // twice that. The limit ends the search after 100 offsets, even if a corner is still covered.
    while (covers(offset) && offset < 100 * kPasteOffset)
        offset += kPasteOffset;
    // Every element is made before the page changes: a record that does not load changes nothing.
    std::vector<StudioPlayer> made;
    for (const ProjectPlayer& p : pasted) {
        const std::string id = names.NextId();
        // The new id joins the list at once, so that NextId does not give it to the next pasted
        // player as well.
        names.players.push_back({id, {}, {}});
        const RECT r{p.bounds.left + offset, p.bounds.top + offset, p.bounds.right + offset,
                     p.bounds.bottom + offset};
        auto e = m_module.Create();
        LoadRecordBytes(*e, p.record, "the pasted player " + p.id);
        e->SetID(ElementNumber(id));
        e->LoadBreakpointData(m_breakpoint, 0);
        made.push_back({id, std::move(e), r, p.evenLoudness});
    }
    HistoryStep step{what, {}};
    std::vector<std::string> ids;
    for (StudioPlayer& p : made) {
        m_players.push_back(std::move(p));
        StudioPlayer& q = m_players.back();
        // Applies the minimum size, which may differ from the size in the text. It comes before
        // StateOf, so that the step holds the final box.
        SetBounds(q, q.bounds);
        step.changes.push_back({q.id, std::nullopt, StateOf(q, true)});
        ids.push_back(q.id);
    }
    Record(std::move(step));
    return ids;
}

std::vector<std::string> StudioDocument::DuplicatePlayers(const std::vector<std::string>& ids) {
    const std::string text = CopyPlayers(ids);
    if (text.empty())
        return {};
    return PastePlayers(text, "Duplicate");
}

// Growing to the minimum size keeps the left and top edges; a box off the page is then shifted in
// without changing its size. With a minimum width of 200, left -30 and right 100 first become -30
// and 170, then 0 and 200.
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

// p must be an element of m_players itself, not a copy, because the index is worked out from its
// address.
PlayerState StudioDocument::StateOf(const StudioPlayer& p, bool withRecord) {
    PlayerState s;
    s.index = size_t(&p - m_players.data());
    s.bounds = p.bounds;
    s.evenLoudness = p.evenLoudness;
    if (withRecord)
        s.record = StoreRecordBytes(*p.element);
    return s;
}

// Adds a step that has already been carried out. Changes whose two sides are equal are dropped,
// and a step left with none is not kept, so a move that ends where it began neither adds an undo
// step nor marks the page unsaved.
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
    // A new edit discards the steps that could have been redone. If the saved state lay among
    // them, no undo or redo leads to it any more: saved at 5, undone to 3 and edited, the page
    // must stay unsaved even when the position reaches 5 again.
    m_history.resize(m_position);
    if (m_savedAt != kUnreachable && m_savedAt > m_position)
        m_savedAt = kUnreachable;
    m_history.push_back(std::move(step));
    if (m_history.size() > kHistoryLimit) {
        m_history.erase(m_history.begin());
        // Dropping the oldest step moves every position down by one, so a save at 3 is now at 2. A
        // save at 0 lay before the dropped step and is out of reach.
        m_savedAt = m_savedAt == 0 || m_savedAt == kUnreachable ? kUnreachable : m_savedAt - 1;
    }
    m_position = m_history.size();
}

// m_position counts the steps in effect: the one before it is undone next, the one at it is redone
// next. The static empty string lets a reference be returned when there is none.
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

// Brings one player to the given state: no state removes it, a missing player is created from its
// record, and an existing one is updated. The index is used only for creating, so updates leave
// the page order alone.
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
        // Limits the place to the end of the list, as inserting past the end is undefined.
        const size_t at = std::min(to->index, m_players.size());
        m_players.insert(m_players.begin() + long(at),
                         StudioPlayer{c.id, std::move(e), to->bounds, to->evenLoudness});
        return;
    }
    // A state without a record comes from a move or resize; the element then keeps its present
    // content.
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
    // Backwards, as a later change may build on an earlier one, such as the index of a player put
    // back.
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

// Makes the present state the saved one, for all pages. m_stashed gets one entry per page of
// m_site, so m_site must be set before this is called, as New and Open do.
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

// A saved project has its own covers folder; an unsaved one shares a folder under the user's data
// home.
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

// Changes the live elements only. Players of other pages get the breakpoint when ElementFrom makes
// their elements.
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
    // The first page's players are live now; left here, they would be saved and published twice.
    m_site.pages.front().players.clear();
    m_page = 0;
    m_breakpoint = m_site.breakpoint;
    m_path = path;
    ClearHistory();
}

void StudioDocument::Save(const std::string& path) {
    // The live players are added to a copy, so m_site keeps its current page empty. The path and
    // the saved marks change only after SaveProject has returned; if it throws, the document still
    // counts as unsaved.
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

// Adding, renaming and removing pages are not steps, so m_forcedDirty reports them until the next
// save. The current page's entry in m_stashed is skipped because its real positions are in
// m_position and m_savedAt.
bool StudioDocument::Dirty() const {
    if (m_forcedDirty || m_position != m_savedAt)
        return true;
    for (size_t i = 0; i < m_stashed.size(); ++i)
        if (i != m_page && m_stashed[i].position != m_stashed[i].savedAt)
            return true;
    return false;
}

// Each page keeps its own undo history across switches. ElementFrom loads the breakpoint in use
// now, so the new page appears at the same one as the page just left.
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
    // The order counts: the history in use must be put away before the other page's history
    // replaces it.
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
// Returns the file name to store, or throws when it is not allowed or taken. except is compared by
// address, so it must point into site.pages; it lets a page keep its own name when only the title
// changes.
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
    // Without a title the name serves, less its last five characters: "about.html" gives "about".
    page.title = title.empty() ? page.name.substr(0, page.name.size() - 5) : title;
    m_site.pages.push_back(std::move(page));
    // SwitchPage looks up the new page in m_stashed, so the entry must exist before the call.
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

// The page goes with its players and its history, and no step is recorded to bring it back.
void StudioDocument::RemovePage(size_t index) {
    if (index >= m_site.pages.size())
        return;
    if (m_site.pages.size() == 1)
        throw HostError("the site keeps at least one page");
    // The current page is left first, so that m_page names a page that stays. Removing page 0
    // switches to 1, which becomes 0 once the erase has shifted the pages down; removing page 2
    // switches to 1, which keeps its number.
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

// Gathers all that Run needs into a job with elements of its own, made from records, so publishing
// does not use the elements on the canvas.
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
            // The page holds a plain pointer, while job.elements owns the element. The job must
            // therefore outlive its pages; the elements stay where they are when the vector grows.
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

// Prepares and runs the job in one call; settings not passed here keep the defaults of
// PublishSettings.
std::string StudioDocument::Publish(const std::string& dir, bool localFonts,
                                    std::vector<std::string>* warnings, bool replaceForeignPage) {
    PublishSettings settings;
    settings.localFonts = localFonts;
    settings.replaceForeignPage = replaceForeignPage;
    return PreparePublish(dir, settings).Run(warnings);
}
