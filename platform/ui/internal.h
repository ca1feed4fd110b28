// What the layer's sources share: the toolkit's headers, the handle mapping,
// message dispatch and the test hooks.
#pragma once
#include "platform/ui/testing.h"
#include <deque>
#include <vector>
#include <wx/wx.h>

namespace lvxui {

inline wxWindow* Wx(HWND h) {
    return reinterpret_cast<wxWindow*>(h);
}
inline HWND Hwnd(const wxWindow* w) {
    return reinterpret_cast<HWND>(const_cast<wxWindow*>(w));
}

inline wxString ToWx(const CString& s) {
    return wxString::FromUTF8(s.ToUtf8().c_str());
}
inline CString FromWx(const wxString& s) {
    return CString::FromUtf8(std::string(s.utf8_str()));
}
inline wxColour ToWx(COLORREF c) {
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromWx(const wxColour& c) {
    return RGB(c.Red(), c.Green(), c.Blue());
}
inline wxRect ToWx(const RECT& r) {
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline RECT FromWx(const wxRect& r) {
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// Binds a window to its object; the binding goes when the window is destroyed.
void Bind(wxWindow* w, CWnd* object);
void Unbind(wxWindow* w);
CWnd* Lookup(wxWindow* w);
// True when the window's object is one that FromHandle made for it.
bool IsTemporary(wxWindow* w);
// Drops the binding of an object that is being destroyed.
void ForgetObject(CWnd* object);

// Sends a message to the object of w: PreTranslateMessage (for mouse and key
// messages, which the platform's message loop would see), then WindowProc.
LRESULT Dispatch(wxWindow* w, UINT msg, WPARAM wp, LPARAM lp);
// A control's WM_COMMAND: reflected to the control first, then to the parent.
void Notify(wxWindow* control, int code);

// A double-click on a list's rows, taken once by the row activation that
// follows it.
void MarkListDoubleClick(wxWindow* list);
bool TakeListDoubleClick(wxWindow* list);

// Runs the next queued test script on this modal window once it shows.
void ArmModalScript(wxWindow* dialog, CWnd* object);

// The layer's dialogs, sheets and progress windows that are running modally,
// innermost last: the owner of a message box.
std::vector<wxWindow*>& ModalDialogs();
struct RunningModal {
    explicit RunningModal(wxWindow* w) { ModalDialogs().push_back(w); }
    ~RunningModal() { ModalDialogs().pop_back(); }
    RunningModal(const RunningModal&) = delete;
    RunningModal& operator=(const RunningModal&) = delete;
};

// The font and base units of a template's dialog.
wxFont TemplateFont(const LvxDialogTemplate& t);
wxSize BaseUnits(wxWindow* w, const wxFont& font);

// The paint surface of a window during its paint event: a cairo-context HDC
// over the toolkit's paint context.
class PaintSurface {
  public:
    explicit PaintSurface(wxWindow* w);
    ~PaintSurface();
    PaintSurface(const PaintSurface&) = delete;
    PaintSurface& operator=(const PaintSurface&) = delete;
    HDC dc() const { return m_dc; }

  private:
    struct Impl;
    Impl* m_impl;
    HDC m_dc = nullptr;
};

// Marks a top-level window so that the layer's compact control style applies.
void StyleTopLevel(wxWindow* w);

extern std::function<std::optional<CString>(const CFileDialog&)> g_fileHook;
extern std::function<std::optional<COLORREF>(COLORREF, DWORD)> g_colorHook;
extern std::function<int(const CString&, UINT)> g_messageHook;

// The owner-drawn button and the spin button of the layer.
wxWindow* MakeOwnerDrawButton(wxWindow* replaced);
wxWindow* MakeSpin(wxWindow* parent, int id, const wxRect& rect, bool alignRight, wxWindow* buddy);
wxWindow* SpinBuddy(wxWindow* spin);
void SpinSetRange(wxWindow* spin, int lo, int hi);
void SpinGetRange(wxWindow* spin, int& lo, int& hi);
int SpinGetPos(wxWindow* spin);
void SpinSetPos(wxWindow* spin, int pos);
void SpinStep(wxWindow* spin, int delta);
bool IsSpin(wxWindow* w);
bool IsOwnerDraw(wxWindow* w);
UINT VirtualKeyOf(int wxKey);
// The toolkit grab of a layer popup, which follows its mouse capture.
void PopupGrab(wxWindow* w, bool on);

} // namespace lvxui
