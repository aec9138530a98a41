#!/usr/bin/env bash
# Builds the Debian package as Debian does, from the release tarball: scripts/dist.sh makes
# kestrova-VERSION.tar.xz, which becomes the .orig tarball of the source package (format
# 3.0 (quilt)) with debian/ beside it; dpkg-buildpackage makes the source package, the .deb,
# the .buildinfo and the .changes (Debian's default flags with every hardening feature,
# stripped programs), and lintian --pedantic must show no tag on any of them.
#   scripts/package.sh [--twice] [OUT_DIR]   (default: build-deb; the files land there)
# --twice builds the binary package once more in the same place and compares the two
# .debs byte for byte (cmp): the build must be reproducible.
# The tests are left out of this build (DEB_BUILD_OPTIONS=nocheck), since
# scripts/test.sh runs them; dpkg-buildpackage -us -uc alone runs them too.
set -euo pipefail
cd "$(dirname "$0")/.."
twice=false
if [ "${1:-}" = --twice ]; then
  twice=true
  shift
fi
scripts/install-deps.sh --package
out=$(realpath -m "${1:-build-deb}")
rm -rf "$out"
mkdir -p "$out"

tarball=$(scripts/dist.sh "$out" | tail -1)
upstream=$(basename "$tarball" .tar.xz)            # kestrova-5.71
version=${upstream#kestrova-}
cp "$tarball" "$out/kestrova_$version.orig.tar.xz"
tar -xJf "$tarball" -C "$out"
sources=$out/$upstream
# debian/ as a fresh clone holds it, with the work not yet committed.
git ls-files -z --cached --others --exclude-standard -- debian |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null --files-from=- -cf - | tar -xf - -C "$sources"

# The same folder every time, so that ccache finds what it compiled before.
if command -v ccache >/dev/null; then
  # debhelper gives the build a HOME of its own; the cache stays the user's.
  CCACHE_DIR=$(ccache --get-config cache_dir)
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$out CCACHE_DIR
fi
build() {
  (cd "$sources" &&
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
      dpkg-buildpackage "$@" -us -uc >"$out/build.log" 2>&1) ||
    { tail -40 "$out/build.log" >&2; echo "dpkg-buildpackage failed (log: $out/build.log)" >&2; exit 1; }
}
build

deb=$(ls "$out"/kestrova_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' ||
  { echo "the package does not depend on the Qt libraries" >&2; exit 1; }
# Tags go to standard output; standard error holds lintian's own notes (running as root).
files=("$out"/kestrova_*.dsc "$deb" "$out"/kestrova_*.changes "$out"/kestrova_*.buildinfo)
tags=$(lintian --pedantic --display-info --display-experimental "${files[@]}" 2>/dev/null) ||
  { echo "$tags" >&2; echo "lintian failed" >&2; exit 1; }
[ -z "$tags" ] || { echo "$tags" >&2; echo "lintian shows tags" >&2; exit 1; }
echo "lintian --pedantic shows no tag on ${files[*]##*/}"

# Names the files of two .debs whose contents differ, and for a program whether its code
# (the build ID) or only what the stripped program records of its debug symbols differs.
differing_files() {
  local first second
  first=$(mktemp -d) second=$(mktemp -d)
  dpkg-deb --raw-extract "$1" "$first"
  dpkg-deb --raw-extract "$2" "$second"
  diff "$first/DEBIAN/control" "$second/DEBIAN/control" || true
  diff <(cat "$first/DEBIAN/md5sums") <(cat "$second/DEBIAN/md5sums") | sed -n 's/^> [0-9a-f]*  //p' |
    while read -r file; do
      if file -b "$second/$file" | grep -q '^ELF'; then
        echo "$file: build ID $(build_id "$first/$file") then $(build_id "$second/$file")"
      else
        echo "$file"
      fi
    done
  rm -rf "$first" "$second"
}
build_id() {
  readelf --notes "$1" | sed -n 's/^ *Build ID: //p'
}

if $twice; then
  mv "$deb" "$deb.first"
  build -b
  cmp "$deb.first" "$deb" || {
    echo "a second build gives another .deb; the files that differ:" >&2
    differing_files "$deb.first" "$deb" >&2
    exit 1
  }
  rm "$deb.first"
  echo "a second build gives the same .deb, byte for byte"
fi
