#pragma once
// The one value for observed data: every bid as the file holds it, with its tender, its bidder and, where
// the file has them, its amount and currency, whether it won, the date, the buyer, the region, the CPV
// code, the estimate and a label of past cases. Who bid where (TabelaOfert), the price screens and the
// rings of firms are all read from it; who bid where is a view of it (WidokObszarow).

#include "import/tabela_ofert.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zmowy {

/// An index that points nowhere: a bid without a bidder, a currency, a region…
inline constexpr std::uint32_t kBrak = std::numeric_limits<std::uint32_t>::max();
/// A bid without a date.
inline constexpr std::int64_t kBrakDaty = std::numeric_limits<std::int64_t>::min();

/// One bid. Texts that repeat (currency, buyer, region, CPV code) are indices into the table's lists.
struct Oferta {
    std::uint32_t Przetarg = 0;    ///< index into TabelaPrzetargow::Przetargi
    std::uint32_t Oferent = kBrak; ///< index into TabelaPrzetargow::Oferenci; kBrak: the file names none
    /// The amount; NaN where the bid has none.
    double Kwota = std::numeric_limits<double>::quiet_NaN();
    /// The tender's (or lot's) estimate as the bid's row gives it; NaN where there is none.
    double Szacunek = std::numeric_limits<double>::quiet_NaN();
    /// Seconds since 1970-01-01 00:00 UTC (a date alone is its midnight, a year alone its 1 January);
    /// kBrakDaty where there is none.
    std::int64_t Data = kBrakDaty;
    std::uint32_t Waluta = kBrak;      ///< index into Waluty
    std::uint32_t Zamawiajacy = kBrak; ///< index into Zamawiajacy
    std::uint32_t Region = kBrak;      ///< index into Regiony
    std::uint32_t Cpv = kBrak;         ///< index into KodyCpv
    std::int8_t Zwyciezca = -1;        ///< 1 won, 0 lost, -1 not known
    std::int8_t Etykieta = -1;         ///< the label column read as a flag: 1, 0, -1 none
    /// A further bidder of the bid before it (a consortium's member named in the same bid): counted in who
    /// bid where, left out of everything computed from prices, where the bid counts once.
    bool Wspolnik = false;
    /// The physical line of the bid's row (OCDS: of the release that gave it), for messages.
    std::uint32_t Wiersz = 0;
};

/// A tender: a procedure, or one lot of it where the file has lots. The unit bidders compete in.
struct Przetarg {
    std::string Nazwa; ///< unique in the table: the procedure, with " / " and the lot when there are lots
    std::string Postepowanie; ///< the procedure's identifier as written
    std::string Czesc;        ///< the lot's identifier; empty without lots
    /// Every CPV code of the tender (indices into TabelaPrzetargow::KodyCpv), where the file gives the
    /// tender several (OCDS items); empty where each bid's own Cpv is all there is.
    std::vector<std::uint32_t> KodyCpv;
};

/// A column the file has besides the known ones, by its header, one value per bid.
struct KolumnaDodatkowa {
    std::string Naglowek;
    std::vector<std::string> Wartosci;  ///< distinct values, in order of first appearance
    std::vector<std::uint32_t> Indeksy; ///< per bid: index into Wartosci; kBrak for an empty cell
};

/// How one column of the file was taken: the key it serves (tender, bidder, amount…), its header and
/// 1-based number, and why: "--columns" (chosen by the user) or "nagłówek" (found from its header).
struct KolumnaUzyta {
    std::string Klucz;
    std::string Naglowek;
    std::size_t Numer = 0;
    std::string Powod;
};

/// Every bid of a file, the tenders and bidders they name, and what the reader decided on the way.
struct TabelaPrzetargow {
    std::vector<Przetarg> Przetargi; ///< in order of first appearance (a matrix: its header's order)
    /// Display names and identifiers of the bidders, in order of first appearance; bidders are told apart
    /// by identifier. A bidder may have no bid (a matrix row of zeros).
    std::vector<std::string> Oferenci, Identyfikatory;
    std::vector<Oferta> Oferty; ///< in the order read
    std::vector<std::string> Waluty, Zamawiajacy, Regiony, KodyCpv;
    std::vector<KolumnaDodatkowa> Dodatkowe;

    /// "long", "matrix", "ocds", "table" (a CSV/TSV/xlsx with named columns).
    std::string Format;
    /// SHA-256 of the exact bytes read (64 lowercase hexadecimal digits); empty for a table made in memory.
    std::string Sha256;
    /// "UTF-8", "UTF-8 (BOM)", "UTF-16 (BOM)", "Windows-1250"…
    std::string Kodowanie;
    char Separator = 0;           ///< ';', ',' or '\t' for CSV/TSV; 0 otherwise
    bool Naglowek = false;        ///< a header row was recognised
    char SeparatorDziesietny = 0; ///< of the amounts: ',' or '.'; 0 when no amount had a fraction
    std::vector<KolumnaUzyta> Kolumny;
    /// Polish notes for the user, in the order made.
    std::vector<std::string> Ostrzezenia;

    bool MaOferentow() const;
    bool MaKwoty() const;
    bool MaZwyciezcow() const;
};

/// Per tender its bids: the indices of Oferty, tender by tender, in the order read within each.
struct OfertyPrzetargow {
    std::vector<std::uint32_t> Poczatek; ///< Przetargi.size() + 1 offsets into Indeksy
    std::vector<std::uint32_t> Indeksy;
    std::span<const std::uint32_t> Przetargu(std::size_t przetarg) const {
        return {Indeksy.data() + Poczatek[przetarg], Indeksy.data() + Poczatek[przetarg + 1]};
    }
};
OfertyPrzetargow PogrupujOferty(const TabelaPrzetargow& tabela);

/// What was read, counted once for the window's note and every `read` object of --json.
struct PodsumowanieOdczytu {
    std::uint64_t Oferty = 0, Przetargi = 0, Oferenci = 0;
    std::uint64_t PrzetargiJednejOferty =
        0;                       ///< tenders with exactly one bid (consortium members not counted)
    std::uint64_t BezKwoty = 0;  ///< bids without an amount
    std::uint64_t Zwyciezcy = 0; ///< winning bids
    std::uint64_t BezZwyciezcy = 0, WieluZwyciezcow = 0; ///< tenders with none, with several
    std::int64_t DataOd = kBrakDaty, DataDo = kBrakDaty;
    /// Bids whose bidder already bid in the same tender (a variant, or a consortium listed twice): kept
    /// as bids, counted once in who bid where.
    std::uint64_t Powtorzone = 0;
};
PodsumowanieOdczytu PodsumujOdczyt(const TabelaPrzetargow& tabela);

/// What makes an area of who bid where.
/// Postepowanie: the procedure, its lots together (Przetarg::Postepowanie).
enum class RodzajObszaru { Przetarg, Region, Cpv, Zamawiajacy, Kolumna, Postepowanie };
struct KluczObszaruTabeli {
    RodzajObszaru Rodzaj = RodzajObszaru::Przetarg;
    /// RodzajObszaru::Cpv: 0 the whole code as written, N in 1..8 its first N digits.
    int CyfryCpv = 0;
    /// RodzajObszaru::Kolumna: the header of a column in Dodatkowe.
    std::string Kolumna;
};

/// Who bid where: every bidder (in table order, those without a bid too) against the areas the key makes
/// of their bids, each bidder counted once per area; with RodzajObszaru::Przetarg every tender is an area,
/// those without a bid too; with RodzajObszaru::Cpv a bid falls in every code of its tender's KodyCpv
/// (its own Cpv when that is empty). Bids without a bidder are not in it; bids whose key is empty are left
/// out with a note. Format, Sha256, Kodowanie, Separator, Naglowek and the notes are the table's, the view's
/// own notes after them. A view past the limits of wczytywanie.hpp is a BladWczytywania.
TabelaOfert WidokObszarow(const TabelaPrzetargow& tabela, const KluczObszaruTabeli& klucz,
                          const std::string& nazwa);

/// Grows a TabelaPrzetargow bid by bid, interning tenders, bidders and repeated texts in order of first
/// appearance and checking the limits of wczytywanie.hpp as it grows, so that a file past them is refused
/// before it fills memory.
class BudowaPrzetargow {
public:
    /// `nazwa`: the file name for messages.
    explicit BudowaPrzetargow(std::string nazwa) : nazwa_(std::move(nazwa)) {}

    /// The index of the tender named `nazwa` (unique: the procedure, or "procedure / lot"), added when new.
    std::uint32_t Przetarg(std::string_view nazwa, std::string_view postepowanie, std::string_view czesc,
                           std::size_t wiersz);
    std::uint32_t Przetarg(std::string_view nazwa, std::size_t wiersz) {
        return Przetarg(nazwa, nazwa, {}, wiersz);
    }
    /// The index of the bidder with identifier `id`, added with the display name `nazwa` when new.
    std::uint32_t Oferent(std::string_view id, std::string_view nazwa, std::size_t wiersz);
    /// Indices into the lists of repeated texts, added when new; an empty text is kBrak.
    std::uint32_t Waluta(std::string_view s) { return Wpisz(waluty_, t_.Waluty, s); }
    std::uint32_t Zamawiajacy(std::string_view s) { return Wpisz(zamawiajacy_, t_.Zamawiajacy, s); }
    std::uint32_t Region(std::string_view s) { return Wpisz(regiony_, t_.Regiony, s); }
    std::uint32_t Cpv(std::string_view s) { return Wpisz(cpv_, t_.KodyCpv, s); }
    /// Adds the bid; a bid past kMaksOfert is a BladWczytywania naming its line.
    void Dodaj(const Oferta& oferta);

    std::size_t LiczbaOfert() const { return t_.Oferty.size(); }
    std::size_t LiczbaOferentow() const { return t_.Oferenci.size(); }
    std::size_t LiczbaPrzetargow() const { return t_.Przetargi.size(); }
    /// What the tenders are called in the limit's refusal ("różnych przetargów" unless told otherwise: the
    /// two-column forms call them areas).
    void NazwijPrzetargi(std::string slowo) { slowo_przetargow_ = std::move(slowo); }

    /// Lets the next rows pass each limit by one, for a first row that may still turn out a header; taking
    /// the allowance back refuses a table that used it.
    void DopuscJedenWiecej(bool tak);
    /// Takes back bidder 0, tender 0 and bid 0, which must occur in that bid alone: a first row found to
    /// be a header only after the rest was read.
    void UsunPierwszyWiersz();
    /// The table being built, for the readers' notes and format fields.
    TabelaPrzetargow& Tabela() { return t_; }
    /// Hands the table over.
    TabelaPrzetargow Zakoncz();

private:
    struct Skrot {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Indeks = std::unordered_map<std::string, std::uint32_t, Skrot, std::equal_to<>>;
    std::uint32_t Wpisz(Indeks& indeks, std::vector<std::string>& lista, std::string_view s);

    std::string nazwa_;
    std::string slowo_przetargow_ = "różnych przetargów";
    std::size_t zapas_ = 0;
    TabelaPrzetargow t_;
    Indeks przetargi_, oferenci_, waluty_, zamawiajacy_, regiony_, cpv_;
};

} // namespace zmowy
