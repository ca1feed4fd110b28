// Run-time access to the visual-styles library, for the picker's themed
// drop-down arrow. Where the library does not exist every operation answers
// "not themed" and the classic arrow is drawn.
#pragma once
#include "platform/ui/afxwin.h"

using HTHEME = void*;

class CThemeBinding {
  public:
    CThemeBinding();
    ~CThemeBinding();
    CThemeBinding(const CThemeBinding&) = delete;
    CThemeBinding& operator=(const CThemeBinding&) = delete;

    BOOL IsAppThemed() const;
    // Keeps one open handle with its class list and window; an empty class
    // list stands for the window's own class.
    HTHEME OpenThemeData(HWND window, const char16_t* classList);
    int DrawThemeBackground(HDC dc, int part, int state, const RECT* rect, const RECT* clip);
    void CloseThemeData();
    bool IsBound() const { return m_open != nullptr; }

  private:
    using IsAppThemedFn = BOOL (*)();
    using OpenFn = HTHEME (*)(HWND, const char16_t*);
    using CloseFn = long (*)(HTHEME);
    using DrawFn = long (*)(HTHEME, HDC, int, int, const RECT*, const RECT*);

    HMODULE m_library = nullptr;
    bool m_loaded = false; // we loaded it and must free it
    IsAppThemedFn m_isAppThemed = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    DrawFn m_draw = nullptr;
    HTHEME m_theme = nullptr;
    CString m_classList;
    HWND m_window = nullptr;
};
