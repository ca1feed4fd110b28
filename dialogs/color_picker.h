// The colour picker: an owner-drawn button with a swatch and a drop-down
// arrow that opens the colour popup and passes its reports to the parent.
#pragma once
#include "dialogs/theme_binding.h"

// Private messages, always sent (never posted); the colour travels in wParam,
// the picker's control id in lParam on the way to the parent.
enum : UINT {
    COLORPICK_SELCHANGE = WM_USER + 1001,
    COLORPICK_DROPDOWN = WM_USER + 1002,
    COLORPICK_CLOSEUP = WM_USER + 1003,
    COLORPICK_SELENDOK = WM_USER + 1004,
    COLORPICK_SELENDCANCEL = WM_USER + 1005,
};

class CColorPicker : public CButton {
  public:
    CColorPicker();
    ~CColorPicker() override;

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }

    COLORREF m_color;
    BOOL m_popupOpen = FALSE;
    RECT m_arrowRect{};
    CString m_customText = u"More Colors...";
    CThemeBinding m_themeBinding;

  protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;

  private:
    void SizeToContent();
    void OnClicked();
    void ToParent(UINT msg, COLORREF color);
};

// The dialog data exchange for one picker already attached to control id.
void ExchangePickerColor(CDataExchange* dx, int id, COLORREF& value);
