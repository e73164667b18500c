"""Checks the Windows resources compiled from app/zmowy.rc, read back from a linked PE file.

    python3 tests/zasoby_pe.py PLIK.dll app/zmowy.ico app/zmowy.manifest

The file must hold the icon group MAINICON with one image of each size of the .ico (16, 32, 48, 64, 128
and 256 pixels), every image byte for byte as in the .ico, and the manifest as resource 1 of type 24,
byte for byte as the .manifest file; all in US English, as the script says. Exit code 0 when all holds,
1 with the reasons otherwise.
"""

import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
US_ENGLISH = 0x0409
SIZES = [16, 32, 48, 64, 128, 256]


class PlikPE:
    """The resource tree of a PE file (32- or 64-bit) as {type: {name: {language: bytes}}}."""

    def __init__(self, dane: bytes):
        self.dane = dane
        if dane[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", dane, 0x3C)[0]
        if dane[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sekcji, = struct.unpack_from("<H", dane, pe + 6)
        opcjonalny, = struct.unpack_from("<H", dane, pe + 20)
        naglowek = pe + 24
        magic, = struct.unpack_from("<H", dane, naglowek)
        katalogi = naglowek + {0x10B: 96, 0x20B: 112}[magic]
        self.rva_zasobow, self.rozmiar_zasobow = struct.unpack_from("<II", dane, katalogi + 2 * 8)
        self.sekcje = []
        for i in range(sekcji):
            s = naglowek + opcjonalny + 40 * i
            wirtualny, adres, surowy, polozenie = struct.unpack_from("<IIII", dane, s + 8)
            self.sekcje.append((adres, max(wirtualny, surowy), polozenie))
        if self.rva_zasobow == 0:
            raise ValueError("no resource directory")
        self.baza = self.przesuniecie(self.rva_zasobow)
        self.drzewo = self.katalog(0, 0)

    def przesuniecie(self, rva: int) -> int:
        for adres, rozmiar, polozenie in self.sekcje:
            if adres <= rva < adres + rozmiar:
                return polozenie + rva - adres
        raise ValueError(f"RVA {rva:#x} outside every section")

    def nazwa(self, pole: int):
        if pole & 0x80000000 == 0:
            return pole
        p = self.baza + (pole & 0x7FFFFFFF)
        dlugosc, = struct.unpack_from("<H", self.dane, p)
        return self.dane[p + 2:p + 2 + 2 * dlugosc].decode("utf-16-le")

    def katalog(self, przesuniecie: int, poziom: int) -> dict:
        p = self.baza + przesuniecie
        nazwane, liczbowe = struct.unpack_from("<HH", self.dane, p + 12)
        wynik = {}
        for i in range(nazwane + liczbowe):
            pole, cel = struct.unpack_from("<II", self.dane, p + 16 + 8 * i)
            if cel & 0x80000000:
                wynik[self.nazwa(pole)] = self.katalog(cel & 0x7FFFFFFF, poziom + 1)
            else:
                rva, rozmiar = struct.unpack_from("<II", self.dane, self.baza + cel)
                poczatek = self.przesuniecie(rva)
                wynik[self.nazwa(pole)] = self.dane[poczatek:poczatek + rozmiar]
        return wynik


def obrazy_ico(dane: bytes) -> dict:
    """The images of an .ico file by their size in pixels (0 in the directory means 256)."""
    zero, rodzaj, liczba = struct.unpack_from("<HHH", dane, 0)
    if zero != 0 or rodzaj != 1:
        raise ValueError("not an icon file")
    obrazy = {}
    for i in range(liczba):
        szer, wys, _, _, _, _, rozmiar, polozenie = struct.unpack_from("<BBBBHHII", dane, 6 + 16 * i)
        obrazy[(szer or 256, wys or 256)] = dane[polozenie:polozenie + rozmiar]
    return obrazy


def sprawdz(pe: PlikPE, ico: bytes, manifest: bytes) -> list:
    bledy = []
    grupy = pe.drzewo.get(RT_GROUP_ICON, {})
    if list(grupy) != ["MAINICON"]:
        return bledy + [f"icon groups {list(grupy)}, expected ['MAINICON']"]
    jezyki = grupy["MAINICON"]
    if list(jezyki) != [US_ENGLISH]:
        bledy.append(f"MAINICON in languages {[hex(j) for j in jezyki]}, expected 0x409")
    grupa = next(iter(jezyki.values()))
    zero, rodzaj, liczba = struct.unpack_from("<HHH", grupa, 0)
    if (zero, rodzaj) != (0, 1):
        bledy.append("MAINICON is not an icon group")
    obrazy = obrazy_ico(ico)
    ikony = pe.drzewo.get(RT_ICON, {})
    rozmiary = []
    for i in range(liczba):
        szer, wys, _, _, _, _, bajtow, nr = struct.unpack_from("<BBBBHHIH", grupa, 6 + 14 * i)
        rozmiar = (szer or 256, wys or 256)
        rozmiary.append(rozmiar[0])
        obraz = ikony.get(nr, {}).get(US_ENGLISH)
        if obraz is None:
            bledy.append(f"image {nr} of the group ({rozmiar[0]} px) is missing")
        elif len(obraz) != bajtow or obraz != obrazy.get(rozmiar):
            bledy.append(f"image {nr} ({rozmiar[0]} px) differs from the .ico's")
    if sorted(rozmiary) != SIZES:
        bledy.append(f"icon sizes {sorted(rozmiary)}, expected {SIZES}")
    if sorted(w for w, _ in obrazy) != SIZES:
        bledy.append(f"the .ico itself has the sizes {sorted(w for w, _ in obrazy)}, expected {SIZES}")
    manifesty = pe.drzewo.get(RT_MANIFEST, {})
    if manifesty.get(1, {}).get(US_ENGLISH) != manifest:
        bledy.append(f"manifest 1 (US English) missing or not the file's bytes; manifests: {list(manifesty)}")
    return bledy


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        pe = PlikPE(f.read())
    with open(sys.argv[2], "rb") as f:
        ico = f.read()
    with open(sys.argv[3], "rb") as f:
        manifest = f.read()
    bledy = sprawdz(pe, ico, manifest)
    for b in bledy:
        print(f"{sys.argv[1]}: {b}", file=sys.stderr)
    if not bledy:
        print(f"{sys.argv[1]}: MAINICON with {len(SIZES)} sizes and the manifest, as in the sources")
    return 1 if bledy else 0


if __name__ == "__main__":
    sys.exit(main())
