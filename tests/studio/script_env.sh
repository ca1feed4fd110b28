# What a scripted studio session starts with, sourced by its script after
# `set -euo pipefail`: the programs from its arguments (studio, host,
# module), a display (else skip, 77), a work folder removed at the end, a
# config folder of its own (the studio keeps its recent projects there), the
# folder for screenshots and fail().
studio=$1 host=$2 module=$3
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: run under xvfb-run"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
shots=${LUMIVOX_STUDIO_SHOTS:-$work}
fail() { echo "FAIL: $*"; exit 1; }
