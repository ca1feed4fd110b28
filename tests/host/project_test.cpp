// The host's project file: layout, damage detection and safe saving.
#include "host/cli.h"
#include "host/project.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Encodes projects to bytes, damages or changes them and decodes them again, then compares what
// comes back or the text of the error. EncodeProject writes bad names and duplicates as they are
// given, so the tests can use it to build files that DecodeProject must refuse. The tests from
// saving onwards work on real files and check replacement, the folder's contents and the records
// against a module. The last two compare the process's count of read bytes before and after a
// call, to show that a refusal comes before the bulk of a file is read.
Project Sample() {
    Project p;
    p.breakpoint = 768;
    // A new Project already has one page, so pages[0] can be filled at once. That page keeps its
    // default name and title, on which the byte offsets in DamageIsNamed depend.
    p.pages[0].players.push_back({"lumivox1", RECT{10, 20, 500, 200}, {1, 2, 3}});
    // The negative left edge and the empty record are edge cases that the round trip has to keep.
    p.pages[0].players.push_back({"hero", RECT{-5, 0, 320, 128}, {}});
    return p;
}

// An empty result means that the bytes were accepted. Only HostError is caught, so another kind of
// exception fails the test; the name passed along is there for the messages.
std::string Error(const std::vector<BYTE>& bytes) {
    try {
        DecodeProject(bytes, "p.lvxp");
    } catch (const HostError& e) {
        return e.what();
    }
    return "";
}

TEST(ProjectFile, RoundTripKeepsPlayersBoundsAndBreakpoint) {
    const Project p = Sample();
    const auto bytes = EncodeProject(p);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "LVXP");
    Project q = DecodeProject(bytes, "p.lvxp");
    EXPECT_EQ(q.breakpoint, 768);
    ASSERT_EQ(q.pages[0].players.size(), 2u);
    EXPECT_EQ(q.pages[0].players[0].id, "lumivox1");
    EXPECT_EQ(q.pages[0].players[0].bounds.right, 500);
    EXPECT_EQ(q.pages[0].players[0].record, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(q.pages[0].players[1].bounds.left, -5);
    EXPECT_TRUE(q.pages[0].players[1].record.empty());
    // Encoding the decoded project again must give the same bytes, which also covers stored fields
    // that no line here compares.
    EXPECT_EQ(EncodeProject(q), bytes);
    // lumivox1 is taken and hero does not follow the numbered pattern, so the next free identifier
    // is lumivox2.
    EXPECT_EQ(q.pages[0].NextId(), "lumivox2");
}

// A player's page setting needs format 3; a project without one stays format
// 2, byte for byte, so that hosts that read only pages still open it.
TEST(ProjectFile, EvenLoudnessOffIsKeptPerPlayerInFormatThree) {
    const auto plain = EncodeProject(Sample());
    // The format number is an int stored low byte first after the four magic bytes, so byte 4
    // alone shows it for small numbers.
    EXPECT_EQ(plain[4], 2);
    Project p = Sample();
    p.pages[0].players[1].evenLoudness = false;
    const auto bytes = EncodeProject(p);
    EXPECT_EQ(bytes[4], 3);
    // Two players with a four-byte int each make the 8 bytes. The setting is written for both
    // players, although only one differs from the default.
    EXPECT_EQ(bytes.size(), plain.size() + 8) << "one int per player";
    Project q = DecodeProject(bytes, "p.lvxp");
    ASSERT_EQ(q.pages[0].players.size(), 2u);
    EXPECT_TRUE(q.pages[0].players[0].evenLoudness);
    EXPECT_FALSE(q.pages[0].players[1].evenLoudness);
    EXPECT_EQ(q.pages[0].players[0].record, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(EncodeProject(q), bytes);
    // Format 2 has no such setting, so each player read from it must come out with even loudness
    // on.
    for (const Project& r : {DecodeProject(plain, "p.lvxp")})
        for (const ProjectPlayer& pl : r.pages[0].players)
            EXPECT_TRUE(pl.evenLoudness) << pl.id;
    // The sweep is repeated for format 3 because its added ints give places to cut that a format 2
    // file does not have.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_NE(Error(std::vector<BYTE>(bytes.begin(), bytes.begin() + cut)), "") << "cut at " << cut;
}

TEST(ProjectFile, EveryTruncationIsReportedNeverAccepted) {
    const auto bytes = EncodeProject(Sample());
    // The cuts run from an empty file to one that lacks only its last byte; the full length is
    // left out because it is valid.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_NE(Error(part), "") << "cut at " << cut;
    }
}

TEST(ProjectFile, DamageIsNamed) {
    auto bytes = EncodeProject(Sample());
    struct Case {
        std::function<void(std::vector<BYTE>&)> damage;
        const char* message;
    } cases[] = {
        {[](auto& b) { b[0] = 'X'; }, "is not a Lumivox project file"},
        {[](auto& b) { b[4] = 9; }, "has project format 9"},
        {[](auto& b) { b.push_back(0); }, "bytes after the last player"},
        {[](auto& b) {
             // The magic, the format and the breakpoint take four bytes each, so the page count
             // stands at bytes 12 and 13, low byte first: FE FF is 0xFFFE, or 65534. CArchive
             // keeps 0xFFFF to announce a longer count, so this is the largest that fits in two
             // bytes.
             b[12] = 0xFE;
             b[13] = 0xFF;
         },
         "claims 65534 pages"},
        {[](auto& b) {
             b[12] = 0;
             b[13] = 0;
         },
         "claims 0 pages"},
        // After the count, the page's name, title and content: "index.html", "Lumivox player", "".
        {[](auto& b) {
             // A stored text takes four bytes before its characters and two for each character: 4
             // + 10 * 2 = 24 for the name, 4 + 14 * 2 = 32 for the title and 4 for the empty
             // content. With the 14 bytes before them the player count starts at byte 74.
             b[14 + 24 + 32 + 4] = 0xFE;
             b[14 + 24 + 32 + 5] = 0xFF;
         },
         "claims 65534 players"},
        {[](auto& b) { b.resize(b.size() - 1); }, "truncated"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the message found belongs to that damage alone.
        auto copy = bytes;
        c.damage(copy);
        EXPECT_NE(Error(copy).find(c.message), std::string::npos) << c.message << ": " << Error(copy);
    }
    Project twice = Sample();
    twice.pages[0].players[1].id = "lumivox1";
    EXPECT_NE(Error(EncodeProject(twice)).find("appears twice"), std::string::npos);
}

// A file of the format before sites, written as that host wrote it.
std::vector<BYTE> FormatOneFile() {
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    ar << BYTE('L') << BYTE('V') << BYTE('X') << BYTE('P') << 1 << 480;
    // Format 1 has no page list: the count of players follows the breakpoint directly.
    ar.WriteCount(2);
    // A player is its identifier, then left, top, right and bottom, then the length of its record,
    // whose bytes follow.
    ar << Wide("lumivox1") << 1 << 2 << 3 << 4 << DWORD(2);
    // These bytes go to the file and not through the archive, so the archive must already have
    // passed on everything written to it, or the record would land in the wrong place.
    f.Write("\x07\x08", 2);
    ar << Wide("hero") << 5 << 6 << 7 << 8 << DWORD(0);
    return f.Data();
}

TEST(ProjectFile, AFileOfFormatOneOpensAsASiteOfOnePage) {
    const Project p = DecodeProject(FormatOneFile(), "old.lvxp");
    EXPECT_EQ(p.breakpoint, 480);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].name, "index.html");
    EXPECT_EQ(p.pages[0].title, "Lumivox player");
    EXPECT_EQ(p.pages[0].content, "");
    ASSERT_EQ(p.pages[0].players.size(), 2u);
    EXPECT_EQ(p.pages[0].players[0].record, (std::vector<BYTE>{7, 8}));
    EXPECT_EQ(p.pages[0].players[0].bounds.bottom, 4);
    EXPECT_EQ(p.pages[0].players[1].id, "hero");
    // Saved again it is a site file, which reads back the same.
    const Project q = DecodeProject(EncodeProject(p), "new.lvxp");
    EXPECT_EQ(q.pages[0].players[1].bounds.left, 5);
    // The new bytes are compared with another encoding of p and not with the old file, since
    // saving writes the newer layout.
    EXPECT_EQ(EncodeProject(q), EncodeProject(p));
}

TEST(ProjectFile, PagesKeepTheirNamesTitlesContentAndPlayers) {
    Project p = Sample();
    ProjectPage tour;
    tour.name = "tour.html";
    // The title has characters that are special in HTML; the project must return them as they were
    // typed, without escaping.
    tour.title = "Tour & \"more\" <here>";
    tour.content = "fragments/tour.html";
    tour.players.push_back({"lumivox1", RECT{1, 1, 2, 2}, {9}});
    p.pages.push_back(tour);
    const Project q = DecodeProject(EncodeProject(p), "p.lvxp");
    ASSERT_EQ(q.pages.size(), 2u);
    EXPECT_EQ(q.pages[1].name, "tour.html");
    EXPECT_EQ(q.pages[1].title, tour.title);
    EXPECT_EQ(q.pages[1].content, "fragments/tour.html");
    ASSERT_EQ(q.pages[1].players.size(), 1u);
    EXPECT_EQ(q.pages[1].players[0].record, (std::vector<BYTE>{9}));
    // Identifiers have to be unique within one page only; both pages here have a lumivox1.
    EXPECT_EQ(q.pages[0].players.size(), 2u) << "the same identifier may stand on another page";
    // A relative content path is taken from the folder of the project file, not from the current
    // folder, and an absolute one is used unchanged.
    EXPECT_EQ(PageContentPath("/home/ann/site.lvxp", q.pages[1]), "/home/ann/fragments/tour.html");
    tour.content = "/abs/tour.html";
    EXPECT_EQ(PageContentPath("/home/ann/site.lvxp", tour), "/abs/tour.html");
}

TEST(ProjectFile, PageNamesThatAreNotPlainFileNamesAreRefused) {
    for (const char* name : {"tour.html", "a.html", "page-2.html", "my_page.html", "0.html"})
        EXPECT_TRUE(IsValidPageName(name)) << name;
    for (const char* name : {"", ".html", "tour", "Tour.html", "../x.html", "a/b.html", "-x.html", "a b.html",
                             "x.htm", "x\".html", "x.html.html", "caf\xc3\xa9.html"}) {
        EXPECT_FALSE(IsValidPageName(name)) << name;
        Project p = Sample();
        // The decoder has to apply the same rule as IsValidPageName, because a project file can
        // hold any name.
        p.pages[0].name = name;
        EXPECT_NE(Error(EncodeProject(p)).find("is not allowed"), std::string::npos) << name;
    }
    // The characters are all allowed here, so it is the length, 60 + 5 = 65, that gets the name
    // refused.
    EXPECT_FALSE(IsValidPageName(std::string(60, 'a') + ".html"));
    EXPECT_EQ(PageFileName("tour"), "tour.html");
    EXPECT_EQ(PageFileName("tour.html"), "tour.html");
    Project twice = Sample();
    twice.pages.push_back(twice.pages[0]);
    EXPECT_NE(Error(EncodeProject(twice)).find("page index.html appears twice"), std::string::npos);
}

// The identifier is written into the page as an id, a selector and a script
// variable; a project naming a player otherwise is refused whole.
TEST(ProjectFile, PlayerIdentifiersThatAreNotPlainNamesAreRefused) {
    // Beside wrong characters, a leading digit and the empty name, the list has words that are
    // well formed but taken: class is reserved in JavaScript and location belongs to the browser's
    // window. That classic is accepted below shows that whole words are compared.
    const char* refused[] = {"x=alert(1)//",    "a b",         "1up", "",
                             "hero\"><script>", "caf\xc3\xa9", "a-b", "class",
                             "location",        "Lumivox",     "a;b"};
    for (const char* id : refused) {
        Project p = Sample();
        p.pages[0].players[1].id = id;
        const std::string e = Error(EncodeProject(p));
        EXPECT_NE(e.find("p.lvxp"), std::string::npos) << id << ": " << e;
        // The refused identifier is quoted in the message, so even the empty one can be seen, as
        // ''.
        EXPECT_NE(e.find(std::string("'") + id + "'"), std::string::npos) << id << ": " << e;
    }
    for (const char* id : {"lumivox9", "_x", "Hero_2", "classic"}) {
        Project p = Sample();
        p.pages[0].players[1].id = id;
        EXPECT_EQ(Error(EncodeProject(p)), "") << id;
    }
}

TEST(ProjectFile, SavingReplacesAtomicallyAndAFailedSaveKeepsTheOldFile) {
    const TempFolder dir("lvx-proj");
    const std::string path = (dir / "site.lvxp").string();
    SaveProject(path, Sample());
    const auto before = ReadWholeFile(path);
    Project bigger = Sample();
    bigger.pages[0].players.push_back({"third", RECT{0, 0, 1, 1}, std::vector<BYTE>(1000, 7)});
    SaveProject(path, bigger);
    // The first save had two players and this one has three, so the count tells which save the
    // file holds, here and after the failed one.
    EXPECT_EQ(DecodeProject(ReadWholeFile(path), path).pages[0].players.size(), 3u);
    // A folder that refuses new files: the save fails and the old file stays whole.
    if (geteuid() != 0) {
        // Only the folder is closed to writing, not the file. A save that overwrote the file in
        // place would still succeed, and the expected exception would be missing.
        chmod(dir.path.c_str(), 0555);
        EXPECT_THROW(SaveProject(path, Sample()), HostError);
        // Write permission has to come back before the temporary folder is removed, since its
        // files could not be deleted without it.
        chmod(dir.path.c_str(), 0755);
        EXPECT_EQ(DecodeProject(ReadWholeFile(path), path).pages[0].players.size(), 3u);
    }
    size_t leftovers = 0;
    for (auto& entry : fs::directory_iterator(dir))
        leftovers += entry.path().filename() != "site.lvxp";
    EXPECT_EQ(leftovers, 0u) << "no temporary files are left behind";
    // Saving does not create the folders on the way to the file.
    EXPECT_THROW(SaveProject((dir / "no/such/dir/x.lvxp").string(), Sample()), HostError);
    (void)before;
}

TEST(ProjectFile, RecordsAreCheckedWhenAModuleIsGiven) {
    ElementModule module(LVX_MODULE_PATH);
    const TempFolder dir("lvx-proj");
    const std::string path = (dir / "site.lvxp").string();
    Project p;
    auto e = module.Create();
    p.pages[0].players.push_back({"lumivox1", RECT{0, 0, 480, 128}, StoreRecordBytes(*e)});
    auto bad = p.pages[0].players[0];
    bad.id = "broken";
    // The project stores the halved record with its new length, so the file itself is well formed.
    // Only reading the record with the module can find the damage.
    bad.record.resize(bad.record.size() / 2);
    p.pages[0].players.push_back(bad);
    SaveProject(path, p);
    try {
        LoadProject(path, &module);
        FAIL() << "a half record was accepted";
    } catch (const HostError& x) {
        EXPECT_NE(std::string(x.what()).find("bad project record at byte"), std::string::npos) << x.what();
        EXPECT_NE(std::string(x.what()).find("player broken"), std::string::npos) << x.what();
    }
}

// Bytes this process has read through read(2) so far.
unsigned long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    // Each line of this file is a name with its colon and a number, so the key is compared with
    // the colon included. Reading the file adds to the count too, and the limits in the tests
    // leave room for that.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

std::string ReadError(const std::string& path, bool project) {
    try {
        if (project)
            LoadProject(path);
        else
            ReadWholeFile(path);
    } catch (const HostError& e) {
        return e.what();
    }
    return "";
}

// Inputs that are no record or project are refused before they are read:
// a device or pipe would never end (or block), a huge file would be taken
// into memory whole.
TEST(InputFiles, NonRegularAndHugeFilesAreRefusedAtOnce) {
    const TempFolder dir("lvx-inputs");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    {
        std::ofstream big(dir / "big.lvxp", std::ios::binary);
        // The right magic is written first, so the file can be refused for its size only.
        big << "LVXP";
    }
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(dir / "big.lvxp", kMaxInputFileSize + 1); // sparse: no disk used
    struct Case {
        std::string path;
        const char* message;
    } const cases[] = {
        {"/dev/zero", "cannot read /dev/zero: not a regular file"},
        {(dir / "pipe").string(), "not a regular file"},
        {dir.path.string(), "not a regular file"},
        {(dir / "big.lvxp").string(), "more than the 256 MiB a record or project may have"},
    };
    // Each path goes through both readers, since records and projects share the same limits.
    for (const Case& c : cases)
        for (bool project : {false, true}) {
            const unsigned long long before = BytesRead();
            const std::string error = ReadError(c.path, project);
            EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
            EXPECT_LT(BytesRead() - before, 4096u) << c.path;
        }
}

// A file that is not a project is told by its first bytes, not after reading it all.
TEST(InputFiles, AProjectsMagicIsCheckedBeforeTheRestIsRead) {
    const TempFolder dir("lvx-notproject");
    const fs::path path = dir / "not-a-project";
    {
        std::ofstream f(path, std::ios::binary);
        f << "NOPE";
    }
    // 64 MiB is below the size limit, so the refusal has to come from the first four bytes.
    fs::resize_file(path, 64ull << 20);
    const unsigned long long before = BytesRead();
    EXPECT_NE(ReadError(path.string(), true).find(path.string() + " is not a Lumivox project file"),
              std::string::npos);
    // The limit is 1 MiB of a 64 MiB file: a buffered read may go past the magic, but reading the
    // whole file would fail.
    EXPECT_LT(BytesRead() - before, 1u << 20);
}
} // namespace
