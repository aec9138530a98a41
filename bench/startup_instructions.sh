#!/usr/bin/env bash
# The desktop program's start in instructions (valgrind's callgrind), against the bare
# window with a label (bench/BareWindow.cpp): a count that a busy machine does not blur,
# unlike the times of bench/startup.sh.
#
#   bench/startup_instructions.sh [build-dir]      (default: build)
#
# Counts two spans of each program: from its start until its window is mapped on the X
# display (Qt maps the window, and waits for the X server to take it, at the end of
# QXcbWindow::show), and from there until the program idles with its window drawn. Runs
# under its own xvfb-run display when DISPLAY is not set. Needs valgrind and xwininfo.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

source bench/window_timing.sh
run_on_own_display "$build_dir"
command -v valgrind >/dev/null || { echo "$0 needs valgrind" >&2; exit 1; }

program="$build_dir/app/kestrova"
bare="$build_dir/bench/bare_window"
for exe in "$program" "$bare"; do
  [ -x "$exe" ] || { echo "build $exe first (scripts/build.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# CPU ticks the process has used so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Runs the command after $2 under callgrind until a window titled $2 is viewable and the
# program has used no CPU for a second, then ends it. Prints "<instructions to the mapped
# window> <instructions after it>".
count_once() {
  local name="$1" title="$2" pid id="" before=-1 now
  shift 2
  valgrind --tool=callgrind --dump-after='QXcbWindow::show()' \
    --callgrind-out-file="$work/$name.out" "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  while [ -z "$id" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$1 ended before its window showed:" >&2
      cat "$work/$name.log" >&2
      exit 1
    fi
    sleep 0.2
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
  done
  until xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; do sleep 0.2; done
  while now=$(ticks "$pid") && [ "$now" != "$before" ]; do
    before="$now"
    sleep 1
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # The dump at the mapped window is the first numbered file; the rest is in the last.
  echo "$(sed -n 's/^totals: //p' "$work/$name.out.1") $(sed -n 's/^totals: //p' "$work/$name.out")"
}

version=$(sed -n 's/^#define KESTROVA_VERSION "\(.*\)"$/\1/p' "$build_dir/generated/kestrova/Version.h")
label=$(count_once label "kestrova bare window" "$bare" "File Type :")
program_counts=$(count_once program "KS-41 PSK Telemetry Analysis Ver$version" "$program")
read -r label_shown label_after <<<"$label"
read -r program_shown program_after <<<"$program_counts"

awk -v ls="$label_shown" -v la="$label_after" -v ps="$program_shown" -v pa="$program_after" '
  function m(n) { return sprintf("%6.1f M", n / 1e6) }
  BEGIN {
    printf "%-26s %s to the mapped window, %s more to idle\n", "bare window with a label", m(ls), m(la)
    printf "%-26s %s to the mapped window, %s more to idle\n", "kestrova", m(ps), m(pa)
    printf "kestrova / with a label    to the mapped window %.3f  to idle %.3f  (target 1.20 or less)\n",
      ps / ls, (ps + pa) / (ls + la)
  }'
