// Painting layer windows through the drawing layer: a window's paint context
// becomes a cairo-context surface, and the classic frame controls are drawn
// with the platform's shape calls.
#include "platform/gdi/surfaces.h"
#include "platform/ui/internal.h"
#include <memory>
#include <wx/graphics.h>

namespace lvxui {
struct PaintSurface::Impl {
    explicit Impl(wxWindow* w) : paint(w), gc(wxGraphicsContext::Create(paint)) {}
    wxPaintDC paint;
    std::unique_ptr<wxGraphicsContext> gc;
};

PaintSurface::PaintSurface(wxWindow* w) : m_impl(new Impl(w)) {
    if (m_impl->gc && m_impl->gc->GetNativeContext())
        m_dc = LvxCreateCairoDC(m_impl->gc->GetNativeContext(), LvxScreenDpi());
}

PaintSurface::~PaintSurface() {
    if (m_dc)
        LvxDeleteDC(m_dc);
    delete m_impl;
}
} // namespace lvxui

namespace {
void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}
void HLine(HDC dc, int x1, int x2, int y, COLORREF c) {
    Fill(dc, RECT{x1, y, x2, y + 1}, c);
}
void VLine(HDC dc, int x, int y1, int y2, COLORREF c) {
    Fill(dc, RECT{x, y1, x + 1, y2}, c);
}
} // namespace

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
    const UINT arrow = state & 0xFF;
    if (!dc || !rect || type != DFC_SCROLL || (arrow != DFCS_SCROLLDOWN && arrow != DFCS_SCROLLUP))
        return FALSE;
    const RECT r = *rect;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    Fill(dc, r, face);
    const bool pushed = (state & DFCS_PUSHED) != 0;
    if (pushed) {
        // Pushed: a flat frame in the shadow colour, the arrow one pixel on.
        HBRUSH b = CreateSolidBrush(shadow);
        FrameRect(dc, &r, b);
        DeleteObject(b);
    } else {
        // Raised: light top and left, dark bottom and right, shadow inside.
        HLine(dc, r.left, r.right - 1, r.top, light);
        VLine(dc, r.left, r.top, r.bottom - 1, light);
        HLine(dc, r.left, r.right, r.bottom - 1, dark);
        VLine(dc, r.right - 1, r.top, r.bottom, dark);
        HLine(dc, r.left + 1, r.right - 1, r.bottom - 2, shadow);
        VLine(dc, r.right - 2, r.top + 1, r.bottom - 1, shadow);
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int rows = std::max(2, std::min(w / 4, h / 2 - 1));
    const int shift = pushed ? 1 : 0;
    const int cx = r.left + w / 2 + shift;
    const int top = r.top + (h - rows) / 2 + shift;
    const COLORREF ink = (state & DFCS_INACTIVE) ? shadow : RGB(0, 0, 0);
    for (int i = 0; i < rows; ++i) {
        const int half = arrow == DFCS_SCROLLDOWN ? rows - 1 - i : i;
        HLine(dc, cx - half - 1, cx + half, top + i, ink);
    }
    return TRUE;
}
