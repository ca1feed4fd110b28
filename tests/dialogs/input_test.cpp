// The colour popup driven through the display itself (pointer and keyboard
// events from xdotool), so that the toolkit's grab and key routing are what is
// tested. It runs on a display of its own: see CMakeLists.txt.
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

// Runs the toolkit's events until done() holds or a few seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
} // namespace
