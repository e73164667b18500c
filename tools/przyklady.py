#!/usr/bin/env python3
"""Writes the sample data files of docs/przyklady/: three markets, each in the long, matrix and OCDS
forms, and a fourth of towns that differ in pull, in the long form. The seed is fixed, so running it
again gives the same bytes."""

import json
import pathlib
import random

ZIARNO = 20241216
KATALOG = pathlib.Path(__file__).resolve().parent.parent / "docs" / "przyklady"

WOJEWODZTWA = [
    "dolnośląskie", "kujawsko-pomorskie", "lubelskie", "lubuskie", "łódzkie", "małopolskie",
    "mazowieckie", "opolskie", "podkarpackie", "podlaskie", "pomorskie", "śląskie",
    "świętokrzyskie", "warmińsko-mazurskie", "wielkopolskie", "zachodniopomorskie",
]
FIRMY_PL = [
    "Przedsiębiorstwo Budowlane Żuraw sp. z o.o.", "Łukasz Gęsiak Usługi Drogowe",
    "Świętokrzyskie Kruszywa S.A.", "Zakład Robót Ziemnych „Bóbr”", "Mosty Śląsk sp.j.",
    "Gaźnik Transport", "Kałuża i Syn s.c.", "Północne Drogi Żółkiewski",
    "Dźwig-Bud Ewa Wąsik", "Ćwikła Asfalty", "Źródło Inżynieria", "Jeż Budownictwo Ogólne",
]


def losowy(rng):
    """12 firms choosing 4 to 8 of 30 areas each at random."""
    firmy = [f"Firma {i:02d}" for i in range(1, 13)]
    obszary = [f"Obszar {i:02d}" for i in range(1, 31)]
    return firmy, obszary, {f: sorted(rng.sample(obszary, rng.randint(4, 8))) for f in firmy}


def podzial(rng):
    """12 firms in 3 groups of 4; each group keeps to its own 10 of 30 CPV codes, 4 to 8 a firm."""
    firmy = [f"Wykonawca {chr(ord('A') + i)}" for i in range(12)]
    obszary = [f"{45000000 + 10000 * i:08d}" for i in range(30)]
    oferty = {}
    for i, f in enumerate(firmy):
        blok = obszary[10 * (i // 4):10 * (i // 4) + 10]
        oferty[f] = sorted(rng.sample(blok, rng.randint(4, 8)))
    return firmy, obszary, oferty


def polski(rng):
    """12 firms with Polish names choosing 3 to 6 of the 16 voivodeships at random."""
    return FIRMY_PL, WOJEWODZTWA, {f: sorted(rng.sample(WOJEWODZTWA, rng.randint(3, 6))) for f in FIRMY_PL}


def oblegane(rng):
    """30 firms and 40 towns: each firm bids in each of the 8 large towns with probability 0.6 and in each
    of the 32 small ones with probability 0.05, independently of the others. Nobody colludes; the towns
    only differ in how many firms they draw."""
    firmy = [f"Firma {i:02d}" for i in range(1, 31)]
    obszary = [f"Miasto {i:02d}" for i in range(1, 9)] + [f"Gmina {i:02d}" for i in range(1, 33)]
    oferty = {}
    for f in firmy:
        oferty[f] = [o for i, o in enumerate(obszary) if rng.random() < (0.6 if i < 8 else 0.05)]
    return firmy, obszary, oferty


def wiersze_dlugie(firmy, oferty, rng):
    wiersze = [(f, o) for f in firmy for o in oferty[f]]
    rng.shuffle(wiersze)
    return wiersze


def pole(tekst, sep):
    """A CSV field, quoted when it holds the separator or a quote."""
    if sep in tekst or '"' in tekst:
        return '"' + tekst.replace('"', '""') + '"'
    return tekst


def zapisz(nazwa, tekst, kodowanie="utf-8"):
    (KATALOG / nazwa).write_bytes(tekst.encode(kodowanie))


def dlugi(nazwa, naglowek, wiersze, sep, kodowanie="utf-8"):
    linie = [sep.join(naglowek)] if naglowek else []
    linie += [sep.join(pole(x, sep) for x in w) for w in wiersze]
    zapisz(nazwa, "\r\n".join(linie) + "\r\n", kodowanie)


def macierz(nazwa, firmy, obszary, oferty, sep, jedynka, zero, kodowanie="utf-8"):
    linie = [sep.join([pole("firma", sep)] + [pole(o, sep) for o in obszary])]
    for f in firmy:
        linie.append(sep.join([pole(f, sep)] + [jedynka if o in oferty[f] else zero for o in obszary]))
    zapisz(nazwa, "\r\n".join(linie) + "\r\n", kodowanie)


def postepowania(prefiks, firmy, obszary, oferty):
    """One tender per area, its bidders being the firms that bid there."""
    for i, o in enumerate(obszary):
        oferenci = [(j, f) for j, f in enumerate(firmy) if o in oferty[f]]
        yield f"{prefiks}-{i + 1:04d}", o, oferenci


def ocds_losowy(firmy, obszary, oferty):
    """Release package; the area is the buyer's region, found through parties[]."""
    wydania = []
    for ocid, o, oferenci in postepowania("ocds-przyklad-los", firmy, obszary, oferty):
        kupujacy = {"id": f"zam-{ocid[-4:]}", "name": f"Zamawiający {o}", "roles": ["buyer"],
                    "address": {"region": o}}
        wydania.append({
            "ocid": ocid, "id": f"{ocid}-1", "date": "2024-03-01T00:00:00Z", "tag": ["tender"],
            "initiationType": "tender",
            "parties": [kupujacy] + [{"id": f"F{j + 1:02d}", "name": f, "roles": ["tenderer"]}
                                     for j, f in oferenci],
            "buyer": {"id": kupujacy["id"], "name": kupujacy["name"]},
            "tender": {"id": f"{ocid}-przetarg", "tenderers": [{"id": f"F{j + 1:02d}"} for j, _ in oferenci]},
        })
    pakiet = {"uri": "https://example.org/przyklad-losowy.json", "version": "1.1",
              "publishedDate": "2024-03-01T00:00:00Z", "releases": wydania}
    zapisz("losowy.json", json.dumps(pakiet, ensure_ascii=False, indent=1) + "\n")


def ocds_podzial(firmy, obszary, oferty):
    """Record package with compiled releases; bidders in bids.details, the area the tender's CPV code."""
    rekordy = []
    for ocid, o, oferenci in postepowania("ocds-przyklad-pod", firmy, obszary, oferty):
        wydanie = {
            "ocid": ocid, "id": f"{ocid}-zlozone", "date": "2024-03-01T00:00:00Z", "tag": ["compiled"],
            "tender": {"id": f"{ocid}-przetarg",
                       "items": [{"id": "1", "classification": {"scheme": "CPV", "id": o}}]},
            "bids": {"details": [{"id": f"oferta-{j + 1}", "tenderers": [{"id": f"W{j + 1:02d}", "name": f}]}
                                 for j, f in oferenci]},
        }
        rekordy.append({"ocid": ocid, "compiledRelease": wydanie})
    pakiet = {"uri": "https://example.org/przyklad-podzial.json", "version": "1.1",
              "publishedDate": "2024-03-01T00:00:00Z", "records": rekordy}
    zapisz("podzial.json", json.dumps(pakiet, ensure_ascii=False, indent=1) + "\n")


def ocds_polski(firmy, obszary, oferty):
    """One release a line; the region is in the buyer object itself."""
    linie = []
    for ocid, o, oferenci in postepowania("ocds-przyklad-pl", firmy, obszary, oferty):
        linie.append(json.dumps({
            "ocid": ocid, "id": f"{ocid}-1", "date": "2024-03-01T00:00:00Z", "tag": ["tender"],
            "buyer": {"id": f"zam-{ocid[-2:]}", "name": f"Urząd Marszałkowski ({o})", "address": {"region": o}},
            "tender": {"id": f"{ocid}-przetarg",
                       "tenderers": [{"id": f"PL{j + 1:02d}", "name": f} for j, f in oferenci]},
        }, ensure_ascii=False))
    zapisz("polski.jsonl", "\n".join(linie) + "\n")


def main():
    rng = random.Random(ZIARNO)
    KATALOG.mkdir(parents=True, exist_ok=True)

    firmy, obszary, oferty = losowy(rng)
    dlugi("losowy_dlugi.csv", ["oferent", "obszar"], wiersze_dlugie(firmy, oferty, rng), ",")
    macierz("losowy_macierz.csv", firmy, obszary, oferty, ",", "1", "0")
    ocds_losowy(firmy, obszary, oferty)

    firmy, obszary, oferty = podzial(rng)
    dlugi("podzial_dlugi.tsv", None, wiersze_dlugie(firmy, oferty, rng), "\t")
    linie = [";".join(["firma"] + obszary)] + [";".join([f] + ["1" if o in oferty[f] else "" for o in obszary])
                                              for f in firmy]
    zapisz("podzial_macierz.csv", "\ufeff" + "\r\n".join(linie) + "\r\n")
    ocds_podzial(firmy, obszary, oferty)

    firmy, obszary, oferty = polski(rng)
    dlugi("polski_dlugi.csv", ["Wykonawca", "Województwo"], wiersze_dlugie(firmy, oferty, rng), ";", "cp1250")
    macierz("polski_macierz.csv", firmy, obszary, oferty, ";", "1,0", "0,0", "cp1250")
    ocds_polski(firmy, obszary, oferty)

    # A generator of its own, so that the markets above keep their bytes.
    rng = random.Random(ZIARNO + 1)
    firmy, obszary, oferty = oblegane(rng)
    dlugi("oblegane_dlugi.csv", ["oferent", "obszar"], wiersze_dlugie(firmy, oferty, rng), ",")


if __name__ == "__main__":
    main()
