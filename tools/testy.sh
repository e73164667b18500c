#!/usr/bin/env bash
# Installs what is missing, builds everything twice (release with warnings as errors, then with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both builds, with the libFuzzer
# targets run for a short fixed number of runs between them (tools/fuzzuj.sh); then the Windows cross
# build and its tests under Wine, beside the release build's zmowy-cli (tools/testy_windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/instaluj.sh
bash tools/formatuj.sh --sprawdz

# The build presets leave the jobs to Ninja (every core); ctest's presets name none, so it takes them from
# here: every core unless the caller chose.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

cmake --preset release -DZMOWY_WERROR=ON
cmake --build --preset release
ctest --preset release

# The libFuzzer targets (clang), each for a short fixed number of runs.
bash tools/fuzzuj.sh

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

bash tools/testy_windows.sh build/bin/zmowy-cli
