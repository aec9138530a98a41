#!/usr/bin/env bash
# Installs the build into a temporary prefix, registers its file type and desktop entry
# as the packaging triggers do, and asks the freedesktop.org tools: a ".ks41" file is
# kestrova's own type, a kind of plain text, which kestrova opens by default; kestrova
# never becomes the default program for text/plain.
#   check-file-type.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

# A user of their own, who has chosen no default program.
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share
export XDG_CONFIG_DIRS=$root/etc/xdg GIO_USE_VFS=local
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
system_dirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}

text_default_before=$(XDG_DATA_DIRS=$system_dirs xdg-mime query default text/plain)
gio_text_before=$(XDG_DATA_DIRS=$system_dirs gio mime text/plain | sed -n 1p)

# GIO offers only programs it finds on the PATH.
export XDG_DATA_DIRS=$prefix/share:$system_dirs PATH=$prefix/bin:$PATH
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"

fail() { echo "$*" >&2; exit 1; }
cp "$(dirname "$0")/../fixtures/sample12.txt" "$root/pass.ks41"
echo "my notes" >"$root/notes.txt"
type_of() { gio info --attributes=standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
[ "$(type_of "$root/pass.ks41")" = text/x-ks41-telemetry ] || fail "pass.ks41 is $(type_of "$root/pass.ks41")"
[ "$(type_of "$root/notes.txt")" = text/plain ] || fail "notes.txt is $(type_of "$root/notes.txt")"
grep -qx 'text/x-ks41-telemetry text/plain' "$prefix/share/mime/subclasses" ||
  fail "text/x-ks41-telemetry is no sub-class of text/plain"

[ "$(xdg-mime query default text/x-ks41-telemetry)" = "$id.desktop" ] ||
  fail "xdg-mime opens text/x-ks41-telemetry with: $(xdg-mime query default text/x-ks41-telemetry)"
gio mime text/x-ks41-telemetry | sed -n 1p | grep -qF "$id.desktop" ||
  fail "gio opens text/x-ks41-telemetry with: $(gio mime text/x-ks41-telemetry | sed -n 1p)"

[ "$(xdg-mime query default text/plain)" = "$text_default_before" ] ||
  fail "xdg-mime's default for text/plain became: $(xdg-mime query default text/plain)"
[ "$(gio mime text/plain | sed -n 1p)" = "$gio_text_before" ] ||
  fail "gio's default for text/plain became: $(gio mime text/plain | sed -n 1p)"
if gio mime text/plain | grep -qF "$id.desktop"; then fail "kestrova claims text/plain"; fi
# The programs for plain text (a text editor) are offered for kestrova's type too.
registered() { gio mime "$1" | sed -n '/^Registered applications:/,/^[^\t]/s/^\t//p' | sort; }
missing=$(comm -23 <(registered text/plain) <(registered text/x-ks41-telemetry))
[ -z "$missing" ] || fail "not offered for text/x-ks41-telemetry: $missing"
echo "a .ks41 file opens in kestrova; text/plain keeps its default ($text_default_before)"
