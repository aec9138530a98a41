#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop reads there: the
# desktop entry, the file type, the software centre entry, the icons, the completion and
# the manual pages. Debian's and freedesktop.org's tools must find nothing to report.
#   check-installed.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/kestrova bin/kestrova-cli libexec/kestrova/kestrova-picture \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/mime/packages/kestrova.xml \
            share/icons/hicolor/16x16/apps/kestrova.png share/icons/hicolor/256x256/apps/kestrova.png \
            share/icons/hicolor/scalable/apps/kestrova.svg \
            share/bash-completion/completions/kestrova share/bash-completion/completions/kestrova-cli \
            share/man/man1/kestrova.1.gz share/man/man1/kestrova-cli.1.gz \
            share/man/man5/kestrova-data.5.gz share/doc/kestrova/examples/limits.toml; do
  [ -s "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

silent() {
  local said
  said=$("$@" 2>&1) || { echo "$said" >&2; return 1; }
  [ -z "$said" ] || { echo "$* says: $said" >&2; return 1; }
}
silent desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -qx 'Exec=kestrova %f' "$prefix/share/applications/$id.desktop"
said=$(appstreamcli validate --no-net --pedantic --no-color "$prefix/share/metainfo/$id.metainfo.xml")
[ "$said" = "✔ Validation was successful." ] || { echo "$said" >&2; exit 1; }

# The icons keep the desktop's background in their corners.
[ "$(file -b "$prefix/share/icons/hicolor/48x48/apps/kestrova.png")" = \
  "PNG image data, 48 x 48, 8-bit/color RGBA, non-interlaced" ] ||
  { echo "the 48x48 icon is no RGBA picture" >&2; exit 1; }
grep -q '<clipPath id="icon-shape">' "$prefix/share/icons/hicolor/scalable/apps/kestrova.svg"

# The manual pages: the sections users look for, the options of the commands, no message
# from groff.
cli_page=$(zcat "$prefix/share/man/man1/kestrova-cli.1.gz")
for text in 'report FILE' 'bars FILE' 'csv FILE' '.SH "EXIT STATUS"' '.SH FILES' '.SH ENVIRONMENT' \
            '.SH EXAMPLES' '.SH "SEE ALSO"' 'B KESTROVA_ARCHIVE' '\-\-archive\fR \fIPATH' \
            '\-\-from\fR \fIDATE' '\-\-time\fR \fIISO8601' 'kestrova\-cli history SunAmp \-' \
            '.SH "LIMITS FILE"' 'B KESTROVA_LIMITS' '\-\-limits\fR \fIFILE'; do
  grep -qF -- "$text" <<<"$cli_page" || { echo "kestrova-cli.1 lacks \"$text\"" >&2; exit 1; }
done
app_page=$(zcat "$prefix/share/man/man1/kestrova.1.gz")
for text in 'show the version and exit' '.SH "EXIT STATUS"' '.SH FILES' '.SH ENVIRONMENT' \
            '.SH EXAMPLES'; do
  grep -qF -- "$text" <<<"$app_page" || { echo "kestrova.1 lacks \"$text\"" >&2; exit 1; }
done
for page in man1/kestrova.1.gz man1/kestrova-cli.1.gz man5/kestrova-data.5.gz; do
  said=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
         man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/$page" 2>&1 >/dev/null)
  [ -z "$said" ] || { echo "groff on $page: $said" >&2; exit 1; }
done
echo "installed files are valid"
