#!/usr/bin/python3
"""The random-forest peer of the learning: scikit-learn's RandomForestClassifier (300 trees, its default
settings otherwise, missing features filled by the training part's medians) on the same features files and
the same folds that bench/pomiar_uczenia wrote, its ROC AUC beside the learning's on every file, and each
file predicted by the forest learned on the others.

    /usr/bin/python3 bench/las_losowy.py --out FOLDER [--seeds 5] FEATURES.csv...

Debian's python3-sklearn and python3-numpy (the system's /usr/bin/python3)."""

import argparse
import csv
import math
import os
import sys

import numpy as np
from sklearn.ensemble import RandomForestClassifier
from sklearn.metrics import roc_auc_score


def wczytaj_cechy(sciezka):
    with open(sciezka, newline="") as f:
        wiersze = list(csv.reader(f))
    naglowek = wiersze[0]
    kolumny = [j for j, n in enumerate(naglowek) if n not in ("tender", "label")]
    it, il = naglowek.index("tender"), naglowek.index("label")
    przetargi = [w[it] for w in wiersze[1:]]
    etykiety = np.array([int(w[il]) for w in wiersze[1:]])
    x = np.array([[float(w[j]) if w[j] != "" else math.nan for j in kolumny] for w in wiersze[1:]])
    return [naglowek[j] for j in kolumny], przetargi, etykiety, x


def wczytaj_foldy(sciezka):
    with open(sciezka, newline="") as f:
        r = list(csv.DictReader(f))
    return [w["tender"] for w in r], np.array([int(w["fold"]) for w in r]), np.array([float(w["p"]) for w in r])


def poza_foldem(x, y, foldy, ziarno):
    """Each fold's rows predicted by a forest learned on the other rows."""
    p = np.full(len(y), math.nan)
    for f in np.unique(foldy):
        uczace, testowe = foldy != f, foldy == f
        mediany = np.nanmedian(x[uczace], axis=0)
        mediany = np.where(np.isnan(mediany), 0.0, mediany)  # a column missing in every training row
        wypelnij = lambda a: np.where(np.isnan(a), mediany, a)
        las = RandomForestClassifier(n_estimators=300, random_state=ziarno, n_jobs=4)
        las.fit(wypelnij(x[uczace]), y[uczace])
        p[testowe] = las.predict_proba(wypelnij(x[testowe]))[:, 1]
    return p


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--out", required=True, help="the folder bench/pomiar_uczenia wrote its folds to")
    a.add_argument("--seeds", type=int, default=1, help="the forest's seeds 1..N, the mean AUC reported")
    a.add_argument("cechy", nargs="+")
    arg = a.parse_args()

    pliki = []
    for sciezka in arg.cechy:
        nazwa = os.path.splitext(os.path.basename(sciezka))[0]
        nazwy, przetargi, y, x = wczytaj_cechy(sciezka)
        przetargi_f, foldy, p_uczenia = wczytaj_foldy(os.path.join(arg.out, nazwa + ".folds.csv"))
        if przetargi_f != przetargi:
            sys.exit(f"{nazwa}: the folds file lists other tenders than the features file")
        pliki.append((nazwa, nazwy, y, x))
        las = [roc_auc_score(y, poza_foldem(x, y, foldy, z)) for z in range(1, arg.seeds + 1)]
        print(f"{nazwa:28s} tenders {len(y):6d} rigged {int(y.sum()):6d}  learning {roc_auc_score(y, p_uczenia):.3f}"
              f"  forest {np.mean(las):.3f} (seeds {arg.seeds}, {min(las):.3f}..{max(las):.3f})")

    razem = os.path.join(arg.out, "razem.folds.csv")
    if len(pliki) < 2 or not os.path.exists(razem):
        return
    # The union of the columns in the order first seen, missing where a file lacks one: as PolaczCechy.
    wszystkie = []
    for _, nazwy, _, _ in pliki:
        wszystkie += [n for n in nazwy if n not in wszystkie]
    x = np.vstack([np.array([[xi[nazwy.index(n)] if n in nazwy else math.nan for n in wszystkie] for xi in xp])
                   for _, nazwy, _, xp in pliki])
    y = np.concatenate([yp for _, _, yp, _ in pliki])
    _, grupy, p_uczenia = wczytaj_foldy(razem)
    print("\nlearned on the other files, applied to this one")
    las = [poza_foldem(x, y, grupy, z) for z in range(1, arg.seeds + 1)]
    for g, (nazwa, _, _, _) in enumerate(pliki):
        w = grupy == g
        auc_lasu = np.mean([roc_auc_score(y[w], p[w]) for p in las])
        print(f"{nazwa:28s} learning {roc_auc_score(y[w], p_uczenia[w]):.3f}  forest {auc_lasu:.3f}")


if __name__ == "__main__":
    main()
