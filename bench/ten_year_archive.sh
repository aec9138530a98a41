# Sourced by the benchmarks that run kestrova-cli over a generated archive of years of
# passes (history_csv.sh, limits_vs_history.sh, club_push.sh), after they have changed to
# the top of the sources and set -euo pipefail.
#
# Sets $cli and $archive_bench, the two programs of the build in $KESTROVA_BUILD_DIR (else
# build/), as absolute paths, and leaves with a message when either is not built. Sets
# $bench_folder, where the archives are kept between runs: $KESTROVA_BENCH_DIR, else
# /tmp/kestrova-bench. Delete its files after a change of the archive's schema.

build="${KESTROVA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$(pwd)/$build"
cli="$build/cli/kestrova-cli"
archive_bench="$build/bench/archive_bench"
for program in "$cli" "$archive_bench"; do
  if [ ! -x "$program" ]; then
    echo "no $program: build first (scripts/build.sh kestrova-cli archive_bench)" >&2
    exit 1
  fi
done
bench_folder="${KESTROVA_BENCH_DIR:-/tmp/kestrova-bench}"
mkdir -p "$bench_folder"

# Prints the path of an archive of $1 generated passes of 20 groups (36 500 are ten years,
# ten a day), made on the first call and kept in $bench_folder for every later run.
bench_archive() {
  local archive="$bench_folder/archive-$1.sqlite"
  if [ ! -f "$archive" ]; then
    echo "making $archive ..." >&2
    # Called in a command substitution, where set -e does not hold: a failure is passed on
    # by hand, and a half-made archive is not kept.
    if ! "$archive_bench" --passes "$1" --archive "$archive" >/dev/null; then
      rm -f "$archive"
      return 1
    fi
  fi
  echo "$archive"
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
