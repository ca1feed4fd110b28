// The design canvas: the page at the current breakpoint's width, each player
// painted by its own Draw at its bounds, moved and resized with the mouse.
// The published player is a dock fixed at the bottom of the browser window,
// whatever its place on the page: the canvas shows that dock ghosted at the
// foot of its visible area (the window) and marks each box as the player's
// design-time place.
#pragma once
#include "host/studio/document.h"
#include <functional>
#include <wx/scrolwin.h>

class wxGraphicsContext;

class DesignCanvas : public wxScrolledCanvas {
  public:
    DesignCanvas(wxWindow* parent, StudioDocument& doc);

    const std::string& Selected() const { return m_selected; }
    void Select(const std::string& id);
    // Called after a player was moved, resized, selected or edited.
    std::function<void()> onChange;
    std::function<void(const std::string& id)> onActivate; // double-click
    // Files dropped onto a player; may throw to refuse them.
    std::function<void(const std::string& id, const std::vector<std::string>& files)> onDropFiles;

    void DocumentChanged(); // page size and repaint
    int PageWidth() const;
    wxPoint PageOrigin() const { return wxPoint(kMargin, kMargin + kRuler); }
    // Where a point of the page is in canvas client coordinates (scrolled).
    wxPoint ToClient(wxPoint page) const;

    // Mouse actions in page coordinates, shared by the mouse and by scripts.
    void PressAt(wxPoint page);
    void DragTo(wxPoint page);
    void Release(); // a move or resize that changed the bounds becomes one step
    // The arrow keys: moves the selected player by dx, dy as one step.
    void Nudge(int dx, int dy);

    // Where the published dock of a player shows, in page coordinates, when
    // the window's foot is at page height windowBottom.
    RECT DockRect(const StudioPlayer& p, int windowBottom) const;
    // The warning the canvas shows over the page, or empty: more than one
    // player means docks on top of one another.
    std::string Warning() const;
    // Files dropped at a point of the page: false when no player is there.
    bool DropFilesAt(wxPoint page, const std::vector<std::string>& files);
    bool PlayerAt(wxPoint client);

    static constexpr int kMargin = 32;
    static constexpr int kRuler = 28;
    static constexpr int kHandle = 9;

  private:
    void OnPaint(wxPaintEvent&);
    void OnMouse(wxMouseEvent&);
    void OnKey(wxKeyEvent&);
    wxPoint PageOf(const wxMouseEvent& e) const;
    // Where a player shows on the current page: a player wider than a narrow
    // breakpoint's page is shown narrowed to fit, as the published dock would be.
    RECT DisplayRect(const StudioPlayer& p) const;
    StudioPlayer* HitTest(wxPoint page, bool* onHandle);
    wxString RulerLabel() const;
    void PaintDockHint(wxDC& dc, wxGraphicsContext* gc, wxPoint origin, int pageH);

    StudioDocument& m_doc;
    std::string m_selected;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    wxPoint m_dragStart;
    RECT m_startBounds{};
};
