#!/usr/bin/env bash
# Installs the Debian packages kestrova needs, when missing.
#   scripts/install-deps.sh [--tests] [--package] [PACKAGE ...]
# Without an option: what building and running the programs needs (what start.sh needs).
# --tests adds what the tests and benchmarks need, --package what building the Debian
# package and checking it with lintian needs; further names are installed too.
set -euo pipefail

# The archive is a SQLite database, its raw texts compressed with zlib; both programs read
# their command lines with CLI11 (header-only); the limits file is TOML, read with toml++.
# A club archive is a PostgreSQL database, reached through libpq.
# The windows draw text, so a font must be
# there; the scalable icon is drawn with Qt's SVG module. ccache makes a second build quick.
program=(build-essential cmake ninja-build qt6-base-dev qt6-svg-dev libgl-dev libcli11-dev
         libsqlite3-dev zlib1g-dev libtomlplusplus-dev libpq-dev fonts-dejavu-core ccache)
# help2man writes the manual pages; the others check the installed files (the file type,
# the menu entry, the completion, the manual pages and the changelog). The club tests
# start a throwaway PostgreSQL server of their own. The start-up benchmarks run the
# desktop program on a display of their own, timed or counted in instructions.
tests=(libgtest-dev libgmock-dev libbenchmark-dev help2man
       file desktop-file-utils appstream shared-mime-info libglib2.0-bin xdg-utils
       bash-completion man-db dpkg-dev postgresql xvfb x11-utils time valgrind)
package=(dpkg-dev debhelper help2man lintian)

packages=("${program[@]}")
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=("${tests[@]}") ;;
    --package) packages+=("${package[@]}") ;;
    *) packages+=("$arg") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
