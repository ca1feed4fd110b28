// The colour picker button.
#include "dialogs/color_picker.h"
#include "dialogs/color_popup.h"
#include <algorithm>

// Draws a button showing the current colour and turns a click into a colour popup. The popup sends
// its messages to this button, whose WindowProc updates the stored colour and forwards them to the
// parent window. m_popupOpen spans the time from the click to the popup's end message and keeps
// the arrow drawn pressed. SizeToContent must have run before drawing, because it sets the arrow
// rectangle.
CColorPicker::CColorPicker() : m_color(GetSysColor(COLOR_BTNFACE)) {}
CColorPicker::~CColorPicker() = default;

void CColorPicker::SetColor(COLORREF color) {
    m_color = color;
    if (m_hWnd)
        RedrawRect(nullptr);
}

void CColorPicker::PreSubclassWindow() {
    SetButtonStyle(BS_OWNERDRAW);
    SizeToContent();
}

// Fixes the height from system metrics and widens the button if needed. With edges of 2 and thumbs
// of 17, arrow is 17 and the height 21; a width of 100 stays and the arrow rectangle becomes 81,
// 2, 98, 19.
void CColorPicker::SizeToContent() {
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    const int arrow =
        std::max({5 * edgeX, GetSystemMetrics(SM_CXHTHUMB), 5 * edgeY, GetSystemMetrics(SM_CYVTHUMB)});
    RECT r;
    GetWindowRect(&r);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    const int width = std::max<int>(r.right - r.left, 2 * (arrow + edgeX));
    const int height = arrow + 2 * edgeY;
    MoveWindow(r.left, r.top, width, height, TRUE);
    m_arrowRect = RECT{width - arrow - edgeX, edgeY, width - edgeX, height - edgeY};
}

void CColorPicker::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc)
        return;
    const RECT item = dis->rcItem;
    const bool selected = (dis->itemState & ODS_SELECTED) || m_popupOpen;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;

    if (m_themeBinding.IsAppThemed()) {
        if (m_themeBinding.OpenThemeData(nullptr, u"COMBOBOX")) {
            dc->IntersectClipRect(&m_arrowRect);
            m_themeBinding.DrawThemeBackground(dis->hDC, 1, selected ? 3 : 1, &m_arrowRect, &m_arrowRect);
            dc->SelectClipRgn(nullptr);
        }
    } else {
        RECT arrow = m_arrowRect;
        DrawFrameControl(dis->hDC, &arrow, DFC_SCROLL,
                         DFCS_SCROLLDOWN | (selected ? UINT(DFCS_PUSHED) : 0u) |
                             (disabled ? UINT(DFCS_INACTIVE) : 0u));
    }

    CBrush frame(GetSysColor(COLOR_BTNSHADOW));
    dc->FrameRect(&item, &frame);

    // With that 100 by 21 button the swatch is 3, 3, 80, 19, ending one pixel before the arrow. A
    // disabled button shows the face colour, while m_color keeps its value.
    RECT swatch{item.left + 3, item.top + 3, item.right - 3, item.bottom - 3};
    swatch.right -= m_arrowRect.right - m_arrowRect.left;
    swatch.bottom += 1;
    CBrush fill(disabled ? GetSysColor(COLOR_BTNFACE) : m_color);
    dc->FillRect(&swatch, &fill);

    if (dis->itemState & ODS_FOCUS) {
        RECT focus{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1};
        dc->DrawFocusRect(&focus);
    }
}

BOOL CColorPicker::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        OnClicked();
        return TRUE; // the click is not passed on to the parent
    }
    return CButton::OnChildNotify(msg, w, l, result);
}

void CColorPicker::OnClicked() {
    m_popupOpen = TRUE;
    RedrawRect(nullptr);
    RECT r;
    GetWindowRect(&r);
    // The popup deletes itself when its window is destroyed, so no pointer is kept here. It opens
    // at the button's lower left corner, in screen coordinates.
    new CColorPopup(POINT{r.left, r.bottom}, m_color, this, m_customText);
    ToParent(COLORPICK_DROPDOWN, m_color);
}

void CColorPicker::ToParent(UINT msg, COLORREF color) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(msg, WPARAM(color), LPARAM(GetDlgCtrlID()));
}

LRESULT CColorPicker::WindowProc(UINT msg, WPARAM w, LPARAM l) {
    const COLORREF color = COLORREF(w);
    switch (msg) {
    case WM_CREATE:
        SizeToContent();
        return 0;
    // A change while the popup is open is just a preview: it is passed on, but m_color stays as it
    // was.
    case COLORPICK_SELCHANGE:
        ToParent(COLORPICK_SELCHANGE, color);
        return TRUE;
    case COLORPICK_SELENDOK:
    case COLORPICK_SELENDCANCEL:
        // Cleared before SetColor, so that its redraw already shows the button released. The
        // parent hears of the close-up first and of the result second.
        m_popupOpen = FALSE;
        SetColor(color);
        ToParent(COLORPICK_CLOSEUP, color);
        ToParent(msg, color);
        // A handler of the parent may have set another colour meanwhile.
        if (msg == COLORPICK_SELENDOK && m_color != color)
            ToParent(COLORPICK_SELCHANGE, color);
        return TRUE;
    default:
        return CButton::WindowProc(msg, w, l);
    }
}

void ExchangePickerColor(CDataExchange* dx, int id, COLORREF& value) {
    // The control must already be attached to a CColorPicker; otherwise the cast gives null and
    // value is left untouched.
    auto* picker = dynamic_cast<CColorPicker*>(CWnd::FromHandlePermanent(dx->PrepareCtrl(id)));
    if (!picker)
        return;
    if (dx->m_bSaveAndValidate)
        value = picker->GetColor();
    else
        picker->SetColor(value);
}
