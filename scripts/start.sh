#!/usr/bin/env bash
# Builds the desktop program if needed (nothing else: no tests, no benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DBUILD_TESTING=OFF kestrova
exec "${KESTROVA_BUILD_DIR:-build}/app/kestrova" "$@"
