// The property sheet's exchange: copies in, copies back only on OK, with the
// clamps, and the breakpoint record after an accepted sheet.
#include "dialogs/control_ids.h"
#include "dialogs/help.h"
#include "fixture.h"
#include "tests/support/temp_folder.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {
// Drives the property sheet through callbacks: a test fills a CBrixelExtension, hands RunSheet a
// script that types into controls and presses a button, and reads the fields back once RunSheet
// has returned. The clamp table feeds one parameterised test, while the other sheet tests are
// single scenarios on DialogTest, whose m_messages collects the message texts shown during the
// run. The last tests turn to help: how the manual's path is derived from the module's, and how
// ShellExecuteW finds a viewer through PATH and reports failure.
struct ClampCase {
    const char* name;
    int edit;
    const char16_t* typed;
    // Pointer to member, so one test body can read whichever int field the row names, as
    // e.*c.field.
    int CBrixelExtension::*field;
    int stored;
};

// GoogleTest builds a new fixture object for each row of kClamps, so one row's messages cannot
// leak into the next.
class SheetClamp : public DialogTest, public ::testing::WithParamInterface<ClampCase> {};

// The number goes in as text through the edit, so parsing and limiting are covered together: "300"
// typed for the glow comes back as 255. Limiting is silent, hence the empty m_messages; only text
// that is no integer leads to a message, as NonIntegerIsRefusedWithFocusOnTheEdit shows.
TEST_P(SheetClamp, StoresTheClampedValueOnOK) {
    const ClampCase& c = GetParam();
    CBrixelExtension e;
    RunSheet(e, [&](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        LvxSetEditText(&page, c.edit, c.typed);
        s.PressOK();
    });
    EXPECT_EQ(e.*c.field, c.stored);
    EXPECT_TRUE(m_messages.empty());
}

// Cover size is not a plain clamp: 20 rises to 40 and 200 drops to 180, but 600 becomes 84. Stack
// width is raised to 240 at least, and a radius of 5000 is stored as typed although its arrows
// stop at 999. Blanks around a number are accepted.
const ClampCase kClamps[] = {
    {"glow_300", IDC_GLOW_OPACITY, u"300", &CBrixelExtension::m_glowOpacity, 255},
    {"glow_minus5", IDC_GLOW_OPACITY, u"-5", &CBrixelExtension::m_glowOpacity, 0},
    {"cover_600", IDC_COVER_SIZE, u"600", &CBrixelExtension::m_coverSize, 84},
    {"cover_20", IDC_COVER_SIZE, u"20", &CBrixelExtension::m_coverSize, 40},
    {"cover_200", IDC_COVER_SIZE, u"200", &CBrixelExtension::m_coverSize, 180},
    {"stack_100", IDC_STACK_WIDTH, u"100", &CBrixelExtension::m_stackWidth, 240},
    {"stack_2000", IDC_STACK_WIDTH, u"2000", &CBrixelExtension::m_stackWidth, 2000},
    {"radius_5000", IDC_BORDER_RADIUS, u"5000", &CBrixelExtension::m_borderRadius, 5000},
    {"padding_spaces", IDC_PADDING, u"  42 ", &CBrixelExtension::m_padding, 42},
};
// The lambda names each test after its row, so the names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sheet, SheetClamp, ::testing::ValuesIn(kClamps),
                         [](const auto& info) { return std::string(info.param.name); });

// The script never calls SettingsOf, so the Settings page is not even created, yet OK still limits
// the stored numbers: 200 becomes 240 and 400 becomes 255.
TEST_F(DialogTest, ClampsApplyEvenWhenNothingWasTouched) {
    CBrixelExtension e;
    e.m_stackWidth = 200;
    e.m_glowOpacity = 400;
    RunSheet(e, [](CPropertySheet& s) { s.PressOK(); });
    EXPECT_EQ(e.m_stackWidth, 240);
    EXPECT_EQ(e.m_glowOpacity, 255);
}

TEST_F(DialogTest, CancelChangesNothing) {
    CBrixelExtension e;
    // Below the minimum of 240 on purpose: if Cancel ran the limits, this would come back as 240.
    e.m_stackWidth = 200;
    // A copy taken before the sheet runs, as the script empties the page's list.
    const CStringArray tracks = e.m_tracks;
    RunSheet(e, [](CPropertySheet& s) {
        TracksOf(s).OnRemoveAll();
        LvxSetEditText(&SettingsOf(s), IDC_PADDING, u"77");
        s.PressCancel();
    });
    EXPECT_TRUE(e.m_tracks == tracks);
    EXPECT_EQ(e.m_stackWidth, 200);
    // 34 is the padding of a freshly built CBrixelExtension, so neither the typed 77 nor anything
    // else was stored.
    EXPECT_EQ(e.m_padding, 34);
}

TEST_F(DialogTest, FieldsOutsideTheSheetKeepTheirValues) {
    CBrixelExtension e;
    e.m_knobSize = 23;
    e.m_glassOpacity = 17;
    e.m_stackSetting = 999;
    e.m_playIcon = u"custom-play";
    RunSheet(e, [](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        LvxSelectComboItem(&page, IDC_THEME, 5); // a theme sets many colours
        LvxSetEditText(&page, IDC_PADDING, u"50");
        s.PressOK();
    });
    EXPECT_EQ(e.m_knobSize, 23);
    EXPECT_EQ(e.m_glassOpacity, 17);
    EXPECT_EQ(e.m_stackSetting, 999);
    EXPECT_EQ(Utf8(e.m_playIcon), "custom-play");
    // Proves that OK did copy back; without it the unchanged fields above would also pass if
    // nothing had been stored at all.
    EXPECT_EQ(e.m_padding, 50);
}

TEST_F(DialogTest, AcceptedSheetStoresTheBreakpointRecord) {
    CBrixelExtension e;
    // Makes 768 the current breakpoint, so the accepted sheet writes its record under that key and
    // leaves the one under -1 alone.
    e.LoadBreakpointData(768, 0);
    RunSheet(e, [](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        LvxSetEditText(&page, IDC_PADDING, u"50");
        LvxSetEditText(&page, IDC_COVER_SIZE, u"600");
        s.PressOK();
    });
    CString record;
    ASSERT_TRUE(e.m_breakpointData.Lookup(u"768", record));
    // The second part is the typed padding. The last part is 84, not 600, so the record is built
    // after the cover size has been limited.
    EXPECT_EQ(Utf8(record), "12|50|12|8|40|84");
    ASSERT_TRUE(e.m_breakpointData.Lookup(u"-1", record));
    // The -1 record still has the old padding of 34.
    EXPECT_EQ(Utf8(record), "12|34|12|8|40|84");
}

TEST_F(DialogTest, CarriedValuesWithoutControlsComeBackUnchanged) {
    CBrixelExtension e;
    e.m_styleIndex = 3;
    e.m_iconSpacing = 61;
    e.m_shadowBlur = 44;
    e.m_displayMode = 2;
    e.m_fillColor = RGB(1, 2, 3);
    RunSheet(e, [](CPropertySheet& s) {
        // Called for its effect: it opens the Settings page, so the values pass through a created
        // page and not one that was never shown.
        SettingsOf(s);
        s.PressOK();
    });
    EXPECT_EQ(e.m_styleIndex, 3);
    EXPECT_EQ(e.m_iconSpacing, 61);
    EXPECT_EQ(e.m_shadowBlur, 44);
    EXPECT_EQ(e.m_displayMode, 2);
    EXPECT_EQ(e.m_fillColor, RGB(1, 2, 3));
}

TEST_F(DialogTest, NonIntegerIsRefusedWithFocusOnTheEdit) {
    CBrixelExtension e;
    int focused = 0;
    bool stillOpen = false;
    RunSheet(e, [&](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        LvxSetEditText(&page, IDC_PADDING, u"12px");
        s.PressOK();
        // Lets pending events run first, so that the focus read next is the settled one.
        LvxPumpEvents();
        focused = LvxFocusedControlId();
        stillOpen = s.m_hWnd != nullptr && page.m_hWnd != nullptr;
        // Leaving the page is refused as well.
        s.SetActivePage(0);
        EXPECT_EQ(s.GetActiveIndex(), 1);
        // The text must be valid before the second OK, or the sheet would refuse to close again.
        LvxSetEditText(&page, IDC_PADDING, u"12");
        s.PressOK();
    });
    // Two refusals, two messages: one for the first OK, one for the attempt to go to page 0.
    // ASSERT stops here on a shorter list, which the index below could not read.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(Utf8(m_messages[0]), "Please enter an integer.");
    EXPECT_EQ(focused, IDC_PADDING);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(e.m_padding, 12);
}

TEST_F(DialogTest, SheetHasTwoPagesAndHelp) {
    CBrixelExtension e;
    RunSheet(e, [&](CPropertySheet& s) {
        EXPECT_EQ(s.GetPageCount(), 2);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(Utf8(s.GetWindowText()), "Lumivox");
        EXPECT_TRUE(s.m_psh.dwFlags & PSH_HASHELP);
        EXPECT_TRUE(s.m_psh.dwFlags & PSH_NOAPPLYNOW);
        // The sheet opens on page 0. SettingsOf must not be called before these checks, since
        // showing page 1 creates it.
        EXPECT_TRUE(s.GetPage(0)->IsCreated());
        // Pages come into being when first shown.
        EXPECT_FALSE(s.GetPage(1)->IsCreated());
        EXPECT_NE(s.GetDlgItem(9), nullptr);
        s.PressCancel();
    });
}

// Help ----------------------------------------------------------------------------

struct ManualCase {
    const char16_t* module;
    const char16_t* manual;
};

TEST(Help, ManualPathReplacesTheModuleExtension) {
    const ManualCase cases[] = {
        {u"/opt/ext/Player.brx64", u"/opt/ext/Player.pdf"},
        {u"/opt/ext/Player.ubrx", u"/opt/ext/Player.pdf"},
        {u"/opt/ext/Player.brx", u"/opt/ext/Player.pdf"},
        {u"/opt/ext.brx64/Player.brx64", u"/opt/ext.pdf/Player.pdf"},
        {u"/opt/ext/Player.BRX64", u"/opt/ext/Player.BRX64"},
    };
    for (const ManualCase& c : cases)
        EXPECT_EQ(LvxManualPathFor(c.module).ToUtf8(), CString(c.manual).ToUtf8())
            << CString(c.module).ToUtf8();
}

// PATH belongs to the whole process, so it is saved before each test and put back after it;
// otherwise the changes made here would reach later tests.
class HelpTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // getenv returns null for an unset variable, and a std::string cannot be built from null,
        // so that case is kept as empty text.
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        DialogTest::TearDown();
    }
    const TempFolder m_dir{"lvx-help"};
    std::string m_oldPath;
};

TEST_F(HelpTest, OpensTheFileWithXdgOpenAsOneArgument) {
    // A stand-in viewer that records its arguments, one per line.
    const auto log = m_dir / "args.txt";
    {
        // The inner block closes the stream, so the script is complete on disk before anything
        // tries to run it.
        std::ofstream script(m_dir / "xdg-open");
        // The arguments go to a .tmp file that is then renamed, so the log appears only when it is
        // complete and the wait below can go by its mere existence.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
               << ".tmp'\nmv '" << log.string() << ".tmp' '" << log.string() << "'\n";
    }
    std::filesystem::permissions(m_dir / "xdg-open", std::filesystem::perms::owner_all);
    setenv("PATH", (m_dir.path.string() + ":" + m_oldPath).c_str(), 1);
    // Blanks, a semicolon and $(id) would be split or run if the name passed through a shell
    // unquoted.
    const auto odd = m_dir / "my manual; rm -rf x $(id).pdf";
    std::ofstream(odd) << "%PDF";
    HINSTANCE r =
        ShellExecuteW(nullptr, u"open", CString::FromUtf8(odd.string()), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute's result is a number in the guise of a handle; values above 32 mean success.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(r), 32);
    // The viewer runs as a separate process, so its log is awaited for up to 200 × 10 ms, about
    // two seconds. If it never comes, the line count stays 0 and the test fails.
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        // Keeps just the last line, which is the whole output once the count is known to be 1.
        all = line;
        ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(all, odd.string());
}

TEST_F(HelpTest, MissingManualOrViewerIsReported) {
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", u"/nonexistent/manual.pdf",
                                                            nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_FNF);
    setenv("PATH", m_dir.path.string().c_str(), 1); // no xdg-open anywhere
    const auto manual = m_dir / "manual.pdf";
    // The manual must exist here, or the answer would be SE_ERR_FNF again and say nothing about
    // the viewer.
    std::ofstream(manual) << "%PDF";
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteW(
                  nullptr, u"open", CString::FromUtf8(manual.string()), nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    // The Help button of the sheet: the manual next to this test program
    // does not exist, and the user is told so; the sheet stays open.
    CBrixelExtension e;
    bool open = false;
    RunSheet(e, [&](CPropertySheet& s) {
        s.PressHelp();
        // Read before PressCancel, which closes the sheet by itself.
        open = s.m_hWnd != nullptr;
        s.PressCancel();
    });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(Utf8(m_messages[0]).find("manual"), std::string::npos);
    EXPECT_TRUE(open);
}
} // namespace
