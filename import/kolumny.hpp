#pragma once
// The columns of a bids table: the keys a column can serve, the headers each is found by, and the
// --columns choice as the user types it.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zmowy {

/// What a column of a bids table holds.
enum class KluczKolumny {
    Przetarg,
    Czesc,
    Oferent,
    IdOferenta,
    Kwota,
    Waluta,
    Zwyciezca,
    Data,
    Zamawiajacy,
    Region,
    Cpv,
    Szacunek,
    Etykieta
};
inline constexpr std::size_t kLiczbaKluczyKolumn = 13;

/// The key as --columns spells it: "tender", "lot", "bidder", "bidder_id", "amount", "currency",
/// "winner", "date", "buyer", "region", "cpv", "estimate", "label".
std::string_view NazwaKluczaKolumny(KluczKolumny klucz);
/// The key of one of those words; none for any other text.
std::optional<KluczKolumny> KluczKolumnyZNazwy(std::string_view nazwa);

/// The headers a column is found by without --columns, compared after MaleLitery with '_' and '-' read
/// as spaces (so "Bid_value" is "bid value"); the first column whose header is listed serves the key.
const std::vector<std::string_view>& NaglowkiKlucza(KluczKolumny klucz);

/// A header as NaglowkiKlucza compares it: small letters, '_' and '-' as spaces, spaces not repeated.
std::string NormalizujNaglowek(std::string_view naglowek);

/// One column chosen by --columns: by its header (compared as written, trimmed) or by its 1-based number.
struct WyborKolumny {
    KluczKolumny Klucz = KluczKolumny::Przetarg;
    std::string Naglowek; ///< empty when chosen by number
    std::size_t Numer = 0;
};

/// Reads --columns: "key=header-or-number" items split by commas (a comma inside a header is kept: an
/// item ends only where the next "key=" starts). An unknown key, a key given twice, an empty header or a
/// number 0 is a BladWczytywania naming the item.
std::vector<WyborKolumny> CzytajWyborKolumn(std::string_view tekst);

} // namespace zmowy
