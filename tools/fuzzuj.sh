#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang with ASan and UBSan) and runs each for a fixed
# number of runs from its seed corpus with its dictionary; any finding (a crash, a sanitizer report, a
# disagreement with a target's reference) fails the script. The corpora in fuzz/ are only read: what a run
# finds new goes to a temporary directory, removed at the end.
#
#   bash tools/fuzzuj.sh                 # the short run tools/testy.sh makes
#   ZMOWY_FUZZ_MNOZNIK=100 bash tools/fuzzuj.sh   # every target a hundred times longer
set -euo pipefail
cd "$(dirname "$0")/.."

mnoznik=${ZMOWY_FUZZ_MNOZNIK:-1}
# target, its corpus and dictionary, and its runs: each well under a minute on two shared cores.
cele=(
  "fuzz_wczytywanie korpus_wczytywanie wczytywanie.dict 40000"
  "fuzz_liczby_calkowite korpus_liczby_calkowite liczby_calkowite.dict 200000"
  "fuzz_teksty_liczb korpus_teksty_liczb teksty_liczb.dict 20000"
)

cmake --preset fuzz
nazwy=()
for c in "${cele[@]}"; do nazwy+=("${c%% *}"); done
cmake --build --preset fuzz --target "${nazwy[@]}"

praca=$(mktemp -d)
trap 'rm -rf "$praca"' EXIT
for c in "${cele[@]}"; do
  read -r cel korpus slownik przebiegi <<<"$c"
  przebiegi=$((przebiegi * mnoznik))
  mkdir -p "$praca/$cel"
  cp fuzz/"$korpus"/* "$praca/$cel/"
  # -seed fixes the mutations, so a finding in CI shows again on the next run; a crashing input is
  # written where the run was started from (the temporary directory).
  if ! (cd "$praca" && "$OLDPWD/build-fuzz/bin/$cel" -seed=1 -runs="$przebiegi" -timeout=20 \
        -dict="$OLDPWD/fuzz/$slownik" -artifact_prefix="$praca/" "$praca/$cel" >"$praca/$cel.log" 2>&1); then
    tail -n 40 "$praca/$cel.log" >&2
    for p in "$praca"/crash-* "$praca"/leak-* "$praca"/timeout-* "$praca"/oom-*; do
      if [[ -f $p ]]; then
        mkdir -p build-fuzz/znaleziska
        cp "$p" build-fuzz/znaleziska/
        echo "fuzzuj: dane wejściowe znaleziska: build-fuzz/znaleziska/$(basename "$p")" >&2
      fi
    done
    echo "fuzzuj: $cel: znalezisko (błąd, raport sanitizera albo niezgodność ze wzorcem)" >&2
    exit 1
  fi
  wykonane=$(grep -Eo 'Done [0-9]+ runs' "$praca/$cel.log" | grep -Eo '[0-9]+' || true)
  [[ -n $wykonane ]] || { tail -n 20 "$praca/$cel.log" >&2; echo "fuzzuj: $cel: brak podsumowania libFuzzera" >&2; exit 1; }
  echo "fuzzuj: $cel: $wykonane przebiegów, bez znalezisk"
done
