// Inside the drawing layer: what the handles point at. A module and its host
// each link their own copy of this layer, and a surface made by one is drawn on
// by the other, so everything a handle's user does goes through the surface's
// virtual functions (the creator's code) and graphics objects are plain data.
#pragma once
#include "platform/gdi/gdi.h"
#include "platform/gdi/surfaces.h"
#include <cstdint>
#include <string>

// What HBRUSH, HPEN and HFONT point at.
struct LvxGdiObject {
    static constexpr std::uint32_t kMagic = 0x4C565847;
    LvxGdiObject(int type, bool stock);
    // The object behind a handle, or null when it is not one of ours.
    static LvxGdiObject* From(HGDIOBJ object);

    std::uint32_t magic = kMagic;
    int type = 0;       // OBJ_BRUSH, OBJ_PEN, OBJ_FONT
    bool stock = false; // never deleted
    int selections = 0; // surfaces that have it selected
    COLORREF color = 0; // brush and pen
    int style = 0;      // BS_* or PS_*
    int width = 1;      // pen
    LOGFONTW font{};    // font
    // The non-owning wrappers that CBrush/CPen/CFont::FromHandle return.
    CBrush brushWrapper;
    CPen penWrapper;
    CFont fontWrapper;
};

// The surface behind an HDC. The base keeps the state every kind shares
// (selected objects, text colour, background, current position); the kinds
// override the drawing calls. Rectangles reach the drawing calls as passed.
struct HDC__ {
    explicit HDC__(int dpi);
    virtual ~HDC__();
    HDC__(const HDC__&) = delete;
    HDC__& operator=(const HDC__&) = delete;

    virtual CDC* Wrapper();
    virtual HGDIOBJ Select(HGDIOBJ object);
    virtual HGDIOBJ Current(int type);
    virtual int DeviceCaps(int index);
    virtual COLORREF TextColor(COLORREF color, bool set);
    virtual COLORREF BkColor(COLORREF color, bool set);
    virtual int BkMode(int mode, bool set);
    virtual POINT MoveTo(POINT to);
    virtual void LineTo(POINT to);

    virtual void DrawEllipse(const RECT& rc) = 0;
    virtual void DrawRoundRect(const RECT& rc, int width, int height) = 0;
    virtual void DrawRectangle(const RECT& rc) = 0;
    virtual void DrawFill(const RECT& rc, const LvxGdiObject& brush) = 0;
    virtual void DrawLine(POINT from, POINT to) = 0;
    virtual void DrawFocus(const RECT& rc) = 0;
    // rc null: every clip taken away.
    virtual int Clip(const RECT* rc) = 0;
    virtual bool Blit(const RECT& to, HDC__& src, POINT from) = 0;
    // shown receives the text as drawn (after the ellipsis) when not null.
    virtual int DrawTextRun(const char16_t* text, int count, RECT* rc, UINT format,
                            std::u16string* shown) = 0;
    virtual SIZE TextExtent(const char16_t* text, int count) = 0;

    virtual bool WritePng(const std::string&) { return false; }
    virtual bool ImageBits(LvxImageBits*) { return false; }
    virtual std::vector<LvxRecordedCall>* Recording() { return nullptr; }

  protected:
    virtual int Width() { return 0; }
    virtual int Height() { return 0; }

    int m_dpi;
    LvxGdiObject* m_brush;
    LvxGdiObject* m_pen;
    LvxGdiObject* m_font;
    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    POINT m_position{0, 0};
    CDC m_wrapper;
};
