// The preview's primitives on the recording surface: the colour blend, the
// calls each primitive makes, font heights by resolution, and the surface
// left as it was found.
#include "preview/primitives.h"
#include "recording.h"
#include <gtest/gtest.h>

namespace {
// Checks the colour blend by value, then draws with the primitives on a surface that records calls
// and compares the recorded shapes, colours, fonts and formats. The fixture notes the surface's
// state before a test body and compares it afterwards, so its tests check cleanup without saying
// so. Font heights are tested outside the fixture, because each case needs a surface of its own
// resolution.
struct BlendCase {
    COLORREF a, b;
    int weight;
    COLORREF expected;
};

TEST(BlendColor, MixesEachChannelRoundingDown) {
    const COLORREF c = RGB(0xF9, 0xC7, 0x4F);
    // The weight is the first colour's share out of 255, held to 0..255, so 300 acts as 255 and -5
    // as 0. In the fifth row red is 0xF9 * 50 / 255 = 48.8, cut to 0x30. The derived rows chain:
    // 0x10, 0x13, 0x1B is the result of the first and an input to several below it.
    const BlendCase cases[] = {
        {c, RGB(1, 2, 3), 255, c},
        {c, RGB(1, 2, 3), 300, c},
        {c, RGB(1, 2, 3), 0, RGB(1, 2, 3)},
        {c, RGB(1, 2, 3), -5, RGB(1, 2, 3)},
        {RGB(0, 0, 0), c, 205, RGB(0x30, 0x27, 0x0F)},
        {RGB(0x11, 0x22, 0x33), RGB(0xFF, 0xFF, 0xFF), 203, RGB(0x41, 0x4F, 0x5C)},
        // The preview's derived colours from the default settings.
        {RGB(0x11, 0x14, 0x1D), RGB(0x0A, 0x0D, 0x14), 220, RGB(0x10, 0x13, 0x1B)},
        {RGB(0x10, 0x13, 0x1B), RGB(0xFF, 0xFF, 0xFF), 233, RGB(0x24, 0x27, 0x2E)},
        {RGB(0x10, 0x13, 0x1B), RGB(0xFF, 0xFF, 0xFF), 203, RGB(0x40, 0x43, 0x49)},
        {RGB(0xB8, 0xBF, 0xCA), RGB(0x10, 0x13, 0x1B), 205, RGB(0x97, 0x9D, 0xA7)},
        {RGB(0x3A, 0x42, 0x50), RGB(0x10, 0x13, 0x1B), 220, RGB(0x34, 0x3B, 0x48)},
        {RGB(0x0A, 0x0C, 0x12), RGB(0xF8, 0x96, 0x1E), 28, RGB(0xDD, 0x86, 0x1C)},
        {RGB(0xFF, 0xFF, 0xFF), RGB(0x10, 0x13, 0x1B), 54, RGB(0x42, 0x44, 0x4B)},
    };
    for (const auto& t : cases)
        EXPECT_EQ(BlendColor(t.a, t.b, t.weight), t.expected)
            << std::hex << t.a << " " << t.b << " " << std::dec << t.weight;
}

// Everything a primitive must leave behind: the surface's brush, pen, font,
// text colour and background mode, and no graphics object alive.
class PrimitiveTest : public ::testing::Test {
  protected:
    TestDC dc{LvxCreateRecordingDC(96)};
    HGDIOBJ brush = nullptr, pen = nullptr, font = nullptr;
    int live = 0;

    void SetUp() override {
        // A colour other than black, so a primitive that resets the text colour instead of
        // restoring it is caught.
        dc->SetTextColor(RGB(1, 2, 3));
        dc->SetBkMode(OPAQUE);
        brush = GetCurrentObject(dc, OBJ_BRUSH);
        pen = GetCurrentObject(dc, OBJ_PEN);
        font = GetCurrentObject(dc, OBJ_FONT);
        // Counted last, once the surface exists, so that only objects a test body leaves behind
        // change the number.
        live = LvxLiveGdiObjects();
    }
    void TearDown() override {
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
        EXPECT_EQ(dc->GetTextColor(), RGB(1, 2, 3));
        EXPECT_EQ(dc->GetBkMode(), OPAQUE);
        EXPECT_EQ(LvxLiveGdiObjects(), live);
    }
    const LvxRecordedCall& Only() {
        // An EXPECT, since gtest's ASSERT macros need a function that returns void; a wrong count
        // is reported but does not stop the test.
        EXPECT_EQ(dc.calls().size(), 1u);
        return dc.calls().front();
    }
};

TEST_F(PrimitiveTest, RoundPanelCornersAreTwiceTheRadiusAndNeverSquare) {
    // The corner is the full width of the rounding ellipse: radius 17 gives 34. Radii of 0 and -3
    // give 2, the same as radius 1.
    const struct { int radius, corner; } cases[] = {{17, 34}, {1, 2}, {0, 2}, {-3, 2}};
    for (const auto& c : cases) {
        // Only() wants exactly one call, so the previous radius must be cleared first.
        LvxClearRecording(dc);
        DrawRoundPanel(dc.dc(), RECT{1, 2, 30, 40}, RGB(10, 20, 30), RGB(40, 50, 60), c.radius);
        const LvxRecordedCall& call = Only();
        EXPECT_EQ(call.op, LvxRecordedCall::kRoundRect);
        // The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(call.rect, (RECT{1, 2, 30, 40}));
        EXPECT_EQ(call.corner.cx, c.corner) << "radius " << c.radius;
        EXPECT_EQ(call.corner.cy, c.corner);
        EXPECT_EQ(call.fill, RGB(10, 20, 30));
        EXPECT_EQ(call.edge, RGB(40, 50, 60));
    }
}

TEST_F(PrimitiveTest, GlyphButtonIsAnEllipseWithBoldCentredText) {
    DrawGlyphButton(dc.dc(), RECT{5, 5, 41, 41}, u"|<", u"Inter", 10, RGB(1, 1, 1), RGB(2, 2, 2),
                    RGB(3, 3, 3));
    const auto& c = dc.calls();
    // An ASSERT, because the lines below index both calls.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].op, LvxRecordedCall::kEllipse);
    EXPECT_EQ(c[0].fill, RGB(1, 1, 1));
    EXPECT_EQ(c[0].edge, RGB(2, 2, 2));
    EXPECT_EQ(c[1].op, LvxRecordedCall::kText);
    EXPECT_EQ(c[1].rect, (RECT{5, 5, 41, 41}));
    EXPECT_EQ(Utf8(c[1].text), "|<");
    EXPECT_EQ(c[1].font.lfWeight, 700);
    // 37 is DT_SINGLELINE | DT_VCENTER | DT_CENTER.
    EXPECT_EQ(c[1].format, 37u | DT_NOPREFIX);
    EXPECT_EQ(c[1].textColor, RGB(3, 3, 3));
    EXPECT_EQ(c[1].bkMode, TRANSPARENT);
}

TEST_F(PrimitiveTest, TextLabelAddsNoPrefixAndCutsTheFaceName) {
    const CString longFace = u"An Extremely Long Font Family Name Beyond Limits";
    DrawTextLabel(dc.dc(), u"Rock & Roll", RECT{0, 0, 100, 20}, longFace, 12, 400, RGB(7, 8, 9), 32804);
    const LvxRecordedCall& c = Only();
    EXPECT_EQ(Utf8(c.text), "Rock & Roll");
    EXPECT_EQ(c.format, 32804u | DT_NOPREFIX);
    // LF_FACESIZE is 32 with the terminator, so 31 characters of the name remain.
    EXPECT_EQ(FaceOf(c.font), longFace.Left(31).ToUtf8());
    EXPECT_EQ(c.font.lfWeight, 400);
    EXPECT_EQ(c.font.lfItalic, 0);
    EXPECT_EQ(c.font.lfWidth, 0);
    EXPECT_EQ(c.textColor, RGB(7, 8, 9));
}

TEST_F(PrimitiveTest, ShapesAndBarUseTheirColours) {
    DrawOutlinedEllipse(dc.dc(), RECT{0, 0, 9, 9}, RGB(1, 0, 0), RGB(2, 0, 0));
    // Unequal corner sizes, so that swapping width and height would show.
    DrawOutlinedRoundRect(dc.dc(), RECT{0, 0, 9, 9}, 6, 4, RGB(3, 0, 0), RGB(4, 0, 0));
    DrawBar(dc.dc(), RECT{0, 0, 3, 9}, RGB(5, 0, 0));
    const auto& c = dc.calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].fill, RGB(1, 0, 0));
    EXPECT_EQ(c[0].edge, RGB(2, 0, 0));
    EXPECT_EQ(c[1].corner.cx, 6);
    EXPECT_EQ(c[1].corner.cy, 4);
    EXPECT_EQ(c[2].op, LvxRecordedCall::kFillRect);
    EXPECT_EQ(c[2].fill, RGB(5, 0, 0));
}

struct HeightCase {
    int points, dpi;
    // Negative, which asks for an em height rather than a cell height.
    LONG height;
};

TEST(TextLabelHeight, IsForANinetySixDpiSurfaceAtAnyResolution) {
    // The values fit points raised to at least 6, rounded to pixels at the surface's resolution,
    // then rescaled to 96 dpi and rounded again. For 7 points at 120 dpi, 7 * 120 / 72 = 11.67
    // gives 12, and 12 * 96 / 120 = 9.6 gives 10; at 96 dpi it is 9.33, so 9.
    const HeightCase cases[] = {
        {12, 96, -16}, {12, 120, -16}, {12, 72, -16}, {4, 96, -8},   {6, 96, -8},
        {7, 96, -9},   {7, 120, -10},  {9, 144, -12}, {13, 96, -17}, {11, 120, -14},
    };
    for (const auto& c : cases) {
        TestDC dc(LvxCreateRecordingDC(c.dpi));
        DrawTextLabel(dc.dc(), u"x", RECT{0, 0, 10, 10}, u"Inter", c.points, 700, 0, 36);
        ASSERT_EQ(dc.calls().size(), 1u);
        EXPECT_EQ(dc.calls()[0].font.lfHeight, c.height) << c.points << " pt at " << c.dpi << " dpi";
    }
}
} // namespace
