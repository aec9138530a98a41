#!/usr/bin/env bash
# What keeping passes in the archive costs beyond the database's own speed: the CPU time
# of `kestrova-cli archive add` of ten years of passes, one a day (3 650 generated files of
# 20 groups unless told otherwise), against the floor of decoding the same files into
# CSV and importing that into a plain SQLite table,
#   kestrova-cli csv FILES > t.csv && sqlite3 t.sqlite '.import --csv t.csv grp'
# each into a new database, run in turn (RUNS times each, 5 unless told otherwise).
# Prints the medians and the median of the pairwise ratios (target 1.20 or less).
#
# Usage: bench/import_vs_sqlite.sh [FILES] [RUNS]   (the build in $KESTROVA_BUILD_DIR, else build/)
#
# Where the time of archive add goes (callgrind, the first 400 of these files; the floor
# takes 670 million instructions for them, 208 million of them kestrova-cli csv):
#   611 million instructions in all (729 million before: 0.91x the floor's, was 1.09x)
#   24 %  SQLite's statements (passes, texts, groups, the values of each channel)
#   17 %  compressing the raw texts (zlib; clearing its usual 64 kB match table for every
#         text took 4 % more before the table was made smaller)
#   16 %  decoding
#   12 %  each group's values and status items (values read back from their texts:
#         17 % while every text was copied before it was read)
#    8 %  knowing the pass by its content (the bytes of its groups)
#    8 %  the check of mistyped rows for the warnings (14 % before rows typed as meant
#         were passed in one look)
#    5 %  status sets (4 % more while every new set was bound twice), 4 % packing values
# CPU time counts what the instructions do not: the database's writes to the page cache
# and its log. With random bytes in place of the passes above every group is a status
# set of its own, where a satellite sends a handful: status sets then took a third of
# the time, and the ratio was 2.95x before these changes.
set -euo pipefail
cd "$(dirname "$0")/.."
files="${1:-3650}"
runs="${2:-5}"
build="${KESTROVA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$(pwd)/$build"
cli="$build/cli/kestrova-cli"
[ -x "$cli" ] || { echo "no $cli: build first (scripts/build.sh kestrova-cli)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "$0 needs sqlite3" >&2; exit 1; }
dir="$(mktemp -d /tmp/kestrova-import-bench.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

# A pass a day, each group made from the two groups of tests/fixtures/sample12.txt: where
# they differ (the values that change from group to group, and a few status bits) a
# group takes the byte of either at random, as a satellite's values change a little from
# one group to the next; the rest stays.
mkdir "$dir/passes"
awk -v n="$files" -v dir="$dir/passes" '
  { sub(/\r$/, ""); for (c = 1; c <= 10; c++) sample[NR - 1, c - 1] = $c }
  END {
    srand(41)
    for (f = 0; f < n; f++) {
      path = sprintf("%s/pass-%05d.txt", dir, f)
      for (g = 0; g < 20; g++)
        for (row = 0; row < 6; row++) {
          line = ""
          for (c = 0; c < 10; c++)
            line = line (c ? " " : "") sample[row + 6 * (rand() < 0.5), c]
          printf "%s\r\n", line > path
        }
      close(path)
    }
  }' tests/fixtures/sample12.txt

cd "$dir"
# Perl starts each command without a shell and reads the CPU time of its finished
# children (user and system) around it.
perl -e '
  my ($runs, $cli) = @ARGV;
  my @files = sort glob("passes/*.txt");
  sub cpu { my @t = times; return $t[2] + $t[3]; }
  sub run { my $t = cpu(); system(@_) == 0 or die "@_ failed"; return cpu() - $t; }
  sub median { my @v = sort { $a <=> $b } @_; my $n = @v;
               return $n % 2 ? $v[($n - 1) / 2] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2; }
  sub archive { unlink glob("a.sqlite*"); return run($cli, "archive", "add", "--archive", "a.sqlite", @files); }
  sub floor {
    unlink "t.sqlite";
    return run("sh", "-c", "exec \"\$0\" csv \"\$@\" > t.csv", $cli, @files) +
           run("sqlite3", "t.sqlite", ".import --csv t.csv grp");
  }
  open(STDOUT, ">", "/dev/null") or die;
  archive(); floor();  # warm the caches
  my (@a, @b, @ratio);
  for (1 .. $runs) {
    my $a = archive(); my $b = floor();
    push @a, $a; push @b, $b; push @ratio, $a / $b;
  }
  printf STDERR "%d files: archive add %.2f s CPU, csv + sqlite3 .import %.2f s CPU (medians of %d runs each); archive add / import floor %.2fx (median of the pairs; target 1.20 or less)\n",
    scalar(@files), median(@a), median(@b), $runs, median(@ratio);
' "$runs" "$cli"
