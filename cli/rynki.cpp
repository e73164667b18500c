// zmowy-cli analyze --market: every market of a file, as the markets window runs them.

#include "analysis/json_rynkow.hpp"
#include "behaviour/formularz_rynkow.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "cli/ekrany.hpp"
#include "cli/polecenia.hpp"
#include "numbers/liczby.hpp"

#include <ostream>
#include <stdexcept>

namespace zmowy::cli {

void PolecenieRynki(const Wyjscie& w, const OpcjeAnalyze& o, const OpcjeWczytywania& wczytywanie,
                    const OpcjeRynkowCli& r, bool postep) {
    // Refused before the file is read, not after a long run.
    if (!o.raport.empty() && !RaportDostepny())
        throw std::runtime_error(kBrakRaportu);
    WidokRynkowPamieci widok;
    FormularzRynkow formularz(widok);
    const auto Blad = [&] { return std::runtime_error(widok.Komunikaty().back()); };
    if (!formularz.Otworz(o.plik, wczytywanie))
        throw Blad();
    widok.UstawTekst(PoleRynkow::Klucze, r.klucze);
    widok.UstawTekst(PoleRynkow::Proby, o.N);
    if (o.ziarno) {
        CzytajZiarno(*o.ziarno);
        widok.UstawTekst(PoleRynkow::Ziarno, *o.ziarno);
    }
    if (r.watki) {
        StrToInt(*r.watki);
        widok.UstawTekst(PoleRynkow::Watki, *r.watki);
    }
    widok.UstawModele(o.modele == "independent" ? ModeleZerowe::Niezalezni
                      : o.modele == "fixed"     ? ModeleZerowe::Staly
                                                : ModeleZerowe::Oba);
    const auto gotowy = [&](const WynikRynku& rynek) {
        if (!r.linie)
            return;
        ZapiszJsonRynku(w.out, rynek, formularz.NazwaPliku());
        w.out << '\n' << std::flush;
    };
    bool pokazano = false;
    const auto pokaz = [&](const PostepRynkow& p) {
        if (!postep)
            return;
        pokazano = true;
        w.err << "\rRynki: " << p.Gotowe << " z " << p.Wszystkie << std::flush;
    };
    const auto stop = [&] { return w.stop != nullptr && w.stop->load() != 0; };
    const bool gotowe = formularz.Uruchom(gotowy, pokaz, stop);
    if (pokazano)
        w.err << '\n';
    if (!gotowe)
        throw Blad();
    if (!o.raport.empty())
        ZapiszRaportRynkow(formularz, o.raport);
    if (r.linie)
        ZapiszPodsumowanieRynkow(w.out, *formularz.Wynik());
    else
        w.out << (w.json ? formularz.Json() : formularz.Podsumowanie());
}

void PolecenieScreenRynkow(const Wyjscie& w, const OpcjeScreen& e, const OpcjeAnalyze& a,
                           const OpcjeRynkowCli& r, bool postep) {
    if (e.pliki.size() != 1)
        throw std::runtime_error("Opcja --market dzieli na rynki oferty jednego pliku; podano plików: " +
                                 std::to_string(e.pliki.size()) + ".");
    OpcjeAnalyze o = a;
    o.plik = e.pliki.front();
    o.wczytywanie = e.wczytywanie;
    o.ziarno = e.ziarno ? e.ziarno : std::optional<std::string>("1");
    o.raport = e.raport;
    PolecenieRynki(w, o, o.wczytywanie, r, postep);
}

} // namespace zmowy::cli
