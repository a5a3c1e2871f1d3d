#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display, else headless on the
# start-up script (the trace goes to standard output).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/wardlark ]; then
  exec build/wardlark "$@"
fi
exec build/wardlark-script tests/scripts/menus.script
