// Drivers for tests: each one changes the real control and sends the event the
// toolkit sends when a user does the same, so the dialog's own handlers run.
#include "platform/ui/gtkshim.h"
#include "platform/ui/internal.h"
#include <wx/listctrl.h>

using namespace lvxui;

namespace {
// Drives dialog controls from code by changing a control and then raising the matching event or
// message. Item resolves a dialog and control id to the toolkit window, and the drivers built on
// it do nothing when that gives null or a control of another class. Controls are driven through
// toolkit events, while the key, mouse and activation drivers that take a window go through
// Dispatch to its CWnd. LvxPumpEvents and LvxEvery serve work that has to run from the event loop.
wxWindow* Item(CWnd* dialog, int id) {
    CWnd* w = dialog ? dialog->GetDlgItem(id) : nullptr;
    return w ? Wx(w->m_hWnd) : nullptr;
}
void SendCommand(wxWindow* w, wxEventType type) {
    wxCommandEvent e(type, w->GetId());
    e.SetEventObject(w);
    // Handlers read the new state from the event itself, so it carries the selected index for a
    // choice and 1 or 0 for a check box.
    if (auto* c = dynamic_cast<wxChoice*>(w))
        e.SetInt(c->GetSelection());
    if (auto* b = dynamic_cast<wxCheckBox*>(w))
        e.SetInt(b->GetValue() ? 1 : 0);
    w->ProcessWindowEvent(e);
}
} // namespace

void LvxClickButton(CWnd* dialog, int id) {
    wxWindow* w = Item(dialog, id);
    if (!w)
        return;
    // An owner-drawn control gets its click as a BN_CLICKED notification directly, without a
    // toolkit button event.
    if (IsOwnerDraw(w)) {
        Notify(w, BN_CLICKED);
        return;
    }
    SendCommand(w, wxEVT_BUTTON);
}

void LvxSetEditText(CWnd* dialog, int id, const char16_t* text) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(Item(dialog, id)))
        t->SetValue(ToWx(CString(text)));
}

void LvxTypeChar(CWnd* dialog, int id, char16_t ch) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(Item(dialog, id))) {
        t->SetInsertionPointEnd();
        t->WriteText(ToWx(CString(ch)));
    }
}

void LvxSelectComboItem(CWnd* dialog, int id, int index) {
    if (auto* c = dynamic_cast<wxChoice*>(Item(dialog, id))) {
        c->SetSelection(index);
        SendCommand(c, wxEVT_CHOICE);
    }
}

void LvxSetCheck(CWnd* dialog, int id, bool on) {
    if (auto* b = dynamic_cast<wxCheckBox*>(Item(dialog, id))) {
        b->SetValue(on);
        SendCommand(b, wxEVT_CHECKBOX);
    }
}

bool LvxGetCheck(CWnd* dialog, int id) {
    auto* b = dynamic_cast<wxCheckBox*>(Item(dialog, id));
    return b && b->GetValue();
}

void LvxSelectListRows(CListCtrl& list, std::initializer_list<int> rows) {
    auto* l = dynamic_cast<wxListCtrl*>(Wx(list.m_hWnd));
    if (!l)
        return;
    // Old selection and focus are cleared first. With rows {2, 5} in a multiple-selection list
    // both end up selected and the focus rests on 5, the row that LvxDoubleClickList and
    // LvxPressEnterInList then activate.
    for (long i = 0; i < l->GetItemCount(); ++i)
        l->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (int r : rows)
        l->SetItemState(r, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void LvxDoubleClickList(CListCtrl& list) {
    auto* l = dynamic_cast<wxListCtrl*>(Wx(list.m_hWnd));
    if (!l)
        return;
    // The mark must be set before the event goes out: the event is the same one
    // LvxPressEnterInList sends, and only the mark tells the two apart.
    MarkListDoubleClick(l);
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, l->GetId());
    e.SetEventObject(l);
    e.m_itemIndex = l->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    l->ProcessWindowEvent(e);
}

void LvxPressEnterInList(CListCtrl& list) {
    auto* l = dynamic_cast<wxListCtrl*>(Wx(list.m_hWnd));
    if (!l)
        return;
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, l->GetId());
    e.SetEventObject(l);
    e.m_itemIndex = l->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    l->ProcessWindowEvent(e);
}

void LvxKeyDown(CWnd* window, UINT vk) {
    if (window && window->m_hWnd)
        Dispatch(Wx(window->m_hWnd), WM_KEYDOWN, WPARAM(vk), 0);
}

void LvxMouseMove(CWnd* window, int x, int y) {
    if (window && window->m_hWnd)
        Dispatch(Wx(window->m_hWnd), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void LvxMouseUp(CWnd* window, int x, int y) {
    if (window && window->m_hWnd)
        Dispatch(Wx(window->m_hWnd), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void LvxMouseClick(CWnd* window, int x, int y) {
    if (window && window->m_hWnd)
        Dispatch(Wx(window->m_hWnd), WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    LvxMouseUp(window, x, y);
}

void LvxActivateApp(CWnd* window, bool active) {
    if (window && window->m_hWnd)
        Dispatch(Wx(window->m_hWnd), WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void LvxPumpEvents() {
    if (!wxTheApp)
        return;
    // Handling one event can queue others, so the queue is worked through several times, with a
    // fixed limit.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

namespace {
// A timer that owns itself: it repeats while the callback returns true and deletes itself after
// the first false.
class TickTimer final : public wxTimer {
  public:
    explicit TickTimer(std::function<bool()> tick) : m_tick(std::move(tick)) {}
    void Notify() override {
        // Once m_done is set, a late tick arriving before the deletion doesn't call the callback
        // again.
        if (m_done || m_tick())
            return;
        m_done = true;
        Stop();
        // Deletion waits for the event loop because the timer is still running its own Notify
        // here.
        wxTheApp->CallAfter([this] { delete this; });
    }

  private:
    std::function<bool()> m_tick;
    bool m_done = false;
};
} // namespace

void LvxEvery(int ms, std::function<bool()> tick) {
    if (wxTheApp)
        (new TickTimer(std::move(tick)))->Start(ms);
}

namespace {
wxWindow* FindByWidget(wxWindow* w, void* widget) {
    if (w->GetHandle() == widget)
        return w;
    for (wxWindow* c : w->GetChildren())
        if (wxWindow* hit = FindByWidget(c, widget))
            return hit;
    return nullptr;
}
} // namespace

// The focus inside the newest of our windows, whether or not the display has
// given that window the keyboard (other programs may share a test display).
int LvxFocusedControlId() {
    // Walks from the newest window back; if the focus widget belongs to no toolkit window in that
    // tree, the next older window is tried.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
        wxWindow* top = *it;
        if (!top->IsShown())
            continue;
        if (void* widget = gtk::WindowFocus(top->GetHandle()))
            if (wxWindow* w = FindByWidget(top, widget))
                return w->GetId();
    }
    wxWindow* w = wxWindow::FindFocus();
    return w ? w->GetId() : 0;
}

void LvxSpinStep(CWnd* dialog, int spinId, int delta) {
    if (wxWindow* w = Item(dialog, spinId))
        SpinStep(w, delta);
}

void LvxKeyDownInControl(CWnd* dialog, int id, UINT vk) {
    wxWindow* w = Item(dialog, id);
    if (!w)
        return;
    // Arrow codes need translating: VK_UP is 0x26, which the toolkit would read as the character
    // &. Codes without a case pass unchanged, such as VK_SPACE, 0x20 in both.
    int code = int(vk);
    switch (vk) {
    case VK_UP:
        code = WXK_UP;
        break;
    case VK_DOWN:
        code = WXK_DOWN;
        break;
    case VK_LEFT:
        code = WXK_LEFT;
        break;
    case VK_RIGHT:
        code = WXK_RIGHT;
        break;
    case VK_RETURN:
        code = WXK_RETURN;
        break;
    case VK_ESCAPE:
        code = WXK_ESCAPE;
        break;
    default:
        break;
    }
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.SetEventObject(w);
    e.SetId(w->GetId());
    w->ProcessWindowEvent(e);
}
