#!/usr/bin/env bash
# What a new developer waits for in scripts/test.sh: everything built in a fresh clone of
# the committed sources with the packages installed and no compiler cache, then every
# test of the program run as test.sh runs them, against the eight minutes it may take.
# Prints the wall and CPU time (user and system of every compiler, linker and test) of the
# build and of the test run, the CPU time shared over the cores (what it takes on a
# machine nobody else uses: on a busy one the wall time says little) and both as a ratio
# to 480 s.
#
# Usage: bench/cold_tests.sh [COMMIT]    (default HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:-HEAD}"
dir="$(mktemp -d /tmp/kestrova-cold-tests.XXXXXX)"
trap 'rm -rf "$dir"' EXIT
# Tests run as root start some children as nobody, who must reach the programs in here.
chmod 755 "$dir"

git clone --quiet --no-checkout . "$dir/kestrova"
git -C "$dir/kestrova" checkout --quiet "$(git rev-parse "$commit")"
cd "$dir/kestrova"
cores=$(nproc)
scripts/install-deps.sh --tests
# The two steps of test.sh, timed each.
CCACHE_DISABLE=1 /usr/bin/time -f '%e %U %S' -o "$dir/build.time" \
  scripts/build.sh >"$dir/build.log" 2>&1 ||
  { tail -20 "$dir/build.log" >&2; echo "the build failed" >&2; exit 1; }
/usr/bin/time -f '%e %U %S' -o "$dir/test.time" \
  ctest --test-dir build --output-on-failure --no-tests=error -LE package --parallel "$cores" \
  >"$dir/test.log" 2>&1 ||
  { grep -A30 'tests failed' "$dir/test.log" >&2; echo "tests failed" >&2; exit 1; }
read -r build_wall build_user build_sys <"$dir/build.time"
read -r test_wall test_user test_sys <"$dir/test.time"
grep -E '^[0-9]+% tests passed' "$dir/test.log"
awk -v bw="$build_wall" -v bu="$build_user" -v bs="$build_sys" \
    -v tw="$test_wall" -v tu="$test_user" -v ts="$test_sys" -v cores="$cores" 'BEGIN {
  printf "build: %.0f s wall, %.0f s CPU (user %.0f, system %.0f)\n", bw, bu + bs, bu, bs
  printf "tests: %.0f s wall, %.0f s CPU (user %.0f, system %.0f)\n", tw, tu + ts, tu, ts
  wall = bw + tw
  cpu = bu + bs + tu + ts
  printf "together: %.0f s wall, %.0f s CPU, %.0f s CPU over %d cores\n", wall, cpu, cpu / cores, cores
  printf "to 480 s: %.2fx by the build CPU over the cores plus the tests wall time, %.2fx by the wall time (target 1.00 or less)\n", ((bu + bs) / cores + tw) / 480, wall / 480
}'
