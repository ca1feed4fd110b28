// Modal dialogs from templates, data exchange, the property sheet and the
// message box. Template sizes are dialog units at the template font's base
// units, as the platform converts them.
#include "platform/ui/internal.h"
#include <algorithm>
#include <wx/listctrl.h>
#include <wx/notebook.h>

namespace lvxui {
// AfxMessageBox takes the last entry as the innermost running dialog, so the order of this list
// matters. The function-local static is built on the first call, whatever the order of static
// initialisation.
std::vector<wxWindow*>& ModalDialogs() {
    static std::vector<wxWindow*> running;
    return running;
}

namespace {
// First in, first out: each modal run takes at most one script from the front, so scripts have to
// be pushed in the order in which the dialogs will open.
std::deque<std::function<void(CWnd*)>>& Scripts() {
    static std::deque<std::function<void(CWnd*)>> q;
    return q;
}

// The pixel rectangle of a dialog-unit rectangle.
// Dialog units: a quarter of the font's average width across, an eighth of its height down.
int DluX(const wxSize& base, int x) {
    // With a base width of 8 pixels, 7 units become 7 * 8 / 4 = 14 pixels.
    return MulDiv(x, base.x, 4);
}
// With a base height of 16 pixels, the usual 14-unit button becomes 14 * 16 / 8 = 28 pixels.
int DluY(const wxSize& base, int y) {
    return MulDiv(y, base.y, 8);
}

// Position and size are converted separately, so each is rounded by itself and a right or bottom
// edge is not rounded as a coordinate.
wxRect ToPixels(const wxSize& base, int x, int y, int cx, int cy) {
    return wxRect(DluX(base, x), DluY(base, y), DluX(base, cx), DluY(base, cy));
}

// What the toolkit's controls send, turned into the platform's messages for
// the dialog (or page) that owns them.
void WireEvents(wxWindow* container) {
    // Command events climb from a control to its parents, so one binding on the container serves
    // all its controls. The owner is looked up when the event arrives, not when the handler is
    // bound.
    container->Bind(wxEVT_BUTTON, [container](wxCommandEvent& e) {
        wxWindow* control = wxDynamicCast(e.GetEventObject(), wxWindow);
        CWnd* owner = Lookup(container);
        auto* dlg = dynamic_cast<CDialog*>(owner);
        // A property page is a CDialog too, but OK and Cancel belong to its sheet, hence the
        // exclusion. The event is not skipped, so the toolkit's own OK handling does not close the
        // dialog when OnOK refuses the input.
        if (dlg && e.GetId() == IDOK && !dynamic_cast<CPropertyPage*>(dlg)) {
            dlg->OnOK();
            return;
        }
        if (dlg && e.GetId() == IDCANCEL && !dynamic_cast<CPropertyPage*>(dlg)) {
            dlg->OnCancel();
            return;
        }
        if (control)
            Notify(control, BN_CLICKED);
    });
    container->Bind(wxEVT_CHOICE, [](wxCommandEvent& e) {
        if (wxWindow* control = wxDynamicCast(e.GetEventObject(), wxWindow))
            Notify(control, CBN_SELCHANGE);
    });
    container->Bind(wxEVT_CHECKBOX, [](wxCommandEvent& e) {
        if (wxWindow* control = wxDynamicCast(e.GetEventObject(), wxWindow))
            Notify(control, BN_CLICKED);
    });
    container->Bind(wxEVT_LIST_ITEM_ACTIVATED, [container](wxListEvent& e) {
        wxWindow* control = wxDynamicCast(e.GetEventObject(), wxWindow);
        if (!control)
            return;
        // The toolkit activates a row on a double-click and on Enter; on the
        // platform Enter goes to the dialog's default button instead.
        if (!TakeListDoubleClick(control)) {
            // Enter is replayed as a click of the top-level window's default button. For a list on
            // a property page that is the sheet's OK button, since the lookup goes past the page
            // to the dialog.
            auto* top = wxDynamicCast(wxGetTopLevelParent(control), wxTopLevelWindow);
            if (wxWindow* def = top ? top->GetDefaultItem() : nullptr) {
                wxCommandEvent click(wxEVT_BUTTON, def->GetId());
                click.SetEventObject(def);
                def->ProcessWindowEvent(click);
            }
            return;
        }
        // The header lives on the stack, so the receiver may use the pointer during SendMessage
        // but must not keep it.
        NMHDR nm{Hwnd(control), UINT_PTR(control->GetId()), NM_DBLCLK};
        if (CWnd* owner = Lookup(container))
            owner->SendMessage(WM_NOTIFY, WPARAM(control->GetId()), LPARAM(&nm));
    });
}
} // namespace

namespace {
// The window pointer serves as a key for comparison and is not dereferenced through this record.
struct DoubleClick {
    wxWindow* list;
    wxLongLong when;
};
std::vector<DoubleClick>& DoubleClicks() {
    static std::vector<DoubleClick> clicks;
    return clicks;
}
} // namespace

void MarkListDoubleClick(wxWindow* list) {
    // Dropping the older mark first keeps at most one entry per list, so the lookup in
    // TakeListDoubleClick finds the latest time.
    std::erase_if(DoubleClicks(), [list](const DoubleClick& d) { return d.list == list; });
    DoubleClicks().push_back(DoubleClick{list, wxGetLocalTimeMillis()});
}

// A double-click counts for the activation that follows it at once; one on
// the list's header (which activates nothing) is forgotten soon after.
bool TakeListDoubleClick(wxWindow* list) {
    // The mark is used up by the first activation that asks, recent or not, so an Enter pressed
    // later cannot pass for the same double-click.
    auto it = std::find_if(DoubleClicks().begin(), DoubleClicks().end(),
                           [list](const DoubleClick& d) { return d.list == list; });
    if (it == DoubleClicks().end())
        return false;
    // A mark set at 5000 ms counts for an activation at 5999 but no longer at 6000. The age is
    // read before the erase, which invalidates the iterator.
    const bool recent = wxGetLocalTimeMillis() - it->when < 1000;
    DoubleClicks().erase(it);
    return recent;
}

// Hands the next queued script to a dialog that is about to run. With an empty queue the dialog
// simply waits for the user.
void ArmModalScript(wxWindow* dialog, CWnd* object) {
    if (Scripts().empty())
        return;
    // The script leaves the queue before it runs, so a dialog that it opens itself takes the
    // following script and not this one again.
    auto script = std::move(Scripts().front());
    Scripts().pop_front();
    // CallAfter defers the script to the event loop. The callers arm it just before ShowModal,
    // whose loop then runs it while the dialog is modal.
    dialog->CallAfter([script, object] { script(object); });
}

// A size of zero or less falls back to 8 points, and a font that cannot be made falls back to the
// toolkit's normal font, so callers get something they can measure.
wxFont TemplateFont(const LvxDialogTemplate& t) {
    wxFont f(wxFontInfo(t.fontSize > 0 ? t.fontSize : 8).FaceName(ToWx(t.fontName)));
    return f.IsOk() ? f : *wxNORMAL_FONT;
}

wxSize BaseUnits(wxWindow* w, const wxFont& font) {
    // The platform's average character width: the 52 letters, halved and
    // rounded; the height is the font's line height.
    int x = 0, y = 0;
    // A measured width of 312 gives 312 / 26 = 12 and (12 + 1) / 2 = 6; a width of 338 gives 13
    // and is rounded up to 7. The font is passed in, so the window's current font does not matter.
    w->GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &x, &y, nullptr, nullptr, &font);
    return wxSize((x / 26 + 1) / 2, y);
}
} // namespace lvxui

using namespace lvxui;

void LvxPushModalScript(std::function<void(CWnd*)> script) {
    Scripts().push_back(std::move(script));
}
void LvxClearModalScripts() {
    // This drops scripts still waiting; one already armed has left the queue and is unaffected.
    Scripts().clear();
}
size_t LvxPendingModalScripts() {
    return Scripts().size();
}

// Data exchange -------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    CWnd* item = m_pDlgWnd->GetDlgItem(id);
    // A missing control also clears the last handle, so that a following Fail does not focus a
    // control prepared earlier.
    m_hWndLastControl = item ? item->m_hWnd : nullptr;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    return PrepareCtrl(id);
}

namespace {
// The control whose value was refused takes the focus, an edit with its text
// selected so that what the user types next replaces it.
void FocusRefused(wxWindow* w) {
    w->SetFocus();
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        t->SelectAll();
}
} // namespace

// Leaves by exception, which UpdateData catches and turns into FALSE. Tell the user before calling
// this, as nothing after the call runs.
void CDataExchange::Fail() {
    if (m_hWndLastControl)
        FocusRefused(Wx(m_hWndLastControl));
    throw CUserException{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    // When the dialog lacks the control, value stays as it was, both on loading and on saving.
    HWND h = dx->PrepareEditCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        value = CWnd::FromHandle(h)->GetWindowText();
    else
        CWnd::FromHandle(h)->SetWindowText(value);
}

namespace {
// The platform's integer scan: optional white space, a sign, digits, then
// only white space; the value must fit in 32 bits.
bool ParseInteger(const CString& s, int& out) {
    // Writes out only on success. "  -12 " gives -12, while an empty text, a lone sign or "12a" is
    // refused.
    const char16_t* p = s;
    while (*p == u' ' || *p == u'\t')
        ++p;
    bool neg = false;
    if (*p == u'+' || *p == u'-')
        neg = *p++ == u'-';
    if (*p < u'0' || *p > u'9')
        return false;
    long long v = 0;
    while (*p >= u'0' && *p <= u'9') {
        v = v * 10 + (*p++ - u'0');
        // Checking after every digit keeps v small enough that the next multiplication cannot
        // overflow, however long the text is. 2147483648 itself must pass here, because it is
        // valid after a minus sign.
        if (v > 2147483648LL)
            return false;
    }
    while (*p == u' ' || *p == u'\t')
        ++p;
    if (*p)
        return false;
    v = neg ? -v : v;
    // Catches the one value the loop lets through without a minus: "2147483648" is refused,
    // "-2147483648" is accepted.
    if (v > 2147483647LL)
        return false;
    out = int(v);
    return true;
}
} // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareEditCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        // Parsing goes into a local, so a refused text leaves the caller's value untouched; Fail
        // throws and the assignment below is not reached.
        int v = 0;
        if (!ParseInteger(CWnd::FromHandle(h)->GetWindowText(), v)) {
            AfxMessageBox(u"Please enter an integer.", MB_ICONWARNING);
            dx->Fail();
        }
        value = v;
    } else {
        CString s;
        s.Format(u"%d", value);
        CWnd::FromHandle(h)->SetWindowText(s);
    }
}

// Only 1 sets the check mark; any other value, 2 included, shows as unchecked. Saving writes back
// 0 or 1. An id that names no check box is ignored.
void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    auto* box = h ? dynamic_cast<wxCheckBox*>(Wx(h)) : nullptr;
    if (!box)
        return;
    if (dx->m_bSaveAndValidate)
        value = box->GetValue() ? 1 : 0;
    else
        box->SetValue(value == 1);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // DoDataExchange runs on each load and each save, so an object that already has its window
    // must be left as it is.
    if (control.m_hWnd)
        return;
    control.SubclassDlgItem(UINT(id), dx->m_pDlgWnd);
}

// Dialogs ---------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}
CDialog::~CDialog() = default;

// The exchange stops at the first refusal. Members exchanged before that point keep their new
// values, so FALSE does not mean that nothing was changed.
BOOL CDialog::UpdateData(BOOL save) {
    CDataExchange dx(this, save);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    // Loading here also makes the first DDX_Control attachments, so an override that needs
    // attached controls must call this first. TRUE lets DoModal choose the control that gets the
    // focus.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Refused input leaves the dialog open, with the focus where Fail put it.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    // DoModal returns this member and not the toolkit's result, so it has to be set before the
    // modal loop is ended.
    m_modalResult = result;
    if (auto* d = m_hWnd ? dynamic_cast<wxDialog*>(Wx(m_hWnd)) : nullptr)
        if (d->IsModal())
            d->EndModal(result);
}

BOOL CDialog::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}

SIZE CDialog::TemplatePixelSize(const LvxDialogTemplate& t) const {
    // Uses the same font and base units as CreateControls, so the client area and the controls in
    // it share one scale. The window must already be bound.
    wxSize base = BaseUnits(Wx(m_hWnd), TemplateFont(t));
    return SIZE{DluX(base, t.cx), DluY(base, t.cy)};
}

// Needs m_hWnd to be bound to the container. Items are created in template order, which the spin
// buttons rely on to find their buddies.
bool CDialog::CreateControls(const LvxDialogTemplate& t) {
    wxWindow* parent = Wx(m_hWnd);
    wxFont font = TemplateFont(t);
    parent->SetFont(font);
    wxSize base = BaseUnits(parent, font);
    wxWindow* previous = nullptr;
    const int lineHeight = DluY(base, 14);
    for (const LvxDialogItem& it : t.items) {
        wxRect r = ToPixels(base, it.x, it.y, it.cx, it.cy);
        // Items without an id of their own get one from the toolkit.
        const wxWindowID id = it.id < 0 ? wxID_ANY : it.id;
        const wxString text = ToWx(it.text);
        wxWindow* w = nullptr;
        if (it.kind == u"LTEXT") {
            auto* s = new wxStaticText(parent, id, text, r.GetPosition(), r.GetSize(), wxST_NO_AUTORESIZE);
            // A single-line label centred on the control beside it.
            if (it.Has(u"CENTERIMAGE")) {
                // In a box 28 pixels high, a text of height 16 moves down by (28 - 16) / 2 = 6. An
                // empty label is measured with sample letters, so it gets a line's height for text
                // set later. A text taller than the box keeps the template rectangle.
                int h = 0;
                s->GetTextExtent(text.empty() ? wxString("Ag") : text, nullptr, &h);
                if (h < r.height)
                    s->SetSize(r.x, r.y + (r.height - h) / 2, r.width, h);
            }
            w = s;
        } else if (it.kind == u"GROUPBOX") {
            w = new wxStaticBox(parent, id, text, r.GetPosition(), r.GetSize());
        } else if (it.kind == u"EDITTEXT") {
            // The edit starts empty whatever the item's text says; its content comes from the data
            // exchange.
            long style = it.Has(u"BORDER") ? 0 : wxBORDER_NONE;
            w = new wxTextCtrl(parent, id, wxEmptyString, r.GetPosition(), r.GetSize(), style);
        } else if (it.kind == u"PUSHBUTTON" || it.kind == u"DEFPUSHBUTTON") {
            auto* b = new wxButton(parent, id, text, r.GetPosition(), r.GetSize());
            if (it.kind == u"DEFPUSHBUTTON")
                b->SetDefault();
            w = b;
        } else if (it.kind == u"CHECKBOX") {
            w = new wxCheckBox(parent, id, text, r.GetPosition(), r.GetSize());
        } else if (it.kind == u"COMBOBOX") {
            // The template height is the dropped list's; the closed control
            // is one line, like a push button.
            auto* c = new wxChoice(parent, id, r.GetPosition(), wxSize(r.width, lineHeight));
            // The name records whether the list sorts, because the wxChoice is created without the
            // toolkit's own sort style.
            c->SetName(it.Has(u"SORT") ? "lvx-sorted" : "lvx-combo");
            w = c;
        } else if (it.kind == u"LISTVIEW") {
            long style = wxLC_REPORT | (it.Has(u"BORDER") ? wxBORDER_SIMPLE : wxBORDER_NONE);
            if (it.Has(u"SINGLESEL"))
                style |= wxLC_SINGLE_SEL;
            auto* list = new wxListCtrl(parent, id, r.GetPosition(), r.GetSize(), style);
            // The rows are drawn by an inner window of the list; its
            // double-clicks tell a double-click from Enter.
            for (wxWindow* inner : list->GetChildren())
                inner->Bind(wxEVT_LEFT_DCLICK, [list](wxMouseEvent& e) {
                    // The mark must be set before the list reports its activation. Skipping the
                    // event then lets the list go on to handle the double-click itself.
                    MarkListDoubleClick(list);
                    e.Skip();
                });
            w = list;
        } else if (it.kind == u"UPDOWN") {
            // The buddy is the control created just before this one, so the template must list the
            // edit directly ahead of its spin button.
            wxWindow* buddy = it.Has(u"AUTOBUDDY") ? previous : nullptr;
            w = MakeSpin(parent, id, r, it.Has(u"ALIGNRIGHT"), buddy);
        } else {
            // An unknown kind creates nothing and leaves previous alone, so it does not come
            // between an edit and its spin button.
            continue;
        }
        if (w->GetFont() != font)
            w->SetFont(font);
        if (it.Has(u"HIDDEN"))
            w->Hide();
        if (it.Has(u"DISABLED"))
            w->Disable();
        previous = w;
    }
    return true;
}

// Returns -1 when the toolkit cannot start or the template is missing, otherwise the value given
// to EndDialog, or IDCANCEL if there was none.
INT_PTR CDialog::DoModal() {
    if (!LvxUiStartup())
        return -1;
    LvxDialogTemplate t;
    if (!LvxLoadDialogTemplate(m_templateId, t))
        return -1;
    wxWindow* parent = m_parent && m_parent->m_hWnd ? Wx(m_parent->m_hWnd) : nullptr;
    auto* dlg = new wxDialog(parent, wxID_ANY, ToWx(t.caption), wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_DIALOG_STYLE);
    StyleTopLevel(dlg);
    // Must come before CreateControls and TemplatePixelSize, which both reach the window through
    // m_hWnd.
    Bind(dlg, this);
    CreateControls(t);
    SIZE s = TemplatePixelSize(t);
    dlg->SetClientSize(s.cx, s.cy);
    dlg->SetEscapeId(IDCANCEL);
    dlg->SetAffirmativeId(IDOK);
    WireEvents(dlg);
    // The close box takes the same route as Cancel. The event is not skipped, so an OnCancel
    // override that does not end the dialog keeps it open.
    dlg->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    // Set again on each run, so a result from an earlier DoModal on the same object cannot leak
    // into this one.
    m_modalResult = IDCANCEL;
    // FALSE means that the override has placed the focus itself; otherwise the first visible,
    // enabled control that accepts it gets the focus, labels excepted.
    if (OnInitDialog()) {
        // dynamic_cast: wxDynamicCast static-casts first, undefined for other types.
        for (wxWindow* c : dlg->GetChildren())
            if (c->IsShown() && c->IsEnabled() && c->CanAcceptFocus() && !dynamic_cast<wxStaticText*>(c)) {
                c->SetFocus();
                break;
            }
    }
    dlg->Centre();
    ArmModalScript(dlg, this);
    {
        // The inner scope ends this guard while dlg still exists, before the delete below.
        RunningModal running(dlg);
        dlg->ShowModal();
    }
    delete dlg; // runs WM_NCDESTROY for the dialog and its attached controls
    m_hWnd = nullptr;
    return m_modalResult;
}

// Property sheet ----------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId, nullptr) {}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

// Reads the caption from the template, so it works before the page has a window; DoModal needs it
// for the tabs of pages not yet created. Empty when the template is missing.
CString CPropertyPage::GetCaption() const {
    LvxDialogTemplate t;
    return LvxLoadDialogTemplate(m_templateId, t) ? t.caption : CString();
}

// The header keeps the notebook as void* so that it needs no toolkit types; this friend casts it
// back. The result is null while the sheet is not running.
struct LvxSheetAccess {
    static wxNotebook* Book(const CPropertySheet& s) { return static_cast<wxNotebook*>(s.m_book); }
};

CPropertySheet::CPropertySheet(const char16_t* caption, CWnd* parent, UINT startPage)
    : m_caption(caption), m_parent(parent), m_startPage(startPage) {}

CPropertySheet::~CPropertySheet() = default;

// Stores only the pointer and never deletes the page, so the page must outlive the sheet's use of
// it. Add pages before DoModal, which makes one notebook panel for each.
void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_sheet = this;
    m_pages.push_back(page);
}

bool CPropertySheet::CreatePage(int index) {
    CPropertyPage* page = m_pages.at(size_t(index));
    if (page->m_hWnd)
        return true;
    wxNotebook* book = LvxSheetAccess::Book(*this);
    LvxDialogTemplate t;
    if (!LvxLoadDialogTemplate(page->m_templateId, t))
        return false;
    // The empty panel has existed since DoModal, at the same index as in m_pages; only its
    // controls are made on first showing. A second call returns early because the page then has
    // its window.
    wxWindow* panel = book->GetPage(size_t(index));
    Bind(panel, page);
    page->CreateControls(t);
    WireEvents(panel);
    page->OnInitDialog();
    return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
    wxNotebook* book = LvxSheetAccess::Book(*this);
    if (!book || index < 0 || index >= GetPageCount())
        return FALSE;
    if (index == m_active)
        return TRUE;
    // SetSelection raises the changing and changed events before it returns. The current page may
    // veto, and m_active moves only in the changed handler, so comparing it tells whether the
    // switch took place.
    book->SetSelection(size_t(index));
    return m_active == index;
}

void CPropertySheet::PressOK() {
    CPropertyPage* active = GetActivePage();
    // Checking the active page is enough, since the others had to pass OnKillActive when they were
    // left.
    if (active && !active->OnKillActive())
        return;
    End(&CPropertyPage::OnOK, IDOK);
}

void CPropertySheet::PressCancel() {
    End(&CPropertyPage::OnCancel, IDCANCEL);
}

void CPropertySheet::End(void (CPropertyPage::*tell)(), int result) {
    // Pages are told while their windows still exist. Those never shown have no window and are
    // passed over. The call through the member pointer is still virtual, so a page's override
    // runs.
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd)
            (p->*tell)();
    if (auto* d = m_hWnd ? dynamic_cast<wxDialog*>(Wx(m_hWnd)) : nullptr)
        d->EndModal(result);
}

void CPropertySheet::PressHelp() {
    CPropertyPage* page = GetActivePage();
    if (!page)
        return;
    NMHDR nm{m_hWnd, 0, PSN_HELP};
    page->SendMessage(WM_NOTIFY, 0, LPARAM(&nm));
}

INT_PTR CPropertySheet::DoModal() {
    if (!LvxUiStartup() || m_pages.empty())
        return -1;
    // The first page's font sets the scale for the whole sheet: margins, buttons and page size.
    LvxDialogTemplate first;
    if (!LvxLoadDialogTemplate(m_pages[0]->m_templateId, first))
        return -1;
    wxWindow* parent = m_parent && m_parent->m_hWnd ? Wx(m_parent->m_hWnd) : nullptr;
    auto* dlg = new wxDialog(parent, wxID_ANY, ToWx(m_caption), wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_DIALOG_STYLE);
    StyleTopLevel(dlg);
    Bind(dlg, this);
    wxFont font = TemplateFont(first);
    dlg->SetFont(font);
    wxSize base = BaseUnits(dlg, font);

    // Every page is as large as the largest template.
    wxSize pageSize(0, 0);
    for (CPropertyPage* p : m_pages) {
        LvxDialogTemplate t;
        // Width and height grow independently: pages of 200x100 and 150x120 give 200x120. A page
        // whose template is missing adds nothing.
        if (LvxLoadDialogTemplate(p->m_templateId, t))
            pageSize.IncTo(wxSize(DluX(base, t.cx), DluY(base, t.cy)));
    }
    auto* book = new wxNotebook(dlg, wxID_ANY);
    book->SetFont(font);
    m_book = book;
    for (CPropertyPage* p : m_pages) {
        auto* panel = new wxPanel(book, wxID_ANY, wxDefaultPosition, pageSize);
        panel->SetFont(font);
        book->AddPage(panel, ToWx(p->GetCaption()));
    }
    const int margin = DluX(base, 7);
    const int gap = DluX(base, 4);
    const wxSize button(DluX(base, 50), DluY(base, 14));
    wxSize bookSize = book->CalcSizeFromPage(pageSize);
    book->SetSize(margin, margin, bookSize.x, bookSize.y);
    const int width = bookSize.x + 2 * margin;
    const int buttonsY = margin + bookSize.y + margin;
    // The flag is read once here, so it must be set before DoModal.
    const bool help = (m_psh.dwFlags & PSH_HASHELP) != 0;
    struct ButtonInfo {
        int id;
        const char* label;
    };
    std::vector<ButtonInfo> buttons{{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    // The id 9 ties this button to the button handler and to the FindWindow calls that enable it
    // for each page.
    if (help)
        buttons.push_back({9, "&Help"});
    // Right-aligns the row. With width 400, margin 14, gap 8 and two buttons of 100, x starts at
    // 400 - 14 - 200 - 8 = 178; the second button sits at 286 and ends at 386, one margin from the
    // edge.
    int x = width - margin - int(buttons.size()) * button.x - int(buttons.size() - 1) * gap;
    for (const ButtonInfo& s : buttons) {
        auto* b = new wxButton(dlg, s.id, s.label, wxPoint(x, buttonsY), button);
        b->SetFont(font);
        if (s.id == IDOK)
            b->SetDefault();
        x += button.x + gap;
    }
    dlg->SetClientSize(width, buttonsY + button.y + margin);
    dlg->SetEscapeId(IDCANCEL);
    dlg->SetAffirmativeId(IDOK);

    dlg->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        if (e.GetId() == IDOK)
            PressOK();
        else if (e.GetId() == IDCANCEL)
            PressCancel();
        else if (e.GetId() == 9)
            PressHelp();
        else
            e.Skip();
    });
    dlg->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
        // Notebook events climb to parents as well, so one raised by a notebook inside a page must
        // not be taken for a change of the sheet's tabs.
        if (e.GetEventObject() != m_book)
            return;
        // m_active still names the page being left, as it is updated only in the changed handler.
        CPropertyPage* page = GetActivePage();
        if (!page || page->OnKillActive())
            return;
        e.Veto();
        // The page has put the focus where the user must act (the refused
        // edit), but a click on a tab gives the focus to the tabs once the
        // vetoed change is over; take it back after that.
        wxWeakRef<wxWindow> refused(wxWindow::FindFocus());
        if (refused)
            static_cast<wxNotebook*>(m_book)->CallAfter([refused] {
                if (refused)
                    FocusRefused(refused);
            });
    });
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this, dlg](wxBookCtrlEvent& e) {
        if (e.GetEventObject() != m_book)
            return;
        int index = e.GetSelection();
        if (index < 0 || index >= GetPageCount())
            return;
        // The page needs its controls before it becomes active and OnSetActive runs.
        CreatePage(index);
        m_active = index;
        m_pages[size_t(index)]->OnSetActive();
        if (wxWindow* h = dlg->FindWindow(9))
            h->Enable((m_pages[size_t(index)]->m_psp.dwFlags & PSP_HASHELP) != 0);
    });

    // A start page out of range falls back to the first: with three pages, 5 gives 0.
    const int start = m_startPage < m_pages.size() ? int(m_startPage) : 0;
    CreatePage(start);
    m_active = start;
    // ChangeSelection raises no events, so creating the page, setting m_active, calling
    // OnSetActive and updating Help are done by hand around it.
    if (start != 0)
        book->ChangeSelection(size_t(start));
    m_pages[size_t(start)]->OnSetActive();
    if (wxWindow* h = dlg->FindWindow(9))
        h->Enable((m_pages[size_t(start)]->m_psp.dwFlags & PSP_HASHELP) != 0);

    dlg->Centre();
    ArmModalScript(dlg, this);
    int result = IDCANCEL;
    {
        RunningModal running(dlg);
        result = dlg->ShowModal();
    }
    // Cleared before the delete, so notebook events raised during destruction no longer match
    // m_book and the handlers ignore them.
    m_book = nullptr;
    delete dlg;
    m_hWnd = nullptr;
    // GetActivePage returns null from here on, and the sheet can be run again.
    m_active = -1;
    return result == IDOK ? IDOK : IDCANCEL;
}

namespace {
int ShowMessage(wxWindow* owner, const CString& text, const CString& caption, UINT type) {
    // An installed hook replaces the box entirely and supplies the answer. It is asked before the
    // toolkit is started, so it works without one.
    if (g_messageHook)
        return g_messageHook(text, type);
    if (!LvxUiStartup())
        return IDOK;
    long style = wxOK | wxCENTRE;
    // The mask isolates the icon bits. The rest of type has no effect on the box, which offers
    // only OK, and so the result below is fixed.
    if ((type & 0xF0) == MB_ICONERROR)
        style |= wxICON_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        style |= wxICON_WARNING;
    else if ((type & 0xF0) == MB_ICONINFORMATION)
        style |= wxICON_INFORMATION;
    // Without an owner the toolkit takes the program's first window, which
    // then rises above a modal dialog that is still running.
    wxMessageDialog box(owner ? wxGetTopLevelParent(owner) : nullptr, ToWx(text), ToWx(caption), style);
    box.ShowModal();
    return IDOK;
}
} // namespace

int AfxMessageBox(const char16_t* text, UINT type) {
    // The platform's owner is the dialog that is modal now. The active window
    // need not be that one: just after a system dialog (a file chooser) has
    // closed it is nothing or the window below.
    wxWindow* owner = ModalDialogs().empty() ? wxGetActiveWindow() : ModalDialogs().back();
    return ShowMessage(owner, CString(text), u"Lumivox", type);
}

int CWnd::MessageBox(const char16_t* text, const char16_t* caption, UINT type) {
    // Without a window of its own the box has no owner; unlike AfxMessageBox, this does not look
    // for the running dialog.
    wxWindow* owner = m_hWnd ? Wx(m_hWnd) : nullptr;
    return ShowMessage(owner, CString(text), CString(caption ? caption : u"Lumivox"), type);
}
