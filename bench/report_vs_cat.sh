#!/usr/bin/env bash
# Start-up cost of the text commands: times `kestrova-cli report` of a generated 20-group
# file against `cat` of the same file, the two run in turn (RUNS times each, 41 unless
# told otherwise), and prints the median of the pairwise ratios of wall time.
#
# Usage: bench/report_vs_cat.sh [RUNS]    (the build in $KESTROVA_BUILD_DIR, else build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-41}"
build="${KESTROVA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$(pwd)/$build"
cli="$build/cli/kestrova-cli"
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

# Perl (always present on Debian) starts each command itself, without a shell, and reads
# a monotonic clock around it.
perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e '
  my ($runs, $cli, $file) = @ARGV;
  open(my $report, ">&", \*STDOUT) or die;
  open(STDOUT, ">", "/dev/null") or die;
  sub elapsed { my $t = clock_gettime(CLOCK_MONOTONIC); system(@_) == 0 or die "@_ failed";
                return clock_gettime(CLOCK_MONOTONIC) - $t; }
  sub median { my @v = sort { $a <=> $b } @_; my $n = @v;
               return $n % 2 ? $v[($n - 1) / 2] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2; }
  elapsed($cli, "report", $file);  # warm the caches
  my (@a, @b, @ratio);
  for (1 .. $runs) {
    my $a = elapsed($cli, "report", $file);
    my $b = elapsed("cat", $file);
    push @a, $a; push @b, $b; push @ratio, $a / $b;
  }
  printf $report "report %.2f ms, cat %.2f ms (medians of %d runs each); report / cat %.2fx (median of the pairs)\n",
    median(@a) * 1e3, median(@b) * 1e3, $runs, median(@ratio);
' "$runs" "$cli" "$dir/pass.txt"
