#!/usr/bin/env bash
# Formats every C++ file of the project; with --sprawdz only reports the files clang-format would change
# and fails if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t pliki < <(git ls-files '*.cpp' '*.hpp')
if [[ "${1:-}" == "--sprawdz" ]]; then
  zle=0
  for p in "${pliki[@]}"; do
    if ! clang-format "$p" | cmp -s - "$p"; then
      echo "clang-format zmieniłby: $p" >&2
      zle=1
    fi
  done
  exit $zle
fi
clang-format -i "${pliki[@]}"
