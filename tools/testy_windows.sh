#!/usr/bin/env bash
# The Windows part of the tests: the MinGW-w64 cross build (preset windows: numbers, model, behaviour,
# zmowy-cli.exe and their GoogleTest suites, no Qt), every test of it under Wine, then zmowy-cli.exe
# beside the Linux build's zmowy-cli: the same bytes in a file (JSON, Polish text, the decimal comma of
# a Polish user locale) and on a console, and the zip a user unpacks and runs.
#   bash tools/testy_windows.sh [path of the Linux zmowy-cli, default build/bin/zmowy-cli]
# Needs what tools/instaluj.sh installs; prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
linux=$(realpath "${1:-build/bin/zmowy-cli}")
[[ -x $linux ]] || { echo "brak programu $linux (najpierw cmake --build --preset release)" >&2; exit 1; }

budowa=build-windows
prefiks=$budowa/wine
export WINEPREFIX
mkdir -p "$prefiks"
WINEPREFIX=$(cd "$prefiks" && pwd)
wine_() { bash tools/wine.sh "$prefiks" "$@"; }
# The server lingers after the last program; it goes when this script ends, however it ends.
trap 'WINEDEBUG=-all wineserver -k >/dev/null 2>&1 || true' EXIT

czas() { # czas NAME command...: runs the command and prints how long it took
  local nazwa=$1 start=$SECONDS
  shift
  "$@"
  echo "== $nazwa: $((SECONDS - start)) s"
}

blad() {
  echo "BŁĄD: $*" >&2
  exit 1
}

czas "Wine, pierwsze uruchomienie (prefiks $prefiks)" wine_ cmd /c exit
czas "konfiguracja (preset windows)" cmake --preset windows
czas "budowa krzyżowa" cmake --build --preset windows
# A test that fails is run once more: under a loaded machine Wine now and then fails to start a program
# at all (no output, a test "failed" in a tenth of a second); a test that really fails, fails twice.
czas "testy pod Wine" ctest --preset windows --repeat until-pass:2

exe=$budowa/bin/zmowy-cli.exe
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; WINEDEBUG=-all wineserver -k >/dev/null 2>&1 || true' EXIT

# porownaj LOCALE arguments...: stdout and the exit code of both builds, byte for byte.
porownaj() {
  local locale=$1 kl=0 kw=0
  shift
  LC_ALL=$locale "$linux" "$@" >"$tmp/linux.txt" 2>/dev/null || kl=$?
  LC_ALL=$locale wine_ "$exe" "$@" >"$tmp/windows.txt" 2>/dev/null || kw=$?
  if [[ $kl != "$kw" ]] || ! cmp -s "$tmp/linux.txt" "$tmp/windows.txt"; then
    diff <(od -c "$tmp/linux.txt") <(od -c "$tmp/windows.txt") | head -20 >&2 || true
    blad "zmowy-cli $* (LC_ALL=$locale): Windows (kod $kw) i Linux (kod $kl) się różnią"
  fi
  echo "tak samo: LC_ALL=$locale zmowy-cli $*"
}

sprawdz_wyniki() {
  porownaj C.UTF-8 exact --json 9 3 3
  porownaj C.UTF-8 simulate --json 9 3 3 1000 --seed 42
  # Under Wine LC_ALL chooses the Windows user locale, pl-PL here, whose separator is a comma.
  porownaj pl_PL.UTF-8 exact 4 2 2
  grep -q "wynosi: 0,16666666666666$" "$tmp/windows.txt" || blad "brak przecinka dziesiętnego w polskim locale"
  porownaj pl_PL.UTF-8 simulate 9 3 3 1000 --seed 42
  porownaj pl_PL.UTF-8 test 20 5 3 --collisions 3 --competitive 3
  porownaj pl_PL.UTF-8 --help
  porownaj C.UTF-8 exact 100 100 2

  # A console: the program under a terminal, which Wine's console turns back into UTF-8 for it; without
  # the terminal's control sequences and carriage returns, the text must be the Linux build's.
  LC_ALL=pl_PL.UTF-8 "$linux" exact 4 2 2 >"$tmp/linux.txt"
  LC_ALL=pl_PL.UTF-8 script -qec "bash tools/wine.sh '$prefiks' '$exe' exact 4 2 2" /dev/null </dev/null |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b[()][A-Za-z0-9]//g; s/\r//g' >"$tmp/konsola.txt"
  if ! cmp -s "$tmp/linux.txt" "$tmp/konsola.txt"; then
    diff <(od -c "$tmp/linux.txt") <(od -c "$tmp/konsola.txt") | head -20 >&2 || true
    blad "konsola pokazuje inne znaki niż wersja dla Linuksa"
  fi
  echo "tak samo na konsoli: LC_ALL=pl_PL.UTF-8 zmowy-cli exact 4 2 2"
}
czas "zmowy-cli.exe obok wersji dla Linuksa" sprawdz_wyniki

# The zip: zmowy-cli.exe alone, linked statically, beside a Polish README.txt (CRLF, for Notepad).
spakuj() {
  local dll
  dll=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for d in $dll; do
    case $d in
      kernel32.dll | msvcrt.dll) ;;
      *) blad "zmowy-cli.exe potrzebuje $d, którego Windows nie ma" ;;
    esac
  done
  echo "biblioteki DLL: $(echo $dll) (obie są częścią Windows)"
  local wersja nazwa
  wersja=$(wine_ "$exe" --version | tr -d '\r' | sed 's/^zmowy-cli //')
  nazwa=zmowy-cli-$wersja-windows-x86_64
  rm -rf "$tmp/$nazwa" "$budowa/$nazwa.zip"
  mkdir "$tmp/$nazwa"
  cp "$exe" "$tmp/$nazwa/"
  sed 's/$/\r/' docs/windows/README.txt >"$tmp/$nazwa/README.txt"
  (cd "$tmp" && zip -q -X -r "$nazwa.zip" "$nazwa")
  mv "$tmp/$nazwa.zip" "$budowa/"
  # As a user would: unpacked elsewhere, run from there.
  mkdir "$tmp/rozpakowane"
  python3 -m zipfile -e "$budowa/$nazwa.zip" "$tmp/rozpakowane"
  [[ $(cd "$tmp/rozpakowane" && find . -type f | sort | tr '\n' ' ') == "./$nazwa/README.txt ./$nazwa/zmowy-cli.exe " ]] ||
    blad "archiwum ma inną zawartość"
  cp -r "$tmp/rozpakowane/$nazwa" "$tmp/uruchom"
  LC_ALL=C.UTF-8 "$linux" exact --json 9 3 3 >"$tmp/linux.txt"
  LC_ALL=C.UTF-8 wine_ "$tmp/uruchom/zmowy-cli.exe" exact --json 9 3 3 >"$tmp/windows.txt"
  cmp -s "$tmp/linux.txt" "$tmp/windows.txt" || blad "rozpakowany zmowy-cli.exe działa inaczej"
  echo "archiwum: $budowa/$nazwa.zip ($(stat -c %s "$budowa/$nazwa.zip") B), rozpakowany program działa"
}
czas "archiwum zip" spakuj
