#!/usr/bin/env bash
# Installs a built kestrova package on this machine as a user would, checks what the
# user then meets, and purges it again: nothing of it may stay behind. Changes the
# machine's installed packages, so it runs only when asked (root or sudo).
#   scripts/check-install.sh [DEB]      (default: build-deb/kestrova_*.deb)
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls build-deb/kestrova_*.deb)}")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export GIO_USE_VFS=local
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
unset XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_CURRENT_DESKTOP DESKTOP_SESSION
[ ! -e /usr/bin/kestrova ] || fail "kestrova is installed already; purge it first"
text_default=$(xdg-mime query default text/plain)

step "apt-get install $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install"; }
files=$(dpkg -L kestrova)

step "xdg-mime query default text/plain: \"$(xdg-mime query default text/plain)\" (was \"$text_default\")"
[ "$(xdg-mime query default text/plain)" = "$text_default" ] || fail "the default for text/plain changed"
cp tests/fixtures/sample12.txt "$work/pass.ks41"
step "a .ks41 file: $(gio info -a standard::content-type "$work/pass.ks41" | grep content-type)"
step "opened by: $(xdg-mime query default text/x-ks41-telemetry) (xdg-mime); $(gio mime text/x-ks41-telemetry | sed -n 1p) (gio)"
[ "$(xdg-mime query default text/x-ks41-telemetry)" = org.kestrova.kestrova.desktop ] ||
  fail "a .ks41 file does not open in kestrova"

for page in "1 kestrova-cli" "5 kestrova-data"; do
  # shellcheck disable=SC2086
  sections=$(MANWIDTH=80 man -P cat $page 2>/dev/null | grep -E '^[A-Z][A-Z ]+$' | paste -sd,)
  step "man $page: $sections"
done
for section in "EXIT STATUS" FILES ENVIRONMENT EXAMPLES; do
  MANWIDTH=80 man -P cat kestrova-cli | grep -qx "$section" || fail "man kestrova-cli lacks $section"
done

step "kestrova-cli archive add, then history SunAmp - and bars FILE solar_current_mA"
export KESTROVA_ARCHIVE=$work/archive.sqlite
kestrova-cli archive add "$work/pass.ks41"
kestrova-cli history SunAmp - | sed -n 1,3p
kestrova-cli bars "$work/pass.ks41" solar_current_mA
kestrova-cli line "$work/pass.ks41" solar_current_mA "$work/solar.png"
kestrova-cli --version | sed -n 1,2p

step "bash: kestrova-cli history sol<Tab>"
completed=$(bash -c '
  source /usr/share/bash-completion/bash_completion
  COMP_WORDS=(kestrova-cli history sol) COMP_CWORD=2 COMP_LINE="kestrova-cli history sol" COMP_POINT=24
  _completion_loader kestrova-cli
  $(complete -p kestrova-cli | sed "s/.*-F \([^ ]*\).*/\1/") kestrova-cli sol history
  echo "${COMPREPLY[*]}"')
echo "$completed"
[[ $completed == *solar_current_mA* ]] || fail "no completion"

step "apt-get purge kestrova"
DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq kestrova >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log" >&2; fail "apt-get purge"; }
left=$(while read -r file; do
  if [ -e "$file" ] && [ ! -d "$file" ]; then echo "$file"; fi
done <<<"$files")
[ -z "$left" ] || fail "left behind: $left"
[ ! -e /usr/share/mime/text/x-ks41-telemetry.xml ] || fail "the file type is still known"
! grep -rq kestrova /usr/share/applications/mimeinfo.cache || fail "the desktop database still names kestrova"
dpkg -s kestrova >/dev/null 2>&1 && fail "the package is still known to dpkg"
step "purged: nothing left behind"
