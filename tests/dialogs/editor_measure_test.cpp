// Browse's measurement of a long file runs behind a progress window: the
// dialog's message loop keeps running while the file decodes, and Cancel
// measures nothing. The decode is held at its first step through the
// editor's m_measureProceed until the test has seen what it waits for,
// so that a fast machine cannot finish the file before the loop is looked at.
#include "../platform/media_fixture.h"
#include "dialogs/control_ids.h"
#include "dialogs/track_editor.h"
#include "fixture.h"
#include "platform/media/loudness.h"
#include "tests/support/temp_folder.h"
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace media_fixture;

namespace {

// What the window's thread and the decoding thread share in one test.
struct Watch {
    std::mutex lock;
    std::condition_variable changed;
    int ticks = 0;          // the dialog loop's timer, counted on the window's thread
    bool cancelled = false; // the progress window's Cancel was pressed
    bool over = false;      // the test is done with the timer
    // Waits on the decoding thread until ready() holds or a long time passed.
    bool WaitFor(const std::function<bool()>& ready) {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(10), ready);
    }
    void Change(const std::function<void()>& what) {
        {
            const std::lock_guard<std::mutex> l(lock);
            what();
        }
        changed.notify_all();
    }
};

class EditorMeasureTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        if (const char* missing = MissingTools())
            GTEST_SKIP() << missing;
        // Twenty minutes: long enough that a decode on the window's thread
        // would be felt, with no cover so that nothing is written.
        m_song = m_dir / "long night.flac";
        Encode(m_song, 1200, "-ar 8000 -ac 1 -c:a flac", {{"title", "Long Night"}});
        LvxSetFileDialogHook([p = m_song](const CFileDialog&) -> std::optional<CString> {
            return CString::FromUtf8(p.string());
        });
        LvxEvery(5, [w = m_watch] {
            bool go = true;
            w->Change([&] {
                ++w->ticks;
                go = !w->over;
            });
            return go;
        });
    }
    void TearDown() override {
        m_watch->Change([this] { m_watch->over = true; });
        DialogTest::TearDown();
    }
    const TempFolder m_dir{"lvx-editor-measure"};
    fs::path m_song;
    std::shared_ptr<Watch> m_watch = std::make_shared<Watch>();
};

TEST_F(EditorMeasureTest, TheDialogLoopKeepsRunningWhileALongFileIsMeasured) {
    CAddMediaDlg dlg;
    const std::thread::id windowThread = std::this_thread::get_id();
    bool first = true, otherThread = false, loopRan = false;
    int ticksBefore = 0, ticksWhile = 0;
    dlg.m_measureProceed = [&, w = m_watch](double) {
        if (!first)
            return true;
        first = false;
        otherThread = std::this_thread::get_id() != windowThread;
        {
            const std::lock_guard<std::mutex> l(w->lock);
            ticksBefore = w->ticks;
        }
        loopRan = w->WaitFor([&] { return w->ticks >= ticksBefore + 5; });
        const std::lock_guard<std::mutex> l(w->lock);
        ticksWhile = w->ticks - ticksBefore;
        return true;
    };
    bool progressShown = false;
    LvxPushModalScript([](CWnd* w) {
        LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
        LvxClickButton(w, IDOK);
    });
    LvxPushModalScript([&](CWnd* w) { progressShown = w->GetDlgItem(IDCANCEL) != nullptr; });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(first) << "the file was measured";
    EXPECT_TRUE(otherThread) << "the decode runs off the window's thread";
    EXPECT_TRUE(loopRan) << "the loop's timer ticked " << ticksWhile << " times while the file decoded";
    EXPECT_TRUE(progressShown) << "a progress window with Cancel shows meanwhile";
    EXPECT_EQ(LvxPendingModalScripts(), 0u);
    // The result came back to the dialog.
    EXPECT_EQ(dlg.m_title.ToUtf8(), "Long Night");
    EXPECT_EQ(dlg.m_duration.ToUtf8(), "20:00");
    LvxLoudness l;
    EXPECT_TRUE(LvxParseLoudnessField(dlg.m_loudness.str(), l)) << dlg.m_loudness.ToUtf8();
    EXPECT_FALSE(dlg.m_peaks.IsEmpty());
    EXPECT_TRUE(m_messages.empty());
}

// Cancel while the file decodes: the tags read before stay, the loudness and
// waveform fields keep what they held, and no warning is shown. What they
// held then goes on OK only when it belongs to another file.
TEST_F(EditorMeasureTest, CancelMeasuresNothingAndLeavesTheFieldsAsTheyWere) {
    const std::string song = m_song.string();
    struct Case {
        const char* what;
        std::string source, loudness, peaks;
        std::string keptOnOK; // the loudness field after OK
    } cases[] = {
        {"a new track", "", "", "", ""},
        {"the row's old file", "/music/old.mp3", "-1.00 LUFS -1.00 dBTP -17.00 dB", "AAEC", ""},
        {"the same file again", song, "-2.00 LUFS -3.00 dBTP -15.00 dB", "AAEC",
         "-2.00 LUFS -3.00 dBTP -15.00 dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_watch->Change([&] { m_watch->cancelled = false; });
        CAddMediaDlg dlg;
        dlg.m_source = CString::FromUtf8(c.source);
        dlg.m_loudness = CString::FromUtf8(c.loudness);
        dlg.m_peaks = CString::FromUtf8(c.peaks);
        int asked = 0;
        bool cancelSeen = false;
        dlg.m_measureProceed = [&, w = m_watch](double) {
            if (asked++ == 0)
                cancelSeen = w->WaitFor([&] { return w->cancelled; });
            return true;
        };
        std::string loudnessAfterBrowse, peaksAfterBrowse, titleAfterBrowse;
        LvxPushModalScript([&](CWnd* w) {
            LvxClickButton(w, IDC_TRACK_BROWSE_SOURCE);
            loudnessAfterBrowse = dlg.m_loudness.ToUtf8();
            peaksAfterBrowse = dlg.m_peaks.ToUtf8();
            titleAfterBrowse = ControlText(w, IDC_TRACK_TITLE).ToUtf8();
            LvxClickButton(w, IDOK);
        });
        LvxPushModalScript([w = m_watch](CWnd* progress) {
            LvxClickButton(progress, IDCANCEL);
            w->Change([&] { w->cancelled = true; });
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(cancelSeen) << "the progress window's Cancel was pressed while the file decoded";
        EXPECT_LE(asked, 2) << "the decode stops at its next step after Cancel";
        EXPECT_EQ(LvxPendingModalScripts(), 0u);
        EXPECT_EQ(loudnessAfterBrowse, c.loudness);
        EXPECT_EQ(peaksAfterBrowse, c.peaks);
        EXPECT_EQ(titleAfterBrowse, "Long Night") << "the tags were read before the measurement";
        EXPECT_EQ(dlg.m_source.ToUtf8(), song);
        EXPECT_EQ(dlg.m_loudness.ToUtf8(), c.keptOnOK);
        EXPECT_EQ(dlg.m_peaks.ToUtf8(), c.keptOnOK.empty() ? "" : c.peaks);
        EXPECT_TRUE(m_messages.empty()) << m_messages[0].ToUtf8();
    }
}

} // namespace
