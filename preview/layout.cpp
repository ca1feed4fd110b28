// The design-time picture of the player: from the rectangle and the settings
// it decides which shapes go where, in which order and colour. Every call
// computes the whole picture anew and changes nothing in the object.
#include "extension/BrixelExtension.h"
#include "preview/primitives.h"
#include <algorithm>
#include <climits>

namespace {
// Divisions below truncate toward zero, as C++ does; the layout relies on it
// (half of an odd or negative size).
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}
// There is no check against going past the middle: a width of 10 shrunk by 6 becomes -2. Callers
// must keep by below half the size.
RECT Shrunk(const RECT& r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0x00, 0x00, 0x00);
constexpr COLORREF kNearBlack = RGB(0x0A, 0x0C, 0x12);
constexpr COLORREF kKnobWhite = RGB(0xFA, 0xFA, 0xFC);
constexpr int kBold = 700;

struct Palette {
    COLORREF base, raisedFill, raisedEdge, muted, rail, discFill, discEdge, playGlyph;
};

Palette PaletteOf(const CBrixelExtension& e) {
    Palette p;
    // base must be set first, because raisedFill, raisedEdge, muted, rail and discEdge are all
    // mixed with it.
    p.base = BlendColor(e.m_panelColor, e.m_backgroundColor, 220);
    p.raisedFill = BlendColor(p.base, kWhite, 233);
    p.raisedEdge = BlendColor(p.base, kWhite, 203);
    p.muted = BlendColor(e.m_mutedColor, p.base, 205);
    p.rail = BlendColor(e.m_railColor, p.base, 220);
    p.discFill = BlendColor(kNearBlack, e.m_accent2Color, 28);
    p.discEdge = BlendColor(kWhite, p.base, 54);
    p.playGlyph = BlendColor(kBlack, e.m_accentColor, 205);
    return p;
}

struct Texts {
    CString title, artist, genre, duration;
};

// Only the first track is pictured. Each field falls back by itself, so a track with just a title
// still gets a sample artist, genre and duration, and an empty list gets all four.
Texts TextsOf(const CBrixelExtension& e) {
    Texts t;
    if (e.m_tracks.GetSize() > 0) {
        const CString& first = e.m_tracks.GetAt(0);
        t.title = LvxTrackField(first, kTrackTitle);
        t.artist = LvxTrackField(first, kTrackArtist);
        t.genre = LvxTrackField(first, kTrackGenre);
        t.duration = LvxTrackField(first, kTrackDuration);
    }
    if (t.title.IsEmpty())
        t.title = u"Cryptic Psyche";
    if (t.artist.IsEmpty())
        t.artist = u"Author Tincidunt";
    if (t.genre.IsEmpty())
        t.genre = u"Rock";
    if (t.duration.IsEmpty())
        t.duration = u"0:56";
    return t;
}

// Holds what the parts share during one picture. The colours and font size are fixed on
// construction; Paint sets wide, compact and gap before it calls the parts that read them.
class Painter {
  public:
    // The labels draw at a few points around the font size; a stored size at the
    // ends of the integer range must not overflow there.
    Painter(const CBrixelExtension& e, CDC* dc)
        : e(e), dc(dc), pal(PaletteOf(e)), fs(std::clamp(e.m_fontSize, INT_MIN + 8, INT_MAX - 8)) {}

    void Paint(RECT rc);

  private:
    // A text of size p min q: drawn at max(p, q) points.
    void Label(const CString& text, const RECT& r, int size, int minimum, COLORREF color, UINT format) {
        DrawTextLabel(dc, text, r, e.m_fontName, std::max(size, minimum), kBold, color, format);
    }
    void Button(const RECT& r, const char16_t* glyph, int size, bool play) {
        if (play)
            DrawGlyphButton(dc, r, glyph, e.m_fontName, size, e.m_accentColor, e.m_accent2Color,
                            pal.playGlyph);
        else
            DrawGlyphButton(dc, r, glyph, e.m_fontName, size, pal.raisedFill, pal.raisedEdge, e.m_textColor);
    }

    void Fallback(const RECT& shell, int shellHeight, int w);
    int Disc(const RECT& art);
    void TextColumn(const RECT& nowPlaying, int columnStart, const Texts& texts);
    void Transport(const RECT& centre, int& rowTop, int& playSize);
    void Progress(const RECT& centre, int rowTop, int playSize, const CString& duration);
    int Volume(const RECT& side);
    void Pills(const RECT& side, int pillTop);

    const CBrixelExtension& e;
    CDC* dc;
    Palette pal;
    int fs;
    bool wide = false;
    bool compact = false;
    int gap = 0;
};

void Painter::Paint(RECT rc) {
    // rc is a copy, so an inverted rectangle can be turned upright here. One with no width or
    // height draws nothing.
    if (rc.left > rc.right)
        std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom)
        std::swap(rc.top, rc.bottom);
    const int w = Width(rc), h = Height(rc);
    if (w <= 0 || h <= 0)
        return;

    // 900 pixels is the least width for three columns. A larger m_stackWidth raises the limit,
    // while one of 600 has no effect.
    wide = w >= std::max(e.m_stackWidth, 900);
    compact = e.m_layout == 1;

    // A stored padding of 24 gives 8 pixels; values under 15 all give 4.
    const int pad = Clamp(e.m_padding / 3, 4, 14);
    const int avail = h - 2 * pad;
    int shellHeight = wide ? (compact ? 96 : 126) : Clamp(avail, 188, 292);
    // The limits above may ask for more than there is. In a stacked picture 100 high with pad 8,
    // avail is 84, the clamp gives 188 and this line brings it back to 84. The inner max keeps the
    // height at 1 or more when the padding uses up everything.
    shellHeight = std::min(shellHeight, std::max(avail, 1));
    const RECT shell{rc.left, rc.top, rc.right, rc.top + shellHeight};
    // A radius above half the height would make the corners overlap.
    const int radius = std::min(shellHeight / 2, std::max(e.m_borderRadius / 3, 0));
    DrawRoundPanel(dc, shell, pal.base, pal.raisedEdge, radius);

    // Too small for the parts, so a single play button stands for the player.
    if (w < 160 || shellHeight < 58) {
        Fallback(shell, shellHeight, w);
        return;
    }

    const Texts texts = TextsOf(e);

    gap = Clamp(w / 80, 6, 16);
    // At least 160 by 58 pixels remain after the check above and the inset is 8 to 14, so inner is
    // never smaller than 132 by 30.
    const RECT inner = Shrunk(shell, std::max(pad, 8));
    RECT nowPlaying, centre, side;
    if (wide) {
        const int iw = Width(inner);
        // With w = 1000 and pad 8, iw is 984: the left column gets 334, the right one 236, and the
        // centre keeps 390 after two gaps of 12.
        const int leftWidth = Clamp(iw * 34 / 100, 180, 360);
        const int rightWidth = Clamp(iw * 24 / 100, 150, 250);
        nowPlaying = RECT{inner.left, inner.top, inner.left + leftWidth, inner.bottom};
        centre = RECT{inner.left + leftWidth + gap, inner.top, inner.right - rightWidth - gap, inner.bottom};
        side = RECT{inner.right - rightWidth, inner.top, inner.right, inner.bottom};
    } else {
        // Three rows with 2 pixels between them. An inner height of 172 gives rows of 57 and 57,
        // and the side area takes the remaining 54.
        const int row = std::max(Height(inner) / 3, 52);
        nowPlaying = RECT{inner.left, inner.top, inner.right, std::min(inner.top + row, inner.bottom)};
        centre = RECT{inner.left, nowPlaying.bottom + 2, inner.right,
                      std::min(nowPlaying.bottom + 2 + row, inner.bottom)};
        side = RECT{inner.left, centre.bottom + 2, inner.right, inner.bottom};
    }

    int preferred = CBrixelExtension::NormalizeCoverSize(e.m_coverSize);
    if (compact)
        preferred = LvxCompactArtSize(preferred);
    // Stacked, the stored cover size no longer counts: the row height decides, up to 62. A row of
    // 57 gives 53.
    if (!wide)
        preferred = std::min(Height(nowPlaying) - 4, 62);
    int art = std::min({preferred, Height(nowPlaying), Width(nowPlaying) / 3});
    // This floor comes last and so wins over the row height and the one-third width limit.
    if (art < 34)
        art = 34;
    const int artY = (nowPlaying.top + nowPlaying.bottom) / 2;
    // Halves truncate, so an odd size loses a pixel in height: 53 gives a box 53 wide and 52 high.
    const RECT artRect{nowPlaying.left, artY - art / 2, nowPlaying.left + art, artY + art / 2};

    // Disc draws and also returns its right edge, where the text begins after a gap. Without
    // artwork the text takes the full width.
    const int columnStart = e.m_showArtwork ? Disc(artRect) + gap : nowPlaying.left;
    TextColumn(nowPlaying, columnStart, texts);

    int rowTop = 0, playSize = 0;
    // Must run before Progress, which places itself below the row using the rowTop and playSize
    // filled in here.
    Transport(centre, rowTop, playSize);
    if (e.m_showProgress)
        Progress(centre, rowTop, playSize, texts.duration);

    // Without the volume part the pills get the whole side area.
    const int pillTop = e.m_showVolume ? Volume(side) : side.top;
    Pills(side, pillTop);
}

void Painter::Fallback(const RECT& shell, int shellHeight, int w) {
    // The button stays between 18 and 42 pixels: a 300 by 50 shell gives 42, and one only 20 high
    // gives 18.
    const int d = Clamp(std::min(w, shellHeight) - 8, 18, 42);
    const int x = (shell.left + shell.right) / 2, y = (shell.top + shell.bottom) / 2;
    const RECT button{x - d / 2, y - d / 2, x + d / 2, y + d / 2};
    Button(button, u">", std::max(fs - 2, 6), true);
}

// The vinyl: disc and three grooves, the label, the spindle hole. Returns the
// disc's right edge.
int Painter::Disc(const RECT& art) {
    const int size = Width(art);
    DrawOutlinedEllipse(dc, art, pal.discFill, pal.discEdge);
    // Insets are tenths of the size, so a 62-pixel disc has grooves at 6, 12 and 18. Every ellipse
    // is filled, so they must be drawn from the outside in.
    for (int k = 1; k <= 3; ++k)
        DrawOutlinedEllipse(dc, Shrunk(art, k * size / 10), pal.discFill, pal.discEdge);
    // The label is 69 percent of the disc, rounded to nearest: 62 gives 43. Small discs keep at
    // least 26.
    const int d = std::max((size * 69 + 50) / 100, 26);
    const int h = d / 2;
    const int cx = (art.left + art.right) / 2, cy = (art.top + art.bottom) / 2;
    const RECT label{cx - h, cy - h, cx + h, cy + h};
    DrawOutlinedEllipse(dc, label, e.m_accentColor, pal.discEdge);
    const int s = 2 * h;
    // The inset leaves a third of the label for the hole: with s = 42 it is 14 on each side, so
    // the hole is 14 across.
    DrawOutlinedEllipse(dc, Shrunk(label, (s - s / 3) / 2), e.m_accent2Color, pal.discEdge);
    return art.right;
}

void Painter::TextColumn(const RECT& nowPlaying, int columnStart, const Texts& texts) {
    RECT column{columnStart, nowPlaying.top, nowPlaying.right, nowPlaying.bottom};
    // The three lines need 18 + 24 + 20 = 62 pixels. A taller column is trimmed equally at both
    // ends to centre them; 98 loses 18 at each.
    if (Height(column) > 62) {
        const int by = (Height(column) - 62) / 2;
        column.top += by;
        column.bottom -= by;
    }
    const RECT eyebrow{column.left, column.top, column.right, std::min(column.bottom, column.top + 18)};
    Label(e.m_labelReady, eyebrow, fs - 2, 7, e.m_accentColor, kFormatLeftEllipsis);

    // The bars are painted over the right end of the eyebrow line, so a narrow line goes without
    // them.
    if (e.m_showEqualizer && Width(eyebrow) > 90) {
        const int ey = (eyebrow.top + eyebrow.bottom) / 2;
        for (int i = 0; i < 4; ++i) {
            const int x = eyebrow.right - 25 + 6 * i;
            // A fixed pattern that looks uneven: half is 2, 6, 3 and 6 for the four bars, so they
            // are 4, 12, 6 and 12 pixels high.
            const int half = ((7 * i) % 13 + 5) / 2;
            DrawBar(dc, RECT{x, ey - half, x + 3, ey + half}, e.m_accent2Color);
        }
    }

    // The line is reserved even when the title is hidden, so the artist keeps its place.
    const RECT titleLine{column.left, eyebrow.bottom, column.right,
                         std::min(column.bottom, eyebrow.bottom + 24)};
    if (e.m_showTitle)
        Label(texts.title, titleLine, fs + 1, 9, e.m_textColor, kFormatLeftEllipsis);

    const RECT artistLine{column.left, titleLine.bottom, column.right, column.bottom};
    if (e.m_showArtist)
        Label(texts.artist + u"  /  " + texts.genre, artistLine, fs - 1, 7, pal.muted, kFormatLeftEllipsis);
}

void Painter::Transport(const RECT& centre, int& rowTop, int& playSize) {
    const int button = wide ? (compact ? 30 : 36) : Clamp(Height(centre) / 2 - 4, 26, 34);
    // The play button is larger than the others, but leaves 24 pixels of the row's height free
    // when it can, and never drops below the others. A stacked row of 57 has buttons of 26 and a
    // play button of 33.
    playSize = std::min(button + (compact ? 10 : 16), std::max(Height(centre) - 24, button));
    const int spacing = Clamp(Width(centre) / 60, 4, 9);

    struct Slot {
        int shown;
        const char16_t* glyph;
        bool play;
    };
    const Slot slots[] = {
        {e.m_showShuffle, u"S", false}, {e.m_showPrevious, u"|<", false}, {e.m_showPlay, u">", true},
        {e.m_showNext, u">|", false},   {e.m_showRepeat, u"R", false},
    };
    int count = 0, rowWidth = 0;
    // The first pass only measures, because the row cannot be centred before its width is known.
    // Five buttons of 36, with play at 52 and spacing 6, make 196 + 24 = 220.
    for (const Slot& s : slots) {
        if (!s.shown)
            continue;
        rowWidth += s.play ? playSize : button;
        ++count;
    }
    // With no button shown the gap term would be negative, so it is skipped.
    if (count > 1)
        rowWidth += (count - 1) * spacing;

    // The row moves to the top to make room for the progress line, and is centred otherwise. It is
    // set even when no button is shown, since Progress reads it.
    rowTop = e.m_showProgress ? centre.top : (centre.top + centre.bottom) / 2 - playSize / 2;
    int x = (centre.left + centre.right) / 2 - rowWidth / 2;
    for (const Slot& s : slots) {
        if (!s.shown)
            continue;
        const int size = s.play ? playSize : button;
        // Smaller buttons are centred on the play button's height: 36 beside 52 starts 8 pixels
        // lower.
        const int top = rowTop + (playSize - size) / 2;
        const RECT square{x, top, x + size, top + size};
        Button(square, s.glyph, s.play ? std::max(fs - 1, 7) : std::max(fs - 2, 7), s.play);
        x = square.right + spacing;
    }
}

void Painter::Progress(const RECT& centre, int rowTop, int playSize, const CString& duration) {
    // Starts 5 pixels below the buttons, but moves up over them if fewer than 14 pixels would be
    // left.
    const RECT area{centre.left, std::min(rowTop + playSize + 5, centre.bottom - 14), centre.right,
                    centre.bottom};
    const int timeWidth = Clamp(Width(area) / 8, 24, 40);
    if (e.m_showCurrent)
        Label(u"0:06", RECT{area.left, area.top, area.left + timeWidth, area.bottom}, fs - 3, 6, pal.muted,
              kFormatLeft);
    if (e.m_showDuration)
        Label(duration, RECT{area.right - timeWidth, area.top, area.right, area.bottom}, fs - 3, 6, pal.muted,
              kFormatRight);

    // Each time shown takes its width plus 5 pixels from the rail. With a width of 390 and both
    // times at 40, the rail is 300 long.
    const int railLeft = area.left + (e.m_showCurrent ? timeWidth + 5 : 0);
    const int railRight = area.right - (e.m_showDuration ? timeWidth + 5 : 0);
    const int t = Clamp(e.m_railThickness / 3, 4, 8);
    const int y = (area.top + area.bottom) / 2;
    // The extra pixel of an odd thickness goes below the middle: 5 is split into 2 above and 3
    // below.
    const RECT rail{railLeft, y - t / 2, railRight, y + (t + 1) / 2};
    DrawRoundPanel(dc, rail, pal.rail, pal.rail, t / 2);
    // A fixed sample position: a sixth of the rail and at least 8 pixels, so 50 of 300.
    const RECT played{rail.left, rail.top, rail.left + std::max(Width(rail) / 6, 8), rail.bottom};
    DrawRoundPanel(dc, played, e.m_accentColor, e.m_accentColor, t / 2);

    const int k = Clamp(e.m_knobSize, 10, 16);
    const int cy = (rail.top + rail.bottom) / 2;
    // Centred on the end of the played part and drawn last, so that it covers both bars.
    DrawOutlinedEllipse(dc, RECT{played.right - k / 2, cy - k / 2, played.right + k / 2, cy + k / 2},
                        kKnobWhite, e.m_accent2Color);
}

// The mute button and the volume line in the upper half of the side area.
// Returns where the pills start.
int Painter::Volume(const RECT& side) {
    // Both forms give the midpoint. They can differ by a pixel for negative coordinates, where
    // truncation goes the other way: top -3 and bottom 0 give -2 and -1.
    const int middle = wide ? side.top + Height(side) / 2 : (side.top + side.bottom) / 2;
    const int upper = middle - side.top;
    const int b = Clamp(upper - 6, 26, 34);
    const int y = (side.top + middle) / 2;
    const RECT button{side.left, y - b / 2, side.left + b, y + b / 2};
    Button(button, u"V", std::max(fs - 2, 7), false);

    // Leaves a track 6 or 7 pixels high around the middle of the upper half: with upper = 55, by
    // is 24 and 7 remain.
    const int by = std::max(upper / 2 - 3, 1);
    const RECT track{button.right + gap, side.top + by, side.right, middle - by};
    DrawOutlinedRoundRect(dc, track, 6, 6, pal.rail, pal.rail);
    // The level is a fixed sample of three quarters.
    const RECT level{track.left, track.top, track.left + Width(track) * 3 / 4, track.bottom};
    DrawOutlinedRoundRect(dc, level, 6, 6, e.m_accentColor, e.m_accentColor);
    const int cy = (track.top + track.bottom) / 2;
    DrawOutlinedEllipse(dc, RECT{level.right - 6, cy - 6, level.right + 6, cy + 6}, kKnobWhite,
                        e.m_accent2Color);
    return middle + 3;
}

void Painter::Pills(const RECT& side, int pillTop) {
    const bool drawer = LvxShowsDrawer(e);
    const bool mini = e.m_showMini;
    const int n = int(drawer) + int(mini);
    // Testing n for zero here also protects the division by n below.
    if (n == 0 || side.bottom - pillTop <= 16)
        return;
    // Shares the width after the 6-pixel gaps: 236 with two pills gives 115 each, as 115 + 6 + 115
    // = 236. One pill takes it all.
    const int width = std::max((Width(side) - 6 * n + 6) / n, 36);
    const int height = Clamp(side.bottom - pillTop - 4, 22, 34);
    const int y = (pillTop + side.bottom) / 2;
    int x = side.left;
    // Each call moves x past the pill it drew, so the order of the calls is the order on screen.
    auto pill = [&](const CString& text) {
        const RECT r{x, y - height / 2, x + width, y + height / 2};
        DrawRoundPanel(dc, r, pal.raisedFill, pal.raisedEdge, height / 2);
        Label(text, r, fs - 2, 7, e.m_textColor, kFormatCentreEllipsis);
        x = r.right + 6;
    };
    if (drawer)
        pill(e.m_labelPlaylist);
    if (mini)
        pill(e.m_labelMini);
}
} // namespace

void CBrixelExtension::Draw(HDC hdc, const RECT* rect) {
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc || !rect)
        return;
    // Paint takes the rectangle by value, so the caller's copy stays as it was even when its edges
    // are swapped.
    Painter(*this, dc).Paint(*rect);
}
