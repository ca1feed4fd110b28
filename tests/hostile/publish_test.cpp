// Hostile publish folders and track paths: "..", absolute paths, empty names,
// names that differ only in case, paths that name folders or pipes. Every file
// lands inside the site root, nothing is written beside it, and publishing
// always returns.
#include "extension/BrixelExtension.h"
#include "tests/support/publish_folders.h"
#include "tests/support/temp_folder.h"
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

CString W(const fs::path& p) {
    return CString::FromUtf8(p.string());
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// sandbox/src holds the media, sandbox/site/root is the published folder;
// anything else that appears in the sandbox was written outside the site.
class HostilePublish : public ::testing::Test {
  protected:
    void SetUp() override {
        src = base / "src";
        root = base / "site" / "root";
        fs::create_directories(src);
        fs::create_directories(root);
        for (const char* name : {"song.mp3", "Song.mp3", "cover.JPG"})
            std::ofstream(src / name) << "data of " << name;
    }

    // Every path below the sandbox that is neither a source nor inside root.
    std::vector<std::string> Outside() const {
        std::vector<std::string> out;
        const std::set<fs::path> allowed = {src, base / "site", root};
        for (const auto& e : fs::recursive_directory_iterator(base)) {
            const fs::path p = e.path();
            const std::string rel = fs::relative(p, root).string();
            if (allowed.count(p) || p.parent_path() == src || rel.rfind("..", 0) != 0)
                continue;
            out.push_back(p.string());
        }
        return out;
    }
    // Files written below root, as paths relative to it.
    std::set<std::string> Published() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file())
                out.insert(fs::relative(e.path(), root).string());
        return out;
    }

    int Publish(CBrixelExtension& o, const std::vector<CString>& folders,
                const std::vector<CString>& sources) {
        SetFolders(o, folders);
        o.m_tracks.RemoveAll();
        for (const CString& s : sources) {
            CString fields[kTrackFieldCount] = {s, u"T", u"A", u"", u"", u"", u"", u""};
            o.m_tracks.Add(LvxJoinTrack(fields));
        }
        return o.CopyFiles(W(root) + u"/", u"");
    }

    const TempFolder base{"lvx-hostile"};
    fs::path src, root;
};

TEST_F(HostilePublish, PublishFoldersNeverLeadOutOfTheRoot) {
    const CString outside = W(base / "escape");
    struct Case {
        const char* what;
        std::vector<CString> folders;
        const char* lands; // where song.mp3 is published, relative to root
    } const cases[] = {
        {"parent", {u"mp3|.."}, "song.mp3"},
        {"parents", {u"mp3|../../escape"}, "song.mp3"},
        {"parent inside", {u"mp3|media/../../escape"}, "song.mp3"},
        {"backslash parents", {u"mp3|media\\..\\..\\escape"}, "song.mp3"},
        {"absolute", {CString(u"mp3|") + outside}, nullptr},
        {"drive", {u"mp3|C:\\Music"}, "c:/music/song.mp3"},
        {"rooted", {u"mp3|/media"}, "media/song.mp3"},
        {"empty", {u"mp3|"}, "song.mp3"},
        {"only a bar", {u"|"}, "song.mp3"},
        {"no bar", {u"mp3"}, "song.mp3"},
        {"dot", {u"mp3|."}, "song.mp3"},
        {"nested", {u"mp3|a/./b\\c"}, "a/b/c/song.mp3"},
        {"case, last wins", {u"MP3|Media", u"mp3|MEDIA2"}, "media2/song.mp3"},
        {"later parent refused", {u"mp3|media", u"mp3|../x"}, "song.mp3"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        CBrixelExtension o;
        EXPECT_EQ(Publish(o, c.folders, {W(src / "song.mp3")}), 1) << c.what;
        EXPECT_EQ(Outside(), std::vector<std::string>{}) << c.what;
        const std::set<std::string> files = Published();
        const std::string expected =
            c.lands ? std::string(c.lands)
                    : Lower(fs::path(outside.ToUtf8()).relative_path().string()) + "/song.mp3";
        EXPECT_EQ(files.count(fs::path(expected).lexically_normal().string()), 1u) << c.what;
        EXPECT_EQ(files.count("lumivox.min.js"), 1u) << c.what;
        EXPECT_EQ(files.count("lumivox.css"), 1u) << c.what;
        EXPECT_EQ(files.size(), 3u) << c.what;
    }
}

TEST_F(HostilePublish, RuntimeFoldersNeverLeadOutOfThePublishedFolder) {
    CBrixelExtension o;
    EXPECT_EQ(Publish(o, {u"js|../js", CString(u"css|") + W(base / "css")}, {}), 1);
    EXPECT_EQ(Outside(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(root / "lumivox.min.js"));
    // Publish folders are used in lower case, as the table lookup gives them.
    EXPECT_TRUE(fs::exists(root / Lower(fs::path(W(base / "css").ToUtf8()).relative_path().string()) /
                           "lumivox.css"));
    // The head links the same places that publishing wrote.
    const CString head = o.GetHeaderHtml();
    EXPECT_GE(head.Find(u"src=\"lumivox.min.js\""), 0);
    EXPECT_LT(head.Find(u".."), 0);
}

TEST_F(HostilePublish, TrackPathsNeverLeadOutOfTheRoot) {
    struct Case {
        const char* what;
        std::vector<CString> sources;
        std::set<std::string> published; // besides the runtime files
    } const cases[] = {
        {"parent name", {W(src) + u"/.."}, {}},
        {"dot name", {W(src) + u"/."}, {}},
        {"empty name", {W(src) + u"/"}, {}},
        {"empty path", {u""}, {}},
        {"a folder", {W(src)}, {}},
        {"relative parents", {W(root) + u"/../../src/song.mp3"}, {"song.mp3"}},
        {"backslash parents", {W(root) + u"\\..\\..\\src\\song.mp3"}, {}},
        {"names differing in case", {W(src / "song.mp3"), W(src / "Song.mp3")}, {"song.mp3", "Song.mp3"}},
        {"the same file twice", {W(src / "song.mp3"), W(src / "song.mp3")}, {"song.mp3"}},
        {"missing file", {W(src / "none.mp3")}, {}},
        {"web address", {u"https://x.test/../../a.mp3"}, {}},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        CBrixelExtension o;
        EXPECT_EQ(Publish(o, {}, c.sources), 1) << c.what;
        EXPECT_EQ(Outside(), std::vector<std::string>{}) << c.what;
        std::set<std::string> expected = c.published;
        expected.insert("lumivox.min.js");
        expected.insert("lumivox.css");
        EXPECT_EQ(Published(), expected) << c.what;
    }
    // Both case variants keep their own content.
    EXPECT_EQ(ReadAll(src / "song.mp3"), "data of song.mp3");
    EXPECT_EQ(ReadAll(src / "Song.mp3"), "data of Song.mp3");
}

TEST_F(HostilePublish, AFileAlreadyInPlaceIsNotTruncated) {
    std::ofstream(root / "song.mp3") << "in place";
    CBrixelExtension o;
    EXPECT_EQ(Publish(o, {}, {W(root / "song.mp3"), W(root) + u"/./song.mp3"}), 1);
    EXPECT_EQ(ReadAll(root / "song.mp3"), "in place");
}

// A track path that names a pipe must not stop publishing: nothing would
// ever write to it, and the copy is of regular files only.
TEST_F(HostilePublish, APipeAsTrackPathDoesNotBlockPublishing) {
    const fs::path fifo = src / "pipe.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    CBrixelExtension o;
    std::vector<CString> sources = {W(fifo)};
    auto done = std::async(std::launch::async, [&] { return Publish(o, {}, sources); });
    const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!finished) {
        // Release the blocked copy so that the test can end and report.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_TRUE(finished) << "CopyFiles blocked on a pipe";
    EXPECT_EQ(done.get(), 1);
    EXPECT_FALSE(fs::exists(root / "pipe.mp3"));
}

} // namespace
