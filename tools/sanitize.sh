#!/usr/bin/env bash
# Builds the module, the hosts and every C++ test with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC, -O1 to keep the run cheap) and runs the C++
# tests under them: any leak, overflow or undefined behaviour fails the run.
# Usage: tools/sanitize.sh [ctest arguments, e.g. -R Hostile]
# A test that hangs is stopped after 10 minutes and counts as failed.
#   SANITIZE_BUILD_DIR  build folder (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${SANITIZE_BUILD_DIR:-build-asan}

# GCC 12 reports false maybe-uninitialized and stringop-overflow warnings in
# libstdc++ (std::regex, vector fills) only when the sanitizers instrument it;
# the normal build keeps both warnings.
# (The flags are the sanitize preset's, in CMakePresets.json.)
cmake --preset sanitize -B "$dir" > "$dir.configure.log" 2>&1 \
  || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)"

supp="$PWD/tools/sanitize"
# No accessibility bridge: it keeps D-Bus connection buffers from gtk_init on.
export NO_AT_BRIDGE=1
# GCC's built-in symbolizer now and then deadlocks at exit while LeakSanitizer
# applies the suppressions; LLVM's (Debian's llvm-14) does not.
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] || { echo "sanitize: llvm-symbolizer is missing (Debian package llvm-14)"; exit 1; }
export ASAN_SYMBOLIZER_PATH=$symbolizer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:detect_invalid_pointer_pairs=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$dir" --output-on-failure --timeout 600 -j"$(nproc)" "$@"
