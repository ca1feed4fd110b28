// DrawText on cairo: Pango lays the text out in the font that fontconfig picks
// for the LOGFONT; alignment, vertical centring, the end ellipsis, clipping and
// the "&" prefix follow the platform's single-line rules.
#include "platform/gdi/cairo_surface.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Turns a UTF-16 string and a LOGFONT into glyphs on a cairo context, or only measures it. Draw
// gets a finished Run from Lay, then places and paints it. Lay returns a run kept from an earlier
// call, or strips the prefixes, shapes the text through SetText and shortens it where asked.
// SetText takes its font from Describe, which keeps its own store of descriptions. The layouts
// share the Pango context of m_scratch, and text sizes stay in Pango units (1024 to a pixel) until
// Extent or Draw rounds them.
constexpr char16_t kEllipsis = u'\u2026';
// A height of 0 asks for the platform's default; this is its em size here.
constexpr int kDefaultEmPixels = 12;
// The largest em handed to Pango. FreeType keeps pixel sizes in 16 bits and
// fails beyond them, and past 2^31 Pango units the size overflows into a
// negative one that Pango asserts on; a record may ask for any height.
constexpr double kMaxEmPixels = 32767;

// Compares just the fields that Describe and SetText read, so records that differ elsewhere share
// one font and one run. A further field that affects the look must be compared here too, or a
// stale entry would be returned.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    if (a.lfHeight != b.lfHeight || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
        a.lfUnderline != b.lfUnderline || a.lfStrikeOut != b.lfStrikeOut)
        return false;
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (a.lfFaceName[i] != b.lfFaceName[i])
            return false;
        if (!a.lfFaceName[i])
            return true;
    }
    return true;
}

// UTF-16 to UTF-8; offsets[i] is where unit i starts (offsets[n] the end).
void ToUtf8(const std::u16string& s, std::string& out, std::vector<int>& offsets) {
    out.clear();
    LvxAppendUtf8(out, s, &offsets);
}

void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}
} // namespace

CairoText::CairoText(cairo_t* cr) : m_cr(cr), m_scratch(pango_cairo_create_layout(cr)) {}

CairoText::~CairoText() {
    for (auto& r : m_runs)
        g_object_unref(r.layout);
    for (auto& e : m_fonts)
        pango_font_description_free(e.desc);
    g_object_unref(m_scratch);
}

// The store keeps owning the description. The pointer holds only until a later call empties the
// full store, so it is for immediate use, as in SetText, where Pango copies it into the layout.
PangoFontDescription* CairoText::Describe(const LOGFONTW& font) {
    for (auto& e : m_fonts)
        if (SameFont(e.font, font))
            return e.desc;
    if (m_fonts.size() >= 32) {
        for (auto& e : m_fonts)
            pango_font_description_free(e.desc);
        m_fonts.clear();
    }
    PangoFontDescription* desc = pango_font_description_new();
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i)
        face += font.lfFaceName[i];
    std::string family;
    std::vector<int> offsets;
    ToUtf8(face, family, offsets);
    pango_font_description_set_family(desc, family.empty() ? "Sans" : family.c_str());
    // Weight 0 (FW_DONTCARE) and below mean normal, 400; the rest is held to 100..1000, so 50
    // becomes 100.
    const int weight = font.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(font.lfWeight, 100, 1000);
    pango_font_description_set_weight(desc, PangoWeight(weight));
    pango_font_description_set_style(desc, font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    double em = kDefaultEmPixels;
    if (font.lfHeight < 0) {
        em = -double(font.lfHeight);
    } else if (font.lfHeight > 0) {
        // A cell height: scale the em so that ascent + descent come out at it.
        pango_font_description_set_absolute_size(desc, 1000.0 * PANGO_SCALE);
        // The metrics are taken at a 1000-pixel em and scaled in proportion. If ascent + descent
        // is 1250 there, a height of 20 gives an em of 20 * 1000 / 1250 = 16.
        PangoFontMetrics* m = pango_context_get_metrics(pango_layout_get_context(m_scratch), desc, nullptr);
        const double cell =
            double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
        pango_font_metrics_unref(m);
        em = cell > 0 ? font.lfHeight * 1000.0 / cell : font.lfHeight;
    }
    pango_font_description_set_absolute_size(desc, std::min(em, kMaxEmPixels) * PANGO_SCALE);
    m_fonts.push_back(FontEntry{font, desc});
    return desc;
}

void CairoText::SetText(PangoLayout* layout, const std::u16string& text, const std::vector<int>& underlined,
                        const LOGFONTW& font) {
    std::vector<int> offsets;
    ToUtf8(text, m_utf8, offsets);
    pango_layout_set_font_description(layout, Describe(font));
    pango_layout_set_text(layout, m_utf8.data(), int(m_utf8.size()));
    PangoAttrList* attrs = nullptr;
    auto add = [&](PangoAttribute* a, int from, int to) {
        if (!attrs)
            attrs = pango_attr_list_new();
        a->start_index = guint(from);
        a->end_index = guint(to);
        pango_attr_list_insert(attrs, a);
    };
    if (font.lfUnderline)
        add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, int(m_utf8.size()));
    if (font.lfStrikeOut)
        add(pango_attr_strikethrough_new(TRUE), 0, int(m_utf8.size()));
    // These are UTF-16 indexes, while Pango wants bytes. In "éx", with é as one unit, x is unit 1
    // and covers bytes 2 up to 3.
    for (int i : underlined)
        if (i < int(text.size()))
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), offsets[size_t(i)], offsets[size_t(i) + 1]);
    // Called even with null, which clears the attributes of the layout's previous text; m_scratch
    // and recycled runs need that. The layout takes its own reference, so the one held here is
    // released.
    pango_layout_set_attributes(layout, attrs);
    if (attrs)
        pango_attr_list_unref(attrs);
}

void CairoText::Measure(PangoLayout* layout, int* width, int* height) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    *width = logical.width;
    *height = logical.height;
}

SIZE CairoText::Extent(const LOGFONTW& font, const char16_t* text, int count) {
    pango_layout_set_width(m_scratch, -1);
    SetText(m_scratch, std::u16string(text, size_t(count)), {}, font);
    int w = 0, h = 0;
    Measure(m_scratch, &w, &h);
    return SIZE{LONG(std::ceil(double(w) / PANGO_SCALE)), LONG(std::ceil(double(h) / PANGO_SCALE))};
}

// The returned run stays in m_runs and is good until the next call, which may overwrite its slot.
// count must not be negative; a -1 has to be resolved beforehand.
const CairoText::Run& CairoText::Lay(const LOGFONTW& font, const char16_t* text, int count, UINT format,
                                     int boxWidth) {
    constexpr size_t kRuns = 64;
    // Only these flags change the layout; placement is worked out per call.
    format &=
        DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_HIDEPREFIX;
    const bool single = format & DT_SINGLELINE;
    const bool wrap = !single && (format & DT_WORDBREAK);
    // The width matters only for wrapping or an ellipsis. Zero otherwise lets the same label in
    // boxes 80 and 200 wide share a run.
    if (!wrap && !(single && (format & DT_END_ELLIPSIS)))
        boxWidth = 0;
    const std::u16string_view raw(text, size_t(count));
    for (const Run& r : m_runs)
        if (r.format == format && r.width == boxWidth && r.text == raw && SameFont(r.font, font))
            return r;

    Run* run;
    if (m_runs.size() < kRuns) {
        run = &m_runs.emplace_back();
        run->layout = pango_layout_new(pango_layout_get_context(m_scratch));
    } else {
        run = &m_runs[m_nextRun];
        m_nextRun = (m_nextRun + 1) % kRuns;
    }
    run->font = font;
    run->format = format;
    run->width = boxWidth;
    run->text.assign(raw);
    PangoLayout* layout = run->layout;

    // The prefix: "&x" underlines x, "&&" is one ampersand.
    std::u16string s;
    std::vector<int> underlined;
    s.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        char16_t c = text[i];
        // "&File && more" becomes "File & more" with index 0 underlined. A lone "&" at the end is
        // dropped, and DT_HIDEPREFIX drops the mark without recording an underline.
        if (c == u'&' && !(format & DT_NOPREFIX)) {
            if (i + 1 < count && text[i + 1] == u'&') {
                s += u'&';
                ++i;
            } else if (i + 1 < count && !(format & DT_HIDEPREFIX)) {
                underlined.push_back(int(s.size()));
            }
            continue;
        }
        if (single && (c == u'\r' || c == u'\n'))
            c = u' ';
        s += c;
    }

    pango_layout_set_alignment(layout, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                       : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
    if (wrap) {
        // At least one pixel, because Pango takes a negative width as no wrapping.
        // PANGO_WRAP_WORD_CHAR also breaks inside a word wider than the line.
        pango_layout_set_width(layout, std::max(boxWidth, 1) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }
    SetText(layout, s, underlined, font);
    int tw = 0, th = 0;
    Measure(layout, &tw, &th);

    if (single && (format & DT_END_ELLIPSIS) && tw > boxWidth * PANGO_SCALE) {
        // The longest start of the text that still fits with the ellipsis
        // after it; the text's own trailing spaces before it are dropped.
        auto candidate = [&](size_t n) {
            // A cut in front of a low surrogate would leave half a pair, so the high one goes too.
            if (n > 0 && n < s.size() && s[n] >= 0xDC00 && s[n] <= 0xDFFF)
                --n;
            std::u16string c = s.substr(0, n);
            while (!c.empty() && c.back() == u' ')
                c.pop_back();
            c += kEllipsis;
            return c;
        };
        // Binary search for the largest count that fits, relying on a longer start never being
        // narrower. A count of 0 is never measured: when even the bare ellipsis is too wide, it is
        // shown all the same.
        size_t lo = 0, hi = s.size();
        while (lo < hi) {
            // Rounded up so that lo = mid makes progress: with lo 3 and hi 4, rounding down would
            // give 3 for ever.
            const size_t mid = (lo + hi + 1) / 2;
            SetText(layout, candidate(mid), {}, font);
            int w = 0, h = 0;
            Measure(layout, &w, &h);
            if (w <= boxWidth * PANGO_SCALE)
                lo = mid;
            else
                hi = mid - 1;
        }
        s = candidate(lo);
        // The last unit is the ellipsis, so only marks before it survive: in "Ope…", four units
        // long, indexes 0 to 2.
        underlined.erase(std::remove_if(underlined.begin(), underlined.end(),
                                        [&](int i) { return i >= int(s.size()) - 1; }),
                         underlined.end());
        SetText(layout, s, underlined, font);
        Measure(layout, &tw, &th);
    }
    run->shown = std::move(s);
    run->textWidth = tw;
    run->textHeight = th;
    return *run;
}

// Writes to rc only for DT_CALCRECT. The clip and colour set here stay on m_cr, so a caller that
// goes on using it has to save and restore around the call.
int CairoText::Draw(const State& state, const char16_t* text, int count, RECT* rc, UINT format,
                    std::u16string* shown) {
    const bool single = format & DT_SINGLELINE;
    const bool wrap = !single && (format & DT_WORDBREAK);
    const int boxW = rc->right - rc->left, boxH = rc->bottom - rc->top;
    const Run& run = Lay(state.font, text, count, format, boxW);
    if (shown)
        *shown = run.shown;

    const double w = double(run.textWidth) / PANGO_SCALE, h = double(run.textHeight) / PANGO_SCALE;
    if (format & DT_CALCRECT) {
        rc->right = rc->left + LONG(std::ceil(wrap ? std::min(w, double(boxW)) : w));
        rc->bottom = rc->top + LONG(std::ceil(h));
        return int(std::ceil(h));
    }

    // Whole pixels, as the platform places text, keep glyphs crisp.
    double x = rc->left;
    if (!wrap) {
        if (format & DT_CENTER)
            x = rc->left + std::floor((boxW - w) / 2);
        else if (format & DT_RIGHT)
            x = rc->right - std::ceil(w);
    }
    double y = rc->top;
    // With a box 20 high and text 15.5 high, floor(2.25) puts the top 2 pixels down, and the value
    // returned is 2 + 15.5 rounded, 18. Text taller than the box gets a negative offset and
    // extends past both edges.
    if (single && (format & DT_VCENTER))
        y = rc->top + std::floor((boxH - h) / 2);
    else if (single && (format & DT_BOTTOM))
        y = rc->bottom - std::ceil(h);

    if (!(format & DT_NOCLIP)) {
        if (boxW <= 0 || boxH <= 0)
            return int(y - rc->top + h);
        cairo_rectangle(m_cr, rc->left, rc->top, boxW, boxH);
        cairo_clip(m_cr);
    }
    if (state.bkMode == OPAQUE) {
        SetColor(m_cr, state.bkColor);
        cairo_rectangle(m_cr, x, y, std::ceil(w), std::ceil(h));
        cairo_fill(m_cr);
    }
    SetColor(m_cr, state.color);
    cairo_move_to(m_cr, x, y);
    // A kept layout may have been shaped under another transformation; this brings the shared
    // context in line with m_cr before the glyphs are shown.
    pango_cairo_update_layout(m_cr, run.layout);
    pango_cairo_show_layout(m_cr, run.layout);
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return int(std::lround(y - rc->top + h));
    return int(std::ceil(h));
}
