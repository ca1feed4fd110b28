// Windows of the layer: CWnd over a toolkit window, synchronous messages, the
// mouse capture and the system metrics and colours the dialogs ask for.
// HWND is the address of the toolkit window (a wxWindow*); see wxhandle.h.
#pragma once
#include "platform/core/afx.h"
#include "platform/gdi/gdi.h"

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

constexpr WORD LOWORD(std::uintptr_t v) {
    return WORD(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t v) {
    return WORD((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) {
    return WPARAM((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return LPARAM(DWORD((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed coordinates out of a mouse message's lParam.
constexpr int GET_X_LPARAM(LPARAM l) {
    return short(l & 0xFFFF);
}
constexpr int GET_Y_LPARAM(LPARAM l) {
    return short((l >> 16) & 0xFFFF);
}

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum : UINT {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_ACTIVATEAPP = 0x001C,
    WM_NCDESTROY = 0x0082,
    WM_NOTIFY = 0x004E,
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_QUERYNEWPALETTE = 0x030F,
    WM_PALETTECHANGED = 0x0311,
    WM_USER = 0x0400,
};

enum : UINT {
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28
};

// Notification codes carried in WM_COMMAND and WM_NOTIFY.
enum : int { BN_CLICKED = 0, CBN_SELCHANGE = 1, EN_CHANGE = 0x300 };
enum : UINT { NM_DBLCLK = UINT(-3) };

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };
enum : UINT { MB_OK = 0, MB_ICONERROR = 0x10, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };

class CWnd {
  public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to a window, or a temporary one that the layer owns
    // until the window goes away. Null for a null handle.
    static CWnd* FromHandle(HWND h);
    static CWnd* FromHandlePermanent(HWND h);

    // Attaches this object to an existing control of a dialog, as the
    // platform's subclassing does: PreSubclassWindow runs first.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL Attach(HWND h);
    HWND Detach();

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    void SetWindowText(const char16_t* text);
    CString GetWindowText() const;
    void GetWindowText(CString& out) const { out = GetWindowText(); }
    // Rectangles keep the platform's convention: right and bottom exclusive.
    void GetWindowRect(RECT* r) const; // screen coordinates
    void GetClientRect(RECT* r) const;
    void ScreenToClient(RECT* r) const;
    void ScreenToClient(POINT* p) const;
    void ClientToScreen(RECT* r) const;
    void ClientToScreen(POINT* p) const;
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE);
    void MoveWindow(const RECT* r, BOOL repaint = TRUE) {
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    void Invalidate(BOOL erase = TRUE);
    // Invalidates the rectangle (whole client when null) and paints it before
    // returning.
    void RedrawRect(const RECT* r);
    void UpdateWindow();
    BOOL ShowWindow(int cmd);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL DestroyWindow();
    BOOL IsWindow() const;

    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
    // A synchronous message box owned by this window's dialog, which stays
    // above the dialogs below it when the box closes. A null caption is
    // "Lumivox". Defined with AfxMessageBox (dialog.h).
    int MessageBox(const char16_t* text, const char16_t* caption = nullptr, UINT type = MB_OK);

    // Message entry: every message sent to the window arrives here.
    virtual LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l);
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l);
    virtual BOOL OnCommand(WPARAM w, LPARAM l);
    virtual BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result);
    // A control sees its own WM_COMMAND notification first (reflection); TRUE
    // keeps it from the parent.
    virtual BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
    // Runs before the layer dispatches a message to WindowProc; TRUE eats it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow() {}
    // Called after the window is gone; the platform's last message.
    virtual void PostNcDestroy() {}

    CWnd* SetCapture();
    static CWnd* GetCapture();

    // A borderless popup owned by owner's window, at rect in screen
    // coordinates, shown at once. Its mouse, key, paint and activation events
    // arrive as messages; keys typed into the owner's dialog go to it while it
    // is open. WM_PAINT carries the window's paint surface (an HDC) in wParam.
    BOOL CreatePopup(CWnd* owner, const RECT& rect, COLORREF background);
};

BOOL ReleaseCapture();
LRESULT SendMessage(HWND h, UINT msg, WPARAM w, LPARAM l);
BOOL IsWindow(HWND h);

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10,
    SM_CXEDGE = 45,
    SM_CYEDGE = 46,
};
// The platform's 96-dpi values for the frame metrics; the screen size from
// the display.
int GetSystemMetrics(int index);

enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
};
COLORREF GetSysColor(int index);

// Logical pixels per inch of the screen (what LOGPIXELSX of a window's
// surface reports).
int LvxScreenDpi();

// The message font of the system (non-client metrics), as a font request.
LOGFONTW LvxMessageFont();
