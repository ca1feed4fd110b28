// lumivox-host as a user runs it: commands, options anywhere, clear errors.
#include "host/project.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// wrapper runs in front of the host (e.g. "timeout 10"), for commands that
// would otherwise keep running.
HostRun Host(const std::string& args, const std::string& wrapper = "") {
    // Standard error is merged into the output, so tests can search r.out for error messages as
    // well as for results. Callers put single quotes around paths themselves.
    return RunHost(args, HostStderr::Merged, wrapper);
}

// A file that cannot be opened gives an empty vector rather than an error, so two missing files
// would compare equal. Tests that compare files need a size or status check beside the comparison.
std::vector<char> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The wanted texts include the column spacing, so a change to the layout of info fails here too.
// Ten assets fit five tracks, each counted with a source and a cover.
TEST(HostCli, InfoReportsTheModule) {
    HostRun r = Host("info");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* want :
         {"version:       11", "toolbar text:  Lumivox", "display mode:  3", "minimum size:  480 x 128",
          "assets:        10", "audio-demo-05.mp3", "cover-art-10.jpg"})
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}

// The record is saved, loaded and saved again through the host. Equal bytes show that loading
// loses nothing and that choosing breakpoint 768 does not alter what is stored.
TEST(HostCli, SaveThenLoadIsStableAndOptionsMayFollowTheCommand) {
    const TempFolder t("lvx-cli");
    const auto a = t.path / "a.lvxr", b = t.path / "b.lvxr";
    ASSERT_EQ(Host("save '" + a.string() + "'").status, 0);
    // Both options stand after the command and its FILE, which is the order this test is about.
    HostRun r = Host("save '" + b.string() + "' --record '" + a.string() + "' --breakpoint 768");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Bytes(a), Bytes(b));
    // Rules out two empty or missing files passing as equal.
    EXPECT_GT(Bytes(a).size(), 500u);
}

// Exit status 1 stands for a file that cannot be opened or loaded, and 2 for a command line that
// is wrong in itself. Scripts can tell the two apart, so a new case should keep to this split.
TEST(HostCli, ErrorsAreClearWithNonZeroExit) {
    const TempFolder t("lvx-cli");
    const auto good = t.path / "good.lvxr", bad = t.path / "bad.lvxr";
    ASSERT_EQ(Host("save '" + good.string() + "'").status, 0);
    auto bytes = Bytes(good);
    // Cuts the record off after 300 bytes, so loading runs out of data partway. The good record
    // has to be longer than that, which the size check in the test above bears out. The temporary
    // stream closes at the end of the statement, so the file is complete before the host reads it.
    std::ofstream(bad, std::ios::binary).write(bytes.data(), 300);

    // The message is only a part of the expected output, so the byte offset in a bad record's
    // error, for one, stays free to change.
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"info --record '" + bad.string() + "'", 1, "bad project record at byte "},
        {"info --record '" + (t.path / "missing.lvxr").string() + "'", 1, "cannot open"},
        {"frobnicate", 2, "unknown command"},
        {"info --no-such-option", 2, "unknown option --no-such-option"},
        {"info --breakpoint", 2, "--breakpoint needs a value"},
        {"info --breakpoint wide", 2, "needs an integer"},
        {"save", 2, "save needs one FILE"},
        {"info --id '1bad'", 2, "--id must be"},
        {"html extra", 2, "html takes no arguments"},
        {"css extra", 2, "css takes no arguments"},
        {"head extra", 2, "head takes no arguments"},
        {"iconmap", 2, "iconmap needs one FONT"},
        {"glyph 'Font Awesome'", 2, "glyph needs FONT and NAME"},
        {"family", 2, "family needs one FONT"},
        {"svg play pause", 2, "svg needs one icon NAME"},
    };
    for (const Case& c : cases) {
        HostRun r = Host(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(HostCli, APortOutsideTheRangeIsRefusedBeforeServing) {
    const TempFolder t("lvx-cli");
    const std::string dir = "'" + t.path.string() + "'";
    // The value is the argument as the host receives it, after the shell has taken the quotes off.
    // The error has to repeat it unchanged, so ' 9320' keeps its space and an empty port shows as
    // ''.
    struct Case {
        std::string args, value;
    } cases[] = {
        {"serve " + dir + " --port 70000", "70000"},
        {"serve " + dir + " --port 65536", "65536"},
        {"serve " + dir + " --port -1", "-1"},
        {"serve " + dir + " --port=99999999999999999999", "99999999999999999999"},
        {"serve " + dir + " --port 80x", "80x"},
        {"serve " + dir + " --port ''", ""},
        // strtol's leniency: a leading space or sign would still bind a port.
        {"serve " + dir + " --port ' 9320'", " 9320"},
        {"serve " + dir + " --port +9321", "+9321"},
        {"demo " + dir + " --port 70000 --no-serve", "70000"},
    };
    for (const Case& c : cases) {
        // If a bad port were accepted, serve would keep running. The timeout then ends it with a
        // status other than 2, and the case fails instead of hanging the test run.
        HostRun r = Host(c.args, "timeout 20");
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find("--port needs a number from 0 to 65535, not '" + c.value + "'"),
                  std::string::npos)
            << c.args << "\n"
            << r.out;
    }
    // The last case runs demo with --no-serve, where the port would not even be used. It is still
    // refused, and before the site folder is made.
    EXPECT_FALSE(fs::exists(t.path / "site")) << "the demo publishes nothing with a bad port";
}

// Follows one project file through a series of commands, each relying on what the earlier ones
// wrote, so the order of the steps matters.
TEST(HostCli, ProjectPlayersAreChosenByIdAndWrittenBack) {
    const TempFolder t("lvx-cli");
    const std::string proj = (t.path / "site.lvxp").string();
    ASSERT_EQ(Host("project-new '" + proj + "' --players 2").status, 0);
    HostRun list = Host("project-list '" + proj + "'");
    ASSERT_EQ(list.status, 0) << list.out;
    EXPECT_NE(list.out.find("lumivox2"), std::string::npos);
    // With two players and no --player the command line is incomplete, hence status 2. A name the
    // project does not hold is a failed lookup, hence status 1 below.
    HostRun ambiguous = Host("info --project '" + proj + "'");
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_NE(ambiguous.out.find("choose one with --player"), std::string::npos);
    HostRun missing = Host("info --project '" + proj + "' --player nobody");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("has no player nobody"), std::string::npos);
    EXPECT_EQ(Host("info --project '" + proj + "' --player lumivox2").status, 0);
    const auto rec = t.path / "p2.lvxr";
    // Takes lumivox2 out of the project as a record, which the next command puts back under the
    // new identifier hero.
    ASSERT_EQ(Host("save '" + rec.string() + "' --project '" + proj + "' --player lumivox2").status, 0);
    ASSERT_EQ(Host("project-add '" + proj + "' --id hero --record '" + rec.string() + "'").status, 0);
    EXPECT_NE(Host("project-list '" + proj + "'").out.find("hero"), std::string::npos);
    // The identifier is already taken on this page, so a second hero is refused.
    EXPECT_EQ(Host("project-add '" + proj + "' --id hero").status, 1);
}

// As with Bytes, a missing file reads as empty text. A check that some text is absent would then
// pass, so such checks need the publish status asserted first.
std::string ReadText(const fs::path& p) {
    const std::vector<char> b = Bytes(p);
    return {b.begin(), b.end()};
}

TEST(HostCli, AProjectOfSeveralPagesPublishesOneSiteWithItsNavigation) {
    const TempFolder t("lvx-cli");
    const std::string proj = (t.path / "site.lvxp").string();
    {
        std::ofstream frag(t.path / "tour-part.html");
        // The fragment holds a ready-made entity and ends in a bare line feed. Both must reach the
        // page as they are, although the host's own lines end in CRLF and its titles are escaped.
        frag << "<p class=\"mine\">The tour &amp; more</p>\n";
    }
    ASSERT_EQ(Host("project-new '" + proj + "'").status, 0);
    // The title holds an ampersand, quotes and angle brackets, so that escaping is tested in each
    // place it appears: the navigation link, the title element and the heading.
    HostRun add = Host("project-page-add '" + proj + "' tour --title 'Tour & \"<more>\"' --content '" +
                       (t.path / "tour-part.html").string() + "'");
    ASSERT_EQ(add.status, 0) << add.out;
    ASSERT_EQ(Host("project-page-add '" + proj + "' about.html --players 1").status, 0);
    // The tour page gets its player here, with the same identifier as the one on the index page.
    // Identifiers may repeat across pages, though not within one.
    ASSERT_EQ(Host("project-add '" + proj + "' --page tour --id lumivox1").status, 0);
    struct Refused {
        std::string args;
        int status;
        const char* message;
    } const refused[] = {
        {"project-page-add '" + proj + "' tour", 1, "already has a page tour.html"},
        {"project-page-add '" + proj + "' ../evil", 2, "the page name '../evil' is not allowed"},
        {"project-page-add '" + proj + "' Tour", 2, "is not allowed"},
        {"project-page-add '" + proj + "' x --content '" + (t.path / "none.html").string() + "'", 1,
         "none.html"},
        {"project-add '" + proj + "' --page nowhere", 1, "has no page nowhere"},
        {"project-page-remove '" + proj + "' nowhere", 1, "has no page nowhere"},
    };
    // These refusals must also leave the project as it was. A page added by mistake would show
    // further down, where index has to be the only page left once tour and about are removed.
    for (const Refused& r : refused) {
        HostRun run = Host(r.args);
        EXPECT_EQ(run.status, r.status) << r.args << "\n" << run.out;
        EXPECT_NE(run.out.find(r.message), std::string::npos) << r.args << "\n" << run.out;
    }
    HostRun list = Host("project-list '" + proj + "'");
    ASSERT_EQ(list.status, 0) << list.out;
    for (const char* want : {"page index.html", "page tour.html", "page about.html", "tour-part.html"})
        EXPECT_NE(list.out.find(want), std::string::npos) << want << "\n" << list.out;

    const fs::path site = t.path / "site";
    HostRun pub = Host("publish '" + site.string() + "' --project '" + proj + "'");
    ASSERT_EQ(pub.status, 0) << pub.out;
    const std::string home = ReadText(site / "index.html"), tour = ReadText(site / "tour.html"),
                      about = ReadText(site / "about.html");
    // The expected navigation is matched byte for byte, line ends included. Links follow the order
    // in which the pages were added.
    const std::string nav = "<nav class=\"lvx-site-nav\" aria-label=\"Site\">\r\n<ul>\r\n";
    const std::string homeLink = "<li><a href=\"index.html\">Lumivox player</a></li>\r\n",
                      tourLink = "<li><a href=\"tour.html\">Tour &amp; &quot;&lt;more&gt;&quot;</a></li>\r\n";
    // On its own page a link carries aria-current, while the links to other pages stay plain. The
    // same pair of links is checked from tour, from index and then from about, where neither is
    // current.
    EXPECT_NE(
        tour.find(
            nav + homeLink +
            "<li><a href=\"tour.html\" aria-current=\"page\">Tour &amp; &quot;&lt;more&gt;&quot;</a></li>"),
        std::string::npos)
        << tour;
    EXPECT_NE(home.find(nav + "<li><a href=\"index.html\" aria-current=\"page\">Lumivox player</a></li>\r\n" +
                        tourLink),
              std::string::npos)
        << home;
    EXPECT_NE(about.find(nav + homeLink + tourLink), std::string::npos) << about;
    EXPECT_NE(tour.find("<title>Tour &amp; &quot;&lt;more&gt;&quot;</title>"), std::string::npos);
    // The fragment stands in the main landmark, after the heading the host writes for the title.
    EXPECT_NE(tour.find("<main class=\"lvx-page\">\r\n<h1>Tour &amp; &quot;&lt;more&gt;&quot;</h1>\r\n"
                        "<p class=\"mine\">The tour &amp; more</p>\n</main>"),
              std::string::npos)
        << tour;
    for (const std::string* page : {&home, &tour, &about}) {
        EXPECT_NE(page->find("<meta name=\"lumivox-site\" content=\"swap resume\">"), std::string::npos);
        EXPECT_NE(page->find("id=\"lumivox1\""), std::string::npos) << "every page has its player";
    }
    EXPECT_TRUE(fs::is_regular_file(site / "js" / "lumivox.min.js"));

    // Each switch takes one word out of the meta element: without page swap only resume is left,
    // and with both switched off the element is not written at all.
    HostRun off = Host("publish '" + (t.path / "off").string() + "' --project '" + proj + "' --no-page-swap");
    ASSERT_EQ(off.status, 0) << off.out;
    EXPECT_NE(ReadText(t.path / "off" / "tour.html").find("<meta name=\"lumivox-site\" content=\"resume\">"),
              std::string::npos);
    ASSERT_EQ(Host("publish '" + (t.path / "none").string() + "' --project '" + proj +
                   "' --no-page-swap --no-resume")
                  .status,
              0);
    EXPECT_EQ(ReadText(t.path / "none" / "about.html").find("lumivox-site"), std::string::npos);

    ASSERT_EQ(Host("project-page-remove '" + proj + "' tour").status, 0);
    // The page was added as about.html and is removed as about, so both forms name the same page.
    ASSERT_EQ(Host("project-page-remove '" + proj + "' about").status, 0);
    // A project keeps at least one page, so removing the last one is refused with status 1.
    HostRun last = Host("project-page-remove '" + proj + "' index");
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.out.find("is the only page"), std::string::npos) << last.out;
    // A site of one page has no navigation.
    ASSERT_EQ(Host("publish '" + (t.path / "one").string() + "' --project '" + proj + "'").status, 0);
    EXPECT_EQ(ReadText(t.path / "one" / "index.html").find("lvx-site-nav"), std::string::npos);
}

TEST(HostCli, AProjectWhosePlayerNameIsCodeIsRefusedByEveryCommand) {
    const TempFolder t("lvx-cli");
    const std::string proj = (t.path / "site.lvxp").string();
    ASSERT_EQ(Host("project-new '" + proj + "'").status, 0);
    // The name is written straight into the project file, past the checks on command line options.
    // The refusal therefore has to come from the commands that read the file.
    Project p = LoadProject(proj);
    ASSERT_EQ(p.pages.front().players.size(), 1u);
    p.pages.front().players[0].id = "x=alert(1)//";
    SaveProject(proj, p);
    const std::string out = (t.path / "site").string();
    // The last command only adds another player and does not name the bad one, yet it is refused
    // as well: one bad identifier stops the whole project.
    for (const std::string& cmd :
         {"project-list '" + proj + "'", "info --project '" + proj + "'",
          "publish '" + out + "' --project '" + proj + "'", "project-add '" + proj + "' --id hero"}) {
        HostRun r = Host(cmd);
        EXPECT_EQ(r.status, 1) << cmd << "\n" << r.out;
        // The message starts with the project's path, so the user can see which file holds the
        // name.
        EXPECT_NE(r.out.find(proj + ": the player identifier 'x=alert(1)//' is not allowed"),
                  std::string::npos)
            << cmd << "\n"
            << r.out;
    }
    EXPECT_FALSE(fs::exists(t.path / "site" / "index.html"));
    // Has the form of a plain identifier but is also the name of a browser global, so it is
    // refused too. Given as an option, it counts as a usage error with status 2.
    EXPECT_EQ(Host("info --id location").status, 2);
}

TEST(HostCli, DemoPublishesLocalMediaInPlaceOfTheSampleTracks) {
    const TempFolder t("lvx-cli");
    HostRun r = Host("demo '" + t.path.string() + "' --no-serve");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(t.path / "site" / "index.html");
    const std::string page{std::istreambuf_iterator<char>(in), {}};
    // A site of three pages with the same player on each.
    for (const char* file : {"index.html", "tour.html", "about.html"}) {
        const std::string text = ReadText(t.path / "site" / file);
        EXPECT_NE(text.find("id=\"lumivox1\""), std::string::npos) << file;
        EXPECT_NE(text.find(std::string("<a href=\"") + file + "\" aria-current=\"page\">"),
                  std::string::npos)
            << file;
        // The inner search finds the first heading and the outer one starts a character after it,
        // so a match would be a second heading.
        EXPECT_EQ(text.find("<h1", text.find("<h1") + 1), std::string::npos)
            << file << " has one main heading";
    }
    EXPECT_EQ(page.find("media.lumivox.app/support/audio/audio-demo"), std::string::npos)
        << "no sample addresses left";
    for (const char* file : {"audio/aurora-drift.wav", "audio/neon-tide.wav", "images/blue-hour.png",
                             "js/lumivox.min.js", "css/lumivox.css"}) {
        // Each file must both exist in the site and be named by the page, so neither a broken link
        // nor an unused copy passes.
        EXPECT_TRUE(fs::is_regular_file(t.path / "site" / file)) << file;
        EXPECT_NE(page.find(file), std::string::npos) << file << " is referenced by the page";
    }
    EXPECT_TRUE(fs::is_regular_file(t.path / "media" / "open-road.wav"))
        << "the sources stay outside the site";
    // The cards name the pieces that were made, not the sample list's music.
    for (const char* text :
         {"data-title=\"Aurora Drift\"", "data-title=\"Neon Tide\"", "data-duration=\"0:24\"",
          "data-duration=\"0:15\"", "data-artist=\"Lumivox Demo Synth\""})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    // Measured as added tracks are: each piece plays at its gain and draws its waveform.
    for (const char* file : {"aurora-drift", "neon-tide", "open-road"}) {
        // The peaks file is named after the whole audio file name, so neon-tide.wav goes with
        // neon-tide.wav.peaks in the same folder.
        EXPECT_NE(page.find(std::string("data-peaks=\"audio/") + file + ".wav.peaks\""), std::string::npos)
            << file;
        EXPECT_TRUE(fs::is_regular_file(t.path / "site" / "audio" / (std::string(file) + ".wav.peaks")))
            << file;
    }
    EXPECT_NE(page.find("data-gain=\""), std::string::npos);
    for (const char* sample : {"Follow Me", "Author Vivamus", "3:18"})
        EXPECT_EQ(page.find(sample), std::string::npos) << sample;
}

TEST(HostCli, DemoWithoutAFolderPublishesIntoTheUsersDataFolder) {
    const TempFolder t("lvx-cli");
    // HOME points to the temporary folder and XDG_DATA_HOME is removed. If the latter were set
    // where the tests run, the demo could publish into a real data folder instead of the one
    // checked here.
    const std::string env = "env -u XDG_DATA_HOME HOME='" + t.path.string() + "' ";
    FILE* p = popen(
        (env + "'" + LVX_HOST_PATH + "' --module '" + LVX_MODULE_PATH + "' demo --no-serve 2>&1").c_str(),
        "r");
    std::string out;
    std::array<char, 4096> buf;
    // Reads until the host closes its end of the pipe. The output has to be drained before pclose,
    // as a host blocked on a full pipe would never exit.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        out.append(buf.data(), n);
    ASSERT_EQ(WEXITSTATUS(pclose(p)), 0) << out;
    const fs::path site = t.path / ".local/share/lumivox/demo/site";
    EXPECT_TRUE(fs::is_regular_file(site / "index.html")) << out;
    // The user named no folder, so the output has to say where the site went.
    EXPECT_NE(out.find(site.string()), std::string::npos) << out;
}

TEST(HostCli, MissingModuleIsReported) {
    std::string cmd = std::string("'") + LVX_HOST_PATH + "' --module /nonexistent/x.brx64 info 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    // One fread is enough, since it returns only at the end of the output or with the buffer full,
    // and the error is short.
    size_t n = fread(buf.data(), 1, buf.size() - 1, p);
    int st = pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(std::string(buf.data(), n).find("module not found: /nonexistent/x.brx64"), std::string::npos);
}

TEST(HostCli, HelpListsCommandsAndOptions) {
    HostRun r = Host("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* want :
         {"info", "save FILE", "--record FILE", "--breakpoint N", "--folder EXT=DIR", "--module PATH"})
        EXPECT_NE(r.out.find(want), std::string::npos) << want;
    // After a command, --help describes that command, with an example, and still exits with 0
    // although save was given no FILE.
    HostRun c = Host("save --help");
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(c.out.find("Example:"), std::string::npos);
}

} // namespace
