// Brushes, pens and fonts: plain records behind the handles, stock objects,
// and the MFC wrappers that own them.
#include "platform/gdi/surface.h"
#include <algorithm>
#include <atomic>

namespace {
// Creates, identifies and destroys the records that brush, pen and font handles point at. The
// creating functions take a counted record from NewObject and fill it in, while stock objects are
// built on a separate, uncounted path. A handle coming back in goes through LvxGdiObject::From,
// whose magic check decides whether the other functions act on it. CBrush, CPen and CFont attach
// such handles and delete them when they own them; each record also carries three non-owning
// wrappers for FromHandle. A record must be deselected from its surfaces before DeleteObject will
// free it.
std::atomic<int> g_live{0};

// Pairs with the decrement in DeleteObject. The count rises only after the allocation has
// succeeded, so a throwing new leaves it right.
LvxGdiObject* NewObject(int type) {
    auto* o = new LvxGdiObject(type, false);
    ++g_live;
    return o;
}

// Stock records bypass NewObject, so LvxLiveGdiObjects does not count them.
LvxGdiObject* MakeStockBrush(COLORREF color, int style) {
    auto* o = new LvxGdiObject(OBJ_BRUSH, true);
    o->color = color;
    o->style = style;
    return o;
}
LvxGdiObject* MakeStockPen(COLORREF color, int style) {
    auto* o = new LvxGdiObject(OBJ_PEN, true);
    o->color = color;
    o->style = style;
    return o;
}
LvxGdiObject* MakeStockFont(LONG weight) {
    auto* o = new LvxGdiObject(OBJ_FONT, true);
    // Negative means character height rather than line height: the recording surface turns -12
    // into a line of 12 * 5 / 4 = 15.
    o->font.lfHeight = -12;
    o->font.lfWeight = weight;
    const char16_t face[] = u"Sans";
    // std::end of the array lies past the terminating zero, so the terminator is copied too.
    std::copy(std::begin(face), std::end(face), o->font.lfFaceName);
    return o;
}
} // namespace

// All three wrappers point back at the record whatever its type. They must not own it: they are
// destroyed as part of it, and an owning one would call DeleteObject on the record being
// destroyed.
LvxGdiObject::LvxGdiObject(int t, bool s) : type(t), stock(s) {
    brushWrapper.m_owned = false;
    penWrapper.m_owned = false;
    fontWrapper.m_owned = false;
    brushWrapper.m_hObject = penWrapper.m_hObject = fontWrapper.m_hObject = this;
}

LvxGdiObject* LvxGdiObject::From(HGDIOBJ object) {
    auto* o = static_cast<LvxGdiObject*>(object);
    return o && o->magic == kMagic ? o : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* o = NewObject(OBJ_BRUSH);
    // Keeps the low 24 bits, so a stored colour can never equal CLR_INVALID, which recordings use
    // for "no brush": 0xFFFFFFFF is stored as 0xFFFFFF.
    o->color = color & 0xFFFFFF;
    o->style = BS_SOLID;
    return reinterpret_cast<HBRUSH>(o);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto* o = NewObject(OBJ_PEN);
    o->color = color & 0xFFFFFF;
    // Dashed, dotted and other styles become solid; only the null pen stays distinct.
    o->style = style == PS_NULL ? PS_NULL : PS_SOLID;
    o->width = std::max(width, 1);
    return reinterpret_cast<HPEN>(o);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font)
        return nullptr;
    auto* o = NewObject(OBJ_FONT);
    o->font = *font;
    // Terminates a name that fills the whole array, which the caller's struct may hold.
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return reinterpret_cast<HFONT>(o);
}

// The first call makes all eight records whichever index is asked for; later calls return the same
// pointers. An unknown index gives null.
HGDIOBJ GetStockObject(int index) {
    // Made once and kept for the life of the process, as the platform's are.
    static LvxGdiObject* const white = MakeStockBrush(0xFFFFFF, BS_SOLID);
    static LvxGdiObject* const black = MakeStockBrush(0x000000, BS_SOLID);
    static LvxGdiObject* const hollow = MakeStockBrush(0x000000, BS_NULL);
    static LvxGdiObject* const whitePen = MakeStockPen(0xFFFFFF, PS_SOLID);
    static LvxGdiObject* const blackPen = MakeStockPen(0x000000, PS_SOLID);
    static LvxGdiObject* const nullPen = MakeStockPen(0x000000, PS_NULL);
    static LvxGdiObject* const systemFont = MakeStockFont(FW_BOLD);
    static LvxGdiObject* const guiFont = MakeStockFont(FW_NORMAL);
    switch (index) {
    case WHITE_BRUSH:
        return white;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return hollow;
    case WHITE_PEN:
        return whitePen;
    case BLACK_PEN:
        return blackPen;
    case NULL_PEN:
        return nullPen;
    case SYSTEM_FONT:
        return systemFont;
    case DEFAULT_GUI_FONT:
        return guiFont;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    LvxGdiObject* o = LvxGdiObject::From(object);
    if (!o)
        return FALSE;
    // Reports success without freeing, so callers may treat stock and created objects alike.
    if (o->stock)
        return TRUE;
    // A surface still points at this record; it has to be deselected there first.
    if (o->selections > 0)
        return FALSE;
    o->magic = 0;
    delete o;
    --g_live;
    return TRUE;
}

int GetObjectType(HGDIOBJ object) {
    LvxGdiObject* o = LvxGdiObject::From(object);
    return o ? o->type : 0;
}

bool LvxGetLogFont(HFONT font, LOGFONTW* out) {
    LvxGdiObject* o = LvxGdiObject::From(font);
    if (!o || o->type != OBJ_FONT || !out)
        return false;
    *out = o->font;
    return true;
}

int LvxLiveGdiObjects() {
    return g_live.load();
}

CGdiObject::~CGdiObject() {
    if (m_owned)
        DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    return LvxAttachHandle(m_hObject, object);
}

HGDIOBJ CGdiObject::Detach() {
    return LvxDetachHandle(m_hObject);
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject || !m_owned)
        return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    // Cleared whatever the result, so a second call, such as the destructor's, finds no handle and
    // returns FALSE.
    m_hObject = nullptr;
    return ok;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(::CreateSolidBrush(color));
}
// The record outlives this wrapper even when the wrapper owns its handle, because ::DeleteObject
// leaves stock objects alone.
BOOL CBrush::CreateStockObject(int index) {
    return Attach(GetStockObject(index));
}
// The wrapper lives inside the record, so the pointer is valid only as long as the brush is.
CBrush* CBrush::FromHandle(HBRUSH brush) {
    LvxGdiObject* o = LvxGdiObject::From(brush);
    return o ? &o->brushWrapper : nullptr;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(::CreatePen(style, width, color));
}
BOOL CPen::CreateStockObject(int index) {
    return Attach(GetStockObject(index));
}
CPen* CPen::FromHandle(HPEN pen) {
    LvxGdiObject* o = LvxGdiObject::From(pen);
    return o ? &o->penWrapper : nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) {
    return Attach(::CreateFontIndirectW(font));
}
BOOL CFont::CreateStockObject(int index) {
    return Attach(GetStockObject(index));
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char16_t* face, CDC* dc) {
    LOGFONTW lf{};
    const int dpi = dc && dc->m_hDC ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to pixels, 720 being 72 points per inch times ten: 90 (9 pt) at 96 dpi
    // gives 90 * 96 / 720 = 12, stored as -12.
    lf.lfHeight = -MulDiv(pointSizeTenths, dpi, 720);
    lf.lfWeight = FW_NORMAL;
    // Stops one short of the array, so the zero from lf{} remains as terminator; a null face
    // leaves the name empty.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTW* out) const {
    return LvxGetLogFont(static_cast<HFONT>(m_hObject), out) ? int(sizeof(LOGFONTW)) : 0;
}

CFont* CFont::FromHandle(HFONT font) {
    LvxGdiObject* o = LvxGdiObject::From(font);
    return o ? &o->fontWrapper : nullptr;
}
