// Browse in the track editor fills the fields still empty from the audio
// file's tags, length and cover, never what was typed; a damaged file is
// refused with a message and changes nothing.
#include "../platform/media_fixture.h"
#include "dialogs/control_ids.h"
#include "dialogs/track_editor.h"
#include "fixture.h"
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include "tests/support/temp_folder.h"
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace media_fixture;

namespace {

// Each test opens the real track editor, or the sheet that leads to it, and works it through a
// queued modal script. A file dialog hook stands in for the user's choice of file, so Browse runs
// its whole course without anyone at the screen. The tests then compare the dialog's members after
// OK, the files on disk and the collected messages with what the prepared song holds. SetUp
// encodes that song with known tags and a known cover, and points the user's data folder at a
// temporary one.
class EditorTagsTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        if (const char* missing = MissingTools())
            GTEST_SKIP() << missing;
        // Drawn before the song is encoded, because Encode embeds this picture as its cover.
        TwoColourCover(m_dir / "art.png", "#e04020", "#1040c0");
        m_song = m_dir / "blue hour.m4a";
        m_covers = m_data.path / "lumivox" / "covers";
        // Kept before the variable is replaced, so that TearDown can put it back. An empty
        // optional records that it was not set at all, which differs from being set to an empty
        // text.
        m_oldData = std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME"))
                                                 : std::nullopt;
        setenv("XDG_DATA_HOME", m_data.path.c_str(), 1);
        // 125.2 seconds is two minutes and 5.2 seconds, which the editor is expected to show as
        // 2:05, without the fraction.
        Encode(m_song, 125.2, "-c:a aac",
               {{"title", "Blue Hour"}, {"artist", "Mara Lind"}, {"genre", "Ambient"}, {"tmpo", "88"}},
               m_dir / "art.png");
    }
    // Gives the same answer to whatever file dialog opens until another hook is set. The path is
    // captured by value because the hook is called long after this function has returned.
    void AnswerFileDialog(const fs::path& p) {
        LvxSetFileDialogHook(
            [p](const CFileDialog&) -> std::optional<CString> { return CString::FromUtf8(p.string()); });
    }
    // Reads the text that the open dialog's controls show, not the dialog's members, so it can be
    // called only while the window exists. Loudness and waveform are not in the list.
    static std::vector<std::string> Fields(CWnd* w) {
        std::vector<std::string> out;
        for (int id : {IDC_TRACK_SOURCE, IDC_TRACK_TITLE, IDC_TRACK_ARTIST, IDC_TRACK_COVER, IDC_TRACK_GLOW,
                       IDC_TRACK_GENRE, IDC_TRACK_BPM, IDC_TRACK_DURATION})
            out.push_back(ControlText(w, id).ToUtf8());
        return out;
    }
    void TearDown() override {
        if (m_oldData)
            setenv("XDG_DATA_HOME", m_oldData->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        DialogTest::TearDown();
    }
    // Two separate folders, so that a cover written beside the audio can be told from one written
    // to the user's data folder.
    const TempFolder m_dir{"lvx-editor-tags"};
    const TempFolder m_data{"lvx-editor-data"};
    fs::path m_song, m_covers;
    std::optional<std::string> m_oldData;
};

TEST_F(EditorTagsTest, BrowseFillsTheEmptyFieldsFromTheFile) {
    AnswerFileDialog(m_song);
    CAddMediaDlg dlg;
    // Queued before DoModal, which does not return until the dialog ends; the click on OK is what
    // ends it. The click on Browse returns only after the file is read and measured, so OK takes
    // over the filled fields.
    LvxPushModalScript([](CWnd* w) {
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        LvxClickButton(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_source.ToUtf8(), m_song.string());
    EXPECT_EQ(dlg.m_title.ToUtf8(), "Blue Hour");
    EXPECT_EQ(dlg.m_artist.ToUtf8(), "Mara Lind");
    EXPECT_EQ(dlg.m_genre.ToUtf8(), "Ambient");
    EXPECT_EQ(dlg.m_bpm.ToUtf8(), "88");
    EXPECT_EQ(dlg.m_duration.ToUtf8(), "2:05");
    // The embedded cover goes to the user's data folder, never among the
    // user's music, and its colours glow.
    EXPECT_EQ(dlg.m_cover.ToUtf8(), (m_covers / "blue hour.png").string());
    // Compared byte for byte: the embedded picture must be written out as it is, not encoded anew.
    EXPECT_EQ(ReadBytes(m_covers / "blue hour.png"), ReadBytes(m_dir / "art.png"));
    EXPECT_FALSE(fs::exists(m_dir / "blue hour.png")) << "nothing is written beside the audio";
    // The cover's two colours in decimal: #e04020 is 224,64,32 and #1040c0 is 16,64,192. The first
    // gets the opacity .42, the second .18.
    EXPECT_EQ(dlg.m_glow.ToUtf8(), "rgba(224,64,32,.42), rgba(16,64,192,.18)");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(EditorTagsTest, TypedTextIsNeverOverwritten) {
    AnswerFileDialog(m_song);
    CAddMediaDlg dlg;
    dlg.m_glow = u"rgba(1,2,3,.42), rgba(4,5,6,.18)"; // a track being edited keeps its colours
    LvxPushModalScript([](CWnd* w) {
        // Entered through the controls once the dialog is open, as typing would be, so the test
        // passes only if Browse takes account of text that came in after the members were loaded.
        LvxSetEditText(w, IDC_TRACK_TITLE, u"My own title");
        LvxSetEditText(w, IDC_TRACK_COVER, u"https://example.com/mine.jpg");
        LvxSetEditText(w, IDC_TRACK_GENRE, u"House");
        LvxSetEditText(w, IDC_TRACK_DURATION, u"9:59");
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        LvxClickButton(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_title.ToUtf8(), "My own title");
    EXPECT_EQ(dlg.m_cover.ToUtf8(), "https://example.com/mine.jpg");
    EXPECT_EQ(dlg.m_genre.ToUtf8(), "House");
    EXPECT_EQ(dlg.m_duration.ToUtf8(), "9:59");
    EXPECT_EQ(dlg.m_glow.ToUtf8(), "rgba(1,2,3,.42), rgba(4,5,6,.18)");
    // What was left empty (or at the editor's default) is filled.
    EXPECT_EQ(dlg.m_artist.ToUtf8(), "Mara Lind");
    EXPECT_EQ(dlg.m_bpm.ToUtf8(), "88");
    // The cover field was taken, so no cover file is written.
    EXPECT_FALSE(fs::exists(m_dir / "blue hour.png"));
}

TEST_F(EditorTagsTest, ADamagedFileIsRefusedAndNothingChanges) {
    const fs::path bad = m_dir / "broken.mp3";
    // Plain text under an audio file's extension, so the refusal has to come from the content and
    // not from the name.
    WriteBytes(bad, "this is a shopping list, not a song");
    AnswerFileDialog(bad);
    CAddMediaDlg dlg;
    dlg.m_source = u"/music/old.mp3";
    dlg.m_title = u"Old";
    std::vector<std::string> before, after;
    LvxPushModalScript([&](CWnd* w) {
        before = Fields(w);
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        // Lets events that Browse may have left in the queue run first, so that a late change to a
        // field would still show in the second snapshot.
        LvxPumpEvents();
        after = Fields(w);
        LvxClickButton(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(after, before);
    EXPECT_EQ(dlg.m_source.ToUtf8(), "/music/old.mp3");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].ToUtf8().find("broken.mp3"), std::string::npos) << m_messages[0].ToUtf8();
    EXPECT_NE(m_messages[0].ToUtf8().find("damaged"), std::string::npos) << m_messages[0].ToUtf8();
}

TEST_F(EditorTagsTest, AnImageChosenForAnEmptyGlowGivesItsColours) {
    AnswerFileDialog(m_dir / "art.png");
    CAddMediaDlg dlg;
    LvxPushModalScript([](CWnd* w) {
        LvxClickButton(w, IDC_TRACK_BROWSE_COVER);
        LvxClickButton(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // A picture the user picks is named where it lies, unlike an embedded cover, which is first
    // written to the covers folder.
    EXPECT_EQ(dlg.m_cover.ToUtf8(), (m_dir / "art.png").string());
    EXPECT_EQ(dlg.m_glow.ToUtf8(), "rgba(224,64,32,.42), rgba(16,64,192,.18)");
}

// The cover cannot go to the covers folder (here: its name is taken by
// another file, and the next free name would be too long for the file
// system), so the user picks a folder for it, or goes without it.
TEST_F(EditorTagsTest, ACoverThatCannotGoToTheCoversFolderGoesWhereTheUserPicks) {
    // With its four-character extension the name has 255 characters, the usual limit for a file
    // name. The audio and its cover just fit, while a cover name with anything added does not.
    const std::string stem(251, 'x');
    const fs::path audio = m_dir / (stem + ".m4a");
    fs::copy_file(m_song, audio);
    fs::create_directories(m_covers);
    WriteBytes(m_covers / (stem + ".png"), "someone else's picture");
    fs::create_directory(m_dir / "covers");
    for (bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "a folder picked" : "the picker cancelled");
        // Both passes share one fixture, and each expects exactly one message of its own.
        m_messages.clear();
        std::vector<bool> folderAsked;
        // Answers both dialogs of one Browse and notes their order: first the audio file, then the
        // folder for the cover. Returning nullopt is the user's cancel.
        LvxSetFileDialogHook([&](const CFileDialog& d) -> std::optional<CString> {
            folderAsked.push_back(d.PicksFolder());
            if (!d.PicksFolder())
                return CString::FromUtf8(audio.string());
            if (!pick)
                return std::nullopt;
            return CString::FromUtf8((m_dir / "covers").string());
        });
        CAddMediaDlg dlg;
        LvxPushModalScript([](CWnd* w) {
            LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
            LvxClickButton(w, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(folderAsked, std::vector<bool>({false, true}));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].ToUtf8().find("Choose a folder"), std::string::npos)
            << m_messages[0].ToUtf8();
        EXPECT_EQ(dlg.m_title.ToUtf8(), "Blue Hour");
        // The text written there above is 22 bytes long, so an overwritten or emptied file would
        // show.
        EXPECT_EQ(ReadBytes(m_covers / (stem + ".png")).size(), 22u) << "the other file stays as it was";
        EXPECT_FALSE(fs::exists(m_dir / (stem + ".png"))) << "nothing is written beside the audio";
        if (pick) {
            EXPECT_EQ(dlg.m_cover.ToUtf8(), (m_dir / "covers" / (stem + ".png")).string());
            EXPECT_EQ(ReadBytes(m_dir / "covers" / (stem + ".png")), ReadBytes(m_dir / "art.png"));
            EXPECT_EQ(dlg.m_glow.ToUtf8(), "rgba(224,64,32,.42), rgba(16,64,192,.18)");
        } else {
            EXPECT_TRUE(dlg.m_cover.IsEmpty());
            // No cover means no colours to take, so the glow stays at the text it has when nothing
            // was chosen.
            EXPECT_EQ(dlg.m_glow.ToUtf8(), "Ready");
        }
    }
}

// Through the Tracks page as a user adds a song: the new row carries the tags.
TEST_F(EditorTagsTest, AddOnTheTracksPageStoresTheFilledTrack) {
    AnswerFileDialog(m_song);
    CBrixelExtension e;
    // Leaves the added track as the only row, at index 0.
    e.m_tracks.RemoveAll();
    RunSheet(e, [](CPropertySheet& s) {
        // The editor opens inside the click on Add, so its script must be waiting by then. That
        // click returns once the editor has closed, and only then does OK on the sheet store the
        // row.
        LvxPushModalScript([](CWnd* w) {
            LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
            LvxClickButton(w, IDOK);
        });
        LvxClickButton(&TracksOf(s), IDC_TRACKS_ADD);
        s.PressOK();
    });
    ASSERT_EQ(e.m_tracks.GetSize(), 1);
    LvxLoudness l;
    CString error;
    std::vector<uint8_t> peaks;
    // Measured here a second time, so that the expected row follows from the file itself rather
    // than from figures fixed in the test.
    ASSERT_TRUE(LvxMeasureLoudness(CString::FromUtf8(m_song.string()), l, error, {}, &peaks))
        << error.ToUtf8();
    ASSERT_FALSE(peaks.empty());
    // The waveform from the same decode comes last, and the page keeps it.
    EXPECT_EQ(e.m_tracks[0].ToUtf8(),
              m_song.string() + "|Blue Hour|Mara Lind|" + (m_covers / "blue hour.png").string() +
                  "|rgba(224,64,32,.42), rgba(16,64,192,.18)|Ambient|88|2:05|" +
                  LvxLoudnessFieldText(l).ToUtf8() + "|" + LvxPeaksFieldText(peaks).ToUtf8());
}

// Browse measures the chosen file; a source then typed by hand is another
// file, whose loudness nobody knows, and one that cannot be measured says so.
TEST_F(EditorTagsTest, BrowseMeasuresTheFileAndAHandTypedSourceForgetsIt) {
    AnswerFileDialog(m_song);
    for (bool retype : {false, true}) {
        SCOPED_TRACE(retype ? "source typed afterwards" : "as browsed");
        CAddMediaDlg dlg;
        dlg.m_loudness = u"-1.00 LUFS -1.00 dBTP -17.00 dB"; // the row's old file
        dlg.m_peaks = u"AAEC";
        LvxPushModalScript([retype](CWnd* w) {
            LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
            // Typed after Browse, when the fields already belong to the song: both must be dropped
            // on OK, although they were measured a moment ago.
            if (retype)
                LvxSetEditText(w, IDC_TRACK_SOURCE, u"/music/other.mp3");
            LvxClickButton(w, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        LvxLoudness l;
        if (retype) {
            EXPECT_TRUE(dlg.m_loudness.IsEmpty()) << dlg.m_loudness.ToUtf8();
            EXPECT_TRUE(dlg.m_peaks.IsEmpty()) << "the waveform is the old file's too";
        } else {
            std::vector<uint8_t> peaks;
            ASSERT_TRUE(LvxParsePeaksField(dlg.m_peaks.str(), &peaks)) << dlg.m_peaks.ToUtf8();
            EXPECT_EQ(peaks.size(), kLvxPeakCount);
            ASSERT_TRUE(LvxParseLoudnessField(dlg.m_loudness.str(), l)) << dlg.m_loudness.ToUtf8();
            // FFmpeg's sine source peaks at -18 dBFS, a tone some 3 dB under that.
            EXPECT_NEAR(l.integrated, -21.7, 1.0);
        }
    }
    // Checked before the silent file is tried, since that one adds the single message counted
    // below.
    EXPECT_TRUE(m_messages.empty());

    const fs::path quiet = m_dir / "quiet.wav";
    // Two seconds of pure silence: a sound file that decodes properly but has no loudness to give,
    // which is a different case from a damaged one.
    Shell("ffmpeg -v error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 2 -c:a pcm_s16le " +
          ShellQuote(quiet.string()));
    AnswerFileDialog(quiet);
    CAddMediaDlg dlg;
    dlg.m_loudness = u"-1.00 LUFS -1.00 dBTP -17.00 dB";
    dlg.m_peaks = u"AAEC";
    LvxPushModalScript([](CWnd* w) {
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        LvxClickButton(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The file is still accepted as the source. Only the measurements are missing, and the old
    // file's values must not remain in their place.
    EXPECT_EQ(dlg.m_source.ToUtf8(), quiet.string());
    EXPECT_TRUE(dlg.m_loudness.IsEmpty());
    EXPECT_TRUE(dlg.m_peaks.IsEmpty());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].ToUtf8().find("quiet.wav cannot be measured"), std::string::npos)
        << m_messages[0].ToUtf8();
}

} // namespace
