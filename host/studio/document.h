// The studio's open project: live elements with their identifiers and
// bounds, the breakpoint being designed, and where it is saved.
#pragma once
#include "host/project.h"
#include <memory>

struct StudioPlayer {
    std::string id;
    ElementModule::Element element;
    RECT bounds;
};

// The breakpoints the designer switches between: desktop is the element's
// default view (-1), tablet and phone are viewport widths.
struct StudioBreakpoint {
    const char* label;
    int breakpoint;
    int pageWidth; // width of the page drawn on the canvas
};
const std::vector<StudioBreakpoint>& StudioBreakpoints();

class StudioDocument {
public:
    explicit StudioDocument(const ElementModule& module) : m_module(module) {}

    const ElementModule& Module() const { return m_module; }
    std::vector<StudioPlayer>& Players() { return m_players; }
    StudioPlayer* Find(const std::string& id);
    int Breakpoint() const { return m_breakpoint; }
    const std::string& Path() const { return m_path; }
    bool Dirty() const { return m_dirty; }
    void SetDirty() { m_dirty = true; }

    // A new default player below the others, at least its minimum size.
    StudioPlayer& Insert(const std::string& id = "");
    void Remove(const std::string& id);
    // Moves or resizes a player: keeps the minimum size and calls Move.
    void SetBounds(StudioPlayer& p, RECT r);
    // Appends audio files to the player's tracks, each with its tags, cover
    // and glow. The one change of a player's record outside its sheet; throws
    // HostError, changing nothing, when a file is refused.
    void AddTracks(StudioPlayer& p, const std::vector<std::string>& files);
    // Calls LoadBreakpointData on every player.
    void SelectBreakpoint(int breakpoint);

    // Replaces the whole document only when the file opened completely.
    void Open(const std::string& path);
    void Save(const std::string& path);
    // Publishes index.html and the files into dir; returns the page path.
    std::string Publish(const std::string& dir);

private:
    const ElementModule& m_module;
    std::vector<StudioPlayer> m_players;
    int m_breakpoint = -1;
    std::string m_path;
    bool m_dirty = false;
};
