#!/usr/bin/env bash
# The History window at scale: the time from starting the desktop program with --history
# until the History window is shown, and its peak memory (maximum resident set) by then,
# over an archive of ten years of passes (36 500 passes of 20 groups, ten a day, made by
# build/bench/archive_bench) against an empty archive. Prints both medians and the ratios.
#
#   bench/history_window.sh [build-dir] [runs] [channels]   (defaults: build, 7, 4)
#
# The window opens with the channels of last time; the runs start with the first `channels`
# of battery voltage, battery current, solar current and the next analogue channel chosen.
#
# Then, when build/bench/history_pan_bench is built (KESTROVA_BENCHMARKS), the CPU time of
# one pan or zoom step of the window over the same ten years, and its peak memory.
#
# Runs under its own xvfb-run display when DISPLAY is not set. Needs xvfb-run, xwininfo
# (x11-utils) and GNU time. Making the archive takes about half a minute and 380 MB in a
# temporary folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
runs="${2:-7}"
channels="${3:-4}"

source bench/window_timing.sh
run_on_own_display "$build_dir" "$runs"

program="$build_dir/app/kestrova"
maker="$build_dir/bench/archive_bench"
for exe in "$program" "$maker"; do
  [ -x "$exe" ] || { echo "build $exe first (scripts/build.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Whatever the program keeps beside its archive, and its settings, stay in the temporary
# folder.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/config/kestrova"
chosen="$(echo 4 3 2 5 | cut -d' ' -f1-"$channels" | sed 's/ /, /g')"
printf '[History]\nchannels=%s\nagainst=-1\nrange=0\n' "$chosen" >"$work/config/kestrova/kestrova.ini"

echo "making the archives:"
"$maker" --years 10 --per-day 10 --archive "$work/ten-years.sqlite" | sed 's/^/  /'
"$maker" --years 0 --archive "$work/empty.sqlite" >/dev/null

title="kestrova History"
history_of() { measure_once "$title" "$program" --archive "$work/$1.sqlite" --history; }
# One start each first, so every run finds the libraries and the archive in the page cache.
history_of empty >/dev/null
history_of ten-years >/dev/null
: >"$work/empty"
: >"$work/full"
for _ in $(seq "$runs"); do
  history_of empty >>"$work/empty"
  history_of ten-years >>"$work/full"
done

column_median() { cut -d' ' -f"$2" "$work/$1" | median; }
report() {
  printf '%-24s %6s ms to the History window  %8s KiB peak\n' "$1" \
    "$(column_median "$2" 1)" "$(column_median "$2" 2)"
}
echo "runs: $runs each, medians, $channels channel(s) shown"
report "empty archive" empty
report "ten years (36 500 passes)" full
awk -v a="$(column_median full 1)" -v b="$(column_median empty 1)" \
    -v c="$(column_median full 2)" -v d="$(column_median empty 2)" \
    'BEGIN { printf "ten years / empty: time %.2f  memory %.2f\n", a / b, c / d }'

pan_bench="$build_dir/bench/history_pan_bench"
if [ -x "$pan_bench" ]; then
  echo "pan and zoom steps over ten years:"
  "$pan_bench" "$work/ten-years.sqlite" 2>&1 | grep -E '^(BM_|peak)' | sed 's/^/  /'
else
  echo "build $pan_bench for the pan and zoom steps (KESTROVA_BENCHMARKS=ON)"
fi
