#pragma once
// OCDS 1.1 JSON: a release package, a record package, a record, a single release, an array of releases, or
// several of these one after another (one a line, or pretty-printed and concatenated). Parsed with a
// callback that hands over each release as soon as it is complete and keeps of it only what the bids
// table needs, so memory holds one parsed release at a time, not the whole file. Releases of one `ocid`
// are one procedure: they are merged, the latest release's fields winning, before anything is built.

#include "import/kodowanie.hpp"
#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <string>
#include <string_view>

namespace zmowy {

/// The bids of the releases of `tekst` (UTF-8): one Oferta per bid (a bids.details entry, else the
/// procedure's tender.tenderers) and tender unit (each lot the bid names in relatedLots or relatedLot,
/// else every lot of its tender, else the procedure), the bid's further tenderers as Wspolnik rows.
/// Bidders are told apart by their legal identifier (identifier.scheme + identifier.id, on the tenderer
/// or its party), else by party id, else by name (opcje.ScalajPoNazwie: by name alone). The amount and
/// currency from the bid's value, the winners from the active awards by supplier per lot, the estimate
/// from the lot's or the tender's value, the date from tender.tenderPeriod.endDate else the release's;
/// the buyer, the buyer's region and the tender's CPV codes. Bids are counted by their status
/// (opcje.StatusyOfert). The notes say what was skipped and why, with the area key of `opcje` in mind.
void CzytajOcds(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaPrzetargow& budowa);

/// The text of an OCDS file: UTF-8 (a BOM allowed), as JSON is by its standard; bytes that are not UTF-8
/// are refused naming the line, unless `opcje.Kodowanie` names the encoding to read them in
/// (KodowaniaOcds).
TekstPliku DekodujJson(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje);

/// The encodings --encoding takes, as spelled there.
inline constexpr const char* kKodowania = "utf-8, windows-1250, windows-1252, iso-8859-1, iso-8859-2";

/// The statuses of a bid the reader knows (OCDS's bidStatus codelist), and those counted by default:
/// every bid made, the invited and the withdrawn left out.
inline constexpr const char* kStatusyOfert = "invited, pending, valid, disqualified, withdrawn";

/// Who bid where in an OCDS table by `klucz`. When no bidder has a bid in any area the table is refused
/// saying what was found (bidders, tenders, bids) and why none can be used (no bidder named, no procedure
/// with the key's region, CPV code or buyer…), with the reader's notes.
TabelaOfert WidokOcds(const TabelaPrzetargow& tabela, const KluczObszaruTabeli& klucz,
                      const OpcjeWczytywania& opcje, const std::string& nazwa);

} // namespace zmowy
