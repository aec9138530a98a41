#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop reads there: the
# desktop entry, the software centre entry, the icons and the manual pages.
#   check-installed.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/kestrova bin/kestrova-cli \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/48x48/apps/kestrova.png share/icons/hicolor/128x128/apps/kestrova.png \
            share/man/man1/kestrova.1.gz share/man/man1/kestrova-cli.1.gz \
            share/doc/kestrova/copyright share/doc/kestrova/changelog.gz; do
  [ -s "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -qx 'Exec=kestrova %f' "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

# The manual pages carry the commands and the exit status of --help.
page=$(zcat "$prefix/share/man/man1/kestrova-cli.1.gz")
for text in 'report FILE' 'bars FILE' 'csv FILE' 'Exit status' '66 input file'; do
  grep -qF -- "$text" <<<"$page" || { echo "kestrova-cli.1 lacks \"$text\"" >&2; exit 1; }
done
zcat "$prefix/share/man/man1/kestrova.1.gz" | grep -qF 'show the version and exit'
echo "installed files are valid"
