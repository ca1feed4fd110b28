// Construction, destruction and the small operations of the host interface.
#include "extension/BrixelExtension.h"

CBrixelExtension::CBrixelExtension()
    : m_logoWidth(0), m_logoHeight(0), m_bounds{0, 0, 0, 0}, m_id(0), m_breakpointData(10),
      m_iconMapCache(10) {
    // StoreBreakpointData uses this number as its key, so sizes stored while it is still -1 go
    // under "-1".
    m_currentBreakpoint = -1;
    SetDefaults();
    LoadLogo();
}

CBrixelExtension::~CBrixelExtension() = default;

int CBrixelExtension::GetVersion() {
    return 11;
}

void CBrixelExtension::Move(const RECT* rect) {
    // A null rectangle keeps the previous bounds.
    if (rect)
        m_bounds = *rect;
}

void CBrixelExtension::GetMinimumSize(int& width, int& height) {
    // Only the width depends on the layout: 320 for layout 1, 480 for every other value.
    width = m_layout == 1 ? 320 : 480;
    height = 128;
}

void CBrixelExtension::SetID(int id) {
    m_id = id;
}

void CBrixelExtension::SetPublishFolders(CStringArray& folders) {
    // Each call replaces the earlier list with a copy of the given folders instead of adding to
    // it.
    m_publishFolders.RemoveAll();
    for (int i = 0; i < folders.GetSize(); ++i)
        m_publishFolders.Add(folders[i]);
}

void CBrixelExtension::SetRootFolder(const char16_t* folder) {
    m_rootFolder = folder;
}
void CBrixelExtension::SetSharedFolder(const char16_t* folder) {
    m_sharedFolder = folder;
}

void CBrixelExtension::SetFontLibraryFolder(const char16_t* library, const char16_t* fontAwesome) {
    m_fontLibraryFolder = library;
    m_fontAwesomeFolder = fontAwesome;
}

int CBrixelExtension::GetDisplayMode() {
    // Mode 1 is reported to the host as 3, while the stored setting stays 1; other values pass
    // unchanged, so 0 gives 0 and 2 gives 2.
    return m_displayMode == 1 ? 3 : m_displayMode;
}

CString CBrixelExtension::GetTheme() {
    // The answer is empty whatever m_theme holds.
    return CString();
}

// The font passed in is ignored; m_fontName and m_fontSize keep their values.
void CBrixelExtension::SetFont(LOGFONTW) {}

// Operations of the host interface that this element does not use: each group
// shares one answer.
namespace {
CString EmptyText() {
    return CString();
}
} // namespace

CString CBrixelExtension::GetBeginOfBodyHTML() {
    return EmptyText();
}
CString CBrixelExtension::GetBkColor() {
    return EmptyText();
}
CString CBrixelExtension::GetBkImage() {
    return EmptyText();
}
CString CBrixelExtension::GetEndOfBodyHTML() {
    return EmptyText();
}
CString CBrixelExtension::GetFontLibrary() {
    return EmptyText();
}
CString CBrixelExtension::GetStartofPageHTML() {
    return EmptyText();
}
CString CBrixelExtension::GetURL(int) {
    return EmptyText();
}
CString CBrixelExtension::GetUniqueName() {
    return EmptyText();
}

int CBrixelExtension::UseDIV() {
    return 0;
}
// A count of 0 agrees with GetURL, which returns empty text for any index, and SetURL, which drops
// what it is given. Change the three together.
int CBrixelExtension::GetURLCount() {
    return 0;
}
int CBrixelExtension::IncludePngFix() {
    return 0;
}

// The arrays passed to these two are left untouched, so entries already in them remain.
void CBrixelExtension::IncludeFonts(CStringArray&) {}
void CBrixelExtension::IncludeResource(CStringArray&) {}
void CBrixelExtension::SetSiteStructure(const char16_t*) {}
void CBrixelExtension::SetStyleSheet(const char16_t*) {}
void CBrixelExtension::SetURL(int, const char16_t*) {}
// The name is not kept, which is why GetUniqueName has none to return.
void CBrixelExtension::SetUniqueName(const char16_t*) {}
