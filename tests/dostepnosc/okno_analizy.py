"""The analysis window as a screen reader reads it, through the accessibility bus: a frame named by its
title, its drop-down lists and tables named by their captions, a data file opened through Qt's own
(Polish) file dialog, a run from the keyboard's action, the verdict read as shown and the stale-result
note after a changed box.

    okno_analizy.py --program build/bin/zmowy --dane docs/przyklady/podzial_dlugi.tsv
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import czekaj, nacisnij, nazwa, odswiez, rola, widoczny, wpisz, znajdz  # noqa: E402

TYTUL = "Analiza danych przetargowych"
# Caption-named controls: (role, name).
NAZWANE = [
    ("combo box", "Postać pliku"),
    ("combo box", "Obszar w OCDS"),
    ("combo box", "Model zerowy"),
    ("combo box", "Pokaż pary oferenta"),
    ("spin button", "Cyfry CPV (0 = cały kod)"),
    ("text", "Liczba obszarów A"),
    ("text", "Liczba prób N"),
    ("text", "Ziarno (puste = zegar)"),
    ("table", "Oferenci w danych"),
    ("table", "Tabela par oferentów"),
]


def sprawdz(sesja, program, dane):
    app = sesja.uruchom([program], {"LC_ALL": "pl_PL.UTF-8", "LANG": "pl_PL.UTF-8"})
    glowne = czekaj(lambda: znajdz(app, rola="frame", poczatek="Program wspierający"), "okno główne")
    wpis = czekaj(lambda: znajdz(glowne, nazwa=TYTUL, warunek=lambda o: rola(o) in ("menu item", "push button")),
                  "wpis menu okna analizy")
    nacisnij(wpis)
    okno = czekaj(lambda: znajdz(app, rola="frame", nazwa=TYTUL), "okno analizy jako ramka (frame) z tytułem")
    for r, n in NAZWANE:
        czekaj(lambda r=r, n=n: znajdz(okno, rola=r, nazwa=n), f"{r} o nazwie {n!r}")
    # Nothing is named after the value it holds.
    for wartosc in ("wykryj", "oba"):
        if znajdz(okno, rola="combo box", nazwa=wartosc) is not None:
            raise atspi.BladDostepnosci(f"lista nazwana swoją wartością {wartosc!r}")

    # The file through Qt's dialog, in Polish.
    nacisnij(czekaj(lambda: znajdz(okno, rola="push button", nazwa="Otwórz plik…"), "przycisk Otwórz plik…"))
    dialog = czekaj(lambda: znajdz(app, nazwa="Otwórz plik…", warunek=lambda o: rola(o) in ("dialog", "frame")),
                    "okno wyboru pliku")
    czekaj(lambda: znajdz(dialog, rola="push button", nazwa="Anuluj"), "przycisk „Anuluj” okna wyboru pliku")
    pole = czekaj(lambda: znajdz(dialog, rola="text", warunek=lambda o: o.getState().contains(
        atspi.pyatspi.STATE_EDITABLE) and o.getState().contains(atspi.pyatspi.STATE_FOCUSED)),
        "pole nazwy pliku")
    wpisz(pole, dane)
    nacisnij(czekaj(lambda: znajdz(dialog, rola="push button", nazwa="Otwórz"), "przycisk Otwórz"))
    czekaj(lambda: znajdz(okno, rola="label", poczatek="Plik: " + os.path.basename(dane)), "napis pliku")

    wpisz(czekaj(lambda: znajdz(okno, rola="text", nazwa="Liczba prób N"), "pole N"), "2000")
    wpisz(czekaj(lambda: znajdz(okno, rola="text", nazwa="Ziarno (puste = zegar)"), "pole ziarna"), "1")
    nacisnij(czekaj(lambda: znajdz(okno, rola="push button", nazwa="Analizuj"), "przycisk Analizuj"))
    werdykt = czekaj(lambda: znajdz(okno, rola="label", poczatek="Werdykt\n"), "werdykt", sekundy=60)
    if "Liczba kolizji (niezależni oferenci)" not in nazwa(werdykt):
        raise atspi.BladDostepnosci(f"werdykt bez testu kolizji: {nazwa(werdykt)!r}")
    czekaj(lambda: znajdz(okno, rola="label", poczatek="Jak czytać ten wynik: "), "odczyt wyniku")

    # A changed box: the note says the result no longer matches, and the saves are off.
    wpisz(znajdz(okno, rola="text", nazwa="Liczba prób N"), "2001")
    uwaga = czekaj(lambda: znajdz(okno, rola="label", poczatek="Wynik nie odpowiada bieżącym ustawieniom"),
                   "uwaga o nieaktualnym wyniku")
    if not widoczny(odswiez(uwaga)):
        raise atspi.BladDostepnosci("uwaga o nieaktualnym wyniku niewidoczna")
    zapis = znajdz(okno, rola="push button", nazwa="Zapisz raport…")
    if odswiez(zapis).getState().contains(atspi.pyatspi.STATE_ENABLED):
        raise atspi.BladDostepnosci("nieaktualny wynik można zapisać")
    sesja.zakoncz()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--dane", required=True)
    args = parser.parse_args()
    atspi.straznik(100)
    with atspi.Sesja() as sesja:
        sprawdz(sesja, os.path.abspath(args.program), os.path.abspath(args.dane))
        print("okno analizy czytane przez AT-SPI: nazwy, plik, werdykt i nieaktualny wynik")
    return 0


if __name__ == "__main__":
    sys.exit(main())
