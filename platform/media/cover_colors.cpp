// Cover images decoded with wxWidgets' image handlers (JPEG, PNG, GIF), which
// the window layer already links, and their dominant colours.
#include "platform/media/media.h"
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace {

void EnsureHandlers() {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
}

struct Bucket {
    unsigned count = 0;
    unsigned long long r = 0, g = 0, b = 0;
    COLORREF Mean() const {
        return RGB(unsigned((r + count / 2) / count), unsigned((g + count / 2) / count),
                   unsigned((b + count / 2) / count));
    }
};

int Distance2(COLORREF a, COLORREF b) {
    const int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b),
              db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// Colours closer than this to the first count as shades of it, not as a
// second colour (a gradient's neighbouring steps, JPEG noise at an edge).
constexpr int kDistinct2 = 64 * 64;
// Enough samples for a stable count on any cover size.
constexpr int kSamplesPerSide = 160;

} // namespace

bool LvxDominantColors(const std::vector<BYTE>& bytes, COLORREF& first, COLORREF& second) {
    if (bytes.empty())
        return false;
    EnsureHandlers();
    wxLogNull quiet; // a broken image is our caller's message, not the toolkit's log
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage img;
    if (!img.LoadFile(in, wxBITMAP_TYPE_ANY) || !img.IsOk() || img.GetWidth() <= 0 || img.GetHeight() <= 0)
        return false;
    const int w = img.GetWidth(), h = img.GetHeight();
    const int sx = std::max(1, w / kSamplesPerSide), sy = std::max(1, h / kSamplesPerSide);
    const unsigned char* rgb = img.GetData();
    const unsigned char* alpha = img.HasAlpha() ? img.GetAlpha() : nullptr;
    // 4 bits per channel: 4096 colour boxes, each remembering its mean.
    std::vector<Bucket> boxes(4096);
    for (int y = sy / 2; y < h; y += sy)
        for (int x = sx / 2; x < w; x += sx) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (alpha && alpha[i] < 128)
                continue;
            if (img.HasMask() && rgb[3 * i] == img.GetMaskRed() && rgb[3 * i + 1] == img.GetMaskGreen() &&
                rgb[3 * i + 2] == img.GetMaskBlue())
                continue;
            const unsigned r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            Bucket& box = boxes[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
            ++box.count;
            box.r += r;
            box.g += g;
            box.b += b;
        }
    const Bucket* top = nullptr;
    for (const Bucket& box : boxes)
        if (box.count && (!top || box.count > top->count))
            top = &box;
    if (!top)
        return false;
    first = top->Mean();
    const Bucket* next = nullptr;
    for (const Bucket& box : boxes)
        if (box.count && Distance2(box.Mean(), first) >= kDistinct2 && (!next || box.count > next->count))
            next = &box;
    second = next ? next->Mean() : first;
    return true;
}

CString LvxGlowFromImage(const std::vector<BYTE>& image) {
    COLORREF a = 0, b = 0;
    if (!LvxDominantColors(image, a, b))
        return CString();
    char text[96];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,.42), rgba(%d,%d,%d,.18)", GetRValue(a), GetGValue(a),
                  GetBValue(a), GetRValue(b), GetGValue(b), GetBValue(b));
    return CString(text);
}

CString LvxGlowFromImageFile(const CString& path) {
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    if (!in)
        return CString();
    return LvxGlowFromImage(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
}
