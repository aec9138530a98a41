#!/usr/bin/env bash
# Configures and builds kestrova in build/ (or $KESTROVA_BUILD_DIR).
#   scripts/build.sh [-DNAME=VALUE ...] [TARGET ...]
# The -D options go to CMake. The build is configured again whenever they differ from
# those of its last configuration; an option left out then returns to its default.
# Without a target everything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KESTROVA_BUILD_DIR:-build}"

options=()
targets=()
for arg in "$@"; do
  case "$arg" in
    -D*) options+=("$arg") ;;
    *) targets+=("--target" "$arg") ;;
  esac
done

stamp="$build_dir/kestrova-build-options"
wanted="${options[*]}"
previous="$(cat "$stamp" 2>/dev/null || true)"
if [ ! -f "$build_dir/build.ninja" ] || [ "$previous" != "$wanted" ]; then
  reset=()
  for old in $previous; do
    name="${old#-D}"
    name="${name%%=*}"
    reset+=("-U${name%%:*}")
  done
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${reset[@]}" "${options[@]}"
  printf '%s' "$wanted" > "$stamp"
fi
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
