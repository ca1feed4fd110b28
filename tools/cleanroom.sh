#!/usr/bin/env bash
# Runs one of the README's two commands on a bare Debian 12: a minimal root
# made with mmdebstrap (git and the certificates, as the README asks a user to
# have), this tree copied in, and `bash tools/demo.sh` (it must install what
# it needs, build, publish and serve the page, which is then fetched) or
# `bash tools/test.sh` run inside it. Needs root and the Debian and npm
# registries; skips (77) without them. Prints the time each phase took.
# Usage: tools/cleanroom.sh [demo|test]   (default demo)
#   CLEANROOM_DIR   where the root is made (default: a temporary folder, removed after)
#   CLEANROOM_KEEP=1  leave the root in place
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-demo}
case $what in demo | test) ;; *) echo "usage: tools/cleanroom.sh [demo|test]"; exit 2 ;; esac

if [ "$(id -u)" -ne 0 ]; then echo "cleanroom: needs root (mmdebstrap, chroot), skipped"; exit 77; fi
for p in mmdebstrap unshare chroot git; do
  command -v "$p" >/dev/null || { echo "cleanroom: $p is missing (Debian packages mmdebstrap, util-linux, coreutils, git)"; exit 1; }
done
# The Debian mirror this machine's own apt uses (its debian.sources), else Debian's.
sources=()
for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  [ -f "$f" ] && grep -qsE '^(URIs:|deb ).*debian' "$f" && sources+=("$f")
done
if [ ${#sources[@]} -eq 0 ]; then
  sources=("deb http://deb.debian.org/debian bookworm main" "deb http://deb.debian.org/debian bookworm-updates main"
    "deb http://deb.debian.org/debian-security bookworm-security main")
fi
mirror=$(grep -hE '^(URIs:|deb )' "${sources[@]}" 2>/dev/null | grep -oE 'https?://[^/ ]+' | head -1 || true)
mirror=${mirror:-http://deb.debian.org}
host=${mirror#*://}
if ! getent hosts "$host" >/dev/null 2>&1; then echo "cleanroom: the Debian mirror $host cannot be resolved, skipped"; exit 77; fi

dir=${CLEANROOM_DIR:-$(mktemp -d /tmp/lumivox-cleanroom.XXXXXX)}
root="$dir/root"
# --one-file-system: a mount left behind (/dev bound into the root) is never followed.
cleanup() { [ "${CLEANROOM_KEEP:-}" = 1 ] || rm -rf --one-file-system "$dir"; }
trap cleanup EXIT
start=$SECONDS
phase() { echo "cleanroom: [$((SECONDS - start)) s] $*"; }

phase "making a minimal Debian 12 root in $root"
rm -rf "$root"
mmdebstrap --quiet --variant=minbase --include=git,ca-certificates bookworm "$root" "${sources[@]}" \
  > "$dir/mmdebstrap.log" 2>&1 \
  || { tail -20 "$dir/mmdebstrap.log"; exit 1; }

# The tree as git sees it (tracked files and new ones not ignored), without
# build folders or node_modules, as a fresh clone holds it.
phase "copying the source tree into /src"
mkdir -p "$root/src"
git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} sh -c 'test -e "$1" && printf "%s\0" "$1"' _ {} \
  | tar --null -T - -cf - | tar -xf - -C "$root/src"
git -C "$root/src" init -q && git -C "$root/src" add -A && git -C "$root/src" -c user.name=cleanroom \
  -c user.email=cleanroom@localhost commit -qm "the tree under test"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The authorities this machine trusts besides Debian's (a proxy's, a company's)
# so that npm reaches its registry from inside as it does from here.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null 2>&1
fi

# The commands run in a mount namespace of their own, so that the mounts the
# chroot needs go away with it whatever happens. Inside another chroot (this
# script run by the test command in a bare root) the root is no mount point and
# cannot be made private; the mounts are then taken down by hand.
propagation=private
unshare --mount --propagation private true 2>/dev/null || propagation=unchanged
inside() {
  unshare --mount --propagation "$propagation" -- bash -c '
    root=$1; shift
    mount -t proc proc "$root/proc" && mount --rbind /sys "$root/sys" && mount --rbind /dev "$root/dev" &&
      mount -t tmpfs tmpfs "$root/dev/shm" && mount -t tmpfs tmpfs "$root/tmp" || exit 1
    rc=0
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      LANG=C.UTF-8 TERM=dumb ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} \
      ${no_proxy:+no_proxy=$no_proxy} bash -c "$1" || rc=$?
    umount -R -l "$root/tmp" "$root/dev/shm" "$root/dev" "$root/sys" "$root/proc" 2>/dev/null
    exit $rc' _ "$root" "$@"
}

if [ "$what" = demo ]; then
  phase "running bash tools/demo.sh inside (log: $dir/demo.log)"
  # The demo serves until stopped: wait for its address, fetch the page and a
  # track through it, then stop it.
  rc=0
  inside '
    cd /src
    bash tools/demo.sh /root/demo --port 9387 > /root/demo.log 2>&1 & pid=$!
    for i in $(seq 1800); do
      grep -q "http://127.0.0.1:9387" /root/demo.log && break
      kill -0 $pid 2>/dev/null || { cat /root/demo.log; echo "cleanroom: the demo stopped"; exit 1; }
      sleep 1
    done
    grep -E "^setup:" /root/demo.log
    fetch() {
      exec 3<>/dev/tcp/127.0.0.1/9387
      printf "GET %s HTTP/1.0\r\nHost: 127.0.0.1:9387\r\n\r\n" "$1" >&3
      head -c "$2" <&3; exec 3<&-
    }
    echo "cleanroom: the demo served its page ${SECONDS} s after bash tools/demo.sh started"
    page=$(fetch / 100000)
    echo "$page" | head -1
    echo "$page" | grep -q "HTTP/1.[01] 200" || { echo "cleanroom: the page was not served"; exit 1; }
    echo "$page" | grep -q "lumivox" || { echo "cleanroom: the served page holds no player"; exit 1; }
    track=$(echo "$page" | grep -o "audio/[^\"]*" | head -1)
    [ -n "$track" ] || { echo "cleanroom: the page names no track"; exit 1; }
    served=$(fetch "/$track" 200 | head -1)
    kill $pid; wait $pid 2>/dev/null || true
    echo "$served" | grep -q " 200" || { echo "cleanroom: $track was not served"; exit 1; }
    echo "cleanroom: the demo page and /$track were served"
  ' > "$dir/demo.log" 2>&1 || rc=$?
  cat "$dir/demo.log"
else
  phase "running bash tools/test.sh inside (log: $dir/test.log)"
  rc=0
  inside 'cd /src && bash tools/test.sh' > "$dir/test.log" 2>&1 || rc=$?
  grep -E "^(setup|test):" "$dir/test.log" || true
  [ "$rc" -eq 0 ] || tail -40 "$dir/test.log"
fi
phase "done, exit $rc"
exit "$rc"
