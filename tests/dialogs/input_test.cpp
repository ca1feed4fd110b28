// The colour popup and the property sheet driven through the display itself
// (pointer and keyboard events from xdotool), so that the toolkit's grab, key
// routing and focus handling are what is tested. It runs on a display of its
// own: see CMakeLists.txt.
#include "dialogs/color_picker.h"
#include "dialogs/color_popup.h"
#include "dialogs/control_ids.h"
#include "fixture.h"
#include <chrono>
#include <cstdlib>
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

// Clicks into control id until it has the focus: a window that has just
// been given the keyboard restores its own focus first and may lose the
// first click to that.
bool ClickInto(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    for (int attempt = 0; control && attempt < 5; ++attempt) {
        Xdo("mousemove " + At(Centre(*control)) + " click 1");
        if (PumpUntil([&] { return LvxFocusedControlId() == id; }, 1))
            return true;
    }
    return false;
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
} // namespace
