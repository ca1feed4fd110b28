#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as an installation would
# see it: dpkg unpacks it into a throwaway root, the files must land in
# usr/lib/lumivox/ and usr/bin/, the control data must declare the libraries,
# and the installed lumivox-host must find its module by itself and publish
# the demo. Needs no network.
# Usage: tools/check-package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# CPack finds the programs and the module for dpkg-shlibdeps with file(1).
for p in cpack dpkg dpkg-deb dpkg-shlibdeps file; do
  command -v "$p" >/dev/null || { echo "missing program: $p (Debian packages cmake, dpkg-dev, file)"; exit 1; }
done

# CPack's own build step runs serially; an up-to-date tree makes it a check only.
cmake --build "$build" -j"$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
# A package left over from an earlier version must not be the one checked.
rm -f "$build"/lumivox_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
debs=("$build"/lumivox_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log"; echo "FAIL: cpack wrote no .deb"; exit 1; }
deb=${debs[0]}
echo "package: ${deb#"$build"/} ($(stat -c %s "$deb") bytes)"

# --- control data
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lumivox ] || fail "package name is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
# The libraries the programs and the module load, as dpkg-shlibdeps must have found them.
names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//')
for lib in libc6 libstdc++6 libcairo2 libpango-1.0-0 libfreetype6 libfontconfig1 libwxgtk3.2-1 xdg-utils; do
  grep -Fqx "$lib" <<<"$names" || fail "Depends lacks $lib"
done
# Every dependency must be a package this Debian knows (apt's lists are local)
# and be installed here, or the run below would prove nothing.
for name in $names; do
  if ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
    fail "dependency $name is not installed on this machine"
  fi
  if apt-cache policy "$name" 2>/dev/null | grep -q 'Candidate: (none)'; then
    fail "dependency $name is not available from apt"
  fi
done
grep -q "Description: " <<<"$info" || fail "no description"

# --- unpack with dpkg into a throwaway root (unpack only: the root has no
# libraries to satisfy the dependencies and no shell for maintainer scripts)
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --unpack "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not unpack the package"; }
for f in usr/bin/lumivox-host usr/bin/lumivox-studio usr/lib/lumivox/lumivox.brx64; do
  [ -f "$root/$f" ] || fail "$f not installed"
done
[ -x "$root/usr/bin/lumivox-host" ] || fail "usr/bin/lumivox-host is not executable"
# Help opens the module's own name with .pdf, in the module's folder.
if [ -s "$root/usr/lib/lumivox/lumivox.pdf" ]; then
  if command -v pdfinfo >/dev/null; then
    pages=$(pdfinfo "$root/usr/lib/lumivox/lumivox.pdf" | awk '/^Pages:/ {print $2}')
    if [ "${pages:-0}" -gt 5 ]; then
      ok "manual usr/lib/lumivox/lumivox.pdf, $pages pages"
    else
      fail "the manual has ${pages:-no} pages"
    fi
  fi
else
  fail "usr/lib/lumivox/lumivox.pdf not installed (was chromium missing at build time?)"
fi
listed=$(dpkg --root="$root" -L lumivox)
grep -qx /usr/lib/lumivox/lumivox.brx64 <<<"$listed" || fail "dpkg does not list the module"
stray=$(find "$root/usr" -type f ! -path "$root/usr/bin/*" ! -path "$root/usr/lib/lumivox/*")
[ -z "$stray" ] || fail "files outside usr/bin and usr/lib/lumivox: $stray"

# --- run the installed programs; nothing may come from the build folder
host=$root/usr/bin/lumivox-host
out=$(env -u LUMIVOX_MODULE "$host" info 2>&1) || fail "installed lumivox-host info failed: $out"
module_line=$(grep '^module:' <<<"$out" || true)
case "$module_line" in
  *"$root/usr/bin/../lib/lumivox/lumivox.brx64" | *"$root/usr/lib/lumivox/lumivox.brx64") ok "host found $module_line" ;;
  *) fail "installed host did not load the installed module: $module_line" ;;
esac
# The whole help first: grep -q stops reading at the match, and under pipefail
# the host's broken pipe would fail the check although the command is listed.
help=$(env -u LUMIVOX_MODULE "$host" --help 2>&1) || fail "installed lumivox-host --help failed: $help"
grep -q "demo" <<<"$help" || fail "lumivox-host --help lists no demo command"
demo=$root/tmp/demo
if env -u LUMIVOX_MODULE "$host" demo "$demo" --no-serve >"$work/demo.log" 2>&1; then
  for f in site/index.html site/js/lumivox.min.js site/css/lumivox.css; do
    [ -s "$demo/$f" ] || fail "demo did not write $f"
  done
  n=$(find "$demo/site/audio" -type f 2>/dev/null | wc -l)
  [ "$n" -gt 0 ] || fail "demo copied no audio into site/audio"
  grep -q 'new Lumivox(' "$demo/site/index.html" || fail "the demo page does not start the player"
  ok "installed lumivox-host demo published $(find "$demo/site" -type f | wc -l) files"
else
  cat "$work/demo.log"
  fail "installed lumivox-host demo --no-serve failed"
fi
if command -v xvfb-run >/dev/null; then
  printf 'insert\nexpect-players 1\nquit\n' >"$work/studio.txt"
  studio_ok=0
  # A virtual display may lose the race for a display number against another
  # xvfb-run starting at the same moment; one retry covers that.
  for _ in 1 2; do
    if env -u LUMIVOX_MODULE xvfb-run -a "$root/usr/bin/lumivox-studio" --script "$work/studio.txt" >"$work/studio.log" 2>&1; then
      studio_ok=1
      break
    fi
    grep -q "Xvfb failed to start" "$work/studio.log" || break
  done
  if [ "$studio_ok" = 1 ]; then
    ok "installed lumivox-studio found the module and inserted a player"
  else
    cat "$work/studio.log"
    fail "installed lumivox-studio could not run a script"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: passed"
