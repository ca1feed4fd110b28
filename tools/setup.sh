#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine (when missing),
# installs the pinned npm packages, then configures and builds into build/.
# Usage: tools/setup.sh [extra cmake arguments]
# The Debian packages are listed in tools/packages/: demo.txt for the demo,
# test.txt for what the tests add. SETUP_FOR=demo (tools/demo.sh) installs and
# builds only what the demo needs: demo.txt, the one npm package the build
# runs (the pinned esbuild), and the module and lumivox-host, configured
# without the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "setup: $*"; }

read_list() { sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$1"; }
mapfile -t PACKAGES < <(read_list tools/packages/demo.txt)
PRESET=default
TARGETS=()
NPM_MODE=test
if [ "${SETUP_FOR:-}" = demo ]; then
  PRESET=demo
  TARGETS=(--target lumivox lumivox-host)
  NPM_MODE=demo
else
  mapfile -t -O "${#PACKAGES[@]}" PACKAGES < <(read_list tools/packages/test.txt)
fi
BUILD_DIR=${BUILD_DIR:-build}

missing=()
for p in "${PACKAGES[@]}"; do
  # node and npm may come from elsewhere than Debian; a working one is enough.
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { say "${#missing[@]} Debian packages are missing (${missing[*]}); run this as root or install sudo"; exit 1; }
    SUDO="sudo"
  fi
  log="$PWD/$BUILD_DIR.apt.log"
  say "installing ${#missing[@]} Debian packages with apt-get (minutes on a bare machine; log: $log)"
  say "  ${missing[*]}"
  { $SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
    > "$log" 2>&1 || { tail -30 "$log"; say "apt-get failed; the whole log is $log"; exit 1; }
  say "Debian packages installed"
else
  say "the ${#PACKAGES[@]} Debian packages are installed"
fi

# What npm last installed here: the demo's one package (esbuild) or everything the lock pins.
mark=node_modules/.lumivox-npm
installed=$(cat "$mark" 2>/dev/null || true)
if [ ! -d node_modules ] || [ package-lock.json -nt "$mark" ] || { [ "$NPM_MODE" = test ] && [ "$installed" != test ]; }; then
  log="$PWD/$BUILD_DIR.npm.log"
  if [ "$NPM_MODE" = demo ]; then
    say "installing the pinned esbuild with npm ci (log: $log)"
    args=(--omit=dev)
  else
    say "installing the pinned npm packages with npm ci: esbuild and the test tools (log: $log)"
    args=()
  fi
  npm ci --no-audit --no-fund --loglevel=error "${args[@]}" > "$log" 2>&1 || { cat "$log"; say "npm ci failed"; exit 1; }
  echo "$NPM_MODE" > "$mark"
else
  say "the pinned npm packages are installed"
fi

say "configuring $BUILD_DIR/ (preset $PRESET)"
# The file API query that tools/check-packages.py reads; CMake reads it before configuring.
mkdir -p "$BUILD_DIR/.cmake/api/v1/query" && touch "$BUILD_DIR/.cmake/api/v1/query/codemodel-v2"
cmake --preset "$PRESET" -B "$BUILD_DIR" ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE=$BUILD_TYPE} "$@" > "$BUILD_DIR.configure.log" 2>&1 \
  || { cat "$BUILD_DIR.configure.log"; exit 1; }
if [ ${#TARGETS[@]} -gt 0 ]; then say "building ${TARGETS[*]:1} in $BUILD_DIR/"; else say "building everything in $BUILD_DIR/"; fi
cmake --build "$BUILD_DIR" -j"$(nproc)" "${TARGETS[@]}"
say "built"
