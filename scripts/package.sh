#!/usr/bin/env bash
# Builds the Debian package as Debian does (dpkg-buildpackage with debian/, Debian's
# default flags with every hardening feature, stripped programs) from a fresh copy of the
# sources, and checks it: lintian --pedantic must show no tag at all.
#   scripts/package.sh [OUT_DIR]      (default: build-deb; the .deb lands there)
# The tests are left out of this build (DEB_BUILD_OPTIONS=nocheck), since
# scripts/test.sh runs them; dpkg-buildpackage -b -us -uc alone runs them too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
out=$(realpath -m "${1:-build-deb}")
sources=$out/kestrova

# The files a fresh clone would hold, with the work not yet committed: tracked and new
# files, nothing that git ignores (no build folders).
rm -rf "$out"
mkdir -p "$sources"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null --files-from=- -cf - | tar -xf - -C "$sources"

# The same folder every time, so that ccache finds what it compiled before.
if command -v ccache >/dev/null; then
  # debhelper gives the build a HOME of its own; the cache stays the user's.
  CCACHE_DIR=$(ccache --get-config cache_dir)
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$out CCACHE_DIR
fi
(cd "$sources" &&
  DEB_BUILD_OPTIONS="nocheck parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) ||
  { tail -40 "$out/build.log" >&2; echo "dpkg-buildpackage failed (log: $out/build.log)" >&2; exit 1; }

deb=$(ls "$out"/kestrova_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' ||
  { echo "the package does not depend on the Qt libraries" >&2; exit 1; }
# Tags go to standard output; standard error holds lintian's own notes (running as root).
tags=$(lintian --pedantic --display-info --display-experimental "$deb" 2>/dev/null) ||
  { echo "$tags" >&2; echo "lintian failed" >&2; exit 1; }
[ -z "$tags" ] || { echo "$tags" >&2; echo "lintian shows tags" >&2; exit 1; }
echo "lintian --pedantic shows no tag on $deb"
