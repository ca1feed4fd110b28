// Publishing out of sight: the files of a site land only once all of them are
// made, so a publish cancelled at any step leaves the last good site as it was.
#include "host/cli.h"
#include "host/module.h"
#include "host/page.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;

namespace {

// Every entry below the folder: files with their bytes, folders as "/".
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    // The iterator gives entries in no fixed order; the map sorts them by relative path, so trees
    // under different roots can be compared directly. Folders are recorded too, so even an empty
    // one left behind shows up as a difference.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_directory()) {
            out[rel] = "/";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// The entries that differ between two trees, so that a failure names them.
std::vector<std::string> Changed(const std::map<std::string, std::string>& now,
                                 const std::map<std::string, std::string>& was) {
    std::vector<std::string> out;
    // This pass finds added and altered entries, the next one those that vanished. With now {a:1,
    // b:2} and was {a:1, b:3, c:4} the result is "b", "c (gone)".
    for (const auto& [name, bytes] : now)
        if (!was.count(name) || was.at(name) != bytes)
            out.push_back(name);
    for (const auto& [name, bytes] : was)
        if (!now.count(name))
            out.push_back(name + " (gone)");
    return out;
}
const std::vector<std::string> kNone;

struct StagedPublish : ::testing::Test {
    void SetUp() override {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a publish reads them.
        std::ofstream(base.path / "song.mp3") << "the designer's song";
        for (int player = 0; player < 2; ++player) {
            elements.push_back(module.Create());
            // The first half of the asset slots gets the song and the second half an empty name:
            // with 10 slots, 0 to 4 are set and 5 to 9 cleared.
            const int n = elements.back()->GetAssetCount() / 2;
            for (int i = 0; i < n; ++i) {
                elements.back()->SetAssetFileName(i, Wide((base.path / "song.mp3").string()));
                elements.back()->SetAssetFileName(n + i, u"");
            }
        }
        pages.resize(2);
        pages[0].file = "index.html";
        pages[0].title = "Home";
        // The page holds a raw pointer; the element stays owned by the elements vector.
        pages[0].players.push_back({elements[0].get(), "lumivox1"});
        pages[1].file = "tour.html";
        pages[1].title = "Tour";
        pages[1].players.push_back({elements[1].get(), "lumivox2"});
    }
    // Members are destroyed in reverse order, so the pages go before the elements they point to,
    // and the elements before the module that created them. In the same way, base must stay above
    // site, which is built from its path.
    ElementModule module{LVX_MODULE_PATH};
    std::vector<ElementModule::Element> elements;
    std::vector<SitePage> pages;
    const TempFolder base{"lvx-staged"};
    const fs::path site = base.path / "site";
};

TEST_F(StagedPublish, WritesWhatAPlainPublishWritesAndLeavesNothingElse) {
    const fs::path plain = base.path / "plain";
    const std::vector<std::string> plainPaths =
        PublishSite(pages, DefaultPublishFolders(), plain.string() + "/");
    std::vector<size_t> reported;
    PublishProgress progress;
    progress.report = [&](size_t done, size_t total) {
        reported.push_back(done);
        EXPECT_EQ(total, 4u) << "two pages of one player each: the page and the player's files";
    };
    const std::vector<std::string> paths =
        PublishSiteStaged(pages, DefaultPublishFolders(), site.string(), {}, nullptr, progress);
    EXPECT_EQ(Changed(Tree(site), Tree(plain)), kNone);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], (site / "index.html").string());
    EXPECT_EQ(paths[1], (site / "tour.html").string());
    EXPECT_EQ(plainPaths.size(), 2u);
    // Comparing the whole list proves that each step is reported once and in order, the last one
    // included.
    EXPECT_EQ(reported, (std::vector<size_t>{1, 2, 3, 4}));
}

TEST_F(StagedPublish, ACancelAtAnyStepLeavesTheOldSiteByteForByte) {
    PageContent old;
    // This text marks the old page; its absence from index.html at the end shows that the page was
    // really replaced.
    old.description = "the site as it was";
    PublishSiteStaged(pages, DefaultPublishFolders(), site.string(), old);
    std::ofstream(site / "notes.txt") << "the designer's own file";
    const auto before = Tree(site);
    ASSERT_TRUE(before.count("audio/song.mp3"));

    // With new bytes in the source, an early copy of the song would differ from the snapshot
    // instead of passing unnoticed.
    std::ofstream(base.path / "song.mp3") << "a new version of the song";
    // Up to a cancel after the last step, before anything is moved into place.
    for (size_t cancelAt = 0; cancelAt <= 4; ++cancelAt) {
        SCOPED_TRACE("cancelled after step " + std::to_string(cancelAt));
        size_t done = 0;
        PublishProgress progress;
        progress.report = [&](size_t d, size_t) { done = d; };
        // At 0 the very first query already cancels, since done starts at 0; at 4 it holds only
        // once the fourth step has been reported.
        progress.cancelled = [&] { return done >= cancelAt; };
        EXPECT_THROW(PublishSiteStaged(pages, DefaultPublishFolders(), site.string(), {}, nullptr, progress),
                     WorkCancelled);
        EXPECT_EQ(Changed(Tree(site), before), kNone)
            << "no file of the cancelled publish may show, no work folder stay";
    }
    // Not cancelled, the new site replaces the old one and the designer's file stays.
    PublishSiteStaged(pages, DefaultPublishFolders(), site.string());
    const auto after = Tree(site);
    EXPECT_EQ(after.at("audio/song.mp3"), "a new version of the song");
    EXPECT_EQ(after.at("notes.txt"), "the designer's own file");
    EXPECT_EQ(after.at("index.html").find("the site as it was"), std::string::npos);
}

TEST_F(StagedPublish, APageOfSomeoneElsesStopsItBeforeAnythingIsWritten) {
    fs::create_directories(site);
    // The foreign page is the second of the two, so a check made page by page while writing would
    // already have left index.html behind.
    std::ofstream(site / "tour.html") << "<html><p>My own tour</p></html>";
    const auto before = Tree(site);
    EXPECT_THROW(PublishSiteStaged(pages, DefaultPublishFolders(), site.string()), ForeignPage);
    EXPECT_EQ(Changed(Tree(site), before), kNone);
}

} // namespace
