#include "host/studio/canvas.h"
#include "platform/gdi/surfaces.h"
#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/graphics.h>

namespace {
const wxColour kDesk(0x24, 0x28, 0x30);
const wxColour kPage(0xF3, 0xF4, 0xF7);
const wxColour kPageEdge(0xD5, 0xD9, 0xE0);
const wxColour kRulerText(0xAE, 0xB6, 0xC2);
const wxColour kSelect(0x3B, 0x82, 0xF6);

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
        try {
            return m_canvas->DropFilesAt(page, files);
        } catch (const std::exception& e) {
            wxMessageBox(wxString::FromUTF8(e.what()), "Lumivox Studio", wxOK | wxICON_ERROR, m_canvas);
            return false;
        }
    }

private:
    DesignCanvas* m_canvas;
};
} // namespace

DesignCanvas::DesignCanvas(wxWindow* parent, StudioDocument& doc)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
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
    DocumentChanged();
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
    wxString label;
    for (const StudioBreakpoint& b : StudioBreakpoints())
        if (b.breakpoint == m_doc.Breakpoint())
            label = wxString::FromUTF8(b.label);
    dc.DrawText(label + wxString::FromUTF8("  \u00b7  ") + wxString::Format("%d px", pageW), o.x, o.y - kRuler + 6);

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
    m_drag = Drag::None;
    if (HasCapture())
        ReleaseMouse();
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
    RECT r = p->bounds;
    switch (e.GetKeyCode()) {
    case WXK_LEFT: r.left -= step; r.right -= step; break;
    case WXK_RIGHT: r.left += step; r.right += step; break;
    case WXK_UP: r.top -= step; r.bottom -= step; break;
    case WXK_DOWN: r.top += step; r.bottom += step; break;
    case WXK_RETURN:
        if (onActivate)
            onActivate(p->id);
        return;
    default:
        e.Skip();
        return;
    }
    m_doc.SetBounds(*p, r);
    DocumentChanged();
    if (onChange)
        onChange();
}
