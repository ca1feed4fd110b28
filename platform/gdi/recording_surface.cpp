// The recording surface: keeps each drawing call with the rectangle exactly as
// passed and the colours and font it would have used, so that a layout can be
// checked to the pixel without rendering anything.
#include "platform/gdi/surface.h"
#include <algorithm>
#include <climits>

namespace {
class RecordingSurface final : public HDC__ {
  public:
    explicit RecordingSurface(int dpi) : HDC__(dpi) {}

    void DrawEllipse(const RECT& rc) override { Push(LvxRecordedCall::kEllipse, rc); }
    void DrawRoundRect(const RECT& rc, int width, int height) override {
        Push(LvxRecordedCall::kRoundRect, rc).corner = SIZE{width, height};
    }
    void DrawRectangle(const RECT& rc) override { Push(LvxRecordedCall::kRectangle, rc); }
    void DrawFill(const RECT& rc, const LvxGdiObject& brush) override {
        LvxRecordedCall& c = Push(LvxRecordedCall::kFillRect, rc);
        c.fill = brush.style == BS_NULL ? CLR_INVALID : brush.color;
        c.edge = CLR_INVALID;
    }
    void DrawLine(POINT from, POINT to) override {
        LvxRecordedCall& c = Push(LvxRecordedCall::kLine, RECT{from.x, from.y, to.x, to.y});
        c.fill = CLR_INVALID;
    }

    void DrawFocus(const RECT& rc) override {
        LvxRecordedCall& c = Push(LvxRecordedCall::kFocusRect, rc);
        c.fill = c.edge = CLR_INVALID;
    }

    // Nothing is drawn here, so a clip changes nothing that is recorded.
    int Clip(const RECT*) override { return SIMPLEREGION; }
    bool Blit(const RECT& to, HDC__&, POINT) override {
        LvxRecordedCall& c = Push(LvxRecordedCall::kBitBlt, to);
        c.fill = c.edge = CLR_INVALID;
        return true;
    }

    int DrawTextRun(const char16_t* text, int count, RECT* rc, UINT format, std::u16string* shown) override {
        const int lineHeight = LineHeight();
        if (format & DT_CALCRECT) {
            SIZE s = TextExtent(text, count);
            rc->right = Saturate((long long)rc->left + s.cx);
            rc->bottom = Saturate((long long)rc->top + s.cy);
            return s.cy;
        }
        LvxRecordedCall c;
        c.op = LvxRecordedCall::kText;
        c.rect = *rc;
        c.fill = c.edge = CLR_INVALID;
        c.text.assign(text, size_t(count));
        c.font = m_font->font;
        c.textColor = m_textColor;
        c.bkMode = m_bkMode;
        c.format = format;
        m_calls.push_back(std::move(c));
        if (shown)
            shown->assign(text, size_t(count));
        const long long height = (long long)rc->bottom - rc->top;
        if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
            return Saturate((height + lineHeight) / 2);
        if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
            return Saturate(height);
        return lineHeight;
    }

    // Nothing is measured here: an average advance of half the character
    // height keeps callers that size boxes from text working.
    SIZE TextExtent(const char16_t*, int count) override {
        const int h = LineHeight();
        return SIZE{Saturate((long long)count * (h / 2)), h};
    }

    std::vector<LvxRecordedCall>* Recording() override { return &m_calls; }

  private:
    // Sizes from stored settings may lie anywhere in the integer range; the
    // arithmetic on them saturates instead of overflowing.
    static int Saturate(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

    int LineHeight() const {
        // In 64 bits: a font height near the integer limits must not overflow.
        const long long h = m_font->font.lfHeight;
        const long long line = h < 0 ? -h * 5 / 4 : h > 0 ? h : 15;
        return Saturate(line);
    }

    LvxRecordedCall& Push(LvxRecordedCall::Op op, const RECT& rc) {
        LvxRecordedCall c;
        c.op = op;
        c.rect = rc;
        c.fill = m_brush->style == BS_NULL ? CLR_INVALID : m_brush->color;
        c.edge = m_pen->style == PS_NULL ? CLR_INVALID : m_pen->color;
        c.font = m_font->font;
        c.textColor = m_textColor;
        c.bkMode = m_bkMode;
        m_calls.push_back(std::move(c));
        return m_calls.back();
    }

    std::vector<LvxRecordedCall> m_calls;
};
} // namespace

HDC LvxCreateRecordingDC(int dpi) {
    return new RecordingSurface(dpi);
}
const char* LvxRecordedOpName(LvxRecordedCall::Op op) {
    switch (op) {
    case LvxRecordedCall::kEllipse:
        return "ellipse";
    case LvxRecordedCall::kRoundRect:
        return "roundrect";
    case LvxRecordedCall::kRectangle:
        return "rectangle";
    case LvxRecordedCall::kFillRect:
        return "fillrect";
    case LvxRecordedCall::kLine:
        return "line";
    case LvxRecordedCall::kText:
        return "text";
    case LvxRecordedCall::kFocusRect:
        return "focusrect";
    case LvxRecordedCall::kBitBlt:
        return "bitblt";
    }
    return "";
}

const std::vector<LvxRecordedCall>* LvxRecordedCalls(HDC dc) {
    return dc ? dc->Recording() : nullptr;
}

void LvxClearRecording(HDC dc) {
    if (auto* calls = dc ? dc->Recording() : nullptr)
        calls->clear();
}
