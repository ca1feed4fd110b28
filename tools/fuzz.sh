#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage over the module's own code), makes their
# seed corpora and runs every target for a bounded time, all in parallel.
# Usage: tools/fuzz.sh [seconds per target, default 20]
#   FUZZ_TARGETS    targets to run, e.g. "fuzz_record fuzz_preview" (default:
#                   all of them)
#   FUZZ_BUILD_DIR  build folder (default build-fuzz); corpora grow in
#                   $FUZZ_BUILD_DIR/fuzz-corpus across runs, findings land in
#                   $FUZZ_BUILD_DIR/fuzz-out as crash-*, leak-*, timeout-* files.
# Skips (exit 77, as every skipped check here) when clang or its libFuzzer
# runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-20}
dir=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz: clang not found, fuzz runs SKIPPED"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: clang has no libFuzzer runtime (libclang-rt-*-dev), fuzz runs SKIPPED"
  exit 77
fi

cmake --preset fuzz -B "$dir" > "$dir.configure.log" 2>&1 \
  || { cat "$dir.configure.log"; exit 1; }
# The targets are those tests/fuzz defines; the build folder lists them.
read -r -a targets <<< "${FUZZ_TARGETS:-$(cat "$dir/fuzz-targets.txt")}"
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}" > "$dir.build.log" 2>&1 \
  || { tail -50 "$dir.build.log"; exit 1; }

seeds="$PWD/$dir/fuzz-seeds"
rm -rf "$seeds"
python3 tests/fuzz/make_seeds.py "$seeds"
out="$PWD/$dir/fuzz-out"
mkdir -p "$out"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Stacks of findings read through LLVM's symbolizer (Debian's llvm-14) when it is there.
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -z "$symbolizer" ] || export ASAN_SYMBOLIZER_PATH=$symbolizer
# The same system-library leak suppressions as the sanitizer run: the preview
# draws text through Pango, whose fontconfig caches live for the process.
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0
pids=()
for t in "${targets[@]}"; do
  corpus="$PWD/$dir/fuzz-corpus/$t"
  mkdir -p "$corpus" "$seeds/$t"
  leaks=1
  # Every new font size the fuzzer draws adds fonts to Pango's and cairo's
  # caches, which live for the process (they level off once the sizes repeat):
  # caches, not leaks, but the leak checker counts them. The preview's own
  # objects are checked by the sanitizer run of its tests and memory growth by
  # its benchmark; here it is fuzzed for crashes and undefined behaviour.
  [ "$t" = fuzz_preview ] && leaks=0
  ASAN_OPTIONS=detect_leaks=$leaks "$dir/tests/fuzz/$t" -max_total_time="$secs" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/$t-" "$corpus" "$seeds/$t" > "$out/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$rc" -eq 0 ]; then
    echo "fuzz: $t: $runs executions in ${secs}s, nothing found"
  else
    echo "fuzz: $t FAILED (exit $rc) after $runs executions:"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$out/$t.log" | head -20
    status=1
  fi
done
exit $status
