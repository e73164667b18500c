#pragma once
// What the main window does, free of any widget library: the four handlers over the model, writing
// through a small view interface that the Qt window (and the command line) implement.

#include "model/generator.hpp"
#include "behaviour/pola_okna.hpp"
#include "behaviour/siatka.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace zmowy {

enum class Etykieta { Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9 };
enum class Pole {
    LabeledEdit1,
    LabeledEdit2,
    LabeledEdit3,
    LabeledEdit4,
    LabeledEdit5,
    LabeledEdit6,
    LabeledEdit7,
    LabeledEdit8
};

/// The control operations the handlers use.
class Widok {
public:
    virtual ~Widok() = default;
    /// An edit box's text exactly as typed.
    virtual std::string Tekst(Pole pole) const = 0;
    virtual void UstawTekst(Pole pole, const std::string& tekst) = 0;
    /// Makes a label visible (nothing happens if it already is).
    virtual void Pokaz(Etykieta etykieta) = 0;
    /// Left edge in pixels within the client area.
    virtual int Lewa(Etykieta etykieta) const = 0;
    virtual void UstawLewa(Etykieta etykieta, int lewa) = 0;
    /// The width the layout gives a caption label, not its self-sized width.
    virtual int SzerokoscBazowa(Etykieta etykieta) const = 0;
    virtual void UstawNapis(Etykieta etykieta, const std::string& tekst) = 0;
    /// The grid's texts changed.
    virtual void SiatkaZmieniona() = 0;
    /// A modal message with one OK button.
    virtual void PokazKomunikat(const std::string& tekst) = 0;
};

/// Told how far a batch has come; returns false to stop it after the trials done so far.
using PostepPartii = std::function<bool(std::int64_t wykonane, std::int64_t wszystkie)>;

/// TForm1's behaviour: its model fields, its generator and its grid, and the handlers.
class Formularz {
public:
    explicit Formularz(Widok& widok) : widok_(widok) {}

    ModelZmowy& Model() { return m_; }
    const ModelZmowy& Model() const { return m_; }
    const SiatkaRozkladu& Siatka() const { return siatka_; }

    /// Seeds the generator from the millisecond tick count.
    void FormCreate();
    /// Seeds the generator with a given seed (tests, the command line).
    void FormCreate(std::uint32_t ziarno);

    /// Confirms the data: reads A, F, k, computes and shows the exact quantities.
    void Button1Click();
    /// Runs a batch of N trials, fills the grid, shows the means and intervals. `postep`, when given, is
    /// called between pieces of the batch.
    void Button2Click(const PostepPartii& postep = {});
    /// Shows the about message.
    void MenuItem1Click();

    /// Stores A, F, k from texts and C(F, 2) * k and F * k / 2, as a confirmation does, without the
    /// exact counts (which may not exist in a double where a batch is still possible).
    void UstawParametry(const std::string& A, const std::string& F, const std::string& k);

    /// Trials the last batch ran before it was stopped early, or -1 when it ran to the end.
    std::int64_t PrzerwanaPo() const { return przerwana_po_; }

private:
    void PokazWartosc(Etykieta wartosc, Etykieta podpis, const std::function<std::string()>& tekst);
    /// Stores SredniaKolizji, SredniaObszarow, WariancjaKolizji and WariancjaObszarow, in this order; each
    /// field is stored as soon as it is computed, so a fault leaves the earlier ones in place.
    void LiczSrednieIWariancje();
    /// Stores LKonKol, PKonKol, LKonObs, PKonObs: mean -+ 1.645 * sqrt(variance / N), in this order.
    void LiczPrzedzialy();

    Widok& widok_;
    ModelZmowy m_;
    Generator generator_;
    SiatkaRozkladu siatka_;
    std::int64_t przerwana_po_ = -1;
};

} // namespace zmowy
