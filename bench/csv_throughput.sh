#!/usr/bin/env bash
# Throughput of `kestrova-cli csv`: generates data files of 20 groups of random bytes
# (10 000 unless told otherwise), decodes them all in one run and prints files per
# second. The files live in a temporary folder that is removed afterwards.
#
# Usage: bench/csv_throughput.sh [FILES]    (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
files="${1:-10000}"
cli="$(pwd)/${KESTROVA_BUILD_DIR:-build}/cli/kestrova-cli"
if [ ! -x "$cli" ]; then
  echo "no $cli: build first (scripts/build.sh)" >&2
  exit 1
fi
dir="$(mktemp -d /tmp/kestrova-csv-bench.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

# Each group is two frames of three rows; the first byte of a frame is even in the
# first frame and odd in the second, as the decoder expects. A fixed seed makes every
# run decode the same bytes.
awk -v n="$files" -v dir="$dir" 'BEGIN {
  srand(41)
  for (f = 0; f < n; f++) {
    path = sprintf("%s/pass-%05d.txt", dir, f)
    for (g = 0; g < 20; g++)
      for (frame = 0; frame < 2; frame++)
        for (row = 0; row < 3; row++) {
          line = ""
          for (c = 0; c < 10; c++) {
            b = int(rand() * 256)
            if (row == 0 && c == 0) b = b - b % 2 + frame
            line = line (c ? " " : "") sprintf("%02X", b)
          }
          printf "%s\r\n", line > path
        }
    close(path)
  }
}'

cd "$dir"
start=$(date +%s.%N)
"$cli" csv pass-*.txt > out.csv
end=$(date +%s.%N)

rows=$(($(wc -l < out.csv) - 1))
if [ "$rows" -ne $((files * 20)) ]; then
  echo "expected $((files * 20)) rows, got $rows" >&2
  exit 1
fi
awk -v n="$files" -v s="$start" -v e="$end" -v rows="$rows" 'BEGIN {
  printf "kestrova-cli csv: %d files of 20 groups (%d rows) in %.2f s: %.0f files/s\n",
         n, rows, e - s, n / (e - s)
}'
