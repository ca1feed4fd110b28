// Files, wildcard search and the resource chain.
#include "dialogs/control_ids.h"
#include "platform/core/afx.h"
#include "tests/support/temp_folder.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Setup and checks use std::filesystem on path, while the functions under test take CString. Wide
// turns a name relative to the folder into that form, through UTF-8, so both sides reach the same
// file.
struct TempDir : TempFolder {
    TempDir() : TempFolder("lvx-file") {}
    CString Wide(const std::string& rel = "") const { return CString::FromUtf8((path / rel).string()); }
};

// The less obvious rows: "*.*" matches README although the name has no dot, "?" needs exactly one
// character so "a?c" refuses "ac", and "*" accepts an empty name. In "*x*y" against "axbxy" the
// second star has to run over the later x to reach the y.
TEST(Wildcard, MatchesLastComponentIgnoringCase) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*.ttf", u"icons.TTF", true}, {u"*.ttf", u"icons.ttf.bak", false},
        {u"*.*", u"README", true},      {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},         {u"*", u"", true},
        {u"*x*y", u"axbxy", true},      {u"*.json", u"map.ijmap", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LvxWildcardMatch(c.pattern, c.name), c.match)
            << CString(c.pattern).ToUtf8() << " " << CString(c.name).ToUtf8();
}

TEST(FileFind, ListsMatchesInNameOrder) {
    TempDir t;
    // Created out of order, so that the sorted result below comes from the search; c.otf must be
    // left out.
    for (const char* n : {"b.ttf", "a.ttf", "c.otf"})
        std::ofstream(t.path / n) << "x";
    // A folder whose name fits the pattern is listed as well, and IsDirectory tells it apart.
    fs::create_directory(t.path / "d.ttf");
    CFileFind f;
    ASSERT_TRUE(f.FindFile(t.Wide("*.ttf")));
    std::vector<std::pair<std::string, bool>> seen;
    BOOL more = TRUE;
    // FindNextFile steps to an entry and returns whether another follows, so the entry has to be
    // read even after it returns FALSE. Here the third call returns FALSE and still delivers
    // d.ttf; testing the result before reading would lose it.
    while (more) {
        more = f.FindNextFile();
        seen.emplace_back(f.GetFileName().ToUtf8(), f.IsDirectory() != 0);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                        {"a.ttf", false}, {"b.ttf", false}, {"d.ttf", true}}));
    // After the last step the search still stands on its final entry.
    EXPECT_EQ(f.GetFilePath(), t.Wide("d.ttf"));
    EXPECT_FALSE(CFileFind().FindFile(t.Wide("none/*.ttf")));
}

TEST(Files, WriteReadCopyAndErrors) {
    TempDir t;
    {
        CFile f(t.Wide("a.bin"), CFile::modeCreate | CFile::modeWrite);
        f.Write("hello", 5);
        f.Close();
    }
    // The last argument refuses an existing target when TRUE. This call creates b.bin, which the
    // next one needs in order to be refused.
    EXPECT_TRUE(CopyFileW(t.Wide("a.bin"), t.Wide("b.bin"), FALSE));
    EXPECT_FALSE(CopyFileW(t.Wide("a.bin"), t.Wide("b.bin"), TRUE));
    EXPECT_FALSE(CopyFileW(t.Wide("missing"), t.Wide("c.bin"), FALSE));
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(LvxFileExists(t.Wide("c.bin")));
    CFile r(t.Wide("b.bin"), CFile::modeRead);
    // Zero-filled and larger than the file: Read is asked for 8 bytes, returns 5, and the
    // remaining zeros end the string for the comparison.
    char buf[8] = {};
    EXPECT_EQ(r.Read(buf, 8), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_THROW(CFile(t.Wide("no/such/file"), CFile::modeRead), CFileException);
    EXPECT_TRUE(CreateDirectoryW(t.Wide("sub")));
    EXPECT_FALSE(CreateDirectoryW(t.Wide("sub")));
    EXPECT_TRUE(LvxIsDirectory(t.Wide("sub")));
}

// A file that cannot be opened reads as an empty string, so comparing with expected text fails for
// a missing file too.
std::string Content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies and writes go through a temporary file in the target's folder: a link
// at the target is replaced, a refused copy leaves the old file, and no
// temporary file stays behind either way.
TEST(Files, CopiesReplaceLinksAndLeaveNoTemporaryFiles) {
    TempDir t;
    std::ofstream(t.path / "src") << "new";
    std::ofstream(t.path / "victim") << "precious";
    fs::create_directory(t.path / "site");
    // One link for each way of writing, CopyFileW and LvxWriteFileReplacing. Both lead to the
    // victim, so writing through either would change its text.
    fs::create_symlink(t.path / "victim", t.path / "site/copy");
    fs::create_symlink(t.path / "victim", t.path / "site/written");
    EXPECT_TRUE(CopyFileW(t.Wide("src"), t.Wide("site/copy"), FALSE));
    EXPECT_TRUE(LvxWriteFileReplacing(t.Wide("site/written"), "bytes", 5));
    EXPECT_EQ(Content(t.path / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(t.path / "site/copy"));
    EXPECT_EQ(Content(t.path / "site/copy"), "new");
    EXPECT_EQ(Content(t.path / "site/written"), "bytes");

    // The target is a regular file by now, so this refusal comes from the TRUE flag and not from a
    // link.
    EXPECT_FALSE(CopyFileW(t.Wide("src"), t.Wide("site/written"), TRUE));
    EXPECT_EQ(Content(t.path / "site/written"), "bytes");
    EXPECT_FALSE(CopyFileW(t.Wide("src"), t.Wide("site"), FALSE)) << "a folder is not replaced";
    // The device delivers bytes without end; a copy that read until end of file would not return.
    EXPECT_FALSE(CopyFileW(u"/dev/zero", t.Wide("site/zero"), FALSE));
    EXPECT_TRUE(CopyFileW(t.Wide("src"), t.Wide("site/fresh"), TRUE));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t.path / "site"))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. The exact list also shows that the refused copy of
    // the device left no "zero".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy", "fresh", "written"}));
}

TEST(Files, LinksBelowARootAreFound) {
    TempDir t;
    fs::create_directories(t.path / "root/a/b");
    // The link leads out of the root, to the folder that holds it.
    fs::create_directory_symlink(t.path, t.path / "root/a/out");
    fs::create_directory_symlink(t.path / "root", t.path / "linked-root");
    // A link at any step below the root counts, even when the rest, as x/y here, does not exist.
    // The root being a link itself does not count, and a missing path is no link.
    struct Case {
        const char* root;
        const char16_t* relative;
        bool link;
    } const cases[] = {
        {"root", u"a/b", false},         {"root", u"a/out", true},
        {"root", u"a/out/x/y", true},    {"root", u"", false},
        {"root", u"missing/x", false},   {"linked-root", u"a/b", false},
        {"linked-root", u"a/out", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LvxIsLinkBelow(t.Wide(c.root), c.relative) != 0, c.link)
            << c.root << " " << CString(c.relative).ToUtf8();
}

// A folder held open below a root: no step through a link, a file or "..",
// missing steps made only when asked, and writes land in the folder opened.
TEST(Files, FoldersOpenBelowARootWithoutFollowingLinks) {
    TempDir t;
    fs::create_directories(t.path / "site/real");
    fs::create_directories(t.path / "outside");
    fs::create_directory_symlink(t.path / "outside", t.path / "site/link");
    std::ofstream(t.path / "site/file") << "x";
    // The rows share one site and run in order: "new/sub" must fail without create before the next
    // row makes it. The link rows ask for creation, so following the link in "link/sub" would
    // leave a folder in outside.
    struct Case {
        const char16_t* relative;
        bool create, opens;
    } const cases[] = {
        {u"", false, true},         {u"real", false, true},         {u"real/", false, true},
        {u"new/sub", false, false}, {u"new/sub", true, true},       {u"link", true, false},
        {u"link/sub", true, false}, {u"real/../link", true, false}, {u"..", true, false},
        {u"file", true, false},     {u"file/sub", true, false},
    };
    for (const Case& c : cases) {
        const LvxFolder f = LvxFolder::OpenBelow(t.Wide("site"), c.relative, c.create);
        EXPECT_EQ(f.IsOpen(), c.opens) << CString(c.relative).ToUtf8();
        // Error is nonzero exactly when the folder did not open.
        EXPECT_EQ(f.Error() != 0, !c.opens) << CString(c.relative).ToUtf8();
    }
    EXPECT_TRUE(fs::is_directory(t.path / "site/new/sub"));
    EXPECT_TRUE(fs::is_empty(t.path / "outside"));

    // Opened before the rename below; opening it afterwards would meet the link and fail.
    const LvxFolder real = LvxFolder::OpenBelow(t.Wide("site"), u"real", false);
    // The folder is held, not its name: renamed away and replaced by a link,
    // it still receives the file.
    fs::rename(t.path / "site/real", t.path / "site/moved");
    fs::create_directory_symlink(t.path / "outside", t.path / "site/real");
    const char bytes[] = "abc";
    EXPECT_TRUE(real.WriteFileIn(u"a.txt", bytes, 3));
    EXPECT_TRUE(real.CopyFileIn(t.Wide("site/file"), u"b.txt"));
    // Names given to the held folder must stay in it: this one would land in site, one level up.
    EXPECT_FALSE(real.CopyFileIn(t.Wide("site/file"), u"../c.txt"));
    EXPECT_FALSE(real.WriteFileIn(u"..", bytes, 3));
    // The file is recognised by the path it has after the rename, although the folder was opened
    // as "real".
    EXPECT_TRUE(real.HoldsFile(u"a.txt", t.Wide("site/moved/a.txt")));
    EXPECT_FALSE(real.HoldsFile(u"a.txt", t.Wide("site/file")));
    EXPECT_TRUE(fs::is_empty(t.path / "outside"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t.path / "site/moved"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(Resources, FoundByTypeAndCaseInsensitiveName) {
    static const BYTE js[] = {'j', 's'};
    static const BYTE bmp[] = {1};
    static const BYTE dlg[] = {'d'};
    static const LvxResource table[] = {{u"JS", u"LUMIVOX.MIN.JS", js, 2},
                                        {RT_BITMAP, MAKEINTRESOURCEW(31925), bmp, 1},
                                        {RT_DIALOG, MAKEINTRESOURCEW(IDD_TRACKS), dlg, 1}};
    // The address of a static variable serves as a module handle that no other object shares.
    static char anchor;
    HINSTANCE self = reinterpret_cast<HINSTANCE>(&anchor);
    // The count is passed by hand and must match the rows of the table.
    AfxRegisterResources(self, table, 3);
    EXPECT_EQ(AfxFindResourceHandle(u"lumivox.min.js", u"js"), self);
    HRSRC r = FindResourceW(self, u"Lumivox.Min.Js", u"JS");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(self, r), 2u);
    // The very address of the registered array comes back, not a copy of its bytes.
    EXPECT_EQ(LockResource(LoadResource(self, r)), static_cast<const void*>(js));
    EXPECT_EQ(FindResourceW(self, u"LUMIVOX.MIN.JS", u"CSS"), nullptr);
    EXPECT_NE(FindResourceW(self, MAKEINTRESOURCEW(31925), RT_BITMAP), nullptr);
    // A number names one resource of each type.
    EXPECT_EQ(LockResource(LoadResource(self, FindResourceW(self, MAKEINTRESOURCEW(IDD_TRACKS), RT_DIALOG))),
              static_cast<const void*>(dlg));
    EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(IDD_TRACKS), RT_BITMAP), nullptr);
    // The lookup without a module must find nothing afterwards, so no other registered module in
    // this test program may hold that name.
    AfxUnregisterResources(self);
    EXPECT_EQ(AfxFindResourceHandle(u"LUMIVOX.MIN.JS", u"JS"), nullptr);
}

} // namespace
