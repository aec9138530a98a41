#!/usr/bin/env bash
# The CSV of one channel over the whole archive: times `kestrova-cli history
# battery_voltage_V out.csv` against sqlite3 writing the same rows (pass, group, value) to
# a file from a plain table that holds just them, the floor of any SQLite reading of the
# column; the two run in turn (RUNS times each, 5 unless told otherwise), at 36 500 passes
# (ten years, ten a day) and at 100 000. Prints the medians of the wall times, of their
# pairwise ratio and of the peak memory (GNU time).
#
# The archives are made by build/bench/archive_bench once, and the plain tables from their
# CSV, and kept in $KESTROVA_BENCH_DIR (else /tmp/kestrova-bench); delete them after a
# change of the archive's schema.
#
# Usage: bench/history_csv.sh [RUNS]    (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
source bench/ten_year_archive.sh
for tool in sqlite3 /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "no $tool: apt-get install sqlite3 time" >&2
    exit 1
  fi
done
out="$(mktemp -d /tmp/kestrova-history-out.XXXXXX)"
trap 'rm -rf "$out"' EXIT

query="SELECT pass_id, number, battery_voltage_V FROM grp"

for passes in 36500 100000; do
  archive="$(bench_archive "$passes")"
  # Warm the caches.
  "$cli" history battery_voltage_V "$out/history.csv" --archive "$archive"
  floor="$bench_folder/floor-$passes.sqlite"
  if [ ! -f "$floor" ]; then
    sqlite3 "$floor" ".import --csv $out/history.csv csv" \
      "CREATE TABLE grp AS SELECT CAST(pass AS INTEGER) AS pass_id,
         CAST(\"group\" AS INTEGER) AS number, CAST(battery_voltage_V AS REAL)
         AS battery_voltage_V FROM csv" "DROP TABLE csv" "VACUUM"
  fi
  sqlite3 -csv "$floor" "$query" >"$out/sqlite.csv"
  : >"$out/times"
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$out/cli" \
      "$cli" history battery_voltage_V "$out/history.csv" --archive "$archive"
    /usr/bin/time -f '%e %M' -o "$out/sqlite" sh -c 'exec sqlite3 -csv "$1" "$2" >"$3"' sh \
      "$floor" "$query" "$out/sqlite.csv"
    read -r cliSeconds cliKb <"$out/cli"
    read -r sqliteSeconds sqliteKb <"$out/sqlite"
    echo "$cliSeconds $cliKb $sqliteSeconds $sqliteKb" >>"$out/times"
  done
  rows=$(($(wc -l <"$out/history.csv") - 1))
  printf '%6d passes, %d rows (%d MB of CSV): history %.2f s, %d MiB; sqlite3 %.2f s, %d MiB; history / sqlite3 %.2fx (medians of %d runs)\n' \
    "$passes" "$rows" "$(($(stat -c %s "$out/history.csv") / 1000000))" \
    "$(cut -d' ' -f1 "$out/times" | median)" "$(($(cut -d' ' -f2 "$out/times" | median) / 1024))" \
    "$(cut -d' ' -f3 "$out/times" | median)" "$(($(cut -d' ' -f4 "$out/times" | median) / 1024))" \
    "$(awk '{ print $1 / $3 }' "$out/times" | median)" "$runs"
done
