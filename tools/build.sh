#!/usr/bin/env bash
# Configures and builds everything into build/ (app, tests, benchmarks).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$here/build" -j"$(nproc)"
