#!/usr/bin/env bash
# The README's two commands on a machine that has nothing: makes a minimal Debian 12 root
# (debootstrap --variant=minbase), copies the committed tree into it (git archive HEAD) and there
#   1. runs `bash tools/testy.sh`, which must pass with no test skipped;
#   2. then runs `bash tools/uruchom.sh` there under a virtual X server until the window is up with
#      its caption, and closes the window, which must end the program cleanly.
# Run as root on Debian (CI does, after the ordinary test run):
#
#   bash tools/swieza_maszyna.sh            # the whole check, about 17 minutes on two cores
#   bash tools/swieza_maszyna.sh --zrodla   # only print the mirror and the apt sources it would use
#
# The mirror is the one this machine's apt sources name. The result of debootstrap, the bare base
# system, is kept as a tarball under /var/cache/zmowy-swieza (one per suite, architecture and mirror,
# made again after 7 days); nothing else is kept between runs. Every command inside runs in the chroot
# in its own mount and PID namespace, so nothing it mounts or starts outlives it. Failed package
# downloads are tried again a few times; any other failure ends the run at once with the last lines of
# the log.
#
# Environment (all optional):
#   ZMOWY_SWIEZA_KATALOG  where the root is made, in a new directory (default /var/tmp)
#   ZMOWY_SWIEZA_PAMIEC   the cache of base systems; empty: debootstrap every time
#   ZMOWY_SWIEZA_LOG      the full log (default /var/tmp/zmowy-swieza.log)
#   ZMOWY_SWIEZA_ZOSTAW=1 keep the root after a failure, to look inside
#   ZMOWY_SWIEZA_PAUZA    seconds before trying a failed download again, doubled each time (30)
#   ZMOWY_SWIEZA_APT      the apt configuration directory whose sources are read (default /etc/apt)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd -P)

suite=bookworm
podpis="Program wspierający zwalczenie zmów cenowych"
katalog=${ZMOWY_SWIEZA_KATALOG:-/var/tmp}
pamiec=${ZMOWY_SWIEZA_PAMIEC-/var/cache/zmowy-swieza}
log=${ZMOWY_SWIEZA_LOG:-/var/tmp/zmowy-swieza.log}
etc_apt=${ZMOWY_SWIEZA_APT:-/etc/apt}
proby=4                          # attempts when a download fails
pauza=${ZMOWY_SWIEZA_PAUZA:-30}  # seconds before the next attempt, doubled each time
limit_testow=3600                # seconds for tools/testy.sh
limit_okna=900                   # seconds for tools/uruchom.sh to (re)build and show the window
wiek_pamieci=7                   # days a cached base system is used

blad() {
  echo "swieza_maszyna: $*" >&2
  exit 1
}

# Apt's and debootstrap's words for a download that did not arrive.
wzorzec_pobierania="Failed to fetch|Temporary failure resolving|Could not resolve|Could not connect to"
wzorzec_pobierania+="|Unable to connect to|Connection timed out|Connection failed|Hash Sum mismatch"
wzorzec_pobierania+="|Failed getting release|Couldn't download|Unable to resolve host address"

# ---------------------------------------------------------------------------------------------------
# The host's apt sources: one line "URI<tab>suite<tab>components" for every deb entry of this suite
# (bookworm, bookworm-updates, bookworm-security, ...), from the deb822 *.sources files and the
# one-line sources.list and *.list files.
zrodla_hosta() {
  local pliki822=() pliki1=()
  shopt -s nullglob
  pliki822=("$etc_apt"/sources.list.d/*.sources)
  pliki1=("$etc_apt"/sources.list "$etc_apt"/sources.list.d/*.list)
  shopt -u nullglob
  local istniejace=()
  for p in "${pliki1[@]}"; do
    if [[ -f $p ]]; then istniejace+=("$p"); fi
  done
  {
    if ((${#pliki822[@]})); then
      awk '
        function wpis() {
          if (typy ~ /(^| )deb( |$)/ && tolower(wlaczone) != "no") {
            n = split(uri, u, " "); m = split(suity, s, " ")
            for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i] "\t" s[j] "\t" skladniki
          }
          typy = uri = suity = skladniki = pole = ""; wlaczone = "yes"
        }
        function dopisz(klucz, w) {
          if (klucz == "types") typy = typy " " w
          else if (klucz == "uris") uri = uri " " w
          else if (klucz == "suites") suity = suity " " w
          else if (klucz == "components") skladniki = skladniki " " w
          else if (klucz == "enabled") wlaczone = w
        }
        BEGIN { wlaczone = "yes" }
        FNR == 1 && NR > 1 { wpis() }
        /^#/ { next }
        /^[ \t]*$/ { wpis(); next }
        /^[ \t]/ { w = $0; gsub(/^[ \t]+|[ \t]+$/, "", w); dopisz(pole, w); next }
        {
          i = index($0, ":"); if (i == 0) next
          pole = tolower(substr($0, 1, i - 1)); w = substr($0, i + 1); gsub(/^[ \t]+|[ \t]+$/, "", w)
          dopisz(pole, w)
        }
        END { wpis() }
      ' "${pliki822[@]}" | awk -F'\t' -v OFS='\t' '{ gsub(/^ +| +$/, "", $3); gsub(/  +/, " ", $3); print }'
    fi
    if ((${#istniejace[@]})); then
      awk '
        { sub(/#.*/, "") }
        $1 == "deb" {
          i = 2
          if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
          if (i + 1 > NF) next
          s = ""; for (j = i + 2; j <= NF; j++) s = s (s == "" ? "" : " ") $j
          print $i "\t" $(i + 1) "\t" s
        }
      ' "${istniejace[@]}"
    fi
  } | awk -F'\t' -v suite="$suite" '
    { sub(/\/+$/, "", $1) }
    ($2 == suite || index($2, suite "-") == 1) && $1 != "" { print $1 "\t" $2 "\t" $3 }
  '
}

# The chroot's apt sources, deb822: one stanza per URI with the suites and components the host names.
zrodla_chroota() {
  awk -F'\t' '
    !($1 in suity) { kolejnosc[++n] = $1; suity[$1] = ""; skladniki[$1] = "" }
    {
      if (index(" " suity[$1] " ", " " $2 " ") == 0) suity[$1] = suity[$1] (suity[$1] == "" ? "" : " ") $2
      m = split($3, k, " ")
      for (i = 1; i <= m; i++)
        if (index(" " skladniki[$1] " ", " " k[i] " ") == 0)
          skladniki[$1] = skladniki[$1] (skladniki[$1] == "" ? "" : " ") k[i]
    }
    END {
      for (i = 1; i <= n; i++) {
        u = kolejnosc[i]
        if (i > 1) print ""
        print "Types: deb"; print "URIs: " u; print "Suites: " suity[u]
        print "Components: " (skladniki[u] == "" ? "main" : skladniki[u])
        print "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
      }
    }
  '
}

zrodla=$(zrodla_hosta)
lustro=$(awk -F'\t' -v suite="$suite" '$2 == suite { print $1; exit }' <<<"$zrodla")
[[ -n $lustro ]] || blad "źródła apt w $etc_apt nie podają lustra dla $suite"
[[ $lustro =~ ^(https?|file):// ]] || blad "lustro $lustro: debootstrap potrzebuje adresu http://, https:// lub file://"
sources_chroota=$(zrodla_chroota <<<"$zrodla")

if [[ "${1:-}" == "--zrodla" ]]; then
  echo "lustro dla debootstrap: $lustro"
  echo "źródła apt w świeżej maszynie:"
  echo "$sources_chroota"
  exit 0
fi
[[ $# -eq 0 ]] || blad "nieznany argument: $1 (jedyny: --zrodla)"

# ---------------------------------------------------------------------------------------------------
[[ $(id -u) -eq 0 ]] || blad "trzeba uruchomić jako root (debootstrap, chroot, mount)"
for p in debootstrap unshare chroot git tar findmnt timeout sha256sum; do
  command -v "$p" >/dev/null || blad "brak programu $p (debootstrap: apt-get install debootstrap)"
done
git rev-parse --verify -q HEAD >/dev/null || blad "$repo nie jest repozytorium git z zatwierdzonym HEAD"
architektura=$(dpkg --print-architecture)

mkdir -p "$katalog"
praca=$(mktemp -d "$(realpath "$katalog")/zmowy-swieza.XXXXXX")
case "$praca/" in
  "$repo"/*) rmdir "$praca"; blad "katalog roboczy $praca leży w drzewie projektu; ustaw ZMOWY_SWIEZA_KATALOG" ;;
esac
root=$praca/root
mkdir -p "$(dirname "$log")"
: >"$log"

# Mount points under a directory, as this (the host's) namespace sees them.
zamontowane_pod() {
  findmnt -rn -o TARGET | awk -v p="$1" '$0 == p || index($0, p "/") == 1'
}

# Processes whose root directory lies under a directory (what is left of a chroot).
procesy_pod() {
  local p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    if [[ $r == "$1" || $r == "$1"/* ]]; then echo "${p#/proc/}"; fi
  done
}

# Deletes a directory, but never across a mount point left in it nor under a process still running
# there (the kernel may need a moment to end a namespace's processes).
usun() {
  [[ -e $1 ]] || return 0
  local i
  for ((i = 0; i < 30; i++)); do
    [[ -n $(procesy_pod "$1") ]] || break
    sleep 1
  done
  if [[ -n $(procesy_pod "$1") ]]; then
    echo "swieza_maszyna: w $1 wciąż działają procesy $(procesy_pod "$1" | tr '\n' ' '), nie usuwam" >&2
    return 1
  fi
  if [[ -n $(zamontowane_pod "$1") ]]; then
    echo "swieza_maszyna: pod $1 coś jest zamontowane, nie usuwam:" >&2
    zamontowane_pod "$1" >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}

sprzatanie() {
  local kod=$?
  trap - EXIT INT TERM
  # A step still running (the run was interrupted): its unshare, killed, takes its whole namespace.
  if [[ -n $krok_pid ]]; then
    kill -KILL "$krok_pid" 2>/dev/null || true
    wait "$krok_pid" 2>/dev/null || true
  fi
  if ((kod != 0)) && [[ ${ZMOWY_SWIEZA_ZOSTAW:-} == 1 ]]; then
    echo "swieza_maszyna: zostawiam $praca" >&2
  else
    usun "$praca" || kod=1
  fi
  exit "$kod"
}
krok_pid=""
trap sprzatanie EXIT
trap 'echo "swieza_maszyna: przerwane" >&2; exit 130' INT
trap 'echo "swieza_maszyna: przerwane" >&2; exit 143' TERM

czas() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

# Ends the run: what failed and the last lines of that step's log.
porazka() {
  echo "swieza_maszyna: NIE PRZESZŁO: $1" >&2
  if [[ -n ${2:-} && -s $2 ]]; then
    echo "----- ostatnie linie dziennika -----" >&2
    tail -n 80 "$2" >&2
    echo "------------------------------------" >&2
  fi
  echo "swieza_maszyna: cały dziennik: $log" >&2
  exit 1
}

# pobieranie_zawiodlo DZIENNIK KOD OCZEKIWANY: whether a step failed on a download: it ended with the
# code a failed download gives (OCZEKIWANY; apt-get's is 100, "*" any, "" none), its log has apt's or
# debootstrap's words for it, and the build had not started (cmake --preset prints "Preset CMake
# variables:" first; once that is there, every package was installed).
pobieranie_zawiodlo() {
  [[ $3 == "*" || $2 == "$3" ]] && grep -Eq "$wzorzec_pobierania" "$1" &&
    ! grep -q '^Preset CMake variables:' "$1"
}

# krok OPIS PRZED KOD POLECENIE...: runs POLECENIE with its output in the log, first running PRZED (a
# function) before every attempt. A failed download (ending with KOD, see above) is tried again after
# a pause; any other failure ends the run. POLECENIE runs in the background, so that a signal ends the
# run at once; a function given as POLECENIE ends with exec, so that killing it kills its command.
krok_nr=0
krok() {
  local opis=$1 przed=$2 kod_pobierania=$3
  shift 3
  krok_nr=$((krok_nr + 1))
  local poczatek=$SECONDS proba kod dziennik czekaj=$pauza
  echo "[$krok_nr] $opis"
  for ((proba = 1; ; proba++)); do
    dziennik=$praca/dziennik.$krok_nr.$proba
    echo "===== [$krok_nr] $opis (próba $proba)" >>"$log"
    "$przed"
    "$@" </dev/null >"$dziennik" 2>&1 &
    krok_pid=$!
    tail -n +1 -f --pid="$krok_pid" "$dziennik" >>"$log" 2>/dev/null &
    kod=0
    wait "$krok_pid" || kod=$?
    krok_pid=""
    wait # the copy into the log
    if ((kod == 0)); then
      ostatni_dziennik=$dziennik
      echo "    gotowe w $(czas $((SECONDS - poczatek)))"
      return 0
    fi
    if pobieranie_zawiodlo "$dziennik" "$kod" "$kod_pobierania" && ((proba < proby)); then
      echo "    pobieranie pakietów zawiodło (próba $proba z $proby), ponawiam za $czekaj s"
      grep -E "$wzorzec_pobierania" "$dziennik" | head -n 3 | sed 's/^/      /'
      sleep "$czekaj" &
      wait $!
      czekaj=$((czekaj * 2))
      continue
    fi
    if pobieranie_zawiodlo "$dziennik" "$kod" "$kod_pobierania"; then
      porazka "$opis: pobieranie pakietów zawiodło $proby razy (kod $kod)" "$dziennik"
    fi
    porazka "$opis (kod $kod)" "$dziennik"
  done
}

# Runs a command in the chroot, in a new mount and PID namespace: /proc, /dev and /sys are mounted
# there and go with the namespace; when its first process ends, the kernel ends every other one.
cat >"$praca/w_chroocie.sh" <<'WEWNATRZ'
#!/usr/bin/env bash
set -euo pipefail
root=$1 limit=$2
shift 2
zamontowane=()
odmontuj() {
  local i
  for ((i = ${#zamontowane[@]} - 1; i >= 0; i--)); do
    umount -R "${zamontowane[i]}" 2>/dev/null || umount -R -l "${zamontowane[i]}"
  done
}
trap odmontuj EXIT
mount -t proc proc "$root/proc"
zamontowane+=("$root/proc")
mount --rbind /dev "$root/dev"
zamontowane+=("$root/dev")
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
zamontowane+=("$root/dev/shm")
mount --rbind /sys "$root/sys"
zamontowane+=("$root/sys")
kod=0
timeout --kill-after=30 "$limit" \
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" || kod=$?
((kod != 124)) || echo "przekroczony limit czasu: $limit s"
exit "$kod"
WEWNATRZ

w_chroocie() {
  local limit=$1
  shift
  exec unshare --mount --propagation private --pid --fork --kill-child \
    bash "$praca/w_chroocie.sh" "$root" "$limit" "$@"
}

# ---------------------------------------------------------------------------------------------------
# 1. The base system: from the cache, or debootstrap (in a private mount namespace too, so whatever it
# mounts in the root goes away with it, also when it fails).
klucz=$(printf '%s %s %s minbase\n' "$suite" "$architektura" "$lustro" | sha256sum | cut -c1-16)
tarball=${pamiec:+$pamiec/$suite-$architektura-minbase-$klucz.tar}

debootstrap_od_nowa() {
  usun "$root"
}
rozpakuj_baze() {
  mkdir -p "$root"
  exec tar -C "$root" --numeric-owner --xattrs --xattrs-include='*' -xpf "$tarball"
}
debootstrap_bazy() {
  exec unshare --mount --propagation private --pid --fork --kill-child \
    debootstrap --variant=minbase --arch="$architektura" "$suite" "$root" "$lustro"
}

start=$SECONDS
echo "swieza_maszyna: $(git log -1 --format='%h %s' HEAD)"
echo "swieza_maszyna: $suite $architektura z $lustro, w $praca"
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "swieza_maszyna: uwaga, niezatwierdzone zmiany nie wchodzą do sprawdzenia (tylko HEAD)"
fi

if [[ -n $tarball && -f $tarball ]] && [[ -z $(find "$tarball" -mtime +$((wiek_pamieci - 1))) ]]; then
  krok "system bazowy z pamięci: $tarball (usuń go, by zrobić go od nowa)" debootstrap_od_nowa "" \
    rozpakuj_baze
else
  krok "system bazowy: debootstrap --variant=minbase $suite" debootstrap_od_nowa "*" debootstrap_bazy
  # The base system's own packages, which debootstrap leaves in apt's cache.
  rm -f "$root"/var/cache/apt/archives/*.deb
  if [[ -n $tarball ]]; then
    mkdir -p "$pamiec"
    if tar -C "$root" --numeric-owner --xattrs --xattrs-include='*' -cpf "$tarball.nowy" .; then
      printf 'debootstrap --variant=minbase --arch=%s %s ROOT %s\n' "$architektura" "$suite" "$lustro" \
        >"$tarball.zrodlo"
      mv "$tarball.nowy" "$tarball"
    else
      rm -f "$tarball.nowy"
      echo "swieza_maszyna: uwaga, nie udało się zapisać systemu bazowego w $pamiec"
    fi
  fi
fi

# What a machine set up by hand would have: the host's sources and name server, and no services
# started by packages being installed.
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
printf '%s\n' "$sources_chroota" >"$root/etc/apt/sources.list.d/debian.sources"
rm -f "$root/etc/resolv.conf"
cat /etc/resolv.conf >"$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# The committed tree, where a user would clone it.
git archive --format=tar --prefix=zmowy/ HEAD | tar -x -C "$root/root"
# The shared data sets the tests read from beside the checkout, laid there as CI lays them (read only).
if [[ -d ../shared ]]; then
  cp -r ../shared "$root/root/shared"
  chmod -R a-w "$root/root/shared"
fi

# ---------------------------------------------------------------------------------------------------
# 2. The README's test command.
nic_przed() { :; }
krok "bash tools/testy.sh (instalacja, kompilacja release, fuzzing, ASan+UBSan i Windows, testy)" nic_przed 100 \
  w_chroocie "$limit_testow" bash -c 'cd /root/zmowy && bash tools/testy.sh'
dziennik_testow=$ostatni_dziennik
# A passing run can still hide what is missing: a test skipped for want of a locale, or the Python
# cross-check that CMake leaves out without an interpreter.
if grep -q 'The following tests did not run' "$dziennik_testow"; then
  porazka "tools/testy.sh: testy pominięte w świeżej maszynie (czegoś brakuje w tools/instaluj.sh):
$(sed -n '/The following tests did not run/,/^$/p' "$dziennik_testow")"
fi
przebiegi=$(grep -c 'tests passed, 0 tests failed out of' "$dziennik_testow" || true)
porownania=$(grep -Ec 'porownanie_z_wzorcem \.+ +Passed' "$dziennik_testow" || true)
# Three runs: release, ASan+UBSan, and the Windows build under Wine; the cross-check in each.
((przebiegi == 3)) || porazka "tools/testy.sh: oczekiwano trzech przebiegów ctest, jest $przebiegi" "$dziennik_testow"
((porownania == 3)) ||
  porazka "tools/testy.sh: porównanie z tests/porownaj.py nie przeszło we wszystkich trzech kompilacjach ($porownania z 3)" \
    "$dziennik_testow"
grep 'tests passed, 0 tests failed out of' "$dziennik_testow" | sed 's/^/    /'
# The libFuzzer targets, each run to its end without a finding (tools/fuzzuj.sh).
fuzzery=$(grep -Ec '^fuzzuj: fuzz_[a-z_]+: [0-9]+ przebiegów, bez znalezisk$' "$dziennik_testow" || true)
((fuzzery == 3)) || porazka "tools/testy.sh: oczekiwano trzech celów libFuzzera bez znalezisk, jest $fuzzery" "$dziennik_testow"
grep -E '^fuzzuj: fuzz_' "$dziennik_testow" | sed 's/^/    /'

# ---------------------------------------------------------------------------------------------------
# 3. The README's first command, in the same tree (as by a user who ran the tests first; the release
# build from scratch was part of them), under a virtual X server: the window must show its caption; it
# is then closed as a window manager closes it (WM_DELETE_WINDOW) and the program must end with 0.
cat >"$root/tmp/zamknij_okno.py" <<'PY'
"""Asks an X window to close (WM_PROTOCOLS / WM_DELETE_WINDOW), as a window manager's close button."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class KomunikatKlienta(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Zdarzenie(ctypes.Union):
    _fields_ = [("xclient", KomunikatKlienta), ("pad", ctypes.c_long * 24)]


ekran = x11.XOpenDisplay(None)
if not ekran:
    sys.exit("no X display")
okno = int(sys.argv[1])
z = Zdarzenie()
z.xclient.type = 33  # ClientMessage
z.xclient.window = okno
z.xclient.message_type = x11.XInternAtom(ekran, b"WM_PROTOCOLS", 0)
z.xclient.format = 32
z.xclient.data[0] = x11.XInternAtom(ekran, b"WM_DELETE_WINDOW", 0)
if not x11.XSendEvent(ekran, okno, 0, 0, ctypes.byref(z)):
    sys.exit("XSendEvent failed")
x11.XFlush(ekran)
x11.XCloseDisplay(ekran)
PY

cat >"$root/tmp/sprawdz_okno.sh" <<'OKNO'
#!/usr/bin/env bash
# In the fresh machine: tools/uruchom.sh under Xvfb until its window shows the caption, then closes it.
set -euo pipefail
drzewo=$1 limit=$2 podpis=$3
if [[ ${4:-} != --pod-x ]]; then
  for p in xvfb-run xdotool python3; do
    command -v "$p" >/dev/null || { echo "brak $p: tools/instaluj.sh go nie zainstalował"; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$drzewo" "$limit" "$podpis" --pod-x
fi

cd "$drzewo"
bash tools/uruchom.sh &
pid=$! # uruchom.sh ends with exec, so this becomes the window program
koniec=$((SECONDS + limit))
okno=""
while [[ -z $okno ]]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    kod=0
    wait "$pid" || kod=$?
    echo "tools/uruchom.sh skończył się (kod $kod), zanim pokazało się okno"
    exit $((kod == 0 ? 1 : kod))
  fi
  if ((SECONDS >= koniec)); then
    echo "okno nie pokazało się w ciągu $limit s"
    kill "$pid"
    exit 1
  fi
  sleep 2
  # The program's visible windows (by _NET_WM_PID), the one with the caption.
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    if [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$podpis" ]]; then
      okno=$w
      break
    fi
  done
done
echo "okno jest: \"$(xdotool getwindowname "$okno")\""
xdotool getwindowgeometry "$okno"
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "program skończył się zaraz po pokazaniu okna"; exit 1; }

python3 /tmp/zamknij_okno.py "$okno"
for ((i = 0; i < 20; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "program nie skończył się 20 s po zamknięciu okna"
  kill "$pid"
  exit 1
fi
kod=0
wait "$pid" || kod=$?
((kod == 0)) || { echo "program po zamknięciu okna skończył się z kodem $kod"; exit 1; }
echo "okno zamknięte, program skończył się z kodem 0"
OKNO

krok "bash tools/uruchom.sh pod Xvfb, do okna \"$podpis\"" nic_przed 100 \
  w_chroocie $((limit_okna + 120)) bash /tmp/sprawdz_okno.sh /root/zmowy "$limit_okna" "$podpis"
grep -E '^okno' "$ostatni_dziennik" | sed 's/^/    /'

echo "[*] sprzątanie $praca"
usun "$praca" || porazka "nie da się usunąć $praca"
echo "swieza_maszyna: PRZESZŁO w $(czas $((SECONDS - start)))"
