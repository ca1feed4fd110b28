// DrawText on the image surface: clipping, the end ellipsis, the "&" prefix,
// alignment and vertical centring, font heights and the background mode.
#include "recording.h"
#include <gtest/gtest.h>

namespace {
// Draws real text on a small transparent image and judges it by where ink landed, since exact
// glyph pixels depend on the font. Draw makes a fresh surface for one text and returns its pixels
// as an Ink, whose methods measure the inked area. Tests about shortening, measuring or reuse keep
// a surface of their own and ask it for text extents. Wherever a font is selected, the old one
// goes back before the CFont is destroyed.
constexpr int kW = 400, kH = 80;
const char16_t* const kLong = u"The quick brown fox jumps over the lazy dog again and again";

// Where text left ink on a transparent image.
struct Ink {
    LvxBitmap bits;
    // The top byte is alpha. Threshold 0 counts the faintest antialiased edge; higher values keep
    // only the solid part of a stroke.
    bool At(int x, int y, unsigned threshold = 0) const {
        return (bits.pixels[size_t(y * bits.width + x)] >> 24) > threshold;
    }
    RECT Box(unsigned threshold = 0) const {
        // Starts inside out, so an image without ink gives right and bottom of -1. Otherwise right
        // and bottom are one past the last inked pixel.
        RECT b{kW, kH, -1, -1};
        for (int y = 0; y < bits.height; ++y)
            for (int x = 0; x < bits.width; ++x)
                if (At(x, y, threshold)) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b;
    }
    // The rows with ink among the columns from x0 to x1 - 1.
    int RowSpan(int x0, int x1, unsigned threshold) const {
        int top = kH, bottom = -1;
        for (int y = 0; y < bits.height; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y, threshold)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Counts from the first to the last inked row, gaps included: ink in rows 24 and 27 gives
        // 4. No ink gives 0.
        return bottom < 0 ? 0 : bottom - top + 1;
    }
};

LOGFONTW Font(const char16_t* face, LONG height, LONG weight = 700) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // Stops one short of the array, so the zeroed last element stays as the terminator.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    return lf;
}

Ink Draw(const std::u16string& text, RECT r, UINT format, LONG height = -16, int bkMode = TRANSPARENT) {
    TestDC dc(LvxCreateImageDC(kW, kH));
    LOGFONTW lf = Font(u"Inter", height);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    dc->SetTextColor(RGB(255, 255, 255));
    // Red, so that a filled background can be told from the white text.
    dc->SetBkColor(RGB(255, 0, 0));
    dc->SetBkMode(bkMode);
    dc->DrawText(text.c_str(), int(text.size()), &r, format);
    // The font is destroyed before the surface, being declared later, so it must not still be
    // selected then.
    dc->SelectObject(old);
    Ink ink;
    LvxGetImagePixels(dc, &ink.bits);
    return ink;
}

TEST(DrawText, NeverDrawsOutsideItsRectangle) {
    const RECT r{40, 20, 200, 44};
    // 0x24, 0x25 and 0x26 are one vertically centred line set left, centred and right; 0x8000 adds
    // the end ellipsis.
    for (UINT format : {0x24u, 0x25u, 0x26u, 0x8024u, 0x8025u}) {
        SCOPED_TRACE(format);
        const RECT box = Draw(kLong, r, format | DT_NOPREFIX).Box();
        // A blank image's box would pass all four bounds below, so ink is required first.
        ASSERT_LT(box.left, box.right) << "something is drawn";
        EXPECT_GE(box.left, r.left);
        EXPECT_GE(box.top, r.top);
        EXPECT_LE(box.right, r.right);
        EXPECT_LE(box.bottom, r.bottom);
    }
}

TEST(DrawText, EndEllipsisShortensTheTextToFit) {
    TestDC dc(LvxCreateImageDC(kW, kH));
    LOGFONTW lf = Font(u"Inter", -16);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    struct Case {
        const char16_t* text;
        int width;
        bool shortened;
    };
    // The doubled spaces in the last text make it likely that the cut falls beside a space, which
    // must then be dropped.
    const Case cases[] = {
        {kLong, 160, true}, {u"Follow Me", 160, false}, {u"Ab  cd  ef  gh  ij  kl", 60, true}};
    for (const Case& c : cases) {
        std::u16string buffer(c.text);
        const size_t original = buffer.size();
        // DT_MODIFYSTRING may write up to four characters beyond the text, and the fifth is for
        // the terminator.
        buffer.resize(original + 5, u'\0');
        RECT r{0, 0, c.width, 30};
        dc->DrawText(buffer.data(), int(original), &r, 0x8024 | DT_NOPREFIX | DT_MODIFYSTRING);
        // Read up to the first null, as the shortened text ends before the buffer does.
        const std::u16string shown(buffer.c_str());
        SCOPED_TRACE(Utf8(shown));
        if (!c.shortened) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), u'\u2026');
        const std::u16string kept = shown.substr(0, shown.size() - 1);
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(std::u16string(c.text).rfind(kept, 0), 0u) << "a start of the text";
        EXPECT_NE(kept.back(), u' ') << "no space before the ellipsis";
        EXPECT_LE(dc->GetTextExtent(shown.c_str(), int(shown.size())).cx, c.width);
        // Guards against cutting too much: at width 160, the shown text plus an x must pass 144,
        // so no more than about one em is wasted.
        EXPECT_GT(dc->GetTextExtent((shown + u"x").c_str(), int(shown.size()) + 1).cx, c.width - 16);
    }
    dc->SelectObject(old);
}

TEST(DrawText, EllipsisEndsInDotsWhereClippingCutsALetter) {
    const RECT r{10, 10, 170, 40};
    // The two formats differ only in the ellipsis flag, so any difference at the right end comes
    // from it.
    const Ink dotted = Draw(kLong, r, 0x8024 | DT_NOPREFIX);
    const Ink cut = Draw(kLong, r, 0x24 | DT_NOPREFIX);
    const RECT d = dotted.Box(0x60), c = cut.Box(0x60);
    // The last few columns of ink: three dots on the baseline, or a letter.
    EXPECT_LE(dotted.RowSpan(d.right - 3, d.right, 0x60), 4);
    // A letter cut by the edge stands taller than the dots, whose ink spans at most four rows.
    EXPECT_GT(cut.RowSpan(c.right - 3, c.right, 0x60), 4);
    EXPECT_GE(c.right, r.right - 2) << "the clipped text runs to the edge";
}

TEST(DrawText, AmpersandsAreDrawnAsThemselvesWithNoPrefix) {
    const RECT r{0, 0, 200, 40};
    const Ink plain = Draw(u"R&D", r, 0x24 | DT_NOPREFIX);
    // Without DT_NOPREFIX a doubled ampersand collapses to one, so this must match the plain
    // drawing pixel for pixel.
    const Ink doubled = Draw(u"R&&D", r, 0x24);
    const Ink prefixed = Draw(u"R&D", r, 0x24);
    EXPECT_EQ(plain.bits.pixels, doubled.bits.pixels) << "\"&&\" is one ampersand";
    EXPECT_NE(plain.bits.pixels, prefixed.bits.pixels) << "without DT_NOPREFIX the & is a mnemonic";
    EXPECT_GT(plain.Box().right, prefixed.Box().right) << "R&D is wider than an underlined RD";
}

TEST(DrawText, AlignsAndCentresOneLine) {
    const RECT r{100, 10, 300, 70};
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Threshold 0x80 ignores faint edges that would shift the box. The centre to hit is (200, 40),
    // with some slack for the space around the glyph.
    const RECT centred = Draw(u"H", r, 0x25).Box(0x80);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, cx, 1.5);
    EXPECT_NEAR((centred.top + centred.bottom) / 2.0, cy, 2.0);
    const RECT right = Draw(u"H", r, 0x26).Box(0x80);
    EXPECT_LE(right.right, r.right);
    EXPECT_GE(right.right, r.right - 3);
    const RECT left = Draw(u"H", r, 0x24).Box(0x80);
    EXPECT_GE(left.left, r.left);
    EXPECT_LE(left.left, r.left + 3);
    // With no DT_VCENTER the line sits at the top of the 60-pixel rectangle, well above the
    // centred one.
    const RECT top = Draw(u"H", r, DT_SINGLELINE).Box(0x80);
    EXPECT_LT(top.top, centred.top - 10);
}

TEST(DrawText, NegativeHeightIsTheEmAndPositiveTheCell) {
    const RECT r{0, 0, kW, kH};
    const RECT small = Draw(u"H", r, DT_SINGLELINE, -16).Box(0x80);
    const RECT large = Draw(u"H", r, DT_SINGLELINE, -32).Box(0x80);
    // The height of a capital stands in for the em: 16 * 0.73 = 11.7 pixels, and twice that at
    // -32.
    const int h16 = small.bottom - small.top, h32 = large.bottom - large.top;
    EXPECT_NEAR(h16, 16 * 0.73, 1.5) << "Inter's capitals are 0.73 em";
    EXPECT_NEAR(h32, 2 * h16, 2);

    TestDC dc(LvxCreateImageDC(kW, kH));
    // A positive height is the whole line, ascent and descent included, so it is compared with the
    // measured line height and not with ink.
    for (LONG cell : {20, 33}) {
        LOGFONTW lf = Font(u"Inter", cell);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&font);
        RECT measured{0, 0, 0, 0};
        // DT_CALCRECT draws nothing and writes the size into the rectangle; -1 means the text is
        // null-terminated.
        dc->DrawText(u"Hg", -1, &measured, DT_SINGLELINE | DT_CALCRECT);
        EXPECT_NEAR(measured.bottom, cell, 1);
        EXPECT_EQ(measured.right, dc->GetTextExtent(u"Hg", 2).cx);
        dc->SelectObject(old);
    }
}

TEST(DrawText, FontconfigPicksTheFaceByName) {
    TestDC dc(LvxCreateImageDC(kW, kH));
    auto width = [&](const char16_t* face) {
        LOGFONTW lf = Font(face, -20, 400);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&font);
        // 20 is the length of the text, which must change with it.
        const LONG w = dc->GetTextExtent(u"Wide words in a line", 20).cx;
        dc->SelectObject(old);
        return w;
    };
    // A fixed-pitch face against a proportional one, so equal widths would mean the name was
    // ignored.
    EXPECT_NE(width(u"Inter"), width(u"DejaVu Sans Mono"));
    EXPECT_GT(width(u"No Such Font Anywhere"), 0) << "an unknown face falls back";
}

// One surface draws many texts, as a canvas does on every repaint; what it
// keeps between calls must never show a previous text, font or width.
TEST(DrawText, ASurfaceNeverShowsAnEarlierText) {
    TestDC dc(LvxCreateImageDC(kW, kH));
    // Later rounds repeat the first exactly, so they exercise whatever the surface kept from it.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) {
            // Height, number of x's and width cycle with periods 7, 9 and 5, so neighbouring texts
            // differ in all three. For i = 7 they are -10, 8 and 140.
            LOGFONTW lf = Font(u"Inter", -10 - i % 7);
            CFont font;
            font.CreateFontIndirect(&lf);
            CFont* old = dc->SelectObject(&font);
            const std::string number = std::to_string(i);
            const std::u16string text = u"Track " + std::u16string(number.begin(), number.end()) +
                                        std::u16string(size_t(i % 9 + 1), u'x');
            // A copy, because the call shortens it in place while text is still needed whole for
            // the checks below.
            std::u16string buffer = text + std::u16string(5, u'\0');
            RECT r{0, 0, 60 + i % 5 * 40, 20};
            dc->DrawText(buffer.data(), int(text.size()), &r, 0x8024 | DT_NOPREFIX | DT_MODIFYSTRING);
            const std::u16string shown(buffer.c_str());
            const LONG fullWidth = dc->GetTextExtent(text.c_str(), int(text.size())).cx;
            if (fullWidth <= r.right)
                EXPECT_EQ(shown, text) << round << "/" << i;
            else
                EXPECT_EQ(text.rfind(shown.substr(0, shown.size() - 1), 0), 0u) << round << "/" << i;
            RECT measured{0, 0, 0, 0};
            // Measures the full text right after a shortened drawing, so a width kept from that
            // drawing would show here.
            dc->DrawText(text.c_str(), int(text.size()), &measured,
                         DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            EXPECT_EQ(measured.right, fullWidth);
            dc->SelectObject(old);
        }
    }
    LOGFONTW lf = Font(u"Inter", -16);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    // Same text and font with only the prefix flag changed, so a result kept without regard to the
    // flag would give equal widths.
    dc->DrawText(u"R&&D", -1, &a, DT_SINGLELINE | DT_CALCRECT);
    dc->DrawText(u"R&&D", -1, &b, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_LT(a.right, b.right) << "one ampersand with the prefix, two without";
    dc->SelectObject(old);
}

TEST(DrawText, OpaqueModeFillsBehindTheText) {
    const RECT r{0, 0, 200, 40};
    const Ink opaque = Draw(u"Hi", r, 0x24, -16, OPAQUE);
    const Ink clear = Draw(u"Hi", r, 0x24, -16, TRANSPARENT);
    // The corner of the inked box lies outside the letters. Pixels are alpha, red, green, blue
    // from the top byte, so opaque red is 0xFFFF0000.
    const std::uint32_t corner = opaque.bits.pixels[size_t(opaque.Box().top * kW + opaque.Box().left)];
    EXPECT_EQ(corner, 0xFFFF0000u) << "background colour behind the text";
    // The fill covers more than the letters' own height.
    EXPECT_GT(opaque.Box().bottom - opaque.Box().top, clear.Box().bottom - clear.Box().top);
}
// A record may hold any font size; the text layer hands Pango no size beyond
// what it takes (Pango asserts on a negative size after an overflow, and
// leaks the layout it gave up on).
TEST(DrawText, HeightsBeyondWhatPangoTakesAreClamped) {
    const RECT r{10, 10, kW - 10, kH - 10};
    // Pango counts 1024 units to a point or pixel, so 2097153 * 1024 just exceeds a signed 32-bit
    // integer. INT32_MIN is included because its negation does not fit in 32 bits either.
    for (LONG height : {LONG(-9568268 * 4 / 3), LONG(9568268), LONG(-2097153), LONG(2097153), LONG(INT32_MAX),
                        LONG(INT32_MIN), LONG(-INT32_MAX)}) {
        // Pango reports a failed assertion on stderr and carries on, so the drawing alone would
        // not reveal it.
        testing::internal::CaptureStderr();
        const Ink ink = Draw(u"Hg", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, height);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << height;
        const RECT box = ink.Box();
        // Glyphs this large may leave no ink in the rectangle, and a blank image is accepted; the
        // bounds apply only if something was drawn.
        if (box.right >= 0) {
            EXPECT_GE(box.left, r.left) << height;
            EXPECT_LE(box.bottom, r.bottom) << height;
        }
    }
}
} // namespace
