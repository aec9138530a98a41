#!/usr/bin/env bash
# Start-up benchmark of the desktop program: the time from starting it until its main
# window is shown on the X display, and its peak memory (maximum resident set) by then,
# each compared with a bare Qt Widgets window built the same way (bench/BareWindow.cpp),
# and, to show what drawing any text at all costs, with that window holding one label.
#
#   bench/startup.sh [build-dir] [runs]      (defaults: build, 15)
#
# Runs under its own xvfb-run display when DISPLAY is not set. Needs xvfb-run, xwininfo
# (x11-utils) and GNU time. Prints the medians and the ratios program / bare window.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
runs="${2:-15}"

source bench/window_timing.sh
run_on_own_display "$build_dir" "$runs"

program="$build_dir/app/kestrova"
bare="$build_dir/bench/bare_window"
for exe in "$program" "$bare"; do
  [ -x "$exe" ] || { echo "build $exe first (scripts/build.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bare_title="kestrova bare window"
version=$(sed -n 's/^#define KESTROVA_VERSION "\(.*\)"$/\1/p' "$build_dir/generated/kestrova/Version.h")
main_title="KS-41 PSK Telemetry Analysis Ver$version"
# One start each first, so every run finds the libraries in the page cache.
measure_once "$bare_title" "$bare" >/dev/null
measure_once "$bare_title" "$bare" "File Type :" >/dev/null
measure_once "$main_title" "$program" >/dev/null
: >"$work/bare"
: >"$work/label"
: >"$work/program"
for _ in $(seq "$runs"); do
  measure_once "$bare_title" "$bare" >>"$work/bare"
  measure_once "$bare_title" "$bare" "File Type :" >>"$work/label"
  measure_once "$main_title" "$program" >>"$work/program"
done

column_median() { cut -d' ' -f"$2" "$work/$1" | median; }
report() {
  printf '%-26s %6s ms to window  %8s KiB peak\n' "$1" "$(column_median "$2" 1)" "$(column_median "$2" 2)"
}
ratios() {
  awk -v a="$(column_median program 1)" -v b="$(column_median "$1" 1)" \
      -v c="$(column_median program 2)" -v d="$(column_median "$1" 2)" -v name="$2" \
      'BEGIN { printf "kestrova / %-16s time %.2f  memory %.2f  (target 1.20 or less)\n", name, a / b, c / d }'
}
echo "runs: $runs each, medians"
report "bare window" bare
report "bare window with a label" label
report "kestrova" program
ratios bare "bare window"
ratios label "with a label"
