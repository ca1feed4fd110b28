// lumivox-host properties: the sheet opened by a host that is not a windowing
// program, and the record written back only when the sheet is accepted.
#include "extension/BrixelExtension.h"
#include "tests/support/temp_folder.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    status = pclose(p);
    return out;
}

TEST(HostProperties, NeedsARecordAndADisplay) {
    int status = 0;
    std::string out =
        RunCommand(std::string(LVX_HOST_PATH) + " --module " + LVX_MODULE_PATH + " properties", status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("--record"), std::string::npos) << out;
    out = RunCommand("env -u DISPLAY " + std::string(LVX_HOST_PATH) + " --module " + LVX_MODULE_PATH +
                         " properties --record /nonexistent.lvxr",
                     status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("display"), std::string::npos) << out;
}

// The host opens the sheet; a key press on the display accepts it (Return)
// or cancels it (Escape), as a user would.
TEST(HostProperties, AcceptWritesTheClampedRecordBackAndCancelDoesNot) {
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xvfb-run and xdotool";
    alarm(150);
    const TempFolder dir("lvx-host-props");
    const fs::path record = dir / "player.lvxr";
    {
        CBrixelExtension e;
        e.m_stackWidth = 200; // the sheet raises it to 240 on OK
        CFile f;
        ASSERT_TRUE(f.Open(CString::FromUtf8(record.string()), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&f, CArchive::store);
        e.Serialize(ar);
        ar.Close();
        f.Close();
    }
    auto size = [&] { return fs::file_size(record); };
    auto bytes = [&] {
        std::ifstream in(record, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string original = bytes();
    for (const char* key : {"Escape", "Return"}) {
        // On a display of its own (keys pressed here must not reach the
        // dialogs of tests running beside it), start the host, wait for its
        // sheet, give it the keyboard and the key, and wait for the host to
        // end. A sheet that has just shown may not take the first key yet: it
        // gets the key again only once the host has not ended for two seconds.
        // The host is limited in time so that a lost key fails the test, not
        // hangs it.
        const std::string script =
            "timeout 60 " + std::string(LVX_HOST_PATH) + " --module " + LVX_MODULE_PATH +
            " properties --record '" + record.string() +
            "' & hp=$!; "
            "while kill -0 $hp 2>/dev/null; do "
            "p=$(pgrep -P $hp | head -1); "
            "w=$(xdotool search --onlyvisible --pid ${p:-$hp} --name '^Lumivox$' 2>/dev/null | head -1); "
            "if [ -n \"$w\" ]; then xdotool windowfocus --sync $w key " +
            std::string(key) +
            " 2>/dev/null; "
            "for i in $(seq 20); do kill -0 $hp 2>/dev/null || break; sleep 0.1; done; "
            "else sleep 0.1; fi; done; wait $hp";
        const fs::path file = dir / "press.sh";
        std::ofstream(file) << script << "\n";
        const std::string cmd = "xvfb-run -a -s '-screen 0 1024x768x24' sh '" + file.string() + "'";
        int status = 0;
        std::string out = RunCommand(cmd, status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        if (std::string(key) == "Escape") {
            EXPECT_NE(out.find("no changes"), std::string::npos) << out;
            EXPECT_EQ(bytes(), original);
        } else {
            EXPECT_NE(out.find("saved"), std::string::npos) << out;
            EXPECT_NE(bytes(), original);
        }
    }
    (void)size;
    {
        CBrixelExtension e;
        CFile f;
        ASSERT_TRUE(f.Open(CString::FromUtf8(record.string()), CFile::modeRead));
        CArchive ar(&f, CArchive::load);
        e.Serialize(ar);
        EXPECT_EQ(e.m_stackWidth, 240);
    }
    alarm(0);
}
} // namespace
