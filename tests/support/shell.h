// Words for the shell, for tests that run programs through popen or system.
#pragma once
#include <string>

// One argument as the shell reads it back unchanged.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
