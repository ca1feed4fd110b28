#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine (when missing),
# installs the pinned npm packages, then configures and builds into build/.
# Usage: tools/setup.sh [extra cmake arguments]
# SETUP_FOR=demo (tools/demo.sh) installs and builds only what the demo
# needs: the module and lumivox-host, no browsers or test tools. The pinned
# npm packages are installed all the same: the build minifies the player's
# script and stylesheet with the pinned esbuild.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config git python3 file dpkg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev libfreetype-dev libfontconfig-dev
  libwxgtk3.2-dev nlohmann-json3-dev libtag1-dev zlib1g-dev libbrotli-dev
  clang libclang-rt-14-dev
  nodejs npm chromium firefox-esr
  xvfb xauth xdotool imagemagick sox ffmpeg poppler-utils
  help2man lintian desktop-file-utils woff2 python3-fonttools python3-brotli
  fonts-dejavu-core fonts-inter fonts-font-awesome fonts-noto-color-emoji
)

# Enough to configure the whole tree (the test framework is found at
# configure time) and to build the module and the command-line host.
DEMO_PACKAGES=(
  build-essential cmake pkg-config file
  googletest libgtest-dev libgmock-dev
  libcairo2-dev libpango1.0-dev libfreetype-dev libfontconfig-dev
  libwxgtk3.2-dev libtag1-dev zlib1g-dev libbrotli-dev
  nodejs npm fonts-inter python3-fonttools python3-brotli
)
TARGETS=()
if [ "${SETUP_FOR:-}" = demo ]; then
  PACKAGES=("${DEMO_PACKAGES[@]}")
  TARGETS=(--target lumivox lumivox-host)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  # node and npm may come from elsewhere than Debian; a working one is enough.
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake --preset default -B "$BUILD_DIR" ${BUILD_TYPE:+-DCMAKE_BUILD_TYPE=$BUILD_TYPE} "$@" > "$BUILD_DIR.configure.log" 2>&1 \
  || { cat "$BUILD_DIR.configure.log"; exit 1; }
cmake --build "$BUILD_DIR" -j"$(nproc)" "${TARGETS[@]}"
