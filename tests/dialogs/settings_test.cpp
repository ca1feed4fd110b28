// The Settings page: the theme handler, the lists and their stored values
// outside the lists' range, the spin buttons and their buddies.
#include "dialogs/control_ids.h"
#include "fixture.h"
#include <algorithm>

namespace {
// Works the Settings page inside RunSheet's callback and compares two views of the result: what
// the controls show while the sheet is open, and what the extension holds after OK. The two can
// differ on purpose, since a stored value missing from a list may show no selection and still be
// kept. Tables cover the themes, the stored list values and the spin buttons; the other tests play
// one scenario each. A page has to be opened with SettingsOf before its controls can be used.
class SettingsTest : public DialogTest {};

struct ThemeCase {
    int index;
    COLORREF accent, accent2;
};

TEST_F(SettingsTest, ThemeHandlerSetsTheThemeColours) {
    const ThemeCase cases[] = {
        {0, RGB(0xF9, 0xC7, 0x4F), RGB(0xF8, 0x96, 0x1E)}, {1, RGB(0xFF, 0x5F, 0x7E), RGB(0xBF, 0x5A, 0xF2)},
        {2, RGB(0xE5, 0xE7, 0xEB), RGB(0x94, 0xA3, 0xB8)}, {3, RGB(0x80, 0xED, 0x99), RGB(0x56, 0xCC, 0xF2)},
        {4, RGB(0x5B, 0x8C, 0xFF), RGB(0x22, 0xD3, 0xEE)}, {5, RGB(0x0A, 0x84, 0xFF), RGB(0x64, 0xD2, 0xFF)},
        {6, RGB(0xA7, 0x8B, 0xFA), RGB(0x63, 0x66, 0xF1)},
    };
    // Each theme starts from a new extension, so no colour can be left over from the theme before.
    for (const ThemeCase& c : cases) {
        CBrixelExtension e;
        // Differs from both the light and the dark background, so the picker shows the expected
        // colour only if the handler set it.
        e.m_backgroundColor = RGB(1, 1, 1);
        RunSheet(e, [&](CPropertySheet& s) {
            CSettingsPage& page = SettingsOf(s);
            LvxSelectComboItem(&page, IDC_THEME, c.index);
            // Theme 5 is the one with a light base; the other six share the dark base and differ
            // in their accents.
            const bool apple = c.index == 5;
            // The pickers are read before OK, so the handler must change them as soon as the
            // selection changes.
            EXPECT_EQ(page.m_backgroundPicker.GetColor(),
                      apple ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x0A, 0x0D, 0x14));
            EXPECT_EQ(page.m_panelPicker.GetColor(), apple ? RGB(0xF2, 0xF2, 0xF7) : RGB(0x11, 0x14, 0x1D));
            EXPECT_EQ(page.m_mutedPicker.GetColor(), apple ? RGB(0x6E, 0x6E, 0x73) : RGB(0xB8, 0xBF, 0xCA));
            EXPECT_EQ(page.m_accentPicker.GetColor(), c.accent);
            EXPECT_EQ(page.m_accent2Picker.GetColor(), c.accent2);
            s.PressOK();
        });
        const bool apple = c.index == 5;
        EXPECT_EQ(e.m_theme, c.index);
        // Text, alternate text and rail colours are compared in the extension after OK, not
        // through pickers.
        EXPECT_EQ(e.m_textColor, apple ? RGB(0x1D, 0x1D, 0x1F) : RGB(0xFF, 0xFF, 0xFF)) << c.index;
        EXPECT_EQ(e.m_altTextColor, apple ? RGB(0x3C, 0x3C, 0x43) : RGB(0xB8, 0xBF, 0xCA));
        EXPECT_EQ(e.m_railColor, apple ? RGB(0xD1, 0xD1, 0xD6) : RGB(0x3A, 0x42, 0x50));
        EXPECT_EQ(e.m_accentColor, c.accent);
        // The rail's two fill colours follow the theme's two accents.
        EXPECT_EQ(e.m_railFillColor, c.accent);
        EXPECT_EQ(e.m_railFill2Color, c.accent2);
    }
}

// A theme must write the base colours too, not just its accents: after theme 5 the background is
// white, and theme 1 would otherwise keep it.
TEST_F(SettingsTest, BerryAfterAppleRestoresTheDarkBase) {
    CBrixelExtension e;
    RunSheet(e, [](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        LvxSelectComboItem(&page, IDC_THEME, 5);
        LvxSelectComboItem(&page, IDC_THEME, 1);
        s.PressOK();
    });
    EXPECT_EQ(e.m_backgroundColor, RGB(0x0A, 0x0D, 0x14));
    EXPECT_EQ(e.m_panelColor, RGB(0x11, 0x14, 0x1D));
    EXPECT_EQ(e.m_mutedColor, RGB(0xB8, 0xBF, 0xCA));
    EXPECT_EQ(e.m_accentColor, RGB(0xFF, 0x5F, 0x7E));
    EXPECT_EQ(e.m_accent2Color, RGB(0xBF, 0x5A, 0xF2));
}

struct StoredCase {
    const char* name;
    int CBrixelExtension::*field;
    int stored;
    int list;
    int shown;    // selected index once the page is open, -1 for none
    int accepted; // value after OK with the page opened
};

// Gives each row of kStored its own fixture object.
class StoredValues : public DialogTest, public ::testing::WithParamInterface<StoredCase> {};

// The same stored value goes through two sheets, one with the Settings page opened and one
// without. Only the opened page may replace a value its list cannot show: a theme of 9 comes back
// as 0 from the first and as 9 from the second.
TEST_P(StoredValues, ShowAndReturn) {
    const StoredCase& c = GetParam();
    CBrixelExtension opened, unopened;
    opened.*c.field = unopened.*c.field = c.stored;
    // -2 means the script never got this far and -3 that the control is no combo box; both stay
    // apart from -1, the genuine "no selection".
    int shown = -2;
    RunSheet(opened, [&](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        // The handle is looked up again to reach the page's own control object, whose real type
        // the cast can check.
        CComboBox* list =
            dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(page.GetDlgItem(c.list)->m_hWnd));
        shown = list ? list->GetCurSel() : -3;
        s.PressOK();
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(opened.*c.field, c.accepted);
    RunSheet(unopened, [](CPropertySheet& s) { s.PressOK(); });
    EXPECT_EQ(unopened.*c.field, c.stored); // a page never opened returns what it got
}

// Fallbacks differ by list: an unknown theme or layout becomes 0, an unknown playlist mode becomes
// 1. Font size has none: 17 is not in the list, so nothing is selected and OK keeps 17. 96 is the
// last entry, index 25.
const StoredCase kStored[] = {
    {"theme_9", &CBrixelExtension::m_theme, 9, IDC_THEME, 0, 0},
    {"theme_minus1", &CBrixelExtension::m_theme, -1, IDC_THEME, 0, 0},
    {"theme_6", &CBrixelExtension::m_theme, 6, IDC_THEME, 6, 6},
    {"layout_3", &CBrixelExtension::m_layout, 3, IDC_LAYOUT, 0, 0},
    {"layout_1", &CBrixelExtension::m_layout, 1, IDC_LAYOUT, 1, 1},
    {"playlist_5", &CBrixelExtension::m_playlistMode, 5, IDC_PLAYLIST_MODE, 1, 1},
    {"playlist_0", &CBrixelExtension::m_playlistMode, 0, IDC_PLAYLIST_MODE, 0, 0},
    {"fontsize_17", &CBrixelExtension::m_fontSize, 17, IDC_FONT_SIZE, -1, 17},
    {"fontsize_96", &CBrixelExtension::m_fontSize, 96, IDC_FONT_SIZE, 25, 96},
};
// Names each test after its row's name field.
INSTANTIATE_TEST_SUITE_P(Settings, StoredValues, ::testing::ValuesIn(kStored),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ListSelectionsSetTheirValues) {
    CBrixelExtension e;
    RunSheet(e, [](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        // For font size the entry's text is stored, not its index: entry 11 gives 18. Layout and
        // playlist mode store the index itself.
        LvxSelectComboItem(&page, IDC_FONT_SIZE, 11); // "18"
        LvxSelectComboItem(&page, IDC_LAYOUT, 1);
        LvxSelectComboItem(&page, IDC_PLAYLIST_MODE, 2);
        // 26 entries, so the valid indices run from 0 to 25.
        EXPECT_EQ(page.m_fontSizeList.GetCount(), 26);
        EXPECT_EQ(page.m_fontSizeList.GetLBText(25).ToUtf8(), "96");
        s.PressOK();
    });
    EXPECT_EQ(e.m_fontSize, 18);
    EXPECT_EQ(e.m_layout, 1);
    EXPECT_EQ(e.m_playlistMode, 2);
}

TEST_F(SettingsTest, FontNameNotInstalledStaysTheSetting) {
    CBrixelExtension e;
    e.m_fontName = u"No Such Family Anywhere";
    CString shown;
    RunSheet(e, [&](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        // GetCurSel gives -1 when nothing is selected, and that must not reach GetLBText; the
        // marker text stands for it.
        int sel = page.m_fontNameList.GetCurSel();
        shown = sel >= 0 ? page.m_fontNameList.GetLBText(sel) : CString(u"<none>");
        s.PressOK();
    });
    // What the list shows is only a display choice; OK keeps the stored name as long as the user
    // picks nothing.
    EXPECT_EQ(e.m_fontName.ToUtf8(), "No Such Family Anywhere");
    // The fallback is the Arial entry when there is one; nothing otherwise.
    EXPECT_TRUE(shown == u"<none>" || shown.Left(5).CompareNoCase(u"Arial") == 0) << shown.ToUtf8();
}

TEST_F(SettingsTest, FontListIsTheSortedCatalogueAndPickingSetsTheName) {
    CBrixelExtension e;
    std::vector<std::string> shown;
    RunSheet(e, [&](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        for (int i = 0; i < page.m_fontNameList.GetCount(); ++i)
            shown.push_back(page.m_fontNameList.GetLBText(i).ToUtf8());
        // Starting at -1 searches from the top of the list. FindString matches the beginning of an
        // entry, so the full name is checked again after OK. The test needs this font installed.
        int inter = page.m_fontNameList.FindString(-1, u"DejaVu Sans Mono");
        ASSERT_GE(inter, 0);
        LvxSelectComboItem(&page, IDC_FONT_NAME, inter);
        s.PressOK();
    });
    std::vector<CString> catalogue = LvxEnumOutlineFontFamilies();
    std::vector<std::string> expected;
    for (const CString& f : catalogue)
        expected.push_back(f.ToUtf8());
    // Compares without regard to case first, then by exact text, so that names differing in case
    // alone still have one fixed order to compare against.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        int c = CString::FromUtf8(a).CompareNoCase(CString::FromUtf8(b));
        return c != 0 ? c < 0 : a < b;
    });
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(e.m_fontName.ToUtf8(), "DejaVu Sans Mono");
}

TEST_F(SettingsTest, SpinRangesLimitTheArrowsNotTheTypedValues) {
    struct Spin {
        int spin, edit, lo, hi;
    };
    const Spin spins[] = {{IDC_BORDER_RADIUS_SPIN, IDC_BORDER_RADIUS, 0, 999},
                          {IDC_COVER_SIZE_SPIN, IDC_COVER_SIZE, 40, 180},
                          {IDC_STACK_WIDTH_SPIN, IDC_STACK_WIDTH, 240, 2000},
                          {IDC_GLOW_OPACITY_SPIN, IDC_GLOW_OPACITY, 0, 255},
                          {IDC_PADDING_SPIN, IDC_PADDING, 0, 99}};
    CBrixelExtension e;
    RunSheet(e, [&](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        for (const Spin& sp : spins) {
            auto* ctl =
                dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandlePermanent(page.GetDlgItem(sp.spin)->m_hWnd));
            ASSERT_NE(ctl, nullptr);
            // No row uses -1 as a limit, so a GetRange32 that left these untouched would fail the
            // checks.
            int lo = -1, hi = -1;
            ctl->GetRange32(lo, hi);
            EXPECT_EQ(lo, sp.lo);
            EXPECT_EQ(hi, sp.hi);
            // The spin must act on the edit it belongs to, or the step below would change another
            // field.
            EXPECT_EQ(ctl->GetBuddy()->GetDlgCtrlID(), sp.edit);
            CString top;
            top.Format(u"%d", sp.hi);
            // Starts at the upper limit and steps up once: a radius of 999 must stay 999 and not
            // wrap round to 0.
            LvxSetEditText(&page, sp.edit, top);
            LvxSpinStep(&page, sp.spin, +1);
            EXPECT_EQ(ControlText(&page, sp.edit), top) << sp.spin;
        }
        // No thousands separator on the way up.
        LvxSetEditText(&page, IDC_STACK_WIDTH, u"999");
        // 999 + 1 is the first step to reach four digits, where a separator would show up.
        LvxSpinStep(&page, IDC_STACK_WIDTH_SPIN, +1);
        EXPECT_EQ(ControlText(&page, IDC_STACK_WIDTH).ToUtf8(), "1000");
        // The buddy's arrow keys step it.
        LvxKeyDownInControl(&page, IDC_STACK_WIDTH, VK_DOWN);
        // Two steps down from 1000 leave 998, which is also the value OK stores at the end.
        LvxKeyDownInControl(&page, IDC_STACK_WIDTH, VK_DOWN);
        EXPECT_EQ(ControlText(&page, IDC_STACK_WIDTH).ToUtf8(), "998");
        // A typed value beyond the range passes unchanged.
        LvxSetEditText(&page, IDC_COVER_SIZE, u"500");
        LvxSetEditText(&page, IDC_BORDER_RADIUS, u"1500");
        s.PressOK();
    });
    EXPECT_EQ(e.m_stackWidth, 998);
    // The spin's limit of 180 does not cut the typed 500, but OK still normalises it, so the
    // expected value comes from the same function.
    EXPECT_EQ(e.m_coverSize, CBrixelExtension::NormalizeCoverSize(500));
    // 1500 is above the arrows' 999 and is stored as typed.
    EXPECT_EQ(e.m_borderRadius, 1500);
}

TEST_F(SettingsTest, ChecksAndLabelsRoundTrip) {
    CBrixelExtension e;
    e.m_showMini = 0;
    e.m_rotateCover = 1;
    // Tags and quotes must pass through the edit as plain characters in both directions, neither
    // escaped nor removed.
    e.m_labelSearch = u"Find <b>\"x\"</b>";
    RunSheet(e, [](CPropertySheet& s) {
        CSettingsPage& page = SettingsOf(s);
        EXPECT_FALSE(LvxGetCheck(&page, IDC_SHOW_MINI));
        EXPECT_TRUE(LvxGetCheck(&page, IDC_ROTATE_COVER));
        EXPECT_EQ(ControlText(&page, IDC_LABEL_SEARCH).ToUtf8(), "Find <b>\"x\"</b>");
        LvxSetCheck(&page, IDC_SHOW_PLAY, false);
        LvxSetCheck(&page, IDC_SHOW_MINI, true);
        LvxSetEditText(&page, IDC_LABEL_MINI, u"Tiny");
        s.PressOK();
    });
    EXPECT_EQ(e.m_showPlay, 0);
    EXPECT_EQ(e.m_showMini, 1);
    // The script leaves this check alone, so it must return the 1 it was given.
    EXPECT_EQ(e.m_rotateCover, 1);
    EXPECT_EQ(e.m_labelMini.ToUtf8(), "Tiny");
    EXPECT_EQ(e.m_labelSearch.ToUtf8(), "Find <b>\"x\"</b>");
}
} // namespace
