#!/usr/bin/env bash
# Prints the test functions passed per engine from a QtTest log kept by ctest
# (build/Testing/Temporary/LastTest.log) and fails when an engine the run was
# set up for has none: the suite did not really run on it (e.g. every
# PostgreSQL row was skipped or the server could not be reached).
#
#   tools/engine_counts.sh <log> [engine ...]     (default engines: sqlite postgres)
set -uo pipefail
log="${1:-}"
shift || true
engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(sqlite postgres)
if [ -z "$log" ] || [ ! -f "$log" ]; then
  echo "FAILED: no test log ${log}" >&2
  exit 1
fi
status=0
for engine in "${engines[@]}"; do
  n=$(grep -cE "^PASS   : .*\(${engine}[:)]" "$log" || true)
  echo "${engine}: ${n} test functions passed"
  if [ "$n" -eq 0 ]; then
    echo "FAILED: no test passed on ${engine} although it was set up for this run" >&2
    status=1
  fi
done
exit $status
