#include "host/studio/canvas.h"
#include "host/studio/prompts.h"
#include "platform/gdi/surfaces.h"
#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/graphics.h>

namespace {
const wxColour kDesk(0x24, 0x28, 0x30);
const wxColour kPage(0xF3, 0xF4, 0xF7);
const wxColour kPageEdge(0xD5, 0xD9, 0xE0);
const wxColour kRulerText(0xAE, 0xB6, 0xC2);
const wxColour kSelect(0x3B, 0x82, 0xF6);
const wxColour kPlace(0x7C, 0x86, 0x96);
const wxColour kWarn(0xB4, 0x53, 0x09);
const wxColour kWarnBack(0xFE, 0xF3, 0xC7);

// Audio files from the file manager, dropped onto a player, become its tracks.
class TrackDropTarget : public wxFileDropTarget {
  public:
    explicit TrackDropTarget(DesignCanvas* canvas) : m_canvas(canvas) {}
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        return m_canvas->PlayerAt(wxPoint(x, y)) ? def : wxDragNone;
    }
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override {
        std::vector<std::string> files;
        for (const wxString& n : names)
            files.push_back(n.ToStdString(wxConvUTF8));
        const wxPoint page = m_canvas->CalcUnscrolledPosition(wxPoint(x, y)) - m_canvas->PageOrigin();
        if (!m_canvas->PlayerAt(wxPoint(x, y)))
            return false;
        // The drop ends at once, so the file manager is not kept waiting while
        // the files are read under their progress dialog.
        DesignCanvas* canvas = m_canvas;
        canvas->CallAfter([canvas, page, files] {
            try {
                canvas->DropFilesAt(page, files);
            } catch (const std::exception& e) {
                TellUser(canvas, e.what());
            }
        });
        return true;
    }

  private:
    DesignCanvas* m_canvas;
};
} // namespace

DesignCanvas::DesignCanvas(wxWindow* parent, StudioDocument& doc)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_doc(doc) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(16, 16);
    Bind(wxEVT_PAINT, &DesignCanvas::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &DesignCanvas::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &DesignCanvas::OnMouse, this);
    Bind(wxEVT_MOTION, &DesignCanvas::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &DesignCanvas::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &DesignCanvas::OnKey, this);
    SetDropTarget(new TrackDropTarget(this));
    // The dock hint keeps to the foot of the visible area, so scrolling and
    // resizing repaint everything instead of moving what was painted.
    for (const wxEventTypeTag<wxScrollWinEvent>& t :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
          wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(t, [this](wxScrollWinEvent& e) {
            e.Skip();
            CallAfter([this] { Refresh(); });
        });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        e.Skip();
        CallAfter([this] { Refresh(); });
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        Refresh();
    });
    DocumentChanged();
}

wxString DesignCanvas::RulerLabel() const {
    return wxString::FromUTF8(BreakpointLabel(m_doc.Breakpoint()) + "  \u00b7  ") +
           wxString::Format("%d px", PageWidth());
}

int DesignCanvas::PageWidth() const {
    for (const StudioBreakpoint& b : StudioBreakpoints())
        if (b.breakpoint == m_doc.Breakpoint())
            return b.pageWidth;
    return StudioBreakpoints().front().pageWidth;
}

void DesignCanvas::DocumentChanged() {
    int right = PageWidth(), bottom = 720;
    for (const StudioPlayer& p : m_doc.Players()) {
        right = std::max(right, int(p.bounds.right) + 40);
        bottom = std::max(bottom, int(p.bounds.bottom) + 120);
    }
    SetVirtualSize(right + 2 * kMargin, bottom + 2 * kMargin + kRuler);
    if (!m_selected.empty() && !m_doc.Find(m_selected))
        m_selected.clear();
    Refresh();
}

void DesignCanvas::Select(const std::string& id) {
    m_selected = m_doc.Find(id) ? id : std::string();
    Refresh();
    if (onChange)
        onChange();
}

wxPoint DesignCanvas::ToClient(wxPoint page) const {
    return CalcScrolledPosition(page + PageOrigin());
}

wxPoint DesignCanvas::PageOf(const wxMouseEvent& e) const {
    return CalcUnscrolledPosition(e.GetPosition()) - PageOrigin();
}

void DesignCanvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(kDesk));
    dc.Clear();
    const wxPoint o = ToClient(wxPoint(0, 0));
    const wxSize virt = GetVirtualSize();
    const int pageW = PageWidth(), pageH = virt.y - 2 * kMargin - kRuler;

    // The ruler names the breakpoint being designed.
    dc.SetTextForeground(kRulerText);
    dc.SetFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
    dc.DrawText(RulerLabel(), o.x, o.y - kRuler + 6);

    dc.SetPen(wxPen(kPageEdge));
    dc.SetBrush(wxBrush(kPage));
    dc.DrawRectangle(o.x, o.y, pageW, pageH);

    // Each player paints itself through its own Draw, on a surface over this
    // paint context.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
        HDC hdc = LvxCreateCairoDC(gc->GetNativeContext(), 96);
        for (StudioPlayer& p : m_doc.Players()) {
            const RECT d = DisplayRect(p);
            RECT r{d.left + o.x, d.top + o.y, d.right + o.x, d.bottom + o.y};
            p.element->Draw(hdc, &r);
        }
        LvxDeleteDC(hdc);
        PaintDockHint(dc, gc.get(), o, pageH);
        gc.reset();
    }

    if (StudioPlayer* p = m_doc.Find(m_selected)) {
        const RECT d = DisplayRect(*p);
        wxRect r(d.left + o.x, d.top + o.y, d.right - d.left, d.bottom - d.top);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(kSelect, 2));
        dc.DrawRectangle(wxRect(r).Inflate(2));
        dc.SetPen(wxPen(*wxWHITE));
        dc.SetBrush(wxBrush(kSelect));
        dc.DrawRectangle(r.GetRight() - kHandle / 2 + 2, r.GetBottom() - kHandle / 2 + 2, kHandle, kHandle);
        dc.SetTextForeground(kSelect);
        dc.DrawText(wxString::FromUTF8(p->id), r.GetLeft(), r.GetTop() - 18);
    }
}

RECT DesignCanvas::DockRect(const StudioPlayer& p, int windowBottom) const {
    const int page = PageWidth();
    const DockPlacement place = PublishedDockPlacement(page);
    const int width = std::min(place.maxWidth, page - place.sideSpace);
    // The page's script stacks the docks from the bottom up in page order,
    // each lifted by the ones below it and a 12-pixel gap.
    int lift = 0;
    for (const StudioPlayer& below : m_doc.Players()) {
        if (&below == &p)
            break;
        lift += below.bounds.bottom - below.bounds.top + 12;
    }
    const int height = p.bounds.bottom - p.bounds.top;
    const int left = (page - width) / 2, bottom = windowBottom - place.bottom - lift;
    return RECT{left, bottom - height, left + width, bottom};
}

std::string DesignCanvas::Warning() const {
    const size_t n = m_doc.Players().size();
    if (n < 2)
        return "";
    return std::to_string(n) +
           " players on this page: the published page stacks their docks at the bottom of "
           "the window, " +
           m_doc.Players().front().id + " lowest, so together they cover more of the page";
}

// The published look at the foot of the visible area, which stands for the
// browser window: the dock of every player, stacked from the bottom up as the
// page stacks them, ghosted, and each box on the page marked as a design-time place.
void DesignCanvas::PaintDockHint(wxDC& dc, wxGraphicsContext* gc, wxPoint o, int pageH) {
    if (m_doc.Players().empty())
        return;
    const wxPoint foot = CalcUnscrolledPosition(wxPoint(0, GetClientSize().y)) - PageOrigin();
    const int windowBottom = std::min(pageH, int(foot.y));
    const int pageW = PageWidth();
    dc.SetFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
    for (StudioPlayer& p : m_doc.Players()) {
        const RECT d = DisplayRect(p);
        dc.SetPen(wxPen(kPlace, 1, wxPENSTYLE_SHORT_DASH));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(d.left + o.x - 5, d.top + o.y - 5, d.right - d.left + 10, d.bottom - d.top + 10);
        const wxString tag = "design-time place: published as the dock at the foot of the window";
        const wxSize ts = dc.GetTextExtent(tag);
        dc.SetTextForeground(kPlace);
        dc.DrawText(tag, d.right + o.x + 5 - ts.x, d.top + o.y - 7 - ts.y);
    }
    // The window's foot and the docks above it.
    dc.SetPen(wxPen(kSelect, 1, wxPENSTYLE_LONG_DASH));
    const int footY = o.y + windowBottom - 1;
    dc.DrawLine(o.x, footY, o.x + pageW, footY);
    HDC hdc = LvxCreateCairoDC(gc->GetNativeContext(), 96);
    gc->BeginLayer(0.45);
    for (StudioPlayer& p : m_doc.Players()) {
        const RECT k = DockRect(p, windowBottom);
        RECT r{k.left + o.x, k.top + o.y, k.right + o.x, k.bottom + o.y};
        p.element->Draw(hdc, &r);
    }
    gc->EndLayer();
    LvxDeleteDC(hdc);
    gc->Flush();
    const RECT top = DockRect(m_doc.Players().back(), windowBottom);
    dc.SetPen(wxPen(kSelect, 1, wxPENSTYLE_SHORT_DASH));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(top.left + o.x, top.top + o.y, top.right - top.left, top.bottom - top.top);
    dc.SetTextForeground(kSelect);
    dc.DrawText("Published: the dock stays fixed at the bottom of the window", top.left + o.x,
                top.top + o.y - 16);

    // The warning stands in the ruler's line, beside the breakpoint's name,
    // where it covers no player.
    const std::string warning = Warning();
    if (!warning.empty()) {
        dc.SetFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
        const int x = o.x + dc.GetTextExtent(RulerLabel()).x + 24;
        dc.SetFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS).Bold());
        const wxString text = wxString::FromUTF8("\u26a0  " + warning);
        const wxSize ts = dc.GetTextExtent(text);
        const int y = o.y - kRuler + 1;
        dc.SetPen(wxPen(kWarn));
        dc.SetBrush(wxBrush(kWarnBack));
        dc.DrawRoundedRectangle(x, y, ts.x + 20, ts.y + 8, 4);
        dc.SetTextForeground(kWarn);
        dc.DrawText(text, x + 10, y + 4);
    }
}

RECT DesignCanvas::DisplayRect(const StudioPlayer& p) const {
    RECT r = p.bounds;
    const int page = PageWidth(), width = r.right - r.left;
    if (r.right <= page)
        return r;
    int w = 0, h = 0;
    p.element->GetMinimumSize(w, h);
    const int fit = std::max(w, std::min(width, page - 32));
    r.left = std::max(0, std::min(int(r.left), page - 16 - fit));
    r.right = r.left + fit;
    return r;
}

StudioPlayer* DesignCanvas::HitTest(wxPoint page, bool* onHandle) {
    *onHandle = false;
    if (StudioPlayer* sel = m_doc.Find(m_selected)) {
        const RECT d = DisplayRect(*sel);
        const wxPoint corner(d.right, d.bottom);
        if (std::abs(page.x - corner.x) <= kHandle && std::abs(page.y - corner.y) <= kHandle) {
            *onHandle = true;
            return sel;
        }
    }
    // Topmost first: later players paint over earlier ones.
    auto& players = m_doc.Players();
    for (auto it = players.rbegin(); it != players.rend(); ++it) {
        const RECT d = DisplayRect(*it);
        if (page.x >= d.left && page.x < d.right && page.y >= d.top && page.y < d.bottom)
            return &*it;
    }
    return nullptr;
}

void DesignCanvas::PressAt(wxPoint page) {
    bool handle = false;
    StudioPlayer* p = HitTest(page, &handle);
    m_selected = p ? p->id : std::string();
    m_drag = !p ? Drag::None : handle ? Drag::Resize : Drag::Move;
    m_dragStart = page;
    if (p)
        m_startBounds = p->bounds;
    Refresh();
    if (onChange)
        onChange();
}

void DesignCanvas::DragTo(wxPoint page) {
    StudioPlayer* p = m_doc.Find(m_selected);
    if (!p || m_drag == Drag::None)
        return;
    const int dx = page.x - m_dragStart.x, dy = page.y - m_dragStart.y;
    RECT r = m_startBounds;
    if (m_drag == Drag::Move) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    } else {
        r.right += dx;
        r.bottom += dy;
    }
    m_doc.SetBounds(*p, r);
    DocumentChanged();
    if (onChange)
        onChange();
}

void DesignCanvas::Release() {
    const Drag was = m_drag;
    m_drag = Drag::None;
    if (HasCapture())
        ReleaseMouse();
    StudioPlayer* p = m_doc.Find(m_selected);
    if (!p || was == Drag::None)
        return;
    PlayerState before = m_doc.StateOf(*p, false);
    before.bounds = m_startBounds;
    m_doc.Record({was == Drag::Move ? "Move" : "Resize", {{p->id, before, m_doc.StateOf(*p, false)}}});
    if (onChange)
        onChange();
}

void DesignCanvas::Nudge(int dx, int dy) {
    StudioPlayer* p = m_doc.Find(m_selected);
    if (!p)
        return;
    const PlayerState before = m_doc.StateOf(*p, false);
    RECT r = p->bounds;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    m_doc.SetBounds(*p, r);
    m_doc.Record({"Nudge", {{p->id, before, m_doc.StateOf(*p, false)}}});
    DocumentChanged();
    if (onChange)
        onChange();
}

bool DesignCanvas::PlayerAt(wxPoint client) {
    bool handle = false;
    return HitTest(CalcUnscrolledPosition(client) - PageOrigin(), &handle) != nullptr;
}

bool DesignCanvas::DropFilesAt(wxPoint page, const std::vector<std::string>& files) {
    bool handle = false;
    StudioPlayer* p = HitTest(page, &handle);
    if (!p || files.empty())
        return false;
    Select(p->id);
    if (onDropFiles)
        onDropFiles(p->id, files);
    return true;
}

void DesignCanvas::OnMouse(wxMouseEvent& e) {
    const wxPoint page = PageOf(e);
    if (e.LeftDClick()) {
        bool handle = false;
        if (StudioPlayer* p = HitTest(page, &handle)) {
            m_selected = p->id;
            if (onActivate)
                onActivate(p->id);
        }
    } else if (e.LeftDown()) {
        SetFocus();
        PressAt(page);
        if (m_drag != Drag::None && !HasCapture())
            CaptureMouse();
    } else if (e.LeftUp()) {
        Release();
    } else if (e.Dragging()) {
        DragTo(page);
    } else if (e.Moving()) {
        bool handle = false;
        StudioPlayer* p = HitTest(page, &handle);
        SetCursor(handle ? wxCursor(wxCURSOR_SIZENWSE) : p ? wxCursor(wxCURSOR_SIZING) : wxNullCursor);
    }
}

void DesignCanvas::OnKey(wxKeyEvent& e) {
    StudioPlayer* p = m_doc.Find(m_selected);
    if (!p) {
        e.Skip();
        return;
    }
    const int step = e.ShiftDown() ? 10 : 1;
    switch (e.GetKeyCode()) {
    case WXK_LEFT:
        Nudge(-step, 0);
        break;
    case WXK_RIGHT:
        Nudge(step, 0);
        break;
    case WXK_UP:
        Nudge(0, -step);
        break;
    case WXK_DOWN:
        Nudge(0, step);
        break;
    case WXK_RETURN:
        if (onActivate)
            onActivate(p->id);
        return;
    default:
        e.Skip();
        return;
    }
}
