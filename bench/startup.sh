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

if [ -z "${DISPLAY:-}" ]; then
  # A display number of its own, so that other X servers started meanwhile do not collide.
  # Without -noreset the server resets whenever its last client leaves, between any two
  # runs, and a program that connects during a reset fails to start.
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" \
    "$0" "$build_dir" "$runs"
fi
for tool in xwininfo /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "startup.sh needs $tool" >&2; exit 1; }
done
# xvfb-run may start the script before its X server accepts clients; a program started
# then fails at once. Wait for the server, for at most ten seconds.
for _ in $(seq 100); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || { echo "no X server answers on $DISPLAY" >&2; exit 1; }

program="$build_dir/app/kestrova"
bare="$build_dir/bench/bare_window"
for exe in "$program" "$bare"; do
  [ -x "$exe" ] || { echo "build $exe first (scripts/build.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Starts the command after $1, waits until a viewable window titled $1 exists, then ends
# the program. Prints "<milliseconds to the window> <peak resident kilobytes>".
measure_once() {
  local title="$1" start end tree info id="" pid child exe="$2"
  shift
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/output" 2>&1 &
  pid=$!
  # Whole outputs are captured before they are searched: a reader that stops early would
  # break the pipe under pipefail.
  while [ -z "$id" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$exe ended before its window showed:" >&2
      cat "$work/output" >&2
      exit 1
    fi
    tree=$(xwininfo -root -tree 2>/dev/null || true)
    id=$(awk -v t="\"$title\":" 'index($0, t) { print $1; exit }' <<<"$tree")
  done
  while :; do
    info=$(xwininfo -id "$id" 2>/dev/null || true)
    [[ "$info" == *IsViewable* ]] && break
  done
  end=$(date +%s%N)
  child=$(pgrep -P "$pid" || true)
  [ -n "$child" ] && kill "$child"
  wait "$pid" 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) $(tail -n 1 "$work/rss")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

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
