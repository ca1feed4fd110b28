// BMP decoding and the image list.
#include "platform/core/bitmap.h"
#include "platform/core/resources.h"
#include <cstring>

// Decodes BMP data into 32-bit pixels and cuts bitmaps into equally sized images for an image
// list. An HBITMAP is a cast pointer to a heap LvxBitmap, so creation, inspection and deletion all
// work on that one object. Loading by name goes from the resource lookup to the BMP decoder, and
// CBitmap then owns the result. An image list copies the pixels it is given, so the source bitmap
// can be deleted after it has been added.
struct LvxImageList {
    int cx, cy;
    UINT flags;
    int grow;
    std::vector<LvxBitmap> images;
};

namespace {
// The top byte is made unsigned before the shift, since 0x80 or more moved up by 24 bits does not
// fit a signed int. Reading bytewise also needs no alignment.
std::uint32_t U32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const BYTE* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
} // namespace

HBITMAP LvxCreateBitmap(int width, int height, const std::uint32_t* pixels) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto* b = new LvxBitmap;
    b->width = width;
    b->height = height;
    // Copies width * height values, so the caller's array must hold at least that many and stays
    // the caller's.
    b->pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    return reinterpret_cast<HBITMAP>(b);
}

HBITMAP LvxCreateBitmapFromBmp(const BYTE* data, size_t size) {
    if (!data)
        return nullptr;
    const BYTE* p = data;
    size_t n = size;
    size_t fileOffset = 0;
    // The 14-byte file header is optional, and bitmap resources lack it. Once it is skipped, p and
    // n describe the data from the info header on.
    if (n >= 14 && p[0] == 'B' && p[1] == 'M') {
        fileOffset = U32(p + 10);
        p += 14;
        n -= 14;
    }
    if (n < 40)
        return nullptr;
    std::uint32_t hdr = U32(p);
    int width = int(U32(p + 4));
    int height = int(U32(p + 8));
    int bpp = U16(p + 14);
    std::uint32_t compression = U32(p + 16);
    std::uint32_t used = U32(p + 32);
    // A negative height means the rows are stored top first. The limits on both sides keep the
    // negation and the later size products in range.
    if (hdr < 40 || hdr > n || width <= 0 || height == 0 || width > 16384 || height > 16384 ||
        height < -16384)
        return nullptr;
    if (compression != 0 && !(compression == 3 && (bpp == 32 || bpp == 16)))
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return nullptr;
    bool bottomUp = height > 0;
    int h = bottomUp ? height : -height;
    // A colour count of zero means a full table, so 4 bits per pixel gives 16 entries.
    size_t paletteCount = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    // With bitfields and a 40-byte header, three 4-byte masks sit between the header and what
    // follows, so that part starts at 52.
    size_t paletteAt = hdr + (compression == 3 && hdr == 40 ? 12 : 0);
    if (paletteCount > 256 || paletteAt + paletteCount * 4 > n)
        return nullptr;
    const BYTE* palette = p + paletteAt;
    // The stored offset counts from the file header, but p is already 14 bytes past it: 54 becomes
    // 40. An offset below 14 wraps to a huge value and is refused by the next check.
    size_t bitsAt = fileOffset ? fileOffset - 14 : paletteAt + paletteCount * 4;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, which round up to 3 words or 12
    // bytes.
    size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    // bitsAt is compared first, so the subtraction cannot wrap.
    if (bitsAt > n || stride * size_t(h) > n - bitsAt)
        return nullptr;
    const BYTE* bits = p + bitsAt;
    auto* b = new LvxBitmap;
    b->width = width;
    b->height = h;
    b->bitsPerPixel = bpp;
    b->pixels.resize(size_t(width) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // In a bottom-up image the last stored row is the top one, so y = 0 reads row h - 1.
        const BYTE* row = bits + stride * size_t(bottomUp ? h - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb;
            if (bpp <= 8) {
                int per = 8 / bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 3 is in
                // byte 1 with a shift of 0, the low half.
                int idx = (row[x / per] >> ((per - 1 - x % per) * bpp)) & ((1 << bpp) - 1);
                // An index beyond a shortened table falls back to entry 0 instead of reading past
                // the palette.
                const BYTE* q = size_t(idx) < paletteCount ? palette + 4 * idx : palette;
                argb = paletteCount ? (0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0]) : 0xFF000000u;
            } else if (bpp == 24) {
                const BYTE* q = row + 3 * x;
                argb = 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
            } else {
                const BYTE* q = row + 4 * x;
                // The fourth stored byte is not used; the pixel is made opaque, which the colour
                // key in CImageList::Add relies on.
                argb = 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
            }
            b->pixels[size_t(y) * width + x] = argb;
        }
    }
    return reinterpret_cast<HBITMAP>(b);
}

const LvxBitmap* LvxBitmapOf(HBITMAP h) {
    return reinterpret_cast<const LvxBitmap*>(h);
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    HRSRC r = FindResourceW(module, name, RT_BITMAP);
    if (!r)
        return nullptr;
    HGLOBAL g = LoadResource(module, r);
    return LvxCreateBitmapFromBmp(static_cast<const BYTE*>(LockResource(g)), SizeofResource(module, r));
}

int GetObjectW(HBITMAP h, int size, void* out) {
    const LvxBitmap* b = LvxBitmapOf(h);
    if (!b || !out || size < int(sizeof(BITMAP)))
        return 0;
    BITMAP bm{};
    bm.bmWidth = b->width;
    bm.bmHeight = b->height;
    // Describes the source depth, not the 32-bit pixels held in memory, with rows rounded to 2
    // bytes: 3 pixels at 24 bits give 10. bmBits stays null.
    bm.bmWidthBytes = LONG(((size_t(b->width) * b->bitsPerPixel + 15) / 16) * 2);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(b->bitsPerPixel);
    std::memcpy(out, &bm, sizeof bm);
    return sizeof bm;
}

BOOL DeleteObject(HBITMAP h) {
    if (!h)
        return FALSE;
    delete reinterpret_cast<LvxBitmap*>(h);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(unsigned id) {
    return LoadBitmap(MAKEINTRESOURCEW(id));
}

BOOL CBitmap::LoadBitmap(LPCWSTR name) {
    // The old bitmap goes first, so after a failed load the object is empty.
    DeleteObject();
    m_h = LoadBitmapW(AfxFindResourceHandle(name, RT_BITMAP), name);
    return m_h != nullptr;
}

BOOL CBitmap::Attach(HBITMAP h) {
    return LvxAttachHandle(m_h, h);
}

HBITMAP CBitmap::Detach() {
    return LvxDetachHandle(m_h);
}

BOOL CBitmap::DeleteObject() {
    if (!m_h)
        return FALSE;
    ::DeleteObject(m_h);
    // Cleared so that a second call, such as the destructor's, finds nothing to free.
    m_h = nullptr;
    return TRUE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    DeleteImageList();
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_h = new LvxImageList{cx, cy, flags, grow, {}};
    m_h->images.reserve(size_t(initial > 0 ? initial : 0));
    return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
    if (!m_h || !bitmap)
        return -1;
    const LvxBitmap* src = LvxBitmapOf(bitmap->GetSafeHandle());
    // A bitmap lower than one image is refused; rows below the image height are ignored.
    if (!src || src->height < m_h->cy)
        return -1;
    // COLORREF keeps red in the low byte while pixels keep it above green, so the key is rebuilt:
    // red and blue at 255 with green 0 give 0xFFFF00FF.
    std::uint32_t key = 0xFF000000u | (GetRValue(mask) << 16) | (GetGValue(mask) << 8) | GetBValue(mask);
    int first = int(m_h->images.size());
    // Whole images only: a bitmap 50 wide cut at 16 gives three, and the last 2 columns are
    // dropped.
    for (int x0 = 0; x0 + m_h->cx <= src->width; x0 += m_h->cx) {
        LvxBitmap img;
        img.width = m_h->cx;
        img.height = m_h->cy;
        img.bitsPerPixel = 32;
        img.pixels.resize(size_t(m_h->cx) * m_h->cy);
        for (int y = 0; y < m_h->cy; ++y)
            for (int x = 0; x < m_h->cx; ++x) {
                std::uint32_t px = src->pixels[size_t(y) * src->width + x0 + x];
                img.pixels[size_t(y) * m_h->cx + x] = ((m_h->flags & ILC_MASK) && px == key) ? 0u : px;
            }
        m_h->images.push_back(std::move(img));
    }
    // Still equal to first when the bitmap was narrower than one image.
    return int(m_h->images.size()) > first ? first : -1;
}

int CImageList::GetImageCount() const {
    return m_h ? int(m_h->images.size()) : 0;
}

SIZE CImageList::GetImageSize() const {
    return m_h ? SIZE{m_h->cx, m_h->cy} : SIZE{0, 0};
}

const LvxBitmap* CImageList::GetImage(int i) const {
    if (!m_h || i < 0 || size_t(i) >= m_h->images.size())
        return nullptr;
    // Points into the vector, so a later Add or DeleteImageList can invalidate it.
    return &m_h->images[size_t(i)];
}

BOOL CImageList::DeleteImageList() {
    if (!m_h)
        return FALSE;
    delete m_h;
    m_h = nullptr;
    return TRUE;
}
