// The colour popup and the property sheet driven through the display itself
// (pointer and keyboard events from xdotool), so that the toolkit's grab, key
// routing and focus handling are what is tested. It runs on a display of its
// own: see CMakeLists.txt.
#include "dialogs/color_picker.h"
#include "dialogs/color_popup.h"
#include "dialogs/control_ids.h"
#include "dialogs/track_editor.h"
#include "fixture.h"
#include "tests/support/temp_folder.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
bool Xdo(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the toolkit's events until done() holds or some seconds have passed.
bool PumpUntil(const std::function<bool()>& done, int seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        LvxPumpEvents();
    }
    return true;
}

class PickerHost : public CDialog {
  public:
    PickerHost() : CDialog(IDD_SETTINGS) {}
    CColorPicker picker;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_BACKGROUND_COLOR, picker); }
};

POINT Centre(CWnd& w) {
    RECT r;
    w.GetWindowRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
std::string At(POINT p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

class RealInput : public DialogTest {};

TEST_F(RealInput, PointerAndKeysReachThePopupInsideAModalDialog) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xdotool";
    (void)LvxModuleHandle(); // links the module's resources (the dialog template)
    PickerHost host;
    COLORREF afterMouse = 0, afterKeys = 0;
    bool opened = false, reopened = false;
    LvxPushModalScript([&](CWnd*) {
        host.picker.SetColor(RGB(0x12, 0x34, 0x56));
        ASSERT_TRUE(PumpUntil([&] { return host.IsWindowVisible() != 0; }));
        // Click the picker: the popup opens and takes the pointer.
        Xdo("mousemove " + At(Centre(host.picker)) + " click 1");
        opened = PumpUntil([&] { return dynamic_cast<CColorPopup*>(CWnd::GetCapture()) != nullptr; });
        if (opened) {
            auto* p = dynamic_cast<CColorPopup*>(CWnd::GetCapture());
            RECT cell = p->CellRect(5);
            POINT at{p->m_windowRect.left + (cell.left + cell.right) / 2,
                     p->m_windowRect.top + (cell.top + cell.bottom) / 2};
            Xdo("mousemove " + At(at));
            PumpUntil([&] { return p->m_hotIndex == 5; });
            Xdo("click 1");
            PumpUntil([&] { return !host.picker.m_popupOpen; });
            afterMouse = host.picker.GetColor();
        }
        // Open it again and choose with the keyboard: Down twice is Black.
        Xdo("mousemove " + At(Centre(host.picker)) + " click 1");
        reopened = PumpUntil([&] { return dynamic_cast<CColorPopup*>(CWnd::GetCapture()) != nullptr; });
        if (reopened) {
            Xdo("key Down Down Return");
            PumpUntil([&] { return !host.picker.m_popupOpen; });
            afterKeys = host.picker.GetColor();
        }
        host.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(host.DoModal(), IDCANCEL);
    EXPECT_TRUE(opened);
    EXPECT_EQ(afterMouse, RGB(0xA5, 0x2A, 0x2A)); // Brown, cell 5
    EXPECT_TRUE(reopened);
    EXPECT_EQ(afterKeys, RGB(0, 0, 0));
}

// Gives the keyboard to the one visible window of that title.
void FocusWindowNamed(const std::string& title) {
    Xdo("search --onlyvisible --name '^" + title + "$' windowfocus --sync");
}

// The display's visible windows of that title.
std::vector<std::string> WindowsNamed(const std::string& title) {
    std::vector<std::string> ids;
    if (FILE* p = popen(("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").c_str(), "r")) {
        char line[64];
        while (fgets(line, sizeof line, p))
            ids.emplace_back(std::string(line).substr(0, std::string(line).find('\n')));
        pclose(p);
    }
    return ids;
}

// Clicks control id until done() holds: a window that has just been given
// the keyboard restores its own focus first and may lose the first click to
// that. A click that opens a modal dialog returns only once it has closed.
bool ClickUntil(CWnd& dialog, int id, const std::function<bool()>& done) {
    CWnd* control = dialog.GetDlgItem(id);
    for (int attempt = 0; control && attempt < 5; ++attempt) {
        Xdo("mousemove " + At(Centre(*control)) + " click 1");
        if (PumpUntil(done, 1))
            return true;
    }
    return false;
}

bool ClickInto(CWnd& dialog, int id) {
    return ClickUntil(dialog, id, [id] { return LvxFocusedControlId() == id; });
}

// Replaces the text of the focused edit as typed keys do.
void TypeOver(const std::string& text) {
    Xdo("key ctrl+a");
    Xdo("type --delay 20 '" + text + "'");
}

// Each way of leaving the Settings page with a refused integer edit: the
// page stays, and the focus is in that edit with its text selected, so that
// what the user types next replaces it.
enum class Leave { TracksTab, CtrlPageUp, OkButton };
struct LeaveCase {
    const char* name;
    Leave how;
};

TEST_F(RealInput, ARefusedEditKeepsThePageAndTheFocus) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xdotool";
    const LeaveCase cases[] = {
        {"a click on the Tracks tab", Leave::TracksTab},
        {"Ctrl+PgUp", Leave::CtrlPageUp},
        {"a click on OK", Leave::OkButton},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CBrixelExtension e;
        bool typed = false, refused = false, focused = false, retyped = false;
        int activeAfter = -1, focusAfter = 0;
        RunSheet(e, [&](CPropertySheet& s) {
            CSettingsPage& page = SettingsOf(s);
            ASSERT_TRUE(PumpUntil([&] { return page.IsWindowVisible() != 0; }));
            FocusWindowNamed("Lumivox");
            ASSERT_TRUE(ClickInto(page, IDC_STACK_WIDTH));
            TypeOver("12x");
            typed = PumpUntil([&] { return ControlText(&page, IDC_STACK_WIDTH) == u"12x"; });
            switch (c.how) {
            case Leave::TracksTab: {
                // The tabs stand in a row right above the page, Tracks first.
                RECT r;
                page.GetWindowRect(&r);
                Xdo("mousemove " + At(POINT{r.left + 20, r.top - 10}) + " click 1");
                break;
            }
            case Leave::CtrlPageUp:
                Xdo("key ctrl+Prior");
                break;
            case Leave::OkButton:
                Xdo("mousemove " + At(Centre(*s.GetDlgItem(IDOK))) + " click 1");
                break;
            }
            refused = PumpUntil([&] { return !m_messages.empty(); });
            focused = PumpUntil([&] { return LvxFocusedControlId() == IDC_STACK_WIDTH; }, 2);
            activeAfter = s.GetActiveIndex();
            focusAfter = LvxFocusedControlId();
            // The next keys go where the focus is: into the refused edit, over its text.
            Xdo("type --delay 20 300");
            retyped = PumpUntil([&] { return ControlText(&page, IDC_STACK_WIDTH) == u"300"; }, 2);
            if (retyped)
                s.PressOK();
            else
                s.PressCancel(); // OK would be refused again and leave the sheet open
        });
        EXPECT_TRUE(typed);
        EXPECT_TRUE(refused);
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(focused) << "the focus is on control " << focusAfter;
        EXPECT_EQ(activeAfter, 1);
        EXPECT_TRUE(retyped);
        EXPECT_EQ(e.m_stackWidth, 300);
    }
}

std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Add..., Browse, a file that is no audio, the message, OK: the message
// belongs to the editor, so that the editor, still modal, stays on top of
// the sheet where the user can see it and go on.
TEST_F(RealInput, TheMessageOnARefusedFileLeavesTheEditorOnTop) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xdotool";
    alarm(120); // the system's file chooser is slow to come up
    // The real message box, as the user sees it; the answer comes from the display.
    LvxSetMessageBoxHook(nullptr);
    // GTK's file chooser keeps its settings with dconf, which has no bus here.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    TempFolder folder("lvx-refused");
    const std::filesystem::path notes = folder / "notes.txt";
    std::ofstream(notes) << "not a song\n";
    const std::filesystem::path log = folder / "answers.log";
    const auto logged = [&](const char* word) { return FileText(log).find(word) != std::string::npos; };

    CBrixelExtension e;
    bool editorShown = false, editorDone = false, answered = false, editorResponds = false;
    CString source = u"<unchanged>", title;
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        ASSERT_TRUE(PumpUntil([&] { return page.IsWindowVisible() != 0; }));
        FocusWindowNamed("Lumivox");
        const std::vector<std::string> sheetOnly = WindowsNamed("Lumivox");
        const auto work = [&](CAddMediaDlg& editor) {
            // The user types into the editor first, so it has the keyboard.
            for (const std::string& id : WindowsNamed("Lumivox"))
                if (std::find(sheetOnly.begin(), sheetOnly.end(), id) == sheetOnly.end())
                    Xdo("windowfocus " + id);
            ClickInto(editor, IDC_TRACK_TITLE);
            TypeOver("Typed title");
            PumpUntil([&] { return ControlText(&editor, IDC_TRACK_TITLE) == u"Typed title"; });
            std::system(("bash '" LVX_SOURCE_DIR "/tests/dialogs/answer_file_chooser.sh' '" + notes.string() +
                         "' '" + log.string() + "' &")
                            .c_str());
            // The click returns once the chooser and the message have closed.
            ClickUntil(editor, IDC_TRACK_BROWSE_SOURCE, [&] { return logged("chosen") || logged("failed"); });
            answered =
                PumpUntil([&] { return logged("answered") || logged("failed"); }, 15) && logged("answered");
            // A click on the editor's Title lands there only when the editor is on top.
            editorResponds = ClickInto(editor, IDC_TRACK_TITLE);
            source = ControlText(&editor, IDC_TRACK_SOURCE);
            title = ControlText(&editor, IDC_TRACK_TITLE);
        };
        LvxPushModalScript([&](CWnd* w) {
            auto* editor = dynamic_cast<CAddMediaDlg*>(w);
            editorShown = editor && PumpUntil([&] { return editor->IsWindowVisible() != 0; });
            if (editorShown)
                work(*editor);
            editorDone = true;
            if (auto* dialog = dynamic_cast<CDialog*>(w))
                dialog->EndDialog(IDCANCEL);
        });
        ClickUntil(page, IDC_TRACKS_ADD, [&] { return editorDone; });
        s.PressCancel();
    });
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(answered) << FileText(log);
    EXPECT_TRUE(editorResponds) << "the editor is hidden behind the sheet";
    EXPECT_EQ(Utf8(source), ""); // the refused file is not taken
    EXPECT_EQ(Utf8(title), "Typed title");
}
} // namespace
