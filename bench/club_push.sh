#!/usr/bin/env bash
# kestrova-cli archive push of a station's archive into an empty club on a throwaway
# PostgreSQL server over its unix socket (tests/club/test-server.sh), then the same push
# again, when the club holds every pass and nothing is sent. Prints the passes a second of
# the first push and the time of the second. Then the desktop program's push in the
# background after a decode, as it read and sent every reading before and as it sends what
# changed since its mark now, in CPU time (build/bench/club_push_bench, over a copy of the
# archive that gets the new decodes).
#
# The archive (PASSES generated passes of 20 groups, 36 500 unless told: ten years, ten a
# day) is made by build/bench/archive_bench once and kept in $KESTROVA_BENCH_DIR (else
# /tmp/kestrova-bench).
#
# Usage: bench/club_push.sh [PASSES] [RUNS]   (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
passes="${1:-36500}"
runs="${2:-5}"
source bench/ten_year_archive.sh
archive="$(bench_archive "$passes")"

source bench/bench_club.sh
push_bench="$build/bench/club_push_bench"
[ -x "$push_bench" ] || { echo "no $push_bench: build first (scripts/build.sh club_push_bench)" >&2; exit 1; }
state="$(mktemp /tmp/kestrova-club-bench-state.XXXXXX)"
copy="$(mktemp /tmp/kestrova-club-bench-archive.XXXXXX)"
trap '"$club_server" remove "$state"; rm -f "$copy" "$copy-wal" "$copy-shm"' EXIT
start_bench_club "$state"

seconds() { date +%s.%N; }
start=$(seconds)
"$cli" archive push --archive "$archive" --station BENCH1 "$club"
first=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { print b - a }')
start=$(seconds)
"$cli" archive push --archive "$archive" --station BENCH1 "$club" >/dev/null
again=$(awk -v a="$start" -v b="$(seconds)" 'BEGIN { print b - a }')
printf 'push of %d passes: %.1f s, %.0f passes/s; again, nothing to send: %.2f s\n' \
  "$passes" "$first" "$(awk -v n="$passes" -v t="$first" 'BEGIN { print n / t }')" "$again"
cp "$archive" "$copy"
"$push_bench" "$copy" "$club user=BENCH1" BENCH1 "$runs"
