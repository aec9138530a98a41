#!/usr/bin/env bash
# Installs the Debian packages that building and testing kestrova needs, when missing.
set -euo pipefail

# The archive is a SQLite database, its raw texts compressed with zlib. The window tests
# and the pictures draw text, so a font must be there; the scalable icon is drawn with Qt's
# SVG module. help2man writes the manual pages; dpkg-dev and debhelper build the package;
# the others check the installed files (the file type, the menu entry, the completion, the
# manual pages) and the package.
packages=(build-essential cmake ninja-build qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev zlib1g-dev help2man
          dpkg-dev debhelper
          file desktop-file-utils appstream shared-mime-info libglib2.0-bin xdg-utils
          bash-completion man-db lintian ccache "$@")
missing=()
# Both programs read their command lines with CLI11 (header-only).
packages+=(libcli11-dev)
# A club archive is a PostgreSQL database, reached through libpq; its tests start a
# throwaway PostgreSQL server of their own.
packages+=(libpq-dev postgresql)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
