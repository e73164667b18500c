#!/usr/bin/env bash
# Formats every C++ file of the project; with --sprawdz only reports the files clang-format would change
# and fails if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
# The C++ files git tracks or would track (new ones not yet added too, so that a file is formatted before
# its first commit); in a tree that is not a git checkout (from git archive or a tarball), every C++ file
# outside the build directories.
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$(pwd -P)" ]]; then
  mapfile -t pliki < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')
else
  mapfile -t pliki < <(find . \( -path './build*' -o -path ./.git -o -path ./out \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' \) -print | sed 's|^\./||' | sort)
fi
if ((${#pliki[@]} == 0)); then
  echo "nie znaleziono plików C++ w $(pwd -P)" >&2
  exit 1
fi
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
