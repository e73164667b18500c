"""The main window as a screen reader reads it, through the accessibility bus: after each confirmation
and after a batch, every value label is named by the value it shows (and tells of the change), describes
what it is and is labelled by its caption; in the Polish locale and in C.

    okno_glowne.py --program build/bin/zmowy
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import czekaj, nacisnij, nazwa, odswiez, opis, powiazane, tekst, widoczny, wpisz, znajdz  # noqa: E402

# Caption, value label's description's start.
WARTOSCI = {
    "Label8": ("Liczba zdarzeń elementarnych:", "Liczba zdarzeń elementarnych: "),
    "Label4": ("Prawdopodobieństwo niewystąpienia kolizji wynosi:", "Prawdopodobieństwo niewystąpienia kolizji: "),
    "Label5": ("Maksymalna liczba kolizji wynosi:", "Maksymalna liczba kolizji: "),
    "Label6": ("Maksymalna liczba obszarów konkurencyjnych wynosi:",
               "Maksymalna liczba obszarów konkurencyjnych: "),
}
POLA = ["Podaj liczbę obszarów działania", "Podaj liczbę oferentów",
        "Podaj maksymalną liczbę ofert składanych przez oferenta", "Liczba prób przy generowaniu"]

# (A, F, k) and the values shown in Label8, Label4, Label5, Label6, the decimal separator written as ".".
POTWIERDZENIA = [
    (("4", "2", "2"), {"Label8": "36", "Label4": "0.1" + "6" * 13, "Label5": "2", "Label6": "2"}),
    (("3", "2", "3"), {"Label8": "1", "Label4": "0", "Label5": "3", "Label6": "3"}),
]


def wartosc(podpis_okna, podpis):
    """The value label its caption points to (LABEL_FOR), checked to point back (LABELLED_BY)."""
    etykieta = znajdz(podpis_okna, rola="label", nazwa=podpis)
    if etykieta is None:
        raise atspi.BladDostepnosci(f"brak podpisu {podpis!r}")
    cele = powiazane(etykieta, atspi.pyatspi.RELATION_LABEL_FOR)
    if len(cele) != 1:
        raise atspi.BladDostepnosci(f"podpis {podpis!r} nie wskazuje jednej wartości: {len(cele)}")
    wart = cele[0]
    wstecz = [nazwa(o) for o in powiazane(wart, atspi.pyatspi.RELATION_LABELLED_BY)]
    if wstecz != [podpis]:
        raise atspi.BladDostepnosci(f"wartość podpisu {podpis!r} podpisana przez {wstecz}")
    return wart


def sprawdz_wartosci(okno, oczekiwane, separator, sluchacz):
    for etykieta, (podpis, poczatek_opisu) in WARTOSCI.items():
        wart = wartosc(okno, podpis)
        pokazana = oczekiwane[etykieta].replace(".", separator)
        czekaj(lambda: nazwa(odswiez(wart)) == pokazana and widoczny(wart),
               f"{etykieta}: nazwa {pokazana!r} (jest {nazwa(wart)!r})")
        if atspi.rola(wart) != "label":
            raise atspi.BladDostepnosci(f"{etykieta}: rola {atspi.rola(wart)!r}")
        if not opis(wart).startswith(poczatek_opisu):
            raise atspi.BladDostepnosci(f"{etykieta}: opis {opis(wart)!r}")
        if sluchacz is not None:
            # A screen reader that keeps what it read hears of the new value.
            czekaj(lambda: any(n == pokazana and o.startswith(poczatek_opisu) for n, o in sluchacz.zdarzenia),
                   f"{etykieta}: zdarzenie zmiany nazwy na {pokazana!r}")


def sprawdz(sesja, program, jezyk, separator):
    app = sesja.uruchom([program], {"LC_ALL": jezyk, "LANG": jezyk})
    okno = czekaj(lambda: znajdz(app, rola="frame", poczatek="Program wspierający"), "okno główne")
    pola = [czekaj(lambda p=p: znajdz(okno, rola="text", nazwa=p), f"pole {p!r}") for p in POLA]
    potwierdz = czekaj(lambda: znajdz(okno, rola="push button", poczatek="Potwierdź dane"), "przycisk Potwierdź")
    ok = czekaj(lambda: znajdz(okno, rola="push button", poczatek="OK"), "przycisk OK")

    # Before a confirmation the value labels are hidden: a screen reader skips them.
    for podpis, _ in WARTOSCI.values():
        if widoczny(wartosc(okno, podpis)):
            raise atspi.BladDostepnosci(f"wartość podpisu {podpis!r} widoczna przed potwierdzeniem")

    sluchacz = atspi.Sluchacz("object:property-change:accessible-name")
    try:
        for (A, F, k), oczekiwane in POTWIERDZENIA:
            for pole, napis in zip(pola, (A, F, k)):
                wpisz(pole, napis)
            sluchacz.wyczysc()
            nacisnij(potwierdz)
            sprawdz_wartosci(okno, oczekiwane, separator, sluchacz)

        # A batch leaves the exact values as they were and fills the result boxes.
        wpisz(pola[3], "100")
        nacisnij(ok)
        srednia = czekaj(lambda: znajdz(okno, rola="text", nazwa="Wartość oczekiwana liczby kolizji"),
                         "pole średniej liczby kolizji")
        czekaj(lambda: tekst(odswiez(srednia)) == "3", "średnia liczba kolizji 3 po partii")
        sprawdz_wartosci(okno, POTWIERDZENIA[-1][1], separator, None)
    finally:
        sluchacz.zamknij()
        sesja.zakoncz()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    atspi.straznik(90)
    with atspi.Sesja() as sesja:
        for jezyk, separator in (("pl_PL.UTF-8", ","), ("C", ".")):
            sprawdz(sesja, os.path.abspath(args.program), jezyk, separator)
            print(f"{jezyk}: wartości okna głównego czytane przez AT-SPI zgodnie z ekranem")
    return 0


if __name__ == "__main__":
    sys.exit(main())
