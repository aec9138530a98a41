#!/usr/bin/env bash
# Makes the release tarball kestrova-VERSION.tar.xz: the sources a fresh clone holds (with
# the work not yet committed), without debian/, which Debian keeps apart, under one folder
# kestrova-VERSION/. The same sources give the same bytes: names sorted, owner root, every
# time the last commit's.
#   scripts/dist.sh [OUT_DIR]            (default: build-dist) prints the tarball's path
#   scripts/dist.sh --check [OUT_DIR]    also builds the tarball's sources alone, in a
#                                        folder of their own, and runs their tests
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
out=$(realpath -m "${1:-build-dist}")
version=$(sed -n 's/^project(kestrova VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name=kestrova-$version
tarball=$out/$name.tar.xz
time=$(git log -1 --format=%ct)

mkdir -p "$out"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    case $file in debian/*) continue ;; esac
    [ -e "$file" ] && printf '%s\0' "$file"
  done | LC_ALL=C sort -z |
  LC_ALL=C tar --null --files-from=- --mtime="@$time" --owner=0 --group=0 \
    --numeric-owner --mode='u+rw,go+r,go-w' --transform="s,^,$name/," \
    --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
    --format=posix -cf - | xz -9 -T1 >"$tarball.new"
mv "$tarball.new" "$tarball"
echo "$tarball"

if $check; then
  # Unpacked and built with nothing of this tree: the tarball holds all it needs.
  alone=$(mktemp -d)
  # The tests that drop to an ordinary user run the programs from here too.
  chmod 755 "$alone"
  trap 'rm -rf "$alone"' EXIT
  tar -xJf "$tarball" -C "$alone"
  cmake -S "$alone/$name" -B "$alone/build" -G Ninja -DKESTROVA_WERROR=ON \
    -DKESTROVA_BENCHMARKS=OFF >"$out/check.log" 2>&1
  cmake --build "$alone/build" >>"$out/check.log" 2>&1 ||
    { tail -40 "$out/check.log" >&2; echo "the tarball does not build alone" >&2; exit 1; }
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$alone/build" --label-exclude package \
    --output-on-failure --parallel "$(nproc)" >>"$out/check.log" 2>&1 ||
    { tail -60 "$out/check.log" >&2; echo "the tarball's tests fail" >&2; exit 1; }
  echo "$name builds alone and passes its tests"
fi
