// The common controls over their toolkit counterparts: buttons, drop-down
// lists (sorted without regard to case, as the platform sorts), the report
// list view, spin buttons, tooltips, and the file and colour dialogs.
#include "platform/ui/internal.h"
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/popupwin.h>

using namespace lvxui;

namespace lvxui {
// While one of these hooks is set, the matching DoModal or AfxMessageBox asks it and returns
// before it even starts the toolkit. An empty function means that the real dialog is shown.
std::function<std::optional<CString>(const CFileDialog&)> g_fileHook;
std::function<std::optional<COLORREF>(COLORREF, DWORD)> g_colorHook;
std::function<int(const CString&, UINT)> g_messageHook;
} // namespace lvxui

// A new hook replaces the one before it, and passing an empty function brings the real dialog
// back.
void LvxSetFileDialogHook(std::function<std::optional<CString>(const CFileDialog&)> hook) {
    g_fileHook = std::move(hook);
}
void LvxSetColorDialogHook(std::function<std::optional<COLORREF>(COLORREF, DWORD)> hook) {
    g_colorHook = std::move(hook);
}
void LvxSetMessageBoxHook(std::function<int(const CString&, UINT)> hook) {
    g_messageHook = std::move(hook);
}

// Buttons -----------------------------------------------------------------------

void CButton::SetButtonStyle(DWORD style, BOOL) {
    // Only the change to owner-draw is carried out. The type sits in the low four bits, so 0x1000B
    // counts as BS_OWNERDRAW (0xB), while any other type leaves the control as it is.
    if (!m_hWnd || (style & 0xF) != BS_OWNERDRAW)
        return;
    wxWindow* old = Wx(m_hWnd);
    // The object lets go of the old window before the replacement is made and is then bound to the
    // new one. After MakeOwnerDrawButton, old is not used again.
    Unbind(old);
    wxWindow* w = MakeOwnerDrawButton(old);
    Bind(w, this);
}

DWORD CButton::GetButtonStyle() const {
    if (!m_hWnd)
        return 0;
    if (IsOwnerDraw(Wx(m_hWnd)))
        return BS_OWNERDRAW;
    auto* tlw = wxDynamicCast(wxGetTopLevelParent(Wx(m_hWnd)), wxTopLevelWindow);
    // Being the default button is not stored in the button. It is read from the top-level window's
    // default item, so making another button the default changes this answer too.
    return tlw && tlw->GetDefaultItem() == Wx(m_hWnd) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

// Drop-down lists -----------------------------------------------------------------

namespace {
wxChoice* Choice(HWND h) {
    // The cast gives null for a window of another kind, so the methods below treat a wrong handle
    // like a missing one and return their failure value.
    return h ? dynamic_cast<wxChoice*>(Wx(h)) : nullptr;
}
bool StartsWithNoCase(const CString& text, const CString& prefix) {
    // An empty prefix matches any text, so a search for it stops at the first entry it tries.
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}
} // namespace

bool CComboBox::IsSorted() const {
    wxChoice* c = Choice(m_hWnd);
    // The sort flag lives in the window's name, which CDialog::CreateControls sets from the
    // template's SORT style. Renaming the window would end the sorting.
    return c && c->GetName() == "lvx-sorted";
}

int CComboBox::AddString(const char16_t* text) {
    wxChoice* c = Choice(m_hWnd);
    if (!c)
        return CB_ERR;
    CString s(text);
    unsigned at = c->GetCount();
    if (IsSorted()) {
        // Binary search for the first entry that sorts after the new text. With "alto", "Bass",
        // "cello" and a new "Bass", mid 1 is equal and gives lo = 2, then mid 2 is greater and
        // gives hi = 2, so it goes in at 2, behind its equal.
        unsigned lo = 0, hi = c->GetCount();
        while (lo < hi) {
            unsigned mid = (lo + hi) / 2;
            CString m = FromWx(c->GetString(mid));
            int cmp = m.CompareNoCase(s);
            // Entries that differ only in case are ordered by the exact comparison, so their order
            // does not depend on which was added first.
            if (cmp == 0)
                cmp = m.Compare(s);
            if (cmp <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
    }
    // A sorted insert moves the entries behind it down by one, so an index the caller kept from
    // before may now name another entry.
    return c->Insert(ToWx(s), at);
}

int CComboBox::GetCount() const {
    return Choice(m_hWnd) ? int(Choice(m_hWnd)->GetCount()) : 0;
}
int CComboBox::GetCurSel() const {
    return Choice(m_hWnd) ? Choice(m_hWnd)->GetSelection() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    wxChoice* c = Choice(m_hWnd);
    if (!c)
        return CB_ERR;
    // Any index out of range clears the selection. The result is then CB_ERR, even when the caller
    // passed -1 just to clear it.
    if (index < 0 || index >= int(c->GetCount())) {
        c->SetSelection(wxNOT_FOUND);
        return CB_ERR;
    }
    c->SetSelection(index);
    return index;
}

int CComboBox::FindString(int startAfter, const char16_t* prefix) const {
    const int n = GetCount();
    if (n == 0)
        return CB_ERR;
    CString p(prefix);
    // The search starts behind startAfter and wraps, so startAfter itself is tried last. With 4
    // entries and startAfter 2 the order is 3, 0, 1, 2; startAfter 3 gives first = 4, which the
    // remainder below turns into 0.
    int first = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (StartsWithNoCase(GetLBText(i), p))
            return i;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int startAfter, const char16_t* prefix) {
    int i = FindString(startAfter, prefix);
    // Without this check a failed search would pass -1 to SetCurSel and clear the current
    // selection.
    if (i != CB_ERR)
        SetCurSel(i);
    return i;
}

void CComboBox::GetLBText(int index, CString& out) const {
    out = GetLBText(index);
}
CString CComboBox::GetLBText(int index) const {
    wxChoice* c = Choice(m_hWnd);
    // A bad index gives an empty string, which the caller cannot tell from an entry with no text.
    return c && index >= 0 && index < int(c->GetCount()) ? FromWx(c->GetString(unsigned(index))) : CString();
}
void CComboBox::ResetContent() {
    if (wxChoice* c = Choice(m_hWnd))
        c->Clear();
}

// List view --------------------------------------------------------------------

namespace {
wxListCtrl* List(HWND h) {
    return h ? dynamic_cast<wxListCtrl*>(Wx(h)) : nullptr;
}
} // namespace

int CListCtrl::InsertColumn(int col, const char16_t* heading, int, int width) {
    wxListCtrl* l = List(m_hWnd);
    // LVCFMT_LEFT is the one format declared, so columns are left-aligned without a look at the
    // argument.
    return l ? int(l->InsertColumn(col, ToWx(CString(heading)), wxLIST_FORMAT_LEFT, width)) : -1;
}
int CListCtrl::GetColumnWidth(int col) const {
    return List(m_hWnd) ? List(m_hWnd)->GetColumnWidth(col) : 0;
}
int CListCtrl::GetColumnCount() const {
    return List(m_hWnd) ? List(m_hWnd)->GetColumnCount() : 0;
}
CString CListCtrl::GetColumnHeading(int col) const {
    wxListItem item;
    // The mask tells the toolkit which fields to fill in; without it the heading's text would not
    // be fetched.
    item.SetMask(wxLIST_MASK_TEXT);
    if (!List(m_hWnd) || !List(m_hWnd)->GetColumn(col, item))
        return CString();
    return FromWx(item.GetText());
}
int CListCtrl::InsertItem(int index, const char16_t* text) {
    wxListCtrl* l = List(m_hWnd);
    return l ? int(l->InsertItem(index, ToWx(CString(text)))) : -1;
}
BOOL CListCtrl::SetItemText(int index, int col, const char16_t* text) {
    wxListCtrl* l = List(m_hWnd);
    // The row must exist already: InsertItem makes it with the text of its first column, and this
    // call then fills the others.
    if (!l || index < 0 || index >= l->GetItemCount())
        return FALSE;
    l->SetItem(index, col, ToWx(CString(text)));
    return TRUE;
}
CString CListCtrl::GetItemText(int index, int col) const {
    wxListCtrl* l = List(m_hWnd);
    if (!l || index < 0 || index >= l->GetItemCount())
        return CString();
    return FromWx(l->GetItemText(index, col));
}
BOOL CListCtrl::DeleteItem(int index) {
    wxListCtrl* l = List(m_hWnd);
    return l && index >= 0 && index < l->GetItemCount() && l->DeleteItem(index);
}
BOOL CListCtrl::DeleteAllItems() {
    return List(m_hWnd) && List(m_hWnd)->DeleteAllItems();
}
int CListCtrl::GetItemCount() const {
    return List(m_hWnd) ? List(m_hWnd)->GetItemCount() : 0;
}
int CListCtrl::GetNextItem(int start, UINT flags) const {
    wxListCtrl* l = List(m_hWnd);
    if (!l)
        return -1;
    // With no flag the state stays 0 and any row matches. Callers start with -1 and pass each
    // result back in to get the next row, until -1 comes back.
    long state = 0;
    if (flags & LVNI_SELECTED)
        state |= wxLIST_STATE_SELECTED;
    if (flags & LVNI_FOCUSED)
        state |= wxLIST_STATE_FOCUSED;
    return int(l->GetNextItem(start, wxLIST_NEXT_ALL, state));
}
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    wxListCtrl* l = List(m_hWnd);
    if (!l)
        return FALSE;
    // The mask picks which states change and state gives their new values: state 0 with mask
    // LVIS_SELECTED deselects the row and leaves its focus alone. The bits are translated one by
    // one because the toolkit has its own values for them.
    long s = 0, m = 0;
    if (mask & LVIS_SELECTED)
        m |= wxLIST_STATE_SELECTED;
    if (mask & LVIS_FOCUSED)
        m |= wxLIST_STATE_FOCUSED;
    if (state & LVIS_SELECTED)
        s |= wxLIST_STATE_SELECTED;
    if (state & LVIS_FOCUSED)
        s |= wxLIST_STATE_FOCUSED;
    // A negative index means every row. The result is TRUE even if the list is empty.
    if (index < 0) {
        for (long i = 0; i < l->GetItemCount(); ++i)
            l->SetItemState(i, s, m);
        return TRUE;
    }
    return l->SetItemState(index, s, m);
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
    wxListCtrl* l = List(m_hWnd);
    if (!l)
        return 0;
    long s = l->GetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    UINT out = ((s & wxLIST_STATE_SELECTED) ? UINT(LVIS_SELECTED) : 0u) |
               ((s & wxLIST_STATE_FOCUSED) ? UINT(LVIS_FOCUSED) : 0u);
    return out & mask;
}
// A report view of the toolkit always selects whole rows; the flag is kept so
// that callers read back what they set.
DWORD CListCtrl::GetExtendedStyle() const {
    return m_hWnd && Wx(m_hWnd)->GetName() == "lvx-fullrow" ? DWORD(LVS_EX_FULLROWSELECT) : 0u;
}
DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    DWORD old = GetExtendedStyle();
    // The window's name carries the one style bit that is kept; other bits in style are dropped
    // and do not read back.
    if (m_hWnd)
        Wx(m_hWnd)->SetName((style & LVS_EX_FULLROWSELECT) ? "lvx-fullrow" : "lvx-list");
    return old;
}

// Spin buttons -------------------------------------------------------------------

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    if (m_hWnd)
        SpinSetRange(Wx(m_hWnd), lower, upper);
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    if (m_hWnd)
        SpinGetRange(Wx(m_hWnd), lower, upper);
}
int CSpinButtonCtrl::SetPos32(int pos) {
    // The old position has to be read before the new one is set, since the caller gets it back.
    int old = GetPos32();
    if (m_hWnd)
        SpinSetPos(Wx(m_hWnd), pos);
    return old;
}
int CSpinButtonCtrl::GetPos32() const {
    return m_hWnd ? SpinGetPos(Wx(m_hWnd)) : 0;
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
    return m_hWnd ? FromHandle(Hwnd(SpinBuddy(Wx(m_hWnd)))) : nullptr;
}

// Tooltips -----------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* owner) {
    if (!owner || !owner->m_hWnd)
        return FALSE;
    // No window is made for the tooltip itself; the text is shown through the owner's own toolkit
    // tooltip. The owner is kept as a plain pointer and must outlive its use here. A second call
    // drops the earlier tools.
    m_owner = owner;
    m_tools.clear();
    m_current = -1;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd*, const char16_t* text, const RECT* rect, UINT_PTR) {
    if (!m_owner || !rect)
        return FALSE;
    // The rectangle is copied, so the caller's may go away. It must be in the same coordinates as
    // the mouse messages given to RelayEvent.
    m_tools.push_back(Tool{*rect, CString(text)});
    return TRUE;
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
    if (!m_owner || !m_owner->m_hWnd || msg->message != WM_MOUSEMOVE)
        return;
    const int x = GET_X_LPARAM(msg->lParam), y = GET_Y_LPARAM(msg->lParam);
    int hit = -1;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const RECT& r = m_tools[i].rect;
        // The right and bottom edges are outside, so of two tools spanning 0 to 20 and 20 to 40, x
        // = 20 hits only the second. Where tools overlap, the one added first wins.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            hit = int(i);
            break;
        }
    }
    // The tooltip is touched only when the pointer enters another tool or leaves them all, not on
    // each move within one.
    if (hit == m_current)
        return;
    m_current = hit;
    wxWindow* w = Wx(m_owner->m_hWnd);
    if (hit < 0)
        w->UnsetToolTip();
    else
        w->SetToolTip(ToWx(m_tools[size_t(hit)].text));
}

// File and colour dialogs ----------------------------------------------------------

CFileDialog::CFileDialog(BOOL open, const char16_t*, const char16_t*, DWORD, const char16_t* filter,
                         CWnd* parent, DWORD, BOOL)
    : m_open(open), m_filter(filter), m_parent(parent) {}

// "Audio|*.wav|All|*.*||" splits into "Audio", "*.wav", "All", "*.*" and an empty part, which
// makes two pairs. A description left without a pattern is dropped.
std::vector<std::pair<CString, CString>> CFileDialog::FilterPairs() const {
    std::vector<std::pair<CString, CString>> out;
    std::vector<CString> parts;
    CString cur;
    for (int i = 0; i < m_filter.GetLength(); ++i) {
        if (m_filter[i] == u'|') {
            parts.push_back(cur);
            cur.Empty();
        } else {
            cur += m_filter[i];
        }
    }
    // The last part counts even if no bar closes it.
    if (!cur.IsEmpty())
        parts.push_back(cur);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].IsEmpty())
            break; // "||" ends the list
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

INT_PTR CFileDialog::DoModal() {
    // The hook gets the dialog itself, so it can read the filter and tell a folder picker from a
    // file dialog. No value means Cancel and leaves m_path alone.
    if (g_fileHook) {
        std::optional<CString> chosen = g_fileHook(*this);
        if (!chosen)
            return IDCANCEL;
        m_path = *chosen;
        return IDOK;
    }
    if (!LvxUiStartup())
        return IDCANCEL;
    wxWindow* owner = m_parent && m_parent->m_hWnd ? Wx(m_parent->m_hWnd) : wxGetActiveWindow();
    if (m_picksFolder) {
        wxDirDialog dlg(owner, "Choose a folder", ToWx(m_initialFolder),
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (dlg.ShowModal() != wxID_OK)
            return IDCANCEL;
        m_path = FromWx(dlg.GetPath());
        return IDOK;
    }
    // The toolkit takes "description|patterns|..." without the closing "||".
    wxString wild;
    for (const auto& [desc, pattern] : FilterPairs()) {
        if (!wild.empty())
            wild += "|";
        wild += ToWx(desc) + "|" + ToWx(pattern);
    }
    // With no usable pair in the filter, the dialog shows all files.
    wxFileDialog dlg(owner, m_open ? "Open" : "Save As", wxEmptyString, wxEmptyString,
                     wild.empty() ? wxString("*") : wild, m_open ? wxFD_OPEN : wxFD_SAVE);
    if (dlg.ShowModal() != wxID_OK)
        return IDCANCEL;
    m_path = FromWx(dlg.GetPath());
    return IDOK;
}

CFolderPickerDialog::CFolderPickerDialog(const char16_t* folder, DWORD, CWnd* parent, DWORD, BOOL)
    : CFileDialog(TRUE, nullptr, nullptr, 0, nullptr, parent) {
    // This flag sends the base class's DoModal to the folder dialog, so the file arguments passed
    // above play no part.
    m_picksFolder = true;
    m_initialFolder = folder;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_color(initial), m_flags(flags), m_parent(parent) {}

INT_PTR CColorDialog::DoModal() {
    if (g_colorHook) {
        std::optional<COLORREF> chosen = g_colorHook(m_color, m_flags);
        if (!chosen)
            return IDCANCEL;
        m_color = *chosen;
        return IDOK;
    }
    if (!LvxUiStartup())
        return IDCANCEL;
    wxColourData data;
    data.SetColour(ToWx(m_color));
    data.SetChooseFull((m_flags & CC_FULLOPEN) != 0);
    wxWindow* parent = m_parent && m_parent->m_hWnd ? Wx(m_parent->m_hWnd) : wxGetActiveWindow();
    // A popup cannot own a dialog here; its dialog can.
    if (parent && wxDynamicCast(parent, wxPopupWindow))
        parent = parent->GetParent() ? wxGetTopLevelParent(parent->GetParent()) : nullptr;
    wxColourDialog dlg(parent, &data);
    if (dlg.ShowModal() != wxID_OK)
        return IDCANCEL;
    // The colour changes only on OK; after Cancel, GetColor still gives the initial one.
    m_color = FromWx(dlg.GetColourData().GetColour());
    return IDOK;
}
