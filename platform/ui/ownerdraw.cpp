// The owner-drawn push button: the toolkit's buttons cannot be painted by
// their owner, so BS_OWNERDRAW swaps the control for this one, which asks its
// object to draw (DrawItem) and sends BN_CLICKED like a button.
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace lvxui {
namespace {
// Stands in for a toolkit button, turning mouse and keyboard input into one pressed flag and
// leaving the drawing to the bound CButton. Input handlers change the flag and request a repaint;
// OnPaint then passes the current state to DrawItem. A click is reported through Notify on
// release, not on press, and with the mouse only if the pointer is still inside.
// MakeOwnerDrawButton puts this control in place of an existing one.
class OwnerDrawButton : public wxControl {
  public:
    OwnerDrawButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
        : wxControl(parent, id, pos, size, wxBORDER_NONE) {
        // Tells the toolkit not to erase the background, so OnPaint must cover the whole client
        // area.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &OwnerDrawButton::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            SetFocus();
            CaptureMouse();
            m_tracking = m_pressed = true;
            Refresh();
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (!m_tracking)
                return;
            bool inside = GetClientRect().Contains(e.GetPosition());
            // Repaints only when the pointer crosses the edge: on an 80-pixel-wide button, moving
            // from x = 79 to x = 80 clears m_pressed, and moving back sets it again.
            if (inside != m_pressed) {
                m_pressed = inside;
                Refresh();
            }
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (!m_tracking)
                return;
            m_tracking = false;
            if (HasCapture())
                ReleaseMouse();
            bool inside = GetClientRect().Contains(e.GetPosition());
            m_pressed = false;
            Refresh();
            // Comes last, so the click's handler runs with the capture released and the pressed
            // state cleared.
            if (inside)
                Notify(this, BN_CLICKED);
        });
        // wxWidgets requires a window that captures the mouse to handle this event. The capture is
        // already gone, so nothing is released and no click is sent.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
            m_tracking = m_pressed = false;
            Refresh();
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            // Auto-repeat only sets the flag again; the click waits for key-up, giving one per
            // press.
            if (e.GetKeyCode() == WXK_SPACE) {
                m_pressed = true;
                Refresh();
            } else {
                e.Skip();
            }
        });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_SPACE && m_pressed) {
                m_pressed = false;
                Refresh();
                Notify(this, BN_CLICKED);
            } else {
                e.Skip();
            }
        });
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            Refresh();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            Refresh();
        });
    }

    bool AcceptsFocus() const override { return IsShown() && IsEnabled(); }
    wxSize DoGetBestSize() const override { return GetSize(); }

  private:
    void OnPaint(wxPaintEvent&) {
        PaintSurface surface(this);
        wxSize s = GetClientSize();
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(GetId());
        dis.itemAction = ODA_DRAWENTIRE;
        // States combine: a pressed, focused, enabled button gets ODS_SELECTED | ODS_FOCUS.
        dis.itemState = (m_pressed ? UINT(ODS_SELECTED) : 0u) | (HasFocus() ? UINT(ODS_FOCUS) : 0u) |
                        (IsEnabled() ? 0u : UINT(ODS_DISABLED));
        dis.hwndItem = Hwnd(this);
        dis.hDC = surface.dc();
        dis.rcItem = RECT{0, 0, s.x, s.y};
        if (!dis.hDC)
            return;
        if (auto* b = dynamic_cast<CButton*>(Lookup(this)))
            b->DrawItem(&dis);
        else
            CDC::FromHandle(dis.hDC)->FillSolidRect(&dis.rcItem, GetSysColor(COLOR_BTNFACE));
    }
    bool m_tracking = false;
    bool m_pressed = false;
};
} // namespace

wxWindow* MakeOwnerDrawButton(wxWindow* replaced) {
    // A second call on the same control changes nothing.
    if (dynamic_cast<OwnerDrawButton*>(replaced))
        return replaced;
    wxWindow* parent = replaced->GetParent();
    auto* b = new OwnerDrawButton(parent, replaced->GetId(), replaced->GetPosition(), replaced->GetSize());
    b->SetFont(replaced->GetFont());
    b->SetLabel(replaced->GetLabel());
    b->MoveAfterInTabOrder(replaced);
    b->Show(replaced->IsShown());
    b->Enable(replaced->IsEnabled());
    // Must follow the copying above, which reads from the old control; callers must continue with
    // the returned window.
    replaced->Destroy();
    return b;
}

bool IsOwnerDraw(wxWindow* w) {
    return dynamic_cast<OwnerDrawButton*>(w) != nullptr;
}
} // namespace lvxui
