#!/usr/bin/env bash
# Builds kestrova if needed and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${KESTROVA_BUILD_DIR:-build}/app/kestrova" "$@"
