// The Tracks page: its columns, the commands with one and several selected
// rows, the editor round trips and the records rebuilt on OK.
#include "dialogs/control_ids.h"
#include "dialogs/track_editor.h"
#include "fixture.h"

namespace {
// Each test opens the property sheet on an extension holding five known tracks, works the Tracks
// page through its buttons and list, and checks both the rows shown and the records left
// afterwards. Track builds such a record of eight fields joined by "|", so t1 starts
// "/a/t1.mp3|t1|Artist t1". The list is a working copy: the extension's records change only when
// the sheet ends with OK, so checks on e follow RunSheet and checks on rows stand inside its
// script. A script for the editor must be queued before the click that opens it, as that click
// returns only after the editor has closed.
CString Track(const char* name) {
    return CString::FromUtf8(std::string("/a/") + name + ".mp3|" + name + "|Artist " + name + "|/c/" + name +
                             ".jpg|rgba(1,2,3,.4), rgba(5,6,7,.8)|Rock|100|1:00");
}

class TracksTest : public DialogTest {
  protected:
    // The base set-up comes first because it prepares the toolkit and the hooks. A new extension
    // already holds the sample tracks, so they are cleared to make row n hold exactly tn.
    void SetUp() override {
        DialogTest::SetUp();
        e.m_tracks.RemoveAll();
        for (const char* n : {"t0", "t1", "t2", "t3", "t4"})
            e.m_tracks.Add(Track(n));
    }
    // The titles shown in the list, in row order.
    static std::string Titles(CListCtrl& l) {
        std::string out;
        for (int i = 0; i < l.GetItemCount(); ++i)
            out += (i ? "," : "") + l.GetItemText(i, 1).ToUtf8();
        return out;
    }
    // Walks the selection from before the first row until GetNextItem returns -1. Rows count from
    // zero, so the second and fourth rows give "1,3", and no selection gives an empty string.
    static std::string Selected(CListCtrl& l) {
        std::string out;
        for (int i = l.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = l.GetNextItem(i, LVNI_SELECTED))
            out += (out.empty() ? "" : ",") + std::to_string(i);
        return out;
    }
    CBrixelExtension e;
};

TEST_F(TracksTest, ColumnsAndDisplaySubstitutes) {
    // Only three of the fields are present, so this row, the sixth, shows what the page puts in
    // place of the missing ones.
    e.m_tracks.Add(u"/a/short.mp3|Short|Someone");
    RunSheet(e, [&](CPropertySheet& s) {
        CListCtrl& l = TracksOf(s).m_list;
        const char* headings[] = {"Filename", "Title", "Artist",   "Image",    "Mood",
                                  "Genre",    "BPM",   "Duration", "Loudness", "Waveform"};
        ASSERT_EQ(l.GetColumnCount(), 10);
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(l.GetColumnHeading(c).ToUtf8(), headings[c]);
        RECT client;
        l.GetClientRect(&client);
        // The first three columns share the client width less 4, rounded down: a width of 604
        // would give 200 each. The columns of width 0, Image and Waveform, hold data without
        // showing it.
        const int w = (client.right - 4) / 3;
        const int widths[] = {w, w, w, 0, 70, 70, 44, 60, 190, 0};
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(l.GetColumnWidth(c), widths[c]) << c;
        EXPECT_TRUE(l.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
        EXPECT_EQ(ControlText(&TracksOf(s), IDC_TRACKS_ADD).ToUtf8(), "Add...");
        EXPECT_EQ(Selected(l), "");
        const char* shown[] = {"/a/short.mp3", "Short", "Someone", "", "Ready",
                               "Audio",        "120",   "--:--",   "", ""};
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(l.GetItemText(5, c).ToUtf8(), shown[c]) << c;
        s.PressOK();
    });
    ASSERT_EQ(e.m_tracks.GetSize(), 6);
    // The substitutes shown in the list are written into the record on OK, which brings it to
    // eight fields. The empty loudness and waveform add no trailing separators.
    EXPECT_EQ(e.m_tracks[5].ToUtf8(), "/a/short.mp3|Short|Someone||Ready|Audio|120|--:--");
    EXPECT_EQ(e.m_tracks[0].ToUtf8(), Track("t0").ToUtf8());
}

TEST_F(TracksTest, RemoveDeletesEverySelectedRow) {
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        // Two rows with one between them catch a removal that goes upwards by stale indexes: once
        // row 1 is gone, index 3 means t4, which would leave t0,t2,t3.
        LvxSelectListRows(page.m_list, {1, 3});
        LvxClickButton(&page, IDC_TRACKS_REMOVE);
        EXPECT_EQ(Titles(page.m_list), "t0,t2,t4");
        EXPECT_EQ(Selected(page.m_list), "");
        s.PressOK();
    });
    ASSERT_EQ(e.m_tracks.GetSize(), 3);
    EXPECT_EQ(e.m_tracks[1].ToUtf8(), Track("t2").ToUtf8());
}

TEST_F(TracksTest, MoveUpMovesTheFirstSelectedRowOnly) {
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        LvxSelectListRows(page.m_list, {1, 3});
        LvxClickButton(&page, IDC_TRACKS_MOVE_UP);
        EXPECT_EQ(Titles(page.m_list), "t1,t0,t2,t3,t4");
        // The selection travels with the moved track from row 1 to row 0, while t3 stays where it
        // was and stays selected.
        EXPECT_EQ(Selected(page.m_list), "0,3");
        // The focus must follow as well, so that the keyboard continues from the moved row.
        EXPECT_EQ(page.m_list.GetItemState(0, LVIS_FOCUSED), UINT(LVIS_FOCUSED));
        s.PressOK();
    });
    EXPECT_EQ(e.m_tracks[0].ToUtf8(), Track("t1").ToUtf8());
    EXPECT_EQ(e.m_tracks[1].ToUtf8(), Track("t0").ToUtf8());
}

TEST_F(TracksTest, MoveDownOnRowTwoSelectsRowThree) {
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        LvxSelectListRows(page.m_list, {2});
        LvxClickButton(&page, IDC_TRACKS_MOVE_DOWN);
        EXPECT_EQ(Titles(page.m_list), "t0,t1,t3,t2,t4");
        EXPECT_EQ(Selected(page.m_list), "3");
        // Both bits are asked for and both must be set, so a row that is selected but not focused
        // fails.
        EXPECT_EQ(page.m_list.GetItemState(3, LVIS_FOCUSED | LVIS_SELECTED),
                  UINT(LVIS_FOCUSED | LVIS_SELECTED));
        s.PressCancel();
    });
}

TEST_F(TracksTest, MovesWithNothingToMoveDoNothing) {
    struct Case {
        std::vector<int> selection;
        int button;
    };
    // The first row cannot go up, the last of five cannot go down, and with no selection none of
    // these commands has a row to act on.
    const Case cases[] = {{{0}, IDC_TRACKS_MOVE_UP},  {{4}, IDC_TRACKS_MOVE_DOWN}, {{}, IDC_TRACKS_MOVE_UP},
                          {{}, IDC_TRACKS_MOVE_DOWN}, {{}, IDC_TRACKS_REMOVE},     {{}, IDC_TRACKS_EDIT}};
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        for (const Case& c : cases) {
            // Clears what the previous case selected, since all the cases share one open sheet.
            LvxSelectListRows(page.m_list, {});
            for (int r : c.selection)
                page.m_list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
            LvxClickButton(&page, c.button);
            EXPECT_EQ(Titles(page.m_list), "t0,t1,t2,t3,t4") << c.button;
        }
        // No editor script is queued in this test, so an editor opened by Edit without a selection
        // would have nothing to close it.
        EXPECT_EQ(LvxPendingModalScripts(), 0u);
        s.PressCancel();
    });
}

TEST_F(TracksTest, EditWithTwoSelectedEditsTheFirst) {
    CString seen[8];
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        LvxSelectListRows(page.m_list, {1, 3});
        LvxPushModalScript([&](CWnd* w) {
            for (int i = 0; i < 8; ++i) {
                // The ids follow the order of the fields in a record, so seen[i] is field i: 0 the
                // source, 4 the glow, 7 the duration.
                static const int ids[] = {IDC_TRACK_SOURCE, IDC_TRACK_TITLE,   IDC_TRACK_ARTIST,
                                          IDC_TRACK_COVER,  IDC_TRACK_GLOW,    IDC_TRACK_GENRE,
                                          IDC_TRACK_BPM,    IDC_TRACK_DURATION};
                seen[i] = ControlText(w, ids[i]);
            }
            LvxSetEditText(w, IDC_TRACK_TITLE, u"Renamed");
            LvxClickButton(w, IDOK);
        });
        // Opens the editor, runs the script queued above and returns once the editor has closed,
        // so the row can be checked straight after.
        LvxClickButton(&page, IDC_TRACKS_EDIT);
        EXPECT_EQ(Titles(page.m_list), "t0,Renamed,t2,t3,t4");
        // Editing leaves the selection alone, including row 3, which was selected but not edited.
        EXPECT_EQ(Selected(page.m_list), "1,3");
        s.PressOK();
    });
    EXPECT_EQ(seen[0].ToUtf8(), "/a/t1.mp3");
    EXPECT_EQ(seen[4].ToUtf8(), "rgba(1,2,3,.4), rgba(5,6,7,.8)"); // hidden, handed back unchanged
    EXPECT_EQ(seen[7].ToUtf8(), "1:00");
    EXPECT_EQ(e.m_tracks[1].ToUtf8(),
              "/a/t1.mp3|Renamed|Artist t1|/c/t1.jpg|rgba(1,2,3,.4), rgba(5,6,7,.8)|Rock|100|1:00");
}

TEST_F(TracksTest, DoubleClickEditsTheSelectedRow) {
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        LvxSelectListRows(page.m_list, {4});
        LvxPushModalScript([](CWnd* w) {
            LvxSetEditText(w, IDC_TRACK_ARTIST, u"Double");
            LvxClickButton(w, IDOK);
        });
        LvxDoubleClickList(page.m_list);
        // The editor's OK changes the row at once, but only the list: cancelling the sheet below
        // leaves the stored record as it was.
        EXPECT_EQ(page.m_list.GetItemText(4, 2).ToUtf8(), "Double");
        s.PressCancel();
    });
    EXPECT_EQ(e.m_tracks[4].ToUtf8(), Track("t4").ToUtf8()); // the sheet was cancelled
}

TEST_F(TracksTest, EnterOnARowAcceptsTheSheetInsteadOfEditing) {
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        LvxSelectListRows(page.m_list, {1});
        LvxClickButton(&page, IDC_TRACKS_MOVE_DOWN); // a change that only OK keeps
        // Enter presses OK, which ends the sheet (were it to open the editor
        // instead, the editor would wait and the watchdog end the test).
        LvxPressEnterInList(page.m_list);
    });
    // The moved track is found at index 2 only if the sheet was accepted. A cancelled sheet would
    // leave t2 there.
    EXPECT_EQ(e.m_tracks[2].ToUtf8(), Track("t1").ToUtf8());
}

TEST_F(TracksTest, AddAppendsTheEditorsDefaultsAndCancelAddsNothing) {
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        LvxSelectListRows(page.m_list, {2});
        // Serves the first Add only. A second script is queued for the second Add, since each one
        // is used up by the dialog it runs in.
        LvxPushModalScript([](CWnd* w) { LvxClickButton(w, IDCANCEL); });
        LvxClickButton(&page, IDC_TRACKS_ADD);
        EXPECT_EQ(page.m_list.GetItemCount(), 5);
        LvxPushModalScript([](CWnd* w) { LvxClickButton(w, IDOK); });
        LvxClickButton(&page, IDC_TRACKS_ADD);
        EXPECT_EQ(page.m_list.GetItemCount(), 6);
        // The new row goes to the end even though row 2 is selected, and it does not take the
        // selection over.
        EXPECT_EQ(Selected(page.m_list), "2");
        s.PressOK();
    });
    ASSERT_EQ(e.m_tracks.GetSize(), 6);
    // Source, title, artist and cover are empty, which gives the four leading separators. The
    // editor accepts a track without a source.
    EXPECT_EQ(e.m_tracks[5].ToUtf8(), "||||Ready|Audio|120|--:--");
}

// The loudness measured when a track was added shows in its own column and
// goes back into the record with the row, wherever the row moves or whatever
// the editor changes in it; so does the waveform measured with it.
TEST_F(TracksTest, TheLoudnessShowsAndStaysWithItsTrack) {
    const std::string loud = "-9.30 LUFS -0.50 dBTP -8.70 dB", peaks = "AAEC/w==";
    // Appends the loudness as the ninth field and the waveform as the tenth, which the list holds
    // in columns 8 and 9.
    e.m_tracks.SetAt(1, Track("t1") + u"|" + CString::FromUtf8(loud) + u"|" + CString::FromUtf8(peaks));
    RunSheet(e, [&](CPropertySheet& s) {
        CLumivoxDlg& page = TracksOf(s);
        EXPECT_EQ(page.m_list.GetItemText(1, 8).ToUtf8(), loud);
        EXPECT_EQ(page.m_list.GetItemText(0, 8).ToUtf8(), "");
        LvxSelectListRows(page.m_list, {1});
        // Takes the track from row 1 to row 2 with its selection, so the Edit that follows opens
        // the same track in its new place.
        LvxClickButton(&page, IDC_TRACKS_MOVE_DOWN);
        LvxPushModalScript([](CWnd* w) {
            LvxSetEditText(w, IDC_TRACK_TITLE, u"Renamed");
            LvxClickButton(w, IDOK);
        });
        LvxClickButton(&page, IDC_TRACKS_EDIT);
        s.PressOK();
    });
    EXPECT_EQ(e.m_tracks[1].ToUtf8(), Track("t2").ToUtf8()) << "a record without one stays at eight fields";
    // The editor has no fields for the last two values, so they can only reach this record by
    // staying with the row through both the move and the edit.
    EXPECT_EQ(e.m_tracks[2].ToUtf8(),
              "/a/t1.mp3|Renamed|Artist t1|/c/t1.jpg|rgba(1,2,3,.4), rgba(5,6,7,.8)|Rock|100|1:00|" + loud +
                  "|" + peaks);
}

TEST_F(TracksTest, UnchangedListKeepsTheStoredRecordsAndEmptyListStoresNone) {
    e.m_tracks.Add(u"x|y|z|w|g|Pop|90|2:00|extra");
    RunSheet(e, [](CPropertySheet& s) { s.PressOK(); });
    // A ninth field cannot survive the rebuild from the list.
    EXPECT_EQ(e.m_tracks[5].ToUtf8(), "x|y|z|w|g|Pop|90|2:00");
    // Opens the sheet again on the records the first run wrote back. Accepting an emptied list
    // must store zero records, not keep the old ones.
    RunSheet(e, [](CPropertySheet& s) {
        LvxClickButton(&TracksOf(s), IDC_TRACKS_REMOVE_ALL);
        s.PressOK();
    });
    EXPECT_EQ(e.m_tracks.GetSize(), 0);
}
// A new player's sample tracks play from a server that is not the
// designer's: the first track they add takes the place of the whole sample
// list; a list they have touched (here, one sample moved) keeps its tracks.
TEST_F(TracksTest, TheFirstAddedTrackReplacesTheUntouchedSampleList) {
    // With touchFirst set, one sample is moved before the Add. The count is then 6, the five
    // samples and the new track, against 1 when the new track replaces them.
    struct Case {
        const char* what;
        bool touchFirst;
        int expectedCount;
    };
    for (const Case& c : {Case{"untouched samples", false, 1}, Case{"a sample moved", true, 6}}) {
        SCOPED_TRACE(c.what);
        CBrixelExtension fresh;
        // The replacement depends on the list being recognised as the samples, so the test first
        // makes sure that a new extension starts with them.
        ASSERT_TRUE(LvxIsSampleTrackList(fresh.m_tracks));
        RunSheet(fresh, [&](CPropertySheet& s) {
            CLumivoxDlg& page = TracksOf(s);
            if (c.touchFirst) {
                LvxSelectListRows(page.m_list, {0});
                // Changing the order alone is enough for the list to count as touched, though all
                // the samples are still in it.
                LvxClickButton(&page, IDC_TRACKS_MOVE_DOWN);
            }
            LvxPushModalScript([](CWnd* w) {
                LvxSetEditText(w, IDC_TRACK_SOURCE, u"/music/mine.mp3");
                LvxSetEditText(w, IDC_TRACK_TITLE, u"Mine");
                LvxClickButton(w, IDOK);
            });
            LvxClickButton(&page, IDC_TRACKS_ADD);
            s.PressOK();
        });
        // Asserted because the next check indexes from the count. The added track is last in both
        // cases: index 0 when it stands alone, index 5 after the samples.
        ASSERT_EQ(fresh.m_tracks.GetSize(), c.expectedCount);
        EXPECT_EQ(fresh.m_tracks[c.expectedCount - 1].ToUtf8(),
                  "/music/mine.mp3|Mine|||Ready|Audio|120|--:--");
    }
}
} // namespace
