// The extension object: one per player placed on a page. The host drives it
// through the virtual operations below, whose order is the host's interface
// and must never change; the fields are the player's whole state.
#pragma once
#include "platform/core/afx.h"
#include <cstdint>
#include <vector>

#define LVX_EXPORT __attribute__((visibility("default")))

class LVX_EXPORT CBrixelExtension {
  public:
    CBrixelExtension();

    // Virtual operations in the host's declared order.
    virtual ~CBrixelExtension();                                           // 0 (two slots on this ABI)
    virtual int GetVersion();                                              // 1
    virtual void Draw(HDC dc, const RECT* rect);                           // 2
    virtual void Properties(HWND parent);                                  // 3
    virtual CString GetHtml(const char16_t* unused);                       // 4
    virtual CString GetHeaderHtml();                                       // 5
    virtual int CopyFiles(const char16_t* folder, const char16_t* unused); // 6
    virtual void Move(const RECT* rect);                                   // 7
    virtual void Serialize(CArchive& ar);                                  // 8
    virtual int UseDIV();                                                  // 9
    virtual void GetMinimumSize(int& width, int& height);                  // 10
    virtual CString GetBeginOfBodyHTML();                                  // 11
    virtual CString GetBkColor();                                          // 12
    virtual CString GetBkImage();                                          // 13
    virtual void IncludeFonts(CStringArray& fonts);                        // 14
    virtual void IncludeResource(CStringArray& resources);                 // 15
    virtual void SetID(int id);                                            // 16
    virtual int GetURLCount();                                             // 17
    virtual int IncludePngFix();                                           // 18
    virtual CString GetEndOfBodyHTML();                                    // 19
    virtual void SetSiteStructure(const char16_t* structure);              // 20
    virtual CString GetFontLibrary();                                      // 21
    virtual int GetAssetCount();                                           // 22
    virtual CString GetAssetFileName(int index);                           // 23
    virtual void SetAssetFileName(int index, const char16_t* name);        // 24
    virtual CString GetDocumentReadyScript();                              // 25
    virtual void SetStyleSheet(const char16_t* styleSheet);                // 26
    virtual CString GetTheme();                                            // 27
    virtual void SetPublishFolders(CStringArray& folders);                 // 28
    virtual void SetURL(int index, const char16_t* url);                   // 29
    virtual void SetRootFolder(const char16_t* folder);                    // 30
    virtual void SetSharedFolder(const char16_t* folder);                  // 31
    virtual CString GetStartofPageHTML();                                  // 32
    virtual CString GetURL(int index);                                     // 33
    virtual CString GetCSS();                                              // 34
    virtual void SetUniqueName(const char16_t* name);                      // 35
    virtual int GetDisplayMode();                                          // 36
    virtual void LoadBreakpointData(int breakpoint, int unused);           // 37
    virtual CString GetBreakPointCSS(int a, int b, int breakpoint, int d); // 38
    virtual void SetFontLibraryFolder(const char16_t* library, const char16_t* fontAwesome); // 39
    virtual CString GetUniqueName();                                                         // 40

    // Public operations exported with the class.
    void SetDefaults();
    void LoadLogo();
    void StoreBreakpointData();
    void ApplyPreset(int preset);
    CString GetPublishRoot(const char16_t* folder);
    CString GetPublishSubFolder(const char16_t* fileName);
    CString GetSharedFolder();
    CString PrepareImagesFolder(const char16_t* root, const char16_t* fileName);
    CString GetFamilyName(const char16_t* fontName);
    CString GetFontAwesomeFileName();
    CString GetIconFontFileName(const char16_t* fontName);
    CString GetIconFontGlyph(const char16_t* fontName, const char16_t* iconName);
    void GetIconFontMap(const char16_t* fontName, CStringArray& entries);
    CString GetIconSVG(const char16_t* iconName);

    static int NormalizeCoverSize(int v);

  protected:
    void SetFont(LOGFONTW font);

  public:
    // The player's settings and the host context, in declaration order.
    int m_logoWidth;
    int m_logoHeight;
    CImageList m_logoImages;
    RECT m_bounds;
    int m_id;
    CString m_fontName;
    int m_fontSize;
    CStringArray m_tracks;
    COLORREF m_backgroundColor;
    int m_glassOpacity;
    COLORREF m_textColor;
    COLORREF m_panelColor;
    COLORREF m_altTextColor;
    COLORREF m_accentColor;
    COLORREF m_accent2Color;
    COLORREF m_mutedColor;
    int m_glowOpacity;
    COLORREF m_railColor;
    COLORREF m_railFillColor;
    COLORREF m_railFill2Color;
    int m_railThickness;
    int m_knobSize;
    int m_styleIndex;
    int m_borderRadius;
    int m_coverSize;
    int m_stackSetting;
    int m_iconSize;
    int m_iconSpacing;
    int m_padding;
    int m_gapSize;
    int m_gapSmall;
    CString m_playIcon;
    CString m_pauseIcon;
    CString m_prevIcon;
    CString m_nextIcon;
    COLORREF m_fillColor;
    int m_shadowX;
    int m_shadowY;
    int m_shadowBlur;
    int m_shadowAlpha;
    int m_displayMode;
    int m_layout;
    int m_theme;
    int m_playlistMode;
    int m_stackWidth;
    int m_showPlay;
    int m_showProgress;
    int m_showCurrent;
    int m_showDuration;
    int m_showArtwork;
    int m_showEqualizer;
    int m_showVolume;
    int m_showSearch;
    int m_showTitle;
    int m_showArtist;
    int m_showRepeat;
    int m_showPrevious;
    int m_showNext;
    int m_showShuffle;
    int m_showMini;
    int m_showPlaylist;
    int m_rotateCover;
    CString m_labelReady;
    CString m_labelLive;
    CString m_labelEmpty;
    CString m_labelPlaylist;
    CString m_labelVolume;
    CString m_labelGlow;
    CString m_labelAria;
    CString m_labelSearch;
    CString m_labelMini;
    CStringArray m_publishFolders;
    CString m_rootFolder;
    CString m_sharedFolder;
    int m_currentBreakpoint;
    CMapStringToString m_breakpointData;
    CString m_iconFontName;
    CString m_fontLibraryFolder;
    CString m_fontAwesomeFolder;
    CMapStringToString m_iconMapCache;
};

// Track record fields (eight texts joined by "|", no escape), and after them
// the fields that came later, which readers of the eight never see.
enum TrackField {
    kTrackSource = 0,
    kTrackTitle,
    kTrackArtist,
    kTrackCover,
    kTrackGlow,
    kTrackGenre,
    kTrackBpm,
    kTrackDuration,
    kTrackFieldCount,
    // The measured loudness and the gain that evens it out
    // (LvxLoudnessFieldText); a record without it plays at its own level.
    kTrackLoudness = kTrackFieldCount,
    // The waveform from the same decode (LvxPeaksFieldText), published
    // beside the audio; a record without it shows the plain slider. It only
    // counts after a measurement, so older text after the eight is none.
    kTrackPeaks
};
CString LvxTrackField(const CString& record, int field);
// The same as a view into the record, for callers that only look at a field:
// a long list of web addresses is then read without a copy.
std::u16string_view LvxTrackFieldView(const CString& record, int field);
// Every field of a record in one pass, each as LvxTrackField gives it, for
// callers that need them all: asking for each in turn rescans the record.
// The fields keep their storage, so a caller that splits many records into
// the same array allocates only for the longest.
void LvxSplitTrack(const CString& record, CString (&fields)[kTrackFieldCount]);
CString LvxJoinTrack(const CString (&fields)[kTrackFieldCount]);
// The eight joined, then "|" and the loudness field when there is one, then
// "|" and the waveform when there is one too.
CString LvxJoinTrack(const CString (&fields)[kTrackFieldCount], const CString& loudness,
                     const CString& peaks = CString());
// The record's loudness field, or empty when field 8 is missing or anything
// else: text that once stood after the eight fields is no measurement.
CString LvxTrackLoudness(const CString& record);
// The record's waveform field (field 9), or empty unless it is one exactly
// and follows a loudness field; values, when given, receives its bytes.
CString LvxTrackPeaks(const CString& record);
bool LvxTrackPeakValues(const CString& record, std::vector<uint8_t>* values = nullptr);

// Rules derived from the settings that the markup, the stylesheets and the
// preview share: whether the playlist drawer is part of the player, and the
// artwork size of the compact layout for a full-size one.
bool LvxShowsDrawer(const CBrixelExtension& e);
int LvxCompactArtSize(int art);

// Breakpoint record fields (six integers joined by "|").
enum BreakpointField {
    kBreakpointFontSize = 0,
    kBreakpointPadding,
    kBreakpointGap,
    kBreakpointSmallGap,
    kBreakpointIconSize,
    kBreakpointCoverSize,
    kBreakpointFieldCount
};

// Addresses that the sample content and the default cover point at.
extern const char16_t* const kLvxSampleServer;
extern const char16_t* const kLvxDefaultCover;
// The five sample track records a new player starts with, in their order.
const CStringArray& LvxSampleTracks();
// Whether a track list is still exactly the untouched sample list: the
// designer's first own track then replaces it instead of joining placeholders.
bool LvxIsSampleTrackList(const CStringArray& tracks);

// The module's own handle in the resource chain.
HINSTANCE LvxModuleHandle();
