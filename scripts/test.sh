#!/usr/bin/env bash
# Builds kestrova and runs every test. Options (-DNAME=VALUE) go to the configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
ctest --test-dir "${KESTROVA_BUILD_DIR:-build}" --output-on-failure --no-tests=error \
  --parallel "$(nproc)"
