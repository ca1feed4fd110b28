#!/usr/bin/env bash
# Sets everything up, then runs every test: the C++ suites (under a virtual
# display for the dialogs), the same suites again under AddressSanitizer and
# UndefinedBehaviorSanitizer, short fuzz runs, and the web runtime's tests in
# Node, Chromium and Firefox ESR. FUZZ_SECONDS sets each fuzz target's run (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1
# The Debian package: built with CPack, unpacked into a throwaway root and run from there.
bash tools/check-package.sh build || status=1
tools/sanitize.sh || status=1
tools/fuzz.sh "${FUZZ_SECONDS:-20}" || status=1
if [ -f package.json ]; then
  npm run --silent test:web || status=1
  if grep -q "\"test:e2e\"" package.json; then npm run --silent test:e2e || status=1; fi
fi
exit $status
