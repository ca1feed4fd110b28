/*
 * Draws the design page with its players and turns mouse, wheel, key and file-drop input into
 * selection, zoom and edits of the shared document. Input arrives in window pixels, goes through
 * ToPage into page units and is drawn back through ToClient, with m_zoom linking the two. A drag
 * runs through PressAt, DragTo and Release: the press keeps the starting bounds, each motion
 * places the players from those, and the release records one history step. m_selection holds the
 * picked ids and m_selected the primary one among them, which carries the resize handle. After the
 * document or the zoom changes, DocumentChanged brings the scroll area and the selection back in
 * step, and onChange tells the owner.
 */
#include "host/studio/canvas.h"
#include "host/studio/prompts.h"
#include "platform/gdi/surfaces.h"
#include <algorithm>
#include <cmath>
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
const wxColour kGuide(0xEC, 0x48, 0x99);

// Audio files from the file manager, dropped onto a player, become its tracks.
class TrackDropTarget : public wxFileDropTarget {
  public:
    explicit TrackDropTarget(DesignCanvas* canvas) : m_canvas(canvas) {}
    // Away from a player the answer is wxDragNone, so the pointer shows during the drag that a
    // drop there is refused.
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        return m_canvas->PlayerAt(wxPoint(x, y)) ? def : wxDragNone;
    }
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override {
        std::vector<std::string> files;
        for (const wxString& n : names)
            // The file-name form gives back the bytes of a name that is not UTF-8.
            files.push_back(std::string(n.fn_str()));
        // The page point is worked out now, because the view may scroll or zoom before the
        // deferred call below runs.
        const wxPoint page = m_canvas->ToPage(wxPoint(x, y));
        if (!m_canvas->PlayerAt(wxPoint(x, y)))
            return false;
        // The drop ends at once, so the file manager is not kept waiting while
        // the files are read under their progress dialog.
        DesignCanvas* canvas = m_canvas;
        // The lambda holds copies, since the names and locals of this call are gone when it runs.
        // Exceptions are caught inside it because it runs from the event loop, where no caller of
        // ours could handle them.
        canvas->CallAfter([canvas, page, files] {
            try {
                canvas->DropFilesAt(page, files);
            } catch (const std::exception& e) {
                TellUser(canvas, e.what(), MessageKind::Error, "The tracks were not added");
            }
        });
        return true;
    }

  private:
    // Not owned: the window owns its drop target, so the canvas outlives this pointer's use.
    DesignCanvas* m_canvas;
};
} // namespace

DesignCanvas::DesignCanvas(wxWindow* parent, StudioDocument& doc)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_doc(doc) {
    // wxAutoBufferedPaintDC needs this style; OnPaint therefore has to fill the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One scroll unit is 16 pixels, which is also how finely ZoomBy can place the view.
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
            // Skip lets the default handler scroll once this one returns, so the repaint is
            // deferred until the new position holds.
            CallAfter([this] { Refresh(); });
        });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        // Ctrl+wheel zooms, as in other design programs; the wheel alone scrolls.
        if (e.ControlDown() && e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
            // Rotation can be zero in an event, which then zooms neither way. The return without
            // Skip keeps the view from scrolling as well.
            if (e.GetWheelRotation() != 0)
                ZoomBy(e.GetWheelRotation() > 0 ? 1 : -1, e.GetPosition());
            return;
        }
        e.Skip();
        CallAfter([this] { Refresh(); });
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // The fit waits until the size event has been handled in full, as it changes the virtual
        // size and with it perhaps the scrollbars.
        if (m_fit)
            CallAfter([this] { FitIfAsked(); });
        Refresh();
    });
    DocumentChanged();
}

// PaintDockHint measures this same text to place the warning beside it, so both must use one
// label. Adding 0.5 rounds the percentage: a zoom of 0.666 gives 67, not 66.
wxString DesignCanvas::RulerLabel() const {
    const wxString dot = wxString::FromUTF8("  \u00b7  ");
    return wxString::FromUTF8(BreakpointLabel(m_doc.Breakpoint())) + dot +
           wxString::Format("%d px", PageWidth()) + dot + wxString::Format("%d%%", int(m_zoom * 100 + 0.5));
}

int DesignCanvas::PageWidth() const {
    for (const StudioBreakpoint& b : StudioBreakpoints())
        if (b.breakpoint == m_doc.Breakpoint())
            return b.pageWidth;
    // A breakpoint missing from the table falls back to the first entry, so the table must not be
    // empty.
    return StudioBreakpoints().front().pageWidth;
}

void DesignCanvas::FitIfAsked() {
    if (!m_fit)
        return;
    const double z = FitZoom(GetClientSize().x, PageWidth(), kMargin);
    // An unchanged zoom stops here, so a resize in height alone neither lays the page out again
    // nor calls onChange.
    if (z != m_zoom) {
        m_zoom = z;
        DocumentChanged();
        if (onChange)
            onChange();
    }
}

void DesignCanvas::SetZoom(double zoom) {
    // Fit mode must go off first, or DocumentChanged would replace the requested zoom with the
    // fitted one.
    m_fit = false;
    m_zoom = ZoomStep(zoom, 0);
    DocumentChanged();
    if (onChange)
        onChange();
}

void DesignCanvas::ZoomBy(int steps) {
    SetZoom(ZoomStep(m_zoom, steps));
}

// Keeps the page point under the pointer in place. The point is read at the old zoom, located
// again at the new one, and the pointer's offset in the window is taken off to give the scroll
// start. Whole units limit the precision: a start of 200 pixels becomes 12 units of 16, or 192, so
// the point lands 8 pixels off.
void DesignCanvas::ZoomBy(int steps, wxPoint around) {
    const wxPoint page = ToPage(around);
    SetZoom(ZoomStep(m_zoom, steps));
    int unitX = 1, unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint at = PageOrigin() + wxPoint(int(page.x * m_zoom), int(page.y * m_zoom)) - around;
    // Scroll takes whole units; a negative start is the page's own start.
    Scroll(std::max(0, unitX > 0 ? at.x / unitX : 0), std::max(0, unitY > 0 ? at.y / unitY : 0));
    Refresh();
}

void DesignCanvas::ZoomToFit() {
    m_fit = true;
    m_zoom = FitZoom(GetClientSize().x, PageWidth(), kMargin);
    DocumentChanged();
    if (onChange)
        onChange();
}

// Call after any change to players, breakpoint or zoom. It does not call onChange, so callers that
// must tell the owner do that themselves afterwards.
void DesignCanvas::DocumentChanged() {
    if (m_fit)
        m_zoom = FitZoom(GetClientSize().x, PageWidth(), kMargin);
    // The page is at least its own width and 720 units high, and grows with room to spare around
    // its players. One ending at 700 makes it 820 high, which at zoom 0.5 takes 410 pixels plus
    // the margins and the ruler.
    int right = PageWidth(), bottom = 720;
    for (const StudioPlayer& p : m_doc.Players()) {
        right = std::max(right, int(p.bounds.right) + 40);
        bottom = std::max(bottom, int(p.bounds.bottom) + 120);
    }
    SetVirtualSize(int(right * m_zoom) + 2 * kMargin, int(bottom * m_zoom) + 2 * kMargin + kRuler);
    // Removed players leave the selection here. If the primary one is gone, the last id still
    // selected takes its place, so m_selected does not name a missing player.
    std::erase_if(m_selection, [&](const std::string& id) { return !m_doc.Find(id); });
    if (!m_selected.empty() && !m_doc.Find(m_selected))
        m_selected = m_selection.empty() ? std::string() : m_selection.back();
    Refresh();
}

void DesignCanvas::Changed() {
    Refresh();
    if (onChange)
        onChange();
}

// Gives the ids in page order, whatever order they were picked in, and leaves out ids the document
// no longer has.
std::vector<std::string> DesignCanvas::Selection() const {
    std::vector<std::string> ids;
    for (const StudioPlayer& p : m_doc.Players())
        if (IsSelected(p.id))
            ids.push_back(p.id);
    return ids;
}

bool DesignCanvas::IsSelected(const std::string& id) const {
    return std::find(m_selection.begin(), m_selection.end(), id) != m_selection.end();
}

// An id the document does not know clears the selection.
void DesignCanvas::Select(const std::string& id) {
    SetSelection(m_doc.Find(id) ? std::vector<std::string>{id} : std::vector<std::string>{});
}

// Unknown and repeated ids are dropped, and the last one kept becomes the primary. The list is
// cleared before ids is read, so a caller must pass a copy, not m_selection itself.
void DesignCanvas::SetSelection(const std::vector<std::string>& ids) {
    m_selection.clear();
    for (const std::string& id : ids)
        if (m_doc.Find(id) && !IsSelected(id))
            m_selection.push_back(id);
    m_selected = m_selection.empty() ? std::string() : m_selection.back();
    Changed();
}

void DesignCanvas::SelectAll() {
    std::vector<std::string> ids;
    for (const StudioPlayer& p : m_doc.Players())
        ids.push_back(p.id);
    SetSelection(ids);
}

void DesignCanvas::SelectNext(bool back) {
    const auto& players = m_doc.Players();
    if (players.empty())
        return;
    // This start applies when no player is selected: forward begins at the first, back at the
    // last.
    size_t at = back ? players.size() - 1 : 0;
    for (size_t i = 0; i < players.size(); ++i)
        if (players[i].id == m_selected)
            at = back ? (i + players.size() - 1) % players.size() : (i + 1) % players.size();
    // Both directions wrap. With three players, going back from index 0 gives (0 + 3 - 1) % 3 = 2;
    // adding the size first keeps the unsigned index from dropping below zero.
    Select(players[at].id);
}

wxPoint DesignCanvas::ToClient(wxPoint page) const {
    return CalcScrolledPosition(wxPoint(int(std::floor(page.x * m_zoom)), int(std::floor(page.y * m_zoom))) +
                                PageOrigin());
}

// Floor matters left of and above the page: at zoom 2, one pixel left of the edge is -0.5 and
// becomes -1, outside. Plain truncation would give 0 and count as on the page.
wxPoint DesignCanvas::ToPage(wxPoint client) const {
    const wxPoint p = CalcUnscrolledPosition(client) - PageOrigin();
    return wxPoint(int(std::floor(p.x / m_zoom)), int(std::floor(p.y / m_zoom)));
}

wxPoint DesignCanvas::PageOf(const wxMouseEvent& e) const {
    return ToPage(e.GetPosition());
}

// Converts both corners instead of scaling the size, so boxes that touch on the page also touch on
// screen. At zoom 0.5 a box from 3 to 6 covers 1 to 3, and a neighbour starting at 6 starts at 3.
wxRect DesignCanvas::ClientRect(const RECT& r) const {
    const wxPoint a = ToClient(wxPoint(r.left, r.top)), b = ToClient(wxPoint(r.right, r.bottom));
    return wxRect(a, wxSize(b.x - a.x, b.y - a.y));
}

// The order of drawing is the stacking order: desk, ruler text, page, players, dock hint,
// selection, guides and rubber band. Later parts must stay visible over earlier ones.
void DesignCanvas::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(kDesk));
    dc.Clear();
    const wxPoint o = ToClient(wxPoint(0, 0));
    const wxSize virt = GetVirtualSize();
    // Undoes the sum in DocumentChanged to get the page height back in page units; the two must
    // change together.
    const int pageH = int((virt.y - 2 * kMargin - kRuler) / m_zoom);
    const wxRect page = ClientRect(RECT{0, 0, PageWidth(), pageH});

    // The ruler names the breakpoint being designed.
    dc.SetTextForeground(kRulerText);
    dc.SetFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
    dc.DrawText(RulerLabel(), o.x, o.y - kRuler + 6);

    dc.SetPen(wxPen(kPageEdge));
    dc.SetBrush(wxBrush(kPage));
    dc.DrawRectangle(page);

    // Each player paints itself through its own Draw, on a surface over this
    // paint context, in page coordinates scaled by the zoom.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc) {
        gc->PushState();
        gc->Translate(o.x, o.y);
        gc->Scale(m_zoom, m_zoom);
        HDC hdc = LvxCreateCairoDC(gc->GetNativeContext(), 96);
        for (StudioPlayer& p : m_doc.Players()) {
            // The display box is used here as in HitTest, so a player is clicked where it is seen,
            // even if its stored bounds lie off a narrow page.
            RECT r = DisplayRect(p);
            p.element->Draw(hdc, &r);
        }
        LvxDeleteDC(hdc);
        gc->PopState();
        PaintDockHint(dc, gc.get(), o, pageH);
        // The context is destroyed before the dc draws again, so its pending output lands under
        // the selection marks and not over them.
        gc.reset();
    }

    for (const std::string& id : m_selection) {
        StudioPlayer* p = m_doc.Find(id);
        if (!p)
            continue;
        const wxRect r = ClientRect(DisplayRect(*p));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(kSelect, id == m_selected ? 2 : 1));
        dc.DrawRectangle(wxRect(r).Inflate(2));
        dc.SetTextForeground(kSelect);
        dc.DrawText(wxString::FromUTF8(p->id), r.GetLeft(), r.GetTop() - 18);
        // One player resizes at a time: the handle is the one clicked last.
        if (id == m_selected) {
            dc.SetPen(wxPen(*wxWHITE));
            dc.SetBrush(wxBrush(kSelect));
            // The extra 2 centres the handle on the corner of the outline, which was inflated by
            // 2.
            dc.DrawRectangle(r.GetRight() - kHandle / 2 + 2, r.GetBottom() - kHandle / 2 + 2, kHandle,
                             kHandle);
        }
    }

    // The guides run across the whole page while a drag snaps to them.
    if (m_drag == Drag::Move || m_drag == Drag::Resize) {
        dc.SetPen(wxPen(kGuide, 1));
        for (int x : m_guides.xGuides) {
            const int cx = ToClient(wxPoint(x, 0)).x;
            dc.DrawLine(cx, page.GetTop(), cx, page.GetBottom());
        }
        for (int y : m_guides.yGuides) {
            const int cy = ToClient(wxPoint(0, y)).y;
            dc.DrawLine(page.GetLeft(), cy, page.GetRight(), cy);
        }
    }
    if (m_drag == Drag::Band) {
        const wxPoint a = ToClient(m_dragStart), b = ToClient(m_dragNow);
        const wxRect band(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                          wxPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
        dc.SetPen(wxPen(kSelect, 1, wxPENSTYLE_SHORT_DASH));
        dc.SetBrush(wxBrush(wxColour(kSelect.Red(), kSelect.Green(), kSelect.Blue(), 40)));
        dc.DrawRectangle(band);
    }
}
// Works out where the published page puts this player's dock: width from the placement rules,
// height from the design, centred on the page. With heights of 100 and 80, the second dock is
// lifted by 112, so if the first one's bottom is at 680, the second runs from 488 to 568.
RECT DesignCanvas::DockRect(const StudioPlayer& p, int windowBottom) const {
    const int page = PageWidth();
    const DockPlacement place = PublishedDockPlacement(page);
    const int width = std::min(place.maxWidth, page - place.sideSpace);
    // The page's script stacks the docks from the bottom up in page order,
    // each lifted by the ones below it and a 12-pixel gap.
    int lift = 0;
    for (const StudioPlayer& below : m_doc.Players()) {
        // Players are compared by address, so p must be a reference into the document's list. A
        // copy would match none and be lifted above every dock.
        if (&below == &p)
            break;
        lift += below.bounds.bottom - below.bounds.top + 12;
    }
    const int height = p.bounds.bottom - p.bounds.top;
    const int left = (page - width) / 2, bottom = windowBottom - place.bottom - lift;
    return RECT{left, bottom - height, left + width, bottom};
}

// Empty for fewer than two players, which PaintDockHint takes as nothing to show.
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
    const wxPoint foot = ToPage(wxPoint(0, GetClientSize().y));
    // The simulated window ends at the foot of the view, or at the end of the page if that comes
    // first, so the docks do not hang below the page.
    const int windowBottom = std::min(pageH, int(foot.y));
    const int pageW = PageWidth();
    dc.SetFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
    for (StudioPlayer& p : m_doc.Players()) {
        const wxRect d = ClientRect(DisplayRect(p));
        dc.SetPen(wxPen(kPlace, 1, wxPENSTYLE_SHORT_DASH));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(d).Inflate(5));
        const wxString tag = "design-time place: published as the dock at the foot of the window";
        const wxSize ts = dc.GetTextExtent(tag);
        dc.SetTextForeground(kPlace);
        // Right-aligned with the dashed frame and set above it, away from the selected player's
        // name, which starts at the left.
        dc.DrawText(tag, d.GetRight() + 6 - ts.x, d.GetTop() - 7 - ts.y);
    }
    // The window's foot and the docks above it.
    dc.SetPen(wxPen(kSelect, 1, wxPENSTYLE_LONG_DASH));
    // One pixel up, because the foot of the view is the first row below what can be seen.
    const int footY = ToClient(wxPoint(0, windowBottom)).y - 1;
    dc.DrawLine(o.x, footY, ToClient(wxPoint(pageW, 0)).x, footY);
    gc->PushState();
    gc->Translate(o.x, o.y);
    gc->Scale(m_zoom, m_zoom);
    HDC hdc = LvxCreateCairoDC(gc->GetNativeContext(), 96);
    // The layer fades the finished docks as one picture; fading each drawing call instead would
    // let the parts beneath show through.
    gc->BeginLayer(0.45);
    for (StudioPlayer& p : m_doc.Players()) {
        RECT r = DockRect(p, windowBottom);
        p.element->Draw(hdc, &r);
    }
    gc->EndLayer();
    LvxDeleteDC(hdc);
    gc->PopState();
    // Pushes the docks out before the dc draws the frame and text that belong over them.
    gc->Flush();
    // The last player in page order has the highest dock, so its top is where the label clears the
    // whole stack.
    const wxRect top = ClientRect(DockRect(m_doc.Players().back(), windowBottom));
    dc.SetPen(wxPen(kSelect, 1, wxPENSTYLE_SHORT_DASH));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(top);
    dc.SetTextForeground(kSelect);
    dc.DrawText("Published: the dock stays fixed at the bottom of the window", top.GetLeft(),
                top.GetTop() - 16);

    // The warning stands in the ruler's line, beside the breakpoint's name,
    // where it covers no player.
    const std::string warning = Warning();
    if (!warning.empty()) {
        // The label was painted in the regular font, so it is measured in that one; only then is
        // the bold font set for measuring and drawing the warning.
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

// Pulls a player that reaches past the page's right edge back into view, without touching its
// stored bounds. On a page 390 wide, bounds from 500 to 900 with a minimum of 280 become 358 wide,
// from 16 to 374. A minimum wider than the page wins: the box then starts at 0 and runs over the
// edge.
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
    // The primary player's handle is tested before the boxes, because it reaches outside its own
    // box and may lie over another player.
    if (StudioPlayer* sel = m_doc.Find(m_selected)) {
        const RECT d = DisplayRect(*sel);
        // The handle keeps its size on the screen at every zoom.
        const double reach = kHandle / m_zoom;
        // The reach is one handle size each way in screen pixels, so the area that grabs is larger
        // than the square drawn. At zoom 0.5 it spans twice as many page units.
        if (std::abs(page.x - d.right) <= reach && std::abs(page.y - d.bottom) <= reach) {
            *onHandle = true;
            return sel;
        }
    }
    // Topmost first: later players paint over earlier ones.
    auto& players = m_doc.Players();
    for (auto it = players.rbegin(); it != players.rend(); ++it) {
        const RECT d = DisplayRect(*it);
        // Right and bottom edges are outside the box, so two players that touch do not both claim
        // the shared line.
        if (page.x >= d.left && page.x < d.right && page.y >= d.top && page.y < d.bottom)
            return &*it;
    }
    return nullptr;
}

// Settles the selection and the kind of drag at the press; extend is the Shift key. OnMouse reads
// m_drag afterwards to decide whether to capture the mouse.
void DesignCanvas::PressAt(wxPoint page, bool extend) {
    bool handle = false;
    StudioPlayer* p = HitTest(page, &handle);
    m_dragStart = m_dragNow = page;
    m_guides = {};
    m_startBounds.clear();
    m_clickSelectsOne = false;
    if (!p) {
        // The empty page: a rubber band, which adds to the selection with Shift.
        if (!extend)
            m_selection.clear(), m_selected.clear();
        m_drag = Drag::Band;
        Changed();
        return;
    }
    if (extend && !handle) {
        // Shift+click takes a selected player out, or adds one; no drag follows
        // a player taken out.
        if (IsSelected(p->id)) {
            std::erase(m_selection, p->id);
            m_selected = m_selection.empty() ? std::string() : m_selection.back();
            m_drag = Drag::None;
            Changed();
            return;
        }
        m_selection.push_back(p->id);
    } else if (!IsSelected(p->id) || handle) {
        m_selection = {p->id};
    } else {
        // Pressing a player inside a selected group keeps the group, since a move may follow.
        // Release narrows the selection to this player if the pointer did not move.
        m_clickSelectsOne = m_selection.size() > 1;
    }
    m_selected = p->id;
    m_drag = handle ? Drag::Resize : Drag::Move;
    // These bounds are the base for each DragTo, for Escape and for the history step. Both lists
    // name players that are in the document, so Find succeeds here.
    for (const std::string& id : m_drag == Drag::Resize ? std::vector<std::string>{p->id} : Selection())
        m_startBounds.emplace_back(id, m_doc.Find(id)->bounds);
    Changed();
}

// Places the players at their starting bounds plus the distance from the press, not from the last
// motion. Snapping therefore does not add up over a drag, and a player comes loose once the
// pointer is far enough away.
void DesignCanvas::DragTo(wxPoint page, bool freely) {
    m_dragNow = page;
    if (m_drag == Drag::Band) {
        Refresh();
        return;
    }
    if (m_drag == Drag::None || m_startBounds.empty())
        return;
    int dx = page.x - m_dragStart.x, dy = page.y - m_dragStart.y;
    // What snaps is the box of everything dragged, against the players left standing.
    RECT box{};
    bool first = true;
    for (const auto& [id, b] : m_startBounds) {
        const RECT r =
            m_drag == Drag::Move ? OffsetRect(b, dx, dy) : RECT{b.left, b.top, b.right + dx, b.bottom + dy};
        if (first)
            box = r, first = false;
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    m_guides = {};
    if (!freely) {
        std::vector<RECT> others;
        for (const StudioPlayer& p : m_doc.Players())
            if (std::none_of(m_startBounds.begin(), m_startBounds.end(),
                             [&](const auto& s) { return s.first == p.id; }))
                others.push_back(p.bounds);
        // The snap distance is set in screen pixels, so at zoom 0.5 it is twice as many page
        // units. At high zoom it stays at least 1, or snapping would stop altogether.
        const int reach = std::max(1, int(kSnapPixels / m_zoom + 0.5));
        m_guides = SnapRect(box, others, PageWidth(), reach, m_drag == Drag::Resize);
        dx += m_guides.dx;
        dy += m_guides.dy;
    }
    if (m_drag == Drag::Move) {
        // The group stops together at the page's top and left edges.
        for (const auto& [id, b] : m_startBounds) {
            dx = std::max(dx, -int(b.left));
            dy = std::max(dy, -int(b.top));
        }
    }
    for (const auto& [id, b] : m_startBounds) {
        if (StudioPlayer* p = m_doc.Find(id))
            m_doc.SetBounds(*p, m_drag == Drag::Move ? OffsetRect(b, dx, dy)
                                                     : RECT{b.left, b.top, b.right + dx, b.bottom + dy});
    }
    // A dragged player may enlarge the page, so the scroll area is worked out on each motion.
    // History is left to Release.
    DocumentChanged();
    if (onChange)
        onChange();
}

void DesignCanvas::Release() {
    const Drag was = m_drag;
    // The drag ends before anything else happens, so repaints and onChange callbacks from here on
    // see no drag or guides.
    m_drag = Drag::None;
    m_guides = {};
    if (HasCapture())
        ReleaseMouse();
    if (was == Drag::Band) {
        // Every player the band touches joins the selection.
        const RECT band{std::min(m_dragStart.x, m_dragNow.x), std::min(m_dragStart.y, m_dragNow.y),
                        std::max(m_dragStart.x, m_dragNow.x), std::max(m_dragStart.y, m_dragNow.y)};
        // Starts from the current selection, which PressAt emptied unless Shift was held, so the
        // band adds to it only with Shift. SetSelection drops the repeats.
        std::vector<std::string> ids = m_selection;
        // A click without movement gives an empty band and picks nothing. A straight line has
        // extent in one direction and still picks the players it crosses.
        if (band.right > band.left || band.bottom > band.top)
            for (const StudioPlayer& p : m_doc.Players()) {
                const RECT d = DisplayRect(p);
                if (d.left < band.right && band.left < d.right && d.top < band.bottom && band.top < d.bottom)
                    ids.push_back(p.id);
            }
        SetSelection(ids);
        return;
    }
    if (was == Drag::None || m_startBounds.empty()) {
        Refresh();
        return;
    }
    if (m_clickSelectsOne && m_dragNow == m_dragStart) {
        m_startBounds.clear();
        Select(m_selected);
        return;
    }
    HistoryStep step{was == Drag::Move ? "Move" : "Resize", {}};
    for (const auto& [id, b] : m_startBounds)
        if (StudioPlayer* p = m_doc.Find(id)) {
            // The players already stand at their new place, so the earlier state is the current
            // one with the starting bounds put back.
            PlayerState before = m_doc.StateOf(*p, false);
            before.bounds = b;
            step.changes.push_back({id, before, m_doc.StateOf(*p, false)});
        }
    m_startBounds.clear();
    m_doc.Record(std::move(step));
    Changed();
}

void DesignCanvas::Nudge(int dx, int dy) {
    const std::vector<std::string> ids = Selection();
    if (ids.empty())
        return;
    // The whole selection goes in one call, so the players move as a group and not one by one.
    m_doc.MovePlayers(ids, dx, dy, "Nudge");
    DocumentChanged();
    if (onChange)
        onChange();
}

// The area around the primary player's resize handle counts as well, even just outside its box.
bool DesignCanvas::PlayerAt(wxPoint client) {
    bool handle = false;
    return HitTest(ToPage(client), &handle) != nullptr;
}

// Tests for a player again, because the drop target calls this later and the page may have changed
// since. Returns false without a player or files; otherwise the player is selected and the files
// go to the owner by player id.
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
    // The second press of a double click arrives as this event and not as LeftDown, so it starts
    // no drag. The button-up that follows finds no drag in Release and only repaints.
    if (e.LeftDClick()) {
        bool handle = false;
        if (StudioPlayer* p = HitTest(page, &handle)) {
            Select(p->id);
            if (onActivate)
                onActivate(p->id);
        }
    } else if (e.LeftDown()) {
        SetFocus();
        PressAt(page, e.ShiftDown());
        // Capture brings motion and the button-up here even outside the window. A Shift+click that
        // took a player out leaves no drag, so there is nothing to capture for.
        if (m_drag != Drag::None && !HasCapture())
            CaptureMouse();
    } else if (e.LeftUp()) {
        Release();
    } else if (e.Dragging()) {
        // Holding Alt drags freely, without snapping.
        DragTo(page, e.AltDown());
    } else if (e.Moving()) {
        bool handle = false;
        StudioPlayer* p = HitTest(page, &handle);
        SetCursor(handle ? wxCursor(wxCURSOR_SIZENWSE) : p ? wxCursor(wxCURSOR_SIZING) : wxNullCursor);
    }
}

void DesignCanvas::OnKey(wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    // Tab reaches the canvas because it was created with wxWANTS_CHARS; otherwise it would move
    // the focus to another control.
    if (key == WXK_TAB && !e.ControlDown() && !e.AltDown()) {
        SelectNext(e.ShiftDown());
        return;
    }
    if (key == WXK_ESCAPE) {
        // During a drag Escape puts the players back where it began.
        if (m_drag == Drag::Move || m_drag == Drag::Resize) {
            for (const auto& [id, b] : m_startBounds)
                if (StudioPlayer* p = m_doc.Find(id))
                    m_doc.SetBounds(*p, b);
            // Nothing is recorded, so a cancelled drag leaves no history step. With the drag set
            // to None, the button-up that comes later only repaints.
            m_startBounds.clear();
            m_drag = Drag::None;
            m_guides = {};
            if (HasCapture())
                ReleaseMouse();
            DocumentChanged();
            if (onChange)
                onChange();
            return;
        }
        // While a rubber band is drawn neither branch applies, so Escape is passed on and the band
        // goes on.
        if (m_drag == Drag::None && !m_selection.empty()) {
            SetSelection({});
            return;
        }
        e.Skip();
        return;
    }
    // Without a primary player the keys go to the default handling, so they are not swallowed
    // here.
    StudioPlayer* p = m_doc.Find(m_selected);
    if (!p) {
        e.Skip();
        return;
    }
    // Steps are in page units, so one press moves a player equally far on the page at any zoom.
    const int step = e.ShiftDown() ? 10 : 1;
    switch (key) {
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
