// lumivox-studio: a small desktop host for the Lumivox element.
#include "host/studio/studio.h"
#include "host/published_files.h"
#include "host/studio/automation.h"
#include "platform/ui/shell.h"
#include <fstream>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/cmdline.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

namespace {
enum { ID_INSERT = wxID_HIGHEST + 1, ID_PUBLISH, ID_BREAKPOINT };

// The module's toolbar picture: light grey (#C0C0C0) is its transparent colour.
wxBitmap ToolbarBitmap(const ElementModule& module) {
    HBITMAP h = module.GetToolbarBitmap();
    const LvxBitmap* b = LvxBitmapOf(h);
    if (!b) {
        return wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, wxSize(16, 16));
    }
    wxImage img(b->width, b->height);
    img.InitAlpha();
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) {
            const std::uint32_t px = b->pixels[size_t(y) * b->width + x];
            const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, bl = px & 0xFF;
            img.SetRGB(x, y, r, g, bl);
            img.SetAlpha(x, y, (r == 0xC0 && g == 0xC0 && bl == 0xC0) ? 0 : 255);
        }
    DeleteObject(h);
    return wxBitmap(img.Scale(24, 24, wxIMAGE_QUALITY_NEAREST));
}

// Opens the page in the user's browser through the layer's shell call
// (xdg-open with the path as one argument, its exit collected by the loop).
void OpenInBrowser(const std::string& path) {
    const auto r = reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", Wide(path), nullptr, nullptr, 1));
    if (r <= 32)
        wxMessageBox("Could not start xdg-open to show " + wxString::FromUTF8(path), "Publish", wxICON_WARNING);
}
} // namespace

StudioFrame::StudioFrame(const ElementModule& module, bool openBrowser)
    : wxFrame(nullptr, wxID_ANY, "Lumivox Studio", wxDefaultPosition, wxSize(1360, 860)), m_doc(module),
      m_openBrowser(openBrowser) {
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...\tCtrl+Shift+S");
    file->AppendSeparator();
    file->Append(ID_PUBLISH, "&Publish...\tCtrl+P");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "&Quit\tCtrl+Q");
    auto* edit = new wxMenu;
    edit->Append(ID_INSERT, "&Insert player\tCtrl+I");
    edit->Append(wxID_DELETE, "&Delete player\tDel");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    SetMenuBar(bar);

    m_canvas = new DesignCanvas(this, m_doc);
    m_canvas->onChange = [this] { UpdateStatus(); };
    m_canvas->onActivate = [this](const std::string& id) { EditPlayer(id); };
    m_canvas->onDropFiles = [this](const std::string& id, const std::vector<std::string>& files) {
        AddTracksToPlayer(id, files);
    };
    BuildToolbar();
    CreateStatusBar(2);
    const int widths[] = {-3, -2};
    SetStatusWidths(2, widths);

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { InsertPlayer(); }, ID_INSERT);
    Bind(wxEVT_MENU, &StudioFrame::OnOpen, this, wxID_OPEN);
    Bind(wxEVT_MENU, &StudioFrame::OnSave, this, wxID_SAVE);
    Bind(wxEVT_MENU, &StudioFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, &StudioFrame::OnPublish, this, ID_PUBLISH);
    Bind(wxEVT_MENU, &StudioFrame::OnDelete, this, wxID_DELETE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(wxEVT_CLOSE_WINDOW, &StudioFrame::OnClose, this);
    UpdateStatus();
}

void StudioFrame::BuildToolbar() {
    wxToolBar* tb = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_FLAT);
    tb->SetToolBitmapSize(wxSize(24, 24));
    char16_t text[64] = {};
    Document().Module().m_toolbarText(text, 64);
    tb->AddTool(ID_INSERT, wxString::FromUTF8(CString(text).ToUtf8()), ToolbarBitmap(Document().Module()),
                "Insert a Lumivox player");
    tb->AddSeparator();
    tb->AddTool(wxID_OPEN, "Open", wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, wxSize(24, 24)));
    tb->AddTool(wxID_SAVE, "Save", wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, wxSize(24, 24)));
    tb->AddTool(ID_PUBLISH, "Publish", wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_TOOLBAR, wxSize(24, 24)),
                "Publish the page and open it in the browser");
    tb->AddSeparator();
    m_breakpoints = new wxChoice(tb, ID_BREAKPOINT);
    for (const StudioBreakpoint& b : StudioBreakpoints())
        m_breakpoints->Append(wxString::FromUTF8(b.label));
    m_breakpoints->SetSelection(0);
    m_breakpoints->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        SwitchBreakpoint(StudioBreakpoints()[size_t(e.GetSelection())].breakpoint);
    });
    tb->AddControl(m_breakpoints, "Breakpoint");
    tb->Realize();
}

void StudioFrame::ShowError(const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message), "Lumivox Studio", wxOK | wxICON_ERROR, this);
}

void StudioFrame::InsertPlayer(const std::string& id) {
    StudioPlayer& p = m_doc.Insert(id);
    m_canvas->DocumentChanged();
    m_canvas->Select(p.id);
}

void StudioFrame::EditPlayer(const std::string& id) {
    StudioPlayer* p = m_doc.Find(id);
    if (!p)
        return;
    // The element's sheet is modal over this frame; HWND is the toolkit window.
    p->element->Properties(reinterpret_cast<HWND>(static_cast<wxWindow*>(this)));
    m_doc.SetBounds(*p, p->bounds); // a new layout may change the minimum size
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::AddTracksToPlayer(const std::string& id, const std::vector<std::string>& files) {
    StudioPlayer* p = m_doc.Find(id);
    if (!p)
        return;
    m_doc.AddTracks(*p, files);
    m_doc.SetBounds(*p, p->bounds); // more tracks may change the minimum size
    m_canvas->DocumentChanged();
    UpdateStatus();
    SetStatusText(wxString::Format("Added %zu track(s) to %s", files.size(), wxString::FromUTF8(id)), 0);
}

void StudioFrame::SwitchBreakpoint(int breakpoint) {
    m_doc.SelectBreakpoint(breakpoint);
    const auto& list = StudioBreakpoints();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].breakpoint == breakpoint)
            m_breakpoints->SetSelection(int(i));
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::OpenProject(const std::string& path) {
    m_doc.Open(path);
    const auto& list = StudioBreakpoints();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].breakpoint == m_doc.Breakpoint())
            m_breakpoints->SetSelection(int(i));
    m_canvas->Select(m_doc.Players().empty() ? std::string() : m_doc.Players().front().id);
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::SaveProject(const std::string& path) {
    m_doc.Save(path);
    UpdateStatus();
}

std::string StudioFrame::PublishTo(const std::string& dir) {
    std::string page;
    try {
        page = m_doc.Publish(dir);
    } catch (const PublishIncomplete& e) {
        // The page was written but not every file it links: the designer stays
        // at their breakpoint, and the caller shows the list of what is missing.
        m_doc.SelectBreakpoint(m_doc.Breakpoint());
        m_canvas->DocumentChanged();
        SetStatusText(wxString::FromUTF8("Published " + e.page + " with missing files"), 0);
        // A dialog has room for a screenful; the rest is counted.
        constexpr size_t kShown = 15;
        if (e.failures.size() <= kShown)
            throw;
        std::string message =
            "published " + e.page + ", but " + std::to_string(e.failures.size()) + " files did not land:";
        for (size_t i = 0; i < kShown; ++i)
            message += "\n  " + e.failures[i];
        throw HostError(message + "\n  ... and " + std::to_string(e.failures.size() - kShown) + " more");
    }
    m_canvas->DocumentChanged();
    if (m_openBrowser)
        OpenInBrowser(page);
    SetStatusText(wxString::FromUTF8("Published " + page), 0);
    return page;
}

void StudioFrame::UpdateStatus() {
    wxString title = "Lumivox Studio";
    if (!m_doc.Path().empty())
        title += " - " + wxString::FromUTF8(m_doc.Path());
    if (m_doc.Dirty())
        title += " *";
    SetTitle(title);
    if (StudioPlayer* p = m_doc.Find(m_canvas->Selected())) {
        SetStatusText(wxString::Format("%s  at %d, %d  size %d x %d", wxString::FromUTF8(p->id), int(p->bounds.left),
                                       int(p->bounds.top), int(p->bounds.right - p->bounds.left),
                                       int(p->bounds.bottom - p->bounds.top)),
                      0);
    } else {
        SetStatusText(wxString::Format("%zu player(s); double-click a player to edit it", m_doc.Players().size()), 0);
    }
    SetStatusText(wxString::Format("breakpoint %d", m_doc.Breakpoint()), 1);
}

void StudioFrame::OnOpen(wxCommandEvent&) {
    wxFileDialog dlg(this, "Open project", "", "", "Lumivox projects (*.lvxp)|*.lvxp", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK)
        return;
    try {
        OpenProject(dlg.GetPath().ToStdString(wxConvUTF8));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void StudioFrame::OnSave(wxCommandEvent& e) {
    if (m_doc.Path().empty())
        return OnSaveAs(e);
    try {
        SaveProject(m_doc.Path());
    } catch (const std::exception& x) {
        ShowError(x.what());
    }
}

void StudioFrame::OnSaveAs(wxCommandEvent&) {
    wxFileDialog dlg(this, "Save project", "", "site.lvxp", "Lumivox projects (*.lvxp)|*.lvxp",
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return;
    try {
        SaveProject(dlg.GetPath().ToStdString(wxConvUTF8));
    } catch (const std::exception& x) {
        ShowError(x.what());
    }
}

void StudioFrame::OnPublish(wxCommandEvent&) {
    wxDirDialog dlg(this, "Publish the page into this folder");
    if (dlg.ShowModal() != wxID_OK)
        return;
    try {
        PublishTo(dlg.GetPath().ToStdString(wxConvUTF8));
    } catch (const std::exception& x) {
        ShowError(x.what());
    }
}

void StudioFrame::OnDelete(wxCommandEvent&) {
    if (m_canvas->Selected().empty())
        return;
    m_doc.Remove(m_canvas->Selected());
    m_canvas->DocumentChanged();
    UpdateStatus();
}

void StudioFrame::OnClose(wxCloseEvent& e) {
    if (e.CanVeto() && m_doc.Dirty() && !m_doc.Players().empty() &&
        wxMessageBox("Quit without saving the changes?", "Lumivox Studio", wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        e.Veto();
        return;
    }
    Destroy();
}

// The module once the studio ends; never unloaded (see StudioApp::OnExit).
static ElementModule* volatile s_keptModule = nullptr;

class StudioApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        wxCmdLineParser cmd(argc, argv);
        cmd.AddOption("m", "module", "the element module to load");
        cmd.AddOption("s", "script", "run a scripted session from this file, then quit");
        cmd.AddSwitch("n", "no-browser", "do not open published pages in the browser");
        cmd.AddParam("project", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
        if (cmd.Parse() != 0)
            return false;
        wxString modulePath, script;
        cmd.Found("module", &modulePath);
        try {
            m_module = std::make_unique<ElementModule>(ElementModule::Locate(modulePath.ToStdString(wxConvUTF8)));
        } catch (const std::exception& e) {
            wxMessageBox(wxString::FromUTF8(e.what()), "Lumivox Studio", wxOK | wxICON_ERROR);
            std::fprintf(stderr, "lumivox-studio: %s\n", e.what());
            return false;
        }
        const bool scripted = cmd.Found("script", &script);
        auto* frame = new StudioFrame(*m_module, !scripted && !cmd.Found("no-browser"));
        frame->Show();
        if (cmd.GetParamCount() == 1) {
            try {
                frame->OpenProject(cmd.GetParam(0).ToStdString(wxConvUTF8));
            } catch (const std::exception& e) {
                wxMessageBox(wxString::FromUTF8(e.what()), "Lumivox Studio", wxOK | wxICON_ERROR, frame);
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
        const int code = wxApp::OnRun();
        return m_exit != 0 ? m_exit : code;
    }
    int OnExit() override {
        // The module stays loaded: toolkit objects it made may outlive the frame.
        // Held by a global, so a leak checker sees it kept on purpose.
        s_keptModule = m_module.release();
        return m_exit;
    }

private:
    std::unique_ptr<ElementModule> m_module;
    int m_exit = 0;
};

wxIMPLEMENT_APP(StudioApp);
