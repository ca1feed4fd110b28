// Starting the toolkit for a host that is not a wxWidgets program, and the
// compact control style that lets controls take their template sizes.
#include "platform/ui/gtkshim.h"
#include "platform/ui/internal.h"
#include <cstdio>
#include <cstdlib>
#include <wx/evtloop.h>

using namespace lvxui;

namespace {
class LvxApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

bool g_ours = false;
bool g_css = false;

// The module may be unloaded by a host that never ran an event loop; the
// toolkit we started goes with the process.
struct Shutdown {
    ~Shutdown() {
        if (g_ours && wxTheApp)
            wxEntryCleanup();
    }
} g_shutdown;

// GTK's theme gives entries, buttons and lists paddings and minimum heights
// for touch-sized controls; dialog templates were laid out for controls about
// 20 pixels high. Scoped to the layer's own windows, so a host's windows keep
// their look.
const char* kCss = R"(
.lvx-dialog entry { min-height: 0; padding: 0 3px; }
.lvx-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }
.lvx-dialog combobox button, .lvx-dialog button.combo { min-height: 0; padding: 0 2px 0 4px; }
.lvx-dialog combobox arrow { min-width: 10px; min-height: 10px; }
.lvx-dialog checkbutton { min-height: 0; padding: 0; }
.lvx-dialog checkbutton check { min-width: 11px; min-height: 11px; margin: 0 4px 0 0; }
.lvx-dialog notebook tab { min-height: 0; padding: 3px 10px; }
.lvx-dialog frame > border { border-radius: 0; }
.lvx-dialog frame > label { margin: 0 3px 0 5px; }
)";

void InstallCss() {
    if (g_css)
        return;
    g_css = gtk::AddScreenCss(kCss);
}

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}
} // namespace

bool LvxUiStartup() {
    if (wxTheApp) {
        InstallCss();
        return true;
    }
    // Overlay scroll bars stay hidden until the pointer passes over them; in
    // the track list the wide columns would then seem unreachable. A host that
    // starts the toolkit itself keeps its own choice, as does the user's
    // environment.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    static int argc = 1;
    static char arg0[] = "lumivox";
    static char* argv[] = {arg0, nullptr};
    wxApp::SetInstance(new LvxApp);
    if (!wxEntryStart(argc, argv))
        return false;
    if (!wxTheApp || !wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    g_ours = true;
    // A failed check of the toolkit must not open a message box in a host
    // that cannot answer it.
    wxSetAssertHandler(PrintAssert);
    InstallCss();
    return true;
}

namespace lvxui {
void StyleTopLevel(wxWindow* w) {
    gtk::AddStyleClass(w->GetHandle(), "lvx-dialog");
}
} // namespace lvxui
