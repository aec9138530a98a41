#!/usr/bin/env bash
# Reads every manual page the build made as man shows it on a terminal of 80 columns:
# no line may be wider, and no word may be split over two lines (an identifier hyphenated
# at a line's end cannot be copied or searched for).
#   check-man-pages.sh BUILD_DIR
set -uo pipefail
pages=("$1"/desktop/man/*.[0-9].gz)
[ -e "${pages[0]}" ] || { echo "no manual pages in $1/desktop/man" >&2; exit 1; }

failures=0
for page in "${pages[@]}"; do
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANROFFSEQ='' man -E UTF-8 -l -Tutf8 "$page" 2>&1 |
         sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
  name=$(basename "$page" .gz)
  while IFS= read -r line; do
    echo "$name: ${#line} columns: $line" >&2
    failures=$((failures + 1))
  done < <(awk 'length > 80' <<<"$text")
  # A line that ends in a hyphen right after a letter, with a letter or digit starting the
  # next line, is a word split in two.
  while IFS= read -r split; do
    echo "$name: a word split over two lines: $split" >&2
    failures=$((failures + 1))
  done < <(awk '{ if (previous ~ /[[:alpha:]](-|‐)$/ && $0 ~ /^ *[[:alnum:]]/) print previous " / " $0
                  previous = $0 }' <<<"$text")
done
[ "$failures" -eq 0 ] || exit 1
echo "${#pages[@]} manual pages fit 80 columns and split no word"
