// The preview's drawing primitives (see primitives.h).
#include "preview/primitives.h"
#include <algorithm>

// Blends colours and draws the preview's shapes and labels on a device context lent by the caller.
// The shape functions hold their brush and pen in a ShapeObjects while they draw; DrawGlyphButton
// then lays a DrawTextLabel over its ellipse, and DrawBar fills directly with a brush of its own.
// In a blend the two weights sum to 255: 200 over 100 at weight 128 gives (200 * 128 + 100 * 127)
// / 255 = 150.
COLORREF BlendColor(COLORREF a, COLORREF b, int weight) {
    const unsigned w = unsigned(std::clamp(weight, 0, 255));
    auto mix = [w](unsigned ca, unsigned cb) { return (ca * w + cb * (255 - w)) / 255; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

namespace {
// Selects a solid brush and a 1-pixel pen for one shape and puts the previous
// ones back when it goes out of scope, before its own objects are released.
class ShapeObjects {
  public:
    ShapeObjects(CDC* dc, COLORREF fill, COLORREF edge) : m_dc(dc), m_brush(fill), m_pen(PS_SOLID, 1, edge) {
        m_oldBrush = dc->SelectObject(&m_brush);
        m_oldPen = dc->SelectObject(&m_pen);
    }
    ~ShapeObjects() {
        // Null means the selection failed, so there is nothing to put back.
        if (m_oldPen)
            m_dc->SelectObject(m_oldPen);
        if (m_oldBrush)
            m_dc->SelectObject(m_oldBrush);
    }
    ShapeObjects(const ShapeObjects&) = delete;
    ShapeObjects& operator=(const ShapeObjects&) = delete;

  private:
    CDC* m_dc;
    CBrush m_brush;
    CPen m_pen;
    CBrush* m_oldBrush = nullptr;
    CPen* m_oldPen = nullptr;
};
} // namespace

void DrawRoundPanel(CDC* dc, const RECT& rc, COLORREF fill, COLORREF edge, int radius) {
    ShapeObjects objects(dc, fill, edge);
    const int r = radius > 0 ? radius : 1;
    // RoundRect takes the full width and height of the corner ellipse, hence the doubling: radius
    // 8 passes 16, and a radius of 0 or below passes 2.
    dc->RoundRect(rc.left, rc.top, rc.right, rc.bottom, 2 * r, 2 * r);
}

void DrawGlyphButton(CDC* dc, const RECT& rc, const CString& text, const CString& face, int pointSize,
                     COLORREF fill, COLORREF edge, COLORREF textColor) {
    {
        ShapeObjects objects(dc, fill, edge);
        dc->Ellipse(&rc);
    }
    DrawTextLabel(dc, text, rc, face, pointSize, FW_BOLD, textColor, kFormatCentre);
}

void DrawTextLabel(CDC* dc, const CString& text, const RECT& rc, const CString& face, int pointSize,
                   int weight, COLORREF color, UINT format) {
    LOGFONTW lf{};
    // At most 31 characters go into the 32 of lfFaceName, so the zeroed structure still supplies
    // the terminator; a longer name is cut.
    const int faceLength = std::min(face.GetLength(), LF_FACESIZE - 1);
    std::copy_n(face.GetString(), faceLength, lf.lfFaceName);
    lf.lfWeight = weight;
    const int points = std::max(pointSize, 6);
    const int dpi = dc->GetDeviceCaps(LOGPIXELSY);
    int height = LvxPointsToFontHeight(points, dpi);
    // The height was worked out for the surface's own resolution; on a 192-dpi surface this halves
    // it.
    if (dpi != 96)
        height = MulDiv(height, 96, dpi);
    lf.lfHeight = height;

    CFont font;
    CFont* oldFont = nullptr;
    // A font that cannot be made leaves the surface's own font in use.
    if (font.CreateFontIndirect(&lf))
        oldFont = dc->SelectObject(&font);
    const COLORREF oldColor = dc->SetTextColor(color);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    RECT box = rc;
    dc->DrawText(text, &box, format | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    // The font must be out of the context before its destructor runs at the end of the function.
    if (oldFont)
        dc->SelectObject(oldFont);
}

void DrawOutlinedEllipse(CDC* dc, const RECT& rc, COLORREF fill, COLORREF edge) {
    ShapeObjects objects(dc, fill, edge);
    dc->Ellipse(&rc);
}

void DrawOutlinedRoundRect(CDC* dc, const RECT& rc, int cornerWidth, int cornerHeight, COLORREF fill,
                           COLORREF edge) {
    ShapeObjects objects(dc, fill, edge);
    dc->RoundRect(rc.left, rc.top, rc.right, rc.bottom, cornerWidth, cornerHeight);
}

void DrawBar(CDC* dc, const RECT& rc, COLORREF fill) {
    CBrush brush(fill);
    dc->FillRect(&rc, &brush);
}
