// The Settings page: font, size, theme, layout, colours, sizes, labels,
// playlist mode and the visible controls.
#pragma once
#include "dialogs/color_picker.h"
#include "dialogs/control_ids.h"
#include "dialogs/font_combobox.h"

// Works on copies of the player's settings: CBrixelExtension::Properties fills the public fields
// before the sheet opens and reads them back after OK. The edits, check boxes and pickers reach
// the fields through DoDataExchange, the drop-down lists through OnCommand and the OnSelChange
// handlers.
class CSettingsPage : public CPropertyPage {
  public:
    enum { IDD = IDD_SETTINGS };
    CSettingsPage();
    ~CSettingsPage() override;

    CString m_fontName;
    int m_fontSize = 0;
    // Index into the theme names, 0 to 6; OnInitDialog resets anything else to 0.
    int m_theme = 0;
    // 0 is Full, 1 is Compact.
    int m_layout = 0;
    // 0 is Hidden, 1 is List, 2 is Cards; an invalid value becomes 1.
    int m_playlistMode = 0;
    COLORREF m_backgroundColor = 0;
    COLORREF m_panelColor = 0;
    COLORREF m_accentColor = 0;
    COLORREF m_accent2Color = 0;
    COLORREF m_mutedColor = 0;
    int m_coverSize = 0;
    int m_padding = 0;
    int m_borderRadius = 0;
    int m_glowOpacity = 0;
    // In the same unit as its spin button, whose range starts at 240; Properties raises smaller
    // values to that.
    int m_stackWidth = 0;
    int m_rotateCover = 0;
    int m_showPlay = 0, m_showProgress = 0, m_showCurrent = 0, m_showDuration = 0;
    int m_showArtwork = 0, m_showEqualizer = 0, m_showVolume = 0, m_showSearch = 0;
    int m_showTitle = 0, m_showArtist = 0, m_showRepeat = 0, m_showPrevious = 0;
    int m_showNext = 0, m_showShuffle = 0, m_showMini = 0, m_showPlaylist = 0;
    CString m_labelReady, m_labelLive, m_labelEmpty, m_labelPlaylist, m_labelVolume;
    CString m_labelGlow, m_labelAria, m_labelSearch, m_labelMini;
    // Carried without a control (the first five are set by the theme).
    COLORREF m_textColor = 0, m_altTextColor = 0, m_railColor = 0, m_railFillColor = 0, m_railFill2Color = 0;
    // From here on the page neither shows nor changes the values; they return as they came.
    COLORREF m_fillColor = 0;
    int m_railThickness = 0, m_styleIndex = 0, m_iconSize = 0, m_iconSpacing = 0, m_gapSize = 0,
        m_gapSmall = 0;
    int m_shadowX = 0, m_shadowY = 0, m_shadowBlur = 0, m_shadowAlpha = 0, m_displayMode = 0;

    CSpinButtonCtrl m_spinBorderRadius, m_spinPadding, m_spinCoverSize, m_spinStackWidth, m_spinGlowOpacity;
    CColorPicker m_backgroundPicker, m_panelPicker, m_accentPicker, m_accent2Picker, m_mutedPicker;
    CComboBox m_fontSizeList, m_layoutList, m_themeList, m_playlistList;
    // Already filled when OnInitDialog selects the font, since attaching the control adds the
    // names.
    CFontCombobox m_fontNameList;

    void OnSelChangeFontName();
    void OnSelChangeFontSize();
    void OnSelChangePlaylistMode();
    void OnSelChangeLayout();
    void OnSelChangeTheme();

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM w, LPARAM l) override;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override;
};
