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
# What checks the desktop files: a check that cannot run must not pass.
for p in lintian desktop-file-validate update-desktop-database update-mime-database gio identify zcat; do
  command -v "$p" >/dev/null ||
    { echo "missing program: $p (Debian packages lintian, desktop-file-utils, shared-mime-info, libglib2.0-bin, imagemagick, gzip)"; exit 1; }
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
stray=$(find "$root/usr" \( -type f -o -type l \) ! -path "$root/usr/bin/*" ! -path "$root/usr/lib/lumivox/*" \
  ! -path "$root/usr/share/applications/lumivox-studio.desktop" ! -path "$root/usr/share/icons/hicolor/*/apps/lumivox-studio.*" \
  ! -path "$root/usr/share/mime/packages/lumivox.xml" ! -path "$root/usr/share/man/man1/lumivox-*.1.gz" \
  ! -path "$root/usr/share/doc/lumivox/*")
[ -z "$stray" ] || fail "files where the package should not put any: $stray"

# --- lintian: no errors and no warnings
if lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  ok "lintian: no errors, no warnings"
else
  grep -E '^[EW]:' "$work/lintian.log" || cat "$work/lintian.log"
  fail "lintian reports errors or warnings"
fi

# --- the desktop: menu entry, icon, project file type
desktop=$root/usr/share/applications/lumivox-studio.desktop
mime_type=application/x-lumivox-project
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || { cat "$work/desktop.log"; fail "desktop-file-validate rejects the entry"; }
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ "${exec_line%% *}" = lumivox-studio ] && [ -x "$root/usr/bin/${exec_line%% *}" ] ||
    fail "the entry's Exec ($exec_line) is not the installed lumivox-studio"
  case " $exec_line " in *" %f "* | *" %F "* | *" %u "* | *" %U "*) ;; *) fail "Exec ($exec_line) passes no file to open" ;; esac
  grep -qx "Icon=lumivox-studio" "$desktop" || fail "the entry's icon is not lumivox-studio"
  # A design tool for web pages: it belongs with the graphics programs and web development.
  grep -qx "Categories=Graphics;WebDevelopment;" "$desktop" || fail "the entry's categories are '$(sed -n 's/^Categories=//p' "$desktop")'"
  grep -q "^MimeType=.*$mime_type;" "$desktop" || fail "the entry does not open $mime_type"
else
  fail "usr/share/applications/lumivox-studio.desktop not installed"
fi
icons=$root/usr/share/icons/hicolor
if [ -s "$icons/scalable/apps/lumivox-studio.svg" ] && file -b "$icons/scalable/apps/lumivox-studio.svg" | grep -q SVG; then
  ok "scalable icon"
else
  fail "no SVG icon in hicolor/scalable/apps"
fi
for size in 16 22 24 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/lumivox-studio.png
  got=$(identify -format '%m %wx%h' "$png" 2>/dev/null || true)
  [ "$got" = "PNG ${size}x${size}" ] || fail "icon ${size}x${size} is '${got:-missing}'"
done
# The file type as a desktop sees it once dpkg's triggers have run: the
# shared MIME database and the applications cache built from what the
# package installed, then asked through GIO as a file manager would.
share=$work/share
mkdir -p "$share"
cp -r "$root/usr/share/mime" "$root/usr/share/applications" "$share/" 2>/dev/null || true
if update-mime-database "$share/mime" >"$work/mime.log" 2>&1 && update-desktop-database "$share/applications"; then
  printf 'LVXP\001\000\000\000' >"$work/site.lvxp"
  cp "$work/site.lvxp" "$work/no-extension"
  for f in "$work/site.lvxp" "$work/no-extension"; do
    type=$(env XDG_DATA_DIRS="$share" XDG_DATA_HOME="$work/none" gio info -a standard::content-type "$f" |
      sed -n 's/.*standard::content-type: //p')
    [ "$type" = "$mime_type" ] || fail "${f##*/} is '$type', not $mime_type"
  done
  # GIO offers an application only when its Exec is on PATH.
  default=$(env PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$share" XDG_DATA_HOME="$work/none" XDG_CONFIG_HOME="$work/none" \
    XDG_CONFIG_DIRS="$work/none" gio mime "$mime_type" 2>&1 || true)
  default=${default%%$'\n'*}
  case "$default" in
    *"lumivox-studio.desktop"*) ok "a .lvxp file opens with lumivox-studio" ;;
    *) fail "no application opens $mime_type: $default" ;;
  esac
else
  cat "$work/mime.log"
  fail "update-mime-database rejects usr/share/mime/packages/lumivox.xml"
fi

# --- documentation: manual pages from the programs themselves, copyright, manual
version=$(field Version)
for prog in lumivox-host lumivox-studio; do
  page=$root/usr/share/man/man1/$prog.1.gz
  if [ -s "$page" ]; then
    # The page's source as help2man wrote it (no man-db needed to read it).
    text=$(zcat "$page")
    grep -qx '.SH NAME' <<<"$text" && grep -q "^$prog \\\\- " <<<"$text" || fail "$prog.1 has no NAME section"
    grep -q -- '-\\-version' <<<"$text" || fail "$prog.1 lists no options"
    grep -q "^\.TH .*\"$prog $version\"" <<<"$text" || fail "$prog.1 is not of version $version"
    grep -qx '.SH SYNOPSIS' <<<"$text" || fail "$prog.1 has no SYNOPSIS section"
    # A page may point only at documents that the package installs (a page
    # name such as index.html is what the program writes, not a document).
    for named in $(grep -oE '(README|NEWS|CHANGES|[A-Za-z0-9_.-]+\.(md|pdf))[A-Za-z0-9_.-]*' <<<"$text" | sort -u); do
      [ -n "$(find "$root/usr" -name "$named" -print -quit)" ] || fail "$prog.1 points at $named, which the package does not install"
    done
  else
    fail "usr/share/man/man1/$prog.1.gz not installed"
  fi
done
doc=$root/usr/share/doc/lumivox
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" 2>/dev/null ||
  fail "usr/share/doc/lumivox/copyright missing or not in the copyright format"
if [ -L "$doc/lumivox.pdf" ]; then
  target=$(readlink "$doc/lumivox.pdf")
  [ "${target#/}" = "$target" ] && [ -s "$doc/$target" ] || fail "usr/share/doc/lumivox/lumivox.pdf points at '$target'"
elif [ ! -s "$doc/lumivox.pdf" ]; then
  fail "the manual is not in usr/share/doc/lumivox/"
fi
head -c 5 "$doc/lumivox.pdf" 2>/dev/null | grep -q '%PDF-' || fail "usr/share/doc/lumivox/lumivox.pdf is not a PDF"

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
# --help and --version answer without a module and without a display.
for prog in lumivox-host lumivox-studio; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$prog" --version 2>&1) && [ "$out" = "$prog $version" ] ||
    fail "$prog --version printed '$out', not '$prog $version'"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$prog" --help 2>&1) && grep -qi "^usage: $prog" <<<"$out" &&
    ! grep -qiE "gtk|display" <<<"$(head -1 <<<"$out")" || fail "$prog --help without a display: $out"
done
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
