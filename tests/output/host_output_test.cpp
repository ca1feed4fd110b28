// The host's text commands and its published page: "$ID$" handling, the
// options every command takes, the page's parts and order, several players.
#include "host/module.h"
#include "host/page.h"
#include "host/session.h"
#include "tests/output/page_fixture.h"
#include "tests/support/host_run.h"
#include "tests/support/publish_folders.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Leaves standard error out, so the text compared is what the command prints on standard output.
// Tests that need the messages call RunHost themselves or use HostPublishReport::Publish.
HostRun Host(const std::vector<std::string>& args) {
    return RunHost(args, HostStderr::Dropped);
}

// Reads in binary, so the "\r\n" line ends and the raw bytes stay as written. A file that cannot
// be opened reads as an empty string, so comparing with text that is not empty also proves that
// the file is there.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the places where part starts. The search goes on one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa". Part must not be empty, since an empty
// string is found at every position.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Gives each test its own temporary folder: gtest makes a new fixture object for every test, so no
// record, project or site is left over from another one.
class HostOutput : public ::testing::Test {
  protected:
    // Saves the element's state as a record file and returns its path, ready for --record. Calling
    // it again with the same name overwrites the file, so a test that needs two records at once
    // must name the second one.
    std::string Record(CBrixelExtension& e, const std::string& name = "player.lvxr") {
        const std::vector<BYTE> bytes = RecordOf(e);
        const fs::path p = base / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a host process is started to read it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    const TempFolder base{"lvx-host-output"};
};

// Covers two placeholders that touch, where the "$" closing the first must not be taken as the
// opening of the second, and an unfinished "$ID", which stays as it is.
TEST(ReplaceId, EveryPlaceholder) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"#$ID$ .a, #$ID$ .b", "#p1 .a, #p1 .b"},
        {"$ID$$ID$", "p1p1"},
        {"no placeholder", "no placeholder"},
        {"$ID", "$ID"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceId(c.text, "p1"), c.expected) << c.text;
}

// Runs each text command as a process and compares its output with what an element in this process
// returns for the same state. The expected texts are therefore not written out here; only the
// final check pins literal values.
TEST_F(HostOutput, TextCommandsPrintTheModuleTexts) {
    CBrixelExtension e;
    // A record for width 768 makes bpcss 768 differ from the default view. Its first field, 20,
    // and its last, 120, are the ones that the literal check at the end looks for, as 27px and
    // 120px.
    e.m_breakpointData.SetAt(u"768", u"20|5|1|1|30|120");
    const std::string record = Record(e);
    // What the host's options set, applied here to a second element.
    CBrixelExtension local;
    local.m_tracks.Add(u"/music/local.mp3|Local");
    const std::string localRecord = Record(local, "local.lvxr");
    // The in-process counterpart of "--folder mp3=audio/": a bar instead of the equals sign, and
    // no closing slash, which must make no difference to the text.
    SetFolders(local, {u"mp3|audio"});
    local.SetSharedFolder(u"../");
    CBrixelExtension styled;
    SetFolders(styled, {u"css|styles"});

    // The arguments leave out --raw and --id, which the loop adds; raw is the module's text with
    // "$ID$" still in it. The head case has no --record, so it is compared with an element in its
    // default state.
    struct Case {
        std::vector<std::string> args;
        std::string raw;
    } const cases[] = {
        {{"html", "--record", record}, e.GetHtml(u"").ToUtf8()},
        {{"html", "--record", localRecord, "--shared", "../", "--folder", "mp3=audio/"},
         local.GetHtml(u"").ToUtf8()},
        {{"css", "--record", record}, e.GetCSS().ToUtf8()},
        {{"bpcss", "768", "--record", record}, e.GetBreakPointCSS(0, 0, 768, 0).ToUtf8()},
        {{"bpcss", "-1", "--record", record}, e.GetBreakPointCSS(0, 0, -1, 0).ToUtf8()},
        {{"head", "--folder", "css=styles"}, styled.GetHeaderHtml().ToUtf8()},
    };
    // Each case runs three times: with --raw, with no identifier, and with a given one.
    for (const Case& c : cases) {
        std::vector<std::string> raw = c.args;
        raw.push_back("--raw");
        const HostRun r = Host(raw);
        EXPECT_EQ(r.status, 0) << c.args[0];
        // Compared inside EXPECT_TRUE so that a failure prints the host's text once, not two long
        // texts.
        EXPECT_TRUE(r.out == c.raw) << c.args[0] << ":\n" << r.out;
        // Without a placeholder in the text the two comparisons below would hold whatever the host
        // did with identifiers, so each case must have at least one.
        EXPECT_GT(Count(r.out, "$ID$"), 0u) << c.args[0];

        // With neither --raw nor --id the host fills in its default identifier, lumivox1.
        const HostRun plain = Host(c.args);
        EXPECT_TRUE(plain.out == ReplaceId(c.raw, "lumivox1")) << c.args[0] << ":\n" << plain.out;
        std::vector<std::string> named = c.args;
        // Placed before the command name on purpose: the host has to accept an option there as
        // well as after the command, where --raw went above.
        named.insert(named.begin(), {"--id", "side_player"});
        EXPECT_TRUE(Host(named).out == ReplaceId(c.raw, "side_player")) << c.args[0];
    }
    // The breakpoint record is what bpcss shows.
    EXPECT_NE(Host({"bpcss", "768", "--record", record})
                  .out.find("   font-size: 27px;\r\n   --lvx-art-size: 120px;"),
              std::string::npos);
}

// Status 2 stands for a command line the host cannot accept, apart from status 1, which the
// publish tests below expect when the work itself fails. The cases are a missing, non-numeric or
// surplus argument, a player count of 0, --raw on publish, an identifier that starts with a digit,
// and a folder option with no equals sign.
TEST_F(HostOutput, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"bpcss"},
        {"bpcss", "wide"},
        {"bpcss", "1", "2"},
        {"html", "extra"},
        {"publish"},
        {"publish", (base / "a").string(), "--players", "0"},
        {"publish", (base / "b").string(), "--raw"},
        {"html", "--id", "1bad"},
        {"css", "--folder", "novalue"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(Host(args).status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
}

// Publishes with no record and compares the whole page, so a part that is added, dropped or moved
// fails here. The expected text has to change together with the page writer.
TEST_F(HostOutput, PublishWritesACompletePage) {
    const fs::path site = base / "site";
    const HostRun r = Host({"publish", site.string()});
    ASSERT_EQ(r.status, 0);
    const std::string page = ReadAll(site / "index.html");
    CBrixelExtension e;
    std::vector<CString> folders;
    // Publish uses this folder table when no --folder is given. The local element needs the same
    // one, or its links to the script and stylesheet would differ from the page's.
    for (const std::string& f : DefaultPublishFolders())
        folders.push_back(CString::FromUtf8(f));
    SetFolders(e, folders);
    const auto id = [](const CString& s) { return ReplaceId(s.ToUtf8(), "lumivox1"); };
    // The 768 block has to stand before the 480 block: on a narrow screen both media queries
    // match, and of two equally specific rules the later one wins.
    const std::string expected =
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n" +
        std::string(kPageGeneratorMark) +
        "\r\n<title>Lumivox player</title>\r\n"
        "<meta name=\"description\" content=\"" +
        PageContent().description +
        "\">\r\n<meta name=\"lumivox-site\" content=\"swap resume\">\r\n"
        "<link rel=\"icon\" href=\"data:,\">\r\n" +
        id(e.GetHeaderHtml()) + "<style>\r\n" + id(e.GetCSS()) + "@media (max-width: 768px)\r\n{\r\n" +
        id(e.GetBreakPointCSS(0, 0, 768, 0)) + "}\r\n@media (max-width: 480px)\r\n{\r\n" +
        id(e.GetBreakPointCSS(0, 0, 480, 0)) +
        "}\r\n</style>\r\n</head>\r\n<body>\r\n<main class=\"lvx-page\">\r\n<h1>Lumivox "
        "player</h1>\r\n</main>\r\n" +
        id(e.GetHtml(u"")) + "</body>\r\n</html>\r\n";
    EXPECT_TRUE(page == expected) << page;
    // The expected page takes its links from the same module code, so this one is also pinned as a
    // literal.
    EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"css/lumivox.css\">"), std::string::npos);
    // The runtime files must arrive byte for byte as the build made them.
    EXPECT_EQ(ReadAll(site / "js/lumivox.min.js"), ReadAll(fs::path(LVX_BINARY_DIR) / "web/lumivox.min.js"));
    EXPECT_EQ(ReadAll(site / "css/lumivox.css"), ReadAll(fs::path(LVX_BINARY_DIR) / "web/lumivox.css"));
}

// The number that ends --id is where counting starts: with deck7 and three players the identifiers
// are deck7, deck8 and deck9.
TEST_F(HostOutput, PublishSeveralPlayersWithDistinctIdentifiers) {
    CBrixelExtension e;
    // The widths are entered out of order, so the page has to sort them. 768 and 480 are on a page
    // without any record too; 1024 and 600 come on top, and the record for 768 must not make a
    // second block, which leaves four.
    e.m_breakpointData.SetAt(u"1024", u"14|20|12|8|36|100");
    e.m_breakpointData.SetAt(u"600", u"10");
    e.m_breakpointData.SetAt(u"768", u"11");
    e.m_breakpointData.SetAt(u"wide", u"11");
    const fs::path site = base / "many";
    ASSERT_EQ(
        Host({"publish", site.string(), "--players", "3", "--record", Record(e), "--id", "deck7"}).status, 0);
    const std::string page = ReadAll(site / "index.html");
    // A placeholder left in place would tie markup, script or styles to no player at all.
    EXPECT_EQ(Count(page, "$ID$"), 0u);
    // Each player needs its own element, its own script object and its own rules, once each; a
    // repeated identifier would show up as a count above one.
    for (const char* id : {"deck7", "deck8", "deck9"}) {
        const std::string s = id;
        EXPECT_EQ(Count(page, "<div id=\"" + s + "\" class=\"lumivox\""), 1u) << s;
        EXPECT_EQ(Count(page, "   var " + s + " = new Lumivox('#" + s + "');\r\n"), 1u) << s;
        EXPECT_EQ(Count(page, "#" + s + "\r\n{\r\n   position: fixed !important;"), 1u) << s;
        // One breakpoint block per page breakpoint.
        EXPECT_EQ(Count(page, "#" + s + " .lvx-icon-btn:not(.lvx-play)\r\n"), 4u) << s;
    }
    // The runtime files are linked once, whatever the number of players.
    EXPECT_EQ(Count(page, "lumivox.min.js"), 1u);
    EXPECT_EQ(Count(page, "css/lumivox.css"), 1u);
    EXPECT_EQ(Count(page, "fonts.googleapis.com"), 1u);
    // Widest first; -1 and keys that are not numbers are not breakpoints.
    const size_t w1024 = page.find("@media (max-width: 1024px)\r\n{\r\n#deck7\r\n{\r\n   font-size: 19px;");
    const size_t w768 = page.find("@media (max-width: 768px)\r\n{\r\n#deck7\r\n{\r\n   font-size: 15px;");
    const size_t w600 = page.find("@media (max-width: 600px)\r\n{\r\n#deck7\r\n{\r\n   font-size: 13px;");
    const size_t w480 = page.find("@media (max-width: 480px)\r\n{\r\n#deck7\r\n{\r\n   font-size: 16px;");
    EXPECT_NE(w1024, std::string::npos);
    // npos is the largest size_t, so a rising order that ends in a position that was found proves
    // that all four blocks are there.
    EXPECT_LT(w1024, w768);
    EXPECT_LT(w768, w600);
    EXPECT_LT(w600, w480);
    EXPECT_NE(w480, std::string::npos);
    EXPECT_EQ(Count(page, "@media (max-width: "), 4u + 3u); // four blocks plus each player's stacking rule
}

// Even loudness is the page's setting for each player: on, the page carries
// the measured gains; off (on the command line, or kept in the project), none.
TEST_F(HostOutput, EvenLoudnessOffPublishesNoGains) {
    CBrixelExtension e;
    e.m_tracks.RemoveAll();
    e.m_tracks.Add(u"https://x.test/a.mp3|A|||||||-24.10 LUFS -7.25 dBTP 6.10 dB");
    e.m_tracks.Add(u"https://x.test/b.mp3|B");
    e.m_tracks.Add(u"https://x.test/c.mp3|C|||||||-8.00 LUFS -0.10 dBTP -10.00 dB");
    const std::string record = Record(e);
    const std::string project = (base / "site.lvxp").string();
    // The project starts with no players, so the one added next is its only player and the counts
    // below are those of its three tracks.
    ASSERT_EQ(Host({"project-new", project, "--players", "0"}).status, 0);
    ASSERT_EQ(Host({"project-add", project, "--record", record, "--id", "deck"}).status, 0);
    struct Case {
        const char* name;
        std::vector<std::string> setting; // an even-loudness command first, or none
        std::vector<std::string> publish;
        size_t gains;
    } cases[] = {
        {"record", {}, {"--record", record}, 2},
        {"record, switched off", {}, {"--record", record, "--no-even-loudness"}, 0},
        {"project", {}, {"--project", project}, 2},
        {"project, player off", {"off"}, {"--project", project}, 0},
        {"project, player on again", {"on"}, {"--project", project}, 2},
    };
    // The order of the cases matters: the setting is stored in the project file, so "off" lasts
    // into later runs until the "on" case turns it back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.setting.empty()) {
            const HostRun r = Host({"even-loudness", c.setting[0], "--project", project, "--player", "deck"});
            ASSERT_EQ(r.status, 0) << r.out;
        }
        // All cases publish to the same folder. Each page replaces the one before it, which the
        // host allows because it published that page itself.
        const fs::path site = base / "gain";
        std::vector<std::string> args = {"publish", site.string(), "--id", "deck"};
        args.insert(args.end(), c.publish.begin(), c.publish.end());
        const HostRun r = Host(args);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string page = ReadAll(site / "index.html");
        EXPECT_EQ(Count(page, " data-gain=\""), c.gains);
        // The gain on the page is the last number of the third track's measurement, -10.00 dB,
        // without its unit.
        if (c.gains) {
            EXPECT_NE(page.find("data-duration=\"\" data-gain=\"-10.00\"></button>"), std::string::npos);
        }
        // Switching the gains off must remove that attribute alone: the three tracks and their
        // empty durations stay.
        EXPECT_EQ(Count(page, "<button class=\"lvx-track\""), 3u);
        EXPECT_EQ(Count(page, "data-duration=\"\""), 3u);
    }
    // A word other than on or off, and a player the project does not have, must be refused, not
    // ignored.
    EXPECT_NE(Host({"even-loudness", "maybe", "--project", project, "--player", "deck"}).status, 0);
    EXPECT_NE(Host({"even-loudness", "off", "--project", project, "--player", "nobody"}).status, 0);
}

// A measured track's waveform is one of the files the page links: publish
// writes it beside the audio, and says so, failing, when it cannot land.
TEST_F(HostOutput, AWaveformThatDoesNotLandFailsThePublish) {
    CBrixelExtension e;
    e.m_tracks.RemoveAll();
    const fs::path song = base / "music" / "song.mp3";
    fs::create_directories(song.parent_path());
    // The audio file has to exist, because a missing source would fail the first publish by
    // itself.
    std::ofstream(song, std::ios::binary) << "ID3 song bytes";
    e.m_tracks.Add(CString::FromUtf8(song.string()) + u"|Song|||||||-24.10 LUFS -7.25 dBTP 6.10 dB|AAEC/w==");
    const std::string record = Record(e);
    const fs::path site = base / "site";
    HostRun r = Host({"publish", site.string(), "--record", record});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string page = ReadAll(site / "index.html");
    const size_t at = page.find("data-peaks=\"");
    ASSERT_NE(at, std::string::npos) << page;
    // The 12 skipped characters are the length of data-peaks=" and the address runs from there to
    // the next quote.
    const std::string address = page.substr(at + 12, page.find('"', at + 12) - at - 12);
    // The track's last field holds these four bytes in base64. The length is given because the
    // literal starts with a zero byte; without it the string would end there and be empty.
    EXPECT_EQ(ReadAll(site / address), std::string("\x00\x01\x02\xff", 4));
    // A folder where the waveform goes: the rename cannot replace it.
    fs::remove(site / address);
    fs::create_directories(site / address);
    // The message goes to standard error, which Host drops, so this run merges it into the output.
    r = RunHost({"publish", site.string(), "--record", record}, HostStderr::Merged);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(address + ": is not a regular file"), std::string::npos) << r.out;
}

// Giving --folder replaces the default table: wav and js go where the options say, while png and
// css have no entry and land at the top of their trees.
TEST_F(HostOutput, PublishHonoursTheFolderOptions) {
    CBrixelExtension e;
    fs::create_directories(base / "media");
    std::ofstream(base / "media/tone.wav") << "RIFF tone";
    std::ofstream(base / "media/Tom & Jerry.wav") << "RIFF tom";
    std::ofstream(base / "media/cover.png") << "PNG cover";
    MakeHostile(e, CString::FromUtf8((base / "media").string() + "/"));
    const fs::path site = base / "site", root = base / "root";
    // --root is where the media files go on disk, and --shared is how the page addresses that same
    // place. They must agree: seen from site, ../root/ is the folder root.
    ASSERT_EQ(Host({"publish", site.string(), "--record", Record(e), "--folder", "wav=sound", "--folder",
                    "js=scripts", "--root", root.string(), "--shared", "../root/"})
                  .status,
              0);
    EXPECT_EQ(ReadAll(root / "sound/tone.wav"), "RIFF tone");
    EXPECT_EQ(ReadAll(root / "sound/Tom & Jerry.wav"), "RIFF tom");
    EXPECT_EQ(ReadAll(root / "cover.png"), "PNG cover");
    EXPECT_TRUE(fs::exists(site / "scripts/lumivox.min.js"));
    EXPECT_TRUE(fs::exists(site / "lumivox.css"));
    const std::string page = ReadAll(site / "index.html");
    EXPECT_NE(page.find("data-src=\"../root/sound/tone.wav\""), std::string::npos);
    // The address is percent-encoded, a space as %20 and an ampersand as %26, while the file on
    // disk keeps its plain name.
    EXPECT_NE(page.find("data-src=\"../root/sound/Tom%20%26%20Jerry.wav\""), std::string::npos);
    EXPECT_NE(page.find("data-cover=\"../root/cover.png\""), std::string::npos);
    EXPECT_NE(page.find("<script type=\"text/javascript\" src=\"scripts/lumivox.min.js\" defer></script>"),
              std::string::npos);
    // Texts from the record must not turn into markup. A second "</style>" would mean that a value
    // had ended the stylesheet early.
    EXPECT_EQ(page.find("<script>window"), std::string::npos);
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_EQ(Count(page, "</style>"), 1u);
}

// The page publishes each player's default view, whichever breakpoint was selected.
TEST_F(HostOutput, PublishUsesTheDefaultViewForThePlainStylesheet) {
    CBrixelExtension e;
    e.m_breakpointData.SetAt(u"480", u"30|10|1|1|20|60");
    const fs::path site = base / "bp";
    ASSERT_EQ(Host({"publish", site.string(), "--record", Record(e), "--breakpoint", "480"}).status, 0);
    const std::string page = ReadAll(site / "index.html");
    // Selecting breakpoint 480 must not leak its values into the plain rules, which keep the
    // default 16px; the record's values belong inside the media block.
    EXPECT_NE(page.find("   font-size: 16px;\r\n}\r\n#lumivox1 .lvx-shell"), std::string::npos);
    EXPECT_NE(page.find("@media (max-width: 480px)\r\n{\r\n#lumivox1\r\n{\r\n   font-size: 48px;"),
              std::string::npos);
}

// What a publish reports about the files its page links: each run goes
// through a shell, so that a file-size limit can stand in for a full disk.
class HostPublishReport : public HostOutput {
  protected:
    // The status is -1 when the shell did not exit normally, so a crash cannot pass for one of the
    // expected codes.
    struct Run {
        int status;
        std::string err;
    };
    // Ignoring XFSZ makes a write beyond the limit fail with an error instead of killing the
    // process, and the host inherits that from the shell. The limit holds for this shell and its
    // children only, not for the test process. Paths are quoted once for the inner command, and
    // the whole command again for sh -c. The log lies outside the site, so it cannot disturb what
    // is checked there.
    Run Publish(const std::string& record, const std::string& limit = "") {
        const std::string log = (base / "stderr").string();
        std::string cmd = "trap '' XFSZ; " + (limit.empty() ? std::string() : "ulimit -f " + limit + "; ") +
                          ShellQuote(LVX_HOST_PATH) + " --module " + ShellQuote(LVX_MODULE_PATH) +
                          " publish " + ShellQuote(site.string()) + " --record " + ShellQuote(record) +
                          " >/dev/null 2>" + ShellQuote(log);
        const int st = std::system(("sh -c " + ShellQuote(cmd)).c_str());
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadAll(log)};
    }
    // Makes a record whose only track has the given source and cover; an empty cover means that
    // just the source is to be copied. Each call writes the same record file, so only the latest
    // record is valid.
    std::string OneTrack(const std::string& source, const std::string& cover = "") {
        CBrixelExtension e;
        e.m_tracks.RemoveAll();
        const CString fields[kTrackFieldCount] = {
            CString::FromUtf8(source), u"T", u"A", CString::FromUtf8(cover), u"", u"", u"", u""};
        e.m_tracks.Add(LvxJoinTrack(fields));
        return Record(e);
    }
    // The site folder is named but not created, since publish has to make it; tests that need
    // something in it beforehand create it themselves.
    void SetUp() override {
        HostOutput::SetUp();
        site = base / "site";
        fs::create_directories(base / "media");
        std::ofstream(base / "media/song.mp3") << "ID3 song";
    }
    fs::path site;
};

// The cover is a file that exists, so exactly one file fails and the message has to say "1 file".
// The page and the runtime files are still written: a missing source makes the publish incomplete
// but does not undo it.
TEST_F(HostPublishReport, ASourceThatIsGoneFailsThePublishAndNamesTheFile) {
    const Run r = Publish(OneTrack((base / "media/gone.mp3").string(), (base / "media/song.mp3").string()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("but 1 file did not land:\n  " + (site / "audio/gone.mp3").string() + " (from " +
                         (base / "media/gone.mp3").string() + "): was not written"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(site / "index.html"));
    EXPECT_TRUE(fs::exists(site / "js/lumivox.min.js"));
}

// Standard error must be completely empty, so a warning added to the normal path would fail here.
TEST_F(HostPublishReport, ACompletePublishSucceedsQuietly) {
    const Run r = Publish(OneTrack((base / "media/song.mp3").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadAll(site / "audio/song.mp3"), "ID3 song");
}

// A disk that fills up halfway through a copy: the republish fails, names the
// file, and keeps the copy of last time whole instead of a truncated one.
TEST_F(HostPublishReport, AShortWriteKeepsTheLastGoodCopyAndFails) {
    const std::string record = OneTrack((base / "media/big.mp3").string());
    // The two versions differ in length and letter, so the check at the end can tell the old copy
    // from a new or a cut one.
    std::ofstream(base / "media/big.mp3") << std::string(100000, 'a');
    ASSERT_EQ(Publish(record).status, 0);
    std::ofstream(base / "media/big.mp3") << std::string(400000, 'b');
    // The limit comes to 131072 bytes, so the 400000 bytes of the new version cannot be written in
    // full.
    const Run r = Publish(record, "256"); // 256 blocks of 512 bytes: the page and runtime files fit
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(site.string() + "/audio/big.mp3 (from "), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(site / "audio/big.mp3"), std::string(100000, 'a'));
    // The copy must be the only entry in the folder: a partly written temporary file may not stay
    // behind.
    for (const auto& f : fs::directory_iterator(site / "audio"))
        EXPECT_EQ(f.path().filename(), "big.mp3");
}

// The site's audio folder is a link to a folder outside it. The publish must fail and name the
// link, and the folder it points to must stay empty.
TEST_F(HostPublishReport, AFolderLinkInTheSiteIsReportedAndNotWrittenThrough) {
    fs::create_directories(base / "elsewhere");
    fs::create_directories(site);
    fs::create_directory_symlink(base / "elsewhere", site / "audio");
    const Run r = Publish(OneTrack((base / "media/song.mp3").string()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(
        r.err.find((site / "audio").string() + " is a symbolic link; publishing does not write through it"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
}

// Opening a pipe for reading waits until something writes to it, so a publish that tried to copy
// this one would hang. Unlike a missing source, this gives a warning and status 0.
TEST_F(HostPublishReport, APipeIsLeftOffThePageWithAWarning) {
    ASSERT_EQ(::mkfifo((base / "media/pipe.mp3").c_str(), 0644), 0);
    const Run r = Publish(OneTrack((base / "media/pipe.mp3").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "lumivox-host: warning: " + (base / "media/pipe.mp3").string() +
                         " is not a regular file; it was left off the page\n");
    // The track stays on the page with an empty address, so no link leads to a file that was not
    // published.
    EXPECT_NE(ReadAll(site / "index.html").find("data-src=\"\""), std::string::npos);
    EXPECT_FALSE(fs::exists(site / "audio/pipe.mp3"));
}
// The demo command publishes into the site folder below the one it is given, so the link there
// blocks its images. --no-serve makes it return instead of staying up as a server.
TEST_F(HostPublishReport, TheDemoFailsWhenItsFilesDoNotLand) {
    const fs::path demo = base / "demo";
    fs::create_directories(demo / "site");
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", demo / "site/images");
    const std::string log = (base / "stderr").string();
    const int st =
        std::system((ShellQuote(LVX_HOST_PATH) + " --module " + ShellQuote(LVX_MODULE_PATH) + " demo " +
                     ShellQuote(demo.string()) + " --no-serve >/dev/null 2>" + ShellQuote(log))
                        .c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << ReadAll(log);
    EXPECT_NE(ReadAll(log).find("did not land"), std::string::npos) << ReadAll(log);
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
}
// One element keeps its own files of one name apart, but two players cannot
// know of each other: when both publish a different file to one place, the
// host says so instead of letting one card play the other's file.
TEST_F(HostPublishReport, TwoPlayersPublishingDifferentFilesToOnePlaceAreReported) {
    fs::create_directories(base / "a");
    fs::create_directories(base / "b");
    std::ofstream(base / "a/song.mp3") << "from a";
    std::ofstream(base / "b/song.mp3") << "from b, longer";
    // Declared first so that it is destroyed last, after the elements it created. The players hold
    // plain pointers to the elements and are destroyed before them.
    ElementModule module(LVX_MODULE_PATH);
    std::vector<ElementModule::Element> elements;
    std::vector<PagePlayer> players;
    for (const char* dir : {"a", "b"}) {
        elements.push_back(module.Create());
        // The asset list has the audio sources in its first half and the covers in its second.
        // Each source becomes this player's song.mp3 and each cover is emptied, so the players can
        // clash over that one file only.
        const int n = elements.back()->GetAssetCount() / 2;
        for (int i = 0; i < n; ++i) {
            elements.back()->SetAssetFileName(i, Wide((base / dir / "song.mp3").string()));
            elements.back()->SetAssetFileName(n + i, u"");
        }
        players.push_back({elements.back().get(), std::string("player_") + dir});
    }
    // PublishPage reports an incomplete publish by throwing, so returning normally is the failure
    // here. The message must name the shared destination and both sources, the first player's
    // first.
    try {
        PublishPage(players, {}, DefaultPublishFolders(), site.string());
        ADD_FAILURE() << "the publish was reported complete";
    } catch (const PublishIncomplete& e) {
        ASSERT_FALSE(e.failures.empty());
        EXPECT_NE(e.failures[0].find((site / "audio/song.mp3").string() + ": both " +
                                     (base / "a/song.mp3").string() + " and " +
                                     (base / "b/song.mp3").string()),
                  std::string::npos)
            << e.what();
    }
}
// An index.html that Lumivox did not publish is the designer's own work:
// publishing stops before writing anything and says how to go on, unless
// told to replace it; a page Lumivox published is replaced without a word.
TEST_F(HostPublishReport, APageLumivoxDidNotPublishIsReplacedOnlyWhenToldTo) {
    const std::string record = OneTrack((base / "media/song.mp3").string());
    const fs::path page = site / "index.html";
    // The extra text is added to the command as it is, so an option passed here must start with a
    // space.
    const auto publish = [&](const std::string& extra) {
        return RunHost("publish " + ShellQuote(site.string()) + " --record " + ShellQuote(record) + extra);
    };
    struct Case {
        const char* what;
        std::function<void()> make; // what is in the folder before publishing
        bool own;
    };
    // In the second case the mark comes after 5000 spaces, too far into the file to count as the
    // sign of a published page. In the third, index.html is a link to a page outside the site,
    // which counts as the designer's own too.
    const Case cases[] = {
        {"the designer's page", [&] { std::ofstream(page) << "<html><p>My own page</p></html>"; }, false},
        {"a page that only names Lumivox later on",
         [&] { std::ofstream(page) << std::string(5000, ' ') << kPageGeneratorMark; }, false},
        {"a link to another page",
         [&] {
             std::ofstream(base / "elsewhere.html") << "elsewhere";
             fs::create_symlink(base / "elsewhere.html", page);
         },
         false},
        {"a page Lumivox published", [&] { ASSERT_EQ(publish("").status, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty site. Removing the site removes a link in it but not the
        // file the link points to.
        fs::remove_all(site);
        fs::create_directories(site);
        c.make();
        const std::string before = ReadAll(page);
        HostRun r = publish("");
        // A page that Lumivox published needs no --replace, so the checks for a refusal do not
        // apply to it.
        if (c.own) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(page.string() + " is a page that Lumivox did not publish; publishing here would "
                                             "replace it. Give --replace to replace it"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(ReadAll(page), before);
        EXPECT_FALSE(fs::exists(site / "js")) << "nothing is written before the page is replaced";
        EXPECT_FALSE(fs::exists(site / "audio"));

        r = publish(" --replace");
        EXPECT_EQ(r.status, 0) << r.err;
        // After --replace the page must be a regular file, even where a link stood before.
        EXPECT_FALSE(fs::is_symlink(page));
        EXPECT_NE(ReadAll(page).find(kPageGeneratorMark), std::string::npos);
        EXPECT_EQ(ReadAll(site / "audio/song.mp3"), "ID3 song");
    }
    EXPECT_EQ(ReadAll(base / "elsewhere.html"), "elsewhere") << "the link was replaced, not written through";
}
// Where the media root and the folder table bring a track file to the page's
// own place, the module cannot see it: the host refuses before writing.
TEST_F(HostPublishReport, ATrackFileThatWouldLandOnThePageIsRefused) {
    std::ofstream(base / "media/index.html") << "<script>alert(1)</script>";
    const std::string record = OneTrack((base / "media/index.html").string());
    const fs::path pages = site / "pages";
    // The media root is site and the table sends html files to pages, so the track's index.html
    // would land at site/pages/index.html, which is the very page this command writes.
    HostRun r = RunHost("publish " + ShellQuote(pages.string()) + " --record " + ShellQuote(record) +
                        " --root " + ShellQuote(site.string()) + " --folder html=pages");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find((base / "media/index.html").string() + " would be published as " +
                         (pages / "index.html").string() + ", a file that publishing writes itself"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(pages / "index.html"));
}
// A site of several pages: a track file that would land on another page of
// the site is refused as one on the page itself is, and a page of someone
// else's under any of the site's names stops the site before a page is written.
TEST_F(HostPublishReport, TheSitesOtherPagesAreProtectedAsTheFirstIs) {
    const std::string project = (base / "site.lvxp").string();
    auto host = [](const std::string& args) { return RunHost(args); };
    ASSERT_EQ(host("project-new " + ShellQuote(project) + " --players 0").status, 0);
    std::ofstream(base / "media/tour.html") << "<script>alert(1)</script>";
    // The default folder table has no entry for html, so this track file would go to the top of
    // the site, where the page called tour is written as tour.html.
    ASSERT_EQ(host("project-add " + ShellQuote(project) + " --record " +
                   ShellQuote(OneTrack((base / "media/tour.html").string())))
                  .status,
              0);
    ASSERT_EQ(host("project-page-add " + ShellQuote(project) + " tour --title Tour").status, 0);
    const std::string publish = "publish " + ShellQuote(site.string()) + " --project " + ShellQuote(project);
    HostRun r = host(publish);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find((base / "media/tour.html").string() + " would be published as " +
                         (site / "tour.html").string() + ", a file that publishing writes itself"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(site / "tour.html"));

    // With a harmless track, a foreign tour.html stops the site before index.html is written.
    ASSERT_EQ(host("project-new " + ShellQuote(project) + " --players 1").status, 0);
    // The project was just made anew at the same path, this time with a default player in place of
    // the one whose track clashed, so the tour page is added again.
    ASSERT_EQ(host("project-page-add " + ShellQuote(project) + " tour --title Tour").status, 0);
    fs::remove_all(site);
    fs::create_directories(site);
    // The foreign file sits under the name of the second page, so the host has to check all the
    // names before it writes the first page.
    std::ofstream(site / "tour.html") << "<p>the designer's own</p>";
    r = host(publish);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find((site / "tour.html").string() + " is a page that Lumivox did not publish"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(site / "index.html")) << "a page was written before the site was refused";
    EXPECT_EQ(ReadAll(site / "tour.html"), "<p>the designer's own</p>");
}

// Every audio type a track can be made of goes to audio/, every cover type
// to images/, whatever case the name is written in.
TEST(DefaultPublishFolders, EveryAudioAndImageTypeHasItsFolder) {
    CBrixelExtension e;
    std::vector<CString> folders;
    for (const std::string& f : DefaultPublishFolders())
        folders.push_back(CString::FromUtf8(f));
    SetFolders(e, folders);
    struct Case {
        const char* file;
        const char* folder;
    } const cases[] = {
        {"a.mp3", "audio"},   {"a.m4a", "audio"},   {"a.aac", "audio"},  {"a.ogg", "audio"},
        {"a.oga", "audio"},   {"a.opus", "audio"},  {"a.flac", "audio"}, {"A.FLAC", "audio"},
        {"a.wav", "audio"},   {"a.webm", "audio"},  {"a.weba", "audio"}, {"a.m4b", "audio"},
        {"a.jpg", "images"},  {"a.JPEG", "images"}, {"a.png", "images"}, {"a.gif", "images"},
        {"a.webp", "images"}, {"a.avif", "images"}, {"a.svg", "images"}, {"a.bmp", "images"},
        {"a.js", "js"},       {"a.css", "css"},     {"notes.txt", ""},
    };
    // Extensions are matched without regard to case, as A.FLAC and a.JPEG show. One that has no
    // entry, like .txt, gives an empty folder, which is the top of the site.
    for (const Case& c : cases)
        EXPECT_EQ(e.GetPublishSubFolder(CString::FromUtf8(c.file)).ToUtf8(), c.folder) << c.file;
}

// Follows two of the types in the table above through a real publish: the file must land in audio/
// and must not appear at the top of the site as well.
TEST_F(HostPublishReport, FlacAndOpusTracksLandInTheAudioFolder) {
    for (const char* name : {"song.flac", "song.opus"}) {
        SCOPED_TRACE(name);
        std::ofstream(base / "media" / name) << "audio " << name;
        const Run r = Publish(OneTrack((base / "media" / name).string()));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadAll(site / "audio" / name), std::string("audio ") + name);
        EXPECT_FALSE(fs::exists(site / name));
    }
}
} // namespace
