#!/usr/bin/env bash
# Builds the program and starts it on a sample database in build/demo/: a copy
# of the executable, the report templates, an orva.ini and demo-sample.db,
# which is created and filled with a sample business the first time (delete it
# to start again). Log in as admin with the password 8888.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
demo="$build/demo"

bash "$here/tools/deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target membercard demo_seed

mkdir -p "$demo"
cp "$build/membercard" "$demo/membercard"
rm -rf "$demo/rpt"
[ -d "$here/rpt" ] && cp -r "$here/rpt" "$demo/rpt"
cat >"$demo/orva.ini" <<INI
[ORVA]
Driver=SQLITE
Database=$demo/demo-sample.db
backpath=$demo/backup
CardReader=KEYBOARD
INI

if [ ! -e "$demo/demo-sample.db" ]; then
    if ! "$build/demo_seed" "$demo/orva.ini"; then
        rm -f "$demo/demo-sample.db"
        exit 1
    fi
fi
exec "$demo/membercard" "$@"
