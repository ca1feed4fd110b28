// The colour popup window. Its layout numbers, highlight rules, keys and
// the order of its messages are what users of the picker rely on.
#include "dialogs/color_popup.h"
#include "dialogs/color_picker.h"
#include "platform/gdi/surfaces.h"

namespace {
// Shows a grid of colours with a text entry below it that opens the full colour dialog. The
// constructor measures, creates and places the window; from then on mouse and keys move
// m_hotIndex, and ChangeHot reports each move to the picker as a preview. EndSelection settles the
// colour, sends the end message and destroys the window, which also deletes the object. Cell and
// entry rectangles are in client coordinates, m_windowRect in screen coordinates.
constexpr COLORREF kHighlightBack = RGB(0xFC, 0xF1, 0xC2);
constexpr COLORREF kHighlightLine = RGB(0xF2, 0x95, 0x36);
// Both markers are negative, so an index of 0 or more means a grid cell.
constexpr int kCustom = -2;
constexpr int kNone = -1;

// The right and bottom edges are excluded, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
} // namespace

// Scales the cell size and margin, treating anything below 1.1 as 1. At 144 dpi with an edge of 2,
// the box is 27 and the margin 3. The last step keeps room for a swatch: at 96 dpi an edge of 6
// would leave 18 - 12 - 2 = 4, below 5, so the box grows to 19.
void CColorPopup::ComputeMetrics(int dpi, int edge, int& boxSize, int& margin) {
    double scale = dpi / 96.0;
    if (scale < 1.1)
        scale = 1.0;
    auto scaled = [&](int v) { return dpi == 96 ? v : int(v * scale + 0.5); };
    boxSize = scaled(18);
    margin = scaled(edge);
    if (boxSize - 2 * margin - scaled(2) < scaled(5))
        boxSize = 2 * margin + scaled(2) + scaled(5);
}

// Follows the same rounding as ComputeMetrics; change both together, or the entry's height no
// longer matches the cells.
int CColorPopup::Scaled(int v) const {
    double scale = m_dpi / 96.0;
    if (scale < 1.1)
        scale = 1.0;
    return m_dpi == 96 ? v : int(v * scale + 0.5);
}

// The first match wins if a colour is listed twice; a colour outside the table counts as the
// custom entry.
int CColorPopup::ChosenIndexOf(COLORREF color) {
    for (int i = 0; i < kLvxColorCount; ++i)
        if (kLvxColors[i].color == color)
            return i;
    return kCustom;
}

CColorPopup::CColorPopup(POINT where, COLORREF color, CColorPicker* picker, const CString& customText)
    : m_initialColor(color), m_color(color), m_customText(customText), m_picker(picker) {
    // Resolution, cell size, margin and font must be set before Create, because Layout computes
    // from them.
    m_dpi = LvxScreenDpi();
    ComputeMetrics(m_dpi, GetSystemMetrics(SM_CXEDGE), m_boxSize, m_margin);
    m_hotIndex = kNone;
    m_font = LvxMessageFont();
    // No palette device here: the swatches are filled with their colours.
    Create(where);
}

CColorPopup::~CColorPopup() = default;

// The object must therefore come from new, and no member may be touched once DestroyWindow has
// run.
void CColorPopup::PostNcDestroy() {
    delete this;
}

// Takes the picker's height first, since Layout needs it to place the popup above the button. The
// 100 by 100 size is provisional and Layout replaces it.
void CColorPopup::Create(POINT where) {
    if (m_picker && m_picker->m_hWnd) {
        RECT pr;
        m_picker->GetWindowRect(&pr);
        m_pickerHeight = pr.bottom - pr.top;
    }
    if (!CreatePopup(m_picker, RECT{where.x, where.y, where.x + 100, where.y + 100},
                     GetSysColor(COLOR_WINDOW)))
        return; // the picker stays drawn pressed; no end message follows
    Layout();
    if (m_toolTip.Create(this))
        for (int i = 0; i < m_colorCount; ++i) {
            // Needs the column count set by Layout. In MFC a tool with a rectangle must have a
            // non-zero id, hence i + 1.
            RECT cell = CellRect(i);
            m_toolTip.AddTool(this, kLvxColors[i].name, &cell, UINT_PTR(i + 1));
        }
    m_chosenIndex = ChosenIndexOf(m_initialColor);
    // With the capture, a button release outside the window still arrives here and can cancel the
    // selection.
    SetCapture();
}

// With 14 columns, a box of 18 and a margin of 2, index 15 is column 1 of row 1: 20, 20, 38, 38.
RECT CColorPopup::CellRect(int index) const {
    const int x = (index % m_columns) * m_boxSize + m_margin;
    const int y = (index / m_columns) * m_boxSize + m_margin;
    return RECT{x, y, x + m_boxSize, y + m_boxSize};
}

// Sizes the window from the grid and the measured text, then moves it onto the screen. If no
// measuring surface is available, the text counts as 0 by 0 and the entry keeps just its padding.
void CColorPopup::Layout() {
    SIZE text{0, 0};
    if (HDC measure = LvxCreateImageDC(1, 1, m_dpi)) {
        CFont font;
        font.CreateFontIndirect(&m_font);
        CDC* dc = CDC::FromHandle(measure);
        CFont* old = dc->SelectObject(&font);
        text = dc->GetTextExtent(m_customText);
        dc->SelectObject(old);
        LvxDeleteDC(measure);
    }
    const int textWidth = text.cx + 2 * m_margin;
    const int entryHeight = text.cy + 4 * m_margin + Scaled(2);

    m_columns = 14;
    // Rounds up, so a partly filled last row counts: 40 colours give 53 / 14 = 3 rows.
    m_rows = (m_colorCount + m_columns - 1) / m_columns;

    RECT now;
    GetWindowRect(&now);
    const int x = now.left, y = now.top;
    m_windowRect =
        RECT{x, y, x + m_columns * m_boxSize + 2 * m_margin, y + m_rows * m_boxSize + 2 * m_margin};
    if (textWidth > m_windowRect.right - m_windowRect.left)
        m_windowRect.right = m_windowRect.left + textWidth;
    const int w = m_windowRect.right - m_windowRect.left, h = m_windowRect.bottom - m_windowRect.top;
    m_customRect = RECT{m_margin, h, w - m_margin, h + m_margin + entryHeight};
    m_windowRect.bottom += 3 * m_margin + entryHeight;

    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    auto shift = [this](int dx, int dy) {
        m_windowRect.left += dx;
        m_windowRect.right += dx;
        m_windowRect.top += dy;
        m_windowRect.bottom += dy;
    };
    // The left edge is corrected after the right one, so a popup wider than the screen ends up
    // flush with the left side.
    if (m_windowRect.right > screenW)
        shift(screenW - m_windowRect.right, 0);
    if (m_windowRect.left < 0)
        shift(-m_windowRect.left, 0);
    // Moves up by its own height plus the picker's. On a screen 1000 high, a popup 90 high opened
    // at 980 under a button 21 high goes to 869, and its bottom meets the button's top at 959.
    if (m_windowRect.bottom > screenH)
        shift(0, -((m_windowRect.bottom - m_windowRect.top) + m_pickerHeight));
    MoveWindow(&m_windowRect, TRUE);
}

namespace {
void Fill(CDC& dc, const RECT& r, COLORREF c) {
    CBrush b(c);
    dc.FillRect(&r, &b);
}
void Frame(CDC& dc, const RECT& r, COLORREF c) {
    CBrush b(c);
    dc.FrameRect(&r, &b);
}
void HorizontalLine(CDC& dc, int x, int y, int length, COLORREF c) {
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(x, y);
    dc.LineTo(x + length, y);
    dc.SelectObject(old);
}
} // namespace

void CColorPopup::Paint(HDC target) {
    RECT client;
    GetClientRect(&client);
    // One off-screen picture copied in one transfer: no flicker.
    HDC image = LvxCreateImageDC(client.right, client.bottom, m_dpi);
    if (!image)
        return;
    CDC& mem = *CDC::FromHandle(image);
    Fill(mem, client, GetSysColor(COLOR_WINDOW));
    for (int i = 0; i < m_colorCount; ++i)
        DrawCell(mem, i);
    DrawCustom(mem);
    Frame(mem, client, GetSysColor(COLOR_BTNSHADOW));
    BitBlt(target, 0, 0, client.right, client.bottom, image, 0, 0, SRCCOPY);
    LvxDeleteDC(image);
}

void CColorPopup::DrawCell(CDC& dc, int index) {
    const RECT cell = CellRect(index);
    const bool lit = IsHighlighted(index);
    Fill(dc, cell, lit ? kHighlightBack : GetSysColor(COLOR_WINDOW));
    if (lit)
        Frame(dc, cell, kHighlightLine);
    // No palette device here: the swatch takes its colour directly.
    const int inset = m_margin + 1;
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CBrush brush(kLvxColors[index].color);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(cell.left + inset, cell.top + inset, cell.right - inset, cell.bottom - inset);
    // Brush and pen are deselected before their destructors run, as GDI requires of objects about
    // to be deleted.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CColorPopup::DrawCustom(CDC& dc) {
    const RECT r = m_customRect;
    const RECT area{r.left, r.top + 2 * m_margin, r.right, r.bottom};
    Fill(dc, area, GetSysColor(COLOR_WINDOW));
    const int x = r.left + 2 * m_margin, length = (r.right - r.left) - 4 * m_margin;
    HorizontalLine(dc, x, r.top, length, GetSysColor(COLOR_BTNSHADOW));
    HorizontalLine(dc, x, r.top + 1, length, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    const bool lit = IsHighlighted(kCustom);
    Fill(dc, inner, lit ? kHighlightBack : GetSysColor(COLOR_WINDOW));
    if (lit)
        Frame(dc, inner, kHighlightLine);
    CFont font;
    font.CreateFontIndirect(&m_font);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(m_customText, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
}

void CColorPopup::RedrawCell(int index) {
    // Without this return, CellRect would compute a rectangle outside the grid from -1.
    if (index == kNone)
        return;
    const RECT r = index == kCustom ? m_customRect : CellRect(index);
    RedrawRect(&r);
}

void CColorPopup::ChangeHot(int index) {
    if (m_hotIndex >= 0 || m_hotIndex == kCustom) {
        const int old = m_hotIndex;
        // Cleared before the redraw, so the old entry is no longer the hot one when it is painted.
        m_hotIndex = kNone;
        RedrawCell(old);
    }
    m_hotIndex = index;
    RedrawCell(index);
    // The custom entry has no colour of its own yet, so moving onto it previews the initial colour
    // again.
    COLORREF report = m_initialColor;
    if (index >= 0) {
        m_color = kLvxColors[index].color;
        report = m_color;
    }
    if (m_picker)
        m_picker->SendMessage(COLORPICK_SELCHANGE, WPARAM(report), 0);
}

void CColorPopup::OnMouseMove(int x, int y) {
    // The offset point is tested against the custom entry as well; the
    // entry's hot area therefore sits one margin below and right of it.
    const int px = x - m_margin, py = y - m_margin;
    int target;
    if (Inside(m_customRect, px, py)) {
        target = kCustom;
    } else {
        // With a box of 18 and a margin of 2, the point 40, 25 gives column 2 and row 1, index 16.
        // A point that yields no cell keeps the current hot entry.
        const int row = py / m_boxSize, col = px / m_boxSize;
        if (row < 0 || row >= m_rows || col < 0 || col >= m_columns || row * m_columns + col >= m_colorCount)
            return;
        target = row * m_columns + col;
    }
    if (target != m_hotIndex)
        ChangeHot(target);
}

// Steps off the grid lead to the custom entry, and from there down or right goes to the first
// cell, up or left to the last. With nothing hot, row and column are -1, so any arrow key lands on
// the custom entry. Right wraps to the next row: 27 goes to 28.
void CColorPopup::OnKeyDown(UINT key) {
    const int r = m_hotIndex >= 0 ? m_hotIndex / m_columns : -1;
    const int c = m_hotIndex >= 0 ? m_hotIndex % m_columns : -1;
    const bool custom = m_hotIndex == kCustom;
    auto cell = [this](int row, int col) {
        return row >= 0 && row < m_rows && col >= 0 && col < m_columns && row * m_columns + col < m_colorCount
                   ? row * m_columns + col
                   : kCustom;
    };
    const int last = m_colorCount - 1;
    switch (key) {
    case VK_DOWN:
        ChangeHot(custom ? 0 : cell(r + 1, c));
        return;
    case VK_UP:
        ChangeHot(custom ? last : (r > 0 ? cell(r - 1, c) : kCustom));
        return;
    case VK_RIGHT:
        ChangeHot(custom ? 0 : (c < m_columns - 1 ? cell(r, c + 1) : cell(r + 1, 0)));
        return;
    case VK_LEFT:
        ChangeHot(custom ? last : (c > 0 ? cell(r, c - 1) : (r > 0 ? cell(r - 1, m_columns - 1) : kCustom)));
        return;
    case VK_RETURN:
    case VK_SPACE:
        EndSelection(true);
        return;
    case VK_ESCAPE:
        EndSelection(false);
        return;
    default:
        return;
    }
}

// Accepting with nothing hot returns the initial colour, which m_color still holds. Cancelling the
// colour dialog cancels the whole selection.
void CColorPopup::EndSelection(bool accept) {
    ReleaseCapture();
    if (accept && m_hotIndex == kCustom) {
        m_dialogOpen = TRUE;
        CColorDialog dlg(m_initialColor, CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT, this);
        if (dlg.DoModal() == IDOK)
            m_color = dlg.GetColor();
        else
            accept = false;
        m_dialogOpen = FALSE;
    }
    // Needed because ChangeHot has overwritten m_color with each cell passed over.
    if (!accept)
        m_color = m_initialColor;
    if (m_picker)
        m_picker->SendMessage(accept ? COLORPICK_SELENDOK : COLORPICK_SELENDCANCEL, WPARAM(m_color), 0);
    // Losing activation while the dialog runs calls this method again; the flag keeps that inner
    // call from deleting the object under the running DoModal.
    if (!m_dialogOpen)
        DestroyWindow(); // deletes this object
}

BOOL CColorPopup::PreTranslateMessage(MSG* msg) {
    m_toolTip.RelayEvent(msg);
    // Takes the capture back if it was lost, since clicks outside the popup would otherwise go
    // elsewhere.
    if (GetCapture() != this)
        SetCapture();
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CColorPopup::WindowProc(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_PAINT:
        if (w)
            Paint(reinterpret_cast<HDC>(w));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
    case WM_LBUTTONUP: {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // m_windowRect is in screen coordinates, so the point is converted first. A release inside
        // accepts, one outside cancels; the object may be gone afterwards, so the case returns at
        // once.
        ClientToScreen(&p);
        EndSelection(Inside(m_windowRect, p.x, p.y));
        return 0;
    }
    case WM_KEYDOWN:
        OnKeyDown(UINT(w));
        return 0;
    case WM_KILLFOCUS:
        ReleaseCapture();
        return 0;
    case WM_ACTIVATEAPP:
        // A zero wParam means the application is being deactivated, which cancels the selection.
        if (!w)
            EndSelection(false);
        return 0;
    case WM_QUERYNEWPALETTE:
        Invalidate(TRUE);
        return 0;
    case WM_PALETTECHANGED:
        // Skips the notice this window caused itself, which needs no repaint.
        if (HWND(w) != m_hWnd)
            Invalidate(TRUE);
        return 0;
    default:
        return CWnd::WindowProc(msg, w, l);
    }
}
