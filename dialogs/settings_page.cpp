// The Settings page of the property sheet.
#include "dialogs/settings_page.h"
#include "dialogs/control_ids.h"
#include "dialogs/help.h"
#include "extension/themes.h"

namespace {
// OnInitDialog adds these sizes in table order and uses the table index as the list index, so the
// control must keep insertion order; sorted as text, "10" would come before "6" and the wrong
// entry would be selected.
const int kFontSizes[] = {6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 20,
                          22, 24, 26, 28, 32, 36, 40, 48, 56, 64, 72, 80, 96};
} // namespace

CSettingsPage::CSettingsPage() : CPropertyPage(IDD) {}
CSettingsPage::~CSettingsPage() = default;

// Runs in both directions: members to controls when the page opens, controls to members when it is
// read back. The choices in the drop-down lists are not exchanged here; the OnSelChange methods
// store them as soon as they are made.
void CSettingsPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_COVER_SIZE_SPIN, m_spinCoverSize);
    DDX_Control(dx, IDC_STACK_WIDTH_SPIN, m_spinStackWidth);
    DDX_Control(dx, IDC_GLOW_OPACITY_SPIN, m_spinGlowOpacity);
    DDX_Control(dx, IDC_MUTED_COLOR, m_mutedPicker);
    DDX_Control(dx, IDC_ACCENT2_COLOR, m_accent2Picker);
    DDX_Control(dx, IDC_ACCENT_COLOR, m_accentPicker);
    DDX_Control(dx, IDC_PADDING_SPIN, m_spinPadding);
    DDX_Control(dx, IDC_BORDER_RADIUS_SPIN, m_spinBorderRadius);
    DDX_Control(dx, IDC_PANEL_COLOR, m_panelPicker);
    DDX_Control(dx, IDC_BACKGROUND_COLOR, m_backgroundPicker);
    DDX_Control(dx, IDC_FONT_SIZE, m_fontSizeList);
    // OnInitDialog adds nothing to this list and selects in it right after the base call, so it
    // has to be filled by the time it is attached.
    DDX_Control(dx, IDC_FONT_NAME, m_fontNameList);
    DDX_Control(dx, IDC_PLAYLIST_MODE, m_playlistList);
    DDX_Control(dx, IDC_LAYOUT, m_layoutList);
    DDX_Control(dx, IDC_THEME, m_themeList);

    DDX_Text(dx, IDC_BORDER_RADIUS, m_borderRadius);
    DDX_Text(dx, IDC_PADDING, m_padding);
    DDX_Text(dx, IDC_COVER_SIZE, m_coverSize);
    DDX_Text(dx, IDC_STACK_WIDTH, m_stackWidth);
    DDX_Text(dx, IDC_GLOW_OPACITY, m_glowOpacity);

    // Position is the link to the control: entry i belongs to check box IDC_SHOW_FIRST + i, so i =
    // 2 exchanges m_showCurrent. Reordering either side swaps settings silently, and a count
    // larger than the list of addresses leaves null pointers that the loop would dereference.
    int* const shows1[IDC_SHOW_COUNT] = {&m_showPlay,    &m_showProgress,  &m_showCurrent, &m_showDuration,
                                         &m_showArtwork, &m_showEqualizer, &m_showVolume,  &m_showSearch};
    for (int i = 0; i < IDC_SHOW_COUNT; ++i)
        DDX_Check(dx, IDC_SHOW_FIRST + i, *shows1[i]);
    int* const shows2[IDC_SHOW2_COUNT] = {&m_showTitle, &m_showArtist,  &m_showRepeat, &m_showPrevious,
                                          &m_showNext,  &m_showShuffle, &m_showMini,   &m_showPlaylist};
    for (int i = 0; i < IDC_SHOW2_COUNT; ++i)
        DDX_Check(dx, IDC_SHOW2_FIRST + i, *shows2[i]);
    DDX_Check(dx, IDC_ROTATE_COVER, m_rotateCover);

    // Matched by position as well: IDC_LABEL_FIRST + 3 is the edit field of m_labelPlaylist.
    CString* const labels[IDC_LABEL_COUNT] = {&m_labelReady,    &m_labelLive,   &m_labelEmpty,
                                              &m_labelPlaylist, &m_labelVolume, &m_labelGlow,
                                              &m_labelAria,     &m_labelSearch, &m_labelMini};
    for (int i = 0; i < IDC_LABEL_COUNT; ++i)
        DDX_Text(dx, IDC_LABEL_FIRST + i, *labels[i]);

    // Only five colours have a picker. The text, alternate text, rail and rail fill colours are
    // set in OnSelChangeTheme and nowhere else on this page.
    ExchangePickerColor(dx, IDC_BACKGROUND_COLOR, m_backgroundColor);
    ExchangePickerColor(dx, IDC_PANEL_COLOR, m_panelColor);
    ExchangePickerColor(dx, IDC_ACCENT_COLOR, m_accentColor);
    ExchangePickerColor(dx, IDC_ACCENT2_COLOR, m_accent2Color);
    ExchangePickerColor(dx, IDC_MUTED_COLOR, m_mutedColor);
}

BOOL CSettingsPage::OnInitDialog() {
    // The base call runs the first data exchange, which attaches the list and spin members; using
    // them earlier would address controls that have no window yet.
    CPropertyPage::OnInitDialog();

    // The list position is the theme number that OnSelChangeTheme stores, so the entries must stay
    // in theme order.
    for (int i = 0; i < kLvxThemeCount; ++i)
        m_themeList.AddString(LvxThemeFor(i).label);
    m_theme = LvxNormalizeTheme(m_theme);
    // Selecting from code sends no CBN_SELCHANGE, so OnSelChangeTheme does not run here and
    // colours the user has customised survive opening the page.
    m_themeList.SetCurSel(m_theme);

    m_layoutList.AddString(u"Full");
    m_layoutList.AddString(u"Compact");
    // The unsigned cast catches both ends in one test: -1 becomes a huge number and falls back to
    // 0 (Full), just as 2 does.
    if (unsigned(m_layout) > 1)
        m_layout = 0;
    m_layoutList.SetCurSel(m_layout);

    m_playlistList.AddString(u"Hidden");
    m_playlistList.AddString(u"List");
    m_playlistList.AddString(u"Cards");
    // An out-of-range mode becomes 1 (List), the same fallback OnSelChangePlaylistMode uses.
    if (unsigned(m_playlistMode) > 2)
        m_playlistMode = 1;
    m_playlistList.SetCurSel(m_playlistMode);

    // Showing another entry does not change the setting: a font that is not
    // installed here stays the player's font.
    if (m_fontNameList.SelectString(-1, m_fontName) == CB_ERR)
        m_fontNameList.SelectString(-1, u"Arial");

    // Stays CB_ERR for a size that is not in the table. With 17 no entry is selected, and
    // m_fontSize keeps 17 until the user picks another size.
    int sizeIndex = CB_ERR;
    for (int i = 0; i < int(std::size(kFontSizes)); ++i) {
        CString text;
        text.Format(u"%d", kFontSizes[i]);
        m_fontSizeList.AddString(text);
        if (kFontSizes[i] == m_fontSize)
            sizeIndex = i;
    }
    if (sizeIndex != CB_ERR)
        m_fontSizeList.SetCurSel(sizeIndex);

    m_spinBorderRadius.SetRange32(0, 999);
    m_spinCoverSize.SetRange32(40, 180);
    m_spinStackWidth.SetRange32(240, 2000);
    m_spinGlowOpacity.SetRange32(0, 255);
    m_spinPadding.SetRange32(0, 99);
    return TRUE;
}

// The high word of w is the notification code and the low word the control id. A handled selection
// change ends here; everything else has to reach the base class.
BOOL CSettingsPage::OnCommand(WPARAM w, LPARAM l) {
    if (HIWORD(w) == CBN_SELCHANGE) {
        switch (LOWORD(w)) {
        case IDC_FONT_NAME:
            OnSelChangeFontName();
            return TRUE;
        case IDC_FONT_SIZE:
            OnSelChangeFontSize();
            return TRUE;
        case IDC_PLAYLIST_MODE:
            OnSelChangePlaylistMode();
            return TRUE;
        case IDC_LAYOUT:
            OnSelChangeLayout();
            return TRUE;
        case IDC_THEME:
            OnSelChangeTheme();
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(w, l);
}

BOOL CSettingsPage::OnNotify(WPARAM w, LPARAM l, LRESULT* result) {
    // The result can be ignored: it is always FALSE, and the base class must see the notification
    // in either case.
    LvxHandleHelpNotify(l);
    return CPropertyPage::OnNotify(w, l, result);
}

void CSettingsPage::OnSelChangeFontName() {
    int i = m_fontNameList.GetCurSel();
    // Without a selection the former name stays, which also preserves a font that is not in the
    // list.
    if (i != CB_ERR)
        m_fontName = m_fontNameList.GetLBText(i);
}

void CSettingsPage::OnSelChangeFontSize() {
    int i = m_fontSizeList.GetCurSel();
    // Reads the number back from the entry's text, as formatted in OnInitDialog, not from its
    // position.
    if (i != CB_ERR)
        m_fontSize = LvxToInt(m_fontSizeList.GetLBText(i));
}

void CSettingsPage::OnSelChangePlaylistMode() {
    int i = m_playlistList.GetCurSel();
    // The position is the stored value: 0 Hidden, 1 List, 2 Cards.
    m_playlistMode = i == CB_ERR ? 1 : i;
}

void CSettingsPage::OnSelChangeLayout() {
    int i = m_layoutList.GetCurSel();
    m_layout = i == CB_ERR ? 0 : i;
}

// Choosing a theme overwrites all ten colours, including those picked by hand before. Six come
// from the theme's base and the two accents from the theme itself.
void CSettingsPage::OnSelChangeTheme() {
    int i = m_themeList.GetCurSel();
    m_theme = i == CB_ERR ? 0 : i;

    const LvxTheme& theme = LvxThemeFor(m_theme);
    m_backgroundColor = LvxColorFromHex(theme.base->background);
    m_textColor = LvxColorFromHex(theme.base->text);
    m_panelColor = LvxColorFromHex(theme.base->panel);
    m_altTextColor = LvxColorFromHex(theme.base->altText);
    m_mutedColor = LvxColorFromHex(theme.base->muted);
    m_railColor = LvxColorFromHex(theme.base->rail);
    m_accentColor = LvxColorFromHex(theme.accent);
    m_accent2Color = LvxColorFromHex(theme.accent2);
    // The rail fills start out as copies of the accents, so these lines must follow the accent
    // assignments.
    m_railFillColor = m_accentColor;
    m_railFill2Color = m_accent2Color;

    // Changing the members alone would leave the pickers showing the former colours. They are set
    // one by one because a full UpdateData(FALSE) would also overwrite numbers and labels typed
    // but not yet read back.
    m_backgroundPicker.SetColor(m_backgroundColor);
    m_panelPicker.SetColor(m_panelColor);
    m_mutedPicker.SetColor(m_mutedColor);
    m_accentPicker.SetColor(m_accentColor);
    m_accent2Picker.SetColor(m_accent2Color);
}
