// Running lumivox-host from a C++ test as a user runs it: this build's program
// with this build's module, its exit status and what it printed.
#pragma once
#include "tests/support/shell.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct HostRun {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out; // standard output (and standard error with HostStderr::Merged)
    std::string err; // standard error with HostStderr::Separate
};

enum class HostStderr { Separate, Merged, Dropped };

// args is shell text, so that a test can write its own quoting; the module
// option comes first, as every command accepts it. wrapper runs in front of
// the host (e.g. "timeout 10"), for commands that would otherwise keep running.
inline HostRun RunHost(const std::string& args, HostStderr stderrTo = HostStderr::Separate,
                       const std::string& wrapper = "") {
    char errName[] = "/tmp/lvx-host-err-XXXXXX";
    const int errFd = stderrTo == HostStderr::Separate ? mkstemp(errName) : -1;
    std::string cmd = wrapper + (wrapper.empty() ? "" : " ") + ShellQuote(LVX_HOST_PATH) + " --module " +
                      ShellQuote(LVX_MODULE_PATH) + " " + args;
    cmd += stderrTo == HostStderr::Merged    ? std::string(" 2>&1")
           : stderrTo == HostStderr::Dropped ? std::string(" 2>/dev/null")
                                             : " 2>" + ShellQuote(errName);
    HostRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p) {
        std::array<char, 4096> buf;
        for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
            r.out.append(buf.data(), n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    if (errFd >= 0) {
        std::ifstream err(errName, std::ios::binary);
        r.err.assign(std::istreambuf_iterator<char>(err), {});
        close(errFd);
        std::remove(errName);
    }
    return r;
}

// The same with every argument quoted one by one.
inline HostRun RunHost(const std::vector<std::string>& args, HostStderr stderrTo = HostStderr::Separate) {
    std::string line;
    for (const std::string& a : args)
        line += (line.empty() ? "" : " ") + ShellQuote(a);
    return RunHost(line, stderrTo);
}
