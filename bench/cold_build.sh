#!/usr/bin/env bash
# The build a new user waits for in scripts/start.sh: the desktop program alone, built in
# a fresh clone of the committed sources with the packages installed and no compiler
# cache, against the minute it may take. Prints the wall time, the CPU time (user and
# system of every compiler and linker), the CPU time shared over the cores (what the
# build takes on a machine nobody else uses: on a busy one the wall time says little) and
# both as a ratio to 60 s. On a busy machine two commits compared run side by side, so
# that both meet the same load; the README has the figures.
#
# Usage: bench/cold_build.sh [COMMIT]    (default HEAD)
set -euo pipefail
cd "$(dirname "$0")/.."
commit="${1:-HEAD}"
dir="$(mktemp -d /tmp/kestrova-cold-build.XXXXXX)"
trap 'rm -rf "$dir"' EXIT

git clone --quiet --no-checkout . "$dir/kestrova"
git -C "$dir/kestrova" checkout --quiet "$(git rev-parse "$commit")"
cd "$dir/kestrova"
cores=$(nproc)
# What start.sh runs between installing the packages and starting the program.
CCACHE_DISABLE=1 /usr/bin/time -f '%e %U %S' -o "$dir/time" \
  scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF kestrova >"$dir/build.log" 2>&1 ||
  { tail -20 "$dir/build.log" >&2; echo "the build failed" >&2; exit 1; }
read -r wall user system <"$dir/time"
awk -v wall="$wall" -v user="$user" -v sys="$system" -v cores="$cores" 'BEGIN {
  cpu = user + sys
  printf "cold build of the desktop program: %.0f s wall, %.0f s CPU (user %.0f, system %.0f)\n", wall, cpu, user, sys
  printf "CPU over %d cores: %.0f s; to 60 s: %.2fx by the CPU time over the cores, %.2fx by the wall time (target 1.00 or less)\n", cores, cpu / cores, cpu / cores / 60, wall / 60
}'
