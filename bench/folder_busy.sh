#!/usr/bin/env bash
# How long the desktop program stays busy when the file window opens in a folder of many
# files: the CPU time from the Datafile Selection click until the program has been idle
# for 2 s, and whether the file window has come up by then.
# Runs the program on a virtual screen (xvfb, xdotool).
#   bench/folder_busy.sh [KESTROVA] [FILES]   (default build/app/kestrova, 100000)
set -euo pipefail

# Inside the virtual screen: start PROGRAM in DIR, open the file window, print the figures.
if [ "${1:-}" = --measure ]; then
  set +eo pipefail
  program=$2 folder=$3
  cd "$folder"
  KESTROVA_ARCHIVE="$folder/../archive.sqlite" "$program" 2>/dev/null & pid=$!
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --class "kestrova" 2>/dev/null | head -1) && [ -n "$w" ] && break
    sleep 0.1
  done
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$w")"
  cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  before=$(cpu)
  xdotool mousemove $((X + 118)) $((Y + 67)) click 1   # Datafile Selection
  last=$before still=0
  while [ $still -lt 4 ]; do
    sleep 0.5; now=$(cpu)
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last=$now; fi
  done
  shown=$(xdotool search --onlyvisible --name "Datafile Selection" 2>/dev/null | wc -l)
  kill $pid
  echo "$(ls | wc -l) files: $(( (last - before) * 10 )) ms of CPU, file window shown: $shown"
  exit 0
fi

cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/kestrova}")
count=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/passes"
python3 - "$work/passes" "$count" <<'PY'
import os, sys
for n in range(int(sys.argv[2])):
    open(os.path.join(sys.argv[1], "pass%06d.txt" % n), "w").close()
PY
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --measure "$program" "$work/passes"
