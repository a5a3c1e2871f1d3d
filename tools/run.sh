#!/usr/bin/env bash
# Builds the game and starts it: in a window when there is a display; without one, it says so
# and plays tests/scripts/menus.script headless instead, printing the trace (one event a line)
# on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/configure.sh build
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/wardlark ]; then
  exec build/wardlark "$@"
fi
echo "run.sh: no display; playing tests/scripts/menus.script headless (its trace follows)" >&2
exec build/wardlark-script tests/scripts/menus.script
