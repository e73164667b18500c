#pragma once
// The help page (F1) and "O programie" of the analysis window: what the tool does and how to use it, in
// Polish, as Markdown. Free of any widget library.

namespace zmowy {

inline constexpr const char* kTytulPomocy = "Pomoc – zmowy";
inline constexpr const char* kTytulOProgramie = "O programie";

/// The user's part of the program's description: the main window, the exact distributions, the analysis
/// of tender data, the report, the command line.
inline constexpr const char* kTekstPomocy = R"(# Pomoc

**zmowy** wspiera zwalczanie zmów cenowych w przetargach publicznych. Pyta: *gdyby oferenci wybierali
obszary niezależnie od siebie, jak mało prawdopodobne byłoby, że spotykają się tak rzadko?* Podział rynku
między zmówionych oferentów widać jako zbyt mało spotkań: zbyt mało kolizji (par oferentów w jednym
obszarze) i zbyt mało obszarów konkurencyjnych (obszarów z co najmniej dwoma oferentami).

## Okno główne

Wpisz liczbę obszarów A, liczbę oferentów F i liczbę obszarów k, w których oferuje każdy oferent, i
naciśnij **Potwierdź dane**: okno pokaże liczbę zdarzeń elementarnych, prawdopodobieństwo, że nie będzie
żadnej kolizji, oraz największą możliwą liczbę kolizji i obszarów konkurencyjnych. Wpisz liczbę prób N i
naciśnij **OK**: tabela pokaże, ile prób miało i kolizji i i obszarów konkurencyjnych, a pola pod nią –
średnie z przedziałami. Liczby można wpisywać dziesiętnie albo szesnastkowo ($, x, 0x), ósemkowo (&) i
dwójkowo (%).

## Rozkład dokładny i test podziału rynku

Pozycja menu **Rozkład dokładny** otwiera okno z dokładnymi rozkładami liczby kolizji i liczby obszarów
konkurencyjnych dla ostatnio potwierdzonych danych. Po wpisaniu obserwowanych liczb t i c okno podaje
dokładne P(kolizji ≤ t) i P(obszarów konkurencyjnych ≤ c). Obliczenia dokładne mają budżet; poza nim
okno mówi to wprost i podaje szacunek z losowania ważonego, oznaczony jako szacunek.

## Analiza danych przetargowych

Pozycja menu **Analiza danych przetargowych** otwiera okno analizy. **Plik → Otwórz…** (Ctrl+O) albo upuszczenie
pliku na okno wczytuje dane: postać długą (wiersze oferent, obszar; CSV lub TSV), macierz obecności
(oferenci w wierszach, obszary w kolumnach) albo OCDS (JSON, JSON Lines). Obszarem w OCDS może być część
zamówienia, region zamawiającego albo kod CPV skrócony do wybranej liczby cyfr.

**Analizuj** liczy testy wybranych modeli zerowych:

- **niezależni oferenci** – każdy oferent wybiera swoje k_i obszarów losowo i niezależnie od innych;
  testy: liczba kolizji i liczba obszarów konkurencyjnych (dokładnie w budżecie obliczeń, Monte Carlo z
  przedziałem 95 %),
- **stałe brzegi** – zachowuje liczbę ofert każdego oferenta i liczbę oferentów w każdym obszarze, więc
  bierze pod uwagę, że jedne obszary przyciągają więcej oferentów niż inne; testy: liczba par bez
  wspólnych obszarów (Z) i C-score, z łańcucha wymian (rozgrzewka i próbka co – w wymianach).

Puste pole **Liczba prób N** (domyślnie): próby i próbki łańcucha, najwyżej po 100 000, kończą się, gdy
testy są rozstrzygnięte (przedział 99,9 % po jednej stronie progu 0,05); wpisana liczba N – dokładnie
tyle prób i próbek.

Na górze wyniku jest **werdykt**: po jednym wierszu na test, z p-wartością i znakiem ▲ przy tym, co warto
obejrzeć bliżej, a pod nim **jak czytać ten wynik** – ten sam tekst co w raporcie PDF. Gdy oba modele się
różnią (mało spotkań przy niezależnych oferentach, ale nie przy stałych brzegach), odczyt mówi, że
wyjaśnia to różna atrakcyjność obszarów.

Liczby są zaokrąglone do czytania (p-wartości do 3 cyfr znaczących, bardzo małe jako „< 10⁻²⁵”); pełna
wartość jest w podpowiedzi i w zapisanych plikach.

**Tabela par** pokazuje dla każdej pary oferentów liczbę wspólnych obszarów, liczbę oczekiwaną, dolny
ogon P i wartość q po poprawce na liczbę par. Nazwy oferentów pary stoją w nagłówku wiersza, więc nie
znikają przy przewijaniu w prawo. Podpowiedzi nagłówków objaśniają kolumny. Ctrl+C kopiuje zaznaczone
wiersze z nagłówkami jako tekst rozdzielony tabulatorami (arkusz kalkulacyjny wkleja go w komórki);
menu podręczne pozwala pokazać tylko pary wybranego oferenta, tak jak pole **Pokaż pary oferenta**.

**Mapa par** koloruje każdą parę różnicą: wspólne obszary minus oczekiwane (w obszarach). Czerwony: para
dzieli mniej obszarów, niż oczekiwano; niebieski: więcej. Przyciski i Ctrl+kółko myszy powiększają mapę;
strzałki, Home, End, PageUp i PageDown wybierają komórkę, a jej para pojawia się pod mapą. Mapę można
zapisać jako PNG albo SVG.

Po zmianie ustawień (A, N, ziarno, rozgrzewka, próbka co, model zerowy) albo po odrzuconej wartości
wynik jest oznaczony jako nieodpowiadający bieżącym ustawieniom i nie można go zapisać, dopóki analiza
nie zostanie uruchomiona ponownie.

**Plik → Zapisz raport…** (Ctrl+S) zapisuje raport sprawy (PDF), **Zapisz wynik (JSON)…** – cały wynik,
**Zapisz pary (CSV)…** – wszystkie pary dla polskiego arkusza. Program proponuje nazwę, dopisuje
brakujące rozszerzenie i pamięta ostatni folder oraz ostatnio otwierane pliki.

Mała p-wartość to powód, by przyjrzeć się danym bliżej, a nie dowód zmowy: oferenci unikają się także z
uczciwych powodów (moce, odległość, specjalizacja, wymagania przetargów).

## Wiersz poleceń

`zmowy-cli` robi to samo bez okna: `simulate` (partia prób), `distribution` (rozkłady dokładne), `test`
(test podziału rynku), `analyze` (analiza pliku z danymi, także `--json` i `--report raport.pdf`).
`zmowy-cli --help` wypisuje wszystkie polecenia i opcje.
)";

/// "O programie": everything the tool does, in a few sentences.
inline constexpr const char* kTekstOProgramie =
    "zmowy – program wspierający zwalczanie zmów cenowych w przetargach publicznych.\n\n"
    "• Model rynku: A obszarów, F oferentów, każdy w k obszarach wybranych losowo i niezależnie; "
    "dokładna liczba zdarzeń elementarnych, prawdopodobieństwo braku kolizji, największe liczby kolizji "
    "i obszarów konkurencyjnych.\n"
    "• Partia N prób losowych: rozkłady liczby kolizji i obszarów konkurencyjnych, średnie z "
    "przedziałami.\n"
    "• Rozkłady dokładne i test podziału rynku P(kolizji ≤ t), P(obszarów konkurencyjnych ≤ c), "
    "dokładnie w budżecie obliczeń, poza nim szacunek z losowania ważonego.\n"
    "• Analiza danych przetargowych (CSV, TSV, macierz obecności, OCDS): testy przy niezależnych "
    "oferentach i w modelu o stałych brzegach, werdykt z odczytem, tabela i mapa par oferentów, "
    "zapis wyniku (JSON), par (CSV), mapy (PNG, SVG) i raportu sprawy (PDF).\n"
    "• Wiersz poleceń zmowy-cli z tymi samymi obliczeniami.\n\n"
    "Wynik statystyczny wskazuje, gdzie szukać; nie rozstrzyga, czy do zmowy doszło.";

} // namespace zmowy
