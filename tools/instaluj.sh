#!/usr/bin/env bash
# Installs what the build, the tests and the window need on Debian 12 (run as root). Does nothing when
# everything is already there.
set -euo pipefail

pakiety=(
  cmake ninja-build g++ pkg-config git clang-format
  libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libboost-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libgl-dev
  locales xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-urw-base35
  # the Windows build (MinGW-w64 with posix threads, GoogleTest's source), its tests under Wine and its zip
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  googletest wine wine64 zip
)

brakujace=()
for p in "${pakiety[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || brakujace+=("$p")
done
if ((${#brakujace[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${brakujace[@]}"
fi

# A locale with a decimal comma, so the tests see "," for real.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  localedef -i pl_PL -f UTF-8 pl_PL.UTF-8
fi
