// The drawing layer: MulDiv, graphics objects and selection, the recording
// surface, the shapes' pixel rules on the image surface, and a caller's cairo
// context left as it was.
#include "recording.h"
#include <cairo.h>
#include <gtest/gtest.h>

namespace {
// The drawing interface is exercised on three kinds of surface: one that records calls, one that
// holds pixels, and one that draws through a caller's cairo context. Recording tests read back the
// list of calls with the colours, font and rectangle in force at each; image tests draw, take a
// copy of the pixels and look at single positions or at everything outside a rectangle. Selection
// is the state that ties the calls together: a selected object stays in use until another replaces
// it, so tests put the earlier or a stock object back before their own brushes, pens and fonts go.
// Pixel checks see just what was drawn before the latest copy was taken.
struct MulDivCase {
    int a, b, c, expected;
};

// The product must be formed in more than 32 bits: 2000000000 * 2 is past the int range, yet
// dividing by 4 brings it back to 1000000000. Divided by 1 the result itself doesn't fit, and that
// returns -1 just as a zero divisor does. The sign comes from all three numbers, so 7 * 1 / -2 is
// -3.5 and rounds to -4.
TEST(MulDiv, RoundsHalvesAwayFromZeroWithoutOverflow) {
    const MulDivCase cases[] = {
        {12, 96, 72, 16},
        {12, 120, 72, 20},
        {-20, 96, 120, -16},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, -2, -3},
        {7, 1, -2, -4},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {-2, 1, 3, -1},
        {0, 5, -7, 0},
        {2000000000, 2, 4, 1000000000},
        {1 << 30, 1 << 30, 1 << 30, 1 << 30},
        {3, 4, 0, -1},
        {2000000000, 2, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

class RecordingTest : public ::testing::Test {
  protected:
    // The test framework builds a new fixture for each test, so every recording starts empty with
    // the default objects selected.
    TestDC dc{LvxCreateRecordingDC(96)};
};

TEST_F(RecordingTest, SelectReturnsThePreviousObjectAndKeepsItsColours) {
    CBrush red(RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    // The returned pointers are the way back to the surface's own objects. They have to be kept,
    // because red and blue end with the test body while the fixture's surface lives on.
    CBrush* oldBrush = dc->SelectObject(&red);
    CPen* oldPen = dc->SelectObject(&blue);
    ASSERT_NE(oldBrush, nullptr);
    ASSERT_NE(oldPen, nullptr);
    dc->Ellipse(1, 2, 3, 4);
    // Putting the old pen back hands out the blue one, which proves that it was the selected pen
    // during the first ellipse.
    EXPECT_EQ(dc->SelectObject(oldPen), CPen::FromHandle(blue));
    EXPECT_EQ(dc->SelectObject(oldBrush), CBrush::FromHandle(red));
    dc->Ellipse(5, 6, 7, 8);

    ASSERT_EQ(dc.calls().size(), 2u);
    // The first call still reports red and blue after both were deselected, so a call stores the
    // colours at the time of drawing, not a reference to the objects.
    EXPECT_EQ(dc.calls()[0].fill, RGB(255, 0, 0));
    EXPECT_EQ(dc.calls()[0].edge, RGB(0, 0, 255));
    // The surface's own objects are back: a white brush and a black pen.
    EXPECT_EQ(dc.calls()[1].fill, RGB(255, 255, 255));
    EXPECT_EQ(dc.calls()[1].edge, RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), HGDIOBJ(*oldBrush));
}

TEST_F(RecordingTest, AnObjectStillSelectedIsNotDeleted) {
    // The count covers all live objects, the surface's own too, so the checks compare with this
    // starting value and not with fixed numbers.
    const int before = LvxLiveGdiObjects();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(LvxLiveGdiObjects(), before + 1);
    HGDIOBJ old = SelectObject(dc, brush);
    // Deleting a selected brush is refused and the count stays. The same call succeeds once the
    // old brush is back, so the order is deselect first, then delete.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(LvxLiveGdiObjects(), before + 1);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(LvxLiveGdiObjects(), before);
    // Deleting a stock object reports success but has no effect: the next line still finds a brush
    // behind the handle.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
}

TEST_F(RecordingTest, KeepsRectanglesAsPassedAndTheTextState) {
    LOGFONTW lf{};
    // A negative height asks for the character height, a positive one for the cell height. The
    // recording must keep the sign.
    lf.lfHeight = -16;
    lf.lfWeight = 700;
    // One letter is enough for a face name, since the braces above zeroed the rest of the array
    // and so end the string.
    lf.lfFaceName[0] = u'I';
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* old = dc->SelectObject(&font);
    // The setters return the previous value, which also shows the defaults of a new surface: black
    // text on an opaque background.
    EXPECT_EQ(dc->SetTextColor(RGB(9, 8, 7)), RGB(0, 0, 0));
    EXPECT_EQ(dc->SetBkMode(TRANSPARENT), OPAQUE);
    // The recorder must store 50, 40, 10, 20 in this order. If it sorted the corners, layout tests
    // could not see what the caller really passed.
    RECT r{50, 40, 10, 20}; // inverted on purpose
    dc->DrawText(u"A&B", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    CBrush brush(RGB(4, 5, 6));
    RECT bar{3, 4, 5, 6};
    dc->FillRect(&bar, &brush);
    dc->RoundRect(0, 0, 10, 10, 4, 6);
    // The font is a local object, so it leaves the surface before its destructor runs. The
    // recorded calls keep their own description of it and can be read afterwards.
    dc->SelectObject(old);

    const auto& c = dc.calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].op, LvxRecordedCall::kText);
    EXPECT_EQ(c[0].rect, (RECT{50, 40, 10, 20}));
    EXPECT_EQ(Utf8(c[0].text), "A&B");
    EXPECT_EQ(FaceOf(c[0].font), "I");
    EXPECT_EQ(c[0].font.lfHeight, -16);
    EXPECT_EQ(c[0].font.lfWeight, 700);
    EXPECT_EQ(c[0].textColor, RGB(9, 8, 7));
    EXPECT_EQ(c[0].bkMode, TRANSPARENT);
    EXPECT_EQ(c[0].format, UINT(DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_EQ(c[1].op, LvxRecordedCall::kFillRect);
    EXPECT_EQ(c[1].fill, RGB(4, 5, 6));
    // The corner is recorded as the width and height given to RoundRect, which are those of the
    // whole corner ellipse, twice the radius.
    EXPECT_EQ(c[2].corner.cx, 4);
    EXPECT_EQ(c[2].corner.cy, 6);
    EXPECT_STREQ(LvxRecordedOpName(c[2].op), "roundrect");
}

TEST(Surfaces, ReportTheirResolution) {
    for (int dpi : {96, 120, 144}) {
        TestDC rec(LvxCreateRecordingDC(dpi));
        TestDC img(LvxCreateImageDC(10, 10, dpi));
        EXPECT_EQ(rec->GetDeviceCaps(LOGPIXELSY), dpi);
        EXPECT_EQ(img->GetDeviceCaps(LOGPIXELSY), dpi);
    }
    // A resolution of 0 falls back to 96, while a width of 0 gives no surface at all. HORZRES and
    // VERTRES are the image's size in pixels.
    TestDC img(LvxCreateImageDC(30, 20, 0));
    EXPECT_EQ(img->GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(img->GetDeviceCaps(HORZRES), 30);
    EXPECT_EQ(img->GetDeviceCaps(VERTRES), 20);
    EXPECT_EQ(LvxCreateImageDC(0, 10), nullptr);
    EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
}

// Image surface: pixels as 0xAARRGGBB with straight alpha.
class ImageTest : public ::testing::Test {
  protected:
    static constexpr int kSize = 40;
    TestDC dc{LvxCreateImageDC(kSize, kSize)};
    // The last pixels read. Drawing doesn't update them, so a test grabs again after each step
    // that it wants to look at.
    LvxBitmap bits;

    // A failed assertion in here leaves this helper, not the test that called it.
    void Grab() { ASSERT_TRUE(LvxGetImagePixels(dc, &bits)); }
    // Pixels lie row by row without padding: with a width of 40, position (5, 6) is entry 6 * 40 +
    // 5 = 245. There is no range check, so callers stay within the image.
    std::uint32_t At(int x, int y) const { return bits.pixels[size_t(y * bits.width + x)]; }
    // Any alpha above zero counts, so the faint rim of a smoothed shape is paint too.
    bool Painted(int x, int y) const { return (At(x, y) >> 24) != 0; }
    // Every painted pixel lies inside the rectangle.
    void ExpectInside(const RECT& r) const {
        // Right and bottom are exclusive, as in the drawing calls. The check says nothing about
        // the inside: an empty picture passes, so tests pair it with a look at a painted pixel.
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                    ASSERT_FALSE(Painted(x, y)) << "painted outside at " << x << "," << y;
                }
            }
        }
    }
    // The brush and pen are members, not locals, because they must outlive this call while the
    // surface uses them.
    void Select(COLORREF fill, COLORREF edge) {
        brush.CreateSolidBrush(fill);
        pen.CreatePen(PS_SOLID, 1, edge);
        dc->SelectObject(&brush);
        dc->SelectObject(&pen);
    }
    // Members are destroyed in reverse order, so pen and brush go before dc. Selecting stock
    // objects first releases them, as an object still selected can't be deleted.
    void TearDown() override {
        dc->SelectStockObject(WHITE_BRUSH);
        dc->SelectStockObject(BLACK_PEN);
    }
    CBrush brush;
    CPen pen;
};

TEST_F(ImageTest, FillRectExcludesTheRightAndBottomEdges) {
    CBrush red(RGB(255, 0, 0));
    RECT r{5, 6, 15, 16};
    dc->FillRect(&r, &red);
    // An inverted rectangle must paint nothing. It lies wholly outside r, so any paint from it
    // would fail ExpectInside.
    RECT inverted{30, 30, 20, 20};
    dc->FillRect(&inverted, &red);
    Grab();
    EXPECT_EQ(At(5, 6), 0xFFFF0000u);
    EXPECT_EQ(At(14, 15), 0xFFFF0000u);
    ExpectInside(r);
}

// A line includes its start and leaves out its end, whichever way it runs. From x 2 to 30 it
// covers 2 to 29; from 30 to 2 it covers 30 down to 3. Drawing a path in pieces therefore doesn't
// touch the joints twice.
TEST_F(ImageTest, StraightLinesCoverTheStartPixelFullyAndNotTheEnd) {
    struct Case {
        POINT from, to;
        POINT first, last, beyond; // fully drawn, fully drawn, untouched
    } cases[] = {
        {{2, 5}, {30, 5}, {2, 5}, {29, 5}, {30, 5}},
        {{30, 8}, {2, 8}, {30, 8}, {3, 8}, {2, 8}},
        {{7, 3}, {7, 20}, {7, 3}, {7, 19}, {7, 20}},
        {{9, 20}, {9, 3}, {9, 20}, {9, 4}, {9, 3}},
    };
    for (const Case& c : cases) {
        // Each direction gets an empty surface. Its pixels go into the fixture's bits, so At reads
        // this picture and not that of dc.
        TestDC fresh{LvxCreateImageDC(kSize, kSize)};
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        CPen* old = fresh->SelectObject(&blue);
        fresh->MoveTo(c.from.x, c.from.y);
        fresh->LineTo(c.to.x, c.to.y);
        fresh->SelectObject(old);
        ASSERT_TRUE(LvxGetImagePixels(fresh, &bits));
        EXPECT_EQ(At(c.first.x, c.first.y), 0xFF0000FFu) << c.from.x << "," << c.from.y;
        EXPECT_EQ(At(c.last.x, c.last.y), 0xFF0000FFu) << c.from.x << "," << c.from.y;
        EXPECT_EQ(At(c.beyond.x, c.beyond.y) >> 24, 0u) << c.from.x << "," << c.from.y;
        // This picks the neighbour beside the start pixel, across the line's direction. For the
        // line from (2, 5) to (30, 5) it is (2, 6), and for the one from (7, 3) down it is (8, 3).
        const int ax = c.from.x == c.to.x ? c.from.x + 1 : c.first.x,
                  ay = c.from.y == c.to.y ? c.from.y + 1 : c.first.y;
        EXPECT_EQ(At(ax, ay) >> 24, 0u) << "one pixel wide";
    }
}

TEST_F(ImageTest, ShapesStayInsideTheirRectangleInAnyCornerOrder) {
    struct Case {
        const char* name;
        void (*draw)(CDC*, const RECT&);
    };
    // The ellipse gets both axes swapped and the round rectangle just its top and bottom. Both
    // must land in the same place as with sorted corners.
    const Case cases[] = {
        {"ellipse", [](CDC* d, const RECT& r) { d->Ellipse(r.right, r.bottom, r.left, r.top); }},
        {"roundrect", [](CDC* d, const RECT& r) { d->RoundRect(r.left, r.bottom, r.right, r.top, 12, 12); }},
        {"rectangle", [](CDC* d, const RECT& r) { d->Rectangle(&r); }},
    };
    const RECT r{4, 8, 34, 28};
    Select(RGB(0, 255, 0), RGB(0, 0, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDC fresh(LvxCreateImageDC(kSize, kSize));
        fresh->SelectObject(&brush);
        fresh->SelectObject(&pen);
        c.draw(fresh.dc(), r);
        // Stock objects replace the shared brush and pen before this surface goes, so the next
        // round selects them into a new one with no tie left to the old.
        fresh->SelectStockObject(WHITE_BRUSH);
        fresh->SelectStockObject(BLACK_PEN);
        ASSERT_TRUE(LvxGetImagePixels(fresh, &bits));
        ExpectInside(r);
        EXPECT_EQ(At(19, 18), 0xFF00FF00u) << "the centre has the brush";
        // The outline reaches the left edge's middle pixel in the pen colour.
        const std::uint32_t edge = At(4, 18);
        // The outline is smoothed, so its alpha may be partial, but with straight alpha its colour
        // is not dimmed. Strong blue and next to no green show that the fill doesn't shine through
        // at the edge.
        EXPECT_GT(edge >> 24, 0x80u);
        EXPECT_GE(edge & 0xFF, 0xF0u);
        EXPECT_LE((edge >> 8) & 0xFF, 0x10u);
    }
}

TEST_F(ImageTest, HollowBrushAndNullPen) {
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* oldPen = dc->SelectObject(&blue);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(0, 0, 20, 20);
    dc->SelectStockObject(WHITE_BRUSH);
    dc->SelectStockObject(NULL_PEN);
    // The box is 20 to 30 both ways, yet with the null pen the fill ends at 28, leaving column and
    // row 29 clear.
    dc->Rectangle(20, 20, 30, 30);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    Grab();
    EXPECT_EQ(At(10, 10), 0u) << "a hollow ellipse has no inside";
    EXPECT_GT(At(0, 10) >> 24, 0x80u) << "but its outline";
    EXPECT_EQ(At(0, 10) & 0xFFFFFF, 0x0000FFu);
    // Without a pen the platform fills one pixel less to the right and bottom.
    EXPECT_EQ(At(28, 28), 0xFFFFFFFFu);
    EXPECT_EQ(At(29, 25), 0u);
    EXPECT_EQ(At(25, 29), 0u);
}

// The two corner arguments are the size of the corner ellipse. 2 x 2 cuts off almost nothing,
// while 40 x 40 on a 40-pixel square turns the shape into a circle, which leaves (1, 1) empty. The
// first shape starts at 10, so it can't have painted that pixel.
TEST_F(ImageTest, RoundRectWithATinyCornerKeepsItsCorners) {
    Select(RGB(255, 255, 255), RGB(255, 255, 255));
    dc->RoundRect(10, 10, 30, 30, 2, 2);
    Grab();
    EXPECT_GT(At(10, 10) >> 24, 0x80u) << "a 2 x 2 corner is almost square";
    dc->RoundRect(0, 0, 40, 40, 40, 40);
    Grab();
    EXPECT_EQ(At(1, 1) >> 24, 0u) << "a full corner is round";
}

TEST_F(ImageTest, FrameAndFocusRectangles) {
    CBrush grey(RGB(128, 128, 128));
    RECT r{5, 5, 25, 15};
    dc->FillRect(&r, &grey);
    CBrush red(RGB(255, 0, 0));
    // The frame is one pixel wide and lies inside the rectangle: (5, 5) and (24, 14) turn red, (6,
    // 6) keeps the grey.
    dc->FrameRect(&r, &red);
    Grab();
    EXPECT_EQ(At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(At(24, 14), 0xFFFF0000u);
    EXPECT_EQ(At(6, 6), 0xFF808080u);
    ExpectInside(r);
    // A copy is needed here, since the next Grab overwrites bits.
    const std::vector<std::uint32_t> before = bits.pixels;
    dc->DrawFocusRect(&r);
    Grab();
    EXPECT_NE(bits.pixels, before);
    EXPECT_EQ(At(6, 6), 0xFF808080u) << "only the frame changes";
    // Drawing the same focus frame twice must restore every pixel, so a caller removes it by
    // repeating the call with the same rectangle.
    dc->DrawFocusRect(&r);
    Grab();
    EXPECT_EQ(bits.pixels, before) << "a second focus frame takes the first away";
}

TEST_F(ImageTest, ClipsNestAndCanBeTakenAway) {
    CBrush red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
    const RECT all{0, 0, kSize, kSize};
    EXPECT_EQ(dc->IntersectClipRect(10, 10, 30, 30), SIMPLEREGION);
    // Clips narrow each other: 10 to 30 both ways, cut with x from 20 and any y, leaves (20, 10,
    // 30, 30). The fill of the whole surface then shows exactly that part.
    EXPECT_EQ(dc->IntersectClipRect(20, 0, 40, 40), SIMPLEREGION);
    dc->FillRect(&all, &red);
    Grab();
    ExpectInside(RECT{20, 10, 30, 30});
    EXPECT_EQ(At(20, 10), 0xFFFF0000u);
    // This box doesn't meet the current clip, so nothing is left to draw in. A later intersection
    // could not widen it again; selecting a null region is what opens the whole surface.
    EXPECT_EQ(dc->IntersectClipRect(0, 0, 5, 5), NULLREGION);
    EXPECT_EQ(dc->SelectClipRgn(nullptr), SIMPLEREGION);
    RECT corner{0, 0, 2, 2};
    dc->FillRect(&corner, &blue);
    Grab();
    EXPECT_EQ(At(0, 0), 0xFF0000FFu) << "the clip is gone";
}

TEST_F(ImageTest, BitBltCopiesFromAnImage) {
    TestDC source(LvxCreateImageDC(10, 10));
    CBrush green(RGB(0, 255, 0));
    RECT dot{2, 3, 4, 5};
    source->FillRect(&dot, &green);
    // The dot covers x 2 to 3 and y 3 to 4 in the source, so an offset of 20 puts it at (22, 23,
    // 24, 25). The transparent rest of the block leaves no paint.
    EXPECT_TRUE(dc->BitBlt(20, 20, 10, 10, source.dc(), 0, 0, SRCCOPY));
    Grab();
    EXPECT_EQ(At(22, 23), 0xFF00FF00u);
    ExpectInside(RECT{22, 23, 24, 25});
    // Within one image, overlapping: the copy reads the picture as it was.
    EXPECT_TRUE(dc->BitBlt(21, 20, 10, 10, dc.dc(), 20, 20, SRCCOPY));
    Grab();
    EXPECT_EQ(At(22, 23), 0u) << "a copy, transparent pixels included";
    EXPECT_EQ(At(23, 23), 0xFF00FF00u);
    EXPECT_EQ(At(24, 23), 0xFF00FF00u);
    EXPECT_EQ(At(25, 23), 0u);
    TestDC rec(LvxCreateRecordingDC());
    EXPECT_FALSE(dc->BitBlt(0, 0, 5, 5, rec.dc(), 0, 0, SRCCOPY)) << "nothing to copy from a recording";
    EXPECT_TRUE(rec->BitBlt(1, 2, 3, 4, source.dc(), 0, 0, SRCCOPY));
    ASSERT_EQ(rec.calls().size(), 1u);
    // Position and size are recorded as corners: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(rec.calls()[0].rect, (RECT{1, 2, 4, 6}));
}

TEST_F(ImageTest, PixelsAreStraightAlphaCopies) {
    // Three different channel values reveal a swap. A COLORREF keeps red in its low byte, while
    // the pixel has it above green and blue.
    CBrush brush(RGB(0x12, 0x34, 0x56));
    RECT r{0, 0, 2, 2};
    dc->FillRect(&r, &brush);
    Grab();
    EXPECT_EQ(At(0, 0), 0xFF123456u);
    EXPECT_EQ(At(3, 3), 0u);
    LvxImageBits raw;
    ASSERT_TRUE(LvxGetImageBits(dc, &raw));
    EXPECT_EQ(raw.width, kSize);
    // The stride counts bytes, four for each pixel, and rows may be padded, so walking the raw
    // bits must step by stride and not by width.
    EXPECT_GE(raw.stride, kSize * 4);
    TestDC rec(LvxCreateRecordingDC());
    // A recording has no pixels, so both reading and saving report failure.
    EXPECT_FALSE(LvxGetImagePixels(rec, &bits));
    EXPECT_FALSE(LvxWritePng(rec, "/tmp/never.png"));
}

TEST(CairoContext, DrawsThroughAndLeavesTheContextAsItWas) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 7);
    cairo_rectangle(cr, 0, 0, 10, 10);
    cairo_clip(cr);
    // The point is set after the clip, because cairo_clip uses up the current path and with it the
    // current point.
    cairo_move_to(cr, 3, 4);
    {
        // The inner block ends the wrapper before the checks, so they see the context as the
        // caller gets it back.
        TestDC dc(LvxCreateCairoDC(cr, 120));
        ASSERT_NE(HDC(dc), nullptr);
        EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 120);
        CBrush red(RGB(255, 0, 0));
        RECT r{0, 0, 20, 20};
        dc->FillRect(&r, &red);
        dc->SelectStockObject(NULL_PEN);
        dc->Ellipse(0, 0, 8, 8);
        dc->SelectStockObject(BLACK_PEN);
    }
    EXPECT_EQ(cairo_get_line_width(cr), 7);
    double x = 0, y = 0;
    // Without a current point cairo reports 0, 0, so its presence is checked before its value.
    ASSERT_TRUE(cairo_has_current_point(cr));
    cairo_get_current_point(cr, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    double r, g, b, a;
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(b, 1);
    // Cairo may hold back drawing; the flush comes before the memory is read directly.
    cairo_surface_flush(target);
    const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target));
    // Cairo gives the stride in bytes, and px steps in 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(target) / 4;
    // The clip covers 0 to 9, so (9, 9) is its last pixel and lies beyond the small ellipse. The
    // fill asked for 20 x 20, but (15, 15) must stay clear.
    EXPECT_EQ(px[9 * stride + 9], 0xFFFF0000u) << "drawn inside the caller's clip";
    EXPECT_EQ(px[15 * stride + 15], 0u) << "the caller's clip holds";
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
// Coordinates given to the surface are relative to the caller's origin. With a shift of (20, 10)
// the fill at 0, 0 lands on (20, 10), and (0, 0) of the target stays empty.
TEST(CairoContext, FollowsTheCallersTransform) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(target);
    cairo_translate(cr, 20, 10); // where a canvas puts one element
    {
        TestDC dc(LvxCreateCairoDC(cr));
        CBrush green(RGB(0, 255, 0));
        RECT r{0, 0, 4, 4};
        dc->FillRect(&r, &green);
        dc->SetBkMode(TRANSPARENT);
        RECT text{0, 10, 20, 30};
        dc->DrawText(u"H", -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    cairo_surface_flush(target);
    const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target));
    const int stride = cairo_image_surface_get_stride(target) / 4;
    EXPECT_EQ(px[10 * stride + 20], 0xFF00FF00u);
    EXPECT_EQ(px[0], 0u);
    // The text box (0, 10, 20, 30) becomes (20, 20, 40, 40) after the shift. The loop counts inked
    // pixels there, so the check needs visible text in the right place but no particular glyph
    // shape.
    int ink = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            ink += (px[y * stride + x] >> 24) != 0;
    EXPECT_GT(ink, 10) << "the text moved with the shapes";
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
} // namespace
