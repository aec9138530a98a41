#!/usr/bin/env bash
# Start-up cost of the text commands: times `kestrova-cli report` of a generated 20-group
# file against `cat` of the same file, the two run in turn (RUNS times each, 41 unless
# told otherwise), and prints the median of the pairwise ratios of wall time.
#
# Usage: bench/report_vs_cat.sh [RUNS]    (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-41}"
cli="$(pwd)/${KESTROVA_BUILD_DIR:-build}/cli/kestrova-cli"
if [ ! -x "$cli" ]; then
  echo "no $cli: build first (scripts/build.sh)" >&2
  exit 1
fi
dir="$(mktemp -d /tmp/kestrova-report-bench.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

# Twenty groups of random bytes; the first byte of a frame is even in the first frame of
# a group and odd in the second, as the decoder expects.
awk -v path="$dir/pass.txt" 'BEGIN {
  srand(41)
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
}'

elapsed() {  # prints the wall time of one run of the command, in nanoseconds
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $((end - start))
}

"$cli" report "$dir/pass.txt" > /dev/null  # warm the caches
for ((i = 0; i < runs; i++)); do
  a=$(elapsed "$cli" report "$dir/pass.txt")
  b=$(elapsed cat "$dir/pass.txt")
  echo "$a $b"
done | awk '{ ratio[NR] = $1 / $2; a[NR] = $1; b[NR] = $2 }
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    printf "report %.2f ms, cat %.2f ms (medians of %d runs each); report / cat %.2fx (median of the pairs)\n",
      median(a, NR) / 1e6, median(b, NR) / 1e6, NR, median(ratio, NR)
  }'
