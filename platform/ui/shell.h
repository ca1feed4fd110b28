// The module's own file, opening a document with the desktop's viewer, and
// the installed font families.
#pragma once
#include "platform/core/afx.h"
#include <vector>

// Full path of the file that holds the module (the shared object, or the
// program when linked statically). 0 on failure, else the length copied; the
// result is cut to size - 1 characters like the platform's.
DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size);

// Opens file with the desktop's handler (xdg-open, started directly with the
// path as its only argument; no shell). Returns a value above 32 on success;
// 2 (file not found) when the file is missing; 31 (no association) when
// xdg-open cannot be started. verb must be "open" or null.
HINSTANCE ShellExecuteW(HWND owner, const char16_t* verb, const char16_t* file, const char16_t* params,
                        const char16_t* dir, int show);
constexpr std::intptr_t SE_ERR_FNF = 2;
constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// Installed font families for a font list: outline fonts of the TrueType
// kind only (TrueType and OpenType), one entry per family, fonts with only a
// symbol character map left out, in no particular order.
std::vector<CString> LvxEnumOutlineFontFamilies();
// The same over the fonts of one folder only (for a catalogue of one's own).
std::vector<CString> LvxEnumOutlineFontFamiliesIn(const char* folder);

// Libraries by name: a library already in the process, loading one, its
// entry points, releasing it. Names are the platform's ("UxTheme.dll"); a
// library this system does not have gives null.
HMODULE GetModuleHandleW(const char16_t* name);
HMODULE LoadLibraryW(const char16_t* name);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
