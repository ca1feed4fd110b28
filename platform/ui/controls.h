// The common controls the dialogs use: buttons (also owner-drawn), drop-down
// lists, the report list view, spin buttons with buddy edits, tooltips, and
// the file and colour dialogs.
#pragma once
#include "platform/ui/dialog.h"

enum : UINT { ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT { ODS_SELECTED = 1, ODS_DISABLED = 4, ODS_FOCUS = 0x10 };
enum : DWORD { BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_OWNERDRAW = 0xB };

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC; // the control's paint surface, valid during DrawItem
    RECT rcItem;
    std::uintptr_t itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

enum : UINT {
    DFC_SCROLL = 3,
    DFCS_SCROLLUP = 0,
    DFCS_SCROLLDOWN = 1,
    DFCS_INACTIVE = 0x100,
    DFCS_PUSHED = 0x200
};
// The classic frame controls; only the scroll-bar arrows are needed here.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

class CButton : public CWnd {
  public:
    // BS_OWNERDRAW turns the control into one that calls DrawItem to paint
    // itself and sends BN_CLICKED like a push button.
    void SetButtonStyle(DWORD style, BOOL redraw = TRUE);
    DWORD GetButtonStyle() const;
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
};

enum : int { CB_ERR = -1 };

class CComboBox : public CWnd {
  public:
    // Inserts at the sorted position when the control sorts (not case-sensitive).
    int AddString(const char16_t* text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // The first entry from after startAfter (-1: from the top, wrapping round)
    // that begins with prefix, not case-sensitive; selects it. CB_ERR if none.
    int SelectString(int startAfter, const char16_t* prefix);
    int FindString(int startAfter, const char16_t* prefix) const;
    void GetLBText(int index, CString& out) const;
    CString GetLBText(int index) const;
    void ResetContent();
    bool IsSorted() const;
};

enum : UINT { LVCFMT_LEFT = 0 };
enum : UINT { LVIS_FOCUSED = 1, LVIS_SELECTED = 2 };
enum : UINT { LVNI_ALL = 0, LVNI_FOCUSED = 1, LVNI_SELECTED = 2 };
enum : DWORD { LVS_EX_FULLROWSELECT = 0x20 };

class CListCtrl : public CWnd {
  public:
    int InsertColumn(int col, const char16_t* heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnWidth(int col) const;
    CString GetColumnHeading(int col) const;
    int GetColumnCount() const;
    int InsertItem(int index, const char16_t* text);
    BOOL SetItemText(int index, int col, const char16_t* text);
    CString GetItemText(int index, int col) const;
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetNextItem(int start, UINT flags) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD style);
};

class CSpinButtonCtrl : public CWnd {
  public:
    void SetRange32(int lower, int upper);
    void SetRange(int lower, int upper) { SetRange32(lower, upper); }
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int pos);
    int GetPos32() const;
    CWnd* GetBuddy() const;
};

// Tools are rectangles of one window, each with its text; the layer shows the
// text of the tool under the pointer.
class CToolTipCtrl : public CWnd {
  public:
    BOOL Create(CWnd* owner);
    BOOL AddTool(CWnd* window, const char16_t* text, const RECT* rect, UINT_PTR id);
    void RelayEvent(MSG* msg);
    int GetToolCount() const { return int(m_tools.size()); }
    CString GetToolText(int i) const { return m_tools.at(size_t(i)).text; }
    RECT GetToolRect(int i) const { return m_tools.at(size_t(i)).rect; }

  private:
    struct Tool {
        RECT rect;
        CString text;
    };
    CWnd* m_owner = nullptr;
    std::vector<Tool> m_tools;
    int m_current = -1;
};

enum : DWORD { OFN_HIDEREADONLY = 0x4, OFN_NOVALIDATE = 0x100, OFN_FILEMUSTEXIST = 0x1000 };

class CFileDialog {
  public:
    // filter: "description|patterns|description|patterns||".
    CFileDialog(BOOL open, const char16_t* defExt = nullptr, const char16_t* fileName = nullptr,
                DWORD flags = 0, const char16_t* filter = nullptr, CWnd* parent = nullptr, DWORD size = 0,
                BOOL vistaStyle = TRUE);
    INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    CString GetFilter() const { return m_filter; }
    // The filter as pairs of description and pattern list.
    std::vector<std::pair<CString, CString>> FilterPairs() const;
    // A folder picker (CFolderPickerDialog) chooses a folder, not a file.
    bool PicksFolder() const { return m_picksFolder; }
    CString GetInitialFolder() const { return m_initialFolder; }

  protected:
    bool m_picksFolder = false;
    CString m_initialFolder;

  private:
    BOOL m_open;
    CString m_filter;
    CWnd* m_parent;
    CString m_path;
};

// The platform's folder picker; file dialog hooks answer it as well.
class CFolderPickerDialog : public CFileDialog {
  public:
    explicit CFolderPickerDialog(const char16_t* folder = nullptr, DWORD flags = 0, CWnd* parent = nullptr,
                                 DWORD size = 0, BOOL nonFileSystemFolders = FALSE);
    CString GetFolderPath() const { return GetPathName(); }
};

enum : DWORD { CC_RGBINIT = 1, CC_FULLOPEN = 2, CC_ANYCOLOR = 0x100 };

class CColorDialog {
  public:
    CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_color; }

  private:
    COLORREF m_color;
    DWORD m_flags;
    CWnd* m_parent;
};
