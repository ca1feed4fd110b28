// lumivox-studio: a small desktop host for the Lumivox element.
#include "host/studio/studio.h"
#include "host/cli.h"
#include "host/page.h"
#include "host/published_files.h"
#include "host/studio/automation.h"
#include "host/studio/background.h"
#include "host/studio/prompts.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/shell.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/toolbar.h>

namespace {
// The ids start above the toolkit's own, so they cannot collide with wxID_SAVE and the like. Two
// runs depend on their order: the align ids are turned into an Alignment by subtracting
// ID_ALIGN_LEFT, and the recent ids into a list index by subtracting ID_RECENT_FIRST. With kMax at
// 8, ID_RECENT_LAST is ID_RECENT_FIRST + 7. ID_RECENT_NONE stays outside that range, so the
// placeholder entry cannot open anything.
enum {
    ID_INSERT = wxID_HIGHEST + 1,
    ID_PUBLISH,
    ID_BREAKPOINT,
    ID_MANUAL,
    ID_PROPERTIES,
    ID_EVEN_LOUDNESS,
    ID_PAGE_ADD,
    ID_PAGE_RENAME,
    ID_PAGE_REMOVE,
    ID_DUPLICATE,
    ID_ALIGN_LEFT,
    ID_ALIGN_CENTRE,
    ID_ALIGN_RIGHT,
    ID_ALIGN_TOP,
    ID_ALIGN_MIDDLE,
    ID_ALIGN_BOTTOM,
    ID_DISTRIBUTE_H,
    ID_DISTRIBUTE_V,
    ID_ZOOM_FIT,
    ID_RECENT_NONE,
    ID_RECENT_FIRST,
    ID_RECENT_LAST = ID_RECENT_FIRST + int(RecentProjects::kMax) - 1
};

// Menu labels take "&" as the mnemonic mark.
wxString MenuText(const std::string& s) {
    wxString t = wxString::FromUTF8(s);
    // A file called "A & B.lvxp" becomes "A && B.lvxp", which the menu shows with a single "&" and
    // no underlined letter.
    t.Replace("&", "&&");
    return t;
}

// The module's toolbar picture: light grey (#C0C0C0) is its transparent colour.
// Pixel art is enlarged by whole pixels for each scale the screen may ask for,
// since a toolkit that stretches the 24-pixel copy blurs it.
wxBitmapBundle ToolbarBitmap(const ElementModule& module) {
    HBITMAP h = module.GetToolbarBitmap();
    // b points at the bitmap behind h, so its pixels are copied into the image before DeleteObject
    // below.
    const LvxBitmap* b = LvxBitmapOf(h);
    if (!b) {
        return wxArtProvider::GetBitmapBundle(wxART_NEW, wxART_TOOLBAR, wxSize(24, 24));
    }
    wxImage img(b->width, b->height);
    img.InitAlpha();
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) {
            const std::uint32_t px = b->pixels[size_t(y) * b->width + x];
            // A pixel holds red, green and blue from bit 16 down; its top byte is ignored.
            // 0x00C0C0C0 splits into three times 0xC0 and gets alpha 0, while 0x00C0C0C1 differs
            // in blue and stays opaque.
            const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, bl = px & 0xFF;
            img.SetRGB(x, y, r, g, bl);
            img.SetAlpha(x, y, (r == 0xC0 && g == 0xC0 && bl == 0xC0) ? 0 : 255);
        }
    DeleteObject(h);
    wxVector<wxBitmap> sizes;
    // Each side is a multiple of 24, so nearest-neighbour scaling of a 24-pixel picture turns one
    // pixel into a block of 1, 2 by 2 or 3 by 3 equal pixels.
    for (const int side : {24, 48, 72})
        sizes.push_back(wxBitmap(img.Scale(side, side, wxIMAGE_QUALITY_NEAREST)));
    return wxBitmapBundle::FromBitmaps(sizes);
}

// Opens the page in the user's browser through the layer's shell call
// (xdg-open with the path as one argument, its exit collected by the loop).
void OpenInBrowser(const std::string& path) {
    // ShellExecuteW reports success as a value above 32 in the guise of a handle, which is why the
    // result is cast to a number before the test.
    const auto r =
        reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", Wide(path), nullptr, nullptr, 1));
    if (r <= 32)
        TellUser(nullptr,
                 "xdg-open could not be started to show " + path + ". Open that file in a browser yourself.",
                 MessageKind::Warning, "The page is published but not shown");
}
} // namespace

StudioFrame::StudioFrame(const ElementModule& module, bool openBrowser)
    : wxFrame(nullptr, wxID_ANY, "Lumivox Studio", wxDefaultPosition, wxSize(1360, 860)), m_doc(module),
      m_recent(RecentProjects::DefaultFile()), m_openBrowser(openBrowser) {
    // The order of construction matters. The menus need only m_recent, which the initializer list
    // has filled. UpdateStatus and ShowPages come last, because they use the menu bar, the canvas,
    // the page list and the status bar without checking that they exist.
    BuildMenus();
    // The icon the package installs into the desktop's icon theme, when there is one.
    if (const wxIcon icon = wxArtProvider::GetIcon("lumivox-studio", wxART_FRAME_ICON); icon.IsOk())
        SetIcon(icon);
    m_canvas = new DesignCanvas(this, m_doc);
    // The canvas knows nothing of the frame beyond these three callbacks: a change refreshes the
    // status, activating a player opens its sheet, and dropped files become tracks of the player
    // they fell on.
    m_canvas->onChange = [this] { UpdateStatus(); };
    m_canvas->onActivate = [this](const std::string& id) { EditPlayer(id); };
    m_canvas->onDropFiles = [this](const std::string& id, const std::vector<std::string>& files) {
        AddTracksToPlayer(id, files);
    };
    // The site's pages beside the canvas, which keeps the window's left edge.
    m_pages = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1));
    m_pages->SetToolTip("The site's pages: choose the one to design");
    // A negative selection means that no row is chosen and is passed over. SwitchPage runs inside
    // Try because an exception must not leave an event handler.
    m_pages->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
        if (e.GetSelection() >= 0)
            Try([&] { SwitchPage(size_t(e.GetSelection())); });
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_canvas, 1, wxEXPAND);
    row->Add(m_pages, 0, wxEXPAND);
    SetSizer(row);
    BuildToolbar();
    CreateStatusBar(3);
    // Negative widths are shares, not pixels: of 900 pixels, the three fields get about 300 for
    // the selection, 500 for the canvas's warning and 100 for the breakpoint.
    const int widths[] = {-3, -5, -1};
    SetStatusWidths(3, widths);

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { InsertPlayer(); }, ID_INSERT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { NewProject(); }, wxID_NEW);
    Bind(wxEVT_MENU, &StudioFrame::OnOpen, this, wxID_OPEN);
    Bind(wxEVT_MENU, &StudioFrame::OnSave, this, wxID_SAVE);
    Bind(wxEVT_MENU, &StudioFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, &StudioFrame::OnPublish, this, ID_PUBLISH);
    Bind(wxEVT_MENU, &StudioFrame::OnDelete, this, wxID_DELETE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CutSelection(); }, wxID_CUT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CopySelection(); }, wxID_COPY);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Paste(); }, wxID_PASTE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DuplicateSelection(); }, ID_DUPLICATE);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            // The arrow keys, Tab and Escape that follow are the canvas's.
            m_canvas->SetFocus();
            m_canvas->SelectAll();
        },
        wxID_SELECTALL);
    // Alignment must list its values in the order of the ids: ID_ALIGN_TOP is three after
    // ID_ALIGN_LEFT and so becomes Alignment(3). The id is captured by value, as the loop variable
    // changes with each binding.
    for (int id = ID_ALIGN_LEFT; id <= ID_ALIGN_BOTTOM; ++id)
        Bind(
            wxEVT_MENU, [this, id](wxCommandEvent&) { AlignSelection(Alignment(id - ID_ALIGN_LEFT)); }, id);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DistributeSelection(Axis::Horizontal); }, ID_DISTRIBUTE_H);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DistributeSelection(Axis::Vertical); }, ID_DISTRIBUTE_V);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_canvas->ZoomBy(1); }, wxID_ZOOM_IN);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_canvas->ZoomBy(-1); }, wxID_ZOOM_OUT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_canvas->SetZoom(1.0); }, wxID_ZOOM_100);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_canvas->ZoomToFit(); }, ID_ZOOM_FIT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Undo(); }, wxID_UNDO);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Redo(); }, wxID_REDO);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { EditPlayer(m_canvas->Selected()); }, ID_PROPERTIES);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ToggleEvenLoudness(m_canvas->Selected()); }, ID_EVEN_LOUDNESS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenManual(); }, ID_MANUAL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowAbout(this, m_doc.Module()); }, wxID_ABOUT);
    // One handler serves the whole range of recent entries; the third entry has the id
    // ID_RECENT_FIRST + 2 and opens index 2.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { OpenRecent(size_t(e.GetId() - ID_RECENT_FIRST)); },
        ID_RECENT_FIRST, ID_RECENT_LAST);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            const std::string name =
                wxGetTextFromUser(
                    "File name of the new page (lower-case letters, digits, - and _):", "Add Page", "", this)
                    .ToStdString(wxConvUTF8);
            // The text prompt returns an empty string both for Cancel and for an empty entry, so
            // either one ends the command before a title is asked for.
            if (name.empty())
                return;
            const std::string title =
                wxGetTextFromUser("Title of the page:", "Add Page", wxString::FromUTF8(name), this)
                    .ToStdString(wxConvUTF8);
            // The document checks the name and throws when it refuses it; Try turns that into a
            // message.
            Try([&] { AddPage(name, title); });
        },
        ID_PAGE_ADD);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            const ProjectPage& page = m_doc.Pages()[m_doc.CurrentPage()];
            const std::string name = wxGetTextFromUser("File name of the page:", "Rename Page",
                                                       wxString::FromUTF8(page.name), this)
                                         .ToStdString(wxConvUTF8);
            if (name.empty())
                return;
            const std::string title =
                wxGetTextFromUser("Title of the page:", "Rename Page", wxString::FromUTF8(page.title), this)
                    .ToStdString(wxConvUTF8);
            Try([&] { RenamePage(name, title); });
        },
        ID_PAGE_RENAME);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Try([&] { RemovePage(); }); }, ID_PAGE_REMOVE);
    // Quit in the menu calls Close, so it arrives at the same handler as the window's close button
    // and asks the same question about unsaved changes.
    Bind(wxEVT_CLOSE_WINDOW, &StudioFrame::OnClose, this);
    UpdateStatus();
    ShowPages();
}

// Runs a change of the page list and reports whatever it throws. PageChanged follows a failure as
// well, since a click has already moved the list's selection to a page that was not opened; it
// puts the selection back on the document's current page.
void StudioFrame::Try(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::exception& e) {
        ShowError("The site's pages were not changed", e.what());
        PageChanged();
    }
}

void StudioFrame::ShowPages() {
    wxArrayString items;
    for (const ProjectPage& p : m_doc.Pages())
        items.Add(wxString::FromUTF8(p.title + "  (" + p.name + ")"));
    // The rows are replaced only when a title or name differs, so that switching pages does not
    // rebuild the list. Replacing them loses the selection, which is why the selection is compared
    // and set afterwards. Setting it from code sends no wxEVT_LISTBOX, so this does not call
    // SwitchPage again.
    if (items != m_pages->GetStrings())
        m_pages->Set(items);
    if (m_pages->GetSelection() != int(m_doc.CurrentPage()))
        m_pages->SetSelection(int(m_doc.CurrentPage()));
}

// Brings the window in line with the document after its current page or page list changed. The
// first player of the page is selected, or nothing on an empty page. UpdateStatus comes last
// because it reads the canvas's selection to word the status line and enable the menus.
void StudioFrame::PageChanged() {
    ShowPages();
    m_canvas->Select(m_doc.Players().empty() ? std::string() : m_doc.Players().front().id);
    m_canvas->DocumentChanged();
    UpdateStatus();
}

// This and the three methods below let the document's exceptions through and refresh the window
// only after success. Callers either wrap them in Try or handle the exception themselves.
void StudioFrame::SwitchPage(size_t index) {
    m_doc.SwitchPage(index);
    PageChanged();
}

void StudioFrame::AddPage(const std::string& name, const std::string& title) {
    m_doc.AddPage(name, title);
    PageChanged();
}

void StudioFrame::RenamePage(const std::string& name, const std::string& title) {
    m_doc.RenamePage(m_doc.CurrentPage(), name, title);
    PageChanged();
}

void StudioFrame::RemovePage() {
    m_doc.RemovePage(m_doc.CurrentPage());
    PageChanged();
}

void StudioFrame::BuildMenus() {
    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    // The File menu owns this submenu. The frame keeps the pointer only to refill it, and it stays
    // valid as long as the menu bar does.
    m_recentMenu = new wxMenu;
    file->AppendSubMenu(m_recentMenu, "Open &Recent");
    file->AppendSeparator();
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...\tCtrl+Shift+S");
    file->AppendSeparator();
    file->Append(ID_PUBLISH, "&Publish...\tCtrl+P");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "&Quit\tCtrl+Q");
    auto* pages = new wxMenu;
    pages->Append(ID_PAGE_ADD, "&Add Page...");
    pages->Append(ID_PAGE_RENAME, "&Rename Page...");
    pages->Append(ID_PAGE_REMOVE, "Re&move Page");
    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, "&Undo\tCtrl+Z");
    edit->Append(wxID_REDO, "&Redo\tCtrl+Shift+Z");
    edit->AppendSeparator();
    edit->Append(wxID_CUT, "Cu&t\tCtrl+X");
    edit->Append(wxID_COPY, "&Copy\tCtrl+C");
    edit->Append(wxID_PASTE, "&Paste\tCtrl+V");
    edit->Append(ID_DUPLICATE, "D&uplicate\tCtrl+D");
    edit->Append(wxID_SELECTALL, "Select &All\tCtrl+A");
    edit->AppendSeparator();
    edit->Append(ID_INSERT, "&Insert player\tCtrl+I");
    edit->Append(wxID_DELETE, "&Delete Player\tDel");
    edit->AppendSeparator();
    auto* align = new wxMenu;
    align->Append(ID_ALIGN_LEFT, "&Left Edges");
    align->Append(ID_ALIGN_CENTRE, "&Centres");
    align->Append(ID_ALIGN_RIGHT, "&Right Edges");
    align->AppendSeparator();
    align->Append(ID_ALIGN_TOP, "&Top Edges");
    align->Append(ID_ALIGN_MIDDLE, "&Middles");
    align->Append(ID_ALIGN_BOTTOM, "&Bottom Edges");
    edit->AppendSubMenu(align, "Ali&gn");
    auto* distribute = new wxMenu;
    distribute->Append(ID_DISTRIBUTE_H, "&Horizontally");
    distribute->Append(ID_DISTRIBUTE_V, "&Vertically");
    edit->AppendSubMenu(distribute, "Dis&tribute");
    edit->AppendSeparator();
    edit->Append(ID_PROPERTIES, "&Properties...\tAlt+Return");
    // The toolkit flips the tick itself on a click. UpdateStatus then sets it from the selected
    // player, so the document has the last word.
    edit->AppendCheckItem(ID_EVEN_LOUDNESS, "Even &Loudness",
                          "Play the player's tracks at the gains measured when they were added");
    auto* view = new wxMenu;
    view->Append(wxID_ZOOM_IN, "Zoom &In\tCtrl++");
    view->Append(wxID_ZOOM_OUT, "Zoom &Out\tCtrl+-");
    view->Append(ID_ZOOM_FIT, "&Fit Page Width\tCtrl+0");
    view->Append(wxID_ZOOM_100, "&Actual Size\tCtrl+1");
    auto* help = new wxMenu;
    help->Append(ID_MANUAL, "&Manual\tF1");
    help->Append(wxID_ABOUT, "&About Lumivox Studio");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(pages, "&Page");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    // The second redo key of other desktop programs, beside the menu's own.
    // Zoom In also on the unshifted "=" of the plus key and on the keypad.
    wxAcceleratorEntry extra[] = {{wxACCEL_CTRL, 'Y', wxID_REDO},
                                  {wxACCEL_CTRL, '=', wxID_ZOOM_IN},
                                  {wxACCEL_CTRL | wxACCEL_SHIFT, '=', wxID_ZOOM_IN},
                                  {wxACCEL_CTRL, WXK_NUMPAD_ADD, wxID_ZOOM_IN},
                                  {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, wxID_ZOOM_OUT},
                                  {wxACCEL_CTRL, WXK_NUMPAD0, ID_ZOOM_FIT}};
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(extra)), extra));
    // Fills the submenu made above; m_recentMenu must exist before this call.
    RebuildRecentMenu();
}

void StudioFrame::RebuildRecentMenu() {
    // Removes the entry at position 0 until none is left, since the entries below move up each
    // time. Destroy also frees the item, where Remove would hand it back to the caller.
    while (m_recentMenu->GetMenuItemCount() > 0)
        m_recentMenu->Destroy(m_recentMenu->FindItemByPosition(0));
    const auto& paths = m_recent.Paths();
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::filesystem::path p(paths[i]);
        // The index goes into the id, and index + 1 becomes the mnemonic digit. The path
        // /work/site.lvxp in first place reads "1 site.lvxp   /work", with the 1 underlined. Both
        // parts go through MenuText because a folder or file name may contain "&".
        m_recentMenu->Append(ID_RECENT_FIRST + int(i), wxString::Format("&%zu ", i + 1) +
                                                           MenuText(p.filename().string()) + "   " +
                                                           MenuText(p.parent_path().string()));
    }
    if (paths.empty())
        m_recentMenu->Append(ID_RECENT_NONE, "No recent projects")->Enable(false);
}

// Called after a successful open or save. The result of Add is not used: when the list cannot be
// written, the project is open or saved all the same, and the menu shows the list in memory.
void StudioFrame::Remember(const std::string& path) {
    m_recent.Add(path);
    RebuildRecentMenu();
}

void StudioFrame::BuildToolbar() {
    wxToolBar* tb = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_FLAT);
    tb->SetToolBitmapSize(wxSize(24, 24));
    // The module writes its name into this buffer and is told its length in characters, not bytes.
    char16_t text[64] = {};
    Document().Module().m_toolbarText(text, 64);
    // The button says what it does; the element's own name stays in the tip.
    tb->AddTool(ID_INSERT, "Insert player", ToolbarBitmap(Document().Module()),
                wxString::FromUTF8("Insert a " + CString(text).ToUtf8() + " player"));
    tb->AddSeparator();
    // Bundles, so that the theme's icons are drawn at the screen's scale.
    tb->AddTool(wxID_OPEN, "Open",
                wxArtProvider::GetBitmapBundle(wxART_FILE_OPEN, wxART_TOOLBAR, wxSize(24, 24)));
    tb->AddTool(wxID_SAVE, "Save",
                wxArtProvider::GetBitmapBundle(wxART_FILE_SAVE, wxART_TOOLBAR, wxSize(24, 24)));
    tb->AddTool(ID_PUBLISH, "Publish",
                wxArtProvider::GetBitmapBundle(wxART_GO_FORWARD, wxART_TOOLBAR, wxSize(24, 24)),
                "Publish the page and open it in the browser");
    tb->AddSeparator();
    m_breakpoints = new wxChoice(tb, ID_BREAKPOINT);
    // The entries are added in the order of StudioBreakpoints, so a selection index is also an
    // index into that list. The handler below and the loops in SwitchBreakpoint and OpenProject
    // rely on it.
    for (const StudioBreakpoint& b : StudioBreakpoints())
        m_breakpoints->Append(wxString::FromUTF8(b.label));
    // Entry 0 has to be the breakpoint a new document starts at, -1. NewProject selects it by the
    // same number.
    m_breakpoints->SetSelection(0);
    m_breakpoints->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        SwitchBreakpoint(StudioBreakpoints()[size_t(e.GetSelection())].breakpoint);
    });
    tb->AddControl(m_breakpoints, "Breakpoint");
    tb->Realize();
}

void StudioFrame::ShowError(const std::string& heading, const std::string& message) {
    TellUser(this, message, MessageKind::Error, heading);
}

// p refers into the document's list of players, so it is good only until that list changes next.
// The canvas hears of the new player before it is asked to select it.
void StudioFrame::InsertPlayer(const std::string& id) {
    StudioPlayer& p = m_doc.Insert(id);
    m_canvas->DocumentChanged();
    m_canvas->Select(p.id);
}

// Opens the element's property sheet and records what it changed as one undo step. An id that
// names no player, such as the empty one of an empty selection, does nothing.
void StudioFrame::EditPlayer(const std::string& id) {
    StudioPlayer* p = m_doc.Find(id);
    if (!p)
        return;
    // OK may change any setting and the stored sizes of this breakpoint: the
    // step keeps the whole record before and after.
    const PlayerState before = m_doc.StateOf(*p, true);
    // The sheet stores the sizes of the breakpoint being designed: its title
    // says which from the moment it shows. The first modal dialog that the
    // element opens is its sheet; those it opens from the sheet keep theirs.
    class SheetTitle : public wxModalDialogHook {
      public:
        // The hook is active exactly as long as the object lives, so it is unregistered even when
        // the sheet throws.
        explicit SheetTitle(const wxString& editing) : m_editing(editing) { Register(); }
        ~SheetTitle() override { Unregister(); }

      protected:
        int Enter(wxDialog* d) override {
            if (!m_done && !d->GetTitle().EndsWith(m_editing))
                d->SetTitle(d->GetTitle() + m_editing);
            // Set for the first dialog whatever its title was, so that message boxes and pickers
            // opened from the sheet keep their own.
            m_done = true;
            // The dialog is to appear as usual; the hook only changes its title on the way.
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}

      private:
        const wxString m_editing;
        bool m_done = false;
    };
    {
        // The inner block ends the hook's life as soon as the sheet closes, before other dialogs
        // can open.
        const SheetTitle title(wxString::FromUTF8(" \u2014 " + BreakpointLabel(m_doc.Breakpoint())));
        // The element's sheet is modal over this frame; HWND is the toolkit window.
        p->element->Properties(reinterpret_cast<HWND>(static_cast<wxWindow*>(this)));
    }
    m_doc.SetBounds(*p, p->bounds); // a new layout may change the minimum size
    // The state after is taken once SetBounds has enforced the minimum size, so that Redo restores
    // the corrected bounds. If the sheet changed nothing, both states are equal and Record drops
    // the step.
    m_doc.Record({"Properties", {{p->id, before, m_doc.StateOf(*p, true)}}});
    m_canvas->DocumentChanged();
    UpdateStatus();
}

// Returns true when tracks were added, and false when the player is missing or the work was
// cancelled. A file that is refused makes the work throw; that exception goes on to the caller,
// with the player still untouched.
bool StudioFrame::AddTracksToPlayer(const std::string& id, const std::vector<std::string>& files) {
    if (!m_doc.Find(id))
        return false;
    // Tags, covers and loudness are read on a thread of their own; the
    // player changes here, once they all are.
    TrackReading how = m_doc.TrackReadingHere();
    std::vector<std::string> warnings;
    std::vector<CString> tracks;
    try {
        // The work writes to warnings, tracks and how, which are locals held by reference. It
        // therefore depends on RunInBackground returning only when the work is over, and nothing
        // here reads them before that.
        RunInBackground(this, "Adding tracks",
                        "Reading and measuring " + Counted(files.size(), "file", "files") + " for " + id +
                            ".",
                        [&](BackgroundWork& work) {
                            how.warnings = &warnings;
                            how.progress = [&work](size_t done, size_t total) { work.Report(done, total); };
                            // The reader asks this as it goes; a cancel comes back here as
                            // WorkCancelled and not as a half-filled list.
                            how.cancelled = [&work] { return work.Cancelled(); };
                            tracks = TrackRecordsFromFiles(files, how);
                        });
    } catch (const WorkCancelled&) {
        SetStatusText("Adding the tracks was cancelled; the player is as it was", 0);
        return false;
    }
    // Looked up again and not kept from the check at the top: a pointer into the document's list
    // would not survive a change of that list made while the files were being read.
    StudioPlayer* p = m_doc.Find(id);
    if (!p)
        return false;
    // Dropped tracks are one step, undone with the whole record like the sheet's OK.
    const PlayerState before = m_doc.StateOf(*p, true);
    m_doc.PutTracks(*p, tracks);
    m_doc.SetBounds(*p, p->bounds); // more tracks may change the minimum size
    m_doc.Record({"Add Tracks", {{p->id, before, m_doc.StateOf(*p, true)}}});
    m_canvas->DocumentChanged();
    UpdateStatus();
    // Written after UpdateStatus, which would otherwise overwrite the first field with the
    // player's position.
    SetStatusText(wxString::FromUTF8("Added " + Counted(files.size(), "track", "tracks") + " to " + id), 0);
    // A scripted session hears them on stderr, as its publish warnings.
    if (IsScriptedSession()) {
        // Written directly and not through TellUser, so these warnings are not counted and do not
        // turn a scripted run's exit code into 1.
        for (const std::string& w : warnings)
            std::fprintf(stderr, "lumivox-studio: warning: %s\n", TerminalText(w).c_str());
    } else if (!warnings.empty()) {
        std::string message = "Added the tracks, with warnings:";
        for (const std::string& w : warnings)
            message += "\n  " + w;
        wxMessageBox(wxString::FromUTF8(message), "Lumivox Studio", wxOK | wxICON_WARNING, this);
    }
    return true;
}

void StudioFrame::ToggleEvenLoudness(const std::string& id) {
    StudioPlayer* p = m_doc.Find(id);
    if (!p)
        return;
    // The object record is left out of both states, because the setting is a field of its own in
    // PlayerState. The step stays small, and undoing it does not have to rebuild the element.
    const PlayerState before = m_doc.StateOf(*p, false);
    p->evenLoudness = !p->evenLoudness;
    m_doc.Record({"Even Loudness", {{p->id, before, m_doc.StateOf(*p, false)}}});
    UpdateStatus();
}

void StudioFrame::DeletePlayer(const std::string& id) {
    if (!m_doc.Find(id))
        return;
    m_doc.Remove(id);
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::DeleteSelection() {
    const std::vector<std::string> ids = m_canvas->Selection();
    // A single player goes through DeletePlayer, the same path as a deletion by id. For none or
    // several, RemovePlayers records one step for them all, or no step when there is nothing to
    // remove.
    if (ids.size() == 1)
        return DeletePlayer(ids.front());
    m_doc.RemovePlayers(ids, "Delete Players");
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::CopySelection() {
    const std::vector<std::string> ids = m_canvas->Selection();
    if (ids.empty())
        return;
    // The text is made from the players as they are now, so later edits do not reach what was
    // copied.
    if (!LvxSetClipboardText(CString::FromUtf8(m_doc.CopyPlayers(ids))))
        return ShowError("The players were not copied",
                         "The system clipboard could not be opened. Try again in a moment.");
    SetStatusText(wxString::FromUTF8("Copied " + Counted(ids.size(), "player", "players")), 0);
}

// Copies and removes in two calls, unlike CutPlayers, so that the clipboard can refuse in between.
// RemovePlayers runs only after the text was accepted, and Undo brings the players back as one
// step.
void StudioFrame::CutSelection() {
    const std::vector<std::string> ids = m_canvas->Selection();
    if (ids.empty())
        return;
    // Nothing leaves the page unless the clipboard has it.
    if (!LvxSetClipboardText(CString::FromUtf8(m_doc.CopyPlayers(ids))))
        return ShowError(
            "The players were not cut",
            "The system clipboard could not be opened, so they stay on the page. Try again in a moment.");
    m_doc.RemovePlayers(ids, "Cut");
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::Paste() {
    CString text;
    std::vector<std::string> ids;
    try {
        // A clipboard without text is raised as an exception too, so that it ends in the same
        // handler as text of the wrong form. PastePlayers changes nothing when it throws, so the
        // page needs no repair.
        if (!LvxGetClipboardText(text))
            throw HostError("the clipboard holds no Lumivox players");
        ids = m_doc.PastePlayers(text.ToUtf8());
    } catch (const std::exception& e) {
        // Other text on the clipboard is no error of the designer's: the
        // status line says why nothing came.
        SetStatusText(wxString::FromUTF8(std::string("Nothing pasted: ") + e.what()), 0);
        return;
    }
    m_canvas->DocumentChanged();
    // The pasted players become the selection, so that they can be dragged or aligned at once. The
    // canvas has to hear of them first.
    m_canvas->SetSelection(ids);
    UpdateStatus();
}

void StudioFrame::DuplicateSelection() {
    const std::vector<std::string> ids = m_doc.DuplicatePlayers(m_canvas->Selection());
    // Nothing was selected, so no player was added and the selection is left alone.
    if (ids.empty())
        return;
    m_canvas->DocumentChanged();
    m_canvas->SetSelection(ids);
    UpdateStatus();
}

void StudioFrame::AlignSelection(Alignment how) {
    // The menu offers this from two selected players up, and distributing from three; UpdateStatus
    // sets both limits.
    m_doc.AlignPlayers(m_canvas->Selection(), how);
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::DistributeSelection(Axis axis) {
    m_doc.DistributePlayers(m_canvas->Selection(), axis);
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::Undo() {
    ShowHistoryStep(m_doc.Undo());
}

void StudioFrame::Redo() {
    ShowHistoryStep(m_doc.Redo());
}

// Shared by Undo and Redo. After undoing a paste, none of the step's identifiers exists any more;
// the selection is then left to the canvas and not set to an empty list.
void StudioFrame::ShowHistoryStep(const std::vector<std::string>& ids) {
    m_canvas->DocumentChanged();
    // A step of several players selects those of them that are still there.
    std::vector<std::string> there;
    for (const std::string& id : ids)
        if (m_doc.Find(id))
            there.push_back(id);
    if (!there.empty())
        m_canvas->SetSelection(there);
    UpdateStatus();
}

// Returns true when the caller may go on and replace or close the project: nothing was unsaved,
// the designer gave the changes up, or they were saved. A cancel or a failed save returns false,
// and the caller must stop.
bool StudioFrame::ConfirmDiscard(const std::string& doing) {
    if (!m_doc.Dirty())
        return true;
    const std::string name = m_doc.Path().empty() ? std::string("the new project")
                                                  : std::filesystem::path(m_doc.Path()).filename().string();
    switch (AskSaveChanges(this, name, doing)) {
    case SaveAnswer::DontSave:
        return true;
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Save:
        break;
    }
    // A project that was never saved needs a name first. Cancelling that dialog also returns
    // false, so backing out of it does not lose the project.
    if (m_doc.Path().empty())
        return ShowSaveAsDialog();
    try {
        SaveProject(m_doc.Path());
        // True only after SaveProject came back without throwing, which is what allows the caller
        // to drop the document.
        return true;
    } catch (const std::exception& x) {
        ShowError("The project was not saved",
                  std::string(x.what()) + "\nChoose another folder or name with File \u203a Save As.");
        return false;
    }
}

// Everything that shows the old project is reset along with the document: the breakpoint choice,
// the selection, the canvas, the status line and the page list.
void StudioFrame::NewProject() {
    if (!ConfirmDiscard("starting a new project"))
        return;
    m_doc.New();
    m_breakpoints->SetSelection(0);
    m_canvas->Select("");
    m_canvas->DocumentChanged();
    UpdateStatus();
    ShowPages();
}

void StudioFrame::OpenRecent(size_t index) {
    if (index >= m_recent.Paths().size())
        return;
    // A copy, because the list may change before the path is used. With A, B and C listed, index 1
    // is B; if the question below saves C, the list becomes C, A, B and index 1 is now A. Remove
    // would also be erasing the very string it was given by reference.
    const std::string path = m_recent.Paths()[index];
    if (!ConfirmDiscard("opening another project"))
        return;
    if (!std::filesystem::exists(path)) {
        // Only the entry is dropped. The open project, possibly just saved by the question above,
        // stays open.
        m_recent.Remove(path);
        RebuildRecentMenu();
        ShowError("The project is not there any more",
                  path + " no longer exists, so it was taken off the recent projects. Open it from where it "
                         "is now with File \u203a Open.");
        return;
    }
    try {
        OpenProject(path);
    } catch (const std::exception& e) {
        ShowError("The project was not opened",
                  std::string(e.what()) + "\nThe project that was open stays as it was.");
    }
}

void StudioFrame::OpenManual() {
    const std::string manual = m_doc.Module().ManualPath();
    const auto r =
        reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", Wide(manual), nullptr, nullptr, 1));
    // SE_ERR_FNF is one of the error values up to 32, so it has to be tested before the general
    // case for its own message to appear.
    if (r == SE_ERR_FNF)
        ShowError("The manual was not shown",
                  "It was not found at " + manual + ". Reinstall Lumivox Studio to get it back.");
    else if (r <= 32)
        ShowError("The manual was not shown",
                  "It could not be opened because no viewer could be started (xdg-open is missing):\n" +
                      manual);
}

// Called from the toolbar's choice as well as by other code, so the choice is set here too.
// Setting it from code sends no wxEVT_CHOICE, so the call does not repeat itself. A width that is
// not in the list leaves the choice where it was.
void StudioFrame::SwitchBreakpoint(int breakpoint) {
    m_doc.SelectBreakpoint(breakpoint);
    const auto& list = StudioBreakpoints();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].breakpoint == breakpoint)
            m_breakpoints->SetSelection(int(i));
    m_canvas->DocumentChanged();
    UpdateStatus();
}

// Does not ask about unsaved changes; callers do that first through ConfirmDiscard. When Open
// throws, the lines below are skipped, so the window and the recent list still belong to the
// project that was open.
void StudioFrame::OpenProject(const std::string& path) {
    m_doc.Open(path);
    Remember(path);
    const auto& list = StudioBreakpoints();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].breakpoint == m_doc.Breakpoint())
            m_breakpoints->SetSelection(int(i));
    m_canvas->Select(m_doc.Players().empty() ? std::string() : m_doc.Players().front().id);
    m_canvas->DocumentChanged();
    UpdateStatus();
    ShowPages();
}

// Throws when the file cannot be written, before the path is remembered. UpdateStatus then takes
// the mark for unsaved changes out of the window's title.
void StudioFrame::SaveProject(const std::string& path) {
    m_doc.Save(path);
    Remember(path);
    UpdateStatus();
}

// Returns true only when the project was written. Callers such as ConfirmDiscard take false as a
// reason to stop.
bool StudioFrame::SaveProjectAs(const std::string& chosen) {
    const std::string path = WithProjectExtension(chosen);
    // The dialog asked about the name it returned, not about the one made here.
    if (path != chosen && std::filesystem::exists(path) && !AskReplace(this, path))
        return false;
    try {
        SaveProject(path);
        return true;
    } catch (const std::exception& x) {
        ShowError("The project was not saved",
                  std::string(x.what()) + "\nChoose another folder or name with File \u203a Save As.");
        return false;
    }
}

std::string StudioFrame::StartFolder() const {
    // The project's own folder, else the last project's: where the designer
    // keeps their work, rather than wherever the studio was started.
    std::string project = m_doc.Path();
    if (project.empty() && !m_recent.Paths().empty())
        project = m_recent.Paths().front();
    if (project.empty())
        return "";
    // Made absolute first, because a bare "site.lvxp" has no parent path; as an absolute path its
    // parent is the current folder.
    const std::filesystem::path folder = std::filesystem::absolute(project).parent_path();
    std::error_code ec;
    // The form with an error code does not throw, so a folder that is gone or cannot be read gives
    // an empty string, and the dialog picks its own starting place.
    return std::filesystem::is_directory(folder, ec) ? folder.string() : "";
}

bool StudioFrame::ShowSaveAsDialog() {
    const std::filesystem::path current = m_doc.Path();
    wxFileDialog dlg(this, "Save project", wxString::FromUTF8(StartFolder()),
                     current.empty() ? wxString("site.lvxp")
                                     : wxString::FromUTF8(current.filename().string()),
                     "Lumivox projects (*.lvxp)|*.lvxp", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    return SaveProjectAs(dlg.GetPath().ToStdString(wxConvUTF8));
}

// Ends in one of three ways: the path of the first page on success, an empty string when the
// designer stopped it, or an exception when publishing failed. The status line is already set in
// the first two cases. Callers must test for the empty string before using the path.
std::string StudioFrame::PublishTo(const std::string& dir, const PublishSettings& chosen,
                                   std::vector<std::string>* warningsOut) {
    std::string page;
    std::vector<std::string> warnings;
    // A copy, since agreeing to replace a foreign page changes the setting for this publish alone.
    PublishSettings settings = chosen;
    // The site is made on a thread of its own from copies of the players, and
    // moved into the folder only once it is complete: a cancel leaves the
    // site there as it was.
    const auto publish = [&] {
        // This may run twice, so warnings from a first attempt must not be reported again with
        // those of the second.
        warnings.clear();
        // Taken on the window's thread, where the document may be read. The worker then uses only
        // the job, and a second attempt prepares a new one with the changed setting.
        SitePublish job = m_doc.PreparePublish(dir, settings);
        // Asked about before the work starts, so that no question waits behind its dialog.
        if (!settings.replaceForeignPage)
            CheckNoForeignPage(job.pages, dir);
        RunInBackground(this, "Publishing",
                        "Publishing the site into " + dir + (settings.localFonts ? ", with its fonts." : "."),
                        [&](BackgroundWork& work) {
                            PublishProgress progress;
                            progress.report = [&work](size_t done, size_t total) {
                                work.Report(done, total);
                            };
                            progress.cancelled = [&work] { return work.Cancelled(); };
                            // The worker fills page and warnings, which are read only after
                            // RunInBackground has returned.
                            page = job.Run(&warnings, progress);
                        });
    };
    try {
        // Two nested blocks, because the second publish runs inside a handler. An exception thrown
        // there is not seen by the other handlers of the same try, so the outer block is what
        // catches a cancel or missing files from either attempt.
        try {
            publish();
        } catch (const ForeignPage& e) {
            if (!AskReplacePage(this, e.page)) {
                SetStatusText(wxString::FromUTF8("Not published: " + e.page + " was kept"), 0);
                return "";
            }
            settings.replaceForeignPage = true;
            publish();
        }
    } catch (const WorkCancelled&) {
        SetStatusText(wxString::FromUTF8("Publishing was cancelled; " + dir + " is as it was"), 0);
        return "";
    } catch (const PublishIncomplete& e) {
        // The page was written but not every file it links: the designer stays
        // at their breakpoint, and the caller shows the list of what is missing.
        m_doc.SelectBreakpoint(m_doc.Breakpoint());
        m_canvas->DocumentChanged();
        SetStatusText(wxString::FromUTF8("Published " + e.page + " with missing files"), 0);
        // A dialog has room for a screenful; the rest is counted.
        constexpr size_t kShown = 15;
        // Up to 15 failures, the original exception goes on with its full list. With 20, the
        // message names the first 15 and ends with "... and 5 more".
        if (e.failures.size() <= kShown)
            throw;
        std::string message =
            "published " + e.page + ", but " + std::to_string(e.failures.size()) + " files did not land:";
        for (size_t i = 0; i < kShown; ++i)
            message += "\n  " + e.failures[i];
        throw HostError(message + "\n  ... and " + std::to_string(e.failures.size() - kShown) + " more");
    }
    m_canvas->DocumentChanged();
    // Goes to standard error in both kinds of session. As it does not pass through TellUser, it
    // leaves the scripted exit code alone.
    for (const std::string& w : warnings)
        std::fprintf(stderr, "lumivox-studio: warning: %s\n", TerminalText(w).c_str());
    // Filled only on success; after a cancel or an exception the caller's list is as it was.
    if (warningsOut)
        *warningsOut = warnings;
    // Off in a scripted session and with --no-browser.
    if (m_openBrowser)
        OpenInBrowser(page);
    SetStatusText(wxString::FromUTF8("Published " + page), 0);
    return page;
}

// Derives the title, the three status fields and the state of the menus from the document and the
// canvas. It keeps nothing of its own, so it can be called after any change, but it has to come
// after the selection is final. A message meant to stay in the first field must be written after
// this call.
void StudioFrame::UpdateStatus() {
    SetTitle(wxString::FromUTF8(WindowTitle(m_doc.Path(), m_doc.Dirty())));
    const std::vector<std::string> selection = m_canvas->Selection();
    // The cases go from many to none: a count for several players, place and size for one, and a
    // summary of the page when the selected id names no player.
    if (selection.size() > 1) {
        SetStatusText(wxString::FromUTF8(Counted(selection.size(), "player", "players") + " selected"), 0);
    } else if (StudioPlayer* p = m_doc.Find(m_canvas->Selected())) {
        // The box as this breakpoint shows it, which a narrow page narrows.
        const RECT d = m_canvas->DisplayRect(*p);
        SetStatusText(wxString::Format("%s at %d, %d, size %d x %d at %s", wxString::FromUTF8(p->id),
                                       int(d.left), int(d.top), int(d.right - d.left), int(d.bottom - d.top),
                                       wxString::FromUTF8(BreakpointLabel(m_doc.Breakpoint()))),
                      0);
    } else {
        SetStatusText(wxString::FromUTF8(PageSummary(m_doc.Players().size())), 0);
    }
    SetStatusText(wxString::FromUTF8(m_canvas->Warning()), 1);
    SetStatusText(wxString::FromUTF8(BreakpointLabel(m_doc.Breakpoint())), 2);

    wxMenuBar* bar = GetMenuBar();
    const std::string undo = m_doc.UndoName(), redo = m_doc.RedoName();
    // SetLabel replaces the shortcut together with the text, so it is repeated after the tab. With
    // a step called Delete the entry reads "Undo Delete"; with no step it is plain "Undo". The
    // name passes through MenuText so that an "&" in it is shown.
    bar->SetLabel(wxID_UNDO, "&Undo" + MenuText(undo.empty() ? "" : " " + undo) + "\tCtrl+Z");
    bar->SetLabel(wxID_REDO, "&Redo" + MenuText(redo.empty() ? "" : " " + redo) + "\tCtrl+Shift+Z");
    bar->Enable(wxID_UNDO, m_doc.CanUndo());
    bar->Enable(wxID_REDO, m_doc.CanRedo());
    const bool selected = m_doc.Find(m_canvas->Selected()) != nullptr;
    bar->SetLabel(wxID_DELETE, selection.size() > 1 ? "&Delete Players\tDel" : "&Delete Player\tDel");
    bar->Enable(wxID_DELETE, selected);
    // The casts give the braced list a single element type, as the ids come from two different
    // enumerations.
    for (int id : {int(wxID_CUT), int(wxID_COPY), int(ID_DUPLICATE)})
        bar->Enable(id, selected);
    bar->Enable(wxID_SELECTALL, !m_doc.Players().empty());
    for (int id = ID_ALIGN_LEFT; id <= ID_ALIGN_BOTTOM; ++id)
        bar->Enable(id, selection.size() >= 2);
    // Distributing moves what lies between the outer players, so it needs at least three, where
    // aligning needs two.
    bar->Enable(ID_DISTRIBUTE_H, selection.size() >= 3);
    bar->Enable(ID_DISTRIBUTE_V, selection.size() >= 3);
    bar->Enable(ID_PROPERTIES, selected);
    bar->Enable(ID_EVEN_LOUDNESS, selected);
    // The test of selected comes first and guards the pointer: without a player Find returns null,
    // and the tick is simply removed.
    bar->Check(ID_EVEN_LOUDNESS, selected && m_doc.Find(m_canvas->Selected())->evenLoudness);
}

void StudioFrame::OnOpen(wxCommandEvent&) {
    // Asked before the file dialog, so a cancel there ends the command early. Changes that were
    // saved at this point stay saved even if no other project is chosen afterwards.
    if (!ConfirmDiscard("opening another project"))
        return;
    wxFileDialog dlg(this, "Open project", wxString::FromUTF8(StartFolder()), "",
                     "Lumivox projects (*.lvxp)|*.lvxp|All files (*)|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK)
        return;
    try {
        OpenProject(dlg.GetPath().ToStdString(wxConvUTF8));
    } catch (const std::exception& e) {
        ShowError("The project was not opened",
                  std::string(e.what()) + "\nThe project that was open stays as it was.");
    }
}

// The first save of a project has no path and becomes Save As; later ones write to the same file
// without asking.
void StudioFrame::OnSave(wxCommandEvent& e) {
    if (m_doc.Path().empty())
        return OnSaveAs(e);
    try {
        SaveProject(m_doc.Path());
    } catch (const std::exception& x) {
        ShowError("The project was not saved",
                  std::string(x.what()) + "\nChoose another folder or name with File \u203a Save As.");
    }
}

void StudioFrame::OnSaveAs(wxCommandEvent&) {
    ShowSaveAsDialog();
}

void StudioFrame::OnPublish(wxCommandEvent&) {
    // m_publish belongs to the frame, so the dialog opens next time with the choices last
    // confirmed.
    if (!AskPublish(this, m_publish))
        return;
    try {
        std::vector<std::string> warnings;
        // replaceForeignPage is not copied from the dialog and stays false, so a page from
        // elsewhere is asked about again at each publish.
        PublishSettings settings;
        settings.localFonts = m_publish.localFonts;
        settings.pageSwap = m_publish.pageSwap;
        settings.resume = m_publish.resume;
        const std::string page = PublishTo(m_publish.folder, settings, &warnings);
        // PublishTo has written the warnings to stderr already, which is all
        // a scripted session gets, as from its publish step.
        if (!page.empty() && !warnings.empty() && !IsScriptedSession()) {
            std::string message = "Published " + page + ", with warnings:";
            for (const std::string& w : warnings)
                message += "\n  " + w;
            TellUser(this, message, MessageKind::Warning);
        }
    } catch (const std::exception& x) {
        ShowError("The site was not published",
                  std::string(x.what()) + "\nMend what is named above, then publish again.");
    }
}

void StudioFrame::OnDelete(wxCommandEvent&) {
    DeleteSelection();
}

void StudioFrame::OnClose(wxCloseEvent& e) {
    // A page whose every player was deleted is a change as well.
    if (e.CanVeto() && !ConfirmDiscard("closing")) {
        e.Veto();
        return;
    }
    // The toolkit deletes the frame once its pending events are handled; deleting it directly here
    // would pull it from under the event in progress.
    Destroy();
}

// The module once the studio ends; never unloaded (see StudioApp::OnExit).
static ElementModule* volatile s_keptModule = nullptr;

namespace {
// The command line, once for the toolkit's parser and for --help, which is
// answered before the toolkit starts: it needs no display.
const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_OPTION, "m", "module",
     "the element module to load (default: $LUMIVOX_MODULE, else next to the program or in ../lib/lumivox/)",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "s", "script", "run a scripted session from this file, then quit",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "n", "no-browser", "do not open published pages in the browser", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_SWITCH, "h", "help", "show this help and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "V", "version", "show the version and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "project", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0}};

void PrintHelp() {
    std::printf("Usage: lumivox-studio [OPTION]... [PROJECT.lvxp]\n"
                "Design a page with Lumivox players: insert, move and resize them, edit them in the\n"
                "element's property sheet, switch breakpoints, save the project and publish the page.\n\n"
                "Options:\n");
    for (const wxCmdLineEntryDesc& d : kCommandLine) {
        // Skips the project parameter, which the usage line covers, and the entry that ends the
        // table.
        if (d.kind != wxCMD_LINE_OPTION && d.kind != wxCMD_LINE_SWITCH)
            continue;
        std::string left = std::string("-") + d.shortName + ", --" + d.longName;
        // The parser's table has no word for an option's value, so it is chosen here: the module's
        // line begins "-m, --module=PATH" and the script's "-s, --script=FILE". Another option
        // with a value would be shown with FILE.
        if (d.kind == wxCMD_LINE_OPTION)
            left += std::string("=") + (std::strcmp(d.longName, "module") == 0 ? "PATH" : "FILE");
        std::printf("  %-24s %s\n", left.c_str(), d.description);
    }
    std::printf("\nA script holds one command a line (insert, drag, resize, nudge, properties with its\n"
                "sheet steps, menu, breakpoint, save, save-as, open, publish, screenshot, wait, close).\n"
                "Recent projects are kept in $XDG_CONFIG_HOME/lumivox/recent-projects (else\n"
                "~/.config/lumivox/). The user manual is lumivox.pdf next to the module (Help > Manual).\n");
}
} // namespace

// Holds the module and the exit code for the whole run. OnInit loads the module, builds the frame
// and queues the script; OnRun runs the event loop and settles the exit code; OnExit lets go of
// the module. When OnInit returns false, the program ends without entering the loop.
class StudioApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        wxCmdLineParser cmd(kCommandLine, argc, argv);
        // Zero means that the command line was understood. For help or a wrong option the parser
        // has already shown its text.
        if (cmd.Parse() != 0)
            return false;
        wxString modulePath, script;
        cmd.Found("module", &modulePath);
        // From here on no message of a scripted session waits for a person.
        const bool scripted = cmd.Found("script", &script);
        SetScriptedSession(scripted);
        try {
            // Must happen before the frame is made: the frame's document keeps a reference to the
            // module and not a copy.
            m_module =
                std::make_unique<ElementModule>(ElementModule::Locate(modulePath.ToStdString(wxConvUTF8)));
        } catch (const std::exception& e) {
            if (!scripted)
                wxMessageBox(wxString::FromUTF8(e.what()), "Lumivox Studio", wxOK | wxICON_ERROR);
            std::fprintf(stderr, "lumivox-studio: %s\n", e.what());
            return false;
        }
        // Not deleted here: the frame destroys itself in OnClose.
        auto* frame = new StudioFrame(*m_module, !scripted && !cmd.Found("no-browser"));
        frame->Show();
        if (cmd.GetParamCount() == 1) {
            try {
                frame->OpenProject(cmd.GetParam(0).ToStdString(wxConvUTF8));
            } catch (const std::exception& e) {
                // Without a script the studio goes on with an empty project, so the designer can
                // open another file.
                TellUser(frame, e.what(), MessageKind::Error, "The project was not opened");
                // A script written for that project cannot run without it, as
                // after a failed open step.
                if (scripted)
                    return false;
            }
        }
        if (scripted) {
            std::ifstream in(script.ToStdString(wxConvUTF8));
            if (!in) {
                std::fprintf(stderr, "lumivox-studio: cannot read script %s\n", script.utf8_str().data());
                return false;
            }
            try {
                auto steps = ParseStudioScript(std::string(std::istreambuf_iterator<char>(in), {}));
                // Parsing comes first, so a script that cannot be read as steps stops the program
                // before its first step runs. The callback leaves the script's result in m_exit
                // for OnRun to return.
                RunStudioScript(frame, std::move(steps), [this](int code) { m_exit = code; });
            } catch (const std::exception& e) {
                std::fprintf(stderr, "lumivox-studio: %s\n", e.what());
                return false;
            }
        }
        return true;
    }
    // The toolkit ignores what OnExit returns; the process's exit code is what
    // OnRun returns, so a failed script step must come out here.
    int OnRun() override {
        // Returns when the event loop ends. The script's own code takes precedence, then the
        // loop's. If both are 0, a single message counted during a scripted session still makes
        // the result 1, so a run whose steps passed but which showed a warning through TellUser
        // does not count as a success.
        const int code = wxApp::OnRun();
        if (m_exit != 0)
            return m_exit;
        return code != 0 ? code : ScriptedMessagesTold() > 0 ? 1 : 0;
    }
    int OnExit() override {
        // The module stays loaded: toolkit objects it made may outlive the frame.
        // Held by a global, so a leak checker sees it kept on purpose.
        s_keptModule = m_module.release();
        return m_exit;
    }

  private:
    // Owned here until OnExit releases it, which is after the event loop and so after the last use
    // by the frame's handlers.
    std::unique_ptr<ElementModule> m_module;
    int m_exit = 0;
};

// Makes the application known to the toolkit without generating a main function, which leaves room
// for the one below.
wxIMPLEMENT_APP_NO_MAIN(StudioApp);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // What follows "--" is not an option, so a project file that is really named -h can still
        // be opened.
        if (a == "--")
            break;
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        }
        if (a == "--version" || a == "-V") {
            std::printf("lumivox-studio %s\n", LUMIVOX_VERSION);
            return 0;
        }
    }
    // Everything else is left to the toolkit, which creates StudioApp and parses the same
    // arguments again in OnInit.
    return wxEntry(argc, argv);
}
