// Glyph outlines as SVG path data: one icon of the object's icon font, laid
// out at em size 1024, moved to the origin, centred in 1024 x 1024 and
// written as M, L, C and Z commands.
#include "extension/BrixelExtension.h"
#include "iconfont/icon_tables.h"
#include "iconfont/iconmap_util.h"
#include "iconfont/svg_path.h"
#include "platform/font/font_file.h"
#include <cmath>

namespace {

long RoundHalfAway(double v) {
    return std::lround(v);
}

} // namespace

void LvxNormalizeOutline(std::vector<LvxPathPoint>& points) {
    // Points are read back as integers first, as the path's integer reader
    // gives them; the minimum never goes above 1000, so an outline lying
    // wholly right of (or below) 1000 moves by 1000 only.
    long minX = 1000, minY = 1000;
    for (auto& p : points) {
        p.x = double(RoundHalfAway(p.x));
        p.y = double(RoundHalfAway(p.y));
        minX = std::min(minX, long(p.x));
        minY = std::min(minY, long(p.y));
    }
    for (auto& p : points) {
        p.x -= double(minX);
        p.y -= double(minY);
    }
    if (points.empty())
        return;
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const auto& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const double width = right - left, height = bottom - top;
    // Only the width decides: a wide glyph stays at the origin however short.
    if (width < 1024) {
        const double dx = (1024 - width) * 0.5, dy = (1024 - height) * 0.5;
        for (auto& p : points) {
            p.x += dx;
            p.y += dy;
        }
    }
}

CString LvxWriteSvgPath(const std::vector<LvxPathPoint>& points, const std::vector<BYTE>& types) {
    CString d;
    d.Preallocate(int(points.size()) * 12);
    const size_t n = std::min(points.size(), types.size());
    auto xy = [&](size_t i) {
        d.AppendFormat(u"%d %d", int(RoundHalfAway(points[i].x)), int(RoundHalfAway(points[i].y)));
    };
    bool open = false;
    for (size_t i = 0; i < n; ++i) {
        if (i != 0)
            d += u" ";
        const BYTE type = types[i];
        const BYTE kind = type & PathPointTypePathTypeMask;
        if (kind == PathPointTypeStart) {
            if (open)
                d += u"Z ";
            d += u"M";
            xy(i);
            open = true;
        } else if (kind == PathPointTypeLine) {
            d += u"L";
            xy(i);
            if (type & PathPointTypeCloseSubpath) {
                d += u"Z ";
                open = false;
            }
        } else if (kind == PathPointTypeBezier) {
            // The close mark on a curve's last point is not looked at: such a
            // figure is closed by the "Z " before the next "M" only.
            if (i + 2 >= n)
                break; // a truncated curve has nothing more to write
            d += u"C";
            xy(i);
            d += u", ";
            xy(i + 1);
            d += u", ";
            xy(i + 2);
            i += 2;
        }
    }
    return d;
}

CString CBrixelExtension::GetIconSVG(const char16_t* iconName) {
    const bool fontAwesome = m_iconFontName == u"Font Awesome" || m_iconFontName == u"FontAwesome";
    CString glyph(char16_t(0xF100));
    if (fontAwesome) {
        glyph = FindFontAwesomeGlyph(iconName);
        if (glyph.IsEmpty())
            return CString();
    } else if (m_iconFontName == u"Material Icons") {
        glyph = FindMaterialGlyph(iconName);
    } else {
        CStringArray entries;
        GetIconFontMap(m_iconFontName, entries);
        CString name, part;
        for (const CString& entry : entries) {
            LvxSplitEntry(entry, name, part);
            if (name == iconName) {
                glyph = LvxGlyphOfEntryPart(part);
                break;
            }
        }
    }
    const CString file = fontAwesome ? GetFontAwesomeFileName() : GetIconFontFileName(m_iconFontName);
    LvxOutlinePath path;
    if (!LvxAddGlyphOutline(file, LvxCodePointOfGlyph(glyph), 1024, 1000, 1000, path) || path.points.empty())
        return CString();
    LvxNormalizeOutline(path.points);
    return LvxWriteSvgPath(path.points, path.types);
}
