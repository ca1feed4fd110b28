// The colour popup: 140 named colours in 14 columns and 10 rows, and a
// "More Colors..." entry that opens the system colour dialog. It reports the
// hot cell and the outcome to its picker, then deletes itself.
#pragma once
#include "dialogs/color_table.h"
#include "platform/ui/afxwin.h"

class CColorPicker;

class CColorPopup : public CWnd {
  public:
    // Creates and shows the popup below the point (screen coordinates).
    CColorPopup(POINT where, COLORREF color, CColorPicker* picker, const CString& customText);
    ~CColorPopup() override;

    // The cell side and margin for a screen resolution and edge width.
    static void ComputeMetrics(int dpi, int edge, int& boxSize, int& margin);
    // The cell of a colour: the first entry equal in all 32 bits, else -2.
    static int ChosenIndexOf(COLORREF color);
    RECT CellRect(int index) const;

    int m_colorCount = kLvxColorCount;
    int m_columns = 14;
    int m_rows = 10;
    int m_boxSize = 18;
    int m_margin = 2;
    int m_dpi = 96;
    int m_hotIndex = -1;
    int m_chosenIndex = -2;
    COLORREF m_initialColor;
    COLORREF m_color;
    CString m_customText;
    RECT m_customRect{};
    RECT m_windowRect{};
    LOGFONTW m_font{};
    CToolTipCtrl m_toolTip;
    CColorPicker* m_picker;
    BOOL m_dialogOpen = FALSE;

  protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
    void PostNcDestroy() override;

  private:
    int Scaled(int v) const;
    void Create(POINT where);
    void Layout();
    void ChangeHot(int index);
    void RedrawCell(int index);
    void Paint(HDC target);
    void DrawCell(CDC& dc, int index);
    void DrawCustom(CDC& dc);
    bool IsHighlighted(int index) const { return index == m_hotIndex || index == m_chosenIndex; }
    void OnMouseMove(int x, int y);
    void OnKeyDown(UINT key);
    void EndSelection(bool accept);
    int m_pickerHeight = 0;
};
