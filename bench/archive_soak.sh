#!/usr/bin/env bash
# The archive under four writers at once: the desktop program's archiving code keeping a
# newly decoded file every second, two `kestrova-cli archive add` loops, each adding a
# batch of new files together with its previous batch again, and a loop that keeps one
# file name for pass after pass, the file growing, getting a typing slip and having it
# put right before the name is reused, for SECONDS (ten minutes by default) on one
# archive. Then one revision is restored. At the end every pass must be current in the
# archive exactly once (the reused name's once per pass, its earlier states as revisions)
# and `PRAGMA integrity_check` must say ok. Prints its figures; exit status 1 when a check
# fails.
#   bench/archive_soak.sh [SECONDS] [BUILD]   (default 600, build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=$(realpath "${2:-build}")
cli="$build/cli/kestrova-cli"
desktop="$build/bench/archive_soak_desktop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive="$work/archive.sqlite"
export KESTROVA_ARCHIVE="$archive"

# Writes data files of passes: "files FIRST COUNT DIR" writes COUNT passes of two groups
# into DIR, numbered from FIRST; "one N GROUPS SLIP PATH" writes the first GROUPS groups of
# pass N to PATH, with a typing slip (a byte of its second group one higher) when SLIP is 1.
# The pass number is in bytes the decoder turns into values (battery voltage,
# temperatures) and the group number in another, so no two groups of any two passes
# decode alike.
passes() {
  python3 - "$@" <<'PY'
import os, sys
group = [[0x9C, 0x03, 0x63, 0x08, 0x01, 0x5B, 0x00, 0x01, 0x00, 0x00],
         [0x00, 0x00, 0x30, 0xF7, 0x78, 0x7E, 0x60, 0x93, 0x90, 0xB0],
         [0xAB, 0x52, 0xA8, 0x01, 0xDA, 0x88, 0x8B, 0x8B, 0x8D, 0x8D],
         [0x9D, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00],
         [0x74, 0xC5, 0xEC, 0x4E, 0x02, 0x00, 0x00, 0x89, 0x8A, 0x00],
         [0x00, 0x00, 0x00, 0x83, 0x89, 0x00, 0x00, 0x00, 0x00, 0x00]]

def write(n, groups, slip, path):
    lines = []
    for g in range(groups):
        rows = [list(r) for r in group]
        rows[1][7], rows[2][5], rows[2][6], rows[2][7] = n & 255, (n >> 8) & 255, (n >> 16) & 255, g
        if slip and g == 1:
            rows[4][2] = (rows[4][2] + 1) & 255
        lines += [" ".join("%02X" % b for b in r) for r in rows]
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")

if sys.argv[1] == "files":
    first, count, folder = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    os.makedirs(folder, exist_ok=True)
    for n in range(first, first + count):
        write(n, 2, 0, os.path.join(folder, "pass%07d.txt" % n))
else:
    write(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
PY
}

# One archive add loop: batches of new files numbered from FIRST, each added with the
# batch before it; an add that gives up (75, the lock held too long) is run again.
cli_loop() {
  local first=$1 name=$2 batch=0 runs=0 retries=0 failures=0 previous=()
  local end=$((SECONDS + seconds))
  while [ $SECONDS -lt $end ]; do
    local folder="$work/$name/$batch"
    passes files $((first + batch * 20)) 20 "$folder"
    local files=("$folder"/*.txt)
    while :; do
      runs=$((runs + 1))
      status=0
      "$cli" archive add "${files[@]}" "${previous[@]}" >/dev/null 2>>"$work/$name.err" || status=$?
      [ $status -eq 0 ] && break
      if [ $status -eq 75 ]; then retries=$((retries + 1)); continue; fi
      failures=$((failures + 1)); break
    done
    previous=("${files[@]}")
    batch=$((batch + 1))
    sleep 0.2
  done
  echo "$name: $((batch * 20)) passes in $runs adds, $retries run again after exit 75, $failures failed" >"$work/$name.figures"
}

# The loop of one reused file name: per pass, its first group, then both (grown), then a
# slip (corrected), then the slip put right (the earlier state back).
reuse_loop() {
  local n=3000000 cycles=0 adds=0 failures=0 end=$((SECONDS + seconds))
  mkdir -p "$work/same"
  while [ $SECONDS -lt $end ]; do
    for state in "1 0" "2 0" "2 1" "2 0"; do
      passes one $n $state "$work/same/pass.txt"
      while :; do
        adds=$((adds + 1))
        status=0
        "$cli" archive add "$work/same/pass.txt" >/dev/null 2>>"$work/same.err" || status=$?
        [ $status -eq 0 ] && break
        [ $status -eq 75 ] && continue
        failures=$((failures + 1)); break
      done
    done
    n=$((n + 1)); cycles=$((cycles + 1))
    sleep 0.2
  done
  echo "same name: $cycles passes in $adds adds, $failures failed" >"$work/same.figures"
  echo $cycles >"$work/same.cycles"
}

passes files 0 "$seconds" "$work/desktop"
start=$(date +%s)
"$desktop" "$archive" "$work/desktop" >"$work/desktop.figures" 2>"$work/desktop.err" & desk=$!
cli_loop 1000000 cli1 & one=$!
cli_loop 2000000 cli2 & two=$!
reuse_loop & three=$!
wait $desk $one $two $three
elapsed=$(( $(date +%s) - start ))

# One revision back: the first state of the reused name's first pass, in place of its
# last state, which becomes a revision in turn.
# awk reads the whole listing: leaving early would end the listing with SIGPIPE.
revision=$("$cli" archive list --all |
  awk -F'\t' '!found && $4 == "pass.txt" && $3 == 1 && $5 ~ /^replaced by/ {print $1; found = 1}')
restored=$("$cli" archive restore "$revision")

cat "$work/desktop.figures" "$work/cli1.figures" "$work/cli2.figures" "$work/same.figures"
echo "$restored"
cycles=$(cat "$work/same.cycles")
made=$(( $(find "$work/desktop" "$work/cli1" "$work/cli2" -name '*.txt' | wc -l) + cycles ))
"$cli" archive list | tail -n +2 >"$work/list.txt"   # without the header line
archived=$(wc -l <"$work/list.txt")
twice=$(cut -f4 "$work/list.txt" | grep -vx pass.txt | sort | uniq -d | wc -l)
alike=$(sqlite3 "$archive" 'SELECT count(*) - count(DISTINCT content_hash) FROM pass WHERE superseded_by IS NULL')
revisions=$(sqlite3 "$archive" 'SELECT count(*) FROM pass WHERE superseded_by IS NOT NULL')
integrity=$(sqlite3 "$archive" 'PRAGMA integrity_check')
echo "soak: $elapsed s; $made passes made, $archived in the archive, $twice file names twice," \
     "$alike passes of one content, $revisions revisions;" \
     "integrity_check: $integrity; archive $(du -k "$archive" | cut -f1) kB"
for err in "$work"/*.err; do
  [ -s "$err" ] && echo "$(basename "$err" .err) said on standard error: $(sort "$err" | uniq -c | sort -rn | head -3)"
done
[ "$made" -eq "$archived" ] && [ "$twice" -eq 0 ] && [ "$alike" -eq 0 ] &&
  [ "$revisions" -eq $((2 * cycles)) ] && [ -n "$revision" ] && [ "$integrity" = ok ]
