#!/usr/bin/env bash
# Starts the window under a virtual X server, confirms the default data and runs one batch through the
# keyboard, and saves a picture of the window.
#
#   tools/zrzut.sh [--puste | --rozklad | --analiza | --mapa] [PROGRAM] [PNG]
#
#   --puste   the window as it opens, nothing pressed
#   --rozklad confirms A = 20, F = 5, k = 3, runs 100000 trials, opens "Rozkład dokładny" from the menu,
#             types t = 3 and c = 3 and saves that window (default PNG docs/rozklad.png)
#   --analiza opens "Analiza danych przetargowych" from the menu, reads docs/przyklady/podzial_dlugi.tsv
#             through the file dialog, runs the analysis with seed 1 and saves that window (default PNG
#             docs/analiza.png)
#   --mapa    as --analiza, then shows the heat map's tab (default PNG docs/mapa.png)
#   PROGRAM   the window program (default build/bin/zmowy)
#   PNG       where the picture goes (default docs/zrzut.png)
#
# Needs xvfb-run, xdotool and ImageMagick's import; installs the missing ones with apt-get when run as
# root.
set -euo pipefail
cd "$(dirname "$0")/.."

dane=1
domyslny=docs/zrzut.png
if [[ "${1:-}" == "--puste" ]]; then
  dane=0
  shift
elif [[ "${1:-}" == "--rozklad" ]]; then
  dane=2
  domyslny=docs/rozklad.png
  shift
elif [[ "${1:-}" == "--analiza" ]]; then
  dane=3
  domyslny=docs/analiza.png
  shift
elif [[ "${1:-}" == "--mapa" ]]; then
  dane=4
  domyslny=docs/mapa.png
  shift
fi
przyklad=$(realpath -m docs/przyklady/podzial_dlugi.tsv)
program=$(realpath "${1:-build/bin/zmowy}")
wynik=${2:-$domyslny}

brakuje=()
command -v xvfb-run >/dev/null || brakuje+=(xvfb xauth)
command -v xdotool >/dev/null || brakuje+=(xdotool)
command -v import >/dev/null || brakuje+=(imagemagick)
if ((${#brakuje[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "brak programów: ${brakuje[*]}; zainstaluj je (apt-get install ${brakuje[*]})" >&2
    exit 1
  fi
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${brakuje[@]}" >/dev/null
fi
[[ -x "$program" ]] || { echo "nie ma programu $program (najpierw: cmake --build build)" >&2; exit 1; }

mkdir -p "$(dirname "$wynik")"
wynik=$(realpath "$wynik")
robocze=$(mktemp -d)
trap 'rm -rf "$robocze"' EXIT

cat >"$robocze/w_x.sh" <<'WEWNATRZ'
#!/usr/bin/env bash
set -euo pipefail
program=$1 dane=$2 zrzut=$3 okno_txt=$4 przyklad=$5
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
okno=$(timeout 20 xdotool search --sync --onlyvisible --name 'Program wspieraj' | head -n1)
sleep 1
if [[ $dane == 1 ]]; then
  xdotool windowfocus --sync "$okno"
  # Focus starts in LabeledEdit1; Tab goes LabeledEdit2, LabeledEdit3, Button1, LabeledEdit4, Button2.
  xdotool key --delay 80 Tab Tab Tab space
  sleep 0.5
  xdotool key --delay 80 Tab Tab space
  sleep 1
elif [[ $dane == 2 ]]; then
  xdotool windowfocus --sync "$okno"
  for wartosc in 20 5 3; do
    xdotool key ctrl+a
    xdotool type --delay 40 "$wartosc"
    xdotool key Tab
  done
  xdotool key --delay 80 space Tab ctrl+a
  xdotool type --delay 40 100000
  xdotool key --delay 80 Tab space
  sleep 2
  # The first entry of the menu bar, at the left end of the bar.
  xdotool mousemove --window "$okno" 40 10 click 1
  okno=$(timeout 30 xdotool search --sync --onlyvisible --name '^Rozk' | head -n1)
  sleep 1
  xdotool windowfocus --sync "$okno"
  xdotool type --delay 40 3
  xdotool key Tab
  xdotool type --delay 40 3
  xdotool key Return
  sleep 1
elif [[ $dane == 3 || $dane == 4 ]]; then
  xdotool windowfocus --sync "$okno"
  # The second entry of the menu bar, right of "Rozkład dokładny".
  xdotool mousemove --window "$okno" 150 10 click 1
  okno=$(timeout 30 xdotool search --sync --onlyvisible --name '^Analiza danych' | head -n1)
  sleep 1
  xdotool windowfocus --sync "$okno"
  # Focus starts on "Otwórz plik…"; the dialog's file name box takes the path.
  xdotool key space
  sleep 1.5
  xdotool type --delay 20 "$przyklad"
  xdotool key Return
  sleep 1.5
  okno=$(xdotool search --onlyvisible --name '^Analiza danych' | head -n1)
  xdotool windowfocus --sync "$okno"
  # Otwórz plik, postać, obszar OCDS, cyfry CPV, oferenci, A, N, ziarno.
  xdotool key --delay 80 Tab Tab Tab Tab Tab Tab Tab
  xdotool type --delay 40 1
  xdotool key --delay 80 Tab space
  # Both null models run by default: the trials, then the chain of the fixed-margins null.
  sleep 10
  if [[ $dane == 4 ]]; then
    # From "Analizuj" the next stop is inside the results' tabs; Ctrl+Tab shows the next tab, the map.
    xdotool key --delay 200 Tab ctrl+Tab
    sleep 1
  fi
fi
xdotool getwindowgeometry --shell "$okno" >"$okno_txt"
import -window root "$zrzut"
WEWNATRZ
chmod +x "$robocze/w_x.sh"

xvfb-run -a -s "-screen 0 1280x800x24" "$robocze/w_x.sh" "$program" "$dane" "$robocze/ekran.png" "$robocze/okno.txt" "$przyklad"

# shellcheck disable=SC1091
source "$robocze/okno.txt"
convert "$robocze/ekran.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$wynik"
echo "zapisano $wynik (${WIDTH}x${HEIGHT} w ${X},${Y})"
