// Device-independent bitmaps loaded from resources, and the image list that
// keeps them with a transparent colour.
#pragma once
#include "platform/core/types.h"
#include <vector>

// What an HBITMAP points at: 32-bit pixels 0xAARRGGBB, top row first.
struct LvxBitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32; // depth of the source image
    std::vector<std::uint32_t> pixels;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// Parses a BMP image (with or without its file header): 1, 4, 8, 24 and 32
// bits per pixel, uncompressed. Null on malformed data.
HBITMAP LvxCreateBitmapFromBmp(const BYTE* data, size_t size);
HBITMAP LvxCreateBitmap(int width, int height, const std::uint32_t* pixels);
const LvxBitmap* LvxBitmapOf(HBITMAP h);
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
int GetObjectW(HBITMAP h, int size, void* out);
BOOL DeleteObject(HBITMAP h);

class CBitmap {
  public:
    CBitmap() = default;
    ~CBitmap() { DeleteObject(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    BOOL LoadBitmap(unsigned id);
    BOOL LoadBitmap(LPCWSTR name);
    BOOL Attach(HBITMAP h);
    HBITMAP Detach();
    HBITMAP GetSafeHandle() const { return m_h; }
    operator HBITMAP() const { return m_h; }
    int GetBitmap(BITMAP* out) const { return GetObjectW(m_h, sizeof(BITMAP), out); }
    BOOL DeleteObject();

  private:
    HBITMAP m_h = nullptr;
};

enum : UINT {
    ILC_MASK = 0x0001,
    ILC_COLOR = 0,
    ILC_COLOR4 = 0x4,
    ILC_COLOR8 = 0x8,
    ILC_COLOR24 = 0x18,
    ILC_COLOR32 = 0x20
};

struct LvxImageList;
using HIMAGELIST = LvxImageList*;

class CImageList {
  public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Adds the bitmap cut into cx-wide images; pixels of the mask colour
    // become transparent. Index of the first image added, or -1.
    int Add(CBitmap* bitmap, COLORREF mask);
    int GetImageCount() const;
    SIZE GetImageSize() const;
    // The image with transparency applied (alpha 0 where masked).
    const LvxBitmap* GetImage(int i) const;
    HIMAGELIST GetSafeHandle() const { return m_h; }
    operator HIMAGELIST() const { return m_h; }
    BOOL DeleteImageList();

  private:
    HIMAGELIST m_h = nullptr;
};
