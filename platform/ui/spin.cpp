// The spin button: GTK's own is a horizontal pair of large buttons that
// cannot take a template's 11 x 14 units, so the layer draws the classic
// up-down arrows itself. It steps its buddy edit within its range, follows
// the buddy's arrow keys and writes plain integers (no thousands separators).
#include "platform/ui/internal.h"
#include <wx/timer.h>

namespace lvxui {
namespace {
class SpinButton : public wxControl {
  public:
    SpinButton(wxWindow* parent, wxWindowID id, const wxRect& r, wxTextCtrl* buddy)
        : wxControl(parent, id, r.GetPosition(), r.GetSize(), wxBORDER_NONE), m_buddy(buddy), m_timer(this) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &SpinButton::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            m_held = e.GetY() < GetClientSize().y / 2 ? 1 : -1;
            CaptureMouse();
            Step(m_held);
            m_timer.StartOnce(400);
            Refresh();
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { Release(); });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { Release(); });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!m_held)
                return;
            Step(m_held);
            m_timer.StartOnce(60);
        });
        if (m_buddy) {
            m_buddy->Bind(wxEVT_KEY_DOWN, &SpinButton::OnBuddyKey, this);
            // Siblings go in creation order, so the buddy may die first.
            m_buddy->Bind(wxEVT_DESTROY, &SpinButton::OnBuddyGone, this);
        }
    }
    ~SpinButton() override {
        if (m_buddy) {
            m_buddy->Unbind(wxEVT_KEY_DOWN, &SpinButton::OnBuddyKey, this);
            m_buddy->Unbind(wxEVT_DESTROY, &SpinButton::OnBuddyGone, this);
        }
    }

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The buddy's number when it holds one, else the last position.
    int Pos() const {
        if (m_buddy) {
            long v = 0;
            if (m_buddy->GetValue().Trim().Trim(false).ToLong(&v))
                return int(std::clamp<long>(v, std::min(m_lo, m_hi), std::max(m_lo, m_hi)));
        }
        return m_pos;
    }
    void SetPos(int pos) {
        m_pos = std::clamp(pos, std::min(m_lo, m_hi), std::max(m_lo, m_hi));
        if (m_buddy)
            m_buddy->ChangeValue(wxString::Format("%d", m_pos));
    }
    void Step(int delta) {
        // The arrow towards the upper bound adds; a reversed range subtracts.
        int d = m_lo <= m_hi ? delta : -delta;
        long long next = (long long)Pos() + d;
        SetPos(int(std::clamp<long long>(next, std::min(m_lo, m_hi), std::max(m_lo, m_hi))));
        if (m_buddy) {
            m_buddy->SetInsertionPointEnd();
            wxCommandEvent changed(wxEVT_TEXT, m_buddy->GetId());
            changed.SetEventObject(m_buddy);
            m_buddy->ProcessWindowEvent(changed);
        }
    }
    int m_lo = 0, m_hi = 100, m_pos = 0;
    wxTextCtrl* m_buddy;

  private:
    void Release() {
        m_held = 0;
        m_timer.Stop();
        if (HasCapture())
            ReleaseMouse();
        Refresh();
    }
    void OnBuddyGone(wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetWindow() == m_buddy)
            m_buddy = nullptr;
    }
    void OnBuddyKey(wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_UP || e.GetKeyCode() == WXK_NUMPAD_UP)
            Step(1);
        else if (e.GetKeyCode() == WXK_DOWN || e.GetKeyCode() == WXK_NUMPAD_DOWN)
            Step(-1);
        else
            e.Skip();
    }
    void OnPaint(wxPaintEvent&) {
        PaintSurface surface(this);
        if (!surface.dc())
            return;
        wxSize sz = GetClientSize();
        const int mid = sz.y / 2;
        const UINT disabled = IsEnabled() ? 0u : UINT(DFCS_INACTIVE);
        RECT up{0, 0, sz.x, mid}, down{0, mid, sz.x, sz.y};
        DrawFrameControl(surface.dc(), &up, DFC_SCROLL,
                         DFCS_SCROLLUP | disabled | (m_held == 1 ? UINT(DFCS_PUSHED) : 0u));
        DrawFrameControl(surface.dc(), &down, DFC_SCROLL,
                         DFCS_SCROLLDOWN | disabled | (m_held == -1 ? UINT(DFCS_PUSHED) : 0u));
    }
    int m_held = 0;
    wxTimer m_timer;
};
SpinButton* AsSpin(wxWindow* w) {
    return dynamic_cast<SpinButton*>(w);
}
} // namespace

wxWindow* MakeSpin(wxWindow* parent, int id, const wxRect& rect, bool alignRight, wxWindow* buddy) {
    auto* edit = dynamic_cast<wxTextCtrl*>(buddy);
    wxRect r = rect;
    if (edit && alignRight) {
        // Like the platform: the spin sits inside the buddy's right end and
        // the buddy shrinks by its width.
        wxRect b = edit->GetRect();
        r = wxRect(b.GetRight() + 1 - rect.width, b.y, rect.width, b.height);
        edit->SetSize(b.x, b.y, b.width - rect.width, b.height);
    }
    return new SpinButton(parent, id, r, edit);
}

wxWindow* SpinBuddy(wxWindow* spin) {
    return AsSpin(spin) ? AsSpin(spin)->m_buddy : nullptr;
}
bool IsSpin(wxWindow* w) {
    return AsSpin(w) != nullptr;
}
void SpinSetRange(wxWindow* spin, int lo, int hi) {
    if (auto* s = AsSpin(spin)) {
        s->m_lo = lo;
        s->m_hi = hi;
    }
}
void SpinGetRange(wxWindow* spin, int& lo, int& hi) {
    if (auto* s = AsSpin(spin)) {
        lo = s->m_lo;
        hi = s->m_hi;
    }
}
int SpinGetPos(wxWindow* spin) {
    return AsSpin(spin) ? AsSpin(spin)->Pos() : 0;
}
void SpinSetPos(wxWindow* spin, int pos) {
    if (auto* s = AsSpin(spin))
        s->SetPos(pos);
}
void SpinStep(wxWindow* spin, int delta) {
    if (auto* s = AsSpin(spin))
        s->Step(delta);
}
} // namespace lvxui
