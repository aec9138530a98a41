#!/usr/bin/env bash
# Builds the Debian package and checks it with lintian: no error may be reported.
#   check-package.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/kestrova_*.deb)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' ||
  { echo "the package does not depend on the Qt libraries" >&2; exit 1; }
status=0
lintian --fail-on error "$deb" || status=$?
[ "$status" -eq 0 ] || { echo "lintian reports an error (status $status)" >&2; exit 1; }
echo "lintian finds no error in $(basename "$deb")"
