#!/usr/bin/env bash
# Sets up and builds what the demo needs (the module and lumivox-host), then
# runs the main job: lumivox-host demo.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_FOR=demo tools/setup.sh
exec build/lumivox-host demo "$@"
