// Device contexts: the state every surface keeps (selected objects, text
// colour, background) and the Win32 and CDC calls, which only forward to the
// surface behind the handle.
#include "platform/gdi/surface.h"
#include <algorithm>
#include <cstring>

// Holds the drawing state of a surface and checks arguments before a call reaches it. CDC's
// selecting and drawing methods call the Win32 functions; these turn away null handles and forward
// to HDC__, which changes its own state or passes the shape on to a Draw method. The constructor
// selects stock objects, so the brush, pen and font slots start out filled, and Select never
// empties one. Select and the destructor must keep each object's selections count balanced, since
// an object still selected is refused deletion. A dpi of 0 or less becomes 96.
HDC__::HDC__(int dpi)
    : m_dpi(dpi > 0 ? dpi : 96), m_brush(LvxGdiObject::From(GetStockObject(WHITE_BRUSH))),
      m_pen(LvxGdiObject::From(GetStockObject(BLACK_PEN))),
      m_font(LvxGdiObject::From(GetStockObject(SYSTEM_FONT))) {
    ++m_brush->selections;
    ++m_pen->selections;
    ++m_font->selections;
    m_wrapper.m_hDC = this;
}

// Gives the counts back without deleting anything, so the selected objects must still exist at
// this point; they can be deleted afterwards.
HDC__::~HDC__() {
    --m_brush->selections;
    --m_pen->selections;
    --m_font->selections;
}

CDC* HDC__::Wrapper() {
    return &m_wrapper;
}

HGDIOBJ HDC__::Select(HGDIOBJ object) {
    LvxGdiObject* o = LvxGdiObject::From(object);
    if (!o)
        return nullptr;
    // An object that is neither brush nor pen goes to the font slot. The one it replaces is
    // returned, so that a caller can select it back.
    LvxGdiObject** slot = o->type == OBJ_BRUSH ? &m_brush : o->type == OBJ_PEN ? &m_pen : &m_font;
    LvxGdiObject* previous = *slot;
    // Raised before the other is lowered, so that selecting the object already in the slot does
    // not take its count through zero on the way.
    ++o->selections;
    --previous->selections;
    *slot = o;
    return previous;
}

HGDIOBJ HDC__::Current(int type) {
    switch (type) {
    case OBJ_BRUSH:
        return m_brush;
    case OBJ_PEN:
        return m_pen;
    case OBJ_FONT:
        return m_font;
    default:
        return nullptr;
    }
}

int HDC__::DeviceCaps(int index) {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_dpi;
    case HORZRES:
        return Width();
    case VERTRES:
        return Height();
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

// Getter and setter in one; with set false, color is ignored. The mask drops the top byte:
// 0x02FF0000 is kept as 0x00FF0000, and a colour set here can't be mistaken for CLR_INVALID.
COLORREF HDC__::TextColor(COLORREF color, bool set) {
    COLORREF old = m_textColor;
    if (set)
        m_textColor = color & 0xFFFFFF;
    return old;
}

COLORREF HDC__::BkColor(COLORREF color, bool set) {
    COLORREF old = m_bkColor;
    if (set)
        m_bkColor = color & 0xFFFFFF;
    return old;
}

int HDC__::BkMode(int mode, bool set) {
    int old = m_bkMode;
    if (set) {
        // An unknown mode leaves the old one in place and returns 0, which is no valid mode.
        // GetBkMode passes 0 as well, but with set false it never gets here.
        if (mode != TRANSPARENT && mode != OPAQUE)
            return 0;
        m_bkMode = mode;
    }
    return old;
}

POINT HDC__::MoveTo(POINT to) {
    POINT old = m_position;
    m_position = to;
    return old;
}

// The line must be drawn first, as it starts from the position being replaced; successive calls
// then form a connected path.
void HDC__::LineTo(POINT to) {
    DrawLine(m_position, to);
    m_position = to;
}

// Win32 calls. A null handle fails as the platform's calls do.

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    return dc ? dc->Select(object) : nullptr;
}
HGDIOBJ GetCurrentObject(HDC dc, int type) {
    return dc ? dc->Current(type) : nullptr;
}
int GetDeviceCaps(HDC dc, int index) {
    return dc ? dc->DeviceCaps(index) : 0;
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return dc ? dc->TextColor(color, true) : CLR_INVALID;
}
COLORREF GetTextColor(HDC dc) {
    return dc ? dc->TextColor(0, false) : CLR_INVALID;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return dc ? dc->BkColor(color, true) : CLR_INVALID;
}
COLORREF GetBkColor(HDC dc) {
    return dc ? dc->BkColor(0, false) : CLR_INVALID;
}
int SetBkMode(HDC dc, int mode) {
    return dc ? dc->BkMode(mode, true) : 0;
}
int GetBkMode(HDC dc) {
    return dc ? dc->BkMode(0, false) : 0;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc)
        return FALSE;
    dc->DrawEllipse(RECT{left, top, right, bottom});
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    if (!dc)
        return FALSE;
    dc->DrawRoundRect(RECT{left, top, right, bottom}, width, height);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc)
        return FALSE;
    dc->DrawRectangle(RECT{left, top, right, bottom});
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    LvxGdiObject* b = LvxGdiObject::From(brush);
    if (!dc || !rect || !b || b->type != OBJ_BRUSH)
        return 0;
    dc->DrawFill(*rect, *b);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    LvxGdiObject* b = LvxGdiObject::From(brush);
    if (!dc || !rect || !b || b->type != OBJ_BRUSH)
        return 0;
    const RECT& r = *rect;
    // Success with nothing to draw. Without this test a rectangle of zero width would still get a
    // column, as the left strip is one pixel wide whatever the width.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    dc->DrawFill(RECT{r.left, r.top, r.right, r.top + 1}, *b);
    dc->DrawFill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, *b);
    // The sides leave out the rows already painted: for 0, 0, 10, 5 the top takes row 0, the
    // bottom row 4 and the sides rows 1 to 3.
    dc->DrawFill(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *b);
    dc->DrawFill(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *b);
    return 1;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (!dc || !rect)
        return FALSE;
    dc->DrawFocus(*rect);
    return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc)
        return 0;
    const RECT rc{left, top, right, bottom};
    return dc->Clip(&rc);
}

int SelectClipRgn(HDC dc, HRGN region) {
    // Only the null region exists here; anything else is not one of ours.
    if (!dc || region)
        return 0;
    return dc->Clip(nullptr);
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
    if (!dst || !src || rop != SRCCOPY || cx <= 0 || cy <= 0)
        return FALSE;
    return dst->Blit(RECT{x, y, x + cx, y + cy}, *src, POINT{sx, sy});
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc)
        return FALSE;
    POINT old = dc->MoveTo(POINT{x, y});
    if (previous)
        *previous = old;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!dc)
        return FALSE;
    dc->LineTo(POINT{x, y});
    return TRUE;
}

namespace {
int TextLength(const char16_t* text, int count) {
    // Any negative count, not just -1, means that the text runs to its terminator, which must then
    // exist.
    if (count >= 0)
        return count;
    int n = 0;
    while (text[n])
        ++n;
    return n;
}
} // namespace

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
    if (!dc || !text || !rect)
        return 0;
    // The buffer is const here, so DT_MODIFYSTRING is removed and the shown text is not asked for.
    return dc->DrawTextRun(text, TextLength(text, count), rect, format & ~UINT(DT_MODIFYSTRING), nullptr);
}

int DrawTextW(HDC dc, char16_t* text, int count, RECT* rect, UINT format) {
    if (!dc || !text || !rect)
        return 0;
    const int n = TextLength(text, count);
    if (!(format & DT_MODIFYSTRING) || !(format & DT_END_ELLIPSIS))
        return dc->DrawTextRun(text, n, rect, format, nullptr);
    std::u16string shown;
    int result = dc->DrawTextRun(text, n, rect, format, &shown);
    // The platform promises room for four more characters than were passed.
    const size_t room = size_t(n) + 4;
    // One unit is kept for the terminator. With n = 5 there is room for 9, so at most 8 are copied
    // and the zero lands at index 8 or earlier.
    const size_t copy = std::min(shown.size(), room - 1);
    std::memcpy(text, shown.data(), copy * sizeof(char16_t));
    text[copy] = 0;
    return result;
}

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
    // Unlike in DrawTextW, a negative count fails instead of searching for the terminator.
    if (!dc || !text || !size || count < 0)
        return FALSE;
    *size = dc->TextExtent(text, count);
    return TRUE;
}

// Surfaces of every kind.

void LvxDeleteDC(HDC dc) {
    delete dc;
}
bool LvxWritePng(HDC dc, const std::string& path) {
    return dc && dc->WritePng(path);
}
bool LvxGetImageBits(HDC dc, LvxImageBits* out) {
    return dc && out && dc->ImageBits(out);
}

bool LvxGetImagePixels(HDC dc, LvxBitmap* out) {
    LvxImageBits bits;
    if (!out || !LvxGetImageBits(dc, &bits))
        return false;
    out->width = bits.width;
    out->height = bits.height;
    out->bitsPerPixel = 32;
    out->pixels.resize(size_t(bits.width) * size_t(bits.height));
    for (int y = 0; y < bits.height; ++y) {
        // Source rows start stride bytes apart, which may be more than width * 4, while the output
        // rows are packed.
        const auto* row = reinterpret_cast<const std::uint32_t*>(bits.data + size_t(y) * size_t(bits.stride));
        for (int x = 0; x < bits.width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            auto channel = [&](int shift) -> std::uint32_t {
                const std::uint32_t c = (p >> shift) & 0xFF;
                // Divides the alpha back out, rounding to nearest: alpha 128 and channel 64 give
                // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and yields 0; a channel
                // above its alpha is held at 255.
                return a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            out->pixels[size_t(y) * size_t(bits.width) + size_t(x)] =
                (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
    return true;
}

// CDC.

CDC* CDC::FromHandle(HDC dc) {
    return dc ? dc->Wrapper() : nullptr;
}

BOOL CDC::Attach(HDC dc) {
    return LvxAttachHandle(m_hDC, dc);
}

HDC CDC::Detach() {
    return LvxDetachHandle(m_hDC);
}

namespace {
// The wrapper of the object a selection replaced, of whichever kind it is.
CGdiObject* WrapSelected(HGDIOBJ old) {
    // The kind is read from the handle, since neither a stock index nor a CGdiObject tells it at
    // compile time.
    switch (GetObjectType(old)) {
    case OBJ_BRUSH:
        return CBrush::FromHandle(static_cast<HBRUSH>(old));
    case OBJ_PEN:
        return CPen::FromHandle(static_cast<HPEN>(old));
    case OBJ_FONT:
        return CFont::FromHandle(static_cast<HFONT>(old));
    default:
        return nullptr;
    }
}
} // namespace

CGdiObject* CDC::SelectStockObject(int index) {
    return WrapSelected(::SelectObject(m_hDC, GetStockObject(index)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    // A null argument returns before the selection changes. The wrapper returned otherwise does
    // not own the previous brush.
    if (!brush)
        return nullptr;
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}

CPen* CDC::SelectObject(CPen* pen) {
    if (!pen)
        return nullptr;
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font)
        return nullptr;
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object)
        return nullptr;
    return WrapSelected(::SelectObject(m_hDC, object->m_hObject));
}

void CDC::FillSolidRect(const RECT* rc, COLORREF color) {
    if (!rc)
        return;
    // The temporary brush is never selected, so the surface's current brush stays as it is and the
    // deletion is not refused.
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rc, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    RECT rc{x, y, x + cx, y + cy};
    FillSolidRect(&rc, color);
}

POINT CDC::MoveTo(int x, int y) {
    // Preset because a null handle makes MoveToEx fail without writing; the caller then gets 0, 0.
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

SIZE CDC::GetTextExtent(const char16_t* text, int count) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, count, &size);
    return size;
}
