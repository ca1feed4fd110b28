#!/usr/bin/env bash
# Sets everything up, then runs the main job: lumivox-host demo.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
exec build/lumivox-host demo "$@"
