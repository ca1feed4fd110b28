// Inside the drawing layer: the cairo surface kinds and their text renderer.
#pragma once
#include "platform/gdi/surface.h"
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

// Single-line and multi-line text with Pango, fonts chosen by fontconfig from
// the LOGFONT's face name, weight and height.
class CairoText {
  public:
    struct State {
        const LOGFONTW& font;
        COLORREF color;
        COLORREF bkColor;
        int bkMode;
    };
    explicit CairoText(cairo_t* cr);
    ~CairoText();
    CairoText(const CairoText&) = delete;
    CairoText& operator=(const CairoText&) = delete;

    int Draw(const State& state, const char16_t* text, int count, RECT* rc, UINT format,
             std::u16string* shown);
    SIZE Extent(const LOGFONTW& font, const char16_t* text, int count);

  private:
    struct FontEntry {
        LOGFONTW font;
        PangoFontDescription* desc;
    };
    // A laid-out text: a canvas repaints the same few labels again and again,
    // and shaping is most of what a text costs.
    struct Run {
        LOGFONTW font{};
        UINT format = 0;
        int width = 0; // the box width, where it matters (ellipsis, wrapping)
        std::u16string text;
        PangoLayout* layout = nullptr;
        std::u16string shown;
        int textWidth = 0, textHeight = 0; // Pango units
    };
    PangoFontDescription* Describe(const LOGFONTW& font);
    void SetText(PangoLayout* layout, const std::u16string& text, const std::vector<int>& underlined,
                 const LOGFONTW& font);
    static void Measure(PangoLayout* layout, int* width, int* height);
    const Run& Lay(const LOGFONTW& font, const char16_t* text, int count, UINT format, int boxWidth);

    cairo_t* m_cr;
    PangoLayout* m_scratch;         // for measuring
    std::vector<FontEntry> m_fonts; // small: a drawing uses a handful of fonts
    std::vector<Run> m_runs;        // at most kRuns, replaced in turn
    size_t m_nextRun = 0;
    std::string m_utf8;
};

class CairoSurface final : public HDC__ {
  public:
    // Takes over one reference to cr and, when given, to the image.
    CairoSurface(cairo_t* cr, cairo_surface_t* image, int dpi);
    ~CairoSurface() override;

    void DrawEllipse(const RECT& rc) override;
    void DrawRoundRect(const RECT& rc, int width, int height) override;
    void DrawRectangle(const RECT& rc) override;
    void DrawFill(const RECT& rc, const LvxGdiObject& brush) override;
    void DrawLine(POINT from, POINT to) override;
    void DrawFocus(const RECT& rc) override;
    int Clip(const RECT* rc) override;
    bool Blit(const RECT& to, HDC__& src, POINT from) override;
    int DrawTextRun(const char16_t* text, int count, RECT* rc, UINT format, std::u16string* shown) override;
    SIZE TextExtent(const char16_t* text, int count) override;
    bool WritePng(const std::string& path) override;
    bool ImageBits(LvxImageBits* out) override;

  protected:
    int Width() override;
    int Height() override;

  private:
    // Leaves the context's state as it was, the caller's path included.
    struct Scope {
        Scope(cairo_t* cr, bool keepPath);
        ~Scope();
        cairo_t* cr;
        cairo_path_t* path = nullptr;
    };
    template <class Path> void Outline(const RECT& rc, Path&& path);

    cairo_t* m_cr;
    cairo_surface_t* m_image;
    std::unique_ptr<CairoText> m_text;
    int m_clipSaves = 0; // cairo_save levels that hold our clip
};
