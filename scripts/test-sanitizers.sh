#!/usr/bin/env bash
# Builds the decoder, the graph builders, the command line and their tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (no windows) and runs the tests.
# Options (-DNAME=VALUE) go to the configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
build_dir="${KESTROVA_SANITIZE_BUILD_DIR:-build-sanitize}"
KESTROVA_BUILD_DIR="$build_dir" scripts/build.sh -DCMAKE_BUILD_TYPE=Debug \
  -DKESTROVA_SANITIZE=ON -DKESTROVA_WITH_QT=OFF -DKESTROVA_BENCHMARKS=OFF "$@"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --parallel "$(nproc)"
