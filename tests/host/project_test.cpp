// The host's project file: layout, damage detection and safe saving.
#include "host/project.h"
#include "tests/support/temp_folder.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Project Sample() {
    Project p;
    p.breakpoint = 768;
    p.players.push_back({"lumivox1", RECT{10, 20, 500, 200}, {1, 2, 3}});
    p.players.push_back({"hero", RECT{-5, 0, 320, 128}, {}});
    return p;
}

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
    ASSERT_EQ(q.players.size(), 2u);
    EXPECT_EQ(q.players[0].id, "lumivox1");
    EXPECT_EQ(q.players[0].bounds.right, 500);
    EXPECT_EQ(q.players[0].record, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(q.players[1].bounds.left, -5);
    EXPECT_TRUE(q.players[1].record.empty());
    EXPECT_EQ(EncodeProject(q), bytes);
    EXPECT_EQ(q.NextId(), "lumivox2");
}

// A player's page setting needs format 2; a project without one stays format
// 1, byte for byte, so that hosts that read only format 1 still open it.
TEST(ProjectFile, EvenLoudnessOffIsKeptPerPlayerInFormatTwo) {
    const auto plain = EncodeProject(Sample());
    EXPECT_EQ(plain[4], 1);
    Project p = Sample();
    p.players[1].evenLoudness = false;
    const auto bytes = EncodeProject(p);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes.size(), plain.size() + 8) << "one int per player";
    Project q = DecodeProject(bytes, "p.lvxp");
    ASSERT_EQ(q.players.size(), 2u);
    EXPECT_TRUE(q.players[0].evenLoudness);
    EXPECT_FALSE(q.players[1].evenLoudness);
    EXPECT_EQ(q.players[0].record, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(EncodeProject(q), bytes);
    for (const Project& r : {DecodeProject(plain, "p.lvxp")})
        for (const ProjectPlayer& pl : r.players)
            EXPECT_TRUE(pl.evenLoudness) << pl.id;
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_NE(Error(std::vector<BYTE>(bytes.begin(), bytes.begin() + cut)), "") << "cut at " << cut;
}

TEST(ProjectFile, EveryTruncationIsReportedNeverAccepted) {
    const auto bytes = EncodeProject(Sample());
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
             b[12] = 0xFE;
             b[13] = 0xFF;
         },
         "claims 65534 players"},
        {[](auto& b) { b.resize(b.size() - 1); }, "truncated"},
    };
    for (const Case& c : cases) {
        auto copy = bytes;
        c.damage(copy);
        EXPECT_NE(Error(copy).find(c.message), std::string::npos) << c.message << ": " << Error(copy);
    }
    Project twice = Sample();
    twice.players[1].id = "lumivox1";
    EXPECT_NE(Error(EncodeProject(twice)).find("appears twice"), std::string::npos);
}

// The identifier is written into the page as an id, a selector and a script
// variable; a project naming a player otherwise is refused whole.
TEST(ProjectFile, PlayerIdentifiersThatAreNotPlainNamesAreRefused) {
    const char* refused[] = {"x=alert(1)//",    "a b",         "1up", "",
                             "hero\"><script>", "caf\xc3\xa9", "a-b", "class",
                             "location",        "Lumivox",     "a;b"};
    for (const char* id : refused) {
        Project p = Sample();
        p.players[1].id = id;
        const std::string e = Error(EncodeProject(p));
        EXPECT_NE(e.find("p.lvxp"), std::string::npos) << id << ": " << e;
        EXPECT_NE(e.find(std::string("'") + id + "'"), std::string::npos) << id << ": " << e;
    }
    for (const char* id : {"lumivox9", "_x", "Hero_2", "classic"}) {
        Project p = Sample();
        p.players[1].id = id;
        EXPECT_EQ(Error(EncodeProject(p)), "") << id;
    }
}

TEST(ProjectFile, SavingReplacesAtomicallyAndAFailedSaveKeepsTheOldFile) {
    const TempFolder dir("lvx-proj");
    const std::string path = (dir / "site.lvxp").string();
    SaveProject(path, Sample());
    const auto before = ReadWholeFile(path);
    Project bigger = Sample();
    bigger.players.push_back({"third", RECT{0, 0, 1, 1}, std::vector<BYTE>(1000, 7)});
    SaveProject(path, bigger);
    EXPECT_EQ(DecodeProject(ReadWholeFile(path), path).players.size(), 3u);
    // A folder that refuses new files: the save fails and the old file stays whole.
    if (geteuid() != 0) {
        chmod(dir.path.c_str(), 0555);
        EXPECT_THROW(SaveProject(path, Sample()), HostError);
        chmod(dir.path.c_str(), 0755);
        EXPECT_EQ(DecodeProject(ReadWholeFile(path), path).players.size(), 3u);
    }
    size_t leftovers = 0;
    for (auto& entry : fs::directory_iterator(dir))
        leftovers += entry.path().filename() != "site.lvxp";
    EXPECT_EQ(leftovers, 0u) << "no temporary files are left behind";
    EXPECT_THROW(SaveProject((dir / "no/such/dir/x.lvxp").string(), Sample()), HostError);
    (void)before;
}

TEST(ProjectFile, RecordsAreCheckedWhenAModuleIsGiven) {
    ElementModule module(LVX_MODULE_PATH);
    const TempFolder dir("lvx-proj");
    const std::string path = (dir / "site.lvxp").string();
    Project p;
    auto e = module.Create();
    p.players.push_back({"lumivox1", RECT{0, 0, 480, 128}, StoreRecordBytes(*e)});
    auto bad = p.players[0];
    bad.id = "broken";
    bad.record.resize(bad.record.size() / 2);
    p.players.push_back(bad);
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
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    {
        std::ofstream big(dir / "big.lvxp", std::ios::binary);
        big << "LVXP";
    }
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
    fs::resize_file(path, 64ull << 20);
    const unsigned long long before = BytesRead();
    EXPECT_NE(ReadError(path.string(), true).find(path.string() + " is not a Lumivox project file"),
              std::string::npos);
    EXPECT_LT(BytesRead() - before, 1u << 20);
}
} // namespace
