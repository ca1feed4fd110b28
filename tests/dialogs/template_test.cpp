// The dialog templates carried by the module, and the parser of their text form.
#include "dialogs/control_ids.h"
#include "platform/ui/dialog.h"
#include <cstring>
#include <gtest/gtest.h>

// Loads dialog templates by id and compares captions, sizes, fonts and chosen controls with fixed
// tables, then hands text straight to LvxParseDialogTemplate to see what it accepts and refuses.
// The item order in a template carries meaning of its own: one test derives both the tab sequence
// and the edit belonging to each spin button from it, so moving an item can break a dialog
// although no item has changed.
HINSTANCE LvxModuleHandle();

namespace {
// Returns the first item with the id, or null. The pointer leads into t.items, so it is good only
// while the template lives and its items are not changed.
const LvxDialogItem* Find(const LvxDialogTemplate& t, int id) {
    for (const LvxDialogItem& it : t.items)
        if (it.id == id)
            return &it;
    return nullptr;
}

TEST(Templates, CarryTheirControls) {
    (void)LvxModuleHandle(); // links the module's resource registration
    struct Case {
        UINT dialog;
        const char* caption;
        int cx, cy;
        int id;
        const char* kind;
        int x, y, w, h;
        const char* text;
    };
    // Each row repeats the dialog's caption and size and picks one control. The text is compared
    // as stored, with the & that marks the access key still in it.
    const Case cases[] = {
        {IDD_TRACKS, "Tracks", 350, 326, IDC_TRACKS_LIST, "LISTVIEW", 6, 6, 278, 314, ""},
        {IDD_TRACKS, "Tracks", 350, 326, IDC_TRACKS_REMOVE_ALL, "PUSHBUTTON", 293, 60, 50, 14, "Re&move All"},
        {IDD_SETTINGS, "Settings", 350, 326, IDC_FONT_NAME, "COMBOBOX", 79, 16, 80, 99, ""},
        {IDD_SETTINGS, "Settings", 350, 326, IDC_STACK_WIDTH_SPIN, "UPDOWN", 113, 301, 11, 14, ""},
        {IDD_SETTINGS, "Settings", 350, 326, IDC_SHOW_SHUFFLE, "CHECKBOX", 228, 271, 58, 10, "Randomize"},
        {IDD_SETTINGS, "Settings", 350, 326, IDC_BACKGROUND_COLOR, "PUSHBUTTON", 79, 68, 80, 12,
         "Background"},
        {IDD_TRACK_EDITOR, "Lumivox", 360, 160, IDC_TRACK_GLOW, "EDITTEXT", 66, 95, 105, 12, ""},
        {IDD_TRACK_EDITOR, "Lumivox", 360, 160, IDOK, "DEFPUSHBUTTON", 249, 140, 50, 14, "OK"},
    };
    for (const Case& c : cases) {
        LvxDialogTemplate t;
        // ASSERT ends the test here, since the checks below would only read an empty template.
        ASSERT_TRUE(LvxLoadDialogTemplate(c.dialog, t)) << c.dialog;
        EXPECT_EQ(t.caption.ToUtf8(), c.caption);
        EXPECT_EQ(t.cx, c.cx);
        EXPECT_EQ(t.cy, c.cy);
        EXPECT_EQ(t.fontName.ToUtf8(), "MS Sans Serif");
        EXPECT_EQ(t.fontSize, 8);
        const LvxDialogItem* it = Find(t, c.id);
        ASSERT_NE(it, nullptr) << c.id;
        EXPECT_EQ(it->kind.ToUtf8(), c.kind) << c.id;
        EXPECT_EQ(it->x, c.x);
        EXPECT_EQ(it->y, c.y);
        EXPECT_EQ(it->cx, c.w);
        EXPECT_EQ(it->cy, c.h);
        EXPECT_EQ(it->text.ToUtf8(), c.text);
    }
}

TEST(Templates, SettingsTabOrderAndSpinBuddies) {
    LvxDialogTemplate t;
    ASSERT_TRUE(LvxLoadDialogTemplate(IDD_SETTINGS, t));
    std::vector<int> order, spinsAfter;
    // Id of the item just before the current one. An automatic buddy is the control created before
    // the spin, so this is the edit each UPDOWN attaches to.
    int previous = 0;
    for (const LvxDialogItem& it : t.items) {
        if (it.Has(u"TABSTOP"))
            order.push_back(it.id);
        if (it.kind == u"UPDOWN") {
            EXPECT_TRUE(it.Has(u"AUTOBUDDY") && it.Has(u"ALIGNRIGHT") && it.Has(u"ARROWKEYS"));
            // The Tab key should stop at the edit and pass over its arrows.
            EXPECT_FALSE(it.Has(u"TABSTOP"));
            spinsAfter.push_back(previous);
        }
        // Updated after the UPDOWN check; done earlier, a spin would be recorded as its own buddy.
        previous = it.id;
    }
    std::vector<int> expected{IDC_BORDER_RADIUS, IDC_FONT_NAME,    IDC_FONT_SIZE,    IDC_BACKGROUND_COLOR,
                              IDC_PANEL_COLOR,   IDC_PADDING,      IDC_COVER_SIZE,   IDC_THEME,
                              IDC_LAYOUT,        IDC_ROTATE_COVER, IDC_ACCENT_COLOR, IDC_ACCENT2_COLOR,
                              IDC_MUTED_COLOR,   IDC_GLOW_OPACITY};
    // Relies on the label ids being consecutive from IDC_LABEL_READY to IDC_LABEL_MINI, in the
    // same order as the template's items.
    for (int id = IDC_LABEL_READY; id <= IDC_LABEL_MINI; ++id)
        expected.push_back(id);
    for (int id : {IDC_PLAYLIST_MODE, IDC_SHOW_PLAY, IDC_SHOW_PROGRESS, IDC_SHOW_CURRENT, IDC_SHOW_DURATION,
                   IDC_SHOW_VOLUME, IDC_SHOW_TITLE, IDC_SHOW_ARTIST, IDC_SHOW_REPEAT, IDC_SHOW_PREVIOUS,
                   IDC_SHOW_NEXT, IDC_SHOW_SHUFFLE, IDC_SHOW_MINI, IDC_SHOW_PLAYLIST, IDC_SHOW_ARTWORK,
                   IDC_SHOW_EQUALIZER, IDC_SHOW_SEARCH, IDC_STACK_WIDTH})
        expected.push_back(id);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(spinsAfter, (std::vector<int>{IDC_BORDER_RADIUS, IDC_PADDING, IDC_COVER_SIZE, IDC_GLOW_OPACITY,
                                            IDC_STACK_WIDTH}));
}

TEST(Templates, ParserRejectsMalformedLines) {
    // In turn: a dialog with only one size, a control lacking its last number, a number that is
    // not one, a text without its closing quote, and a word after the text.
    const char* bad[] = {"DIALOG 10\n", "PUSHBUTTON 1 2 3 4\n", "PUSHBUTTON 1 2 3 4 x5\n",
                         "LTEXT -1 1 2 3 4 \"open\n", "LTEXT -1 1 2 3 4 \"a\" TRAILING\n"};
    for (const char* text : bad)
        EXPECT_THROW(LvxParseDialogTemplate(text, std::strlen(text)), CInvalidArgException) << text;
    // Accepted forms: a # line, CRLF line ends, and a doubled quote inside quoted text, which
    // stands for one quote character.
    const char* good =
        "# note\r\nDIALOG 20 10\r\nCAPTION \"Say \"\"hi\"\"\"\r\nLTEXT -1 1 2 3 4 CENTERIMAGE \"A\"\r\n";
    LvxDialogTemplate t = LvxParseDialogTemplate(good, std::strlen(good));
    EXPECT_EQ(t.caption.ToUtf8(), "Say \"hi\"");
    ASSERT_EQ(t.items.size(), 1u);
    // Has ignores case: the template says CENTERIMAGE.
    EXPECT_TRUE(t.items[0].Has(u"centerimage"));
}
} // namespace
