// Pictures of the sheet's pages, the track editor and the open colour popup
// (written to screenshots/ in the build folder) for a person to look at; the
// test checks that each picture was taken.
#include "dialogs/color_popup.h"
#include "dialogs/control_ids.h"
#include "fixture.h"
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Opens the sheet once and captures the whole screen at four stages, collecting the names of
// failed pictures so that one failure does not hide the others. Shoot lets pending events run
// before the capture and removes an older file, so a leftover picture cannot pass for a new one.
bool Shoot(const std::string& name) {
    LvxPumpEvents();
    const fs::path dir = fs::path(LVX_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    const fs::path file = dir / (name + ".png");
    fs::remove(file);
    const std::string cmd = "import -window root '" + file.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && fs::exists(file) && fs::file_size(file) > 0;
}

TEST_F(DialogTest, Screenshots) {
    // Without the capture tool the test is skipped, not failed.
    if (std::system("command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "imagemagick's import is not installed";
    CBrixelExtension e;
    e.m_tracks.Add(u"/home/ann/Music/A much longer file name.mp3|Short|Someone");
    std::vector<std::string> failed;
    RunSheet(e, [&](CPropertySheet& s) {
        if (!Shoot("tracks"))
            failed.push_back("tracks");
        CLumivoxDlg& tracks = TracksOf(s);
        LvxSelectListRows(tracks.m_list, {1});
        // Queued before the click, because the editor is modal and the click returns only after it
        // has closed.
        LvxPushModalScript([&](CWnd* w) {
            if (!Shoot("editor"))
                failed.push_back("editor");
            LvxClickButton(w, IDCANCEL);
        });
        LvxClickButton(&tracks, IDC_TRACKS_EDIT);
        CSettingsPage& page = SettingsOf(s);
        if (!Shoot("settings"))
            failed.push_back("settings");
        page.m_accentPicker.SetColor(RGB(0xFF, 0x00, 0xFF));
        LvxClickButton(&page, IDC_ACCENT_COLOR);
        // The open popup holds the mouse capture, which is how it is found; the cast gives null if
        // something else, or nothing, holds it.
        auto* popup = dynamic_cast<CColorPopup*>(CWnd::GetCapture());
        if (popup) {
            RECT cell = popup->CellRect(20);
            LvxMouseMove(popup, cell.left + 5, cell.top + 5);
            if (!Shoot("popup"))
                failed.push_back("popup");
            LvxKeyDown(popup, VK_ESCAPE);
        } else {
            failed.push_back("popup (not open)");
        }
        s.PressCancel();
    });
    // The message is evaluated only on failure, so front() is never called on an empty vector.
    EXPECT_TRUE(failed.empty()) << failed.front();
}
} // namespace
