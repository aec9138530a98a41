#!/usr/bin/env bash
# Checking ten years of archived passes against limits: times `kestrova-cli limits
# --archive` (battery voltage and structure temperature 1, its lines to a file) against
# `kestrova-cli history` of the same two channels to a CSV file, in turn (RUNS times each,
# 5 unless told otherwise), at 36 500 passes (ten years, ten a day). Prints the medians of
# the wall times and of their pairwise ratio, and how many values the limits found.
#
# The limits are taken from the archive itself: yellow at the 1st and 99th percentile of
# each channel, red at the 0.1th and 99.9th, so that some values are out as on a real
# mission. The archive is made by build/bench/archive_bench once and kept in
# $KESTROVA_BENCH_DIR (else /tmp/kestrova-bench), where bench/history_csv.sh keeps it.
#
# Usage: bench/limits_vs_history.sh [RUNS]    (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
source bench/ten_year_archive.sh
if [ ! -x /usr/bin/time ]; then
  echo "no /usr/bin/time: apt-get install time" >&2
  exit 1
fi
out="$(mktemp -d /tmp/kestrova-limits-out.XXXXXX)"
trap 'rm -rf "$out"' EXIT

passes=36500
archive="$(bench_archive "$passes")"
channels=(battery_voltage_V structure_temp_1_C)
"$cli" history "${channels[@]}" "$out/history.csv" --archive "$archive"

# The value at fraction p of the sorted values of CSV column c.
percentile() {
  tail -n +2 "$out/history.csv" | cut -d, -f"$1" | grep -v '^$' | sort -g |
    awk -v p="$2" '{ v[NR] = $1 } END { i = int(NR * p); if (i < 1) i = 1; print v[i] }'
}
: >"$out/limits.toml"
column=5
for channel in "${channels[@]}"; do
  {
    echo "[$channel]"
    echo "red_low = $(percentile "$column" 0.001)"
    echo "yellow_low = $(percentile "$column" 0.01)"
    echo "yellow_high = $(percentile "$column" 0.99)"
    echo "red_high = $(percentile "$column" 0.999)"
  } >>"$out/limits.toml"
  column=$((column + 1))
done

: >"$out/times"
for _ in $(seq "$runs"); do
  set +e
  /usr/bin/time -f '%e' -o "$out/limits" \
    "$cli" limits --limits "$out/limits.toml" --archive "$archive" >"$out/limits.txt"
  code=$?
  set -e
  if [ "$code" -gt 2 ]; then
    echo "limits failed with $code" >&2
    exit 1
  fi
  /usr/bin/time -f '%e' -o "$out/history" \
    "$cli" history "${channels[@]}" "$out/history.csv" --archive "$archive"
  # GNU time puts "Command exited with non-zero status N" before the time.
  echo "$(tail -n 1 "$out/limits") $(tail -n 1 "$out/history")" >>"$out/times"
done
printf '%d passes, %d groups: limits %.2f s (%d values out, exit %d); history of the same channels %.2f s; limits / history %.2fx (medians of %d runs)\n' \
  "$passes" "$(($(wc -l <"$out/history.csv") - 1))" \
  "$(cut -d' ' -f1 "$out/times" | median)" "$(($(wc -l <"$out/limits.txt") - 1))" "$code" \
  "$(cut -d' ' -f2 "$out/times" | median)" \
  "$(awk '{ print $1 / $2 }' "$out/times" | median)" "$runs"
