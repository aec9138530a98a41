#!/usr/bin/env bash
# Builds the decode fuzzer with clang and runs it for SECONDS (default 60), starting from
# the test fixtures. Prints the executions and any finding; exits non-zero on a finding.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh clang libclang-rt-dev

build_dir=build-fuzz
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTROVA_FUZZ=ON -DKESTROVA_WITH_QT=OFF -DKESTROVA_BENCHMARKS=OFF -DBUILD_TESTING=OFF
fi
cmake --build "$build_dir" --target decode_fuzzer

corpus="$build_dir/corpus"
findings="$build_dir/findings"
mkdir -p "$corpus" "$findings"
cp -n tests/fixtures/*.txt "$corpus"/ 2>/dev/null || true
# A full file of twenty groups, so that the fuzzer starts from the limits too.
[ -f "$corpus/twenty-groups.txt" ] ||
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat tests/fixtures/sample12.txt; done >"$corpus/twenty-groups.txt"

log="$build_dir/fuzz.log"
status=0
"$build_dir/fuzz/decode_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?

grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec' "$log" || true
echo "corpus: $(ls "$corpus" | wc -l) inputs"
if [ "$status" -ne 0 ] || ls "$findings" | grep -q .; then
  echo "FINDINGS in $findings (log: $log):"
  ls -l "$findings"
  grep -E 'ERROR|invariant broken|SUMMARY' "$log" | head -20
  exit 1
fi
echo "no findings in ${seconds}s"
