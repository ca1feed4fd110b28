// The studio's open project: live elements with their identifiers and
// bounds, the breakpoint being designed, and where it is saved.
#pragma once
#include "host/page.h"
#include "host/project.h"
#include "host/studio/arrange.h"
#include "host/tracks.h"
#include <memory>
#include <optional>

struct StudioPlayer {
    std::string id;
    ElementModule::Element element;
    RECT bounds;
    bool evenLoudness = true; // the page's setting, kept in the project
};

// The breakpoints the designer switches between: desktop is the element's
// default view (-1), tablet and phone are viewport widths.
struct StudioBreakpoint {
    const char* label;
    int breakpoint;
    int pageWidth; // width of the page drawn on the canvas
};
const std::vector<StudioBreakpoint>& StudioBreakpoints();
// The name the toolbar gives a breakpoint ("Desktop", "Tablet (768)").
std::string BreakpointLabel(int breakpoint);

// Where the published dock stands in a browser window of a given width:
// how far above the window's foot, how much of the width it leaves free and
// how wide it grows at most (the runtime stylesheet's .lvx-shell rules).
struct DockPlacement {
    int bottom, sideSpace, maxWidth;
};
DockPlacement PublishedDockPlacement(int windowWidth);

// The window's title: "site.lvxp — Lumivox Studio", "New project — Lumivox
// Studio" before the first save, with "• " in front while changes are unsaved.
std::string WindowTitle(const std::string& path, bool dirty);
// "1 track", "3 tracks": a count with the word that goes with it.
std::string Counted(size_t n, const char* one, const char* many);
// The status line of a page with no player selected.
std::string PageSummary(size_t players);

// The clipboard's form of players, one line each after a header line:
//   "player ID LEFT TOP RIGHT BOTTOM EVEN RECORD" with EVEN 1 or 0 (the
// page's even-loudness setting) and RECORD the object record in hexadecimal,
// so that it survives any program that carries text.
extern const char* const kClipboardHeader;
std::string ClipboardText(const std::vector<ProjectPlayer>& players);
// Throws HostError when the text is not of that form.
std::vector<ProjectPlayer> PlayersFromClipboardText(const std::string& text);

// A Save As name with ".lvxp" added when its file name has no extension.
std::string WithProjectExtension(const std::string& path);

// A player as the history keeps it: its place in the list, its bounds and,
// when the change touched its settings, its whole object record.
struct PlayerState {
    size_t index = 0;
    RECT bounds{};
    std::vector<BYTE> record; // empty: the settings did not change
    bool evenLoudness = true;
};

// One player before and after a change; no state means it does not exist.
struct PlayerChange {
    std::string id;
    std::optional<PlayerState> before, after;
};

// What the Publish dialog chooses besides the folder: the page's own fonts,
// and what the runtime may do on the site's pages (keep playing from page to
// page, cue a player where the visitor left it).
struct PublishSettings {
    bool localFonts = false;
    bool pageSwap = true;
    bool resume = true;
    bool replaceForeignPage = false;
};

// A publish taken out of the document, so that it can run on another thread
// while the designer's window goes on: copies of every page's players, made
// from their records, and what the site is published with. Run touches
// nothing of the document.
struct SitePublish {
    std::string dir;
    std::vector<SitePage> pages;
    PageContent content;
    std::vector<ElementModule::Element> elements; // the players of pages, the job's own
    // Publishes the site staged (PublishSiteStaged); returns the first page's path.
    std::string Run(std::vector<std::string>* warnings = nullptr, const PublishProgress& progress = {});
};

// One undoable step: what the Edit menu calls it and the players it changed.
struct HistoryStep {
    std::string what;
    std::vector<PlayerChange> changes;
};

class StudioDocument {
  public:
    explicit StudioDocument(const ElementModule& module) : m_module(module) {}

    const ElementModule& Module() const { return m_module; }
    std::vector<StudioPlayer>& Players() { return m_players; }
    StudioPlayer* Find(const std::string& id);
    int Breakpoint() const { return m_breakpoint; }
    const std::string& Path() const { return m_path; }
    // Unsaved changes: steps done or undone on any page since the last open
    // or save, or a change of the page list.
    bool Dirty() const;
    void SetDirty() { m_forcedDirty = true; }

    // A new default player below the others, at least its minimum size.
    StudioPlayer& Insert(const std::string& id = "");
    void Remove(const std::string& id);
    // Moves or resizes a player: keeps the minimum size and calls Move. It
    // records nothing, so that a drag becomes one step when it ends.
    void SetBounds(StudioPlayer& p, RECT r);
    // Appends audio files to the player's tracks, each with its tags, cover
    // and glow; they take the place of the untouched sample tracks. The one
    // change of a player's record outside its sheet; throws HostError,
    // changing nothing, when a file is refused. Returns the files whose
    // loudness could not be measured, one warning each.
    std::vector<std::string> AddTracks(StudioPlayer& p, const std::vector<std::string>& files);
    // AddTracks in two halves, for a caller that reads the files away from the
    // document: how they are read (where covers go), then the tracks read put
    // into the player.
    TrackReading TrackReadingHere() const;
    void PutTracks(StudioPlayer& p, const std::vector<CString>& tracks);
    // Where added tracks' covers go: beside the project file (CoversFolderFor),
    // or, before it is first saved, $XDG_DATA_HOME/lumivox/covers. Undo
    // leaves them, so that Redo finds them again.
    std::string CoversFolder() const;

    // Several players at once, each one undo step named `what` (nothing is
    // recorded when no player changed). Identifiers that name no player are
    // passed over.
    void RemovePlayers(const std::vector<std::string>& ids, const std::string& what = "Delete");
    void MovePlayers(const std::vector<std::string>& ids, int dx, int dy, const std::string& what);
    // Moves each player to its bounds in the list, in the order of ids.
    void PlacePlayers(const std::vector<std::string>& ids, const std::vector<RECT>& bounds,
                      const std::string& what);
    void AlignPlayers(const std::vector<std::string>& ids, Alignment how);
    void DistributePlayers(const std::vector<std::string>& ids, Axis axis);

    // The clipboard's text of the players (ClipboardText), in page order.
    std::string CopyPlayers(const std::vector<std::string>& ids);
    // Copies, then removes them as one step; returns the copied text.
    std::string CutPlayers(const std::vector<std::string>& ids);
    // Adds the players of a clipboard text as one step, each under the next
    // free identifier and offset from where it was copied; returns the new
    // identifiers. Text that is not the clipboard's form, or a record that
    // does not load, is a HostError that changes nothing.
    std::vector<std::string> PastePlayers(const std::string& text, const std::string& what = "Paste");
    // Copy and Paste in one step, leaving the clipboard alone.
    std::vector<std::string> DuplicatePlayers(const std::vector<std::string>& ids);
    static constexpr int kPasteOffset = 20;

    // What a change will record: the player's place, bounds and, with
    // withRecord, its object record.
    PlayerState StateOf(const StudioPlayer& p, bool withRecord);
    // Adds a step done by the caller; a step that changed nothing is dropped.
    void Record(HistoryStep step);
    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position < m_history.size(); }
    const std::string& UndoName() const;
    const std::string& RedoName() const;
    // Puts the players back as they were before (after) the step; returns
    // the identifiers it touched.
    std::vector<std::string> Undo();
    std::vector<std::string> Redo();
    static constexpr size_t kHistoryLimit = 200;

    // An empty page at the desktop breakpoint, with no file and no history.
    void New();
    // Calls LoadBreakpointData on every player.
    void SelectBreakpoint(int breakpoint);

    // Replaces the whole document only when the file opened completely.
    void Open(const std::string& path);
    void Save(const std::string& path);
    // The site's pages, in order; the studio designs one at a time, whose
    // players are Players() (its entry here holds none).
    const std::vector<ProjectPage>& Pages() const { return m_site.pages; }
    size_t CurrentPage() const { return m_page; }
    // Designs another page: this page's players are kept as records with
    // their undo steps, and that page's come back with its own.
    void SwitchPage(size_t index);
    // A new empty page after the others, designed at once. The page list's
    // changes are no undo steps; they make the project unsaved. A name that
    // is not allowed or already taken is a HostError that changes nothing.
    void AddPage(const std::string& name, const std::string& title);
    void RenamePage(size_t index, const std::string& name, const std::string& title);
    // Removes the page and its players; a site keeps at least one page.
    void RemovePage(size_t index);

    // Publishes every page and the files into dir; returns the first page's path.
    // localFonts puts the players' font into the site; warnings, when given,
    // hears what the page left out.
    // An index.html there that Lumivox did not publish stops it (ForeignPage)
    // unless replaceForeignPage is set.
    std::string Publish(const std::string& dir, bool localFonts = false,
                        std::vector<std::string>* warnings = nullptr, bool replaceForeignPage = false);
    // The same publish, to be run elsewhere: what Publish does, ready to Run.
    SitePublish PreparePublish(const std::string& dir, const PublishSettings& settings);

  private:
    ElementModule::Element ElementFrom(const std::string& id, const std::vector<BYTE>& record,
                                       const RECT& bounds);
    void Apply(const PlayerChange& c, const std::optional<PlayerState>& to);
    // The bounds of the players of ids that exist, their identifiers added to found.
    std::vector<RECT> BoundsOf(const std::vector<std::string>& ids, std::vector<std::string>& found);
    void ClearHistory();

    const ElementModule& m_module;
    std::vector<StudioPlayer> m_players;
    // The site the file holds: the page designed now is m_players, the
    // others keep their players as records.
    Project m_site;
    size_t m_page = 0;
    // The undo steps of the pages not designed now, by page.
    struct PageHistory {
        std::vector<HistoryStep> steps;
        size_t position = 0, savedAt = 0;
    };
    std::vector<PageHistory> m_stashed{1};
    int m_breakpoint = -1;
    std::string m_path;
    std::vector<HistoryStep> m_history;
    size_t m_position = 0; // steps applied; the rest can be redone
    size_t m_savedAt = 0;  // m_position when the file was last opened or saved
    bool m_forcedDirty = false;
};
