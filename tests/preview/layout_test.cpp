// The preview layout: the shapes, rectangles, colours and texts that Draw
// makes for the example rectangles and settings, read from a recording
// surface; and the picture on the image surface.
#include "extension/BrixelExtension.h"
#include "recording.h"
#include <climits>
#include <gtest/gtest.h>

namespace {
using Op = LvxRecordedCall::Op;
// Each test draws the extension into a rectangle and checks the outcome, mostly as the ordered
// list of calls on a recording surface and, towards the end, as pixels of an image. One table
// holds the complete list for the default settings at 1000 x 200; several tests compare with it in
// full, others address calls by their position in it. The fixture supplies a new extension for
// each test, which then changes single settings and draws again. An added, dropped or reordered
// drawing call therefore shifts the indices used here, and the table and those numbers must change
// together.
constexpr Op E = LvxRecordedCall::kEllipse, RR = LvxRecordedCall::kRoundRect, F = LvxRecordedCall::kFillRect,
             T = LvxRecordedCall::kText;

struct Shape {
    Op op;
    RECT rect;
};

// The rectangle comes by value so that tests can pass temporaries, inverted ones included. The
// calls are returned as a copy, since the surface ends here.
std::vector<LvxRecordedCall> Record(CBrixelExtension& e, RECT r, int dpi = 96) {
    TestDC dc(LvxCreateRecordingDC(dpi));
    e.Draw(dc, &r);
    return dc.calls();
}

// Order counts as well as content, because later shapes cover earlier ones. A size mismatch ends
// this helper but not the calling test, so callers that go on to index the list check its size
// themselves.
void ExpectShapes(const std::vector<LvxRecordedCall>& calls, const std::vector<Shape>& expected) {
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].op, expected[i].op) << "call " << i;
        EXPECT_EQ(calls[i].rect, expected[i].rect)
            << "call " << i << " (" << LvxRecordedOpName(calls[i].op) << ")";
    }
}

// The first text call with exactly this content, or null. The pointer leads into the caller's
// vector, so that must be a named variable that is still alive and unchanged, not a temporary
// result of Record.
const LvxRecordedCall* Text(const std::vector<LvxRecordedCall>& calls, const std::string& text) {
    for (const auto& c : calls)
        if (c.op == T && Utf8(c.text) == text)
            return &c;
    return nullptr;
}

// The calls are copied, so unlike Text this can take the result of Record directly. Drawing order
// is kept, which makes positions in the filtered list usable.
std::vector<LvxRecordedCall> Only(const std::vector<LvxRecordedCall>& calls, Op op) {
    std::vector<LvxRecordedCall> out;
    for (const auto& c : calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

// The default player at 1000 x 200, in drawing order.
const std::vector<Shape> kWide = {
    {RR, {0, 0, 1000, 126}}, // shell
    {E, {11, 21, 95, 105}},    {E, {19, 29, 87, 97}},    {E, {27, 37, 79, 89}},
    {E, {36, 46, 70, 80}},                            // disc
    {E, {24, 34, 82, 92}},     {E, {43, 53, 63, 73}}, // label, hole
    {T, {107, 32, 343, 50}},                          // eyebrow
    {F, {318, 39, 321, 43}},   {F, {324, 35, 327, 47}},  {F, {330, 38, 333, 44}},
    {F, {336, 35, 339, 47}},   {T, {107, 50, 343, 74}},  {T, {107, 74, 343, 94}}, // title, artist
    {E, {439, 19, 475, 55}},   {T, {439, 19, 475, 55}},  {E, {481, 19, 517, 55}},
    {T, {481, 19, 517, 55}},   {E, {523, 11, 575, 63}},  {T, {523, 11, 575, 63}},
    {E, {581, 19, 617, 55}},   {T, {581, 19, 617, 55}},  {E, {623, 19, 659, 55}},
    {T, {623, 19, 659, 55}},                                                      // transport row
    {T, {355, 68, 395, 115}},  {T, {703, 68, 743, 115}},                          // times
    {RR, {400, 88, 698, 94}},  {RR, {400, 88, 449, 94}}, {E, {442, 84, 456, 98}}, // rail, played, knob
    {E, {755, 20, 789, 54}},   {T, {755, 20, 789, 54}},                           // volume button
    {RR, {801, 34, 989, 40}},  {RR, {801, 34, 942, 40}}, {E, {936, 31, 948, 43}}, // volume line
    {RR, {755, 73, 869, 107}}, {T, {755, 73, 869, 107}}, {RR, {875, 73, 989, 107}},
    {T, {875, 73, 989, 107}},
};

class LayoutTest : public ::testing::Test {
  protected:
    // Built anew for each test, so settings changed in one don't reach the next. Within a test
    // they stay until changed again.
    CBrixelExtension e;
};

TEST_F(LayoutTest, WideLayoutAtTheDefaults) {
    const auto calls = Record(e, RECT{0, 0, 1000, 200});
    ExpectShapes(calls, kWide);
    ASSERT_EQ(calls.size(), kWide.size());
    // Corners are recorded as diameters, so every expected value is twice the radius: 36 gives 72,
    // and a pill 34 high with fully round ends gives 34.
    EXPECT_EQ(calls[0].corner.cx, 72) << "radius 36";
    EXPECT_EQ(calls[26].corner.cx, 6) << "rail radius t/2 = 3";
    EXPECT_EQ(calls[31].corner.cx, 6) << "volume track";
    EXPECT_EQ(calls[34].corner.cx, 34) << "pill radius 17";
}

TEST_F(LayoutTest, DerivedColoursAtTheDefaults) {
    const auto c = Record(e, RECT{0, 0, 1000, 200});
    ASSERT_EQ(c.size(), kWide.size());
    // The raised shades are the base colour moved towards white. In red, raisedEdge goes from 16
    // to 64, about a fifth of the way to 255, and raisedFill goes less than half as far.
    const COLORREF base = RGB(0x10, 0x13, 0x1B), raisedFill = RGB(0x24, 0x27, 0x2E),
                   raisedEdge = RGB(0x40, 0x43, 0x49), muted = RGB(0x97, 0x9D, 0xA7),
                   rail = RGB(0x34, 0x3B, 0x48), discFill = RGB(0xDD, 0x86, 0x1C),
                   discEdge = RGB(0x42, 0x44, 0x4B), playGlyph = RGB(0x30, 0x27, 0x0F),
                   knob = RGB(0xFA, 0xFA, 0xFC), accent = RGB(0xF9, 0xC7, 0x4F),
                   accent2 = RGB(0xF8, 0x96, 0x1E), white = RGB(0xFF, 0xFF, 0xFF);
    struct Expect {
        // An index into kWide, such as 18 for the play button or 26 for the rail.
        size_t call;
        COLORREF fill, edge;
    };
    const Expect shapes[] = {
        {0, base, raisedEdge},        {1, discFill, discEdge},
        {4, discFill, discEdge},      {5, accent, discEdge},
        {6, accent2, discEdge},       {14, raisedFill, raisedEdge},
        {18, accent, accent2},        {26, rail, rail},
        {27, accent, accent},         {28, knob, accent2},
        {29, raisedFill, raisedEdge}, {31, rail, rail},
        {32, accent, accent},         {33, knob, accent2},
        {34, raisedFill, raisedEdge},
    };
    for (const Expect& x : shapes) {
        EXPECT_EQ(c[x.call].fill, x.fill) << "call " << x.call;
        EXPECT_EQ(c[x.call].edge, x.edge) << "call " << x.call;
    }
    // The four equaliser bars are plain fills drawn without a pen, so there is just a fill colour
    // to compare.
    for (size_t bar = 8; bar < 12; ++bar)
        EXPECT_EQ(c[bar].fill, accent2);
    const struct {
        size_t call;
        COLORREF color;
    } texts[] = {{7, accent}, {12, white}, {13, muted}, {15, white}, {19, playGlyph},
                 {24, muted}, {25, muted}, {30, white}, {35, white}, {37, white}};
    for (const auto& t : texts)
        EXPECT_EQ(c[t.call].textColor, t.color) << "call " << t.call;
}

// Font height and format flags of each text. The table leaves DT_NOPREFIX out, as the comparison
// adds it to every row: track texts may hold an ampersand, which must appear as such and not
// underline the next letter.
TEST_F(LayoutTest, TextsSizesAndFormatsAtTheDefaults) {
    const auto calls = Record(e, RECT{0, 0, 1000, 200});
    const struct {
        const char* text;
        LONG height;
        UINT format;
    } cases[] = {
        {"Now playing", -13, 32804},
        {"Follow Me", -17, 32804},
        {"Author Vivamus  /  Classic", -15, 32804},
        {"S", -13, 37},
        {"|<", -13, 37},
        {">", -15, 37},
        {">|", -13, 37},
        {"R", -13, 37},
        {"0:06", -12, 36},
        {"3:18", -12, 38},
        {"V", -13, 37},
        {"Playlist", -13, 32805},
        {"Mini", -13, 32805},
    };
    for (const auto& c : cases) {
        const LvxRecordedCall* t = Text(calls, c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->font.lfHeight, c.height) << c.text;
        EXPECT_EQ(t->format, c.format | DT_NOPREFIX) << c.text;
        EXPECT_EQ(FaceOf(t->font), "Inter") << c.text;
        EXPECT_EQ(t->font.lfWeight, 700) << c.text;
    }
    // The loop finds just the texts it looks for; equal counts make sure that no further one is
    // drawn.
    EXPECT_EQ(Only(calls, T).size(), std::size(cases));
}

// Sized for 96 dpi at any resolution: the two roundings leave at most a
// pixel between them (12 points are -16 at both), never the 1.25 of 120 dpi.
TEST_F(LayoutTest, FontHeightsStayTheNinetySixDpiOnes) {
    const auto at96 = Only(Record(e, RECT{0, 0, 1000, 200}, 96), T);
    const auto at120 = Only(Record(e, RECT{0, 0, 1000, 200}, 120), T);
    ASSERT_EQ(at96.size(), at120.size());
    for (size_t i = 0; i < at96.size(); ++i)
        EXPECT_LE(std::abs(at96[i].font.lfHeight - at120[i].font.lfHeight), 1) << Utf8(at96[i].text);
    // 12 points are 12 * 96 / 72 = 16 pixels. Scaled with the surface they would be 12 * 120 / 72
    // = 20, so -16 on both shows that the surface's resolution does not enlarge the text. Index 12
    // is the title.
    e.m_fontSize = 11; // the title at 12 points
    EXPECT_EQ(Record(e, RECT{0, 0, 1000, 200}, 96)[12].font.lfHeight, -16);
    EXPECT_EQ(Record(e, RECT{0, 0, 1000, 200}, 120)[12].font.lfHeight, -16);
}

TEST_F(LayoutTest, StackedLayoutBelowTheBreakpoint) {
    const auto calls = Record(e, RECT{0, 0, 600, 400});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].rect, (RECT{0, 0, 600, 292}));
    EXPECT_EQ(calls[1].rect, (RECT{11, 25, 73, 87})) << "art 62";
    // Transport row: 34-pixel buttons, a 50-pixel play button, 9 apart,
    // centred in the centre area (11, 103, 589, 193).
    std::vector<RECT> buttons;
    // A button is an ellipse directly followed by a text in the same rectangle. The vertical
    // limits leave out the volume button, which is built the same way but starts at 199. Writing i
    // + 1 < size avoids the unsigned wrap that size - 1 has on an empty list.
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].op == E && calls[i + 1].op == T && calls[i].rect == calls[i + 1].rect &&
            calls[i].rect.top >= 103 && calls[i].rect.bottom <= 193)
            buttons.push_back(calls[i].rect);
    // Four buttons of 34, one of 50 and four gaps of 9 make 222. Centred on 300 the row runs from
    // 189 to 411, and the smaller buttons are centred on the play button's middle at 128.
    const std::vector<RECT> row = {{189, 111, 223, 145},
                                   {232, 111, 266, 145},
                                   {275, 103, 325, 153},
                                   {334, 111, 368, 145},
                                   {377, 111, 411, 145}};
    EXPECT_EQ(buttons, row);
    EXPECT_EQ(Text(calls, "0:06")->rect, (RECT{11, 158, 51, 193})) << "progress (11, 158, 589, 193)";
    EXPECT_EQ(Text(calls, "3:18")->rect, (RECT{549, 158, 589, 193}));
    EXPECT_EQ(Text(calls, "V")->rect, (RECT{11, 199, 45, 233}));
    const auto rounds = Only(calls, RR);
    // In drawing order these are the shell, rail, played part, volume track, volume level and two
    // pills, which makes index 3 the volume track.
    ASSERT_EQ(rounds.size(), 7u);
    EXPECT_EQ(rounds[3].rect, (RECT{52, 213, 589, 220})) << "volume track";
    // The pills share the width of 578 less a gap of 6, so each gets 286.
    EXPECT_EQ(Text(calls, "Playlist")->rect, (RECT{11, 244, 297, 278}));
    EXPECT_EQ(Text(calls, "Mini")->rect, (RECT{303, 244, 589, 278}));
}

// Too little width or too little height alone is enough for the reduced picture. The shell ends 22
// above the bottom, and the button is centred in what is left: with 150 x 78 and a button of 42 it
// starts at (150 - 42) / 2 = 54 and (78 - 42) / 2 = 18.
TEST_F(LayoutTest, SmallRectanglesDrawOnlyThePlayButton) {
    const struct {
        RECT rect;
        RECT shell, button;
    } cases[] = {
        {{0, 0, 150, 100}, {0, 0, 150, 78}, {54, 18, 96, 60}},
        {{0, 0, 300, 60}, {0, 0, 300, 38}, {135, 4, 165, 34}},
    };
    for (const auto& c : cases) {
        const auto calls = Record(e, c.rect);
        ExpectShapes(calls, {{RR, c.shell}, {E, c.button}, {T, c.button}});
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(Utf8(calls[2].text), ">");
        EXPECT_EQ(calls[2].font.lfHeight, -13);
        EXPECT_EQ(calls[1].fill, RGB(0xF9, 0xC7, 0x4F));
    }
}

// Swapped corners, on one axis or both, must give the same calls as sorted ones. An offset moves
// every call by the same amount, so no coordinate may be taken from the surface's origin instead
// of the rectangle's. Without width or height nothing is drawn, not even the shell.
TEST_F(LayoutTest, InvertedOffsetAndEmptyRectangles) {
    ExpectShapes(Record(e, RECT{1000, 200, 0, 0}), kWide);
    ExpectShapes(Record(e, RECT{0, 200, 1000, 0}), kWide);
    std::vector<Shape> shifted = kWide;
    for (Shape& s : shifted)
        s.rect = RECT{s.rect.left + 30, s.rect.top - 20, s.rect.right + 30, s.rect.bottom - 20};
    ExpectShapes(Record(e, RECT{30, -20, 1030, 180}), shifted);
    EXPECT_TRUE(Record(e, RECT{10, 0, 10, 200}).empty());
    EXPECT_TRUE(Record(e, RECT{0, 5, 1000, 5}).empty());
}

TEST_F(LayoutTest, StackWidthAboveTheRectangleStacks) {
    // The setting raises the width at which the wide layout begins, so 1000 now counts as narrow.
    // It can't lower that width below 900, as the second half shows with 240.
    e.m_stackWidth = 1200;
    const auto calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(calls[0].rect, (RECT{0, 0, 1000, 178})) << "stacked: clamp(178, 188, 292), at most 178";
    e.m_stackWidth = 240;
    EXPECT_EQ(Record(e, RECT{0, 0, 899, 400})[0].rect.bottom, 292) << "never wide below 900";
}

// The texts come from the first track, split at the bars: field 1 is the title, 2 the artist, 5
// the second half of the artist line and 7 the duration. Each one falls back by itself, and an
// empty field counts like an absent one, so "a.mp3||Who|c||Pop|1|" keeps Who and Pop but takes the
// default title and duration.
TEST_F(LayoutTest, TrackTextsFallBackToTheirDefaults) {
    const struct {
        std::vector<const char16_t*> tracks;
        const char *title, *artistLine, *duration;
    } cases[] = {
        {{}, "Cryptic Psyche", "Author Tincidunt  /  Rock", "0:56"},
        {{u"a.mp3||Who|c||Pop|1|"}, "Cryptic Psyche", "Who  /  Pop", "0:56"},
        {{u"a.mp3|Only Title|Ann"}, "Only Title", "Ann  /  Rock", "0:56"},
        {{u"a.mp3|A & B|<C>|c|g|\"Q\"|9|1:02", u"x|Second|Y|c|g|G|1|9:99"}, "A & B", "<C>  /  \"Q\"", "1:02"},
    };
    for (const auto& c : cases) {
        // The extension is shared by all rows, so the tracks of the row before have to go first.
        e.m_tracks.RemoveAll();
        for (const char16_t* t : c.tracks)
            e.m_tracks.Add(t);
        const auto calls = Record(e, RECT{0, 0, 1000, 200});
        EXPECT_NE(Text(calls, c.title), nullptr) << c.title;
        EXPECT_NE(Text(calls, c.artistLine), nullptr) << c.artistLine;
        const LvxRecordedCall* d = Text(calls, c.duration);
        ASSERT_NE(d, nullptr) << c.duration;
        // The time keeps its place whatever its text, so the rail beside it doesn't move from
        // track to track.
        EXPECT_EQ(d->rect, (RECT{703, 68, 743, 115}));
    }
}

TEST_F(LayoutTest, PillsFollowThePlaylistModeAndFlags) {
    // Mode 0 takes the Playlist pill away, and Mini then fills the whole 234 pixels of the side
    // area instead of 114.
    e.m_playlistMode = 0;
    auto calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(Text(calls, "Playlist"), nullptr);
    ASSERT_NE(Text(calls, "Mini"), nullptr);
    EXPECT_EQ(Text(calls, "Mini")->rect, (RECT{755, 73, 989, 107})) << "as wide as the side area";

    e.m_playlistMode = 2;
    e.m_showMini = 0;
    e.m_showVolume = 0;
    calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(Text(calls, "V"), nullptr);
    // Without volume the pill starts at the side top: height clamp(100, 22, 34), centred on 63.
    EXPECT_EQ(Text(calls, "Playlist")->rect, (RECT{755, 46, 989, 80}));
}

// Without the progress line the row moves down to the middle of the shell. At 63 a button of 52
// spans 37 to 89 and one of 36 spans 45 to 81; the horizontal positions stay as they were.
TEST_F(LayoutTest, TransportRowCentresWithoutProgress) {
    e.m_showProgress = 0;
    const auto calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(Text(calls, ">")->rect, (RECT{523, 37, 575, 89}));
    EXPECT_EQ(Text(calls, "S")->rect, (RECT{439, 45, 475, 81}));
    EXPECT_EQ(Text(calls, "0:06"), nullptr);
    EXPECT_EQ(Only(calls, RR).size(), 5u) << "shell, volume track and level, two pills";
}

TEST_F(LayoutTest, RailStartsAtTheEdgeWithoutTheCurrentTime) {
    // A time box is 40 wide with a gap of 5 to the rail. Without the current time the rail gains
    // those 45 at the left, from 400 to 355; without the duration it gains as much at the right,
    // from 698 to 743.
    e.m_showCurrent = 0;
    auto calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(Text(calls, "0:06"), nullptr);
    // Index 1 among the round rectangles is the rail, since the shell is drawn first.
    EXPECT_EQ(Only(calls, RR)[1].rect, (RECT{355, 88, 698, 94}));
    e.m_showDuration = 0;
    calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(Only(calls, RR)[1].rect, (RECT{355, 88, 743, 94}));
}

TEST_F(LayoutTest, ButtonsAndPartsFollowTheirFlags) {
    e.m_showShuffle = e.m_showRepeat = 0;
    e.m_showArtwork = 0;
    e.m_showEqualizer = 0;
    e.m_showTitle = 0;
    const auto calls = Record(e, RECT{0, 0, 1000, 200});
    // Three buttons: 36 + 52 + 36 + 2 x 6 = 136 wide, from 549 - 68.
    EXPECT_EQ(Text(calls, "|<")->rect, (RECT{481, 19, 517, 55}));
    EXPECT_EQ(Text(calls, "S"), nullptr);
    EXPECT_TRUE(Only(calls, F).empty());
    EXPECT_EQ(Text(calls, "Follow Me"), nullptr);
    EXPECT_EQ(Text(calls, "Now playing")->rect, (RECT{11, 32, 343, 50}))
        << "the column starts at the area's left";
    // The artist line keeps its height at 74 although the title above it is off, so a hidden line
    // leaves its space open.
    EXPECT_EQ(Text(calls, "Author Vivamus  /  Classic")->rect, (RECT{11, 74, 343, 94}));
    // The disc would lie left of 355, where the centre area begins, so every ellipse that is left
    // must start there or further right.
    for (const auto& c : Only(calls, E))
        EXPECT_GE(c.rect.left, 355) << "no disc";
}

TEST_F(LayoutTest, CompactLayoutIsLowerWithSmallerArtAndButtons) {
    e.m_layout = 1;
    const auto calls = Record(e, RECT{0, 0, 1000, 200});
    EXPECT_EQ(calls[0].rect, (RECT{0, 0, 1000, 96}));
    // Inner (11, 11, 989, 85): art max(66, 40) = 66 centred on 48.
    EXPECT_EQ(calls[1].rect, (RECT{11, 15, 77, 81}));
    // The play button stays centred on 549, as in the normal layout. Four buttons of 30, one of 40
    // and four gaps of 6 make 184, so the row starts at 549 - 92 = 457.
    EXPECT_EQ(Text(calls, ">")->rect, (RECT{529, 11, 569, 51})) << "play 40";
    EXPECT_EQ(Text(calls, "S")->rect, (RECT{457, 16, 487, 46})) << "buttons 30";
}

// Adding a few points to INT_MAX or taking some from INT_MIN would overflow a signed int, so the
// size must be limited before that sum. Just the number of calls is checked here; the heights for
// such sizes are left open.
TEST_F(LayoutTest, FontSizesAtTheIntegerLimitsStillDrawTheWholeLayout) {
    // A record may hold any font size; the labels are drawn a few points around it.
    CBrixelExtension defaults;
    const size_t texts = Only(Record(defaults, RECT{0, 0, 1000, 200}), T).size();
    for (int size : {INT_MAX, INT_MIN, INT_MAX - 1, 0, -3}) {
        e.m_fontSize = size;
        const auto calls = Record(e, RECT{0, 0, 1000, 200});
        EXPECT_EQ(calls.size(), kWide.size()) << size;
        EXPECT_EQ(Only(calls, T).size(), texts) << size;
    }
}

TEST_F(LayoutTest, BorderRadiusZeroKeepsTheMinimumCorner) {
    e.m_borderRadius = 0;
    // A diameter of 2 is a radius of 1, so the corner never drops to zero. At the other end 126 is
    // the full shell height, where a radius of 63 already makes the sides half circles.
    EXPECT_EQ(Record(e, RECT{0, 0, 1000, 200})[0].corner.cx, 2);
    e.m_borderRadius = 999;
    EXPECT_EQ(Record(e, RECT{0, 0, 1000, 200})[0].corner.cx, 126) << "at most half the shell height";
}

TEST_F(LayoutTest, LeavesTheSurfaceAsItFoundItAndReleasesEverything) {
    // Both kinds of surface have to pass, as each keeps its own selection and text state.
    for (bool image : {false, true}) {
        TestDC dc(image ? LvxCreateImageDC(1000, 200) : LvxCreateRecordingDC());
        // A colour other than the default black is set, so a Draw that merely reset the colour
        // instead of restoring it would be noticed.
        dc->SetTextColor(RGB(9, 9, 9));
        dc->SetBkMode(OPAQUE);
        const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH), pen = GetCurrentObject(dc, OBJ_PEN),
                      font = GetCurrentObject(dc, OBJ_FONT);
        // Counted after the surface exists, so that its own objects are included. An equal count
        // after each Draw means that every brush, pen and font made there was deleted again, which
        // also requires that it was deselected first.
        const int live = LvxLiveGdiObjects();
        // The three sizes lead through the wide, the stacked and the play-button-only layout, each
        // with its own way out of Draw.
        for (RECT r : {RECT{0, 0, 1000, 200}, RECT{0, 0, 600, 400}, RECT{0, 0, 150, 100}}) {
            e.Draw(dc, &r);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
            EXPECT_EQ(dc->GetTextColor(), RGB(9, 9, 9));
            EXPECT_EQ(dc->GetBkMode(), OPAQUE);
            EXPECT_EQ(LvxLiveGdiObjects(), live);
        }
    }
}

// The picture itself: what lies outside the dock stays the canvas's, and the
// parts have their colours. The PNGs are left in the build folder to look at.
class PictureTest : public LayoutTest {
  protected:
    // Draws with the fixture's current settings, saves the picture and returns a copy of its
    // pixels. A failed save marks the test as failed but still lets the pixel checks run.
    LvxBitmap Render(int w, int h, const char* name) {
        TestDC dc(LvxCreateImageDC(w, h));
        RECT r{0, 0, w, h};
        e.Draw(dc, &r);
        EXPECT_TRUE(LvxWritePng(dc, std::string(LVX_BINARY_DIR) + "/" + name));
        LvxBitmap bits;
        EXPECT_TRUE(LvxGetImagePixels(dc, &bits));
        return bits;
    }
    static std::uint32_t At(const LvxBitmap& b, int x, int y) { return b.pixels[size_t(y * b.width + x)]; }
};

// The positions follow from kWide. (449, 91) is the middle of the knob at (442, 84, 456, 98), and
// (600, 91) lies on the rail beyond the played part, which ends at 449. (549, 16) is in the play
// button but above its sign, and (200, 110) is below the texts and above the shell's end at 126.
// Moving a part means choosing a new pixel here as well.
TEST_F(PictureTest, DefaultPlayerPixels) {
    const LvxBitmap b = Render(1000, 200, "preview-1000x200.png");
    EXPECT_EQ(At(b, 500, 150), 0u) << "below the shell the canvas is untouched";
    EXPECT_EQ(At(b, 0, 0), 0u) << "outside the rounded corner";
    EXPECT_EQ(At(b, 200, 110), 0xFF10131Bu) << "base colour";
    EXPECT_EQ(At(b, 500, 0), 0xFF404349u) << "shell edge";
    EXPECT_EQ(At(b, 449, 91), 0xFFFAFAFCu) << "knob";
    EXPECT_EQ(At(b, 549, 16), 0xFFF9C74Fu) << "play button";
    EXPECT_EQ(At(b, 600, 91), 0xFF343B48u) << "rail";
    EXPECT_EQ(At(b, 53, 63), 0xFFF8961Eu) << "spindle hole";
}

TEST_F(PictureTest, StackedAndCompactPictures) {
    const LvxBitmap stacked = Render(600, 400, "preview-600x400.png");
    EXPECT_EQ(At(stacked, 300, 350), 0u);
    EXPECT_EQ(At(stacked, 300, 100), 0xFF10131Bu);
    e.m_layout = 1;
    const LvxBitmap compact = Render(1000, 200, "preview-compact-1000x200.png");
    EXPECT_EQ(At(compact, 500, 100), 0u) << "the compact shell is 96 high";
    // The smallest layout is drawn to leave its picture; Render's own checks are the ones that
    // apply to it.
    Render(150, 100, "preview-150x100.png");
}

TEST_F(PictureTest, ALongTitleStaysInItsLine) {
    // The new track takes the place of the first, the one whose title is shown.
    e.m_tracks.SetAt(0, u"a|An Extraordinarily Long Title That Cannot Possibly Fit|Ann|c|g|Pop|1|2:00");
    const LvxBitmap b = Render(1000, 200, "preview-long-title.png");
    // Between the title line's right edge (343) and the centre area (355) the
    // dock stays its base colour; the text reaches close to that edge.
    for (int y = 50; y < 74; ++y) {
        for (int x = 343; x < 355; ++x) {
            ASSERT_EQ(At(b, x, y), 0xFF10131Bu) << x << "," << y;
        }
    }
    // The check above would also pass with no title at all. So this looks for the last column
    // within the line that differs from the base colour, and it must lie beyond 319: the text is
    // cut near the edge, not dropped or shortened far too early.
    int rightmost = 0;
    for (int y = 50; y < 74; ++y)
        for (int x = 107; x < 343; ++x)
            if (At(b, x, y) != 0xFF10131Bu)
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 343 - 24);
}
} // namespace
