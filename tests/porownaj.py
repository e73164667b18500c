#!/usr/bin/env python3
"""Compares zmowy-cli with a second, independent model written in Python.

The model below computes, from the same inputs, every number and text that the window
shows: the exact quantities of "Potwierdź dane", and for a batch of trials ("OK") the
tallies, the statistics, the grid and the four result boxes. Its arithmetic is exact
(fractions) with explicit rounding to the two binary formats the window uses: the
extended format with a 64-bit significand, in which values are formed, and the double,
in which they are stored.  Its generator is a plain MT19937 written here.

For the exact distributions ("distribution") and the lower-tail test ("test") it runs its
own dynamic programme over the bidders on whole numbers of elementary events, so every
probability and moment is an exact fraction.  The program accumulates these in extended
precision, so they are compared within a relative tolerance (TOLERANCJA) instead of bit
for bit; an exact zero must be a zero, a probability must lie in [0, 1], and the lengths
of the distributions must agree exactly.  A number text of such a value must be the text
of some extended value within the tolerance, and equal to it wherever that leaves one text.

    python3 tests/porownaj.py --liczba 3000 --ziarno 7 --cli build/bin/zmowy-cli
    LC_ALL=pl_PL.UTF-8 python3 tests/porownaj.py ...      # texts with a decimal comma
    python3 tests/porownaj.py --polecenia distribution,test ...

It generates random cases, runs the program (mostly with --json) on each and compares
every number (the same double, the sign of zero included) and every text.  It prints every
mismatch (case, field, expected, got), then "N passed, M failed" alone on a line, and
exits with 1 if anything failed.
"""

from __future__ import annotations

import argparse
import functools
import itertools
import json
import locale as locale_mod
import math
import os
import random
import re
import shlex
import subprocess
import sys
from fractions import Fraction

# ---------------------------------------------------------------------------
# Numbers: exact values, rounded where the window rounds them.
# ---------------------------------------------------------------------------

PLATFORMA = ("Invalid floating point operation", "Floating point overflow", "Invalid argument",
             "Division by zero")


class Blad(Exception):
    """A failure of a handler: the platform's message, or one of our own refusals."""

    def __init__(self, tekst: str, platforma: bool, dokladny: bool | None = None):
        super().__init__(tekst)
        self.tekst = tekst
        self.platforma = platforma  # False: a refusal in Polish
        # Whether the first line on stderr must be this text; a Polish refusal whose wording the
        # model does not hold is compared by its exit code only.
        self.dokladny = platforma if dokladny is None else dokladny


def blad_fp(tekst: str) -> Blad:
    return Blad(tekst, True)


class L:
    """A binary floating-point value held exactly: a fraction and the sign of a zero."""

    __slots__ = ("v", "ujemne")

    def __init__(self, v, ujemne: bool | None = None):
        self.v = Fraction(v)
        self.ujemne = (self.v < 0) if ujemne is None or self.v != 0 else ujemne

    def __neg__(self):
        return L(-self.v, not self.ujemne)

    def __repr__(self):
        return ("-0" if self.ujemne else "0") if self.v == 0 else str(self.v)


def dodaj(a: L, b: L) -> L:
    s = a.v + b.v
    if s == 0:
        # Round to nearest: an exact zero sum is +0 unless both terms are -0.
        return L(0, a.v == 0 and b.v == 0 and a.ujemne and b.ujemne)
    return L(s)


def odejmij(a: L, b: L) -> L:
    return dodaj(a, -b)


def mnoz(a: L, b: L) -> L:
    return L(a.v * b.v, a.ujemne != b.ujemne)


def dziel(a: L, b: L) -> L:
    if b.v == 0:
        raise blad_fp("Invalid floating point operation" if a.v == 0 else "Division by zero")
    return L(a.v / b.v, a.ujemne != b.ujemne)


def _zaokraglij(x: Fraction, p: int, najmniejszy_wykladnik: int | None = None) -> Fraction:
    """x rounded to p significant bits, halves to even; below 2**najmniejszy_wykladnik
    the quantum stays that of the smallest normal number (gradual underflow)."""
    if x == 0:
        return x
    n, d = x.numerator, x.denominator
    ujemna = n < 0
    n = -n if ujemna else n
    e = n.bit_length() - d.bit_length()
    if (n << max(0, -e)) < (d << max(0, e)):
        e -= 1  # now 2**e <= n/d < 2**(e+1)
    if najmniejszy_wykladnik is not None and e < najmniejszy_wykladnik:
        e = najmniejszy_wykladnik
    s = e - p + 1  # the value of the last significant bit is 2**s
    if s >= 0:
        dzielnik = d << s
        q, r = divmod(n, dzielnik)
    else:
        dzielnik = d
        q, r = divmod(n << -s, d)
    if 2 * r > dzielnik or (2 * r == dzielnik and q & 1):
        q += 1
    w = Fraction(q << s) if s >= 0 else Fraction(q, 1 << -s)
    return -w if ujemna else w


GRANICA_DOUBLE = Fraction(2) ** 1024
GRANICA_EXT = Fraction(2) ** 16384


def ext(x: L) -> L:
    """Rounded to the extended format (64-bit significand), as the processor forms it."""
    w = _zaokraglij(x.v, 64, -16382)
    if abs(w) >= GRANICA_EXT:
        raise blad_fp("Floating point overflow")
    return L(w, x.ujemne)


def dbl(x: L) -> L:
    """Rounded to a double, as it is stored in a double field."""
    w = _zaokraglij(x.v, 53, -1022)
    if abs(w) >= GRANICA_DOUBLE:
        raise blad_fp("Floating point overflow")
    return L(w, x.ujemne)


def dbl_z_ext(x: L) -> L:
    """An operation formed in extended and its result stored as a double."""
    return dbl(ext(x))


def pierwiastek_ext(x: L) -> L:
    """The square root of an extended value, correctly rounded to the extended format."""
    if x.v == 0:
        return L(0, x.ujemne)
    if x.v < 0:
        raise blad_fp("Invalid floating point operation")
    n, d = x.v.numerator, x.v.denominator
    s = (127 - (n.bit_length() - d.bit_length())) // 2 + 1
    while True:
        y = x.v * Fraction(4) ** s  # sqrt(y) = sqrt(x) * 2**s
        r = math.isqrt(math.floor(y))
        if r.bit_length() > 64:
            s -= 1
        elif r.bit_length() < 64:
            s += 1
        else:
            break
    polowa = Fraction(r * r + r) + Fraction(1, 4)  # (r + 1/2)**2
    if y > polowa or (y == polowa and r & 1):
        r += 1
    return L(Fraction(r) / Fraction(2) ** s)


# ---------------------------------------------------------------------------
# Number texts and integer parsing.
# ---------------------------------------------------------------------------

PROG_WYKLADNICZY = ext(L(Fraction(1, 100000))).v  # the extended value nearest to 0.00001


def _wykladnik10(a: Fraction) -> int:
    """floor(log10(a)) for a > 0."""
    e = len(str(a.numerator)) - len(str(a.denominator))
    while Fraction(10) ** e > a:
        e -= 1
    while Fraction(10) ** (e + 1) <= a:
        e += 1
    return e


def _w_gore_od_polowy(x: Fraction) -> int:
    """x >= 0 rounded to an integer, halves away from zero."""
    return math.floor(x + Fraction(1, 2))


def _postac_wykladnicza(a: Fraction, ujemna: bool, sep: str) -> str:
    e = _wykladnik10(a)
    r = _w_gore_od_polowy(a / Fraction(10) ** (e - 14))
    if r == 10 ** 15:
        r, e = 10 ** 14, e + 1
    cyfry = str(r)
    reszta = cyfry[1:].rstrip("0")
    tekst = cyfry[0] + (sep + reszta if reszta else "")
    return ("-" if ujemna else "") + tekst + "E" + ("-" if e < 0 else "") + str(abs(e))


def float_to_str(x: L, cyfr: int, sep: str) -> str:
    """General number text: 15 significant digits for a double, 17 for an extended value
    or a 64-bit integer; fixed text cut to 16 characters; exponent form at the ends."""
    a = abs(x.v)
    ujemna = x.ujemne
    if a != 0 and a < PROG_WYKLADNICZY:
        return _postac_wykladnicza(a, ujemna, sep)
    miejsce = -15 if a == 0 else max(-15, _wykladnik10(a) - cyfr + 1)
    r = _w_gore_od_polowy(a / Fraction(10) ** miejsce)
    skalowana = r * 10 ** (miejsce + 15)  # miejsce >= -15
    calosc, ulamek = divmod(skalowana, 10 ** 15)
    znak = "-" if ujemna else ""
    tekst = znak + str(calosc) + sep + str(ulamek).rjust(15, "0")
    pozycja_sep = len(znak) + len(str(calosc)) + 1
    if pozycja_sep >= 17:
        return _postac_wykladnicza(a, ujemna, sep)
    if len(tekst) > 16 + len(znak) and pozycja_sep <= 15 + len(znak):
        tekst = tekst[:16 + len(znak)]
    tekst = tekst.rstrip("0")
    if tekst.endswith(sep):
        tekst = tekst[:-1]
    return tekst


def tekst_double(x: L, sep: str) -> str:
    return float_to_str(x, 15, sep)


def tekst_ext(x: L, sep: str) -> str:
    return float_to_str(x, 17, sep)


def tekst_int64(n: int, sep: str) -> str:
    return float_to_str(L(n), 17, sep)


def tekst_trzy_miejsca(x: L, sep: str) -> str:
    """The three-decimal text of a mean or an interval end."""
    m = x.v * 1000  # exact in the extended format
    tysiaczne = round(m)  # halves to even
    return tekst_ext(ext(L(Fraction(tysiaczne, 1000))), sep)


def tekst_przedzialu(lewy: L, prawy: L, sep: str) -> str:
    return "[" + tekst_trzy_miejsca(lewy, sep) + " ; " + tekst_trzy_miejsca(prawy, sep) + "]"


_CYFRY = {2: "01", 8: "01234567", 10: "0123456789", 16: "0123456789abcdefABCDEF"}


def str_to_int(tekst: str) -> int:
    """An integer as typed into an edit box, or the conversion error."""
    odmowa = Blad('"' + tekst + '" is an invalid integer', True)
    if len(tekst) > 255:
        raise odmowa
    i = 0
    while i < len(tekst) and tekst[i] in " \t":
        i += 1
    minus = False
    if i < len(tekst) and tekst[i] in "+-":
        minus = tekst[i] == "-"
        i += 1
    podstawa = 10
    if tekst[i:i + 1] in ("$", "x", "X"):
        podstawa, i = 16, i + 1
    elif tekst[i:i + 2] in ("0x", "0X"):
        podstawa, i = 16, i + 2
    elif tekst[i:i + 1] == "&":
        podstawa, i = 8, i + 1
    elif tekst[i:i + 1] == "%":
        podstawa, i = 2, i + 1
    cyfry = tekst[i:]
    if not cyfry or any(c not in _CYFRY[podstawa] for c in cyfry):
        raise odmowa
    wartosc = int(cyfry, podstawa)
    if podstawa == 10:
        wartosc = -wartosc if minus else wartosc
        if not -2 ** 31 <= wartosc <= 2 ** 31 - 1:
            raise odmowa
        return wartosc
    if wartosc > 0xFFFFFFFF:
        raise odmowa
    if minus:
        wartosc = -wartosc % 2 ** 32
    return wartosc - 2 ** 32 if wartosc >= 2 ** 31 else wartosc


# ---------------------------------------------------------------------------
# The exact model.
# ---------------------------------------------------------------------------

def symbol_newtona(n: int, k: int) -> int:
    """C(n, k), exact at any size: 1 for n = k, 0 for n < k, and C(n, 0) = 1."""
    if n == k:
        return 1
    if n < k:
        return 0
    return math.comb(n, k)


def _log2_symbolu(n: int, k: int) -> float:
    return (math.lgamma(n + 1) - math.lgamma(k + 1) - math.lgamma(n - k + 1)) / math.log(2)


def potega_ext(c: int, f: int) -> L:
    """c to the power f >= 0 by repeated squaring in extended precision."""
    if f == 0:
        if c == 0:
            raise blad_fp("Invalid argument")
        return L(1)
    if c == 0:
        return L(0)
    if (c.bit_length() - 1) * f > 1100:  # at least 2**1100: far past the double's range
        raise blad_fp("Floating point overflow")
    podstawa = ext(L(c))
    wynik = L(1)
    i = f
    while i > 0:
        while i & 1 == 0:
            i >>= 1
            podstawa = ext(mnoz(podstawa, podstawa))
            if podstawa.v >= GRANICA_DOUBLE:
                # Every later factor is at least this one: the double cannot hold the power.
                raise blad_fp("Floating point overflow")
        i -= 1
        wynik = ext(mnoz(wynik, podstawa))
        if wynik.v >= GRANICA_DOUBLE:
            raise blad_fp("Floating point overflow")
    return wynik


class Formularz:
    """The model fields of a freshly created window."""

    def __init__(self, sep: str):
        self.sep = sep
        self.A = self.F = self.k = 0
        self.LiczbaKolizji = L(0)

    # -- "Potwierdź dane" ---------------------------------------------------
    def czytaj_dane(self, tekst_a: str, tekst_f: str, tekst_k: str):
        self.A = str_to_int(tekst_a)
        self.F = str_to_int(tekst_f)
        if self.F < 0:
            raise Blad("ujemna liczba oferentów", False)
        self.k = str_to_int(tekst_k)
        if self.k < 0:
            raise Blad("ujemna liczba ofert na oferenta", False)

    def omega(self) -> L:
        A, F, k = self.A, self.F, self.k
        if F >= 1 and 0 < k < A and _log2_symbolu(A, k) * F > 1100:
            raise blad_fp("Floating point overflow")
        if F == 0:
            # Only whether C(A, k) is zero matters here; it can be too large to form.
            return potega_ext(1 if 0 <= k <= A else 0, 0)
        return dbl(potega_ext(symbol_newtona(A, k), F))

    def zdarzen_na_zero(self, zaokraglij=None) -> L:
        zaokraglij = zaokraglij or dbl_z_ext
        A, F, k = self.A, self.F, self.k
        if F * k > A:
            return L(0)
        if k == 0:
            return L(1)
        rob = L(1)
        n = A - (F - 1) * k
        while n <= A:
            rob = zaokraglij(mnoz(rob, ext(L(symbol_newtona(n, k)))))
            n += k
        return rob

    def liczba_kolizji(self) -> L:
        return dbl(L(symbol_newtona(self.F, 2) * self.k))

    def exact(self, tekst_a, tekst_f, tekst_k) -> dict:
        self.czytaj_dane(tekst_a, tekst_f, tekst_k)
        omega = self.omega()
        zero = self.zdarzen_na_zero()
        prawd = dbl_z_ext(dziel(zero, omega))
        self.LiczbaKolizji = self.liczba_kolizji()
        obszary = dbl(ext(L(Fraction(self.F * self.k, 2))))
        s = self.sep
        return {
            "A": self.A, "F": self.F, "k": self.k,
            "Omega": omega, "ZdarzenNaZero": zero, "probability": prawd,
            "LiczbaKolizji": self.LiczbaKolizji, "LiczbaObszarowKonkurencyjnych": obszary,
            "texts": {
                "Label4": tekst_double(prawd, s),
                "Label8": tekst_double(omega, s),
                "Label5": tekst_double(self.LiczbaKolizji, s),
                "Label6": tekst_int64(round(obszary.v), s),
            },
        }

    # -- "OK" ---------------------------------------------------------------
    def simulate(self, tekst_a, tekst_f, tekst_k, tekst_n, ziarno: int) -> dict:
        self.czytaj_dane(tekst_a, tekst_f, tekst_k)
        self.LiczbaKolizji = self.liczba_kolizji()
        A, F, k = self.A, self.F, self.k
        R = round(self.LiczbaKolizji.v)
        if R > 10_000_000:
            raise Blad("za duża maksymalna liczba kolizji", False)
        N = str_to_int(tekst_n)
        losuje = F >= 1 and k >= 1
        if losuje and k > A:
            raise Blad("nie można wylosować prób", False)
        if losuje and A > 10_000_000:
            raise Blad("za dużo obszarów", False)
        kolizje = [0] * (R + 1)
        konkurencyjne = [0] * (R + 1)
        if N > 0:
            if not losuje:
                kolizje[0] = konkurencyjne[0] = N
            elif k == A:
                # Every bidder takes every area, whatever is drawn.
                kolizje[R] = N
                konkurencyjne[A if F >= 2 else 0] = N
            else:
                proby(A, F, k, N, MT19937(ziarno), kolizje, konkurencyjne)
        s = self.sep
        wN = L(N)
        siatka = [[""], ["liczba kolizji"], ["liczba obszarow konkurencyjnych"],
                  ["rozkład ilości kolizji"], ["rozkład ilości obszarów konkurencyjnych"]]
        czestosci: dict[int, str] = {}  # the text of tally/N for each tally value met

        def czestosc(n):
            if n not in czestosci:
                czestosci[n] = tekst_ext(ext(dziel(L(n), wN)), s)
            return czestosci[n]

        for i in range(R + 1):
            siatka[2].append(str(konkurencyjne[i]))
            siatka[0].append(str(i))
            siatka[1].append(str(kolizje[i]))
            siatka[3].append(czestosc(kolizje[i]))
            siatka[4].append(czestosc(konkurencyjne[i]))

        def suma(tally, potega):
            pom = L(0)
            for i in range(1, len(tally)):
                if tally[i]:
                    pom = dbl_z_ext(dodaj(pom, L(i ** potega * tally[i])))
            return pom

        sr_kol = dbl(ext(dziel(suma(kolizje, 1), wN)))
        sr_obs = dbl(ext(dziel(suma(konkurencyjne, 1), wN)))
        war_kol = dbl(ext(odejmij(ext(dziel(suma(kolizje, 2), wN)), ext(mnoz(sr_kol, sr_kol)))))
        war_obs = dbl(ext(odejmij(ext(dziel(suma(konkurencyjne, 2), wN)), ext(mnoz(sr_obs, sr_obs)))))
        z = ext(L(Fraction(1645, 1000)))

        def przedzial(srednia, wariancja):
            h = ext(mnoz(z, pierwiastek_ext(ext(dziel(wariancja, wN)))))
            return dbl(ext(odejmij(srednia, h))), dbl(ext(dodaj(srednia, h)))

        lkol, pkol = przedzial(sr_kol, war_kol)
        lobs, pobs = przedzial(sr_obs, war_obs)
        return {
            "A": A, "F": F, "k": k, "N": N, "seed": ziarno,
            "Kolizje": kolizje, "ObszaryKonkurencyjne": konkurencyjne,
            "SredniaKolizji": sr_kol, "SredniaObszarow": sr_obs,
            "WariancjaKolizji": war_kol, "WariancjaObszarow": war_obs,
            "LKonKol": lkol, "PKonKol": pkol, "LKonObs": lobs, "PKonObs": pobs,
            "grid": siatka,
            "texts": {
                "LabeledEdit5": tekst_trzy_miejsca(sr_kol, s),
                "LabeledEdit6": tekst_trzy_miejsca(sr_obs, s),
                "LabeledEdit7": tekst_przedzialu(lkol, pkol, s),
                "LabeledEdit8": tekst_przedzialu(lobs, pobs, s),
            },
        }


# ---------------------------------------------------------------------------
# The generator and the trials.
# ---------------------------------------------------------------------------

class MT19937:
    """The 32-bit Mersenne Twister with its standard seeding and tempering."""

    def __init__(self, ziarno: int):
        mt = [ziarno & 0xFFFFFFFF]
        for i in range(1, 624):
            p = mt[-1]
            mt.append((1812433253 * (p ^ (p >> 30)) + i) & 0xFFFFFFFF)
        self.mt = mt
        self.bufor: list[int] = []
        self.poz = 0

    def _obrot(self):
        mt = self.mt
        for i in range(624):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7FFFFFFF)
            mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        wyj = []
        for y in mt:
            y ^= y >> 11
            y ^= (y << 7) & 0x9D2C5680
            y ^= (y << 15) & 0xEFC60000
            y ^= y >> 18
            wyj.append(y)
        self.bufor = wyj
        self.poz = 0

    def nastepna(self) -> int:
        if self.poz == 624 or not self.bufor:
            self._obrot()
        y = self.bufor[self.poz]
        self.poz += 1
        return y

    def losuj(self, r: int) -> int:
        """A draw for the range r: two outputs, ((u2 mod 2**31)*2**32 + u1) mod r."""
        u1 = self.nastepna()
        u2 = self.nastepna()
        q = ((u2 & 0x7FFFFFFF) << 32) | u1
        return q % r if r else 0


def proby(A, F, k, N, gen: MT19937, kolizje, konkurencyjne):
    losuj = gen.losuj
    for _ in range(N):
        obszary: dict[int, int] = {}
        for _ in range(F):
            wybrane = set()
            for _ in range(k):
                liczba = losuj(A)
                while liczba in wybrane:
                    liczba = losuj(A)
                wybrane.add(liczba)
            for a in wybrane:
                obszary[a] = obszary.get(a, 0) + 1
        c = kon = 0
        for n in obszary.values():
            if n > 1:
                c += n * (n - 1) // 2
                kon += 1
        kolizje[c] += 1
        konkurencyjne[kon] += 1


# ---------------------------------------------------------------------------
# The exact distributions of one trial and the lower-tail test.
# ---------------------------------------------------------------------------

# The program accumulates probabilities and moments in extended precision: each is compared with
# its exact value within this relative tolerance, plus the smallest subnormal double for values
# that a double cannot hold to full precision.
TOLERANCJA = Fraction(1, 10 ** 15)
NAJMNIEJSZY_DOUBLE = Fraction(1, 2 ** 1074)

# The longest distribution the program writes out; a longer one is refused.
MAKS_POZYCJI = 1_000_000


@functools.lru_cache(maxsize=None)
def _wybory(h: tuple, k: int) -> tuple:
    """Every way of splitting a new bidder's k areas over the occupancy levels of h (h[j] areas
    at level j): how many are taken from each level, and how many k-subsets do exactly that."""
    wynik = []
    x = [0] * len(h)
    zapas = [0] * (len(h) + 1)  # zapas[j]: areas at levels j and above
    for j in range(len(h) - 1, -1, -1):
        zapas[j] = zapas[j + 1] + h[j]

    def dalej(j: int, zostalo: int, waga: int):
        if zostalo == 0:
            wynik.append((tuple(x), waga))
            return
        if zapas[j] < zostalo:
            return
        for ile in range(min(zostalo, h[j]), -1, -1):
            x[j] = ile
            dalej(j + 1, zostalo - ile, waga * math.comb(h[j], ile))
        x[j] = 0

    dalej(0, k, 1)
    return tuple(wynik)


def _programme(A: int, F: int, k: int, najwyzszy: int, odrzuc=None) -> dict:
    """The occupancy histograms after F bidders, each with its number of elementary events
    (F-tuples of k-subsets) out of C(A, k)**F.  h[j] is the number of areas with j bidders; the
    level `najwyzszy` holds every area with that many bidders or more.  `odrzuc` drops a
    histogram for good: it must judge a count that never falls as bidders are added."""
    stany = {(A,) + (0,) * najwyzszy: 1}
    for _ in range(F):
        nowe: dict = {}
        for h, n in stany.items():
            for x, waga in _wybory(h, k):
                g = list(h)
                for j, ile in enumerate(x):
                    if ile:
                        g[j] -= ile
                        g[min(j + 1, najwyzszy)] += ile
                g = tuple(g)
                if odrzuc is None or not odrzuc(g):
                    nowe[g] = nowe.get(g, 0) + n * waga
        stany = nowe
    return stany


def _kolizje_histogramu(h: tuple) -> int:
    return sum(n * (j * (j - 1) // 2) for j, n in enumerate(h))


def _konkurencyjne_histogramu(h: tuple) -> int:
    return sum(h[2:])


def dlugosci_rozkladow(A: int, F: int, k: int) -> tuple[int, int]:
    """The numbers of entries of the two distributions the program writes out."""
    obszary = 1 if F <= 1 or k == 0 else min(A, F * k // 2) + 1
    return math.comb(F, 2) * k + 1, obszary


@functools.lru_cache(maxsize=None)
def rozklady(A: int, F: int, k: int) -> tuple[tuple, tuple]:
    """P(collisions = i) and P(competitive areas = i), exact, over the ranges the program
    writes out."""
    dl_kol, dl_obs = dlugosci_rozkladow(A, F, k)
    kol, obs = [0] * dl_kol, [0] * dl_obs
    for h, n in _programme(A, F, k, max(F, 1)).items():
        kol[_kolizje_histogramu(h)] += n
        obs[_konkurencyjne_histogramu(h)] += n
    mianownik = math.comb(A, k) ** F
    return (tuple(Fraction(n, mianownik) for n in kol), tuple(Fraction(n, mianownik) for n in obs))


@functools.lru_cache(maxsize=None)
def ogon(A: int, F: int, k: int, prog: int, kolizje: bool) -> Fraction:
    """P(collisions <= prog) or P(competitive areas <= prog), from a programme that drops every
    histogram already past the threshold; competitive areas need only the levels 0, 1 and 2+."""
    if prog < 0:
        return Fraction(0)
    if kolizje:
        stany = _programme(A, F, k, max(F, 1), lambda g: _kolizje_histogramu(g) > prog)
    else:
        stany = _programme(A, F, k, 2, lambda g: g[2] > prog)
    return Fraction(sum(stany.values()), math.comb(A, k) ** F)


def momenty(rozklad) -> tuple[Fraction, Fraction]:
    srednia = sum(i * p for i, p in enumerate(rozklad))
    return srednia, sum(i * i * p for i, p in enumerate(rozklad)) - srednia * srednia


def sprawdz_parametry_rozkladu(A: int, F: int, k: int):
    if A < 1:
        raise Blad(f"Liczba obszarów działania A musi wynosić co najmniej 1; podano {A}.", False, True)
    if F < 0:
        raise Blad(f"Liczba oferentów F nie może być ujemna (dozwolone od 0 wzwyż); podano {F}.", False, True)
    if not 0 <= k <= A:
        raise Blad(f"Liczba ofert składanych przez oferenta k musi należeć do przedziału od 0 do A = {A}; "
                   f"podano {k}.", False, True)


def czytaj_dane_rozkladu(tekst_a: str, tekst_f: str, tekst_k: str) -> tuple[int, int, int]:
    """A, F, k as the main window stores them for its distribution window: F and k refused when negative,
    with the window's own message."""
    A = str_to_int(tekst_a)
    F = czytaj_obserwowana_liczbe(tekst_f, "Liczba oferentów")
    k = czytaj_obserwowana_liczbe(tekst_k, "Liczba ofert składanych przez oferenta")
    sprawdz_parametry_rozkladu(A, F, k)
    return A, F, k


def czytaj_obserwowana_liczbe(tekst: str, nazwa: str) -> int:
    v = str_to_int(tekst)
    if v < 0:
        raise Blad(f"{nazwa} musi być liczbą od 0 do 2147483647; podano {v}.", False, True)
    return v


class Przyblizona:
    """A value the program accumulates in extended precision: its exact value, to be met within
    TOLERANCJA; an exact zero must be +0."""

    __slots__ = ("v",)

    def __init__(self, v):
        self.v = Fraction(v)

    def zgodna(self, g: float) -> bool:
        if self.v == 0:
            return g == 0 and math.copysign(1, g) > 0
        return abs(Fraction(g) - self.v) <= TOLERANCJA * abs(self.v) + NAJMNIEJSZY_DOUBLE

    def __repr__(self):
        return f"{float(self.v)!r} (within {float(TOLERANCJA)} relative)" if self.v else "0"


class Prawdopodobienstwo(Przyblizona):
    """A probability: also never outside [0, 1], however it was accumulated."""

    def zgodna(self, g: float) -> bool:
        return 0 <= g <= 1 and super().zgodna(g)


_LICZBA = r"(-?[0-9]+(?:[.,][0-9]+)?(?:E-?[0-9]+)?)"


def _wartosc_tekstu(tekst: str, sep: str) -> Fraction:
    return Fraction(tekst.replace(sep, "."))


def tekst_w_tolerancji(x: Fraction, tekst: str, sep: str) -> str | None:
    """None when `tekst` is the 17-digit number text of an extended value within TOLERANCJA of x
    (the text itself when only one text is possible); otherwise what was expected."""
    if x == 0:
        return None if tekst == "0" else "0"
    d = TOLERANCJA * abs(x)
    dol, gora = tekst_ext(ext(L(x - d)), sep), tekst_ext(ext(L(x + d)), sep)
    if tekst in (dol, gora):
        return None
    if dol == gora:
        return dol
    opis = f"a text from {dol} to {gora}"
    obcy = "," if sep == "." else "."
    if obcy in tekst or not re.fullmatch(_LICZBA, tekst):
        return opis
    v = _wartosc_tekstu(tekst, sep)
    if tekst_ext(L(v), sep) != tekst:  # not a text the number rule writes
        return opis
    a, b = sorted((_wartosc_tekstu(dol, sep), _wartosc_tekstu(gora, sep)))
    return None if a <= v <= b else opis


class Tekst:
    """A text holding number texts of accumulated extended values: the literal pieces must match
    exactly, each number piece (a Przyblizona) as tekst_w_tolerancji says."""

    def __init__(self, *czesci):
        self.czesci = czesci

    def roznica(self, got, sep: str) -> str | None:
        if not isinstance(got, str):
            return str(self)
        wzor = "".join(_LICZBA if isinstance(c, Przyblizona) else re.escape(c) for c in self.czesci)
        m = re.fullmatch(wzor, got)
        if not m:
            return str(self)
        liczby = [c for c in self.czesci if isinstance(c, Przyblizona)]
        for c, t in zip(liczby, m.groups()):
            opis = tekst_w_tolerancji(c.v, t, sep)
            if opis is not None:
                return f"{str(self)!r} with {opis} in place of {t}"
        return None

    def __str__(self):
        return "".join(c if isinstance(c, str) else "<" + repr(float(c.v)) + ">" for c in self.czesci)


def distribution(sep: str, tekst_a: str, tekst_f: str, tekst_k: str, w_json: bool):
    """What `distribution` writes: the JSON object, or the lines of its plain output."""
    A, F, k = czytaj_dane_rozkladu(tekst_a, tekst_f, tekst_k)
    if max(dlugosci_rozkladow(A, F, k)) > MAKS_POZYCJI:
        raise Blad("ponad limit obliczeń: za długi rozkład", False)
    kol, obs = rozklady(A, F, k)
    sk, wk = momenty(kol)
    so, wo = momenty(obs)
    if w_json:
        return {
            "A": A, "F": F, "k": k,
            "collisions": [Prawdopodobienstwo(p) for p in kol],
            "competitive": [Prawdopodobienstwo(p) for p in obs],
            "mean_collisions": Przyblizona(sk), "var_collisions": Przyblizona(wk),
            "mean_competitive": Przyblizona(so), "var_competitive": Przyblizona(wo),
        }
    return ([Tekst("Wartość oczekiwana liczby kolizji: ", Przyblizona(sk)),
             Tekst("Wariancja liczby kolizji: ", Przyblizona(wk)),
             Tekst("Wartość oczekiwana liczby obszarów konkurencyjnych: ", Przyblizona(so)),
             Tekst("Wariancja liczby obszarów konkurencyjnych: ", Przyblizona(wo)),
             "Rozkład liczby kolizji (liczba, prawdopodobieństwo):"]
            + [Tekst(f"{i}\t", Prawdopodobienstwo(p)) for i, p in enumerate(kol)]
            + ["Rozkład liczby obszarów konkurencyjnych (liczba, prawdopodobieństwo):"]
            + [Tekst(f"{i}\t", Prawdopodobienstwo(p)) for i, p in enumerate(obs)])


def test_podzialu(sep: str, tekst_a: str, tekst_f: str, tekst_k: str, tekst_t: str, tekst_c: str,
                  w_json: bool):
    """What `test` writes: the two lower tails and the sentence on what they mean. The market is taken
    in when the window opens, before t and c are read."""
    A, F, k = czytaj_dane_rozkladu(tekst_a, tekst_f, tekst_k)
    t = czytaj_obserwowana_liczbe(tekst_t, "Liczba kolizji")
    c = czytaj_obserwowana_liczbe(tekst_c, "Liczba obszarów konkurencyjnych")
    pk = Prawdopodobienstwo(ogon(A, F, k, t, True))
    po = Prawdopodobienstwo(ogon(A, F, k, c, False))
    zdanie = Tekst("Jeśli oferenci wybierali obszary niezależnie, tak mało kolizji (≤ " + tekst_int64(t, sep) +
                   ") zdarza się z prawdopodobieństwem ", pk,
                   ", a tak mało obszarów konkurencyjnych (≤ " + tekst_int64(c, sep) + ") z prawdopodobieństwem ",
                   po, "; im mniejsze prawdopodobieństwo, tym mocniejsza przesłanka podziału rynku.")
    if w_json:
        return {"p_collisions": pk, "p_competitive": po, "text": zdanie}
    return [Tekst(f"P(liczba kolizji ≤ {t}) = ", pk),
            Tekst(f"P(liczba obszarów konkurencyjnych ≤ {c}) = ", po),
            zdanie]


# ---------------------------------------------------------------------------
# Known values: the model checks itself before it judges the program.
# ---------------------------------------------------------------------------

def _przez_wyliczenie(A: int, F: int, k: int) -> tuple[tuple, tuple]:
    """Both distributions by visiting every elementary event: for tiny markets only."""
    dl_kol, dl_obs = dlugosci_rozkladow(A, F, k)
    kol, obs = [0] * dl_kol, [0] * dl_obs
    zbiory = list(itertools.combinations(range(A), k))
    for wybor in itertools.product(zbiory, repeat=F):
        ile = [0] * A
        for zbior in wybor:
            for a in zbior:
                ile[a] += 1
        kol[sum(n * (n - 1) // 2 for n in ile)] += 1
        obs[sum(1 for n in ile if n > 1)] += 1
    m = len(zbiory) ** F
    return tuple(Fraction(n, m) for n in kol), tuple(Fraction(n, m) for n in obs)


def samosprawdzenie():
    bledy = []

    def rowne(nazwa, oczekiwane, otrzymane):
        if oczekiwane != otrzymane:
            bledy.append(f"{nazwa}: {oczekiwane!r} != {otrzymane!r}")

    g = MT19937(5489)
    rowne("MT19937(5489) first output", 3499211612, g.nastepna())
    g = MT19937(5489)
    for _ in range(9999):
        g.nastepna()
    rowne("MT19937(5489) 10000th output", 4123659995, g.nastepna())
    for (n, k), c in {(5, 2): 10, (6, 3): 20, (4, 2): 6, (9, 3): 84, (7, 1): 7, (2, 3): 0,
                      (0, 0): 1, (3, 0): 1}.items():
        rowne(f"C({n},{k})", c, symbol_newtona(n, k))
    d = lambda x: L(Fraction(x))
    for wartosc, tekst in [(d(0), "0"), (d(0.5), "0.5"), (dbl(L(Fraction(1, 6))), "0.16666666666666"),
                           (dbl(L(Fraction(2, 3))), "0.66666666666666"), (L(Fraction(3, 2) * Fraction(1, 10**6)), "1.5E-6"),
                           (d(10**15), "1E15"), (d(10**15 - 1), "999999999999999"), (d(2.5e20), "2.5E20"),
                           (L(0, True), "-0"), (d(7), "7"), (d(-(10**14 - 1)), "-99999999999999"),
                           (d(-(10**14)), "-1E14"), (L(PROG_WYKLADNICZY), "0.00001"),
                           (L(PROG_WYKLADNICZY / 10), "1E-6")]:
        rowne(f"FloatToStr({wartosc})", tekst, tekst_double(wartosc, "."))
    rowne("FloatToStr(1/6, ',')", "0,16666666666666", tekst_double(dbl(L(Fraction(1, 6))), ","))
    for x, t in [(Fraction(1, 16), "0.062"), (Fraction(3, 16), "0.188"), (Fraction(7, 2), "3.5"),
                 (Fraction(3), "3")]:
        rowne(f"three decimals {x}", t, tekst_trzy_miejsca(L(x), "."))
    rowne("interval", "[0.5 ; 1.25]", tekst_przedzialu(d(0.5), d(1.25), "."))
    for t, v in [(" 12", 12), ("+12", 12), ("012", 12), ("$1F", 31), ("0x1F", 31), ("x1F", 31),
                 ("&17", 15), ("%101", 5), ("-2147483648", -2 ** 31), ("$FFFFFFFF", -1)]:
        rowne(f"StrToInt({t!r})", v, str_to_int(t))
    for t in ["2147483648", "12 ", "1.5", "", "+", "$", "0x", "1e3"]:
        try:
            str_to_int(t)
            bledy.append(f"StrToInt({t!r}) accepted")
        except Blad as b:
            rowne(f"StrToInt({t!r}) message", f'"{t}" is an invalid integer', b.tekst)
    w = Formularz(".").exact("9", "3", "3")
    rowne("default entries Omega", 84 ** 3, w["Omega"].v)
    rowne("default entries probability", dbl(ext(L(Fraction(1680, 84 ** 3)))).v, w["probability"].v)
    rowne("default entries Label6", "4", w["texts"]["Label6"])
    w = Formularz(".").exact("4", "2", "2")
    rowne("4 2 2 Label4", "0.16666666666666", w["texts"]["Label4"])
    w = Formularz(".").simulate("3", "2", "3", "100", 1)
    rowne("3 2 3 100 grid row 4", ["rozkład ilości obszarów konkurencyjnych", "0", "0", "0", "1"], w["grid"][4])
    rowne("3 2 3 100 interval", "[3 ; 3]", w["texts"]["LabeledEdit7"])
    w = Formularz(".").simulate("0", "0", "0", "-5", 1)
    rowne("N = -5 grid", "-0", w["grid"][3][1])
    rowne("N = -5 lower end is -0", True, w["LKonKol"].ujemne and w["LKonKol"].v == 0)
    rowne("sqrt(2) in extended", ext(L(Fraction(13043817825332782212, 2 ** 63))).v, pierwiastek_ext(L(2)).v)

    # The programme over histograms against plain enumeration of every elementary event.
    for A, F, k in [(3, 2, 1), (4, 3, 2), (5, 3, 2), (3, 3, 3), (5, 2, 0), (2, 4, 1), (4, 1, 3), (3, 0, 2),
                    (6, 3, 3), (7, 2, 3), (1, 4, 1)]:
        rowne(f"distributions {A} {F} {k} by enumeration", _przez_wyliczenie(A, F, k), rozklady(A, F, k))
    rowne("distribution 4 2 2", ((Fraction(1, 6), Fraction(2, 3), Fraction(1, 6)),) * 2, rozklady(4, 2, 2))
    # Moments against their closed forms: pairs of bidders overlap hypergeometrically and
    # uncorrelatedly; an area is competitive unless at most one bidder took it.
    for A, F, k in [(10, 5, 3), (12, 6, 4), (7, 4, 7), (9, 1, 2), (1, 3, 1), (11, 0, 4), (5, 6, 1)]:
        kol, obs = rozklady(A, F, k)
        par = math.comb(F, 2)
        p = Fraction(k, A)
        wariancja = par * k * k * (A - k) ** 2 / Fraction(A * A * (A - 1)) if A > 1 else 0
        srednia_obs = A * (1 - (1 - p) ** F - F * p * (1 - p) ** (F - 1)) if F else 0
        rowne(f"collision moments {A} {F} {k}", (par * k * k / Fraction(A), wariancja), momenty(kol))
        rowne(f"mean competitive areas {A} {F} {k}", srednia_obs, momenty(obs)[0])
    # The pruned programmes against sums of the whole distributions, thresholds past both ends.
    for A, F, k in [(8, 4, 3), (6, 5, 2), (5, 3, 5), (9, 2, 4), (4, 1, 2)]:
        kol, obs = rozklady(A, F, k)
        for prog in range(-1, len(kol) + 2):
            rowne(f"P(collisions <= {prog}) {A} {F} {k}", sum(kol[:prog + 1]) if prog >= 0 else 0,
                  ogon(A, F, k, prog, True))
        for prog in range(-1, len(obs) + 2):
            rowne(f"P(competitive <= {prog}) {A} {F} {k}", sum(obs[:prog + 1]) if prog >= 0 else 0,
                  ogon(A, F, k, prog, False))
    bez_kolizji = math.prod(Fraction(math.comb(1000 - 5 * i, 5), math.comb(1000, 5)) for i in range(100))
    rowne("P(collisions <= 0) 1000 100 5", bez_kolizji, ogon(1000, 100, 5, 0, True))
    rowne("P(competitive <= 0) 1000 100 5", bez_kolizji, ogon(1000, 100, 5, 0, False))
    for x, t, sep, dobry in [(Fraction(1, 6), "0.16666666666666", ".", True),
                             (Fraction(1, 6), "0.16666666666667", ".", False),
                             (Fraction(1, 6), "0,16666666666666", ".", False),
                             (Fraction(1, 6), "0,16666666666666", ",", True),
                             (Fraction(1), "1", ".", True), (Fraction(1), "0.99999999999999", ".", True),
                             (Fraction(1), "0.9999999999999", ".", False), (Fraction(0), "0", ".", True),
                             (Fraction(0), "1E-300", ".", False), (Fraction(1, 10 ** 70), "1E-70", ".", True),
                             (Fraction(1, 10 ** 70), "1.00000000000001E-70", ".", False)]:
        rowne(f"text {t!r} of {float(x)}", dobry, tekst_w_tolerancji(x, t, sep) is None)
    if bledy:
        raise SystemExit("the Python model fails its own known values:\n  " + "\n  ".join(bledy))


# ---------------------------------------------------------------------------
# Cases.
# ---------------------------------------------------------------------------

# Texts of the integer parser, each with its reading (None: refused).
TEKSTY_PARSERA = ["$1F", " 12", "12 ", "+7", "&17", "%101", "0x10", "2147483648", "-2147483648",
                  "", "1.5", "\t3", "0X0a", "-$3", "x7", "007", "-0", "+", "-", "$", "&8", "%2",
                  "1e3", "$FFFFFFFF", "$100000000", "12a", "٣", " -$10", "- 5", "$-1", "0x-1",
                  "\t\t+0x1f", "%", "&", "  ", "-2147483649", "4294967295", "%" + "1" * 32,
                  "0" * 254 + "7", "0" * 256, "+-1", "0x0x1", "1_000"]


def tekst_liczby(los: random.Random, v: int) -> str:
    """The value v, mostly in plain digits, sometimes in another accepted spelling."""
    r = los.random()
    if r < 0.8 or v < 0:
        return str(v)
    if r < 0.85:
        return "$" + format(v, "X")
    if r < 0.88:
        return "0x" + format(v, "x")
    if r < 0.91:
        return "&" + format(v, "o")
    if r < 0.93:
        return "%" + format(v, "b")
    if r < 0.96:
        return los.choice([" ", "\t", "  "]) + str(v)
    if r < 0.98:
        return "+" + str(v)
    return "00" + str(v)


def _blisko_przepelnienia(los: random.Random):
    """A, F, k with C(A, k)**F just below or just above the double's range."""
    A = los.randint(4, 400)
    k = los.randint(1, max(1, min(A - 1, 40)))
    c = math.comb(A, k)
    if c < 2:
        return A, 1, k
    F = int(1024 / math.log2(c))
    while c ** (F + 1) < 2 ** 1024:
        F += 1
    while c ** F >= 2 ** 1024:
        F -= 1
    return A, max(0, F + los.choice([0, 0, 1])), k


def _czule_na_zaokraglenie(los: random.Random):
    """A, F, k whose results depend on rounding twice (extended, then double): a
    collision-free count or an Omega that one rounding straight to a double gets wrong."""
    for _ in range(3000):
        A = los.randint(20, 3000)
        k = los.randint(1, min(A - 1, 40))
        c = math.comb(A, k)
        F = los.randint(2, max(2, int(1020 / math.log2(c))))
        if c ** F >= 2 ** 1023:
            continue
        if dbl(potega_ext(c, F)).v != dbl(L(c ** F)).v:
            return A, F, k
        if F * k <= A:
            f = Formularz(".")
            f.A, f.F, f.k = A, F, k
            if f.zdarzen_na_zero().v != f.zdarzen_na_zero(dbl).v:
                return A, F, k
    return A, F, k


def parametry_exact(los: random.Random):
    r = los.random()
    if r < 0.03:
        return _czule_na_zaokraglenie(los)
    if r < 0.3:
        return los.randint(1, 12), los.randint(0, 6), los.randint(0, 4)
    if r < 0.55:
        return los.randint(1, 120), los.randint(0, 20), los.randint(0, 10)
    if r < 0.65:
        return _blisko_przepelnienia(los)
    if r < 0.72:  # coefficients beyond 2**53 and 2**64
        A = los.randint(55, 400)
        k = los.randint(A // 4, A // 2)
        c = math.comb(A, k)
        F = los.randint(1, max(1, int(1020 / max(1.0, math.log2(c)))))
        return A, F, k
    if r < 0.78:  # the largest number of collisions beyond 2**53 and 2**64
        k = los.choice([0, 1, 2, 5, 1000, 2 ** 31 - 1, los.randint(1, 2 ** 31 - 1)])
        F = los.choice([2 ** 31 - 1, 2 ** 31 - 2, los.randint(10 ** 8, 2 ** 31 - 1), 134217728])
        A = los.choice([k, k + los.randint(0, 3)]) if k < 100 else k
        return min(A, 2 ** 31 - 1), F, k
    if r < 0.84:  # huge A
        return (los.choice([2 ** 31 - 1, 2 ** 31 - 2, 10 ** 9]), los.randint(0, 3),
                los.choice([0, 1, 2, 3]))
    if r < 0.92:  # F·k = A and its neighbours
        F, k = los.randint(1, 12), los.randint(1, 10)
        return F * k + los.choice([0, 0, -1, 1]), F, k
    edge = los.choice(["k0", "kA", "F0", "F1", "A1", "kgtA", "Aneg", "F0kgtA", "A0"])
    A, F, k = los.randint(1, 60), los.randint(0, 8), los.randint(0, 6)
    return {
        "k0": (A, F, 0), "kA": (A, F, A), "F0": (A, 0, min(k, A)), "F1": (A, 1, min(k, A)),
        "A1": (1, F, min(k, 1)), "kgtA": (A, max(1, F), A + los.randint(1, 5)),
        "Aneg": (-los.randint(0, 10), F, k), "F0kgtA": (A, 0, A + los.randint(1, 3)),
        "A0": (0, F, k),
    }[edge]


def parametry_simulate(los: random.Random, duze: bool):
    r = los.random()
    if r < 0.45:
        A = los.randint(1, 12)
        return A, los.randint(0, 6), los.randint(0, min(A, 4)), los.randint(1, 300)
    if r < 0.7:
        A = los.randint(1, 120)
        F, k = los.randint(0, 20), los.randint(0, min(A, 10))
        budzet = 150_000 if duze else 20_000
        return A, F, k, los.randint(1, max(1, min(2000, budzet // max(1, F * k))))
    if r < 0.78:  # F·k = A, many bidders per area
        F, k = los.randint(2, 10), los.randint(1, 5)
        return F * k, F, k, los.randint(1, 200)
    if r < 0.84:  # more collisions than the 101 entries of the old tallies
        F = los.randint(15, 40)
        return los.randint(F, 300), F, 1, los.randint(1, 60)
    A, F, k = los.randint(1, 30), los.randint(0, 6), los.randint(0, 4)
    edge = los.choice(["N0", "Nneg", "kgtA", "F0", "k0", "A1", "kA", "F1", "hugeA", "hugeAnodraw",
                       "Rlimit", "Alimit", "Nmin", "Aneg", "omega", "F0kgtA"])
    return {
        "N0": (A, F, min(k, A), 0), "Nneg": (A, F, min(k, A), -los.randint(1, 2 ** 31)),
        "kgtA": (A, max(1, F), A + los.randint(1, 3), los.randint(-2, 50)),
        "F0": (A, 0, k, los.randint(1, 100)), "k0": (A, F, 0, los.randint(1, 100)),
        "A1": (1, F, min(k, 1), los.randint(1, 100)), "kA": (A, F, A, los.randint(1, 100)),
        "F1": (A, 1, min(k, A), los.randint(1, 100)),
        "hugeA": (los.choice([10_000_000, 9_999_999]), los.randint(1, 3), los.randint(1, 2), los.randint(1, 5)),
        "hugeAnodraw": (2 ** 31 - 1, los.choice([0, 3]), 0, los.randint(1, 50)),
        "Rlimit": (10, los.choice([4473, 5000, 2 ** 31 - 1]), los.choice([1, 2]), 10),
        "Alimit": (10_000_001, 1, 1, 5),
        "Nmin": (A, F, min(k, A), -2 ** 31),
        "Aneg": (-los.randint(1, 5), los.choice([0, F]), los.choice([0, k]), los.randint(1, 20)),
        # Confirming these data fails (Omega overflows, or 0 to the power 0); the batch still runs.
        "omega": (100, los.randint(60, 100), 2, los.randint(1, 5)),
        "F0kgtA": (A, 0, A + los.randint(1, 3), los.randint(1, 20)),
    }[edge]


def parametry_rozkladu(los: random.Random):
    """A, F, k for the exact distributions: mostly well within the program's budget and small
    enough for the model, some degenerate, some refused."""
    r = los.random()
    if r < 0.6:
        A = los.randint(1, 12)
        return A, los.randint(0, 6), los.randint(0, min(A, 4))
    if r < 0.72:
        A = los.randint(1, 24)
        return A, los.randint(0, 8), los.randint(0, min(A, 3))
    if r < 0.78:  # F·k = A and its neighbours: every area may be taken
        F, k = los.randint(2, 6), los.randint(1, 3)
        return F * k + los.choice([0, -1, 1]), F, k
    if r < 0.82:
        # Nearly every area in every bid: almost surely all areas competitive, so the variance of
        # their number is tiny beside the terms it is the difference of.
        A = los.randint(12, 30)
        return A, los.randint(7, 10), A - los.choice([1, 1, 2])
    if r < 0.92:
        A, F, k = los.randint(1, 12), los.randint(0, 6), los.randint(0, 4)
        edge = los.choice(["F0", "F1", "k0", "kA", "A1", "F2k1", "kA1"])
        return {
            "F0": (A, 0, min(k, A)), "F1": (A, 1, min(k, A)), "k0": (A, F, 0), "kA": (A, min(F, 5), A),
            "A1": (1, F, min(k, 1)), "F2k1": (A, 2, 1), "kA1": (max(A, 2), F, max(A, 2) - 1),
        }[edge]
    if r < 0.97:  # refused: no areas, more offers than areas, negative counts
        A, F, k = los.randint(1, 12), los.randint(0, 6), los.randint(0, 4)
        return los.choice([(-los.randint(0, 5), F, k), (A, F, A + los.randint(1, 3)), (A, -los.randint(1, 9), k),
                           (A, F, -los.randint(1, 3)), (-1, -1, -1), (0, 0, 0), (A, -2 ** 31, k)])
    # Beyond the budget: a collision distribution of more than a million entries.
    F = los.randint(1500, 5000)
    k = los.randint(1, 3)
    return los.choice([k, k + 1, 1000]), F, k


def parametry_testu(los: random.Random):
    """A, F, k, t, c for the lower-tail test."""
    r = los.random()
    if r < 0.55 or r >= 0.9:
        A, F, k = parametry_rozkladu(los) if r >= 0.9 else (0, 0, 0)
        if r < 0.55 or F > 10:
            A = los.randint(1, 12)
            F, k = los.randint(0, 6), los.randint(0, min(A, 4))
        R = math.comb(max(F, 0), 2) * max(k, 0)
        M = max(0, min(A, max(F, 0) * max(k, 0) // 2))
        return A, F, k, los.randint(0, R + 1), los.randint(0, M + 1)
    if r < 0.72:
        # Small thresholds far beyond the whole distributions: only the states within them live.
        A = los.randint(30, 1000)
        return A, los.randint(2, 40), los.randint(1, 5), los.randint(0, 2), los.randint(0, 2)
    A = los.randint(1, 12)
    F, k = los.randint(0, 6), los.randint(0, min(A, 4))
    duzy = [2 ** 31 - 1, 10 ** 6, math.comb(F, 2) * k, math.comb(F, 2) * k + 1, min(A, F * k // 2)]
    if r < 0.8:  # thresholds at and past the largest counts
        return A, F, k, los.choice(duzy), los.choice(duzy)
    # A negative threshold is refused, also before invalid A, F, k.
    zly = [-1, -2 ** 31, -los.randint(2, 100)]
    if los.random() < 0.3:
        A = los.choice([0, -3, A])
    return los.choice([(A, F, k, los.choice(zly), los.randint(0, 5)), (A, F, k, los.randint(0, 5), los.choice(zly)),
                       (A, F, k, los.choice(zly), los.choice(zly))])


DUZE_PROBY = [
    # Sums of i*i*tally[i] beyond 2**63: 4472 bidders all in one area, R = 9997156.
    ("simulate", ["1", "4472", "1", "100000"], 7, True),
    ("simulate", ["10000000", "2", "1", "20"], 3, True),
    ("simulate", ["100", "14", "7", "20000"], 11, True),
    # Rare counts: grid frequencies below 0.00001 take the exponent form.
    ("simulate", ["2", "20", "1", "200000"], 5, True),
    # Exact distributions towards the upper end of what the program promises to answer.
    ("distribution", ["30", "9", "4"], None, True),
    ("distribution", ["40", "10", "4"], None, False),
    ("test", ["1000", "100", "5", "3", "3"], None, True),
]

POLECENIA = ("exact", "simulate", "distribution", "test")
# The shares of the commands in the generated mix.
UDZIALY = {"exact": 0.3, "simulate": 0.3, "distribution": 0.2, "test": 0.2}


def przypadki(los: random.Random, liczba: int, duze: bool, polecenia=POLECENIA):
    """Cases (command, its texts, seed or None, whether with --json)."""
    wynik = []
    if duze:
        wynik.extend(p for p in DUZE_PROBY if p[0] in polecenia)
    udzialy = [UDZIALY[p] for p in polecenia]
    while len(wynik) < liczba:
        polecenie = los.choices(polecenia, udzialy)[0]
        if polecenie == "exact":
            A, F, k = parametry_exact(los)
            teksty = [tekst_liczby(los, v) for v in (A, F, k)]
            if los.random() < 0.06:
                teksty[los.randrange(3)] = los.choice(TEKSTY_PARSERA)
            wynik.append(("exact", teksty, None, True))
        elif polecenie == "simulate":
            A, F, k, N = parametry_simulate(los, duze)
            teksty = [tekst_liczby(los, v) for v in (A, F, k, N)]
            if los.random() < 0.06:
                teksty[los.randrange(4)] = los.choice(TEKSTY_PARSERA)
            ziarno = los.choice([0, 1, 2 ** 32 - 1, los.randrange(2 ** 32), los.randrange(2 ** 32)])
            wynik.append(("simulate", teksty, ziarno, True))
        else:
            wartosci = parametry_rozkladu(los) if polecenie == "distribution" else parametry_testu(los)
            teksty = [tekst_liczby(los, v) for v in wartosci]
            if los.random() < 0.05:
                # An empty threshold is a usage error of the command line, not a number to read.
                teksty[los.randrange(len(teksty))] = los.choice([t for t in TEKSTY_PARSERA if t])
            wynik.append((polecenie, teksty, None, los.random() < 0.8))
    return wynik[:liczba] if not duze else wynik


# ---------------------------------------------------------------------------
# Running the program and comparing.
# ---------------------------------------------------------------------------

def separator_z_locale() -> str:
    """The decimal separator of the user's locale, as the program reads it at start."""
    try:
        locale_mod.setlocale(locale_mod.LC_ALL, "")
        sep = locale_mod.localeconv()["decimal_point"]
        locale_mod.setlocale(locale_mod.LC_ALL, "C")
        return sep[:1] or "."
    except locale_mod.Error:
        return "."


def oczekiwane(polecenie, teksty, ziarno, w_json, sep):
    f = Formularz(sep)
    try:
        if polecenie == "exact":
            return f.exact(*teksty)
        if polecenie == "simulate":
            return f.simulate(*teksty, ziarno)
        if polecenie == "distribution":
            return distribution(sep, *teksty, w_json)
        return test_podzialu(sep, *teksty, w_json)
    except Blad as b:
        return b


def porownaj_wartosc(sciezka, ocz, got, roznice, sep="."):
    if isinstance(ocz, Przyblizona):
        ok = isinstance(got, (int, float)) and not isinstance(got, bool)
        if not ok or not math.isfinite(float(got)) or not ocz.zgodna(float(got)):
            roznice.append((sciezka, repr(ocz), json.dumps(got)))
    elif isinstance(ocz, Tekst):
        opis = ocz.roznica(got, sep)
        if opis is not None:
            roznice.append((sciezka, opis, json.dumps(got, ensure_ascii=False)))
    elif isinstance(ocz, L):
        ok = isinstance(got, (int, float)) and not isinstance(got, bool)
        if ok:
            g = float(got)
            ok = (math.isfinite(g) and Fraction(g) == ocz.v
                  and (ocz.v != 0 or (math.copysign(1, g) < 0) == ocz.ujemne))
        if not ok:
            pokaz = float(ocz.v) if ocz.v != 0 else (-0.0 if ocz.ujemne else 0.0)
            roznice.append((sciezka, repr(pokaz), json.dumps(got)))
    elif isinstance(ocz, dict):
        if not isinstance(got, dict):
            roznice.append((sciezka, "an object", json.dumps(got)[:200]))
            return
        for klucz, wartosc in ocz.items():
            if klucz not in got:
                roznice.append((f"{sciezka}.{klucz}", "present", "missing"))
            else:
                porownaj_wartosc(f"{sciezka}.{klucz}", wartosc, got[klucz], roznice, sep)
    elif isinstance(ocz, list):
        if not isinstance(got, list) or len(got) != len(ocz):
            roznice.append((sciezka, f"a list of {len(ocz)}",
                            f"a list of {len(got)}" if isinstance(got, list) else json.dumps(got)[:200]))
            return
        for i, (o, g) in enumerate(zip(ocz, got)):
            porownaj_wartosc(f"{sciezka}[{i}]", o, g, roznice, sep)
    elif ocz != got or type(ocz) is not type(got):
        roznice.append((sciezka, json.dumps(ocz, ensure_ascii=False), json.dumps(got, ensure_ascii=False)))


def argumenty_cli(polecenie, teksty, ziarno, w_json):
    """The command line of a case, after the program's name."""
    argumenty = [polecenie] + (["--json"] if w_json else [])
    if ziarno is not None:
        argumenty += ["--seed", str(ziarno)]
    if polecenie == "test":
        # "=" keeps a threshold that starts with "-" a value.
        argumenty += ["--collisions=" + teksty[3], "--competitive=" + teksty[4]]
        teksty = teksty[:3]
    return argumenty + ["--"] + list(teksty)


def uruchom_cli(cli, argumenty):
    p = subprocess.run([cli] + argumenty, capture_output=True, timeout=900, stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def sprawdz(cli, przypadek, sep):
    polecenie, teksty, ziarno, w_json = przypadek
    ocz = oczekiwane(polecenie, teksty, ziarno, w_json, sep)
    kod, out, err = uruchom_cli(cli, argumenty_cli(*przypadek))
    pierwsza = err.split("\n", 1)[0]
    roznice = []
    if isinstance(ocz, Blad):
        if kod != 1:
            roznice.append(("exit code", f"1 ({ocz.tekst})", f"{kod} {pierwsza!r}"))
        elif ocz.dokladny and pierwsza != ocz.tekst:
            roznice.append(("stderr", ocz.tekst, pierwsza))
        elif not ocz.platforma and pierwsza.startswith(PLATFORMA):
            roznice.append(("stderr", f"a refusal ({ocz.tekst})", pierwsza))
        if out:
            roznice.append(("stdout", "nothing", out[:200]))
        return roznice
    if kod != 0:
        return [("exit code", "0", f"{kod} {pierwsza!r}")]
    if not w_json:
        if not out.endswith("\n"):
            return [("stdout", "lines ending in a newline", repr(out[-200:]))]
        porownaj_wartosc("line", ocz, out[:-1].split("\n"), roznice, sep)
        return roznice
    try:
        got = json.loads(out)
    except json.JSONDecodeError as e:
        return [("json", "an object", f"{e}: {out[:200]!r}")]
    porownaj_wartosc("", ocz, got, roznice, sep)
    return roznice


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--liczba", type=int, default=1000, help="how many cases")
    ap.add_argument("--ziarno", type=int, default=1, help="seed of the case generator")
    ap.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "zmowy-cli"))
    ap.add_argument("--duze", action="store_true", help="also large batches (slow)")
    ap.add_argument("--pokaz", type=int, default=20, help="mismatching fields shown per case")
    ap.add_argument("--polecenia", default=",".join(POLECENIA),
                    help="the commands to generate cases of, separated by commas (default: all)")
    a = ap.parse_args()
    polecenia = tuple(p for p in a.polecenia.split(",") if p)
    if not polecenia or any(p not in POLECENIA for p in polecenia):
        ap.error("--polecenia takes a list of " + ", ".join(POLECENIA))
    samosprawdzenie()
    sep = separator_z_locale()
    los = random.Random(a.ziarno)
    zgodne = niezgodne = 0
    for nr, przypadek in enumerate(przypadki(los, a.liczba, a.duze, polecenia)):
        try:
            roznice = sprawdz(a.cli, przypadek, sep)
        except subprocess.TimeoutExpired:
            roznice = [("run", "an answer", "timeout")]
        if roznice:
            niezgodne += 1
            print(f"case {nr}: zmowy-cli {shlex.join(argumenty_cli(*przypadek))}")
            for pole, o, g in roznice[:a.pokaz]:
                print(f"  {pole}: expected {o}, got {g}")
            if len(roznice) > a.pokaz:
                print(f"  ... {len(roznice) - a.pokaz} more")
        else:
            zgodne += 1
        sys.stdout.flush()
    print(f"{zgodne} passed, {niezgodne} failed")
    sys.exit(1 if niezgodne else 0)


if __name__ == "__main__":
    main()
