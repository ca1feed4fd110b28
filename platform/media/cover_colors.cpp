// Cover images decoded with wxWidgets' image handlers, which the window layer
// already links, and their dominant colours. Covers come from any file a user
// picks, so only JPEG and PNG are decoded (the kinds covers are embedded as;
// the toolkit's GIF decoder trusts frame sizes beyond the picture's and
// leaks on damaged frames), and only up to a size a cover can sensibly have.
#include "platform/media/media.h"
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// A cover larger than this is not decoded: a few bytes of header can claim
// a picture of gigabytes, and a damaged file would still be decoded in full.
constexpr unsigned long long kMaxPixels = 64ull * 1000 * 1000;
// A progressive JPEG is decoded scan by scan, each scan passing over every
// block of the picture however few bytes it holds: a few hundred bytes can
// repeat a scan thousands of times. Encoders write about ten scans; the
// budget lets the largest cover have a dozen, a small one more.
constexpr unsigned kMaxScans = 100;
constexpr unsigned long long kMaxScanPixels = 12 * kMaxPixels;

// The picture's kind, size and (for a JPEG) number of scans from its
// markers, before anything is decoded.
struct Header {
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    unsigned long long width = 0, height = 0;
    unsigned scans = 0;
};

Header ReadHeader(const std::vector<BYTE>& d) {
    auto be16 = [&](size_t i) { return i + 1 < d.size() ? unsigned(d[i]) << 8 | d[i + 1] : 0u; };
    auto be32 = [&](size_t i) { return (unsigned long long)be16(i) << 16 | be16(i + 2); };
    Header h;
    auto starts = [&](const char* magic, size_t n) {
        return d.size() >= n && std::memcmp(d.data(), magic, n) == 0;
    };
    if (d.size() >= 24 && starts("\x89PNG\r\n\x1a\n", 8)) {
        h = {wxBITMAP_TYPE_PNG, be32(16), be32(20)};
    } else if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        // Walk the markers: the frame header (SOFn) holds the size, and each
        // start of scan (SOS) is followed by its entropy-coded data, in which
        // a 0xFF byte is always followed by 0 or a restart marker.
        for (size_t i = 2; i + 3 < d.size() && d[i] == 0xFF;) {
            const unsigned m = d[i + 1];
            if (m == 0xFF) {
                ++i;
                continue;
            }
            if (m == 0xD9)
                break;
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC &&
                h.type == wxBITMAP_TYPE_INVALID) {
                if (i + 9 >= d.size())
                    break;
                h.type = wxBITMAP_TYPE_JPEG;
                h.width = be16(i + 7);
                h.height = be16(i + 5);
            }
            if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
                i += 2;
                continue;
            }
            i += 2 + be16(i + 2);
            if (m != 0xDA)
                continue;
            ++h.scans;
            while (i + 1 < d.size() &&
                   !(d[i] == 0xFF && d[i + 1] != 0 && (d[i + 1] < 0xD0 || d[i + 1] > 0xD7)))
                ++i;
        }
    }
    return h;
}

// Colours closer than this to the first count as shades of it, not as a
// second colour (a gradient's neighbouring steps, JPEG noise at an edge).
constexpr int kDistinct2 = 64 * 64;
// Enough samples for a stable count on any cover size.
constexpr int kSamplesPerSide = 160;

} // namespace

CString LvxCoverDecodeRefusal(const std::vector<BYTE>& image) {
    const Header h = ReadHeader(image);
    if (h.type == wxBITMAP_TYPE_INVALID)
        return CString();
    const unsigned long long pixels = h.width * h.height;
    char text[160];
    if (pixels > kMaxPixels)
        std::snprintf(text, sizeof text, "it claims %llu x %llu pixels, more than a cover may have", h.width,
                      h.height);
    else if (h.scans > kMaxScans || pixels * h.scans > kMaxScanPixels)
        std::snprintf(text, sizeof text,
                      "it is %u scans of %llu x %llu pixels, more than a cover may take to decode", h.scans,
                      h.width, h.height);
    else
        return CString();
    return CString(text);
}

bool LvxDominantColors(const std::vector<BYTE>& bytes, COLORREF& first, COLORREF& second) {
    const Header header = ReadHeader(bytes);
    if (header.type == wxBITMAP_TYPE_INVALID || header.width == 0 || header.height == 0 ||
        !LvxCoverDecodeRefusal(bytes).IsEmpty())
        return false;
    EnsureHandlers();
    wxLogNull quiet; // a broken image is our caller's message, not the toolkit's log
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage img;
    if (!img.LoadFile(in, header.type) || !img.IsOk() || img.GetWidth() <= 0 || img.GetHeight() <= 0)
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
    std::error_code err;
    if (!std::filesystem::is_regular_file(path.ToFileName(), err))
        return CString(); // a device or pipe would be read without end
    std::ifstream in(path.ToFileName(), std::ios::binary | std::ios::ate);
    // No cover image is this large; any file can be chosen as one.
    constexpr std::streamoff kMaxFile = 64 << 20;
    if (!in || in.tellg() < 0 || in.tellg() > kMaxFile)
        return CString();
    in.seekg(0);
    return LvxGlowFromImage(std::vector<BYTE>(std::istreambuf_iterator<char>(in), {}));
}
