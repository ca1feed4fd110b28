// The cairo surfaces: an image in memory, and a wrapper around a context that
// someone else owns (a window being painted). Shapes are drawn here; text is
// in cairo_text.cpp.
#include "platform/gdi/cairo_surface.h"
#include <algorithm>
#include <cmath>

namespace {
void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

RECT Normalized(const RECT& rc) {
    return RECT{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                std::max(rc.top, rc.bottom)};
}

// An axis-aligned ellipse arc; cairo has only circles, so the matrix is scaled
// for the arc alone (the path keeps device coordinates).
void EllipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
}
} // namespace

CairoSurface::CairoSurface(cairo_t* cr, cairo_surface_t* image, int dpi)
    : HDC__(dpi), m_cr(cr), m_image(image) {
    m_text = std::make_unique<CairoText>(cr);
}

CairoSurface::~CairoSurface() {
    Clip(nullptr);
    m_text.reset();
    cairo_destroy(m_cr);
    if (m_image)
        cairo_surface_destroy(m_image);
}

namespace {
// A surface on a context that draws elsewhere (a control's) is as large as
// the context's clip.
SIZE ClipSize(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return SIZE{int(x1 - x0), int(y1 - y0)};
}
} // namespace

int CairoSurface::Width() {
    return m_image ? cairo_image_surface_get_width(m_image) : ClipSize(m_cr).cx;
}

int CairoSurface::Height() {
    return m_image ? cairo_image_surface_get_height(m_image) : ClipSize(m_cr).cy;
}

CairoSurface::Scope::Scope(cairo_t* c, bool keepPath) : cr(c) {
    // cairo_save keeps everything but the path; a caller's half-built path is
    // kept aside so that drawing here does not consume it.
    if (keepPath) {
        path = cairo_copy_path(cr);
        if (path->status != CAIRO_STATUS_SUCCESS || path->num_data == 0) {
            cairo_path_destroy(path);
            path = nullptr;
        }
    }
    cairo_save(cr);
    cairo_new_path(cr);
}

CairoSurface::Scope::~Scope() {
    cairo_new_path(cr);
    cairo_restore(cr);
    if (path) {
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
    }
}

// The pen's line lies inside the rectangle: it covers the band from each
// edge to a pen width in, and the brush fills what is inside that band.
// Without a pen the platform fills one pixel less to the right and bottom,
// and so do we. Both are filled shapes: cairo fills far faster than it
// strokes, and the band's inner edge is the shape inset by the pen width.
template <class Path> void CairoSurface::Outline(const RECT& given, Path&& path) {
    const RECT rc = Normalized(given);
    const bool pen = m_pen->style != PS_NULL;
    const bool brush = m_brush->style != BS_NULL;
    if ((!pen && !brush) || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    Scope scope(m_cr, !m_image);
    // A third of a pixel from the true curve is invisible under antialiasing
    // and halves the cost of small circles against cairo's finer default.
    cairo_set_tolerance(m_cr, 0.3);
    const double w = pen ? m_pen->width : 0;
    const double x0 = rc.left, y0 = rc.top;
    const double x1 = rc.right - (pen ? 0 : 1), y1 = rc.bottom - (pen ? 0 : 1);
    if (x1 - x0 <= 2 * w || y1 - y0 <= 2 * w) {
        // Too small for an inside: the pen (or brush) covers it solidly.
        SetColor(m_cr, pen ? m_pen->color : m_brush->color);
        path(x0, y0, x1, y1, 0.0);
        cairo_fill(m_cr);
        return;
    }
    if (pen && (!brush || m_brush->color != m_pen->color)) {
        SetColor(m_cr, m_pen->color);
        path(x0, y0, x1, y1, 0.0);
        if (!brush) {
            cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
            path(x0 + w, y0 + w, x1 - w, y1 - w, w);
        }
        cairo_fill(m_cr);
    }
    if (brush) {
        SetColor(m_cr, m_brush->color);
        if (pen && m_brush->color != m_pen->color)
            path(x0 + w, y0 + w, x1 - w, y1 - w, w);
        else
            path(x0, y0, x1, y1, 0.0);
        cairo_fill(m_cr);
    }
}

void CairoSurface::DrawEllipse(const RECT& rc) {
    Outline(rc, [this](double x0, double y0, double x1, double y1, double) {
        cairo_new_sub_path(m_cr);
        EllipseArc(m_cr, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, 0, 2 * M_PI);
        cairo_close_path(m_cr);
    });
}

void CairoSurface::DrawRoundRect(const RECT& given, int width, int height) {
    const RECT rc = Normalized(given);
    // The corner ellipse never exceeds the rectangle.
    const double cw = std::min(std::abs(width), int(rc.right - rc.left));
    const double ch = std::min(std::abs(height), int(rc.bottom - rc.top));
    Outline(rc, [&](double x0, double y0, double x1, double y1, double inset) {
        const double rx = cw / 2 - inset, ry = ch / 2 - inset;
        cairo_new_sub_path(m_cr);
        if (rx <= 0 || ry <= 0) {
            cairo_rectangle(m_cr, x0, y0, x1 - x0, y1 - y0);
            return;
        }
        EllipseArc(m_cr, x1 - rx, y0 + ry, rx, ry, -M_PI / 2, 0);
        EllipseArc(m_cr, x1 - rx, y1 - ry, rx, ry, 0, M_PI / 2);
        EllipseArc(m_cr, x0 + rx, y1 - ry, rx, ry, M_PI / 2, M_PI);
        EllipseArc(m_cr, x0 + rx, y0 + ry, rx, ry, M_PI, 3 * M_PI / 2);
        cairo_close_path(m_cr);
    });
}

void CairoSurface::DrawRectangle(const RECT& rc) {
    Outline(rc, [this](double x0, double y0, double x1, double y1, double) {
        cairo_rectangle(m_cr, x0, y0, x1 - x0, y1 - y0);
    });
}

void CairoSurface::DrawFill(const RECT& rc, const LvxGdiObject& brush) {
    if (brush.style == BS_NULL || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    Scope scope(m_cr, !m_image);
    SetColor(m_cr, brush.color);
    cairo_rectangle(m_cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    cairo_fill(m_cr);
}

// The start pixel is drawn and the end pixel is not, as on the platform. A
// straight line runs along pixel edges in its own direction (centres only
// across it), so a butt cap covers whole pixels; a reversed line shifts by one
// so that it too starts on its first pixel.
void CairoSurface::DrawLine(POINT from, POINT to) {
    if (m_pen->style == PS_NULL || (from.x == to.x && from.y == to.y))
        return;
    Scope scope(m_cr, !m_image);
    SetColor(m_cr, m_pen->color);
    cairo_set_line_width(m_cr, m_pen->width);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    double x0 = from.x + 0.5, y0 = from.y + 0.5, x1 = to.x + 0.5, y1 = to.y + 0.5;
    if (from.y == to.y) {
        const double shift = to.x < from.x ? 1.0 : 0.0;
        x0 = from.x + shift;
        x1 = to.x + shift;
    } else if (from.x == to.x) {
        const double shift = to.y < from.y ? 1.0 : 0.0;
        y0 = from.y + shift;
        y1 = to.y + shift;
    }
    cairo_move_to(m_cr, x0, y0);
    cairo_line_to(m_cr, x1, y1);
    cairo_stroke(m_cr);
}

// Every other pixel of the frame, inverted, as the platform's XOR focus frame:
// drawing it twice restores what was there.
void CairoSurface::DrawFocus(const RECT& rc) {
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    Scope scope(m_cr, !m_image);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(m_cr, 1, 1, 1);
    const auto dot = [this](int x, int y) { cairo_rectangle(m_cr, x, y, 1, 1); };
    for (int x = rc.left; x < rc.right; x += 2) {
        dot(x, rc.top);
        if (rc.bottom - 1 > rc.top)
            dot(x, rc.bottom - 1);
    }
    for (int y = rc.top + 2; y < rc.bottom - 1; y += 2) {
        dot(rc.left, y);
        if (rc.right - 1 > rc.left)
            dot(rc.right - 1, y);
    }
    cairo_fill(m_cr);
}

// Each clip is one cairo_save level, so that taking it away restores the
// caller's own clip and nothing else of theirs is touched in between.
int CairoSurface::Clip(const RECT* rc) {
    if (!rc) {
        for (; m_clipSaves > 0; --m_clipSaves)
            cairo_restore(m_cr);
        return SIMPLEREGION;
    }
    const RECT r = Normalized(*rc);
    cairo_path_t* callers = m_image ? nullptr : cairo_copy_path(m_cr);
    cairo_save(m_cr);
    ++m_clipSaves;
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(m_cr);
    if (callers) {
        if (callers->status == CAIRO_STATUS_SUCCESS)
            cairo_append_path(m_cr, callers);
        cairo_path_destroy(callers);
    }
    double x0, y0, x1, y1;
    cairo_clip_extents(m_cr, &x0, &y0, &x1, &y1);
    return x1 > x0 && y1 > y0 ? SIMPLEREGION : NULLREGION;
}

bool CairoSurface::Blit(const RECT& to, HDC__& src, POINT from) {
    LvxImageBits bits;
    if (!src.ImageBits(&bits))
        return false;
    // A copy within one image reads from a snapshot, so overlapping parts
    // move as a whole.
    std::vector<unsigned char> snapshot;
    if (&src == this) {
        snapshot.assign(bits.data, bits.data + size_t(bits.stride) * size_t(bits.height));
        bits.data = snapshot.data();
    }
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(bits.data), CAIRO_FORMAT_ARGB32, bits.width, bits.height, bits.stride);
    {
        Scope scope(m_cr, !m_image);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(m_cr, image, to.left - from.x, to.top - from.y);
        cairo_rectangle(m_cr, to.left, to.top, to.right - to.left, to.bottom - to.top);
        cairo_fill(m_cr);
    }
    cairo_surface_destroy(image);
    return true;
}

int CairoSurface::DrawTextRun(const char16_t* text, int count, RECT* rc, UINT format, std::u16string* shown) {
    Scope scope(m_cr, !m_image);
    CairoText::State state{m_font->font, m_textColor, m_bkColor, m_bkMode};
    return m_text->Draw(state, text, count, rc, format, shown);
}

SIZE CairoSurface::TextExtent(const char16_t* text, int count) {
    return m_text->Extent(m_font->font, text, count);
}

bool CairoSurface::WritePng(const std::string& path) {
    if (!m_image)
        return false;
    cairo_surface_flush(m_image);
    return cairo_surface_write_to_png(m_image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool CairoSurface::ImageBits(LvxImageBits* out) {
    if (!m_image)
        return false;
    cairo_surface_flush(m_image);
    out->data = cairo_image_surface_get_data(m_image);
    out->width = cairo_image_surface_get_width(m_image);
    out->height = cairo_image_surface_get_height(m_image);
    out->stride = cairo_image_surface_get_stride(m_image);
    return out->data != nullptr;
}

HDC LvxCreateImageDC(int width, int height, int dpi) {
    if (width <= 0 || height <= 0)
        return nullptr;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_t* cr = cairo_create(image);
    return new CairoSurface(cr, image, dpi);
}

HDC LvxCreateCairoDC(void* cairo, int dpi) {
    auto* cr = static_cast<cairo_t*>(cairo);
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return new CairoSurface(cairo_reference(cr), nullptr, dpi);
}
