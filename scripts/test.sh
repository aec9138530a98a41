#!/usr/bin/env bash
# Builds kestrova and runs every test of the program. Options (-DNAME=VALUE) go to the
# configuration. The Debian package's build and lintian check (label "package") take as
# long as all the rest, building the program a second time as Debian does: CI runs them in
# a step of their own after the tests (ctest --test-dir build -L package).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh "$@"
ctest --test-dir "${KESTROVA_BUILD_DIR:-build}" --output-on-failure --no-tests=error -LE package \
  --parallel "$(nproc)"
