#!/usr/bin/env python3
"""The peer of bench_ekrany: the same price screens, with the subsets of 3 and 4 bids, in NumPy/pandas.

Reads the tenders that the benchmark wrote (CSV: tender, amount; one row a bid), then times only the
computation: the tenders grouped by their number of bids, each group an array of sorted bids, every screen
computed over the whole array at once, and over the subsets by fancy indexing with all the combinations
(mean, median, minimum and maximum over them, NaN-aware). Prints the seconds it took and a checksum.
"""
import itertools
import sys
import time
import warnings

import numpy as np
import pandas as pd


def ekrany(b):
    """Screens of sorted bids along the last axis; NaN where undefined."""
    n = b.shape[-1]
    lo, hi = b[..., 0], b[..., -1]
    m = b.mean(axis=-1)
    d = b - m[..., None]
    m2 = (d ** 2).mean(axis=-1)
    m3 = (d ** 3).mean(axis=-1)
    m4 = (d ** 4).mean(axis=-1)
    s = np.sqrt(m2 * n / (n - 1))
    rozstep = hi - lo
    wynik = {"CV": s / m, "SPD": rozstep / lo, "DIFFP": (b[..., 1] - lo) / lo}
    with np.errstate(divide="ignore", invalid="ignore"):
        F = (b - lo[..., None]) / rozstep[..., None]
        i = np.arange(1, n + 1)
        wynik["KS"] = np.maximum(i / n - F, F - (i - 1) / n).max(axis=-1)
        if n >= 3:
            luka = b[..., 1] - lo
            sl = b[..., 1:].std(axis=-1, ddof=1)
            wynik["RD"] = luka / sl
            wynik["RDNOR"] = (n - 1) * luka / rozstep
            wynik["RDALT"] = (n - 2) * luka / (hi - b[..., 1])
            wynik["SKEW"] = m3 / m2 ** 1.5 * np.sqrt(n * (n - 1)) / (n - 2)
        if n >= 4:
            g2 = m4 / m2 ** 2 - 3
            wynik["KURT"] = ((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3))
    for k, v in wynik.items():
        v[~np.isfinite(v)] = np.nan
    return wynik


def licz(dane):
    suma = 0.0
    for n, grupa in dane.groupby("n"):
        b = np.sort(np.stack(grupa["kwoty"].to_numpy()), axis=1)
        for v in ekrany(b).values():
            suma += np.nansum(v)
        for k in (3, 4):
            if n < k:
                continue
            idx = np.array(list(itertools.combinations(range(n), k)))
            pod = ekrany(b[:, idx])
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", RuntimeWarning)
                for v in pod.values():
                    for f in (np.nanmean, np.nanmedian, np.nanmin, np.nanmax):
                        suma += np.nansum(f(v, axis=1))
    return suma


def main():
    tabela = pd.read_csv(sys.argv[1], header=None, names=["przetarg", "kwota"])
    dane = tabela.groupby("przetarg")["kwota"].apply(np.array).to_frame("kwoty")
    dane["n"] = dane["kwoty"].apply(len)
    start = time.perf_counter()
    suma = licz(dane)
    print(f"{time.perf_counter() - start:.6f} {suma:.6g}")


if __name__ == "__main__":
    main()
