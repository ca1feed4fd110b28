// The track editor: its defaults, Browse with its two filters keeping typed
// text, the hidden glow field, and the refusal of the field separator.
#include "dialogs/control_ids.h"
#include "dialogs/track_editor.h"
#include "fixture.h"
#include <functional>

namespace {
// Each test queues a script and then opens the track editor with DoModal, which hands control to
// that script until it presses OK or Cancel. Scripts play the user: they set text, click buttons
// and copy what the controls show into locals. The checks after DoModal compare those locals and
// the dialog's members, which take the controls' text only on OK. The script has to be queued
// before DoModal, because that call does not return while the dialog is open. Where Browse is
// pressed, a file dialog hook supplies the chosen path, or none for a cancelled choice.
class EditorTest : public DialogTest {};

TEST_F(EditorTest, OpensWithTheDefaults) {
    CAddMediaDlg dlg;
    std::string texts[8];
    // Starts as true so that the check at the end fails if the script never ran.
    bool glowVisible = true;
    LvxPushModalScript([&](CWnd* w) {
        const int ids[] = {IDC_TRACK_SOURCE, IDC_TRACK_COVER, IDC_TRACK_TITLE, IDC_TRACK_ARTIST,
                           IDC_TRACK_GLOW,   IDC_TRACK_GENRE, IDC_TRACK_BPM,   IDC_TRACK_DURATION};
        for (int i = 0; i < 8; ++i)
            texts[i] = ControlText(w, ids[i]).ToUtf8();
        // The two states are joined with "or", so expecting false later demands that the field is
        // both hidden and disabled.
        glowVisible = w->GetDlgItem(IDC_TRACK_GLOW)->IsWindowVisible() ||
                      w->GetDlgItem(IDC_TRACK_GLOW)->IsWindowEnabled();
        EXPECT_EQ(w->GetWindowText().ToUtf8(), "Lumivox");
        LvxClickButton(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // In the order of ids in the script: source, cover, title and artist start empty, the other
    // four have defaults.
    const char* expected[] = {"", "", "", "", "Ready", "Audio", "120", "--:--"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(texts[i], expected[i]) << i;
    EXPECT_FALSE(glowVisible);
    // The hidden field still takes part in the exchange on OK, otherwise its default would be lost
    // from the record.
    EXPECT_EQ(dlg.m_glow.ToUtf8(), "Ready");
    EXPECT_TRUE(dlg.m_source.IsEmpty());
}

TEST_F(EditorTest, BrowseKeepsTypedTextAndUsesEachFilter) {
    std::vector<std::vector<std::pair<CString, CString>>> filters;
    LvxSetFileDialogHook([&](const CFileDialog& d) -> std::optional<CString> {
        // The pairs are stored before the size is tested, so the first Browse sees size 1 and gets
        // the song, and the second sees 2 and gets the picture.
        filters.push_back(d.FilterPairs());
        return filters.size() == 1 ? CString(u"/home/ann/Music/My Song.mp3")
                                   : CString(u"/home/ann/cover.png");
    });
    CAddMediaDlg dlg;
    LvxPushModalScript([](CWnd* w) {
        // Typed before Browse, so that a Browse which refilled the controls from the members would
        // wipe both texts and fail the checks below.
        LvxSetEditText(w, IDC_TRACK_TITLE, u"Typed title");
        LvxSetEditText(w, IDC_TRACK_DURATION, u"4:20");
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        EXPECT_EQ(ControlText(w, IDC_TRACK_TITLE).ToUtf8(), "Typed title");
        EXPECT_EQ(ControlText(w, IDC_TRACK_SOURCE).ToUtf8(), "/home/ann/Music/My Song.mp3");
        LvxClickButton(w, IDC_TRACK_BROWSE_COVER);
        EXPECT_EQ(ControlText(w, IDC_TRACK_COVER).ToUtf8(), "/home/ann/cover.png");
        EXPECT_EQ(ControlText(w, IDC_TRACK_DURATION).ToUtf8(), "4:20");
        LvxClickButton(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_title.ToUtf8(), "Typed title");
    EXPECT_EQ(dlg.m_source.ToUtf8(), "/home/ann/Music/My Song.mp3");
    EXPECT_EQ(dlg.m_cover.ToUtf8(), "/home/ann/cover.png");
    // The counts are asserted, not just expected, because the lines after them index into the
    // vectors.
    ASSERT_EQ(filters.size(), 2u);
    ASSERT_EQ(filters[0].size(), 2u);
    EXPECT_EQ(filters[0][0].first.ToUtf8(), "Audio Files (*.mp3, *.m4a)");
    EXPECT_EQ(filters[0][0].second.ToUtf8(), "*.mp3;*.m4a");
    EXPECT_EQ(filters[0][1].second.ToUtf8(), "*.*");
    ASSERT_EQ(filters[1].size(), 2u);
    EXPECT_EQ(filters[1][0].first.ToUtf8(), "Images (*.jpg, *.gif, *.png)");
    EXPECT_EQ(filters[1][0].second.ToUtf8(), "*.jpg;*.gif;*.png");
}

TEST_F(EditorTest, BrowseCancelledLeavesEveryField) {
    LvxSetFileDialogHook([](const CFileDialog&) -> std::optional<CString> { return std::nullopt; });
    CAddMediaDlg dlg;
    // Set before DoModal so that the source control opens with a path which the cancelled Browse
    // could damage.
    dlg.m_source = u"/old.mp3";
    LvxPushModalScript([](CWnd* w) {
        LvxSetEditText(w, IDC_TRACK_TITLE, u"Kept");
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        EXPECT_EQ(ControlText(w, IDC_TRACK_SOURCE).ToUtf8(), "/old.mp3");
        EXPECT_EQ(ControlText(w, IDC_TRACK_TITLE).ToUtf8(), "Kept");
        LvxClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_title.ToUtf8(), ""); // Cancel exchanges nothing
}

// A path whose file name is not UTF-8 shows U+FFFD for the bytes, and OK
// keeps the path itself, given or browsed, unless the field was edited.
TEST_F(EditorTest, APathThatIsNotUtf8IsKeptThroughOk) {
    // The byte E9 followed by a dot is not a valid UTF-8 sequence, and FF never occurs in UTF-8.
    // The dot also ends each hex escape.
    const CString given = CString::FromFileName("/music/caf\xe9.mp3");
    const CString browsed = CString::FromFileName("/music/cover\xff.png");
    LvxSetFileDialogHook([&](const CFileDialog&) -> std::optional<CString> { return browsed; });
    // One way of using the open editor: edit runs just before OK, and source and cover are what
    // the members must hold afterwards.
    struct Case {
        const char* what;
        std::function<void(CWnd*)> edit;
        CString source, cover;
    } const cases[] = {
        {"untouched", [](CWnd*) {}, given, CString()},
        {"cover browsed", [](CWnd* w) { LvxClickButton(w, IDC_TRACK_BROWSE_COVER); }, given, browsed},
        {"source edited", [](CWnd* w) { LvxSetEditText(w, IDC_TRACK_SOURCE, u"/music/caf\uFFFD.mp3 "); },
         CString(u"/music/caf\uFFFD.mp3 "), CString()},
    };
    for (const Case& c : cases) {
        CAddMediaDlg dlg;
        dlg.m_source = given;
        std::string shown;
        LvxPushModalScript([&](CWnd* w) {
            // Read before the edit runs, so all three cases expect the same shown text, with EF BF
            // BD in place of the single byte E9.
            shown = ControlText(w, IDC_TRACK_SOURCE).ToUtf8();
            c.edit(w);
            LvxClickButton(w, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.what;
        EXPECT_EQ(shown, "/music/caf\xef\xbf\xbd.mp3") << c.what;
        // Compared as file names, since the bytes used to open the file are what must survive.
        EXPECT_EQ(dlg.m_source.ToFileName(), c.source.ToFileName()) << c.what;
        EXPECT_EQ(dlg.m_cover.ToFileName(), c.cover.ToFileName()) << c.what;
    }
}

TEST_F(EditorTest, SeparatorInAFieldIsRefusedUntilRemoved) {
    CAddMediaDlg dlg;
    int focused = 0;
    LvxPushModalScript([&](CWnd* w) {
        LvxSetEditText(w, IDC_TRACK_TITLE, u"Left");
        LvxTypeChar(w, IDC_TRACK_TITLE, u'|');
        // This OK is refused, so the dialog stays open and the script can go on to correct the
        // title and press OK again.
        LvxClickButton(w, IDOK);
        // Lets pending events run before the focus is read.
        LvxPumpEvents();
        focused = LvxFocusedControlId();
        EXPECT_TRUE(w->IsWindowVisible());
        LvxSetEditText(w, IDC_TRACK_TITLE, u"Left / Right");
        LvxClickButton(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Exactly one message: the first OK was refused, and the second, after the separator was
    // removed, passed silently.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].ToUtf8().find("\"|\""), std::string::npos);
    EXPECT_EQ(focused, IDC_TRACK_TITLE);
    EXPECT_EQ(dlg.m_title.ToUtf8(), "Left / Right");
}

} // namespace
