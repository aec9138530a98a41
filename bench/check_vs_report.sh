#!/usr/bin/env bash
# Cost of the check of mistyped rows against the report: `kestrova-cli check` and
# `kestrova-cli report` of the same generated files (2 000 of 20 groups unless told
# otherwise; every fourth with a space typed after one row), the two run in turn RUNS
# times (11 unless told otherwise), and prints the medians and the median of the pairwise
# ratios of wall time.
#
# Usage: bench/check_vs_report.sh [FILES] [RUNS]   (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
files="${1:-2000}"
runs="${2:-11}"
build="${KESTROVA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$(pwd)/$build"
cli="$build/cli/kestrova-cli"
if [ ! -x "$cli" ]; then
  echo "no $cli: build first (scripts/build.sh)" >&2
  exit 1
fi
dir="$(mktemp -d /tmp/kestrova-check-bench.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

# Each group is two frames of three rows; the first byte of a frame is even in the first
# frame and odd in the second. A fixed seed makes every run check the same bytes.
awk -v n="$files" -v dir="$dir" 'BEGIN {
  srand(41)
  for (f = 0; f < n; f++) {
    path = sprintf("%s/pass-%05d.txt", dir, f)
    slip = f % 4 == 3 ? int(rand() * 120) : -1
    for (g = 0; g < 20; g++)
      for (frame = 0; frame < 2; frame++)
        for (row = 0; row < 3; row++) {
          line = ""
          for (c = 0; c < 10; c++) {
            b = int(rand() * 256)
            if (row == 0 && c == 0) b = b - b % 2 + frame
            line = line (c ? " " : "") sprintf("%02X", b)
          }
          if (6 * g + 3 * frame + row == slip) line = line " "
          printf "%s\r\n", line > path
        }
    close(path)
  }
}'

cd "$dir"
perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e '
  my ($runs, $cli, @files) = @ARGV;
  open(my $report, ">&", \*STDOUT) or die;
  open(STDOUT, ">", "/dev/null") or die;
  sub elapsed { my $t = clock_gettime(CLOCK_MONOTONIC); system(@_) == 0 or die "@_ failed";
                return clock_gettime(CLOCK_MONOTONIC) - $t; }
  sub median { my @v = sort { $a <=> $b } @_; my $n = @v;
               return $n % 2 ? $v[($n - 1) / 2] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2; }
  elapsed($cli, "check", @files);  # warm the caches
  my (@a, @b, @ratio);
  for (1 .. $runs) {
    my $a = elapsed($cli, "check", @files);
    my $b = elapsed($cli, "report", @files);
    push @a, $a; push @b, $b; push @ratio, $a / $b;
  }
  printf $report "%d files: check %.1f ms, report %.1f ms (medians of %d runs each); check / report %.2fx (median of the pairs)\n",
    scalar(@files), median(@a) * 1e3, median(@b) * 1e3, $runs, median(@ratio);
' "$runs" "$cli" pass-*.txt
