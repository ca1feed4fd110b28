// Borderless popup windows: toolkit input turned into the platform's
// messages, with the pointer and the keyboard kept for the popup while it is up.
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

// GDK key symbols of the keys the popup acts on.
UINT VirtualKeyOfKeyval(unsigned keyval) {
    switch (keyval) {
    case 0xff51:
    case 0xff96:
        return VK_LEFT;
    case 0xff52:
    case 0xff97:
        return VK_UP;
    case 0xff53:
    case 0xff98:
        return VK_RIGHT;
    case 0xff54:
    case 0xff99:
        return VK_DOWN;
    case 0xff0d:
    case 0xff8d:
        return VK_RETURN;
    case 0xff1b:
        return VK_ESCAPE;
    case 0x20:
        return VK_SPACE;
    default:
        return keyval < 0x100 ? UINT(keyval >= 'a' && keyval <= 'z' ? keyval - 32 : keyval) : 0;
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
        Bind(wxEVT_MOTION,
             [this](wxMouseEvent& e) { Dispatch(this, WM_MOUSEMOVE, 0, MAKELPARAM(e.GetX(), e.GetY())); });
        Bind(wxEVT_LEFT_DOWN,
             [this](wxMouseEvent& e) { Dispatch(this, WM_LBUTTONDOWN, 0, MAKELPARAM(e.GetX(), e.GetY())); });
        Bind(wxEVT_LEFT_UP,
             [this](wxMouseEvent& e) { Dispatch(this, WM_LBUTTONUP, 0, MAKELPARAM(e.GetX(), e.GetY())); });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            Dispatch(this, WM_KILLFOCUS, 0, 0);
        });
        wxEvtHandler::AddFilter(&m_keys);
        // Under the popup's grab GTK hands key presses to the popup's own
        // window, where the toolkit would drop them for want of a focus.
        gtk::ConnectKeyPress(GetHandle(), &PopupWindow::OnGtkKey, this);
        if (wxTheApp)
            wxTheApp->Bind(wxEVT_ACTIVATE_APP, &PopupWindow::OnActivateApp, this);
    }
    // The toolkit's grab goes with the capture: while it is held the popup
    // gets the pointer and the keys, even inside a modal dialog; without it
    // (the colour dialog is up) it gets neither.
    void Grab(bool on) {
        if (on == m_grabbed)
            return;
        if (on)
            gtk::GrabAdd(GetHandle());
        else
            gtk::GrabRemove(GetHandle());
        m_grabbed = on;
    }
    bool Show(bool show = true) override {
        if (!show)
            Grab(false);
        return wxPopupWindow::Show(show);
    }
    ~PopupWindow() override {
        if (m_grabbed)
            gtk::GrabRemove(GetHandle());
        wxEvtHandler::RemoveFilter(&m_keys);
        if (wxTheApp)
            wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &PopupWindow::OnActivateApp, this);
        if (HasCapture())
            ReleaseMouse();
    }

  private:
    static int OnGtkKey(void*, void* event, void* data) {
        auto* self = static_cast<PopupWindow*>(data);
        if (!self->m_grabbed || !Lookup(self))
            return 0;
        Dispatch(self, WM_KEYDOWN, WPARAM(VirtualKeyOfKeyval(gtk::KeyvalOf(event))), 0);
        return 1;
    }
    // Every key pressed in the program while the popup is up is its own: the
    // platform's popup has the keyboard focus, and whichever window GTK hands
    // a key to (the dialog, the picker, the popup under its grab) the key
    // must reach the popup and nothing else.
    struct KeyFilter : wxEventFilter {
        explicit KeyFilter(PopupWindow* p) : popup(p) {}
        int FilterEvent(wxEvent& e) override {
            const wxEventType t = e.GetEventType();
            if ((t != wxEVT_CHAR_HOOK && t != wxEVT_KEY_DOWN) || !popup->m_grabbed || !Lookup(popup))
                return Event_Skip;
            Dispatch(popup, WM_KEYDOWN, WPARAM(VirtualKey(static_cast<wxKeyEvent&>(e).GetKeyCode())), 0);
            return Event_Processed;
        }
        PopupWindow* popup;
    };
    void OnActivateApp(wxActivateEvent& e) {
        e.Skip();
        if (IsShown())
            Dispatch(this, WM_ACTIVATEAPP, e.GetActive() ? 1 : 0, 0);
    }
    KeyFilter m_keys{this};
    bool m_grabbed = false;
};
} // namespace

UINT VirtualKeyOf(int wxKey) {
    return VirtualKey(wxKey);
}

void PopupGrab(wxWindow* w, bool on) {
    if (auto* p = dynamic_cast<PopupWindow*>(w))
        p->Grab(on);
}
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
