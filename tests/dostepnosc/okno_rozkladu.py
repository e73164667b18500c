"""The window "Rozkład dokładny" as a screen reader reads it, through the accessibility bus: its value labels (the
moments, the tails, the test's reading) are named by what they show, as the command line prints the same
values, and describe what they are; the tails' captions label their values; after a confirmation the window
follows the new data. In the Polish locale and in C.

    okno_rozkladu.py --program build/bin/zmowy --cli build/bin/zmowy-cli
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import czekaj, nacisnij, nazwa, odswiez, opis, powiazane, stany, wpisz, znajdz  # noqa: E402

POLA = ["Podaj liczbę obszarów działania", "Podaj liczbę oferentów",
        "Podaj maksymalną liczbę ofert składanych przez oferenta"]
# The command line's line prefix and the value label's description's start.
MOMENTY = [("Wartość oczekiwana liczby kolizji: ", "Wartość oczekiwana liczby kolizji: "),
           ("Wariancja liczby kolizji: ", "Wariancja liczby kolizji: "),
           ("Wartość oczekiwana liczby obszarów konkurencyjnych: ",
            "Wartość oczekiwana liczby obszarów konkurencyjnych: "),
           ("Wariancja liczby obszarów konkurencyjnych: ", "Wariancja liczby obszarów konkurencyjnych: ")]
# The command line's line prefix and the caption label's name.
OGONY = [("P(liczba kolizji ≤ ", "P(liczba kolizji ≤ t)"),
         ("P(liczba obszarów konkurencyjnych ≤ ", "P(liczba obszarów konkurencyjnych ≤ c)")]


def cli(program, jezyk, *argumenty):
    wynik = subprocess.run([program, *argumenty], env=dict(os.environ, LC_ALL=jezyk), capture_output=True,
                           text=True, timeout=30, check=True)
    return wynik.stdout.splitlines()


def po_opisie(okno, poczatek):
    return znajdz(okno, rola="label", warunek=lambda o: opis(o).startswith(poczatek))


def sprawdz_momenty(rozklad, program_cli, jezyk, A, F, k):
    wiersze = cli(program_cli, jezyk, "distribution", A, F, k)
    for prefiks, poczatek_opisu in MOMENTY:
        wartosc = next(w[len(prefiks):] for w in wiersze if w.startswith(prefiks))
        etykieta = czekaj(lambda p=poczatek_opisu: po_opisie(rozklad, p), f"etykieta {poczatek_opisu!r}")
        czekaj(lambda e=etykieta, v=wartosc: nazwa(odswiez(e)) == v,
               f"{poczatek_opisu!r} czytana jako {wartosc!r} (jest {nazwa(etykieta)!r})")


def sprawdz(sesja, program, program_cli, jezyk):
    app = sesja.uruchom([program], {"LC_ALL": jezyk, "LANG": jezyk})
    okno = czekaj(lambda: znajdz(app, rola="frame", poczatek="Program wspierający"), "okno główne")
    pola = [czekaj(lambda p=p: znajdz(okno, rola="text", nazwa=p), f"pole {p!r}") for p in POLA]
    potwierdz = czekaj(lambda: znajdz(okno, rola="push button", poczatek="Potwierdź dane"), "przycisk Potwierdź")
    for pole, napis in zip(pola, ("4", "2", "2")):
        wpisz(pole, napis)
    nacisnij(potwierdz)
    czekaj(lambda: znajdz(okno, rola="label", nazwa="36"), "potwierdzone dane (36 zdarzeń)")

    wpis = czekaj(lambda: znajdz(okno, rola="menu item", nazwa="Rozkład dokładny"), "menu Rozkład dokładny")
    nacisnij(wpis)

    def okno_rozkladu():
        for i in range(app.childCount):
            dziecko = app.getChildAtIndex(i)
            if dziecko is not None and dziecko.name == "Rozkład dokładny":
                return dziecko
        return None

    rozklad = czekaj(okno_rozkladu, "okno Rozkład dokładny")
    sprawdz_momenty(rozklad, program_cli, jezyk, "4", "2", "2")

    # The tails after "Oblicz": named by their values, labelled by their captions.
    wpisz(czekaj(lambda: znajdz(rozklad, rola="text", nazwa="Zaobserwowana liczba kolizji t"), "pole t"), "1")
    wpisz(czekaj(lambda: znajdz(rozklad, rola="text", poczatek="Zaobserwowana liczba obszarów"), "pole c"), "1")
    nacisnij(czekaj(lambda: znajdz(rozklad, rola="push button", nazwa="Oblicz"), "przycisk Oblicz"))
    wiersze = cli(program_cli, jezyk, "test", "4", "2", "2", "--collisions", "1", "--competitive", "1")
    for prefiks, podpis in OGONY:
        wartosc = next(w.split(" = ", 1)[1] for w in wiersze if w.startswith(prefiks))
        etykieta = czekaj(lambda p=podpis: znajdz(rozklad, rola="label", nazwa=p), f"podpis {podpis!r}")
        cele = powiazane(etykieta, atspi.pyatspi.RELATION_LABEL_FOR)
        if len(cele) != 1:
            raise atspi.BladDostepnosci(f"podpis {podpis!r} nie wskazuje jednej wartości: {len(cele)}")
        czekaj(lambda c=cele[0], v=wartosc: nazwa(odswiez(c)) == v,
               f"{podpis!r}: wartość czytana jako {wartosc!r} (jest {nazwa(cele[0])!r})")
        if not opis(cele[0]).startswith(podpis + ": "):
            raise atspi.BladDostepnosci(f"{podpis!r}: opis {opis(cele[0])!r}")
    reading = next(w for w in wiersze if w.startswith("Jeśli oferenci"))
    czekaj(lambda: po_opisie(rozklad, "Wynik testu podziału rynku: ") is not None
           and nazwa(odswiez(po_opisie(rozklad, "Wynik testu podziału rynku: "))) == reading,
           "wynik testu czytany jak wypisany")

    # Each chart can take the focus; there its cursor tells the count under it, starting at the observation.
    wykres = czekaj(lambda: znajdz(rozklad, nazwa="Wykres rozkładu liczby kolizji"), "wykres liczby kolizji")
    if not stany(wykres).contains(atspi.pyatspi.STATE_FOCUSABLE):
        raise atspi.BladDostepnosci("wykres liczby kolizji nie przyjmuje fokusu")
    if not wykres.queryComponent().grabFocus():
        raise atspi.BladDostepnosci("wykres liczby kolizji nie wziął fokusu")
    czekaj(lambda: opis(odswiez(wykres)).startswith("liczba kolizji: 1; prawdopodobieństwo dokładne: ")
           and opis(wykres).endswith("zaobserwowane t = 1"),
           f"opis wykresu przy obserwacji (jest {opis(wykres)!r})")

    # Other data confirmed in the main window: the open window follows them.
    wpisz(pola[0], "5")
    nacisnij(potwierdz)
    czekaj(lambda: znajdz(rozklad, rola="label", poczatek="Obszary działania A = 5,"), "okno rozkładu dla A = 5")
    sprawdz_momenty(rozklad, program_cli, jezyk, "5", "2", "2")
    sesja.zakoncz()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--cli", required=True)
    args = parser.parse_args()
    atspi.straznik(90)
    with atspi.Sesja() as sesja:
        for jezyk in ("pl_PL.UTF-8", "C"):
            sprawdz(sesja, os.path.abspath(args.program), os.path.abspath(args.cli), jezyk)
            print(f"{jezyk}: okno Rozkład dokładny czytane przez AT-SPI zgodnie z ekranem")
    return 0


if __name__ == "__main__":
    sys.exit(main())
