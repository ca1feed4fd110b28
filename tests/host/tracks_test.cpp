// add-tracks as a user runs it: files become tracks in the order given, with
// tags, length, cover and glow; a refused file leaves the record untouched.
#include "../platform/media_fixture.h"
#include "host/cli.h"
#include "host/project.h"
#include "host/record_items.h"
#include "host/tracks.h"
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace media_fixture;

namespace {

// Stderr is merged into the output, so the tests can look for error messages in `r.out` and print
// them when an assertion fails.
HostRun Host(const std::string& args) {
    return RunHost(args, HostStderr::Merged);
}

// Reads the track list straight from the record's bytes, one UTF-8 string per track in stored
// order. The item constant counts from one, hence the minus one.
std::vector<std::string> Tracks(const std::vector<BYTE>& record) {
    std::vector<std::string> out;
    const std::vector<RecordItem> items = ReadRecordItems(record);
    const CStringArray& list = items[kRecordTracksItem - 1].list;
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(list[i].ToUtf8());
    return out;
}

std::string PercentDecoded(const std::string& address) {
    std::string out;
    for (size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size()) {
            out += char(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += address[i];
        }
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so each starts with its own audio files and
// freshly saved record, and may add files without disturbing the others.
class AddTracksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, so nothing is encoded when
        // a tool is missing.
        if (const char* missing = MissingTools())
            GTEST_SKIP() << missing;
        TwoColourCover(m_dir / "art.png", "#e04020", "#1040c0");
        // The one input with a cover. Its 3.2 seconds, like the 9.6 and 64 below, are chosen to
        // show how lengths are rounded and split into minutes.
        Encode(m_dir / "one.flac", 3.2, "-c:a flac",
               {{"title", "First Light"}, {"artist", "Ode"}, {"genre", "Folk"}}, m_dir / "art.png");
        Encode(m_dir / "two untitled.mp3", 64, "-c:a libmp3lame", {});
        Encode(m_dir / "three.ogg", 9.6, "-c:a libvorbis", {{"title", "Third"}, {"BPM", "140"}});
        m_record = m_dir / "player.lvxr";
        ASSERT_EQ(Host("save " + ShellQuote(m_record.string())).status, 0);
    }
    // Quoting matters here: "two untitled.mp3" holds a space, and "a|b.ogg" a character the shell
    // would take as a pipe.
    std::string F(const char* name) const { return ShellQuote((m_dir / name).string()); }
    const TempFolder m_dir{"lvx-add-tracks"};
    fs::path m_record;
};

TEST_F(AddTracksTest, FilesBecomeTracksInTheOrderGiven) {
    // The new player's sample tracks are placeholders: the first tracks added take their place.
    HostRun r = Host("add-tracks " + F("three.ogg") + " " + F("one.flac") + " " + F("two untitled.mp3") +
                     " --record " + ShellQuote(m_record.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> after = Tracks(ReadBytes(m_record));
    ASSERT_EQ(after.size(), 3u) << r.out;
    const std::string d = m_dir.path.string();
    // The eight fields of old, then the loudness each file was measured at
    // (FFmpeg's sine source peaks at -18 dBFS: a 330 Hz tone about -22 LUFS)
    // and the waveform of that steady tone: flat at -18 dBFS, 0.126 of full scale.
    // The embedded cover is kept beside the record, never in the music's folder.
    const std::string expected[] = {
        d + "/three.ogg|Third|||||140|0:10",
        d + "/one.flac|First Light|Ode|" + d +
            "/player-covers/one.png|rgba(224,64,32,.42), rgba(16,64,192,.18)|Folk||0:03",
        d + "/two untitled.mp3|two untitled||||||1:04"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string& record = after[i];
        const size_t last = record.rfind('|');
        std::vector<uint8_t> peaks;
        ASSERT_TRUE(LvxParsePeaksField(CString::FromUtf8(record.substr(last + 1)).str(), &peaks)) << record;
        ASSERT_GT(peaks.size(), 900u);
        EXPECT_NEAR(peaks[peaks.size() / 2], 0.126 * 255, 3) << record;
        const std::string t = record.substr(0, last);
        const size_t bar = t.rfind('|');
        EXPECT_EQ(t.substr(0, bar), expected[i]);
        LvxLoudness l;
        ASSERT_TRUE(LvxParseLoudnessField(CString::FromUtf8(t.substr(bar + 1)).str(), l)) << t;
        EXPECT_NEAR(l.integrated, -22.0, 1.0) << t;
        EXPECT_NEAR(l.gain, LvxLoudnessGain(l.integrated, l.truePeak), 0.011) << t;
        EXPECT_GT(l.gain, 3.0) << t;
        EXPECT_NE(r.out.find(t.substr(bar + 1)), std::string::npos) << "the summary shows it\n" << r.out;
    }
    EXPECT_EQ(ReadBytes(m_dir / "player-covers/one.png"), ReadBytes(m_dir / "art.png"));
    EXPECT_FALSE(fs::exists(m_dir / "one.png")) << "a cover was written into the music's folder";
    EXPECT_NE(r.out.find("added 3 track(s)"), std::string::npos) << r.out;

    // The designer's own tracks stay, and more are appended after them.
    r = Host("add-tracks " + F("two untitled.mp3") + " --record " + ShellQuote(m_record.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> more = Tracks(ReadBytes(m_record));
    ASSERT_EQ(more.size(), 4u);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), more.begin()))
        << "the tracks already there stay first";
    EXPECT_EQ(more[3], after[2]);

    // The published player carries them.
    HostRun html = Host("html --raw --record " + ShellQuote(m_record.string()));
    ASSERT_EQ(html.status, 0) << html.out;
    EXPECT_LT(html.out.find("Third"), html.out.find("First Light"));
    EXPECT_LT(html.out.find("First Light"), html.out.find("two untitled"));
}

TEST_F(AddTracksTest, ACoverTooCostlyToDecodeIsLeftOutWithAWarning) {
    const std::vector<unsigned char> jpeg = RepeatedScanJpeg(m_dir, 300);
    ASSERT_FALSE(jpeg.empty());
    WriteBytes(m_dir / "costly.jpg", std::string(jpeg.begin(), jpeg.end()));
    Encode(m_dir / "costly.mp3", 1.5, "-c:a libmp3lame", {{"title", "Costly"}}, m_dir / "costly.jpg");
    const HostRun r = Host("add-tracks " + F("costly.mp3") + " --record " + ShellQuote(m_record.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("lumivox-host: warning: The cover embedded in " + (m_dir / "costly.mp3").string() +
                         " is not used"),
              std::string::npos)
        << r.out;
    // No cover and no glow; the loudness measured after the eight fields stays.
    const std::string fields = (m_dir / "costly.mp3").string() + "|Costly||||||0:02";
    const std::string track = Tracks(ReadBytes(m_record)).back();
    EXPECT_EQ(track.substr(0, fields.size()), fields);
    EXPECT_TRUE(track.size() == fields.size() || track[fields.size()] == '|') << track;
}

// A music file named like an option cannot redirect the command: after the
// file list began it is refused with a message, and after "--" it is a file.
TEST_F(AddTracksTest, AFileNamedLikeAnOptionIsRefusedOrTakenAfterTheEndOfOptions) {
    fs::copy_file(m_dir / "two untitled.mp3", m_dir / "--record=.r.mp3");
    const std::vector<BYTE> before = ReadBytes(m_record);
    const std::string inDir = "cd " + ShellQuote(m_dir.path.string()) + " &&";
    HostRun r =
        RunHost("add-tracks one.flac --record=.r.mp3 --record player.lvxr", HostStderr::Merged, inDir);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("'--record=.r.mp3' is an option and also a file here; put the files after '--'"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadBytes(m_record), before);
    EXPECT_FALSE(fs::exists(m_dir / ".r.mp3"));

    r = RunHost("add-tracks --record player.lvxr -- --record=.r.mp3 one.flac", HostStderr::Merged, inDir);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> after = Tracks(ReadBytes(m_record));
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[after.size() - 2].substr(0, after[after.size() - 2].find('|')),
              (m_dir / "--record=.r.mp3").string());
    EXPECT_FALSE(fs::exists(m_dir / ".r.mp3"));
}

// What the program prints of a file name or a tag cannot drive the terminal.
TEST_F(AddTracksTest, FileNamesAndTagsArePrintedWithTheirControlsEscaped) {
    const std::string bad = "bad\x1b]0;TITLE\a.mp3";
    WriteBytes(m_dir / bad, "not audio");
    HostRun r = Host("add-tracks " + F(bad.c_str()) + " --record " + ShellQuote(m_record.string()));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("bad\\x1b]0;TITLE\\x07.mp3 cannot be used"), std::string::npos) << r.out;
    Encode(m_dir / "bidi.mp3", 1.5, "-c:a libmp3lame", {{"title", "\u202Egnos\u0085x"}});
    r = Host("add-tracks " + F("bidi.mp3") + " --record " + ShellQuote(m_record.string()));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\\u202egnos\\u0085x"), std::string::npos) << r.out;
    for (const char* raw : {"\x1b", "\a", "\u202E", "\u0085"})
        EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
}

// A name is bytes: one that is not UTF-8 is added, kept through the project
// file and copied into the site under a UTF-8 name that the page links.
TEST_F(AddTracksTest, ANameThatIsNotUtf8IsAddedKeptAndPublishedUnderTheAddressThePageLinks) {
    struct Case {
        const char* local;
        const char* published;
    } const cases[] = {
        {"caf\xe9.mp3", "caf\xef\xbf\xbd.mp3"}, // Latin-1
        {"x\xff.mp3", "x\xef\xbf\xbd.mp3"},     // a byte that UTF-8 never uses
        {"x\xfe.mp3", "x\xef\xbf\xbd-"},        // the same published name: its path's hash
        {"slash\xc0\xaf.mp3", "slash\xef\xbf\xbd\xef\xbf\xbd.mp3"}, // an overlong "/"
    };
    const std::string project = ShellQuote((m_dir / "site.lvxp").string());
    ASSERT_EQ(Host("project-new " + project).status, 0);
    std::string files;
    for (const Case& c : cases) {
        Encode(m_dir / c.local, 1.0, "-c:a libmp3lame", {});
        files += " " + F(c.local);
    }
    HostRun r = Host("add-tracks" + files + " --project " + project + " --player lumivox1");
    ASSERT_EQ(r.status, 0) << r.out;
    // The record holds each such byte as U+DC80..U+DCFF and gives the name back byte for byte.
    r = Host("add-tracks" + files + " --record " + ShellQuote(m_record.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<RecordItem> items = ReadRecordItems(ReadBytes(m_record));
    const CStringArray& stored = items[kRecordTracksItem - 1].list;
    ASSERT_EQ(stored.GetSize(), int(std::size(cases)));
    for (int i = 0; i < stored.GetSize(); ++i) {
        CString source;
        AfxExtractSubString(source, stored[i], 0, u'|');
        EXPECT_EQ(source.ToFileName(), (m_dir / cases[i].local).string()) << cases[i].local;
    }
    const fs::path site = m_dir / "site";
    r = RunHost("publish " + ShellQuote(site.string()) + " --project " + project);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<unsigned char> bytes = ReadBytes(site / "index.html");
    const std::string page(bytes.begin(), bytes.end());
    size_t from = 0;
    for (const Case& c : cases) {
        const size_t at = page.find("data-src=\"", from);
        ASSERT_NE(at, std::string::npos) << c.local;
        from = at + 10;
        const std::string address = page.substr(from, page.find('"', from) - from);
        const std::string name = PercentDecoded(address);
        EXPECT_EQ(name.rfind(std::string("audio/") + c.published, 0), 0u) << c.local << " as " << address;
        EXPECT_EQ(ReadBytes(site / name), ReadBytes(m_dir / c.local)) << c.local << " as " << address;
    }
}

TEST(TerminalText, EscapesControlsBidiAndBrokenUtf8) {
    struct Case {
        const char* in;
        bool keepLines;
        const char* out;
    } const cases[] = {
        {"plain \u00e9t\u00e9 \u4e2d", false, "plain \u00e9t\u00e9 \u4e2d"},
        {"\x1b]0;T\a", false, "\\x1b]0;T\\x07"},
        {"tab\tdel\x7f", false, "tab\\x09del\\x7f"},
        {"a\nb", false, "a\\x0ab"},
        {"a\nb", true, "a\nb"},
        {"c1 \u0085 \u009b", false, "c1 \\u0085 \\u009b"},
        {"\u202e\u2066\u200f\u061c", false, "\\u202e\\u2066\\u200f\\u061c"},
        {"bytes \xff\xc3(", false, "bytes \\xff\\xc3("},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80", false, "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80"},
        {"\xf0\x9f\x8e\xb5 note", false, "\xf0\x9f\x8e\xb5 note"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalText(c.in, c.keepLines), c.out) << c.in;
}

// Only the untouched sample list is replaced: a list with one sample
// changed, or with fewer of them, is the designer's own and is appended to.
TEST_F(AddTracksTest, OnlyTheUntouchedSampleListIsReplaced) {
    const std::vector<BYTE> fresh = ReadBytes(m_record);
    const std::vector<std::string> samples = Tracks(fresh);
    ASSERT_EQ(samples.size(), 5u);
    struct Case {
        const char* what;
        std::function<void(CStringArray&)> change;
        size_t kept;
    };
    const Case cases[] = {
        {"untouched", [](CStringArray&) {}, 0},
        {"one title changed",
         [](CStringArray& l) { l[1] = l[1].Left(l[1].Find(u'|')) + u"|Mine|A|B|C|D|1|1:00"; }, 5},
        {"one removed", [](CStringArray& l) { l.RemoveAt(4); }, 4},
        {"in another order",
         [](CStringArray& l) {
             const CString first = l[0];
             l[0] = l[1];
             l[1] = first;
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RecordItem> items = ReadRecordItems(fresh);
        c.change(items[kRecordTracksItem - 1].list);
        const std::vector<BYTE> changed = WriteRecordItems(items);
        WriteBytes(m_record, std::string(changed.begin(), changed.end()));
        const std::vector<std::string> before = Tracks(ReadBytes(m_record));
        HostRun r = Host("add-tracks " + F("three.ogg") + " --record " + ShellQuote(m_record.string()));
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<std::string> after = Tracks(ReadBytes(m_record));
        ASSERT_EQ(after.size(), c.kept + 1);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + long(c.kept), before.begin()));
        EXPECT_EQ(after.back().rfind(m_dir.path.string() + "/three.ogg|Third|", 0), 0u) << after.back();
    }
}

// A page that still holds the samples publishes, with a warning that names
// the player; once the designer's tracks are in, the warning is gone.
TEST_F(AddTracksTest, PublishingTheSampleTracksWarnsThatTheyArePlaceholders) {
    const std::string site = ShellQuote((m_dir / "site").string()), record = ShellQuote(m_record.string());
    HostRun r = RunHost("publish " + site + " --record " + record + " --players 2");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* id : {"lumivox1", "lumivox2"})
        EXPECT_NE(r.err.find(std::string("warning: ") + id +
                             " still holds the sample tracks: they are placeholders"),
                  std::string::npos)
            << r.err;
    ASSERT_EQ(Host("add-tracks " + F("three.ogg") + " --record " + record).status, 0);
    r = RunHost("publish " + site + " --record " + record);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("sample tracks"), std::string::npos) << r.err;
}

TEST_F(AddTracksTest, ARefusedFileLeavesTheListAndTheFolderAsTheyWere) {
    WriteBytes(m_dir / "notes.mp3", "not music");
    const auto record = ReadBytes(m_record);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no set order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after notes.mp3 is written, so any difference later comes from the command itself.
    const auto files = listing();
    // The good file with a cover goes first in both cases, so a command that wrote covers as it
    // went would leave one.png behind.
    for (const std::string& args : {F("one.flac") + " " + F("notes.mp3") + " " + F("three.ogg"),
                                    F("one.flac") + " " + F("missing.wav")}) {
        SCOPED_TRACE(args);
        HostRun r = Host("add-tracks " + args + " --record " + ShellQuote(m_record.string()));
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_TRUE(r.out.find("notes.mp3") != std::string::npos ||
                    r.out.find("missing.wav") != std::string::npos)
            << r.out;
        EXPECT_EQ(ReadBytes(m_record), record);
        EXPECT_EQ(listing(), files) << "no cover was written for the files before the refused one";
    }

    // A "|" in the path would split the stored track: refused too.
    fs::copy_file(m_dir / "three.ogg", m_dir / "a|b.ogg");
    // The copy is real audio, so only its path gives a reason to refuse it.
    HostRun r = Host("add-tracks " + F("a|b.ogg") + " --record " + ShellQuote(m_record.string()));
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"|\""), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(m_record), record);
}

// Silence is audio with tags and a length, but nothing to bring to a level:
// the track is added without a loudness and the user hears why.
TEST_F(AddTracksTest, AFileThatCannotBeMeasuredIsAddedWithAWarning) {
    Shell("ffmpeg -v error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 2 -c:a pcm_s16le " + F("quiet.wav"));
    HostRun r = Host("add-tracks " + F("quiet.wav") + " " + F("one.flac") + " --record " +
                     ShellQuote(m_record.string()));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> after = Tracks(ReadBytes(m_record));
    EXPECT_EQ(after[after.size() - 2], m_dir.path.string() + "/quiet.wav|quiet||||||0:02");
    EXPECT_NE(after.back().find(" LUFS "), std::string::npos) << after.back();
    EXPECT_NE(r.out.find("warning: " + m_dir.path.string() + "/quiet.wav cannot be measured"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("not measured"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Measuring loudness"), std::string::npos) << "no progress line into a pipe\n"
                                                                   << r.out;
}

// Its name taken by another file, and the next free one too long for the
// file system: the cover cannot go into the record's cover folder, and
// nothing is added.
TEST_F(AddTracksTest, ACoverItsFolderCannotTakeIsReportedWithTheWayOut) {
    const std::string stem(250, 'x');
    fs::copy_file(m_dir / "one.flac", m_dir / (stem + ".flac"));
    fs::create_directory(m_dir / "player-covers");
    WriteBytes(m_dir / "player-covers" / (stem + ".png"), "another picture");
    const auto record = ReadBytes(m_record);
    HostRun r =
        Host("add-tracks " + F((stem + ".flac").c_str()) + " --record " + ShellQuote(m_record.string()));
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("--covers DIR"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(m_record), record);
    fs::create_directory(m_dir / "covers");
    r = Host("add-tracks " + F((stem + ".flac").c_str()) + " --record " + ShellQuote(m_record.string()) +
             " --covers " + F("covers"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(m_dir / "covers" / (stem + ".png")));
}

TEST_F(AddTracksTest, IntoAProjectsPlayerWithCoversInAFolderOfTheirOwn) {
    const fs::path project = m_dir / "site.lvxp";
    ASSERT_EQ(Host("project-new " + ShellQuote(project.string()) + " --players 2").status, 0);
    fs::create_directory(m_dir / "covers");
    HostRun r = Host("add-tracks " + F("one.flac") + " --project " + ShellQuote(project.string()) +
                     " --player lumivox2 --covers " + ShellQuote((m_dir / "covers").string()));
    ASSERT_EQ(r.status, 0) << r.out;
    Project p = LoadProject(project.string());
    const auto first = Tracks(p.Find("lumivox1")->record), second = Tracks(p.Find("lumivox2")->record);
    EXPECT_EQ(first.size(), 5u) << "the other player keeps its tracks";
    ASSERT_EQ(second.size(), 1u) << "the sample tracks made way for the added one";
    EXPECT_NE(second.back().find("|" + (m_dir / "covers" / "one.png").string() + "|"), std::string::npos)
        << second.back();
    EXPECT_TRUE(fs::exists(m_dir / "covers" / "one.png"));
    EXPECT_FALSE(fs::exists(m_dir / "one.png"));

    // Without --covers they are kept beside the project, named after it.
    r = Host("add-tracks " + F("one.flac") + " --project " + ShellQuote(project.string()) +
             " --player lumivox1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadBytes(m_dir / "site-covers" / "one.png"), ReadBytes(m_dir / "art.png"));
    EXPECT_FALSE(fs::exists(m_dir / "one.png"));

    // Which player must be said when the project has several.
    r = Host("add-tracks " + F("one.flac") + " --project " + ShellQuote(project.string()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("--player"), std::string::npos) << r.out;
}

// A cancel (the studio's progress dialog) before the first file is read, or
// once one is measured: nothing comes back and no cover is written.
TEST_F(AddTracksTest, ACancelledReadingWritesNoCoverAndReturnsNoTrack) {
    for (size_t after : {0u, 1u}) {
        SCOPED_TRACE("cancelled once " + std::to_string(after) + " file(s) are measured");
        std::atomic<size_t> measured{0};
        TrackReading how;
        how.coverFolder = (m_dir.path / ("covers-" + std::to_string(after))).string();
        how.createFolder = true;
        how.progress = [&](size_t done, size_t) { measured = done; };
        how.cancelled = [&] { return measured >= after; };
        const std::vector<std::string> files = {(m_dir.path / "one.flac").string(),
                                                (m_dir.path / "three.ogg").string()};
        EXPECT_THROW(TrackRecordsFromFiles(files, how), WorkCancelled);
        EXPECT_FALSE(fs::exists(how.coverFolder)) << "one.flac's cover was written";
    }
}

} // namespace
