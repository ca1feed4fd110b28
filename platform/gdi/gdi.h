// The drawing layer: device contexts (HDC, CDC), solid brushes, pens and fonts,
// the shape calls and DrawText, with the platform's names and pixel rules.
//
// Pixel rules, stated once for every surface:
// - Coordinates are device pixels. A rectangle covers left..right-1 and
//   top..bottom-1: the right and bottom edges are exclusive, so adjacent
//   rectangles never overlap and a shape never spills past its rectangle.
// - Ellipse, RoundRect and Rectangle fill with the current brush and outline
//   with the current pen, whose 1-pixel line lies inside the rectangle; the
//   rectangle may be given in any corner order. FillRect fills without outline
//   and draws nothing for an empty or inverted rectangle.
// - A LOGFONT height below 0 is the character (em) height in pixels, above 0
//   the cell height (ascent + descent), 0 a default; it is never scaled by the
//   surface's resolution, which only GetDeviceCaps(LOGPIXELSY) reports.
// - DrawText clips to its rectangle unless DT_NOCLIP is given.
#pragma once
#include "platform/core/string.h"
#include "platform/core/types.h"

// Handles. HGDIOBJ is untyped as on the platform; the typed handles convert
// to it and back with a cast.
using HGDIOBJ = void*;
struct HBRUSH__;
struct HPEN__;
struct HFONT__;
using HBRUSH = HBRUSH__*;
using HPEN = HPEN__*;
using HFONT = HFONT__*;
struct HRGN__;
using HRGN = HRGN__*; // regions exist only as "no clip" (null) here

// DrawText formats.
enum : UINT {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
    DT_MODIFYSTRING = 0x10000,
    DT_HIDEPREFIX = 0x100000,
};

// Pen and brush styles, background modes, GetDeviceCaps indexes, weights.
enum : int { PS_SOLID = 0, PS_NULL = 5 };
enum : int { BS_SOLID = 0, BS_NULL = 1 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90 };
enum : int { RC_PALETTE = 0x100 }; // never set: no surface here is a palette device
enum : int { NULLREGION = 1, SIMPLEREGION = 2 };
constexpr DWORD SRCCOPY = 0x00CC0020;
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum : int { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6 };
enum : int {
    WHITE_BRUSH = 0,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Graphics objects of the Win32 form. Every created object must be released
// with DeleteObject; an object still selected into a surface is not deleted
// (FALSE), as the platform refuses it.
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectType(HGDIOBJ object);
// What a font object asks for (false for anything but a font).
bool LvxGetLogFont(HFONT font, LOGFONTW* out);
// Objects created and not yet deleted in this copy of the layer; stock
// objects are not counted. Lets tests and benchmarks see a leak.
int LvxLiveGdiObjects();

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int type);
int GetDeviceCaps(HDC dc, int index);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A frame one pixel wide just inside the rectangle, in the brush.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// The dotted focus frame, drawn so that a second call takes it away again.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Narrows all later drawing to the rectangle, within the clip already set.
// Returns NULLREGION when nothing is left to draw on, SIMPLEREGION otherwise.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// With a null region: takes every clip of IntersectClipRect away again.
int SelectClipRgn(HDC dc, HRGN region);
// Copies pixels from an image surface (SRCCOPY only); FALSE for any other source.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
// Draws count characters (-1: up to the terminator). Returns the height of the
// text, or with DT_VCENTER / DT_BOTTOM the offset from the rectangle's top to
// the text's bottom; 0 on failure. DT_CALCRECT measures into the rectangle and
// draws nothing. With DT_MODIFYSTRING and DT_END_ELLIPSIS the buffer receives
// the text as shown (it needs room for count + 4 characters).
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
int DrawTextW(HDC dc, char16_t* text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);

class CGdiObject {
  public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();

    HGDIOBJ m_hObject = nullptr;

  protected:
    // Wrappers that FromHandle hands out own nothing.
    bool m_owned = true;
    friend struct LvxGdiObject;
};

class CBrush : public CGdiObject {
  public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateStockObject(int index);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    // A wrapper for a handle that the caller keeps owning (MFC's temporary object).
    static CBrush* FromHandle(HBRUSH brush);
};

class CPen : public CGdiObject {
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreateStockObject(int index);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CFont : public CGdiObject {
  public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONTW* font);
    // Point size in tenths, converted with the surface's resolution (96 when none).
    BOOL CreatePointFont(int pointSizeTenths, const char16_t* face, class CDC* dc = nullptr);
    BOOL CreateStockObject(int index);
    int GetLogFont(LOGFONTW* out) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

// A device context: a thin wrapper over an HDC; the surface behind the handle
// does the drawing and keeps the selected objects and text settings.
class CDC {
  public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The wrapper that belongs to the surface; valid as long as the surface.
    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    CGdiObject* SelectStockObject(int index);
    CBrush* SelectObject(CBrush* brush);
    CPen* SelectObject(CPen* pen);
    CFont* SelectObject(CFont* font);
    CGdiObject* SelectObject(CGdiObject* object);

    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }

    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(const RECT* rc) { return ::Ellipse(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(const RECT* rc, POINT corner) {
        return ::RoundRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom, corner.x, corner.y);
    }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* rc) { return ::Rectangle(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
    void FillRect(const RECT* rc, CBrush* brush) { ::FillRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr); }
    void FrameRect(const RECT* rc, CBrush* brush) {
        ::FrameRect(m_hDC, rc, brush ? HBRUSH(*brush) : nullptr);
    }
    void DrawFocusRect(const RECT* rc) { ::DrawFocusRect(m_hDC, rc); }
    void FillSolidRect(const RECT* rc, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT* rc) {
        return ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom);
    }
    int SelectClipRgn(HRGN region) { return ::SelectClipRgn(m_hDC, region); }
    BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }

    int DrawText(const char16_t* text, int count, RECT* rc, UINT format) {
        return ::DrawTextW(m_hDC, text, count, rc, format);
    }
    // For DT_MODIFYSTRING: the buffer receives the text as shown.
    int DrawText(char16_t* text, int count, RECT* rc, UINT format) {
        return ::DrawTextW(m_hDC, text, count, rc, format);
    }
    int DrawText(const CString& text, RECT* rc, UINT format) {
        return ::DrawTextW(m_hDC, text.GetString(), text.GetLength(), rc, format);
    }
    SIZE GetTextExtent(const char16_t* text, int count) const;
    SIZE GetTextExtent(const CString& text) const {
        return GetTextExtent(text.GetString(), text.GetLength());
    }

    HDC m_hDC = nullptr;
};
