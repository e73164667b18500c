#!/usr/bin/env python3
"""Writes the bids-table samples of docs/przyklady/: the same made-up tenders (bids with prices,
winners, dates, buyers, voivodeships, CPV codes and estimates) as a Polish spreadsheet's CSV
(Windows-1250, ';', Polish headers, amounts '1 234 567,89 zł', winners TAK/NIE), as an .xlsx workbook,
as the spreadsheet's 'Unicode text' (UTF-16 LE with a BOM, tabs) and as an OCDS release package (bids
with values, awards). Only the standard library; the seed and every timestamp are fixed, so running it
again gives the same bytes."""

import datetime
import json
import pathlib
import random
import zipfile

ZIARNO = 20261217
KATALOG = pathlib.Path(__file__).resolve().parent.parent / "docs" / "przyklady"

FIRMY = [
    ("Przedsiębiorstwo Budowlane Żuraw sp. z o.o.", "5260001234"),
    ("Łukasz Gęsiak Usługi Drogowe", "7120005678"),
    ("Świętokrzyskie Kruszywa S.A.", "6570009012"),
    ("Mosty Śląsk sp.j.", "6340003456"),
    ("Dźwig-Bud Ewa Wąsik", "8510007890"),
    ("Ćwikła Asfalty", "9490001122"),
]
ZAMAWIAJACY = [
    ("Gmina Żółkiewka", "lubelskie"),
    ("Zarząd Dróg Wojewódzkich w Łodzi", "łódzkie"),
    ("Powiat Świętokrzyski", "świętokrzyskie"),
]
CPV = ["45233140-2", "45221111-3", "45232410-9"]
NAGLOWKI = ["Numer postępowania", "Wykonawca", "NIP", "Cena oferty", "Wybrana", "Data otwarcia ofert",
            "Zamawiający", "Województwo", "CPV", "Wartość szacunkowa"]


def przetargi(rng):
    """Eight tenders of 3 to 5 bids each; the lowest price wins, one tender has no winner (cancelled)."""
    wynik = []
    for i in range(8):
        zamawiajacy, wojewodztwo = ZAMAWIAJACY[i % len(ZAMAWIAJACY)]
        szacunek = rng.randrange(20_000_000, 900_000_000) / 100 * (1000 if i == 3 else 1)
        oferenci = rng.sample(FIRMY, rng.randint(3, 5))
        ceny = [round(szacunek * rng.uniform(0.85, 1.2), 2) for _ in oferenci]
        najtansza = min(range(len(ceny)), key=ceny.__getitem__)
        data = datetime.date(2025, 1, 1) + datetime.timedelta(days=rng.randrange(0, 365))
        wynik.append({
            "numer": f"ZP.271.{i + 1}.2025",
            "zamawiajacy": zamawiajacy,
            "wojewodztwo": wojewodztwo,
            "cpv": CPV[i % len(CPV)],
            "szacunek": round(szacunek, 2),
            "data": data,
            "oferty": [{"firma": f[0], "nip": f[1], "cena": c, "wybrana": j == najtansza and i != 5}
                       for j, (f, c) in enumerate(zip(oferenci, ceny))],
        })
    return wynik


def kwota_pl(x):
    """1 234 567,89 zł: spaces between thousands, a decimal comma, the currency after."""
    calosc, grosze = f"{x:.2f}".split(".")
    grupy = []
    while calosc:
        grupy.insert(0, calosc[-3:])
        calosc = calosc[:-3]
    return " ".join(grupy) + "," + grosze + " zł"


def wiersze(dane, kwota):
    for p in dane:
        for o in p["oferty"]:
            yield [p["numer"], o["firma"], o["nip"], kwota(o["cena"]), "TAK" if o["wybrana"] else "NIE",
                   p["data"].strftime("%d.%m.%Y"), p["zamawiajacy"], p["wojewodztwo"], p["cpv"],
                   kwota(p["szacunek"])]


def csv_pl(dane):
    linie = [";".join(NAGLOWKI)] + [";".join(w) for w in wiersze(dane, kwota_pl)]
    (KATALOG / "przetargi_pl.csv").write_bytes(("\r\n".join(linie) + "\r\n").encode("cp1250"))


def tekst_unicode(dane):
    # A spreadsheet's "Unicode text": UTF-16 LE with a BOM, tabs, amounts as the cells show them.
    linie = ["\t".join(NAGLOWKI)] + ["\t".join(w) for w in wiersze(dane, kwota_pl)]
    (KATALOG / "przetargi_unicode.txt").write_bytes(b"\xff\xfe" + ("\r\n".join(linie) + "\r\n").encode("utf-16-le"))


def xml_tekst(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def kolumna(i):
    s = ""
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        s = chr(ord("A") + r) + s
    return s


def xlsx(dane):
    """The workbook as a spreadsheet saves it: texts in the shared strings, prices and estimates as numbers
    with a '# ##0,00 zł' format, dates as day numbers with a date format, TAK/NIE as texts."""
    wspolne, indeks = [], {}

    def tekst(s):
        if s not in indeks:
            indeks[s] = len(wspolne)
            wspolne.append(s)
        return indeks[s]

    def komorka(r, c, wartosc, rodzaj):
        ref = f"{kolumna(c)}{r}"
        if rodzaj == "s":
            return f'<c r="{ref}" t="s"><v>{tekst(wartosc)}</v></c>'
        styl = {"kwota": 1, "data": 2, "liczba": 0}[rodzaj]
        return f'<c r="{ref}" s="{styl}"><v>{wartosc}</v></c>'

    rzedy = ['<row r="1">' + "".join(komorka(1, c, n, "s") for c, n in enumerate(NAGLOWKI)) + "</row>"]
    r = 2
    for p in dane:
        dzien = (p["data"] - datetime.date(1899, 12, 30)).days
        for o in p["oferty"]:
            komorki = [komorka(r, 0, p["numer"], "s"), komorka(r, 1, o["firma"], "s"),
                       komorka(r, 2, o["nip"], "s"), komorka(r, 3, repr(o["cena"]), "kwota"),
                       komorka(r, 4, "TAK" if o["wybrana"] else "NIE", "s"), komorka(r, 5, dzien, "data"),
                       komorka(r, 6, p["zamawiajacy"], "s"), komorka(r, 7, p["wojewodztwo"], "s"),
                       komorka(r, 8, p["cpv"], "s"), komorka(r, 9, repr(p["szacunek"]), "kwota")]
            rzedy.append(f'<row r="{r}">' + "".join(komorki) + "</row>")
            r += 1
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    nsr = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    czesci = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.spreadsheetml.sharedStrings+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.styles+xml"/></Types>',
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook {ns} {nsr}>'
            '<sheets><sheet name="Oferty" sheetId="1" r:id="rId1"/>'
            '<sheet name="Uwagi" sheetId="2" r:id="rId2"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/worksheet" Target="worksheets/sheet2.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/styles" Target="styles.xml"/>'
            '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
        "xl/styles.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet {ns}>'
            '<numFmts count="2"><numFmt numFmtId="164" formatCode="#,##0.00\\ &quot;zł&quot;"/>'
            '<numFmt numFmtId="165" formatCode="dd\\.mm\\.yyyy"/></numFmts>'
            '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/>'
            '<xf numFmtId="165" applyNumberFormat="1"/></cellXfs></styleSheet>',
        "xl/worksheets/sheet1.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {ns}><sheetData>'
            + "".join(rzedy) + "</sheetData></worksheet>",
        "xl/worksheets/sheet2.xml":
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet {ns}><sheetData>'
            '<row r="1"><c r="A1" t="inlineStr"><is><t>Dane zmyślone, do prób programu.</t></is></c></row>'
            "</sheetData></worksheet>",
    }
    # Written after every other part, as its texts are gathered from the sheets above.
    czesci["xl/sharedStrings.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst {ns} count="{len(wspolne)}" '
        f'uniqueCount="{len(wspolne)}">' + "".join(f"<si><t>{xml_tekst(s)}</t></si>" for s in wspolne) + "</sst>")
    with zipfile.ZipFile(KATALOG / "przetargi.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
        for nazwa, tresc in czesci.items():
            info = zipfile.ZipInfo(nazwa, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, tresc.encode("utf-8"))


def ocds(dane):
    """A release package: each tender with its bids (value, tenderer), the winner in an active award, the
    estimate in tender.value, the opening date as tender.tenderPeriod.endDate."""
    wydania = []
    for p in dane:
        ocid = "ocds-przyklad-" + p["numer"]
        strony = {}
        for o in p["oferty"]:
            strony[o["nip"]] = {"id": "PL-NIP-" + o["nip"], "name": o["firma"], "roles": ["tenderer"]}
        kupiec = {"id": "PL-ZAM-" + str(ZAMAWIAJACY.index((p["zamawiajacy"], p["wojewodztwo"])) + 1),
                  "name": p["zamawiajacy"], "roles": ["buyer"], "address": {"region": p["wojewodztwo"]}}
        wydanie = {
            "ocid": ocid,
            "id": ocid + "-1",
            "date": p["data"].isoformat() + "T12:00:00Z",
            "tag": ["award"],
            "initiationType": "tender",
            "parties": [kupiec] + list(strony.values()),
            "buyer": {"id": kupiec["id"], "name": kupiec["name"]},
            "tender": {
                "id": p["numer"],
                "value": {"amount": p["szacunek"], "currency": "PLN"},
                "tenderPeriod": {"endDate": p["data"].isoformat() + "T10:00:00Z"},
                "items": [{"id": "1", "classification": {"scheme": "CPV", "id": p["cpv"][:8]}}],
            },
            "bids": {"details": [
                {"id": str(j + 1), "status": "valid",
                 "tenderers": [{"id": "PL-NIP-" + o["nip"], "name": o["firma"]}],
                 "value": {"amount": o["cena"], "currency": "PLN"}}
                for j, o in enumerate(p["oferty"])]},
            "awards": [{"id": "1", "status": "active",
                        "suppliers": [{"id": "PL-NIP-" + o["nip"], "name": o["firma"]}],
                        "value": {"amount": o["cena"], "currency": "PLN"}}
                       for o in p["oferty"] if o["wybrana"]],
        }
        wydania.append(wydanie)
    pakiet = {"uri": "https://example.org/ocds/przetargi.json", "publishedDate": "2026-01-01T00:00:00Z",
              "version": "1.1", "publisher": {"name": "Przykład programu"}, "releases": wydania}
    (KATALOG / "przetargi_ocds.json").write_text(json.dumps(pakiet, ensure_ascii=False, indent=1) + "\n",
                                                 encoding="utf-8")


def main():
    dane = przetargi(random.Random(ZIARNO))
    csv_pl(dane)
    tekst_unicode(dane)
    xlsx(dane)
    ocds(dane)


if __name__ == "__main__":
    main()
