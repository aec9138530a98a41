#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says, changing
# nothing. Names each file that is not and exits 1 when there is one; exits 0 otherwise.
#   scripts/check-format.sh
# To lay a file out: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-format

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run -Werror --style=file "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -ne 0 ]; then
  printf 'not laid out as .clang-format says: %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "all ${#files[@]} C++ files are laid out as .clang-format says"
