#!/usr/bin/env bash
# Sets everything up, then runs every test: the C++ suites (under a virtual
# display for the dialogs), among them the check that tools/packages/ covers
# the build; the Debian package; the same suites again under AddressSanitizer
# and UndefinedBehaviorSanitizer; short fuzz runs; the web runtime's tests in
# Node, Chromium and Firefox ESR; and, as root, the demo on a bare Debian root.
# FUZZ_SECONDS sets each fuzz target's run (default 20); CLEANROOM=0 leaves
# the bare-root demo out.
# Exit 0 when every step passed; a step that could not run says so and exits
# 77, and so does this script when nothing failed but something was skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

failed=()
skipped=()
# step NAME COMMAND...: runs one step; its script must exist.
step() {
  local name=$1
  shift
  local script
  for script in "$@"; do
    case $script in tools/* | bench/* | tests/*)
      [ -f "$script" ] || { echo "test: $name FAILED: $script is missing"; failed+=("$name"); return; } ;;
    esac
  done
  echo "test: $name"
  local rc=0
  "$@" || rc=$?
  case $rc in
    0) echo "test: $name passed" ;;
    77) echo "test: $name SKIPPED"; skipped+=("$name") ;;
    *) echo "test: $name FAILED (exit $rc)"; failed+=("$name") ;;
  esac
}

step "C++ suites" xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build --output-on-failure -j"$(nproc)"
# The Debian package: built with CPack, unpacked into a throwaway root and run from there.
step "Debian package" bash tools/check-package.sh build
step "sanitizers" bash tools/sanitize.sh
step "fuzzing" bash tools/fuzz.sh "${FUZZ_SECONDS:-20}"
step "web runtime in Node" npm run --silent test:web
step "web runtime in Chromium and Firefox" npm run --silent test:e2e
if [ "${CLEANROOM:-1}" != 0 ]; then
  step "demo on a bare Debian 12" bash tools/cleanroom.sh demo
fi

echo "test: ${#failed[@]} steps failed${failed[*]:+ (${failed[*]})}, ${#skipped[@]} skipped${skipped[*]:+ (${skipped[*]})}"
[ ${#failed[@]} -eq 0 ] || exit 1
[ ${#skipped[@]} -eq 0 ] || exit 77
