// The colour picker and its popup: layout numbers, chosen and hot cells, the
// keyboard and mouse rules, and the order of the messages to the parent.
#include "dialogs/color_picker.h"
#include "dialogs/color_popup.h"
#include "dialogs/control_ids.h"
#include "fixture.h"
#include <tuple>

namespace {
// A dialog with one picker (on the Background button of the settings
// template) that records every picker message it receives.
class PickerHost : public CDialog {
  public:
    PickerHost() : CDialog(IDD_SETTINGS) {}
    CColorPicker picker;
    // Message, colour from wParam and control id from lParam, in order of arrival.
    std::vector<std::tuple<UINT, COLORREF, LPARAM>> log;
    // Optional hook that lets a test act as a parent reacting to a picker message.
    std::function<void(UINT, COLORREF)> onMessage;

    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_BACKGROUND_COLOR, picker); }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg >= COLORPICK_SELCHANGE && msg <= COLORPICK_SELENDCANCEL) {
            // Logged before the hook runs, so that messages the hook sets off land after the one
            // that caused them.
            log.emplace_back(msg, COLORREF(w), l);
            if (onMessage)
                onMessage(msg, COLORREF(w));
            return TRUE;
        }
        return CDialog::WindowProc(msg, w, l);
    }
    // Clicks the picker and finds the popup through the mouse capture, which it holds while open.
    // The result is null when the capture belongs to no popup, so callers assert it before use.
    CColorPopup* Open() {
        LvxClickButton(this, IDC_BACKGROUND_COLOR);
        LvxPumpEvents();
        return dynamic_cast<CColorPopup*>(CWnd::GetCapture());
    }
};

using Message = std::tuple<UINT, COLORREF, LPARAM>;
// Builds an expected log entry; lParam is the picker's control id in these messages.
Message M(UINT msg, COLORREF c) {
    return Message{msg, c, IDC_BACKGROUND_COLOR};
}

// Not a palette colour, so it has no cell of its own and ChosenIndexOf gives -2 for it.
constexpr COLORREF kInitial = RGB(0x12, 0x34, 0x56);
// The colour of palette cell 5, the cell the mouse tests hover over.
constexpr COLORREF kBrown = RGB(0xA5, 0x2A, 0x2A);

class PickerTest : public DialogTest {
  protected:
    // Runs body inside the host dialog, with the picker set to kInitial.
    void Run(std::function<void(PickerHost&)> body) {
        // The body is copied into the script. The logs expected to start with COLORPICK_DROPDOWN
        // rely on SetColor sending nothing here.
        LvxPushModalScript([&, body](CWnd*) {
            host.picker.SetColor(kInitial);
            body(host);
            // A failed ASSERT inside body returns from body alone, so this line still runs and
            // ends the modal loop.
            host.EndDialog(IDCANCEL);
        });
        host.DoModal();
    }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    PickerHost host;
};

TEST(PopupMetrics, CellSizeFollowsTheResolution) {
    struct Case {
        int dpi, edge, box, margin;
    };
    // The box scales from 18 pixels at 96 dpi with the fraction dropped: 18 * 100 / 96 = 18.75
    // gives 18, and 144 dpi gives 27. In the last case an edge of 6 instead of 2 lifts the box to
    // 19 and the margin to 6, so both results depend on the edge as well.
    const Case cases[] = {{96, 2, 18, 2}, {144, 2, 27, 3}, {100, 2, 18, 2}, {192, 2, 36, 4}, {96, 6, 19, 6}};
    for (const Case& c : cases) {
        int box = 0, margin = 0;
        CColorPopup::ComputeMetrics(c.dpi, c.edge, box, margin);
        EXPECT_EQ(box, c.box) << c.dpi << "/" << c.edge;
        EXPECT_EQ(margin, c.margin) << c.dpi << "/" << c.edge;
    }
}

TEST(PopupMetrics, ChosenCellIsTheExactColour) {
    // Cells are numbered row by row with 14 to a row: row 3, column 12 is 54.
    EXPECT_EQ(CColorPopup::ChosenIndexOf(RGB(0xFF, 0x00, 0xFF)), 3 * 14 + 12); // Magenta
    // One step away from Magenta in red and blue, yet a different cell, so a nearest-colour match
    // would not do.
    EXPECT_EQ(CColorPopup::ChosenIndexOf(RGB(0xFE, 0x00, 0xFE)), 2 * 14 + 12); // Fuchsia
    EXPECT_EQ(CColorPopup::ChosenIndexOf(RGB(0x00, 0xFF, 0xFF)), 9 * 14 + 11); // Cyan
    EXPECT_EQ(CColorPopup::ChosenIndexOf(RGB(0x4F, 0x4F, 0x4F)), 14);          // Dark Slate Gray
    // -2 is the index of the custom entry, used when no cell has the colour.
    EXPECT_EQ(CColorPopup::ChosenIndexOf(kInitial), -2);
    // A bit above the 24 colour bits is enough to prevent a match.
    EXPECT_EQ(CColorPopup::ChosenIndexOf(RGB(0xFF, 0x00, 0xFF) | 0x01000000), -2);
}

TEST_F(PickerTest, AttachedPickerTakesItsHeightFromTheArrow) {
    Run([](PickerHost& h) {
        RECT r;
        h.picker.GetClientRect(&r);
        // The arrow is 16 pixels high with an edge of 2 above and below, which makes 20.
        EXPECT_EQ(r.bottom, 16 + 2 * 2);
        EXPECT_GT(r.right, 36);
        // The arrow's 16 pixels plus the 2-pixel edge put its left side 18 from the right.
        EXPECT_EQ(h.picker.m_arrowRect.left, r.right - 18);
        EXPECT_EQ(h.picker.m_arrowRect.right, r.right - 2);
        EXPECT_EQ(h.picker.m_arrowRect.top, 2);
        EXPECT_EQ(h.picker.m_arrowRect.bottom, r.bottom - 2);
        EXPECT_EQ(h.picker.GetButtonStyle(), DWORD(BS_OWNERDRAW));
    });
}

TEST_F(PickerTest, EnterAtOnceAcceptsTheInitialColour) {
    Run([](PickerHost& h) {
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(h.picker.m_popupOpen);
        // No cell has become hot, so there is no COLORPICK_SELCHANGE, and Return accepts the
        // colour the popup opened with. The close-up is reported before the result.
        LvxKeyDown(p, VK_RETURN);
        EXPECT_FALSE(h.picker.m_popupOpen);
        EXPECT_EQ(h.picker.GetColor(), kInitial);
        const std::vector<Message> expected{M(COLORPICK_DROPDOWN, kInitial), M(COLORPICK_CLOSEUP, kInitial),
                                            M(COLORPICK_SELENDOK, kInitial)};
        EXPECT_EQ(h.log, expected);
    });
}

TEST_F(PickerTest, ArrowKeysWalkTheGridAndTheCustomEntry) {
    struct Step {
        UINT key;
        int hot;
    };
    // The cells run from 0 to 139, and the custom entry (-2) joins the two ends: Up from 0 goes to
    // -2 and Up again to 139. Left and Right ignore row ends, so Left from 14 gives 13, while Up
    // and Down move by 14, as from 0 to 14.
    std::vector<Step> steps{{VK_RIGHT, -2}, {VK_DOWN, 0},  {VK_UP, -2},  {VK_LEFT, 139}, {VK_RIGHT, -2},
                            {VK_RIGHT, 0},  {VK_LEFT, -2}, {VK_DOWN, 0}, {VK_DOWN, 14},  {VK_LEFT, 13},
                            {VK_RIGHT, 14}, {VK_UP, 0},    {VK_UP, -2},  {VK_UP, 139},   {VK_DOWN, -2}};
    Run([&](PickerHost& h) {
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        // Drops the opening message, so that after step i the log holds exactly i + 1 entries, one
        // per key.
        h.log.clear();
        for (size_t i = 0; i < steps.size(); ++i) {
            LvxKeyDown(p, steps[i].key);
            EXPECT_EQ(p->m_hotIndex, steps[i].hot) << "step " << i;
            ASSERT_EQ(h.log.size(), i + 1);
            // The custom entry is no index into kLvxColors; while it is hot, the parent is told
            // the initial colour.
            const COLORREF c = steps[i].hot >= 0 ? kLvxColors[steps[i].hot].color : kInitial;
            EXPECT_EQ(h.log.back(), M(COLORPICK_SELCHANGE, c)) << "step " << i;
        }
        // The last palette cell (139) stays the popup's colour while the custom
        // entry is hot; Escape cancels back to the initial colour.
        EXPECT_EQ(p->m_color, kLvxColors[139].color);
        LvxKeyDown(p, VK_ESCAPE);
        EXPECT_EQ(h.picker.GetColor(), kInitial);
        EXPECT_EQ(h.log.back(), M(COLORPICK_SELENDCANCEL, kInitial));
    });
}

TEST_F(PickerTest, MouseHoverAndReleaseInsideAcceptsTheCell) {
    Run([](PickerHost& h) {
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        POINT c = Centre(p->CellRect(5));
        // Aiming at the centre of an 18-pixel cell leaves room for the one-pixel move below to
        // stay inside it.
        LvxMouseMove(p, c.x, c.y);
        EXPECT_EQ(p->m_hotIndex, 5);
        // Moving within the same cell sends nothing more.
        LvxMouseMove(p, c.x + 1, c.y);
        LvxMouseUp(p, c.x, c.y);
        // A single COLORPICK_SELCHANGE, although the mouse moved twice within the cell.
        const std::vector<Message> expected{M(COLORPICK_DROPDOWN, kInitial), M(COLORPICK_SELCHANGE, kBrown),
                                            M(COLORPICK_CLOSEUP, kBrown), M(COLORPICK_SELENDOK, kBrown)};
        EXPECT_EQ(h.log, expected);
        EXPECT_EQ(h.picker.GetColor(), kBrown);
    });
}

TEST_F(PickerTest, ReleaseOutsideCancels) {
    Run([](PickerHost& h) {
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        POINT c = Centre(p->CellRect(5));
        LvxMouseMove(p, c.x, c.y);
        // Negative coordinates lie above and to the left of the popup. Brown is hot by then, so
        // the initial colour in the last message shows that the hovered one was dropped.
        LvxMouseUp(p, -40, -40);
        EXPECT_EQ(h.log.back(), M(COLORPICK_SELENDCANCEL, kInitial));
        EXPECT_EQ(std::get<0>(h.log[h.log.size() - 2]), UINT(COLORPICK_CLOSEUP));
        EXPECT_EQ(h.picker.GetColor(), kInitial);
        EXPECT_FALSE(h.picker.m_popupOpen);
    });
}

TEST_F(PickerTest, MoreColorsOpensTheColourDialog) {
    struct Case {
        std::optional<COLORREF> answer;
        UINT end;
        COLORREF color;
    };
    // An answer from the colour dialog ends the popup as accepted with that colour; an empty one
    // ends it as cancelled with the initial colour.
    const Case cases[] = {{RGB(9, 8, 7), COLORPICK_SELENDOK, RGB(9, 8, 7)},
                          {std::nullopt, COLORPICK_SELENDCANCEL, kInitial}};
    for (const Case& k : cases) {
        std::vector<std::pair<COLORREF, DWORD>> asked;
        // The hook refers to this pass's asked and k, and the next pass replaces it before opening
        // its own popup.
        LvxSetColorDialogHook([&](COLORREF initial, DWORD flags) {
            asked.emplace_back(initial, flags);
            return k.answer;
        });
        // A fresh host for each case, so that the log and the picker start clean; the fixture's
        // own host is not used here.
        PickerHost local;
        LvxPushModalScript([&](CWnd*) {
            local.picker.SetColor(kInitial);
            CColorPopup* p = local.Open();
            ASSERT_NE(p, nullptr);
            POINT cell = Centre(p->CellRect(5));
            // Hovering over Brown first makes the popup's colour differ from the initial one. The
            // later checks can then tell which of the two is reported to the parent and offered to
            // the colour dialog.
            LvxMouseMove(p, cell.x, cell.y);
            // The custom entry's hot area is tested with the margin taken off.
            const RECT& r = p->m_customRect;
            POINT custom{(r.left + r.right) / 2, r.top + p->m_margin + 2};
            LvxMouseMove(p, custom.x, custom.y);
            EXPECT_EQ(p->m_hotIndex, -2);
            EXPECT_EQ(p->m_color, kBrown);
            EXPECT_EQ(local.log.back(), M(COLORPICK_SELCHANGE, kInitial));
            LvxMouseUp(p, custom.x, custom.y);
            EXPECT_EQ(local.log.back(), M(k.end, k.color));
            EXPECT_EQ(local.picker.GetColor(), k.color);
            local.EndDialog(IDCANCEL);
        });
        local.DoModal();
        // The dialog must have been asked exactly once before the entry is read.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, kInitial);
        // The flags are tested bit by bit, so further flags do not matter.
        EXPECT_TRUE(asked[0].second & CC_FULLOPEN);
        EXPECT_TRUE(asked[0].second & CC_ANYCOLOR);
    }
}

TEST_F(PickerTest, SwitchingToAnotherApplicationCancels) {
    Run([](PickerHost& h) {
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        // The first Down reaches the custom entry and the second cell 0, so a cell is hot when the
        // application loses activation and its colour has to be given up.
        LvxKeyDown(p, VK_DOWN);
        LvxKeyDown(p, VK_DOWN);
        LvxActivateApp(p, true); // activation is ignored
        EXPECT_TRUE(h.picker.m_popupOpen);
        LvxActivateApp(p, false);
        EXPECT_FALSE(h.picker.m_popupOpen);
        EXPECT_EQ(h.log.back(), M(COLORPICK_SELENDCANCEL, kInitial));
        // The capture must be gone too, or mouse input would still be directed at the closed
        // popup.
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    });
}

TEST_F(PickerTest, ParentChangingTheColourGetsTheAcceptedOneAgain) {
    Run([](PickerHost& h) {
        // Plays a parent that sets another colour while it is being told of the accepted one. The
        // picker must then report the accepted colour once more with COLORPICK_SELCHANGE.
        h.onMessage = [&h](UINT msg, COLORREF) {
            if (msg == COLORPICK_SELENDOK)
                h.picker.SetColor(RGB(0, 0, 1));
        };
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        LvxKeyDown(p, VK_DOWN);
        LvxKeyDown(p, VK_DOWN); // Black
        LvxKeyDown(p, VK_SPACE);
        // Colour 0 is the Black of cell 0. The opening message and the two from the Down keys come
        // earlier and are not compared.
        const std::vector<Message> tail{M(COLORPICK_CLOSEUP, 0), M(COLORPICK_SELENDOK, 0),
                                        M(COLORPICK_SELCHANGE, 0)};
        ASSERT_GE(h.log.size(), 3u);
        EXPECT_EQ(std::vector<Message>(h.log.end() - 3, h.log.end()), tail);
    });
}

TEST_F(PickerTest, LayoutChosenCellAndTooltips) {
    Run([](PickerHost& h) {
        h.picker.SetColor(RGB(0xFF, 0x00, 0xFF));
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_chosenIndex, 54);
        // -1 means that nothing is hot yet, as distinct from -2 for the custom entry.
        EXPECT_EQ(p->m_hotIndex, -1);
        EXPECT_EQ(p->m_boxSize, 18);
        EXPECT_EQ(p->m_margin, 2);
        // 14 columns of 18 pixels plus a margin of 2 on both sides: 252 + 4 = 256.
        EXPECT_EQ(p->m_windowRect.right - p->m_windowRect.left, 256);
        // 10 rows of 18 pixels plus two margins: 180 + 4 = 184.
        EXPECT_EQ(p->m_customRect.top, 184);
        EXPECT_EQ(p->m_customRect.left, 2);
        EXPECT_EQ(p->m_customRect.right, 254);
        // The entry's own height is read from the layout instead of being fixed. Its rectangle
        // ends at 184 + entry + 2, and the window adds two more margins below that.
        const int entry = p->m_customRect.bottom - p->m_customRect.top - p->m_margin;
        EXPECT_EQ(p->m_windowRect.bottom - p->m_windowRect.top, 184 + 3 * 2 + entry);
        RECT pr;
        h.picker.GetWindowRect(&pr);
        // With room on the screen, the popup hangs directly below the picker, aligned with its
        // left side.
        EXPECT_EQ(p->m_windowRect.left, pr.left);
        EXPECT_EQ(p->m_windowRect.top, pr.bottom);
        RECT cell = p->CellRect(139);
        // Cell 139 is row 9, column 13, shifted by the margin: left 236, top 164.
        EXPECT_EQ(cell.left, 13 * 18 + 2);
        EXPECT_EQ(cell.top, 9 * 18 + 2);
        // One tool for each of the 14 * 10 cells and none for the custom entry.
        ASSERT_EQ(p->m_toolTip.GetToolCount(), 140);
        EXPECT_EQ(p->m_toolTip.GetToolText(54).ToUtf8(), "Magenta");
        EXPECT_EQ(p->m_toolTip.GetToolText(40).ToUtf8(), "Fuchsia");
        EXPECT_EQ(p->m_toolTip.GetToolRect(54).left, p->CellRect(54).left);
        LvxKeyDown(p, VK_ESCAPE);
    });
}

TEST_F(PickerTest, PopupStaysOnTheScreen) {
    Run([](PickerHost& h) {
        // The move below puts the picker's left side 60 pixels from the right edge of the screen
        // and its bottom 4 pixels above the lower edge. A popup 256 pixels wide then fits neither
        // to the right nor underneath.
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        RECT dr, pr;
        h.GetWindowRect(&dr);
        h.picker.GetWindowRect(&pr);
        // Put the picker at the bottom right corner of the screen.
        h.MoveWindow(sw - (pr.left - dr.left) - 60, sh - (pr.bottom - dr.top) - 4, dr.right - dr.left,
                     dr.bottom - dr.top);
        LvxPumpEvents();
        // The rectangle read before the move is out of date, and the expected position depends on
        // the new one.
        h.picker.GetWindowRect(&pr);
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        // The popup slides left until it touches the screen edge, and flips above the picker so
        // that its bottom meets the picker's top.
        EXPECT_EQ(p->m_windowRect.right, sw);
        EXPECT_EQ(p->m_windowRect.bottom, pr.top);
        LvxKeyDown(p, VK_ESCAPE);
    });
}
} // namespace

// Drawing, checked pixel by pixel on an image surface.
#include "platform/gdi/surfaces.h"

namespace {
COLORREF PixelAt(const LvxBitmap& b, int x, int y) {
    // Pixels are stored row by row with red in bits 16 to 23, while a COLORREF keeps red in the
    // lowest byte: 0x123456 becomes 0x563412. The at() call throws when the position lies beyond
    // the last pixel.
    const std::uint32_t p = b.pixels.at(size_t(y) * size_t(b.width) + size_t(x));
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST_F(PickerTest, PickerDrawsFrameSwatchAndArrow) {
    Run([](PickerHost& h) {
        RECT client;
        h.picker.GetClientRect(&client);
        struct Case {
            UINT state;
            COLORREF swatch;
        };
        // A disabled picker hides its colour and fills the swatch with the button face.
        const Case cases[] = {{0, kInitial}, {ODS_DISABLED, GetSysColor(COLOR_BTNFACE)}};
        for (const Case& c : cases) {
            HDC dc = LvxCreateImageDC(client.right, client.bottom);
            ASSERT_NE(dc, nullptr);
            // The structure is filled in by hand, so that the picker draws on the image surface in
            // place of the screen.
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_BUTTON;
            dis.itemState = c.state;
            dis.hDC = dc;
            dis.rcItem = client;
            static_cast<CButton&>(h.picker).DrawItem(&dis);
            LvxBitmap b;
            ASSERT_TRUE(LvxGetImagePixels(dc, &b));
            EXPECT_EQ(PixelAt(b, 0, 0), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(PixelAt(b, client.right - 1, client.bottom - 1), GetSysColor(COLOR_BTNSHADOW));
            // The swatch: 3 pixels in, stopping before the arrow, one pixel lower at the bottom.
            const int swatchRight = client.right - 3 - 16;
            EXPECT_EQ(PixelAt(b, 3, 3), c.swatch);
            EXPECT_EQ(PixelAt(b, swatchRight - 1, client.bottom - 3), c.swatch);
            EXPECT_NE(PixelAt(b, swatchRight + 1, 10), c.swatch == kInitial ? kInitial : RGB(1, 2, 3));
            // The arrow's triangle is black in the middle of the arrow box.
            const RECT& a = h.picker.m_arrowRect;
            // The arrow is black when enabled and drawn in the shadow colour when disabled.
            const COLORREF ink = c.state & ODS_DISABLED ? GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0);
            bool found = false;
            // Scans the middle column of the arrow box downwards, so the triangle's exact row is
            // not fixed by the test.
            for (int y = a.top; y < a.bottom && !found; ++y)
                found = PixelAt(b, (a.left + a.right) / 2, y) == ink;
            EXPECT_TRUE(found);
            LvxDeleteDC(dc);
        }
    });
}

TEST_F(PickerTest, PopupPaintsChosenAndHotCellsHighlighted) {
    Run([](PickerHost& h) {
        h.picker.SetColor(RGB(0xFF, 0x00, 0xFF));
        CColorPopup* p = h.Open();
        ASSERT_NE(p, nullptr);
        // The walk starts from no hot cell even though cell 54 is chosen: the first Down gives the
        // custom entry, the second cell 0.
        LvxKeyDown(p, VK_DOWN);
        LvxKeyDown(p, VK_DOWN); // cell 0 hot
        RECT client;
        p->GetClientRect(&client);
        HDC dc = LvxCreateImageDC(client.right, client.bottom);
        ASSERT_NE(dc, nullptr);
        // The image's device context travels in wParam, so the popup paints there and the pixels
        // can be read back.
        static_cast<CWnd*>(p)->WindowProc(WM_PAINT, WPARAM(dc), 0);
        LvxBitmap b;
        ASSERT_TRUE(LvxGetImagePixels(dc, &b));
        const COLORREF back = RGB(0xFC, 0xF1, 0xC2), line = RGB(0xF2, 0x95, 0x36);
        // The chosen and the hot cell must look alike. Going inwards from the corner come the
        // highlight's outline, its fill, the swatch's frame at 3 pixels and the colour itself at
        // 9, the middle of the 18-pixel box.
        for (int cell : {54, 0}) {
            RECT r = p->CellRect(cell);
            EXPECT_EQ(PixelAt(b, r.left, r.top), line) << cell;
            EXPECT_EQ(PixelAt(b, r.left + 1, r.top + 1), back) << cell;
            EXPECT_EQ(PixelAt(b, r.left + 3, r.top + 3), GetSysColor(COLOR_BTNSHADOW)) << cell;
            EXPECT_EQ(PixelAt(b, r.left + 9, r.top + 9), kLvxColors[cell].color) << cell;
        }
        // Cell 1 is neither chosen nor hot, so its corner shows the plain window background.
        RECT plain = p->CellRect(1);
        EXPECT_EQ(PixelAt(b, plain.left, plain.top), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(PixelAt(b, plain.left + 9, plain.top + 9), kLvxColors[1].color);
        // The etched separator above "More Colors...", and the outline.
        const RECT& c = p->m_customRect;
        const int mid = (c.left + c.right) / 2;
        EXPECT_EQ(PixelAt(b, mid, c.top), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(PixelAt(b, mid, c.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(PixelAt(b, mid, c.top + 2 * p->m_margin + 1), GetSysColor(COLOR_WINDOW)); // not highlighted
        EXPECT_EQ(PixelAt(b, 0, 0), GetSysColor(COLOR_BTNSHADOW));
        LvxDeleteDC(dc);
        LvxKeyDown(p, VK_ESCAPE);
    });
}
} // namespace
