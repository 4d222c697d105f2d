#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL 15 server,
# and runs the whole test suite on SQLite and on PostgreSQL.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/deps.sh"
bash "$here/tools/build.sh"

pgbin=/usr/lib/postgresql/15/bin
pgdir="$(mktemp -d /tmp/membercard-pg.XXXXXX)"
port="${MEMBERCARD_TEST_PG_PORT:-55432}"
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$pgdir"
  as_pg=(runuser -u postgres --)
fi
stop_pg() {
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_pg EXIT

"${as_pg[@]}" "$pgbin/initdb" -D "$pgdir/data" -U postgres -E UTF8 --locale=C.UTF-8 --auth=trust >/dev/null
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
  -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null
"${as_pg[@]}" "$pgbin/psql" -h "$pgdir" -p "$port" -U postgres -q -v ON_ERROR_STOP=1 \
  -c "create role membercard login superuser password 'membercard'" >/dev/null

export MEMBERCARD_TEST_PG_HOST=127.0.0.1
export MEMBERCARD_TEST_PG_PORT="$port"
export MEMBERCARD_TEST_PG_USER=membercard
export MEMBERCARD_TEST_PG_PASSWORD=membercard
export QT_QPA_PLATFORM=offscreen

cd "$here/build"
status=0
ctest --output-on-failure -j2 "$@" || status=$?

# Test functions passed per engine; an engine with none fails the run.
bash "$here/tools/engine_counts.sh" Testing/Temporary/LastTest.log sqlite postgres || [ "$status" -ne 0 ] || status=1
exit $status
