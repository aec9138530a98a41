#!/usr/bin/env bash
# Reading a club as an archive, against reading the station's own archive file holding the
# same passes: `kestrova-cli history battery_voltage_V out.csv` from each, in turn, and the
# desktop program from its start with --history until the History window is shown, with
# peak memory. The club is a throwaway PostgreSQL server on a unix socket
# (tests/club/test-server.sh) that the archive is pushed to first.
#
# The archive (PASSES generated passes of 20 groups, 36 500 unless told: ten years, ten a
# day) is made by build/bench/archive_bench once and kept (bench/ten_year_archive.sh).
# Prints the medians and the ratio club / file.
#
# Usage: bench/club_history.sh [PASSES] [RUNS]   (defaults: 36500, 5; the build in
#        $KESTROVA_BUILD_DIR, else build/). Needs xvfb-run, xwininfo and GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."
passes="${1:-36500}"
runs="${2:-5}"

source bench/window_timing.sh
run_on_own_display "$passes" "$runs"
source bench/ten_year_archive.sh
archive="$(bench_archive "$passes")"
program="$build/app/kestrova"
[ -x "$program" ] || { echo "no $program: build first (scripts/build.sh kestrova)" >&2; exit 1; }

work="$(mktemp -d)"
server="$(pwd)/tests/club/test-server.sh"
state="$work/server.state"
trap '"$server" remove "$state"; rm -rf "$work"' EXIT
"$server" start "$state"
socket=$(sed -n 1p "$state")
superuser=$(sed -n 2p "$state")
port=$(sed -n 3p "$state")
"$cli" archive init-server "host=$socket port=$port dbname=postgres user=$superuser" >/dev/null
psql -q -h "$socket" -p "$port" -U "$superuser" -d postgres \
  -c 'CREATE ROLE "BENCH1" LOGIN IN ROLE kestrova_station'
club="host=$socket port=$port dbname=postgres user=BENCH1"
echo "pushing $passes passes to the club ..."
"$cli" archive push --archive "$archive" "$club" >/dev/null

# The desktop program keeps its passes and settings in the temporary folder, and opens the
# History window on one channel, battery voltage.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/config/kestrova"
printf '[History]\nchannels=4\nagainst=-1\nrange=0\n' >"$work/config/kestrova/kestrova.ini"

seconds() { date +%s%N; }
csv_of() {
  local start
  start=$(seconds)
  "$cli" history --archive "$1" battery_voltage_V "$work/out.csv"
  echo $(( ($(seconds) - start) / 1000000 ))
}
title="kestrova History"
window_of() { measure_once "$title" "$program" --archive "$1" --history; }

# One of each first, so that every run finds the files and the server's pages in memory.
csv_of "$archive" >/dev/null
csv_of "$club" >/dev/null
window_of "$archive" >/dev/null
window_of "$club" >/dev/null
: >"$work/csv-file"; : >"$work/csv-club"; : >"$work/window-file"; : >"$work/window-club"
for _ in $(seq "$runs"); do
  csv_of "$archive" >>"$work/csv-file"
  csv_of "$club" >>"$work/csv-club"
  window_of "$archive" >>"$work/window-file"
  window_of "$club" >>"$work/window-club"
done

column_median() { cut -d' ' -f"$2" "$work/$1" | median; }
echo "$passes passes, $runs runs each, medians:"
printf 'history CSV: file %s ms, club %s ms, club / file %.2f\n' \
  "$(column_median csv-file 1)" "$(column_median csv-club 1)" \
  "$(awk -v a="$(column_median csv-club 1)" -v b="$(column_median csv-file 1)" 'BEGIN { print a / b }')"
printf 'History window shown: file %s ms (%s KiB peak), club %s ms (%s KiB peak)\n' \
  "$(column_median window-file 1)" "$(column_median window-file 2)" \
  "$(column_median window-club 1)" "$(column_median window-club 2)"
