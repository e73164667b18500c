#!/usr/bin/env python3
"""The price screens of zmowy against an independent reference in exact rational arithmetic.

Random tenders (and ties, two bids, equal bids, nearly equal bids, a bid without an amount) go to the
program `ekrany_wejscie`, which prints the screens as the command line does; each screen is recomputed
here from the same amounts as exact fractions (a square root to 40 digits) and compared, with the subsets
of 3 and 4 bids summarised over every subset. A screen the reference finds undefined must be null.
"""
import argparse
import itertools
import json
import random
import subprocess
import sys
from decimal import Decimal, getcontext
from fractions import Fraction as Q

getcontext().prec = 40


def pierwiastek(q):
    return Decimal(q.numerator) / Decimal(q.denominator) if q == 0 else (
        (Decimal(q.numerator) / Decimal(q.denominator)).sqrt())


def dziesietna(q):
    return Decimal(q.numerator) / Decimal(q.denominator)


def ekrany(kwoty):
    """Screens of exact amounts by the definitions; None where undefined."""
    b = sorted(kwoty)
    n = len(b)
    w = dict.fromkeys(["CV", "SPD", "DIFFP", "RD", "RDNOR", "RDALT", "SKEW", "KURT", "KS"])
    if n < 2:
        return w
    m = sum(b) / n
    s2 = sum((x - m) ** 2 for x in b) / (n - 1)
    w["CV"] = pierwiastek(s2) / dziesietna(m)
    w["SPD"] = dziesietna((b[-1] - b[0]) / b[0])
    w["DIFFP"] = dziesietna((b[1] - b[0]) / b[0])
    rowne = b[-1] == b[0]
    if not rowne:
        F = [(x - b[0]) / (b[-1] - b[0]) for x in b]
        w["KS"] = dziesietna(max(max(Q(i, n) - F[i - 1], F[i - 1] - Q(i - 1, n)) for i in range(1, n + 1)))
    if n < 3:
        return w
    luka = b[1] - b[0]
    przegrane = b[1:]
    ml = sum(przegrane) / (n - 1)
    sl2 = sum((x - ml) ** 2 for x in przegrane) / (n - 2)
    if sl2 > 0:
        w["RD"] = dziesietna(luka) / pierwiastek(sl2)
    if b[-1] > b[1]:
        w["RDALT"] = dziesietna((n - 2) * luka / (b[-1] - b[1]))
    if not rowne:
        w["RDNOR"] = dziesietna((n - 1) * luka / (b[-1] - b[0]))
        m2 = sum((x - m) ** 2 for x in b) / n
        m3 = sum((x - m) ** 3 for x in b) / n
        m4 = sum((x - m) ** 4 for x in b) / n
        g1 = dziesietna(m3) / pierwiastek(m2) ** 3
        w["SKEW"] = g1 * pierwiastek(Q(n * (n - 1))) / (n - 2)
        if n >= 4:
            g2 = m4 / m2 ** 2 - 3
            w["KURT"] = dziesietna(((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3)))
    return w


def mediana(v):
    v = sorted(v)
    h = len(v) // 2
    return v[h] if len(v) % 2 else (v[h - 1] + v[h]) / 2


def zgodne(program, wzorzec, tolerancja):
    if wzorzec is None or program is None:
        return wzorzec is None and program is None
    # Relative to the value, and to 1 for a value near 0 (every screen is a ratio of order 1 or less: a
    # symmetric tender's SKEW is 0 exactly in the reference and about 1e-15 in floating point).
    return abs(Decimal(repr(program)) - wzorzec) <= tolerancja * max(abs(wzorzec), Decimal(1))


def przetargi(los, liczba):
    """Random tenders, then the edge cases."""
    wynik = []
    for _ in range(liczba):
        n = los.choice([2, 3, 4, 5, 6, 7, 9])
        skala = 10 ** los.uniform(2, 8)
        rodzaj = los.random()
        if rodzaj < 0.15:  # ties: a few values repeated
            wartosci = [round(skala * los.uniform(0.9, 1.2), 2) for _ in range(2)]
            b = [los.choice(wartosci) for _ in range(n)]
        elif rodzaj < 0.3:  # cover bids just above a winner
            w0 = round(skala, 2)
            b = [w0] + [round(w0 * los.uniform(1.05, 1.07), 2) for _ in range(n - 1)]
        else:
            b = [round(skala * los.uniform(0.8, 1.6), 2) for _ in range(n)]
        los.shuffle(b)
        wynik.append(b)
    wynik += [
        [100.0, 100.0],  # two equal bids
        [100.0, 150.0],  # two bids
        [0.1, 0.1, 0.1],  # equal bids whose rounded mean is not the bid
        [5.0, 5.0, 5.0, 5.0, 5.0],
        [1.0, 1.0, 2.0, 3.0],  # a tie for the lowest: RD 0
        [1.0, 2.0, 2.0, 2.0],  # equal losing bids: RD, RDALT undefined
        [1.0, 2.0, 2.0],
        [1e8, 1e8 + 0.01, 1e8 + 0.03, 1e8 + 0.07],  # nearly equal bids
        [0.14, 0.15, 0.16, 0.1525, 0.139],
        list(range(1, 13)),  # twelve bids: 220 and 495 subsets
    ]
    return wynik


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--program", required=True)
    a.add_argument("--liczba", type=int, default=200)
    a.add_argument("--ziarno", type=int, default=1)
    opcje = a.parse_args()
    los = random.Random(opcje.ziarno)
    dane = przetargi(los, opcje.liczba)
    wejscie = "".join(f"t{i} " + " ".join(repr(float(x)) for x in b) + "\n" for i, b in enumerate(dane))
    wejscie += "brak 100.0 - 120.0\njedna 100.0\n"
    wynik = subprocess.run([opcje.program], input=wejscie, capture_output=True, text=True, check=True)
    wiersze = [json.loads(w) for w in wynik.stdout.splitlines()]
    bledy = []
    sprawdzone = 0
    for b, j in zip(dane, wiersze):
        q = [Q(x) for x in b]
        # Nearly equal bids lose digits to cancellation in any floating computation of their deviations.
        tol = Decimal("1e-8") if max(q) - min(q) < max(q) * Q(1, 10 ** 6) and max(q) != min(q) else Decimal("1e-11")
        wzor = ekrany(q)
        if j["bids"] != len(b) or j["no_screens"] is not None:
            bledy.append(f"{j['tender']}: oferty {j['bids']}, brak ekranów {j['no_screens']}")
        for nazwa, r in wzor.items():
            sprawdzone += 1
            if not zgodne(j[nazwa], r, tol):
                bledy.append(f"{j['tender']} {b}: {nazwa} program {j[nazwa]}, wzorzec {r}")
        for k in (3, 4):
            pods = j["subsets"][str(k)]
            wszystkie = list(itertools.combinations(sorted(q), k))
            if pods["count"] != len(wszystkie) or pods["sampled"]:
                bledy.append(f"{j['tender']}: podzbiorów {k} {pods['count']}, powinno {len(wszystkie)}")
                continue
            wartosci = [ekrany(list(c)) for c in wszystkie]
            for nazwa in wzor:
                v = [w[nazwa] for w in wartosci if w[nazwa] is not None]
                oczek = {"mean": sum(v) / len(v), "median": mediana(v), "min": min(v), "max": max(v)} if v else \
                    dict.fromkeys(["mean", "median", "min", "max"])
                for co, r in oczek.items():
                    sprawdzone += 1
                    if not zgodne(pods[nazwa][co], r, tol * 10):
                        bledy.append(f"{j['tender']} {b}: podzbiory {k} {nazwa} {co} program {pods[nazwa][co]}, "
                                     f"wzorzec {r}")
    koniec = {w["tender"]: w for w in wiersze[len(dane):]}
    if koniec["brak"]["no_screens"] != "oferta bez kwoty" or koniec["brak"]["CV"] is not None:
        bledy.append(f"oferta bez kwoty: {koniec['brak']}")
    if koniec["jedna"]["no_screens"] != "jedna oferta" or koniec["jedna"]["score"] is not None:
        bledy.append(f"jedna oferta: {koniec['jedna']}")
    for b in bledy[:30]:
        print(b)
    print(f"sprawdzone wartości: {sprawdzone}")
    print(f"{sprawdzone - len(bledy)} passed, {len(bledy)} failed")
    return 1 if bledy else 0


if __name__ == "__main__":
    sys.exit(main())
