// Borderless popup windows: toolkit input turned into the platform's
// messages. Keys reach the popup itself while it holds the capture, or its
// dialog when the display keeps the keyboard there; both are forwarded.
#include "platform/ui/gtkshim.h"
#include "platform/ui/internal.h"
#include <wx/popupwin.h>

namespace lvxui {
namespace {
UINT VirtualKey(int code) {
    switch (code) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        return VK_LEFT;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        return VK_RIGHT;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        return VK_UP;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        return VK_DOWN;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return VK_RETURN;
    case WXK_ESCAPE:
        return VK_ESCAPE;
    case WXK_SPACE:
        return VK_SPACE;
    default:
        return code >= 'a' && code <= 'z' ? UINT(code - 32) : UINT(code);
    }
}

class PopupWindow : public wxPopupWindow {
public:
    PopupWindow(wxWindow* owner, COLORREF background) : wxPopupWindow(owner, wxBORDER_NONE) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetBackgroundColour(ToWx(background));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            PaintSurface surface(this);
            if (surface.dc())
                Dispatch(this, WM_PAINT, WPARAM(surface.dc()), 0);
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            Dispatch(this, WM_MOUSEMOVE, 0, MAKELPARAM(e.GetX(), e.GetY()));
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            Dispatch(this, WM_LBUTTONDOWN, 0, MAKELPARAM(e.GetX(), e.GetY()));
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            Dispatch(this, WM_LBUTTONUP, 0, MAKELPARAM(e.GetX(), e.GetY()));
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            Dispatch(this, WM_KILLFOCUS, 0, 0);
        });
        // With the capture GTK may hand the keyboard to the popup itself.
        Bind(wxEVT_CHAR_HOOK, &PopupWindow::OnOwnerKey, this);
        m_top = wxGetTopLevelParent(owner);
        if (m_top)
            m_top->Bind(wxEVT_CHAR_HOOK, &PopupWindow::OnOwnerKey, this);
        // While the capture is held GTK may give the keys straight to the
        // focused control (the picker) without the dialog's key hook.
        m_owner = owner;
        m_owner->Bind(wxEVT_KEY_DOWN, &PopupWindow::OnOwnerKey, this);
        if (wxTheApp)
            wxTheApp->Bind(wxEVT_ACTIVATE_APP, &PopupWindow::OnActivateApp, this);
    }
    bool Show(bool show = true) override {
        bool changed = wxPopupWindow::Show(show);
        if (show && !m_grabbed) {
            gtk::GrabAdd(GetHandle());
            m_grabbed = true;
        } else if (!show && m_grabbed) {
            gtk::GrabRemove(GetHandle());
            m_grabbed = false;
        }
        return changed;
    }
    ~PopupWindow() override {
        if (m_grabbed)
            gtk::GrabRemove(GetHandle());
        if (m_top)
            m_top->Unbind(wxEVT_CHAR_HOOK, &PopupWindow::OnOwnerKey, this);
        if (m_owner)
            m_owner->Unbind(wxEVT_KEY_DOWN, &PopupWindow::OnOwnerKey, this);
        if (wxTheApp)
            wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &PopupWindow::OnActivateApp, this);
        if (HasCapture())
            ReleaseMouse();
    }

private:
    void OnOwnerKey(wxKeyEvent& e) {
        if (!IsShown() || !Lookup(this)) {
            e.Skip();
            return;
        }
        Dispatch(this, WM_KEYDOWN, WPARAM(VirtualKey(e.GetKeyCode())), 0);
    }
    void OnActivateApp(wxActivateEvent& e) {
        e.Skip();
        if (IsShown())
            Dispatch(this, WM_ACTIVATEAPP, e.GetActive() ? 1 : 0, 0);
    }
    wxWindow* m_top = nullptr;
    wxWindow* m_owner = nullptr;
    bool m_grabbed = false;
};
} // namespace

UINT VirtualKeyOf(int wxKey) { return VirtualKey(wxKey); }
} // namespace lvxui

using namespace lvxui;

BOOL CWnd::CreatePopup(CWnd* owner, const RECT& rect, COLORREF background) {
    if (!LvxUiStartup())
        return FALSE;
    wxWindow* parent = owner && owner->m_hWnd ? Wx(owner->m_hWnd) : wxTheApp->GetTopWindow();
    if (!parent)
        return FALSE;
    auto* w = new PopupWindow(parent, background);
    StyleTopLevel(w);
    Bind(w, this);
    w->SetSize(ToWx(rect));
    w->Show();
    WindowProc(WM_CREATE, 0, 0);
    return m_hWnd != nullptr;
}
