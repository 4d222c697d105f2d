#!/usr/bin/env bash
# Builds the Debian package build/membercard_<version>_amd64.deb (installs what
# is missing, builds the program, then runs CPack).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target membercard
cd "$here/build"
cpack -G DEB
ls -l "$here"/build/membercard_*.deb
