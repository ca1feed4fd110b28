#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the committed .clang-format
# makes of it. Generated sources are left out. Exit 77 (skipped) where
# clang-format is missing or of another major version, whose output differs.
set -euo pipefail
cd "$(dirname "$0")/.."
want=14
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format not found: install Debian's clang-format ($want) to check the formatting"; exit 77
fi
have=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$have" != "$want" ]; then
  echo "clang-format $have, not $want: its formatting differs, check skipped"; exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git work tree: no list of tracked files"; exit 77
fi
bad=()
while IFS= read -r f; do
  case "$f" in iconfont/icon_tables_data.cpp) continue ;; esac
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (clang-format -i FILE, or // clang-format off around a table):\n'
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "source format: every tracked C++ file is formatted"
