#!/usr/bin/env bash
# Reading a club as an archive, against reading the station's own archive file holding the
# same passes: `kestrova-cli history battery_voltage_V out.csv` from each, in turn, and the
# desktop program from its start with --history until the History window is shown, with
# peak memory. The club is a throwaway PostgreSQL server on a unix socket
# (tests/club/test-server.sh) that the archive is pushed to first.
#
# The archive (PASSES generated passes of 20 groups, 36 500 unless told: ten years, ten a
# day) is made by build/bench/archive_bench once and kept (bench/ten_year_archive.sh).
# Prints the medians and the ratio club / file, with CPU times: the program's (user + system)
# and, for the club, the server's (its processes', those that ended too). The values a
# club's passes decode to are cached on the station (values.sqlite in XDG_CACHE_HOME, here a
# folder of the run): the first reading of each, which fills the cache, is printed apart.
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
source bench/bench_club.sh
trap '"$club_server" remove "$work/server.state"; rm -rf "$work"' EXIT
start_bench_club "$work/server.state"
club="$club user=BENCH1"
echo "pushing $passes passes to the club ..."
"$cli" archive push --archive "$archive" "$club" >/dev/null

# The desktop program keeps its passes and settings in the temporary folder, and opens the
# History window on one channel, battery voltage.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/config/kestrova"
printf '[History]\nchannels=4\nagainst=-1\nrange=0\n' >"$work/config/kestrova/kestrova.ini"

export XDG_CACHE_HOME="$work/cache"

# The CPU time of the server's processes so far, in ms: the postmaster's own and that of
# the backends it has reaped (each connection's ends with it).
postmaster=$(head -n 1 "$socket/data/postmaster.pid")
ticks=$(getconf CLK_TCK)
server_cpu() { awk -v t="$ticks" '{ printf "%d\n", ($14 + $15 + $16 + $17) * 1000 / t }' "/proc/$postmaster/stat"; }
# A backend is reaped just after its client leaves.
server_cpu_after() { sleep 0.2; server_cpu; }

seconds() { date +%s%N; }
# "<wall ms> <CPU ms> <server CPU ms>" of one history CSV.
csv_of() {
  local start before
  before=$(server_cpu)
  start=$(seconds)
  /usr/bin/time -f '%U %S' -o "$work/cpu" "$cli" history --archive "$1" battery_voltage_V "$work/out.csv"
  echo "$(( ($(seconds) - start) / 1000000 )) $(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu") $(( $(server_cpu_after) - before ))"
}
title="kestrova History"
# "<wall ms> <peak KiB> <server CPU ms>" of the History window shown.
window_of() {
  local before
  before=$(server_cpu)
  echo "$(measure_once "$title" "$program" --archive "$1" --history) $(( $(server_cpu_after) - before ))"
}

# One of each first, so that every run finds the files and the server's pages in memory;
# the club's fill the cache.
csv_of "$archive" >/dev/null
csv_of "$club" >"$work/csv-club-first"
window_of "$archive" >/dev/null
rm -rf "$XDG_CACHE_HOME"
window_of "$club" >"$work/window-club-first"
: >"$work/csv-file"; : >"$work/csv-club"; : >"$work/window-file"; : >"$work/window-club"
for _ in $(seq "$runs"); do
  csv_of "$archive" >>"$work/csv-file"
  csv_of "$club" >>"$work/csv-club"
  window_of "$archive" >>"$work/window-file"
  window_of "$club" >>"$work/window-club"
done

column_median() { cut -d' ' -f"$2" "$work/$1" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "$passes passes, $runs runs each, medians:"
printf 'history CSV: file %s ms (CPU %s ms), club %s ms (CPU %s ms, server %s ms), club / file %s (CPU with the server %s)\n' \
  "$(column_median csv-file 1)" "$(column_median csv-file 2)" \
  "$(column_median csv-club 1)" "$(column_median csv-club 2)" "$(column_median csv-club 3)" \
  "$(ratio "$(column_median csv-club 1)" "$(column_median csv-file 1)")" \
  "$(ratio "$(awk -v a="$(column_median csv-club 2)" -v b="$(column_median csv-club 3)" 'BEGIN { print a + b }')" "$(column_median csv-file 2)")"
printf 'History window shown: file %s ms (%s KiB peak), club %s ms (%s KiB peak, server CPU %s ms)\n' \
  "$(column_median window-file 1)" "$(column_median window-file 2)" \
  "$(column_median window-club 1)" "$(column_median window-club 2)" "$(column_median window-club 3)"
read -r wall cpu server_ms <"$work/csv-club-first"
printf 'first from the club, filling the cache: history CSV %s ms (CPU %s ms, server %s ms)' "$wall" "$cpu" "$server_ms"
read -r wall peak server_ms <"$work/window-club-first"
printf ', History window %s ms (%s KiB peak, server CPU %s ms)\n' "$wall" "$peak" "$server_ms"
