#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# SQLite database (orva.ini beside the executable; defaults when absent).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/deps.sh"
bash "$here/tools/build.sh"
exec "$here/build/membercard" "$@"
