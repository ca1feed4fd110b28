// Drawing on layer windows with the platform's GDI calls, until the cairo CDC
// takes over: right and bottom edges exclusive, 1-pixel outlines drawn inside
// the rectangle, so that every caller's pixel arithmetic matches the platform.
#pragma once
#include "platform/core/afx.h"
#include <memory>

class wxDC;

enum : UINT { DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_SINGLELINE = 0x20, DT_END_ELLIPSIS = 0x8000 };
enum : UINT { DFC_SCROLL = 3, DFCS_SCROLLDOWN = 1, DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { RASTERCAPS = 38, RC_PALETTE = 0x100 };

class LvxUiDC {
public:
    explicit LvxUiDC(wxDC* dc) : m_dc(dc) {}
    virtual ~LvxUiDC();
    LvxUiDC(const LvxUiDC&) = delete;
    LvxUiDC& operator=(const LvxUiDC&) = delete;

    void FillSolidRect(const RECT& r, COLORREF c);
    void FillSolidRect(int x, int y, int w, int h, COLORREF c) { FillSolidRect(RECT{x, y, x + w, y + h}, c); }
    // A 1-pixel frame on the inside of r.
    void FrameRect(const RECT& r, COLORREF c);
    // Outline in pen, inside in brush, as Rectangle with a 1-pixel pen.
    void Rectangle(const RECT& r, COLORREF pen, COLORREF brush);
    // A 1-pixel horizontal or vertical line from (x1,y1) up to, not including, (x2,y2).
    void Line(int x1, int y1, int x2, int y2, COLORREF c);
    void DrawFocusRect(const RECT& r);
    BOOL DrawFrameControl(const RECT& r, UINT type, UINT state);
    void SelectFont(const LOGFONTW& font);
    SIZE GetTextExtent(const CString& text);
    int SetBkMode(int mode);
    COLORREF SetTextColor(COLORREF c);
    int DrawText(const CString& text, const RECT& r, UINT format);
    // Restricts drawing to r until ClearClip.
    void SetClip(const RECT& r);
    void ClearClip();
    int GetDeviceCaps(int index) const;
    void BitBlt(int x, int y, int w, int h, LvxUiDC& src, int sx, int sy);

    wxDC* Native() const { return m_dc; }

protected:
    wxDC* m_dc;
    COLORREF m_text = 0;
    int m_bkMode = OPAQUE;
};

// An off-screen picture of the given size, copied to a window in one transfer.
class LvxMemoryDC : public LvxUiDC {
public:
    LvxMemoryDC(int width, int height);
    ~LvxMemoryDC() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
