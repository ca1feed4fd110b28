// Publishing: folder lookup, path helpers, the copies of local media, the
// runtime files, and that no track path or folder entry writes outside the site.
#include "extension/BrixelExtension.h"
#include "output/paths.h"
#include "output/web_address.h"
#include "platform/media/peaks.h"
#include "tests/support/publish_folders.h"
#include "tests/support/temp_folder.h"
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened gives an empty string, not an error, so comparing two missing files
// would pass. A test that compares a copy with its source needs at least one other check that
// there are bytes at all.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates the parent folders first, so a test can name a deep path directly. The temporary stream
// is closed at the end of the statement, so the bytes are on disk before the caller goes on, and
// an existing file is truncated.
void WriteAll(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}
CString W(const fs::path& p) {
    return CString::FromUtf8(p.string());
}
// The publishing calls here take their folder with a trailing slash; W alone gives the path
// without one.
CString Dir(const fs::path& p) {
    return W(p) + u"/";
}

// Both separators count and the last of either kind decides: "mixed/dir\x.ogg" gives "x.ogg" and
// "dir\sub/y.ogg" gives "y.ogg". A path that ends in a separator has an empty name, which
// publishing must treat as nothing to copy.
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
        {u"https://x.test/a.mp3", true},
        {u"HTTP://X.TEST/A.MP3", true},
        {u"see http://x", true},
        {u"Https:", true},
        {u"/music/a.mp3", false},
        {u"C:\\http\\a.mp3", false},
        {u"ftp://x/a.mp3", false},
        {u"", false},
        {u"hhttps:", true},
        {u"http", false},
        {u"\uFF48ttp:", false},
        {u"h\u0130ttp:", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsoluteUrl(c.text), c.web) << CString(c.text).ToUtf8();
        // A field of a record is looked at in place: what follows it is not
        // part of it.
        const std::u16string record = std::u16string(c.text) + u"|https://x.test/";
        EXPECT_EQ(IsAbsoluteUrl(std::u16string_view(record).substr(0, record.size() - 16)), c.web)
            << CString(c.text).ToUtf8();
        // The host reads the published page's links in UTF-8 by the same rule.
        const std::string utf8 = CString(c.text).ToUtf8();
        EXPECT_EQ(lvx::HoldsWebScheme(std::string_view(utf8)), c.web) << utf8;
    }
}

// An entry is "extension|folder". The ".." test works on whole path components after both kinds of
// separator are treated alike, so "a/..\..\b" is refused while "my..audio" stays. A refused entry
// counts as absent: with "mp3|../x" and "mp3|fine" the result is "fine". A file without an
// extension gets no folder even when an entry with an empty extension exists.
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
        // A new element for each case, because the lookup rewrites the entries it reads.
        CBrixelExtension e;
        SetFolders(e, c.entries);
        EXPECT_EQ(e.GetPublishSubFolder(c.file), CString(c.folder)) << c.name;
    }
}

// The lookup has a side effect on m_publishFolders: the jpg entry is lower-cased as well, although
// the file asked for is an mp3. Code that shows or stores the entries after a lookup sees the
// lower-case text.
TEST(PathHelpers, LookupLowerCasesTheEntriesInPlace) {
    CBrixelExtension e;
    SetFolders(e, {u"MP3|Audio", u"JPG|Images"});
    e.GetPublishSubFolder(u"x.mp3");
    EXPECT_EQ(e.m_publishFolders[0], CString(u"mp3|audio"));
    EXPECT_EQ(e.m_publishFolders[1], CString(u"jpg|images"));
}

// Gives each test its own temporary tree with a src folder of known files and an element without
// tracks. The member base is declared first, so it exists before SetUp derives src and site from
// it and is destroyed last.
class Publish : public ::testing::Test {
  protected:
    void SetUp() override {
        src = base / "src";
        // Only the path is set here; the folder does not exist until a test or the publishing
        // creates it. The capital S would expose a lower-casing of the target path on a
        // case-sensitive file system.
        site = base / "Site";
        WriteAll(src / "song.mp3", "ID3 song bytes");
        WriteAll(src / "front.jpg", "JPEG cover bytes");
        WriteAll(src / "tune.ogg", "OggS tune");
        WriteAll(src / "NOTES", "no extension");
        // Starts from an empty list, so the files found later come only from the tracks a test
        // adds.
        e.m_tracks.RemoveAll();
    }

    // Only the source and the cover matter for publishing; the other fields are fillers in the
    // order the record expects.
    void AddTrack(const CString& source, const CString& cover) {
        const CString fields[kTrackFieldCount] = {source, u"T", u"A", cover, u"", u"Pop", u"100", u"1:00"};
        e.m_tracks.Add(LvxJoinTrack(fields));
    }
    // Every regular file below base, relative to it, except the sources.
    std::vector<std::string> Written() {
        std::vector<std::string> out;
        // Only files directly in src are left out, so a file that escapes to base or to any other
        // folder below it shows up. The iterator does not descend into linked folders by default.
        for (const auto& f : fs::recursive_directory_iterator(base))
            if (f.is_regular_file() && f.path().parent_path() != src)
                out.push_back(fs::relative(f.path(), base).string());
        // Directory order is unspecified, so the list is sorted to compare with a literal one.
        std::sort(out.begin(), out.end());
        return out;
    }

    const TempFolder base{"lvx-publish"};
    fs::path src, site;
    CBrixelExtension e;
};

// The ogg file has no folder entry and lands in the site itself. The web addresses add nothing to
// the list, including the one with an upper-case scheme, and the second argument of CopyFiles
// leaves no trace in the output.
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
    EXPECT_EQ(ReadAll(site / "js/lumivox.min.js"), ReadAll(fs::path(LVX_BINARY_DIR) / "web/lumivox.min.js"));
    EXPECT_EQ(ReadAll(site / "css/lumivox.css"), ReadAll(fs::path(LVX_BINARY_DIR) / "web/lumivox.css"));
    // Guards the comparisons above: two unreadable files would both read as empty and compare
    // equal.
    EXPECT_GT(ReadAll(site / "css/lumivox.css").size(), 1000u);
}

// With a root folder set, media go below it, with the folder entry applied there, while the script
// and stylesheet stay with the folder passed to CopyFiles. NOTES has no extension, so it lands in
// the root folder directly.
TEST_F(Publish, MediaGoBelowTheRootAndRuntimeFilesBelowThePublishedFolder) {
    SetFolders(e, {u"mp3|audio"});
    e.SetRootFolder(Dir(base / "root"));
    AddTrack(W(src / "song.mp3"), W(src / "NOTES"));
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(Written(), (std::vector<std::string>{"Site/lumivox.css", "Site/lumivox.min.js", "root/NOTES",
                                                   "root/audio/song.mp3"}));
}

// The result stays 1 although two files are missing, so a caller cannot use it to learn whether
// all media were copied. The track with both paths empty produces no file either.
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
    EXPECT_EQ(ReadAll(site / "lumivox.css"), ReadAll(fs::path(LVX_BINARY_DIR) / "web/lumivox.css"));
}

// Publishing a site again whose tracks already point into it must not empty them.
TEST_F(Publish, AFileAlreadyInPlaceIsKept) {
    SetFolders(e, {u"mp3|audio"});
    WriteAll(site / "audio/own.mp3", "already published");
    // The first track names its own destination, and the second reaches the same file through
    // "..", so comparing the path texts alone would not recognise it.
    AddTrack(W(site / "audio/own.mp3"), u"");
    AddTrack(W(site / "audio/../audio/own.mp3"), u"");
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(ReadAll(site / "audio/own.mp3"), "already published");
}

TEST_F(Publish, NoPathOrFolderReachesOutsideTheSite) {
    // Deep enough that an escape would still land below base, where Written() sees it.
    const fs::path deep = base / "x/y/z/Site";
    // From Site, "../../escaped" would be x/y/escaped, still inside base. The ogg entry is
    // absolute and loses its leading slash, so it becomes a folder of the site; the last entry
    // pairs an empty extension with a parent folder.
    SetFolders(e, {u"mp3|../../escaped", u"jpg|..\\escaped", u"ogg|/escaped-abs", u"|../dotless"});
    AddTrack(W(src / "song.mp3"), W(src / "front.jpg"));
    // From here the names themselves are the problem: the last components are "..", "." or empty,
    // none of which can name a file. They must yield no output while the real files in the same
    // tracks are still copied.
    AddTrack(W(src / "tune.ogg"), W(src) + u"/..");
    AddTrack(W(src) + u"\\..", W(src / "."));
    AddTrack(u"..", u".");
    AddTrack(W(src / "NOTES"), u"/");
    e.CopyFiles(Dir(deep), u"");
    // Refused folders publish into the site itself; the absolute one below it.
    EXPECT_EQ(Written(), (std::vector<std::string>{"x/y/z/Site/NOTES", "x/y/z/Site/escaped-abs/tune.ogg",
                                                   "x/y/z/Site/front.jpg", "x/y/z/Site/lumivox.css",
                                                   "x/y/z/Site/lumivox.min.js", "x/y/z/Site/song.mp3"}));
    // Written() cannot see the file system root, so the absolute folder is checked on its own.
    EXPECT_FALSE(fs::exists("/escaped-abs"));
}

// The script and stylesheet use the same lookup as media. An entry with ".." is refused as a
// whole, not shortened to the part that stays inside, so both files land in the site itself.
TEST_F(Publish, RuntimeFolderEntriesAreContainedToo) {
    SetFolders(e, {u"js|../js-outside", u"css|sub/../../css-outside"});
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(Written(), (std::vector<std::string>{"Site/lumivox.css", "Site/lumivox.min.js"}));
}

// Only the extension of the name counts: x.jpg does not exist. The result is relative to the site
// and ends with a slash, ready to have a file name appended. Without a matching entry it is empty.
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
    // The second call finds the whole chain in place and must leave it as it is.
    CreateFolderChain(W(base / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
}

// The folder keeps its capitals because only the file name is lower-cased, and the resource type
// matches in either case. The folder may end in two slashes or in none.
TEST_F(Publish, WriteResourceFileLowerCasesOnlyTheName) {
    fs::create_directories(base / "Mixed/Case");
    EXPECT_EQ(WriteResourceFile(u"LUMIVOX.MIN.JS", u"JS", Dir(base / "Mixed/Case") + u"/"), 1);
    EXPECT_EQ(ReadAll(base / "Mixed/Case/lumivox.min.js"),
              ReadAll(fs::path(LVX_BINARY_DIR) / "web/lumivox.min.js"));
    EXPECT_EQ(WriteResourceFile(u"lumivox.css", u"css", W(base / "Mixed")), 1);
    EXPECT_TRUE(fs::exists(base / "Mixed/lumivox.css"));
}

// An unknown resource still returns 1 and writes nothing, so 1 does not prove that a file exists.
// A missing target folder returns 0: the function does not create folders, so callers have to do
// that first.
TEST_F(Publish, WriteResourceFileFailures) {
    EXPECT_EQ(WriteResourceFile(u"NO-SUCH.JS", u"JS", Dir(base)), 1);
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_EQ(WriteResourceFile(u"LUMIVOX.CSS", u"CSS", Dir(base / "does/not/exist")), 0);
}
// The data-src and data-cover addresses of every data button, decoded as a
// browser would, in track order.
std::vector<std::string> LinkedAddresses(CBrixelExtension& e) {
    const std::string html = e.GetHtml(u"").ToUtf8();
    std::vector<std::string> out;
    // Source and cover alternate in the result: track n has its source at index 2n and its cover
    // at 2n + 1.
    static const std::regex attr("data-(?:src|cover)=\"([^\"]*)\"");
    for (std::sregex_iterator it(html.begin(), html.end(), attr), end; it != end; ++it) {
        std::string v = (*it)[1], decoded;
        // Needs two characters after the percent sign and expects them to be hex digits, since
        // std::stoi throws otherwise. "%23" becomes 35, the character "#", and i skips the two
        // digits.
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == '%' && i + 2 < v.size()) {
                decoded += char(std::stoi(v.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += v[i];
            }
        out.push_back(decoded);
    }
    return out;
}

// Two files of one name from different folders must not overwrite each other:
// the later one gets a suffix of its own, and each card links its own copy.
TEST_F(Publish, FilesOfOneNameFromDifferentFoldersPublishApart) {
    WriteAll(base / "a/song.mp3", "from a");
    WriteAll(base / "b/song.mp3", "from b");
    SetFolders(e, {u"mp3|audio"});
    AddTrack(W(base / "a/song.mp3"), u"");
    AddTrack(W(base / "b/song.mp3"), u"");
    AddTrack(W(base / "a/song.mp3"), u"");
    e.CopyFiles(Dir(site), u"");
    const std::vector<std::string> linked = LinkedAddresses(e);
    // Three tracks with two addresses each; the sources are at 0, 2 and 4. Asserted, because the
    // indexing below would otherwise run past the end.
    ASSERT_EQ(linked.size(), 6u);
    EXPECT_EQ(linked[0], "audio/song.mp3");
    // The third track repeats the first path, so it shares that copy instead of getting a suffix.
    EXPECT_EQ(linked[4], "audio/song.mp3");
    EXPECT_NE(linked[2], linked[0]);
    EXPECT_TRUE(std::regex_match(linked[2], std::regex("audio/song-[0-9a-f]{8}\\.mp3"))) << linked[2];
    EXPECT_EQ(ReadAll(site / linked[0]), "from a");
    EXPECT_EQ(ReadAll(site / linked[2]), "from b");
    // The suffix depends on the path alone: the same record publishes the same names again.
    CBrixelExtension again;
    // This element never calls CopyFiles, so the names come from the record and not from anything
    // remembered while publishing.
    again.m_tracks.Copy(e.m_tracks);
    SetFolders(again, {u"mp3|audio"});
    EXPECT_EQ(LinkedAddresses(again), linked);
    // Names in different folders, or a cover and a source, do not collide.
    SetFolders(e, {u"mp3|one", u"jpg|two"});
    WriteAll(base / "b/song.jpg", "jpg");
    e.m_tracks.RemoveAll();
    AddTrack(W(base / "a/song.mp3"), W(base / "b/song.jpg"));
    EXPECT_EQ(LinkedAddresses(e), (std::vector<std::string>{"one/song.mp3", "two/song.jpg"}));
}

// A track whose file is named like a file publishing writes itself (the page
// in the root, a runtime file in its folder) is published under a name of
// its own, so that the copy never replaces that file; in another folder the
// name is free.
TEST_F(Publish, FilesNamedLikeThePageOrTheRuntimeFilesPublishUnderAnotherName) {
    struct Case {
        const char* file; // in src
        bool asCover;
        std::vector<CString> folders;
        const char* ownFile; // what publishing writes there itself, relative to the site
        bool renamed;
    } const cases[] = {
        {"index.html", false, {u"mp3|audio"}, "index.html", true},
        {"Index.HTML", true, {u"mp3|audio"}, "index.html", true},
        {"lumivox.css", true, {u"css|css"}, "css/lumivox.css", true},
        {"lumivox.min.js", false, {u"js|js"}, "lumivox.min.js", true},
        {"index.html", false, {u"html|pages"}, "index.html", false},
        {"lumivox.js", false, {u"js|js"}, "js/lumivox.min.js", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(site);
        WriteAll(site / "index.html", "the page");
        WriteAll(src / c.file, "<script>alert(1)</script>");
        SetFolders(e, c.folders);
        e.m_tracks.RemoveAll();
        AddTrack(c.asCover ? W(src / "song.mp3") : W(src / c.file), c.asCover ? W(src / c.file) : CString());
        WriteAll(src / "song.mp3", "song");
        const std::vector<std::string> linked = LinkedAddresses(e);
        ASSERT_EQ(linked.size(), 2u);
        const std::string address = linked[c.asCover ? 1 : 0];
        const std::string name = fs::path(address).filename().string();
        e.CopyFiles(Dir(site), u"");
        EXPECT_EQ(ReadAll(site / address), "<script>alert(1)</script>") << address;
        if (c.renamed) {
            EXPECT_NE(name, c.file);
            EXPECT_TRUE(std::regex_match(
                name, std::regex("(index|Index|lumivox\\.min|lumivox)-[0-9a-f]{8}\\.[a-zA-Z]+")))
                << name;
        } else {
            EXPECT_EQ(name, c.file);
        }
        EXPECT_NE(ReadAll(site / c.ownFile), "<script>alert(1)</script>") << c.ownFile << " was replaced";
    }
}

// Any file name works as an address: each segment percent-encoded, the file
// on disk keeping its own name.
TEST_F(Publish, OddFileNamesAreLinkedEncodedAndCopiedAsTheyAre) {
    // The entity-like names are plain text on disk, so "&" and ";" are encoded like other
    // characters: "a&amp;b" becomes "a%26amp%3Bb". The two UTF-8 bytes of the accented letter are
    // encoded one by one, and the slash after the folder stays.
    struct Case {
        const char* name;
        const char* address;
    } const cases[] = {
        {"Track #1.mp3", "audio/Track%20%231.mp3"},
        {"why?.mp3", "audio/why%3F.mp3"},
        {"100%.mp3", "audio/100%25.mp3"},
        {"a&amp;b.mp3", "audio/a%26amp%3Bb.mp3"},
        {"&copy; 2024.mp3", "audio/%26copy%3B%202024.mp3"},
        {"Caf\xC3\xA9.mp3", "audio/Caf%C3%A9.mp3"},
        {"plain-name_1.0~x.mp3", "audio/plain-name_1.0~x.mp3"},
    };
    SetFolders(e, {u"mp3|audio"});
    for (const Case& c : cases) {
        // Each file contains its own name, so reading the copy back shows that the right source
        // reached the right target.
        WriteAll(src / c.name, c.name);
        e.m_tracks.RemoveAll();
        AddTrack(CString::FromUtf8((src / c.name).string()), u"");
        const CString html = e.GetHtml(u"");
        EXPECT_GE(html.Find(CString::FromUtf8(std::string("data-src=\"") + c.address + "\"")), 0) << c.name;
        e.CopyFiles(Dir(site), u"");
        EXPECT_EQ(ReadAll(site / "audio" / c.name), c.name);
    }
}

// A republish replaces each file by renaming a finished copy over it: another
// name for the old file (a hard link, a reader holding it open) keeps the old
// bytes, and no half-written file is ever seen at the published name.
TEST_F(Publish, CopiesReplaceTheFileInsteadOfWritingIntoIt) {
    SetFolders(e, {u"mp3|audio", u"css|css"});
    WriteAll(site / "audio/song.mp3", "old song");
    WriteAll(site / "css/lumivox.css", "old css");
    // Hard links share one file's data. Writing into the published file would change these names
    // too; renaming a new file over it leaves them with the old bytes.
    fs::create_hard_link(site / "audio/song.mp3", base / "old-song");
    fs::create_hard_link(site / "css/lumivox.css", base / "old-css");
    AddTrack(W(src / "song.mp3"), u"");
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(ReadAll(site / "audio/song.mp3"), "ID3 song bytes");
    EXPECT_EQ(ReadAll(base / "old-song"), "old song");
    EXPECT_EQ(ReadAll(base / "old-css"), "old css");
    EXPECT_NE(ReadAll(site / "css/lumivox.css"), "old css");
    for (const auto& f : fs::recursive_directory_iterator(site))
        EXPECT_EQ(f.path().filename().string().rfind(".lvx-", 0), std::string::npos) << f.path();
}

// Links planted inside the site are never written through: a link at a file is
// replaced by the file, a link at a folder is not entered.
TEST_F(Publish, LinksPlantedInTheSiteAreNotWrittenThrough) {
    SetFolders(e, {u"mp3|audio", u"jpg|images/covers", u"js|js"});
    WriteAll(base / "victim/bashrc", "precious");
    WriteAll(base / "victim/lumivox.min.js", "precious js");
    // The audio folder is real, so only the file in it is a link; creating it also creates the
    // site that holds the two folder links.
    fs::create_directories(site / "audio");
    fs::create_symlink(base / "victim/bashrc", site / "audio/song.mp3");
    fs::create_symlink(base / "victim", site / "images");
    fs::create_symlink(base / "victim", site / "js");
    AddTrack(W(src / "song.mp3"), W(src / "front.jpg"));
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(ReadAll(base / "victim/bashrc"), "precious");
    EXPECT_EQ(ReadAll(base / "victim/lumivox.min.js"), "precious js");
    // Entering the images link would have created covers inside victim.
    EXPECT_FALSE(fs::exists(base / "victim/covers"));
    EXPECT_FALSE(fs::is_symlink(site / "audio/song.mp3"));
    EXPECT_EQ(ReadAll(site / "audio/song.mp3"), "ID3 song bytes");
}

// A pipe or a device named as a track is neither copied nor linked as if it
// had been published; publishing does not wait on it.
TEST_F(Publish, NonRegularSourcesAreNeitherCopiedNorLinked) {
    SetFolders(e, {u"mp3|audio", u"jpg|images"});
    ASSERT_EQ(::mkfifo((src / "pipe.mp3").c_str(), 0644), 0);
    WriteAll(src / "real.jpg", "JPEG");
    AddTrack(W(src / "pipe.mp3"), u"/dev/zero");
    AddTrack(u"/dev/null", W(src / "real.jpg"));
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"Site/images/real.jpg", "Site/lumivox.css", "Site/lumivox.min.js"}));
    const std::vector<std::string> linked = LinkedAddresses(e);
    ASSERT_EQ(linked.size(), 4u);
    EXPECT_EQ(linked[0], "");
    EXPECT_EQ(linked[1], CString(kLvxDefaultCover).ToUtf8());
    EXPECT_EQ(linked[2], "");
    EXPECT_EQ(linked[3], "images/real.jpg");
}
// Another process that keeps exchanging a folder of the site with a link out
// of it cannot take a copy outside: the folder is opened once, without
// following links, and every copy is written relative to it.
TEST_F(Publish, AFolderSwappedForALinkMeanwhileIsNeverWrittenThrough) {
    SetFolders(e, {u"mp3|audio", u"js|audio", u"css|audio"});
    const fs::path outside = base / "outside";
    fs::create_directories(outside);
    fs::create_directories(site / "audio");
    fs::create_symlink(outside, site / "swap");
    for (int i = 0; i < 24; ++i) {
        const fs::path song = src / ("song" + std::to_string(i) + ".mp3");
        WriteAll(song, std::string(4096, 'x'));
        AddTrack(W(song), u"");
    }
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string a = (site / "audio").string(), b = (site / "swap").string();
        while (!stop)
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
    });
    for (int round = 0; round < 150; ++round)
        e.CopyFiles(Dir(site), u"");
    stop = true;
    swapper.join();
    EXPECT_GT(swaps.load(), 0);
    std::vector<std::string> escaped;
    for (const auto& f : fs::recursive_directory_iterator(outside))
        escaped.push_back(f.path().filename().string());
    EXPECT_EQ(escaped, std::vector<std::string>{});
}
} // namespace

// A track's waveform goes beside its published audio under the audio's name
// and ".peaks", and the markup names it there; web addresses, tracks without
// a waveform and text that is none get no file and no attribute.
TEST_F(Publish, AWaveformIsPublishedBesideItsAudioAndNamedInTheMarkup) {
    SetFolders(e, {u"mp3|audio", u"jpg|images", u"peaks|audio"});
    const std::vector<uint8_t> peaks = {0, 17, 255, 128, 3};
    const CString field = LvxPeaksFieldText(peaks);
    const auto add = [&](const CString& source, const CString& cover, const CString& waveform) {
        const CString fields[kTrackFieldCount] = {source, u"T", u"A", cover, u"", u"Pop", u"100", u"1:00"};
        e.m_tracks.Add(LvxJoinTrack(fields, u"-20.00 LUFS -6.00 dBTP 2.00 dB", waveform));
    };
    add(W(src / "song.mp3"), u"", field);
    add(u"https://x.test/web.mp3", u"", field);
    add(W(src / "tune.ogg"), u"", u"");
    add(W(src / "tune.ogg"), u"", u"not=a=waveform");
    // A cover of that very name in that very folder must not be overwritten.
    WriteAll(src / "song.mp3.peaks", "a cover that happens to end so");
    add(u"https://x.test/other.mp3", W(src / "song.mp3.peaks"), u"");
    e.CopyFiles(Dir(site), u"");
    const std::string expected(peaks.begin(), peaks.end());
    EXPECT_EQ(ReadAll(site / "audio/song.mp3.peaks"), expected);
    std::vector<std::string> written = Written();
    EXPECT_EQ(std::count_if(written.begin(), written.end(),
                            [](const std::string& f) { return f.find(".peaks") != std::string::npos; }),
              2)
        << "the waveform and the renamed cover, nothing else";
    const std::string html = e.GetHtml(u"").ToUtf8();
    const std::regex attr(" data-peaks=\"([^\"]*)\"");
    std::vector<std::string> named;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), attr); it != std::sregex_iterator(); ++it)
        named.push_back((*it)[1]);
    EXPECT_EQ(named, std::vector<std::string>{"audio/song.mp3.peaks"});
    const std::smatch cover = [&] {
        std::smatch m;
        std::regex_search(html, m,
                          std::regex("data-src=\"https://x.test/other.mp3\"[^>]*data-cover=\"([^\"]*)\""));
        return m;
    }();
    ASSERT_FALSE(cover.empty());
    EXPECT_NE(cover[1].str(), "audio/song.mp3.peaks");
    EXPECT_EQ(ReadAll(site / cover[1].str()), "a cover that happens to end so");
}

// The waveform is written as the runtime files are: a link planted at its name
// is replaced, never followed, and a folder link is never entered.
TEST_F(Publish, AWaveformNeverWritesThroughALink) {
    SetFolders(e, {u"mp3|audio", u"ogg|sounds"});
    WriteAll(base / "victim/bashrc", "precious");
    fs::create_directories(site / "audio");
    fs::create_symlink(base / "victim/bashrc", site / "audio/song.mp3.peaks");
    fs::create_symlink(base / "victim", site / "sounds");
    const CString field = LvxPeaksFieldText({9, 9, 9});
    for (const fs::path& source : {src / "song.mp3", src / "tune.ogg"}) {
        const CString fields[kTrackFieldCount] = {W(source), u"T", u"A", u"", u"", u"Pop", u"100", u"1:00"};
        e.m_tracks.Add(LvxJoinTrack(fields, u"-20.00 LUFS -6.00 dBTP 2.00 dB", field));
    }
    e.CopyFiles(Dir(site), u"");
    EXPECT_EQ(ReadAll(base / "victim/bashrc"), "precious");
    EXPECT_FALSE(fs::is_symlink(site / "audio/song.mp3.peaks"));
    EXPECT_EQ(ReadAll(site / "audio/song.mp3.peaks"), "\t\t\t");
    EXPECT_FALSE(fs::exists(base / "victim/tune.ogg.peaks"));
}
