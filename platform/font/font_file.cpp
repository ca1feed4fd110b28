// FreeType behind the font file queries: one library and one face per call,
// released before returning, as the platform's private collections are.
#include "platform/font/font_file.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Owns a FreeType library and the first face of one file.
class FaceOfFile {
  public:
    explicit FaceOfFile(const char16_t* path) {
        if (!path || FT_Init_FreeType(&m_lib) != 0) {
            m_lib = nullptr;
            return;
        }
        if (FT_New_Face(m_lib, CString(path).ToFileName().c_str(), 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~FaceOfFile() {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_lib)
            FT_Done_FreeType(m_lib);
    }
    FaceOfFile(const FaceOfFile&) = delete;
    FaceOfFile& operator=(const FaceOfFile&) = delete;
    FT_Face get() const { return m_face; }

  private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

bool HasFamily(FT_Face face) {
    return face && face->family_name && face->family_name[0];
}

// A symbol-encoded font has only an MS-symbol cmap, which FreeType does not
// select by itself; its characters sit at U+F000 + byte.
FT_UInt GlyphIndexOf(FT_Face face, char32_t ch) {
    if (!face->charmap && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0)
        return 0;
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL && ch < 0x100)
        index = FT_Get_Char_Index(face, FT_ULong(0xF000 + ch));
    return index;
}

// Collects the decomposed outline into figures of the platform's path form.
struct Builder {
    LvxOutlinePath* out;
    double scale, originX, baseline;
    size_t figureStart = 0;
    bool open = false;
    LvxPathPoint last{0, 0};

    LvxPathPoint Map(const FT_Vector* v) const {
        return {originX + double(v->x) * scale, baseline - double(v->y) * scale};
    }
    void Add(LvxPathPoint p, BYTE type) {
        out->points.push_back(p);
        out->types.push_back(type);
        last = p;
    }
    // Closes the open figure: a last line back to the start point is implied
    // by the close mark, as in the platform's glyph paths.
    void CloseFigure() {
        if (!open)
            return;
        open = false;
        auto& pts = out->points;
        auto& types = out->types;
        const size_t count = pts.size() - figureStart;
        if (count > 2 && types.back() == PathPointTypeLine && pts.back().x == pts[figureStart].x &&
            pts.back().y == pts[figureStart].y) {
            pts.pop_back();
            types.pop_back();
        }
        if (pts.size() - figureStart < 2) { // a lone point outlines nothing
            pts.resize(figureStart);
            types.resize(figureStart);
            return;
        }
        types.back() |= PathPointTypeCloseSubpath;
    }

    static int MoveTo(const FT_Vector* to, void* user) {
        auto* b = static_cast<Builder*>(user);
        b->CloseFigure();
        b->figureStart = b->out->points.size();
        b->open = true;
        b->Add(b->Map(to), PathPointTypeStart);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        auto* b = static_cast<Builder*>(user);
        b->Add(b->Map(to), PathPointTypeLine);
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* b = static_cast<Builder*>(user);
        const LvxPathPoint p0 = b->last, c = b->Map(control), p3 = b->Map(to);
        b->Add({p0.x + (c.x - p0.x) * 2.0 / 3.0, p0.y + (c.y - p0.y) * 2.0 / 3.0}, PathPointTypeBezier);
        b->Add({p3.x + (c.x - p3.x) * 2.0 / 3.0, p3.y + (c.y - p3.y) * 2.0 / 3.0}, PathPointTypeBezier);
        b->Add(p3, PathPointTypeBezier);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto* b = static_cast<Builder*>(user);
        b->Add(b->Map(c1), PathPointTypeBezier);
        b->Add(b->Map(c2), PathPointTypeBezier);
        b->Add(b->Map(to), PathPointTypeBezier);
        return 0;
    }
};

} // namespace

CString LvxFontFileFamilyName(const char16_t* path) {
    FaceOfFile face(path);
    return HasFamily(face.get()) ? CString::FromUtf8(face.get()->family_name) : CString();
}

bool LvxAddGlyphOutline(const char16_t* path, char32_t ch, double emSize, double boxWidth, double boxHeight,
                        LvxOutlinePath& out) {
    FaceOfFile holder(path);
    FT_Face face = holder.get();
    if (!HasFamily(face))
        return false;
    const FT_UInt index = GlyphIndexOf(face, ch);
    if (index == 0 || face->units_per_EM == 0)
        return true;
    // Unscaled, unhinted outlines: the layout is done here in doubles, so
    // that rounding happens once, when the caller reads integer points.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    const double scale = emSize / double(face->units_per_EM);
    // Line height from the Windows metrics where the font has them, as the
    // platform's layout uses; the typographic ones otherwise.
    double ascent = double(face->ascender), descent = -double(face->descender);
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        ascent = double(os2->usWinAscent);
        descent = double(os2->usWinDescent);
    }
    Builder b{&out, scale, (boxWidth - double(face->glyph->metrics.horiAdvance) * scale) * 0.5, 0};
    b.baseline = (boxHeight - (ascent + descent) * scale) * 0.5 + ascent * scale;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Builder::MoveTo;
    funcs.line_to = &Builder::LineTo;
    funcs.conic_to = &Builder::ConicTo;
    funcs.cubic_to = &Builder::CubicTo;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &b) != 0) {
        out.points.clear();
        out.types.clear();
        return true;
    }
    b.CloseFigure();
    return true;
}
