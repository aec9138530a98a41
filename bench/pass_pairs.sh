#!/usr/bin/env bash
# The supersession rule measured: builds pass_pairs and runs it over N generated pairs of
# passes (1000 unless given), printing how far each kind of typing slip reaches and how
# many pairs of each kind one pass superseded the other in. Exits 1 when the rule fails.
#   bench/pass_pairs.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh -DKESTROVA_WERROR=ON pass_pairs >/dev/null
build/bench/pass_pairs --pairs "${1:-1000}"
