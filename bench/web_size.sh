#!/usr/bin/env bash
# Raw and gzipped byte sizes of the shipped player runtime files, as the build minifies them.
# Usage: bench/web_size.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
web="${1:-build}/web"
[ -f "$web/lumivox.min.js" ] || { echo "$web/lumivox.min.js is missing: build first" >&2; exit 1; }
cd "$web"
total_raw=0
total_gz=0
printf '%-16s %8s %8s\n' file raw gzip
for f in lumivox.min.js lumivox.css; do
  raw=$(wc -c < "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total_raw=$((total_raw + raw))
  total_gz=$((total_gz + gz))
  printf '%-16s %8d %8d\n' "$f" "$raw" "$gz"
done
printf '%-16s %8d %8d\n' total "$total_raw" "$total_gz"
