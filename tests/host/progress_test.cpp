// The progress line of the long commands: shown on a terminal, where someone
// watches it, and never in a pipe or a log.
#include "../platform/media_fixture.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The host with its standard error on a terminal of its own, as at a user's
// terminal; its standard output goes nowhere. What the terminal was shown.
HostRun RunHostOnTerminal(const std::vector<std::string>& args) {
    HostRun r;
    int terminal = -1, side = -1;
    if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return r;
    std::vector<std::string> all = {LVX_HOST_PATH, "--module", LVX_MODULE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(side, STDERR_FILENO);
        ::close(terminal);
        ::close(side);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(side);
    char buf[4096];
    // Reading ends when the program has closed its side (EIO on Linux).
    for (ssize_t n; (n = ::read(terminal, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        r.err.append(buf, size_t(n));
    }
    ::close(terminal);
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct ProgressTest : ::testing::Test {
    void SetUp() override {
        if (const char* missing = media_fixture::MissingTools())
            GTEST_SKIP() << missing;
        media_fixture::Encode(dir.path / "one.wav", 1.5, "-c:a pcm_s16le", {});
        media_fixture::Encode(dir.path / "two.wav", 1.5, "-c:a pcm_s16le", {});
        ASSERT_EQ(RunHost({"save", (dir.path / "player.lvxr").string()}).status, 0);
    }
    const TempFolder dir{"lvx-progress"};
};

struct Case {
    const char* name;
    const char* line; // the progress line's start, as the terminal shows it
    std::vector<std::string> (*args)(const fs::path& dir);
};

const Case kCases[] = {
    {"publish", "\rPublishing: ",
     [](const fs::path& d) {
         return std::vector<std::string>{"publish", (d / "site").string(), "--players", "3"};
     }},
    {"publish --project", "\rPublishing: ",
     [](const fs::path& d) {
         return std::vector<std::string>{"publish", (d / "site").string(), "--project",
                                         (d / "site.lvxp").string()};
     }},
    {"add-tracks", "\rMeasuring loudness: ",
     [](const fs::path& d) {
         return std::vector<std::string>{"add-tracks", (d / "one.wav").string(), (d / "two.wav").string(),
                                         "--record", (d / "player.lvxr").string()};
     }},
};

TEST_F(ProgressTest, AProgressLineOnATerminalAndNoneInAPipe) {
    ASSERT_EQ(RunHost({"project-new", (dir.path / "site.lvxp").string()}).status, 0);
    ASSERT_EQ(RunHost({"project-add", (dir.path / "site.lvxp").string(), "--players", "2"}).status, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const HostRun shown = RunHostOnTerminal(c.args(dir.path));
        ASSERT_EQ(shown.status, 0) << shown.err;
        const size_t at = shown.err.find(c.line);
        EXPECT_NE(at, std::string::npos) << shown.err;
        // Counted to its end, then the line is cleared for what follows.
        EXPECT_NE(shown.err.find("\r\033[K"), std::string::npos) << shown.err;

        const HostRun piped = RunHost(c.args(dir.path));
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
        EXPECT_EQ(piped.err.find(c.line + 1), std::string::npos) << piped.err;
    }
}

} // namespace
