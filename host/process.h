// Running another program from a host: its arguments passed as they are
// (never through a shell), waited for.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The program's exit status (128 + the signal when a signal ended it), or
// nothing when it could not be started. quiet sends its output to /dev/null.
std::optional<int> RunProgram(const std::vector<std::string>& argv, bool quiet = false);
