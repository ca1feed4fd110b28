// Publishing: folder lookup, path helpers, the copies of local media, the
// runtime files, and that no track path or folder entry writes outside the site.
#include "extension/BrixelExtension.h"
#include "output/paths.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}
CString W(const fs::path& p) {
    return CString::FromUtf8(p.string());
}
CString Dir(const fs::path& p) {
    return W(p) + u"/";
}

void SetFolders(CBrixelExtension& e, std::initializer_list<const char16_t*> entries) {
    CStringArray a;
    for (const char16_t* s : entries)
        a.Add(s);
    e.SetPublishFolders(a);
}

TEST(PathHelpers, FileNameOfTakesTheLastComponent) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
    } const cases[] = {
        {u"C:\\Music\\song.mp3", u"song.mp3"},
        {u"/home/ann/song.mp3", u"song.mp3"},
        {u"song.mp3", u"song.mp3"},
        {u"mixed/dir\\x.ogg", u"x.ogg"},
        {u"dir\\sub/y.ogg", u"y.ogg"},
        {u"ends/", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameOf(c.path), CString(c.name)) << CString(c.path).ToUtf8();
}

TEST(PathHelpers, IsAbsoluteUrlLooksForTheSchemeAnywhere) {
    struct Case {
        const char16_t* text;
        bool web;
    } const cases[] = {
        {u"https://x.test/a.mp3", true}, {u"HTTP://X.TEST/A.MP3", true},
        {u"see http://x", true},         {u"Https:", true},
        {u"/music/a.mp3", false},        {u"C:\\http\\a.mp3", false},
        {u"ftp://x/a.mp3", false},       {u"", false},
        {u"hhttps:", true},              {u"http", false},
        {u"\uFF48ttp:", false},          {u"h\u0130ttp:", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsoluteUrl(c.text), c.web) << CString(c.text).ToUtf8();
}

TEST(PathHelpers, PublishSubFolderLookup) {
    struct Case {
        const char* name;
        std::vector<const char16_t*> entries;
        const char16_t* file;
        const char16_t* folder;
    } const cases[] = {
        {"match", {u"mp3|audio"}, u"/a/song.mp3", u"audio"},
        {"upper-case file extension", {u"mp3|audio"}, u"SONG.MP3", u"audio"},
        {"upper-case entry, lower-case result", {u"MP3|Audio"}, u"song.mp3", u"audio"},
        {"last match wins", {u"mp3|one", u"jpg|pics", u"mp3|two"}, u"s.mp3", u"two"},
        {"no entry", {u"ogg|audio"}, u"s.mp3", u""},
        {"no extension", {u"mp3|audio", u"|root"}, u"/a/README", u""},
        {"dot only in a folder name", {u"mp3|audio"}, u"/a.mp3/README", u""},
        {"only the last extension", {u"gz|archives", u"tar|tars"}, u"x.tar.gz", u"archives"},
        {"nested folder", {u"mp3|media/audio"}, u"s.mp3", u"media/audio"},
        {"backslashes become slashes", {u"mp3|media\\audio\\"}, u"s.mp3", u"media/audio"},
        {"a parent folder is refused", {u"mp3|../outside"}, u"s.mp3", u""},
        {"a hidden parent folder is refused", {u"mp3|a/..\\..\\b"}, u"s.mp3", u""},
        {"a safe later entry still wins", {u"mp3|../x", u"mp3|fine"}, u"s.mp3", u"fine"},
        {"leading separators are dropped", {u"mp3|/abs/dir"}, u"s.mp3", u"abs/dir"},
        {"dots in names are fine", {u"mp3|my..audio"}, u"s.mp3", u"my..audio"},
    };
    for (const Case& c : cases) {
        CBrixelExtension e;
        CStringArray a;
        for (const char16_t* s : c.entries)
            a.Add(s);
        e.SetPublishFolders(a);
        EXPECT_EQ(e.GetPublishSubFolder(c.file), CString(c.folder)) << c.name;
    }
}

TEST(PathHelpers, LookupLowerCasesTheEntriesInPlace) {
    CBrixelExtension e;
    SetFolders(e, {u"MP3|Audio", u"JPG|Images"});
    e.GetPublishSubFolder(u"x.mp3");
    EXPECT_EQ(e.m_publishFolders[0], CString(u"mp3|audio"));
    EXPECT_EQ(e.m_publishFolders[1], CString(u"jpg|images"));
}

class Publish : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lvx-publish-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        base = tmpl;
        src = base / "src";
        site = base / "Site";
        WriteAll(src / "song.mp3", "ID3 song bytes");
        WriteAll(src / "front.jpg", "JPEG cover bytes");
        WriteAll(src / "tune.ogg", "OggS tune");
        WriteAll(src / "NOTES", "no extension");
        e.m_tracks.RemoveAll();
    }
    void TearDown() override { fs::remove_all(base); }

    void AddTrack(const CString& source, const CString& cover) {
        const CString fields[kTrackFieldCount] = {source, u"T", u"A", cover, u"", u"Pop", u"100", u"1:00"};
        e.m_tracks.Add(LvxJoinTrack(fields));
    }
    // Every regular file below base, relative to it, except the sources.
    std::vector<std::string> Written() {
        std::vector<std::string> out;
        for (const auto& f : fs::recursive_directory_iterator(base))
            if (f.is_regular_file() && f.path().parent_path() != src)
                out.push_back(fs::relative(f.path(), base).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path base, src, site;
    CBrixelExtension e;
};

TEST_F(Publish, CopiesLocalMediaAndWritesTheRuntimeFiles) {
    SetFolders(e, {u"mp3|audio", u"jpg|images", u"js|js", u"css|css"});
    AddTrack(W(src / "song.mp3"), W(src / "front.jpg"));
    AddTrack(u"https://x.test/web.mp3", u"HTTPS://X.TEST/web.jpg");
    AddTrack(W(src / "tune.ogg"), u"");
    EXPECT_EQ(e.CopyFiles(Dir(site), u"ignored"), 1);
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"Site/audio/song.mp3", "Site/css/lumivox.css",
                                        "Site/images/front.jpg", "Site/js/lumivox.min.js", "Site/tune.ogg"}));
    EXPECT_EQ(ReadAll(site / "audio/song.mp3"), "ID3 song bytes");
    EXPECT_EQ(ReadAll(site / "images/front.jpg"), "JPEG cover bytes");
    EXPECT_EQ(ReadAll(site / "js/lumivox.min.js"), ReadAll(fs::path(LVX_SOURCE_DIR) / "web/lumivox.min.js"));
    EXPECT_EQ(ReadAll(site / "css/lumivox.css"), ReadAll(fs::path(LVX_SOURCE_DIR) / "web/lumivox.css"));
    EXPECT_GT(ReadAll(site / "css/lumivox.css").size(), 1000u);
}

TEST_F(Publish, MediaGoBelowTheRootAndRuntimeFilesBelowThePublishedFolder) {
    SetFolders(e, {u"mp3|audio"});
    e.SetRootFolder(Dir(base / "root"));
    AddTrack(W(src / "song.mp3"), W(src / "NOTES"));
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(Written(), (std::vector<std::string>{"Site/lumivox.css", "Site/lumivox.min.js", "root/NOTES",
                                                   "root/audio/song.mp3"}));
}

TEST_F(Publish, AMissingFileIsSkippedAndTheOthersAreCopied) {
    AddTrack(W(src / "missing.mp3"), W(src / "gone.jpg"));
    AddTrack(u"", u"");
    AddTrack(W(src / "song.mp3"), W(src / "front.jpg"));
    EXPECT_EQ(e.CopyFiles(Dir(site), u""), 1);
    EXPECT_EQ(Written(), (std::vector<std::string>{"Site/front.jpg", "Site/lumivox.css",
                                                   "Site/lumivox.min.js", "Site/song.mp3"}));
}

TEST_F(Publish, ExistingFilesAreReplaced) {
    WriteAll(site / "lumivox.css", "old");
    WriteAll(site / "song.mp3", "old song");
    AddTrack(W(src / "song.mp3"), u"");
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(ReadAll(site / "song.mp3"), "ID3 song bytes");
    EXPECT_EQ(ReadAll(site / "lumivox.css"), ReadAll(fs::path(LVX_SOURCE_DIR) / "web/lumivox.css"));
}

// Publishing a site again whose tracks already point into it must not empty them.
TEST_F(Publish, AFileAlreadyInPlaceIsKept) {
    SetFolders(e, {u"mp3|audio"});
    WriteAll(site / "audio/own.mp3", "already published");
    AddTrack(W(site / "audio/own.mp3"), u"");
    AddTrack(W(site / "audio/../audio/own.mp3"), u"");
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(ReadAll(site / "audio/own.mp3"), "already published");
}

TEST_F(Publish, NoPathOrFolderReachesOutsideTheSite) {
    // Deep enough that an escape would still land below base, where Written() sees it.
    const fs::path deep = base / "x/y/z/Site";
    SetFolders(e, {u"mp3|../../escaped", u"jpg|..\\escaped", u"ogg|/escaped-abs", u"|../dotless"});
    AddTrack(W(src / "song.mp3"), W(src / "front.jpg"));
    AddTrack(W(src / "tune.ogg"), W(src) + u"/..");
    AddTrack(W(src) + u"\\..", W(src / "."));
    AddTrack(u"..", u".");
    AddTrack(W(src / "NOTES"), u"/");
    e.CopyFiles(Dir(deep), u"");
    // Refused folders publish into the site itself; the absolute one below it.
    EXPECT_EQ(Written(), (std::vector<std::string>{"x/y/z/Site/NOTES", "x/y/z/Site/escaped-abs/tune.ogg",
                                                   "x/y/z/Site/front.jpg", "x/y/z/Site/lumivox.css",
                                                   "x/y/z/Site/lumivox.min.js", "x/y/z/Site/song.mp3"}));
    EXPECT_FALSE(fs::exists("/escaped-abs"));
}

TEST_F(Publish, RuntimeFolderEntriesAreContainedToo) {
    SetFolders(e, {u"js|../js-outside", u"css|sub/../../css-outside"});
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(Written(), (std::vector<std::string>{"Site/lumivox.css", "Site/lumivox.min.js"}));
}

TEST_F(Publish, PrepareImagesFolderCreatesTheFolderChain) {
    SetFolders(e, {u"jpg|media/images/covers"});
    EXPECT_EQ(e.PrepareImagesFolder(Dir(site), u"x.jpg"), CString(u"media/images/covers/"));
    EXPECT_TRUE(fs::is_directory(site / "media/images/covers"));
    EXPECT_EQ(e.PrepareImagesFolder(Dir(site), u"x.png"), CString());
}

TEST_F(Publish, CreateFolderChainIgnoresExistingFolders) {
    fs::create_directories(base / "a");
    CreateFolderChain(W(base / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
    CreateFolderChain(W(base / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
}

TEST_F(Publish, WriteResourceFileLowerCasesOnlyTheName) {
    fs::create_directories(base / "Mixed/Case");
    EXPECT_EQ(WriteResourceFile(u"LUMIVOX.MIN.JS", u"JS", Dir(base / "Mixed/Case") + u"/"), 1);
    EXPECT_EQ(ReadAll(base / "Mixed/Case/lumivox.min.js"),
              ReadAll(fs::path(LVX_SOURCE_DIR) / "web/lumivox.min.js"));
    EXPECT_EQ(WriteResourceFile(u"lumivox.css", u"css", W(base / "Mixed")), 1);
    EXPECT_TRUE(fs::exists(base / "Mixed/lumivox.css"));
}

TEST_F(Publish, WriteResourceFileFailures) {
    EXPECT_EQ(WriteResourceFile(u"NO-SUCH.JS", u"JS", Dir(base)), 1);
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_EQ(WriteResourceFile(u"LUMIVOX.CSS", u"CSS", Dir(base / "does/not/exist")), 0);
}
} // namespace
