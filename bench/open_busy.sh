#!/usr/bin/env bash
# How long the desktop program stays busy after OK in the file window for 1 MiB data files
# of different shapes: the CPU time from OK until the program has been idle for 2 s.
# Runs the program on a virtual screen (xvfb, xdotool).
#   bench/open_busy.sh [KESTROVA]   (default build/app/kestrova)
set -euo pipefail

# Inside the virtual screen: open DIR/data.txt in PROGRAM and print the busy time.
if [ "${1:-}" = --measure ]; then
  set +eo pipefail
  program=$2 shape=$3
  cd "$shape"
  "$program" 2>/dev/null & pid=$!
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --class "kestrova" 2>/dev/null | head -1) && [ -n "$w" ] && break
    sleep 0.1
  done
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 118)) $((Y + 67)) click 1   # Datafile Selection
  sleep 1
  cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  before=$(cpu)
  xdotool key d Return                                  # pick data.txt, OK
  last=$before still=0
  while [ $still -lt 4 ]; do
    sleep 0.5; now=$(cpu)
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; last=$now; fi
  done
  kill $pid
  echo "$(basename "$shape"): $(( (last - before) * 10 )) ms of CPU"
  exit 0
fi

cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/kestrova}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Twenty good groups, then what makes the file 1 MiB: lines after the 120th are shown but
# not decoded. The first shape puts the megabyte on the first line instead.
python3 - "$work" <<'PY'
import os, sys
rows = open("tests/fixtures/sample12.txt").read().splitlines() * 10
def write(name, lines, sep="\r\n"):
    os.makedirs(os.path.join(sys.argv[1], name))
    text = sep.join(lines) + sep
    open(os.path.join(sys.argv[1], name, "data.txt"), "w").write(text[:1024 * 1024 - 1])
write("one-long-line", [rows[0] + " " + "0" * 1040000] + rows[1:])
write("many-long-lines", rows + [r + " " + "0" * 8000 for r in rows])
write("100000-short-lines", rows + ["00 00 00 0"] * 100000)
write("a-million-empty-lines", rows + [""] * 1100000)
PY

for shape in "$work"/*/; do
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --measure "$program" "${shape%/}"
done
