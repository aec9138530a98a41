#!/usr/bin/env bash
# kestrova-cli archive push of a station's archive into an empty club on a throwaway
# PostgreSQL server over its unix socket (tests/club/test-server.sh), then the same push
# again, when the club holds every pass and nothing is sent. Prints the passes a second of
# the first push and the time of the second.
#
# The archive (PASSES generated passes of 20 groups, 36 500 unless told: ten years, ten a
# day) is made by build/bench/archive_bench once and kept in $KESTROVA_BENCH_DIR (else
# /tmp/kestrova-bench).
#
# Usage: bench/club_push.sh [PASSES]    (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
passes="${1:-36500}"
source bench/ten_year_archive.sh
archive="$(bench_archive "$passes")"

server="$(pwd)/tests/club/test-server.sh"
state="$(mktemp /tmp/kestrova-club-bench-state.XXXXXX)"
trap '"$server" remove "$state"' EXIT
"$server" start "$state"
socket=$(sed -n 1p "$state")
superuser=$(sed -n 2p "$state")
port=$(sed -n 3p "$state")
club="host=$socket port=$port dbname=postgres"
"$cli" archive init-server "$club user=$superuser" >/dev/null
psql -q -h "$socket" -p "$port" -U "$superuser" -d postgres \
  -c 'CREATE ROLE "BENCH1" LOGIN IN ROLE kestrova_station'

seconds() { date +%s.%N; }
start=$(seconds)
"$cli" archive push --archive "$archive" --station BENCH1 "$club"
first=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { print b - a }')
start=$(seconds)
"$cli" archive push --archive "$archive" --station BENCH1 "$club" >/dev/null
again=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { print b - a }')
printf 'push of %d passes: %.1f s, %.0f passes/s; again, nothing to send: %.2f s\n' \
  "$passes" "$first" "$(awk -v n="$passes" -v t="$first" 'BEGIN { print n / t }')" "$again"
