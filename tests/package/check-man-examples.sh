#!/usr/bin/env bash
# Runs every line of the EXAMPLES of the manual pages the build made, as a user would type
# it, in a folder of its own with a HOME and an archive of their own and the programs of
# the build first on the PATH: each must succeed. The pass files the examples name are
# the sample data; "ssh HOST" runs its command here. kestrova(1)'s examples start the
# desktop program, which must still be running after three seconds. The data file of
# kestrova-data(5)'s example must decode.
#   check-man-examples.sh BUILD_DIR SAMPLE_FILE
set -uo pipefail
build=$(realpath "$1")
sample=$(realpath "$2")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/home" "$folder/passes"
cp "$sample" "$folder/pass.txt"
cp "$sample" "$folder/passes/first.txt"
head -n 6 "$sample" >"$folder/passes/second.txt"
export HOME="$folder/home" KESTROVA_ARCHIVE="$folder/archive.sqlite"
export PATH="$build/cli:$build/app:$PATH" QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME

# The lines of a page's EXAMPLES section as man shows them, without their indent.
examples() {
  LC_ALL=C.UTF-8 MANWIDTH=200 MANROFFSEQ='' man -E UTF-8 -l -Tutf8 "$1" 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' |
    awk '/^[A-Z]/ { inside = ($0 == "EXAMPLES"); next } inside && NF { sub(/^ +/, ""); print }'
}

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}
cd "$folder" || exit 1
count=0
while IFS= read -r line; do
  count=$((count + 1))
  said=$(bash -c 'ssh() { shift; "$@"; }; '"$line" 2>&1 >/dev/null) ||
    fail "kestrova-cli(1): \"$line\" failed: $said"
done < <(examples "$build/desktop/man/kestrova-cli.1.gz")
[ "$count" -gt 0 ] || fail "kestrova-cli(1) shows no examples"

count=0
while IFS= read -r line; do
  count=$((count + 1))
  timeout 3 bash -c "$line" >/dev/null 2>&1
  status=$?
  [ "$status" -eq 124 ] || fail "kestrova(1): \"$line\" ended with $status instead of running"
done < <(examples "$build/desktop/man/kestrova.1.gz")
[ "$count" -gt 0 ] || fail "kestrova(1) shows no examples"

examples "$build/desktop/man/kestrova-data.5.gz" | grep -E '^([0-9A-F]{2} ){9}[0-9A-F]{2}$' >data.txt
groups=$(kestrova-cli csv data.txt | tail -n +2 | wc -l)
[ "$groups" -eq 2 ] || fail "kestrova-data(5): the example decodes to $groups groups, not 2"

[ "$failures" -eq 0 ] || exit 1
echo "every example of the manual pages runs"
