// Draws the studio's desktop icon once, with cairo, as the scalable SVG and
// as the PNG sizes of the hicolor theme, so that every size is the same picture.
// Usage: lumivox-icon OUTDIR SIZE...   (writes OUTDIR/lumivox-studio.svg and
// OUTDIR/SIZExSIZE/lumivox-studio.png)
#include <cairo-svg.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Leaves the outline as the current path for the caller to fill, stroke or clip. Cairo joins each
// arc to the end of the one before with a straight line, which draws the sides.
void RoundedSquare(cairo_t* cr, double x, double y, double size, double radius) {
    cairo_new_sub_path(cr);
    // Angles grow clockwise because y points down. For the tile (8, 8, 240, 52) this arc is
    // centred on (196, 60) and runs from (196, 8) to (248, 60).
    cairo_arc(cr, x + size - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + size - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The picture on a 256-unit square: a dark glass tile, an amber record with
// its groove and label, and the play mark.
void Paint(cairo_t* cr, double size) {
    // All later numbers, line widths included, are in 256ths of the picture: at size 64 the 6-unit
    // border is 1.5 pixels wide. The scale adds to any already set, so each context is painted
    // once.
    cairo_scale(cr, size / 256.0, size / 256.0);
    RoundedSquare(cr, 8, 8, 240, 52);
    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 8, 0, 248);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0.16, 0.19, 0.30);
    cairo_pattern_add_color_stop_rgb(tile, 1, 0.04, 0.05, 0.08);
    cairo_set_source(cr, tile);
    // Keeps the path, so that the border below follows the same outline.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can go while it is still the
    // source.
    cairo_pattern_destroy(tile);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);

    cairo_pattern_t* disc = cairo_pattern_create_linear(60, 60, 196, 196);
    cairo_pattern_add_color_stop_rgb(disc, 0, 0.976, 0.780, 0.310); // #f9c74f
    cairo_pattern_add_color_stop_rgb(disc, 1, 0.973, 0.588, 0.118); // #f8961e
    cairo_arc(cr, 128, 128, 84, 0, 2 * kPi);
    cairo_set_source(cr, disc);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);
    cairo_set_source_rgba(cr, 0.04, 0.05, 0.08, 0.35);
    cairo_set_line_width(cr, 5);
    // With the 5-unit line the groove covers radii 59.5 to 64.5, between the label's edge at 40
    // and the record's at 84.
    cairo_arc(cr, 128, 128, 62, 0, 2 * kPi);
    cairo_stroke(cr);

    cairo_arc(cr, 128, 128, 40, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.04, 0.05, 0.08);
    cairo_fill(cr);
    cairo_move_to(cr, 116, 104);
    cairo_line_to(cr, 150, 128);
    cairo_line_to(cr, 116, 152);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.976, 0.780, 0.310);
    cairo_fill(cr);

    // The glass sheen across the upper half.
    RoundedSquare(cr, 8, 8, 240, 52);
    // Clipping also clears the path, so the rectangle below starts afresh and is cut to the tile's
    // round corners.
    cairo_clip(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 8, 0, 128);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
    // Ends at y 128, where the gradient reaches zero opacity, so no edge shows across the middle.
    cairo_rectangle(cr, 8, 8, 240, 120);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
    cairo_reset_clip(cr);
}

bool Check(cairo_surface_t* s, const std::string& what) {
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        return true;
    std::fprintf(stderr, "lumivox-icon: %s: %s\n", what.c_str(),
                 cairo_status_to_string(cairo_surface_status(s)));
    return false;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumivox-icon OUTDIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const std::string svg = (out / "lumivox-studio.svg").string();
    cairo_surface_t* vector = cairo_svg_surface_create(svg.c_str(), 256, 256);
    cairo_t* cr = cairo_create(vector);
    Paint(cr, 256);
    cairo_destroy(cr);
    // The SVG is completed on finishing, so a write error can show only after this; the status
    // must also be read before the surface is destroyed.
    cairo_surface_finish(vector);
    bool ok = Check(vector, svg);
    cairo_surface_destroy(vector);
    for (int i = 2; i < argc; ++i) {
        // Text that doesn't start with a number gives 0 and is refused below. Files already
        // written for earlier sizes stay.
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "lumivox-icon: not a size: %s\n", argv[i]);
            return 2;
        }
        const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size));
        std::filesystem::create_directories(dir);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cr = cairo_create(image);
        Paint(cr, size);
        cairo_destroy(cr);
        const std::string png = (dir / "lumivox-studio.png").string();
        // The write stands before the earlier result, so one failed size doesn't keep the later
        // ones from being written, yet the exit code still becomes 1.
        ok = cairo_surface_write_to_png(image, png.c_str()) == CAIRO_STATUS_SUCCESS && ok;
        ok = Check(image, png) && ok;
        cairo_surface_destroy(image);
    }
    return ok ? 0 : 1;
}
