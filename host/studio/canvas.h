// The design canvas: the page at the current breakpoint's width, each player
// painted by its own Draw at its bounds, moved and resized with the mouse.
// The published player is a dock fixed at the bottom of the browser window,
// whatever its place on the page: the canvas shows that dock ghosted at the
// foot of its visible area (the window) and marks each box as the player's
// design-time place.
#pragma once
#include "host/studio/arrange.h"
#include "host/studio/document.h"
#include <functional>
#include <wx/scrolwin.h>

class wxGraphicsContext;

class DesignCanvas : public wxScrolledCanvas {
  public:
    DesignCanvas(wxWindow* parent, StudioDocument& doc);

    // The player the sheet, the status line and Tab start from: the one
    // clicked last of the selection, or empty.
    const std::string& Selected() const { return m_selected; }
    // Every selected player, in page order.
    std::vector<std::string> Selection() const;
    bool IsSelected(const std::string& id) const;
    void Select(const std::string& id); // that one alone; empty deselects
    void SetSelection(const std::vector<std::string>& ids);
    void SelectAll();
    // Tab: the next player in page order alone (the first after the last);
    // back goes the other way.
    void SelectNext(bool back);
    // Called after a player was moved, resized, selected or edited.
    std::function<void()> onChange;
    std::function<void(const std::string& id)> onActivate; // double-click
    // Files dropped onto a player; may throw to refuse them.
    std::function<void(const std::string& id, const std::vector<std::string>& files)> onDropFiles;

    void DocumentChanged(); // page size and repaint
    int PageWidth() const;
    wxPoint PageOrigin() const { return wxPoint(kMargin, kMargin + kRuler); }
    // Where a point of the page is in canvas client coordinates (scrolled, zoomed).
    wxPoint ToClient(wxPoint page) const;
    // The page point under a client point.
    wxPoint ToPage(wxPoint client) const;

    // The zoom: page pixels to screen pixels. Until the designer zooms, the
    // page's width fits the canvas (never enlarged past 1:1).
    double Zoom() const { return m_zoom; }
    bool ZoomFits() const { return m_fit; }
    void SetZoom(double zoom);
    void ZoomBy(int steps); // Ctrl+plus is 1, Ctrl+minus -1
    // Ctrl+wheel: the page point under the pointer (a client point) stays
    // under it, as far as the scrolling can go.
    void ZoomBy(int steps, wxPoint around);
    void ZoomToFit(); // Ctrl+0

    // Mouse actions in page coordinates, shared by the mouse and by scripts.
    // extend (Shift) adds the player to the selection or takes it out; a
    // press on the empty page starts a rubber band. freely (Alt) drags
    // without snapping.
    void PressAt(wxPoint page, bool extend = false);
    void DragTo(wxPoint page, bool freely = false);
    void Release(); // a move or resize that changed the bounds becomes one step
    // The arrow keys: moves the selected players by dx, dy as one step.
    void Nudge(int dx, int dy);
    // The lines the box being dragged shares with the page or another player.
    const Snap& Guides() const { return m_guides; }
    static constexpr int kSnapPixels = 6; // on the screen, whatever the zoom

    // Where a player shows on the current page: a player wider than a narrow
    // breakpoint's page is shown narrowed to fit, as the published dock would be.
    RECT DisplayRect(const StudioPlayer& p) const;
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
    wxRect ClientRect(const RECT& page) const;
    StudioPlayer* HitTest(wxPoint page, bool* onHandle);
    wxString RulerLabel() const;
    void PaintDockHint(wxDC& dc, wxGraphicsContext* gc, wxPoint origin, int pageH);
    void Changed();
    void FitIfAsked();

    StudioDocument& m_doc;
    std::string m_selected;
    std::vector<std::string> m_selection;
    enum class Drag { None, Move, Resize, Band } m_drag = Drag::None;
    wxPoint m_dragStart, m_dragNow;
    // The dragged players' bounds when the drag began.
    std::vector<std::pair<std::string, RECT>> m_startBounds;
    Snap m_guides;
    // A press on a player of a larger selection keeps the selection for a
    // drag; released where it was, it was a click that selects that one.
    bool m_clickSelectsOne = false;
    double m_zoom = 1.0;
    bool m_fit = true;
};
