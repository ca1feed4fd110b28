// The visual-styles binding of the colour picker.
#include "dialogs/theme_binding.h"

// A library already in the process is used without taking a reference; only one loaded here is
// marked for release. If neither call finds it, the function pointers stay null and each operation
// takes its fallback.
CThemeBinding::CThemeBinding() {
    m_library = GetModuleHandleW(u"UxTheme.dll");
    if (!m_library) {
        m_library = LoadLibraryW(u"UxTheme.dll");
        m_loaded = m_library != nullptr;
    }
    if (!m_library)
        return;
    m_isAppThemed = reinterpret_cast<IsAppThemedFn>(GetProcAddress(m_library, "IsAppThemed"));
    m_open = reinterpret_cast<OpenFn>(GetProcAddress(m_library, "OpenThemeData"));
    m_close = reinterpret_cast<CloseFn>(GetProcAddress(m_library, "CloseThemeData"));
    m_draw = reinterpret_cast<DrawFn>(GetProcAddress(m_library, "DrawThemeBackground"));
}

CThemeBinding::~CThemeBinding() {
    // The handle is closed before the library goes, because m_close points into it.
    CloseThemeData();
    if (m_loaded)
        FreeLibrary(m_library);
}

BOOL CThemeBinding::IsAppThemed() const {
    return m_isAppThemed ? m_isAppThemed() : FALSE;
}

HTHEME CThemeBinding::OpenThemeData(HWND window, const char16_t* classList) {
    if (!m_open)
        return nullptr;
    CString list = classList ? CString(classList) : CString();
    // The cached handle is reused only for the same live window and class list, ignoring case; any
    // other request closes it first.
    if (m_theme && list.CompareNoCase(m_classList) == 0 && window == m_window && ::IsWindow(window))
        return m_theme;
    CloseThemeData();
    HTHEME theme = m_open(window, list);
    if (theme) {
        m_theme = theme;
        m_classList = list;
        m_window = window;
    }
    return theme;
}

int CThemeBinding::DrawThemeBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    // Nonzero means not drawn, the answer when the function is unavailable.
    if (!m_draw)
        return 1;
    return int(m_draw(m_theme, dc, part, state, rect, clip));
}

void CThemeBinding::CloseThemeData() {
    if (m_theme && m_close && ::IsWindow(m_window))
        m_close(m_theme);
    // Cleared even when the window is gone, so the next OpenThemeData opens afresh and a second
    // close does nothing.
    m_theme = nullptr;
    m_classList.Empty();
    m_window = nullptr;
}
