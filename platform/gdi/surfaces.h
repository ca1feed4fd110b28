// The surfaces an HDC can stand for: an image in memory (written as PNG or
// read as pixels), an existing cairo context (a window's paint context), and
// a recording that keeps every drawing call for tests and traces.
// This header does not include cairo: callers pass a cairo_t* as void*.
//
// Painting an element in a wxWidgets window (GTK 3):
//     wxPaintDC paint(this);
//     std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(paint));
//     HDC dc = LvxCreateCairoDC(gc->GetNativeContext(), 96);
//     element->Draw(dc, &rect);   // or CDC::FromHandle(dc) for owner drawing
//     LvxDeleteDC(dc);
// An off-screen picture: LvxCreateImageDC, draw, then LvxGetImagePixels gives
// RGB and alpha for a wxImage.
#pragma once
#include "platform/core/bitmap.h"
#include "platform/gdi/gdi.h"
#include <string>
#include <vector>

// An image of width x height pixels, fully transparent at first. dpi is what
// GetDeviceCaps(LOGPIXELSX/LOGPIXELSY) reports (96 when 0 or less).
// Null when the size is not positive or the image cannot be made.
HDC LvxCreateImageDC(int width, int height, int dpi = 96);
// Draws into the caller's cairo context (cairo_t*), e.g. the one that
// wxGraphicsContext::GetNativeContext() gives on GTK 3. The context is
// referenced while the surface lives; every call leaves its state (source,
// clip, line settings, path) as it found it. HORZRES/VERTRES report the
// context's clip extents.
HDC LvxCreateCairoDC(void* cairo, int dpi = 96);
// Records every drawing call with the state it used; draws no pixels.
HDC LvxCreateRecordingDC(int dpi = 96);
// Releases any surface; the objects still selected into it are deselected,
// not deleted (they belong to whoever created them).
void LvxDeleteDC(HDC dc);

// Image surfaces only (false otherwise).
bool LvxWritePng(HDC dc, const std::string& path);
// The pixels in place: 32-bit words 0xAARRGGBB in native byte order with the
// colour premultiplied by alpha, top row first, stride in bytes. Valid until
// the surface is drawn on or deleted.
struct LvxImageBits {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};
bool LvxGetImageBits(HDC dc, LvxImageBits* out);
// A copy with straight (not premultiplied) alpha, as LvxBitmap keeps it; what
// a toolkit image (wxImage RGB + alpha) wants.
bool LvxGetImagePixels(HDC dc, LvxBitmap* out);

// Recording surfaces only.
struct LvxRecordedCall {
    enum Op { kEllipse, kRoundRect, kRectangle, kFillRect, kLine, kText, kFocusRect, kBitBlt };
    Op op = kEllipse;
    RECT rect{};         // as passed; for a line (x0, y0, x1, y1)
    COLORREF fill = 0;   // brush colour, CLR_INVALID for a null brush
    COLORREF edge = 0;   // pen colour, CLR_INVALID for a null pen or none
    SIZE corner{};       // RoundRect's corner ellipse
    std::u16string text; // the characters passed (count applied)
    LOGFONTW font{};     // the font selected when the text was drawn
    COLORREF textColor = 0;
    int bkMode = 0;
    UINT format = 0; // the flags exactly as passed to DrawText
};
// "ellipse", "roundrect", "rectangle", "fillrect", "line", "text", "focusrect",
// "bitblt".
const char* LvxRecordedOpName(LvxRecordedCall::Op op);
// Null when the handle is not a recording surface.
const std::vector<LvxRecordedCall>* LvxRecordedCalls(HDC dc);
void LvxClearRecording(HDC dc);
