// zmowy-cli screen: the price screens of every tender of one or more files, the suspicion score with its
// reasons, and with labels the learning's cross-validated result, as the price window computes and words
// them (behaviour/formularz_cen).

#include "cli/ekrany.hpp"

#include "analysis/uczenie.hpp"
#include "numbers/liczby.hpp"

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

namespace zmowy::cli {

namespace {

/// The price window's behaviour seen from a terminal: what it prints comes from the behaviour's summary
/// and JSON, and its message (why a file or the learning failed) is the command's error.
class WidokCenTerminala : public WidokCen {
public:
    void UstawNapis(NapisCen, const std::string&) override {}
    void WierszeZmienione() override {}
    void PokazKomunikat(const std::string& tekst) override { komunikat_ = tekst; }
    const std::string& Komunikat() const { return komunikat_; }

private:
    std::string komunikat_;
};

} // namespace

#ifndef ZMOWY_RAPORT
void ZapiszRaportEkranow(const FormularzCen&, const std::string&) {
    throw std::runtime_error(kBrakRaportu);
}
#endif

void PolecenieScreen(const Wyjscie& w, const OpcjeScreen& o) {
    // Refused before the files are read, not after a long run.
    if (!o.raport.empty() && !RaportDostepny())
        throw std::runtime_error(kBrakRaportu);
    const bool uczenie = !o.etykieta.empty() || !o.model.empty() || !o.zapisz_model.empty();
    if (uczenie && !JestUczenie())
        throw std::runtime_error(kBrakUczenia);
    if (!o.zapisz_model.empty() && o.etykieta.empty())
        throw std::runtime_error("Opcja --save-model wymaga etykiet: podaj kolumnę opcją --label.");
    UstawieniaUczenia ustawienia;
    if (o.foldy) {
        const std::int64_t k = CzytajCalkowita(*o.foldy);
        if (k < 2 || k > 100)
            throw std::runtime_error("Liczba foldów --folds musi być liczbą od 2 do 100; podano " + *o.foldy +
                                     ".");
        ustawienia.LiczbaFoldow = static_cast<int>(k);
    }
    if (o.ziarno) {
        const std::int64_t z = CzytajCalkowita(*o.ziarno);
        if (z < 0 || z > 4294967295LL)
            throw std::runtime_error("Ziarno --seed musi być liczbą od 0 do 4294967295; podano " + *o.ziarno +
                                     ".");
        ustawienia.Ziarno = static_cast<std::uint64_t>(z);
    }

    UstawieniaCen cen;
    cen.Etykieta = o.etykieta;
    cen.UczZPliku = false; // learning only with --label
    cen.Foldy = ustawienia.LiczbaFoldow;
    cen.Ziarno = ustawienia.Ziarno;
    cen.ZapiszModel = o.zapisz_model;
    cen.Model = o.model;
    cen.Pierscienie = true;

    WidokCenTerminala widok;
    FormularzCen formularz(widok);
    if (!formularz.Otworz(o.pliki, o.wczytywanie, cen))
        throw std::runtime_error(widok.Komunikat());
    if (!o.raport.empty())
        ZapiszRaportEkranow(formularz, o.raport);
    w.out << (w.json ? formularz.JsonEkranow() : formularz.Podsumowanie());
}

} // namespace zmowy::cli
