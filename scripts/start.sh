#!/usr/bin/env bash
# Builds the desktop program if needed (nothing else: no tests, no benchmarks) and starts it.
# Without debugging information, which takes a third of the compiler's time for the Qt
# windows; scripts/build.sh and test.sh build with it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF kestrova
exec "${KESTROVA_BUILD_DIR:-build}/app/kestrova" "$@"
