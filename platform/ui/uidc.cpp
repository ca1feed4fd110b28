// GDI-style drawing over the toolkit's device contexts. Outlines are drawn as
// filled 1-pixel strips, so no anti-aliasing or pen offset blurs an edge.
#include "platform/ui/internal.h"
#include <wx/dcmemory.h>

using namespace lvxui;

// The base class borrows its context: destruction leaves m_dc alone, so whoever supplied it must
// keep it alive for as long as this object draws.
LvxUiDC::~LvxUiDC() = default;

// An empty or inverted rectangle draws nothing, and the outline helpers lean on that when they
// pass in strips with no area.
void LvxUiDC::FillSolidRect(const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // With a transparent pen DrawRectangle fills exactly the given width and height. A visible pen
    // would put its own colour on the border pixels.
    m_dc->SetPen(*wxTRANSPARENT_PEN);
    m_dc->SetBrush(wxBrush(ToWx(c)));
    m_dc->DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void LvxUiDC::FrameRect(const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // The four strips lie inside r and share its corner pixels. For {0, 0, 10, 5} they are rows 0
    // and 4 and columns 0 and 9.
    FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, c);
    FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

void LvxUiDC::Rectangle(const RECT& r, COLORREF pen, COLORREF brush) {
    // The fill is one pixel smaller on each side, so it never touches the frame. At a width of 2
    // the inside is empty and only the frame shows.
    FillSolidRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush);
    FrameRect(r, pen);
}

void LvxUiDC::Line(int x1, int y1, int x2, int y2, COLORREF c) {
    // Ends may come in either order: 2 to 5 and 5 to 2 both fill pixels 2, 3 and 4. Two equal
    // points fill nothing.
    if (y1 == y2)
        FillSolidRect(RECT{std::min(x1, x2), y1, std::max(x1, x2), y1 + 1}, c);
    else if (x1 == x2)
        FillSolidRect(RECT{x1, std::min(y1, y2), x1 + 1, std::max(y1, y2)}, c);
    else {
        m_dc->SetPen(wxPen(ToWx(c), 1));
        m_dc->DrawLine(x1, y1, x2, y2);
    }
}

void LvxUiDC::DrawFocusRect(const RECT& r) {
    // Every other pixel, like the platform's dotted focus frame.
    const COLORREF c = RGB(0, 0, 0);
    for (int x = r.left; x < r.right; x += 2) {
        FillSolidRect(RECT{x, r.top, x + 1, r.top + 1}, c);
        FillSolidRect(RECT{x, r.bottom - 1, x + 1, r.bottom}, c);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        FillSolidRect(RECT{r.left, y, r.left + 1, y + 1}, c);
        FillSolidRect(RECT{r.right - 1, y, r.right, y + 1}, c);
    }
}

BOOL LvxUiDC::DrawFrameControl(const RECT& r, UINT type, UINT state) {
    // The low byte of state picks the button and the higher bits are flags, so it is masked before
    // the comparison. FALSE means nothing was drawn.
    if (type != DFC_SCROLL || (state & 0xFF) != DFCS_SCROLLDOWN)
        return FALSE;
    // The classic scroll-bar arrow button: face, raised (or flat pushed)
    // edge, and a downward triangle.
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    FillSolidRect(r, face);
    const bool pushed = (state & DFCS_PUSHED) != 0;
    if (pushed) {
        FrameRect(r, shadow);
    } else {
        // The light lines stop one pixel short, which leaves the top-right and bottom-left corner
        // pixels to the dark edge.
        Line(r.left, r.top, r.right - 1, r.top, light);
        Line(r.left, r.top, r.left, r.bottom - 1, light);
        Line(r.left, r.bottom - 1, r.right, r.bottom - 1, dark);
        Line(r.right - 1, r.top, r.right - 1, r.bottom, dark);
        Line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, shadow);
        Line(r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, shadow);
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int half = std::max(2, std::min(w, h) / 4);
    // A pushed button shifts its arrow one pixel right and down.
    int cx = r.left + w / 2 + (pushed ? 1 : 0);
    int top = r.top + (h - half) / 2 + (pushed ? 1 : 0);
    const COLORREF ink = (state & DFCS_INACTIVE) ? shadow : RGB(0, 0, 0);
    // Each row is two pixels narrower than the one above. A 17 by 17 button gives half = 4 and
    // rows of 7, 5, 3 and 1 pixels.
    for (int i = 0; i < half; ++i)
        Line(cx - (half - 1 - i) - 1, top + i, cx + (half - 1 - i), top + i, ink);
    return TRUE;
}

void LvxUiDC::SelectFont(const LOGFONTW& lf) {
    CString face(lf.lfFaceName);
    // The sign of lfHeight is dropped, so 16 and -16 ask for the same size. Zero falls back to 12
    // pixels.
    int px = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight > 0 ? lf.lfHeight : 12);
    wxFont f(wxFontInfo().FaceName(ToWx(face)).Bold(lf.lfWeight >= 700));
    // Pixels become points through the screen dpi: 16 pixels at 96 dpi are 12 points. The size
    // stays fractional, so 13 pixels give 9.75 points.
    f.SetFractionalPointSize(px * 72.0 / LvxScreenDpi());
    m_dc->SetFont(f);
}

SIZE LvxUiDC::GetTextExtent(const CString& text) {
    wxCoord w = 0, h = 0;
    m_dc->GetTextExtent(ToWx(text), &w, &h);
    return SIZE{w, h};
}

// The mode is just stored here and takes effect at the next DrawText. The old value is returned so
// that a caller can restore it.
int LvxUiDC::SetBkMode(int mode) {
    int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

COLORREF LvxUiDC::SetTextColor(COLORREF c) {
    COLORREF old = m_text;
    m_text = c;
    return old;
}

// Vertical centring needs DT_SINGLELINE together with DT_VCENTER; otherwise the text starts at
// r.top. Centred text wider than r starts left of it and is cut at both ends. The result is the
// text's height, not that of r.
int LvxUiDC::DrawText(const CString& text, const RECT& r, UINT format) {
    wxString s = ToWx(text);
    wxCoord w = 0, h = 0;
    m_dc->GetTextExtent(s, &w, &h);
    int x = r.left, y = r.top;
    if (format & DT_CENTER)
        x = r.left + (r.right - r.left - w) / 2;
    else if (format & DT_RIGHT)
        x = r.right - w;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = r.top + (r.bottom - r.top - h) / 2;
    m_dc->SetTextForeground(ToWx(m_text));
    m_dc->SetBackgroundMode(m_bkMode == TRANSPARENT ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
    wxDCClipper clip(*m_dc, ToWx(r));
    m_dc->DrawText(s, x, y);
    return h;
}

void LvxUiDC::SetClip(const RECT& r) {
    // SetClippingRegion intersects with the region already set, so without this reset a second
    // SetClip could only shrink the first.
    m_dc->DestroyClippingRegion();
    m_dc->SetClippingRegion(ToWx(r));
}

void LvxUiDC::ClearClip() { m_dc->DestroyClippingRegion(); }

// No palette device on this system: callers fill with colours directly.
int LvxUiDC::GetDeviceCaps(int index) const {
    switch (index) {
    case RASTERCAPS:
        return 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return LvxScreenDpi();
    default:
        return 0;
    }
}

void LvxUiDC::BitBlt(int x, int y, int w, int h, LvxUiDC& src, int sx, int sy) {
    m_dc->Blit(x, y, w, h, src.m_dc, sx, sy);
}

// Members are destroyed in reverse order, so the dc goes before the bitmap it draws on.
struct LvxMemoryDC::Impl {
    wxBitmap bitmap;
    wxMemoryDC dc;
};

// The base starts with a null context because m_impl does not exist yet; m_dc is set once the
// bitmap is selected. Sizes below 1 are raised to 1, since a bitmap cannot be empty.
LvxMemoryDC::LvxMemoryDC(int width, int height) : LvxUiDC(nullptr), m_impl(std::make_unique<Impl>()) {
    m_impl->bitmap.Create(std::max(1, width), std::max(1, height), 24);
    m_impl->dc.SelectObject(m_impl->bitmap);
    m_dc = &m_impl->dc;
}

// The bitmap is taken out of the dc before either of them is destroyed.
LvxMemoryDC::~LvxMemoryDC() { m_impl->dc.SelectObject(wxNullBitmap); }
