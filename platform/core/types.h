// Basic types and handle kinds of the platform, with their published sizes, so
// that records and interfaces keep the layout the host expects.
#pragma once
#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONGLONG = std::uint64_t;
using COLORREF = std::uint32_t;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using LPCTSTR = const char16_t*;
using LPTSTR = char16_t*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Opaque handles: each kind points at an object of the layer.
struct HDC__;
struct HWND__;
struct HBITMAP__;
struct HINSTANCE__;
struct HRSRC__;
using HDC = HDC__*;
using HWND = HWND__*;
using HBITMAP = HBITMAP__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
using HRSRC = HRSRC__*;
using HGLOBAL = const void*;

struct POSITION__;
using POSITION = POSITION__*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// A colour written as #RRGGBB (0xRRGGBB) in the platform's 0x00BBGGRR form.
constexpr COLORREF LvxColorFromHex(std::uint32_t rrggbb) {
    return RGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}
constexpr BYTE GetRValue(COLORREF c) {
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return BYTE((c >> 16) & 0xFF);
}

// Resource names are either text or a small integer carried in the pointer,
// as on the platform, so that numeric and named resources share one lookup.
inline LPCWSTR MAKEINTRESOURCEW(unsigned id) {
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id & 0xFFFF));
}
inline bool IS_INTRESOURCE(LPCWSTR p) {
    return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0;
}
#define MAKEINTRESOURCE MAKEINTRESOURCEW
inline LPCWSTR const RT_BITMAP = reinterpret_cast<LPCWSTR>(std::uintptr_t(2));
inline LPCWSTR const RT_DIALOG = reinterpret_cast<LPCWSTR>(std::uintptr_t(5));

// Rounds half away from zero, as the platform's MulDiv does; -1 when c is 0.
inline int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long p = (long long)a * b;
    bool neg = (p < 0) != (c < 0);
    unsigned long long ap = p < 0 ? -(unsigned long long)p : p;
    unsigned long long ac = c < 0 ? -(unsigned long long)(long long)c : c;
    unsigned long long q = (ap + ac / 2) / ac;
    long long r = neg ? -(long long)q : (long long)q;
    if (r > INT32_MAX || r < INT32_MIN)
        return -1;
    return (int)r;
}

// A font's lfHeight for a size in points at dpi: negative, so that it names the
// character height rather than the cell, as the platform's dialogs do.
inline int LvxPointsToFontHeight(int points, int dpi) {
    return -MulDiv(points, dpi, 72);
}

// A font request as the platform describes it; the face name is 32 UTF-16 units.
constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char16_t lfFaceName[LF_FACESIZE];
};

// Attach and Detach of the wrappers that own a handle (bitmaps, GDI objects,
// device contexts), written once: attaching fails on a null handle or when the
// wrapper holds one already; detaching gives the handle back without freeing it.
template <class Handle> BOOL LvxAttachHandle(Handle& slot, Handle handle) {
    if (!handle || slot)
        return FALSE;
    slot = handle;
    return TRUE;
}
template <class Handle> Handle LvxDetachHandle(Handle& slot) {
    Handle h = slot;
    slot = nullptr;
    return h;
}
