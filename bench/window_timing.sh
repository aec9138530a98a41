# Sourced by the benchmarks that time a program until one of its windows is shown on the X
# display (startup.sh, history_window.sh). Needs xwininfo (x11-utils) and GNU time, and
# $work: a folder of the caller's for the measuring files.

# Re-runs the calling script ($0 with "$@") under an X server of its own when DISPLAY is
# not set. A display number of its own, so that other X servers started meanwhile do not
# collide. Without -noreset the server resets whenever its last client leaves, between any
# two runs, and a program that connects during a reset fails to start.
run_on_own_display() {
  if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "$0 needs xvfb-run (xvfb)" >&2; exit 1; }
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
  fi
  for tool in xwininfo /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$0 needs $tool" >&2; exit 1; }
  done
  # xvfb-run may start the script before its X server accepts clients; a program started
  # then fails at once. Wait for the server, for at most ten seconds.
  for _ in $(seq 100); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
  done
  xwininfo -root >/dev/null 2>&1 || { echo "no X server answers on $DISPLAY" >&2; exit 1; }
}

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
