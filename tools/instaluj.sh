#!/usr/bin/env bash
# Installs what the build, the tests and the window need on Debian 12 (run as root). Does nothing when
# everything is already there.
set -euo pipefail

# Every package is named here, also those another one would pull in: apt runs without recommends, and
# a fresh minimal Debian 12 has nothing else.
pakiety=(
  # the compiler, the build and the runtimes of the ASan+UBSan build
  cmake ninja-build g++ pkg-config libasan8 libubsan1
  # what the CMake files find: GTest, benchmark, CLI11, nlohmann_json
  libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  # the analysis: Boost.Math for the Clopper-Pearson interval (headers only)
  libboost-dev
  # the learning on labelled tenders: XGBoost's C library (its runtime libxgboost0 and OpenMP's libgomp1
  # come with it)
  libxgboost-dev libxgboost0 libgomp1
  # Qt Widgets, Test and Charts with moc/uic/rcc; Charts' CMake files need Qt OpenGL and OpenGLWidgets,
  # Gui's need OpenGL and the Vulkan headers
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
  libgl-dev libglx-dev libopengl-dev libvulkan-dev
  # the xcb (window) and offscreen (window test) platform plugins and a font for them
  libqt6gui6 fontconfig fonts-dejavu-core
  # the case report's test reads the PDF's text and where each word lies (pdftotext)
  poppler-utils
  # the cross-check against tools/porownaj.py (without python3 CMake leaves it out silently)
  python3
  # the pl_PL.UTF-8 locale the tests read a decimal comma from
  locales
  # tools/formatuj.sh
  git clang-format
  # the libFuzzer targets (tools/fuzzuj.sh): clang, and its runtimes of libFuzzer and the sanitizers, which
  # clang-14 only recommends
  clang libclang-rt-14-dev
  # the window under a virtual X server and its pictures (tools/zrzut.sh, tools/ikona.sh,
  # tools/swieza_maszyna.sh)
  xvfb xauth xdotool imagemagick fonts-urw-base35
  # the windows read through the accessibility bus (tests/dostepnosc): a D-Bus session bus, the AT-SPI bus
  # and registry, and pyatspi with its GObject bindings
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  # the Windows build (MinGW-w64 with posix threads, GoogleTest's source), its tests under Wine and its zip
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  googletest wine wine64 zip
  # prices, winners and firms: learning (XGBoost), graphs of firms (igraph), spreadsheets (libzip, pugixml),
  # the peers the benchmarks compare with (scikit-learn, NumPy, pandas)
  libxgboost-dev libigraph-dev libzip-dev libpugixml-dev python3-sklearn python3-numpy python3-pandas
  # the windows: Qt's own Polish texts, SVG export, and the accessibility bus the window tests read
  qt6-translations-l10n qt6-svg-dev at-spi2-core python3-pyatspi dbus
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
