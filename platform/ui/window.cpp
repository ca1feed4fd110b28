// CWnd over wxWindow: the handle mapping, synchronous message dispatch,
// capture, focus, geometry, and the system metrics and colours.
#include "platform/ui/gtkshim.h"
#include "platform/ui/internal.h"
#include <unordered_map>

namespace lvxui {
namespace {
// Ties toolkit windows to CWnd objects and carries messages between them. One map holds a binding
// per window, either to an object the caller owns or to a temporary one that FromHandle made and
// the layer deletes. Toolkit events enter through Dispatch or Notify and end in WindowProc, which
// hands them to the virtual handlers. When a window dies, OnDestroyed drops its binding and either
// deletes the temporary object or sends WM_NCDESTROY to the permanent one. Code that removes a
// binding must keep the map and m_hWnd in step.
struct Binding {
    CWnd* object;
    bool temporary; // made by FromHandle; owned by the layer
};
std::unordered_map<wxWindow*, Binding>& Map() {
    static std::unordered_map<wxWindow*, Binding> map;
    return map;
}

void OnDestroyed(wxWindowDestroyEvent& e) {
    e.Skip();
    wxWindow* w = e.GetWindow();
    if (w != e.GetEventObject())
        return;
    auto it = Map().find(w);
    if (it == Map().end())
        return;
    Binding b = it->second;
    // The entry goes before the object is told, so code run by the deletion or by WM_NCDESTROY
    // can't look up a dying window. The copy in b stays valid after the erase.
    Map().erase(it);
    if (b.temporary) {
        // With a null handle the destructor skips its own search of the map.
        b.object->m_hWnd = nullptr;
        delete b.object;
        return;
    }
    // The object may delete itself in PostNcDestroy during this call, so nothing touches it
    // afterwards.
    b.object->WindowProc(WM_NCDESTROY, 0, 0);
}
} // namespace

// Makes object the permanent owner of the window's binding. Pointers obtained earlier from
// FromHandle or GetDlgItem for this window are dead afterwards if they named a temporary object.
void Bind(wxWindow* w, CWnd* object) {
    if (!w)
        return;
    auto it = Map().find(w);
    if (it != Map().end()) {
        if (it->second.object == object)
            return;
        if (it->second.temporary) {
            // Cleared first because the destructor would otherwise erase this same map entry and
            // leave the iterator invalid for the erase below.
            it->second.object->m_hWnd = nullptr;
            delete it->second.object;
        }
        Map().erase(it);
    } else {
        // Needed only for a window with no entry; making an entry, here or in FromHandle, already
        // connects the handler.
        w->Bind(wxEVT_DESTROY, &OnDestroyed);
    }
    Map()[w] = Binding{object, false};
    object->m_hWnd = Hwnd(w);
}

// Breaks the tie while the window lives on, with no WM_NCDESTROY sent. The destroy handler stays
// connected but finds no entry later and returns.
void Unbind(wxWindow* w) {
    auto it = Map().find(w);
    if (it != Map().end()) {
        Binding b = it->second;
        Map().erase(it);
        b.object->m_hWnd = nullptr;
        if (b.temporary)
            delete b.object;
    }
}

CWnd* Lookup(wxWindow* w) {
    auto it = Map().find(w);
    return it == Map().end() ? nullptr : it->second.object;
}

bool IsTemporary(wxWindow* w) {
    auto it = Map().find(w);
    return it != Map().end() && it->second.temporary;
}

LRESULT Dispatch(wxWindow* w, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* o = Lookup(w);
    if (!o)
        return 0;
    // Only key and mouse messages pass through PreTranslateMessage: WM_LBUTTONDOWN (0x0201) does,
    // WM_COMMAND (0x0111) and WM_ACTIVATEAPP (0x001C) don't.
    const bool input = (msg >= WM_KEYDOWN && msg <= 0x0109) || (msg >= WM_MOUSEMOVE && msg <= 0x020E);
    MSG m{Hwnd(w), msg, wp, lp};
    if (input && o->PreTranslateMessage(&m))
        return 0;
    return o->WindowProc(msg, wp, lp);
}

void Notify(wxWindow* control, int code) {
    // The id goes in the low word and the code in the high word: id 1001 (0x03E9) with EN_CHANGE
    // (0x300) gives 0x030003E9.
    const WPARAM wp = MAKEWPARAM(unsigned(control->GetId()), unsigned(code));
    const LPARAM lp = LPARAM(Hwnd(control));
    LRESULT r = 0;
    if (CWnd* c = Lookup(control))
        if (c->OnChildNotify(WM_COMMAND, wp, lp, &r))
            return;
    // Only the direct parent is asked, and only if an object is already bound to it; otherwise the
    // notification is dropped.
    if (wxWindow* parent = control->GetParent())
        if (CWnd* p = Lookup(parent))
            p->SendMessage(WM_COMMAND, wp, lp);
}

namespace {
void ReleaseBindingOf(CWnd* object) {
    for (auto it = Map().begin(); it != Map().end(); ++it)
        if (it->second.object == object) {
            Map().erase(it);
            return;
        }
}
} // namespace
void ForgetObject(CWnd* object) {
    ReleaseBindingOf(object);
}
} // namespace lvxui

using namespace lvxui;

// Destroying the object only removes its binding; the toolkit window itself stays.
CWnd::~CWnd() {
    if (m_hWnd)
        ForgetObject(this);
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
    return h ? Lookup(Wx(h)) : nullptr;
}

// Can add to the map: an unbound window gets a temporary object, which the caller must not delete
// or keep beyond the window's life or its next Bind or Unbind.
CWnd* CWnd::FromHandle(HWND h) {
    if (!h)
        return nullptr;
    if (CWnd* o = Lookup(Wx(h)))
        return o;
    CWnd* o = new CWnd;
    Wx(h)->Bind(wxEVT_DESTROY, &OnDestroyed);
    Map()[Wx(h)] = Binding{o, true};
    o->m_hWnd = h;
    return o;
}

BOOL CWnd::Attach(HWND h) {
    if (!h)
        return FALSE;
    Bind(Wx(h), this);
    return TRUE;
}

HWND CWnd::Detach() {
    // Copied first, since Unbind clears m_hWnd.
    HWND h = m_hWnd;
    if (h)
        Unbind(Wx(h));
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* item = parent ? parent->GetDlgItem(int(id)) : nullptr;
    if (!item)
        return FALSE;
    HWND h = item->m_hWnd;
    m_hWnd = h; // PreSubclassWindow sees its window, as on the platform
    // Runs before the binding changes, so messages looked up meanwhile still reach the control's
    // former object.
    PreSubclassWindow();
    // PreSubclassWindow may have replaced the control (owner drawing).
    Bind(Wx(m_hWnd), this);
    return TRUE;
}

// Searches direct children only and takes the first match. The result may be a temporary object
// created by this call.
CWnd* CWnd::GetDlgItem(int id) const {
    if (!m_hWnd)
        return nullptr;
    for (wxWindow* child : Wx(m_hWnd)->GetChildren())
        if (child->GetId() == id)
            return FromHandle(Hwnd(child));
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? Wx(m_hWnd)->GetId() : 0;
}

CWnd* CWnd::GetParent() const {
    return m_hWnd ? FromHandle(Hwnd(Wx(m_hWnd)->GetParent())) : nullptr;
}

namespace {
// A text that holds bytes of a file name that are not UTF-8 is shown with
// U+FFFD in their place. An edit that still shows it unchanged gives back the
// text it was given, so that a track's path survives an OK of its editor.
std::unordered_map<wxWindow*, CString>& UndecodedTexts() {
    static std::unordered_map<wxWindow*, CString> texts;
    return texts;
}
} // namespace

void CWnd::SetWindowText(const char16_t* text) {
    if (!m_hWnd)
        return;
    wxWindow* w = Wx(m_hWnd);
    const CString value(text);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        auto& kept = UndecodedTexts();
        if (value.HasUndecodedBytes()) {
            // The cleanup handler is connected once per control, when its entry is first made.
            // Without it, a later control at the same address could inherit the kept text.
            if (kept.find(w) == kept.end())
                w->Bind(wxEVT_DESTROY, [w](wxWindowDestroyEvent& e) {
                    if (e.GetWindow() == w)
                        UndecodedTexts().erase(w);
                    e.Skip();
                });
            kept[w] = value;
        } else if (auto at = kept.find(w); at != kept.end()) {
            // Emptied, not erased: the entry records that the cleanup handler is connected, and an
            // empty text means that nothing is kept.
            at->second = CString();
        }
        // ChangeValue raises no text-changed event, so setting the text from code doesn't look
        // like typing.
        t->ChangeValue(ToWx(value));
    } else {
        w->SetLabel(ToWx(value));
    }
}

CString CWnd::GetWindowText() const {
    if (!m_hWnd)
        return CString();
    wxWindow* w = Wx(m_hWnd);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        const CString shown = FromWx(t->GetValue());
        const auto& kept = UndecodedTexts();
        // The kept text is put through the same lossy conversion as the display and compared with
        // what is shown. Equal means unedited, so the original bytes are returned; after an edit
        // the shown text wins.
        if (auto at = kept.find(w);
            at != kept.end() && !at->second.IsEmpty() && CString::FromUtf8(at->second.ToUtf8()) == shown)
            return at->second;
        return shown;
    }
    return FromWx(w->GetLabel());
}

namespace {
// Where a window's top-left corner is on the screen. Before its dialog is
// shown the toolkit cannot say (pickers size themselves then), so the
// position is added up through the parents.
wxPoint ScreenOrigin(wxWindow* w);
wxPoint ClientOrigin(wxWindow* w) {
    wxWindow* top = wxGetTopLevelParent(w);
    if (top && top->IsShown())
        return w->ClientToScreen(wxPoint(0, 0));
    return ScreenOrigin(w) + w->GetClientAreaOrigin();
}
// Works with ClientOrigin by turns, climbing one parent at a time until a top-level or parentless
// window. For a hidden dialog at (100,80) with no client offsets, a panel at (10,20) and a button
// in it at (5,6), the button's origin is (115,106).
wxPoint ScreenOrigin(wxWindow* w) {
    if (w->IsTopLevel() || !w->GetParent())
        return w->GetPosition();
    wxWindow* top = wxGetTopLevelParent(w);
    if (top && top->IsShown())
        return w->GetScreenPosition();
    return ClientOrigin(w->GetParent()) + w->GetPosition();
}
} // namespace

void CWnd::GetWindowRect(RECT* r) const {
    if (!m_hWnd) {
        *r = RECT{};
        return;
    }
    wxWindow* w = Wx(m_hWnd);
    wxPoint o = ScreenOrigin(w);
    wxSize s = w->GetSize();
    *r = RECT{o.x, o.y, o.x + s.x, o.y + s.y};
}

void CWnd::GetClientRect(RECT* r) const {
    if (!m_hWnd) {
        *r = RECT{};
        return;
    }
    wxSize s = Wx(m_hWnd)->GetClientSize();
    *r = RECT{0, 0, s.x, s.y};
}

void CWnd::ScreenToClient(POINT* p) const {
    wxPoint o = ClientOrigin(Wx(m_hWnd));
    *p = POINT{p->x - o.x, p->y - o.y};
}
void CWnd::ClientToScreen(POINT* p) const {
    wxPoint o = ClientOrigin(Wx(m_hWnd));
    *p = POINT{p->x + o.x, p->y + o.y};
}
// Both corners move by the same offset, so the size is kept: with the client origin at (100,80),
// (115,106,165,126) becomes (15,26,65,46).
void CWnd::ScreenToClient(RECT* r) const {
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}
void CWnd::ClientToScreen(RECT* r) const {
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MoveWindow(int x, int y, int w, int h, BOOL repaint) {
    if (!m_hWnd)
        return;
    // Without the flag the toolkit takes -1 as "leave unchanged" and not as a real coordinate.
    Wx(m_hWnd)->SetSize(x, y, w, h, wxSIZE_ALLOW_MINUS_ONE);
    if (repaint)
        Wx(m_hWnd)->Refresh();
}

void CWnd::Invalidate(BOOL erase) {
    if (m_hWnd)
        Wx(m_hWnd)->Refresh(erase != FALSE);
}

void CWnd::RedrawRect(const RECT* r) {
    if (!m_hWnd)
        return;
    wxWindow* w = Wx(m_hWnd);
    if (r) {
        wxRect rect = ToWx(*r);
        w->Refresh(false, &rect);
    } else {
        w->Refresh(false);
    }
    // Refresh only marks the area as stale; Update makes the painting happen before the return.
    w->Update();
}

void CWnd::UpdateWindow() {
    if (m_hWnd)
        Wx(m_hWnd)->Update();
}

BOOL CWnd::ShowWindow(int cmd) {
    if (!m_hWnd)
        return FALSE;
    BOOL was = Wx(m_hWnd)->IsShown();
    Wx(m_hWnd)->Show(cmd != SW_HIDE);
    return was;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_hWnd)
        return FALSE;
    // The result tells whether the window was disabled before the call, not whether the call
    // succeeded.
    BOOL wasDisabled = !Wx(m_hWnd)->IsEnabled();
    Wx(m_hWnd)->Enable(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && Wx(m_hWnd)->IsEnabled();
}
BOOL CWnd::IsWindowVisible() const {
    // Also requires the parents to be shown, whereas the result of ShowWindow reflects the
    // window's own flag alone.
    return m_hWnd && Wx(m_hWnd)->IsShownOnScreen();
}

CWnd* CWnd::SetFocus() {
    // Read before the change, which would otherwise hide who had the focus.
    CWnd* old = GetFocus();
    if (m_hWnd)
        Wx(m_hWnd)->SetFocus();
    return old;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(Hwnd(wxWindow::FindFocus()));
}

// Releases mouse capture and popup grab first, then ends the window in one of three ways: a
// top-level one with a temporary object, a top-level one with a permanent object, or a child. The
// calling object may be gone on return.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    wxWindow* w = Wx(m_hWnd);
    if (wxWindow::GetCapture() == w)
        w->ReleaseMouse();
    PopupGrab(w, false);
    if (w->IsTopLevel() && IsTemporary(w)) {
        // The layer's stand-in object goes with the window, later.
        w->Hide();
        w->Destroy();
        return TRUE;
    }
    if (w->IsTopLevel()) {
        // A top-level window may be ending from inside its own event handler;
        // the toolkit deletes it once that handler has returned, while the
        // object learns at once that its window is gone, as on the platform.
        Unbind(w);
        // Unbind has cleared the handle; it is put back so that an override of WindowProc still
        // sees it during WM_NCDESTROY. With the binding gone, the later toolkit destroy event
        // can't deliver that message a second time.
        m_hWnd = Hwnd(w);
        w->Hide();
        w->Destroy();
        WindowProc(WM_NCDESTROY, 0, 0);
        return TRUE;
    }
    // A child goes at once: the destroy handler runs the object's
    // WM_NCDESTROY before this returns.
    delete w;
    return TRUE;
}

BOOL CWnd::IsWindow() const {
    return m_hWnd != nullptr;
}
// True only for a window with a bound object that still holds this handle; a toolkit window that
// was never wrapped gives false.
BOOL IsWindow(HWND h) {
    return h && Lookup(Wx(h)) && Lookup(Wx(h))->m_hWnd == h;
}

// Goes straight to WindowProc, so PreTranslateMessage doesn't see messages sent this way, even key
// and mouse ones.
LRESULT CWnd::SendMessage(UINT msg, WPARAM w, LPARAM l) {
    return WindowProc(msg, w, l);
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    CWnd* o = h ? Lookup(Wx(h)) : nullptr;
    return o ? o->WindowProc(msg, w, l) : 0;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(w, l))
            return 0;
        break;
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (OnNotify(w, l, &r))
            return r;
        break;
    }
    case WM_NCDESTROY:
        // Cleared before PostNcDestroy, which may delete the object; no member is used after that
        // call.
        m_hWnd = nullptr;
        PostNcDestroy();
        return 0;
    default:
        break;
    }
    return DefWindowProc(msg, w, l);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}
BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}
BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

namespace {
// The toolkit expects a capturing window to handle the loss of capture, so an empty handler is
// enough.
void IgnoreCaptureLost(wxMouseCaptureLostEvent&) {}
} // namespace

CWnd* CWnd::SetCapture() {
    CWnd* old = GetCapture();
    if (!m_hWnd)
        return old;
    wxWindow* w = Wx(m_hWnd);
    // Toolkit captures stack up, so a second one by the same window would need a second release.
    if (wxWindow::GetCapture() != w) {
        // Removing the handler first keeps a single connection however often the window captures.
        w->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &IgnoreCaptureLost);
        w->Bind(wxEVT_MOUSE_CAPTURE_LOST, &IgnoreCaptureLost);
        w->CaptureMouse();
    }
    PopupGrab(w, true);
    return old;
}

CWnd* CWnd::GetCapture() {
    return FromHandle(Hwnd(wxWindow::GetCapture()));
}

BOOL ReleaseCapture() {
    // Releasing gives the capture back to the window that held it before, so the loop runs until
    // none is left, as the platform knows only one capture.
    while (wxWindow* w = wxWindow::GetCapture()) {
        PopupGrab(w, false);
        w->ReleaseMouse();
    }
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (!wxTheApp)
            return 0;
        wxSize s = wxGetDisplaySize();
        return index == SM_CXSCREEN ? s.x : s.y;
    }
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHTHUMB:
    case SM_CYVTHUMB:
        return 16;
    default:
        return 0;
    }
}

COLORREF GetSysColor(int index) {
    struct Entry {
        int index;
        wxSystemColour wx;
        COLORREF classic;
    };
    static const Entry table[] = {
        {COLOR_WINDOW, wxSYS_COLOUR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, wxSYS_COLOUR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_BTNFACE, wxSYS_COLOUR_BTNFACE, RGB(240, 240, 240)},
        {COLOR_BTNSHADOW, wxSYS_COLOUR_BTNSHADOW, RGB(160, 160, 160)},
        {COLOR_GRAYTEXT, wxSYS_COLOUR_GRAYTEXT, RGB(109, 109, 109)},
        {COLOR_BTNTEXT, wxSYS_COLOUR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_BTNHIGHLIGHT, wxSYS_COLOUR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, wxSYS_COLOUR_3DDKSHADOW, RGB(105, 105, 105)},
    };
    // The fixed colours answer while there is no application object to ask; an index outside the
    // table gives 0, which is black.
    for (const Entry& e : table)
        if (e.index == index)
            return wxTheApp ? FromWx(wxSystemSettings::GetColour(e.wx)) : e.classic;
    return 0;
}

int LvxScreenDpi() {
    // GTK's font resolution is the logical dpi (96 unless the desktop says
    // otherwise), which is what the platform's LOGPIXELSX reports.
    double dpi = wxTheApp ? gtk::ScreenResolution(gtk::ScreenDefault()) : -1;
    // A missing application or an unset resolution gives -1 and so 96; other values are rounded,
    // 95.6 to 96.
    return dpi > 0 ? int(dpi + 0.5) : 96;
}

LOGFONTW LvxMessageFont() {
    LOGFONTW lf{};
    // Without an application the font is invalid, and the face and size fall back to Sans at 9
    // points.
    wxFont f = wxTheApp ? wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT) : wxFont();
    CString face = f.IsOk() ? FromWx(f.GetFaceName()) : CString(u"Sans");
    int pt = f.IsOk() ? f.GetPointSize() : 9;
    lf.lfHeight = LvxPointsToFontHeight(pt, LvxScreenDpi());
    lf.lfWeight = 400;
    // Stops one short of the array, so the zero from the initialisation still ends a long name
    // that is cut.
    for (int i = 0; i < face.GetLength() && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    return lf;
}
