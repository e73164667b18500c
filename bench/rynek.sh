#!/usr/bin/env bash
# The command line on one real-size market, in one run, as ratios to `zmowy-cli simulate 100 10 5
# 3000000` timed in the same run: a generated market of 1 665 firms with 13 515 bids in 1 080 tenders at
# --trials 2000 and at the defaults (both null models; --null independent), and a 40 x 300 table at
# --trials 10000; then, when R's vegan is installed (Debian's r-cran-vegan), vegan's 10 000 tables of
# the 40 x 300 table with every firm's number of bids kept and its tenders drawn uniformly (null model
# "r0", the independent-bidder tables). The files are written to a temporary folder only.
#   bench/rynek.sh [BUILD_DIR [BENCH_BUILD_DIR]]   (defaults: build, build-bench)
# ZMOWY_BEZ_DOMYSLNYCH=1 skips the runs at the defaults (seconds with the sequential rule; a p near 0.05
# takes its 10^5 trials and samples, minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build}/bin/zmowy-cli"
gen="${2:-build-bench}/bin/generuj_rynek"
[[ -x $cli ]] || { echo "brak $cli (najpierw cmake --build --preset release)" >&2; exit 1; }
[[ -x $gen ]] || { echo "brak $gen (najpierw cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$gen" "$tmp/rynek.csv"
"$gen" "$tmp/t40.csv" 40 300 2400

# Wall-clock seconds of one command, its output discarded.
czas() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

podstawa=$(czas "$cli" simulate 100 10 5 3000000)
printf '%-58s %8.2f s\n' "simulate 100 10 5 3000000 (baseline)" "$podstawa"
wiersz() {
  local opis=$1; shift
  local t
  t=$(czas "$@")
  printf '%-58s %8.2f s  %6.2f x\n' "$opis" "$t" "$(awk -v a="$t" -v b="$podstawa" 'BEGIN { print a / b }')"
}
wiersz "1665 x 1080 --trials 2000" "$cli" analyze "$tmp/rynek.csv" --trials 2000 --seed 1
wiersz "1665 x 1080 --trials 2000 --null independent" "$cli" analyze "$tmp/rynek.csv" --trials 2000 --seed 1 --null independent
wiersz "1665 x 1080 --trials 2000 --null fixed" "$cli" analyze "$tmp/rynek.csv" --trials 2000 --seed 1 --null fixed
wiersz "40 x 300 --trials 10000" "$cli" analyze "$tmp/t40.csv" --trials 10000 --seed 1
if [[ -z ${ZMOWY_BEZ_DOMYSLNYCH:-} ]]; then
  wiersz "1665 x 1080 at the defaults --null independent" "$cli" analyze "$tmp/rynek.csv" --seed 1 --null independent
  wiersz "1665 x 1080 at the defaults (both)" "$cli" analyze "$tmp/rynek.csv" --seed 1
fi
if command -v Rscript >/dev/null && Rscript -e 'library(vegan)' >/dev/null 2>&1; then
  cat >"$tmp/vegan.R" <<'R'
d <- read.csv(commandArgs(TRUE)[1])
m <- unclass(table(d[[1]], d[[2]]))
m[m > 0] <- 1
suppressPackageStartupMessages(library(vegan))
set.seed(1)
s <- simulate(nullmodel(m, "r0"), nsim = 10000)
stopifnot(dim(s)[3] == 10000, all(rowSums(s[, , 1]) == rowSums(m)))
R
  wiersz "vegan: 10000 r0 tables of the 40 x 300 table" Rscript "$tmp/vegan.R" "$tmp/t40.csv"
else
  echo "R's vegan is not installed (Debian: r-cran-vegan): no comparison with it"
fi
