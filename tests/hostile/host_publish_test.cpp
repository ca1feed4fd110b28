// Hostile publishing through the command-line host and the loaded module:
// a record whose tracks name paths outside the site, and --folder entries
// that climb out of it or name absolute folders. The page and every file land
// inside the output folder; nothing appears beside it.
#include "extension/BrixelExtension.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(HostilePublishHost, NothingIsWrittenOutsideTheOutputFolder) {
    const TempFolder base("lvx-hostile-host");
    const fs::path media = base / "media", out = base / "site" / "out";
    fs::create_directories(media);
    std::ofstream(media / "song.mp3") << "audio";
    std::ofstream(media / "cover.jpg") << "cover";

    CBrixelExtension o;
    o.m_tracks.RemoveAll();
    const CString m = CString::FromUtf8(media.string());
    for (const CString& source : {m + u"/song.mp3", m + u"/../media/song.mp3", m + u"/..", CString(u"")}) {
        CString fields[kTrackFieldCount] = {source, u"T\"<>&", u"A|B", m + u"/cover.jpg", u"", u"", u"", u""};
        o.m_tracks.Add(LvxJoinTrack(fields));
    }
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        o.Serialize(ar);
    }
    const fs::path record = base / "player.lvxr";
    std::ofstream(record, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.Data().data()), std::streamsize(f.Data().size()));

    const std::string cmd =
        ShellQuote(LVX_HOST_PATH) + " --module " + ShellQuote(LVX_MODULE_PATH) + " publish " +
        ShellQuote(out.string()) + " --record " + ShellQuote(record.string()) +
        " --folder mp3=../../escape --folder " + ShellQuote("jpg=" + (base / "abs").string()) +
        " --folder js=.. --folder css=a/../../b > " + ShellQuote((base / "log").string()) + " 2>&1";
    // The "|" in the artist starts a new field, so every track's cover is "B",
    // a file that does not exist: the publish says so and fails.
    const int status = std::system(cmd.c_str());
    std::stringstream log;
    log << std::ifstream(base / "log").rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << log.str();
    EXPECT_NE(
        log.str().find("1 file did not land:\n  " + (out / "B").string() + " (from B): was not written"),
        std::string::npos)
        << log.str();

    // Only the inputs and the output folder exist below the sandbox.
    std::vector<std::string> stray;
    for (const auto& e : fs::recursive_directory_iterator(base)) {
        const fs::path p = e.path();
        if (p == media || p.parent_path() == media || p == record || p == base / "log" ||
            p == base / "site" || fs::relative(p, out).string().rfind("..", 0) != 0)
            continue;
        stray.push_back(p.string());
    }
    EXPECT_EQ(stray, std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(out / "index.html"));
    EXPECT_TRUE(fs::exists(out / "song.mp3"));       // the climbing folder was refused
    EXPECT_TRUE(fs::exists(out / "lumivox.min.js")); // and for the runtime files too
    std::ifstream page(out / "index.html");
    const std::string html(std::istreambuf_iterator<char>(page), {});
    EXPECT_EQ(html.find("T\"<>&"), std::string::npos);
    EXPECT_NE(html.find("T&quot;&lt;&gt;&amp;"), std::string::npos);
}

// The host replaces "$ID$" in what the element gives it; a "$" of the data
// reaches the page as a reference, so only the element's own placeholders change.
TEST(HostilePublishHost, APlaceholderInTheDataIsNotReplaced) {
    const TempFolder base("lvx-hostile-id");
    CBrixelExtension o;
    o.m_tracks.RemoveAll();
    CString fields[kTrackFieldCount] = {
        u"https://x.test/a.mp3", u"before $ID$ after", u"$ID$", u"", u"", u"G$ID$", u"", u""};
    o.m_tracks.Add(LvxJoinTrack(fields));
    o.m_fontName = u"F$ID$";
    o.m_labelReady = u"ready $ID$";
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        o.Serialize(ar);
    }
    const fs::path record = base / "player.lvxr", out = base / "site";
    std::ofstream(record, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.Data().data()), std::streamsize(f.Data().size()));
    const std::string cmd = ShellQuote(LVX_HOST_PATH) + " --module " + ShellQuote(LVX_MODULE_PATH) +
                            " publish " + ShellQuote(out.string()) + " --record " +
                            ShellQuote(record.string()) + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::stringstream page;
    page << std::ifstream(out / "index.html").rdbuf();
    const std::string html = page.str();
    EXPECT_NE(html.find("id=\"lumivox1\""), std::string::npos) << "the element's own placeholder";
    for (const char* replaced :
         {"before lumivox1 after", ">lumivox1<", "Glumivox1", "Flumivox1", "ready lumivox1"})
        EXPECT_EQ(html.find(replaced), std::string::npos) << replaced;
    for (const char* kept : {"before &#36;ID&#36; after", "G&#36;ID&#36;", "\"F\\24 ID\\24 \""})
        EXPECT_NE(html.find(kept), std::string::npos) << kept;
}
} // namespace
