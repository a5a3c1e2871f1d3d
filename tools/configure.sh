#!/usr/bin/env bash
# The one Release configuration that tools/run.sh and tools/test.sh share (warnings as
# errors), so that each reuses what the other built.  Usage: tools/configure.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "${1:-build}" -DCMAKE_BUILD_TYPE=Release -DWARDLARK_WERROR=ON "${launcher[@]}" >/dev/null
