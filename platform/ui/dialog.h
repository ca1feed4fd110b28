// Dialogs from templates in dialog units, their data exchange, and the
// property sheet with its pages (OK, Cancel and Help; pages made when shown).
#pragma once
#include "platform/ui/window.h"
#include <vector>

// One control of a dialog template, in dialog units.
struct LvxDialogItem {
    CString
        kind; // LTEXT, GROUPBOX, EDITTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, COMBOBOX, LISTVIEW, UPDOWN
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::vector<CString> flags; // TABSTOP, BORDER, AUTOHSCROLL, HIDDEN, DISABLED, SORT, ...
    CString text;
    bool Has(const char16_t* flag) const;
};

struct LvxDialogTemplate {
    CString caption;
    int cx = 0, cy = 0;
    CString fontName;
    int fontSize = 8;
    std::vector<LvxDialogItem> items;
};

// Parses the text form kept in the resources. Throws CInvalidArgException on
// a malformed line.
LvxDialogTemplate LvxParseDialogTemplate(const char* text, size_t size);
// Finds DIALOG resource id through the resource chain; false when missing.
bool LvxLoadDialogTemplate(UINT id, LvxDialogTemplate& out);

class CDialog;

class CDataExchange {
  public:
    CDataExchange(CDialog* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Puts the focus on the last prepared control (selecting an edit's text)
    // and abandons the exchange.
    [[noreturn]] void Fail();
};

// Thrown by CDataExchange::Fail once the user has been told.
struct CUserException {};

void DDX_Text(CDataExchange* dx, int id, CString& value);
// Refuses text that is not an integer with the platform's message.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// Attaches the object to the control the first time (loading or saving).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    BOOL UpdateData(BOOL save = TRUE);
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    BOOL OnCommand(WPARAM w, LPARAM l) override;
    UINT GetTemplateId() const { return m_templateId; }
    CWnd* GetParentWnd() const { return m_parent; }

    // The layer's side: builds the template's controls inside the window that
    // m_hWnd names, at the dialog-unit scale of the template font.
    bool CreateControls(const LvxDialogTemplate& t);
    // Template size in pixels at the template font.
    SIZE TemplatePixelSize(const LvxDialogTemplate& t) const;

  protected:
    UINT m_templateId;
    CWnd* m_parent;
    int m_modalResult = IDCANCEL;
};

enum : DWORD { PSP_HASHELP = 0x20 };
enum : DWORD { PSH_NOAPPLYNOW = 0x80, PSH_HASHELP = 0x200 };
enum : UINT { PSN_HELP = UINT(-205) };

struct PROPSHEETPAGE {
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    DWORD dwFlags = 0;
};
struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = 0;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
  public:
    explicit CPropertyPage(UINT templateId);
    PROPSHEETPAGE& GetPSP() { return m_psp; }
    PROPSHEETPAGE m_psp;
    // Leaving the page (another tab or OK): saves the controls; FALSE keeps
    // the page showing.
    virtual BOOL OnKillActive();
    virtual BOOL OnSetActive() { return TRUE; }
    // The sheet was accepted (runs for every page that was shown).
    void OnOK() override {}
    void OnCancel() override {}
    CPropertySheet* GetSheet() const { return m_sheet; }
    CString GetCaption() const;
    bool IsCreated() const { return m_hWnd != nullptr; }

  private:
    friend class CPropertySheet;
    CPropertySheet* m_sheet = nullptr;
};

class CPropertySheet : public CWnd {
  public:
    CPropertySheet(const char16_t* caption, CWnd* parent = nullptr, UINT startPage = 0);
    ~CPropertySheet() override;
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int i) const { return m_pages.at(size_t(i)); }
    int GetActiveIndex() const { return m_active; }
    CPropertyPage* GetActivePage() const { return m_active >= 0 ? m_pages[size_t(m_active)] : nullptr; }
    BOOL SetActivePage(int index);
    virtual INT_PTR DoModal();
    // The buttons' actions, also for tests that drive a sheet.
    void PressOK();
    void PressCancel();
    void PressHelp();
    PROPSHEETHEADER m_psh;

  private:
    friend struct LvxSheetAccess;
    bool CreatePage(int index);
    // Every page that was shown hears how the sheet ends (tell), then the
    // dialog ends with result.
    void End(void (CPropertyPage::*tell)(), int result);
    CString m_caption;
    CWnd* m_parent;
    UINT m_startPage;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    void* m_book = nullptr; // the toolkit's notebook
};

// A synchronous message box captioned "Lumivox", owned by the innermost
// dialog or sheet of the layer that is running modally (else by the active
// window). CWnd::MessageBox is owned by the window's own dialog.
int AfxMessageBox(const char16_t* text, UINT type = MB_OK);
