// The preview's drawing primitives: a colour blend and the few shapes the
// picture is built of. Each leaves the device context with the brush, pen,
// font, text colour and background mode it had, and releases what it creates.
#pragma once
#include "platform/core/string.h"
#include "platform/gdi/gdi.h"

// Text formats the preview draws with; DrawTextLabel adds DT_NOPREFIX.
constexpr UINT kFormatLeft = DT_SINGLELINE | DT_VCENTER;                // 36
constexpr UINT kFormatCentre = DT_SINGLELINE | DT_VCENTER | DT_CENTER;  // 37
constexpr UINT kFormatRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;    // 38
constexpr UINT kFormatLeftEllipsis = kFormatLeft | DT_END_ELLIPSIS;     // 32804
constexpr UINT kFormatCentreEllipsis = kFormatCentre | DT_END_ELLIPSIS; // 32805

// weight/255 of a and the rest of b, per channel, rounded down; the weight is
// clamped to 0..255.
COLORREF BlendColor(COLORREF a, COLORREF b, int weight);

// A rounded rectangle whose corners are circles of the radius (at least 1).
void DrawRoundPanel(CDC* dc, const RECT& rc, COLORREF fill, COLORREF edge, int radius);
// A filled ellipse with a bold text centred on it.
void DrawGlyphButton(CDC* dc, const RECT& rc, const CString& text, const CString& face, int pointSize,
                     COLORREF fill, COLORREF edge, COLORREF textColor);
// One line of text in the rectangle. The point size (at least 6) becomes a
// character height for a 96-dpi surface whatever the surface's resolution,
// so that the picture keeps its proportions on the host's canvas.
void DrawTextLabel(CDC* dc, const CString& text, const RECT& rc, const CString& face, int pointSize,
                   int weight, COLORREF color, UINT format);

void DrawOutlinedEllipse(CDC* dc, const RECT& rc, COLORREF fill, COLORREF edge);
void DrawOutlinedRoundRect(CDC* dc, const RECT& rc, int cornerWidth, int cornerHeight, COLORREF fill,
                           COLORREF edge);
// A filled rectangle without outline.
void DrawBar(CDC* dc, const RECT& rc, COLORREF fill);
