#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/instaluj.sh
cmake --preset release
cmake --build --preset release
if [[ -x build/bin/zmowy ]]; then
  exec build/bin/zmowy
else
  exec build/bin/zmowy-cli exact 9 3 3
fi
