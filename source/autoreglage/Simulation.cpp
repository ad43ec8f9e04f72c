#include "autoreglage/Simulation.h"

#include "autoreglage/CompteurSonie.h"
#include "engine/Moteur.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace mirelda::autoreglage
{
namespace
{

/** The largest reduction of the clipper and the limiter together, chunk by chunk. They add up;
    the limiter's of the next chunk counts too, because the limiter may act on a peak in the
    chunk after the one where the clipper met it. */
class Ecrasement
{
public:
    void ajouter (float clip, float limit)
    {
        if (premiere)
            premiere = false;
        else
            plus = std::max (plus, (double) clipPrecedent + std::max (limitPrecedent, limit));
        clipPrecedent = clip;
        limitPrecedent = limit;
    }

    /** After the last chunk, which no chunk follows. */
    double lire() const { return premiere ? plus : std::max (plus, (double) clipPrecedent + std::max (limitPrecedent, 0.0f)); }

private:
    bool premiere = true;
    float clipPrecedent = 0.0f, limitPrecedent = 0.0f;
    double plus = 0.0;
};
}

Reglages reglagesAuto (double gain)
{
    Reglages r;
    r.entree = (float) gain;
    r.plafond = plafondAuto;
    r.caractere = 50.0f;
    r.douceur = 30.0f;
    r.delta = false;
    return r;
}

Simulation simulerFlux (const SourceFlux& source, double taux, int nbCanaux, const Reglages& reglages,
                        const std::function<void (const Tranche&)>& observateur)
{
    nbCanaux = juce::jlimit (1, 2, nbCanaux);
    auto moteur = std::make_unique<Moteur>();
    moteur->preparer (taux, tailleTranche, nbCanaux);
    const int D = moteur->latence.load();
    const int canauxMoteur = std::max (1, std::min (moteur->getNbCanaux(), nbCanaux));

    juce::AudioBuffer<float> bloc (nbCanaux, tailleTranche);
    float* const* canaux = bloc.getArrayOfWritePointers();
    CompteurSonie compteur (taux, nbCanaux);
    Ecrasement ecrasement;
    float pic = 0.0f;
    int64_t lus = 0;        // stream samples received so far
    bool fini = false;      // the source has said the stream is over
    int silenceRestant = D; // silence still to feed after the stream, for the delayed output

    for (int64_t pos = 0;; pos += tailleTranche)
    {
        int m = 0;
        while (m < tailleTranche && ! fini)
        {
            float* suite[2] = { canaux[0] + m, nbCanaux == 2 ? canaux[1] + m : nullptr };
            const int k = juce::jlimit (0, tailleTranche - m, source (suite, tailleTranche - m));
            fini = k == 0;
            m += k;
            lus += k;
        }
        if (fini)
        {
            // Written by hand: the buffer's own clear skips a buffer it believes clear, which
            // the engine's output in place has since filled.
            const int silence = std::min (tailleTranche - m, silenceRestant);
            for (int c = 0; c < nbCanaux; ++c)
                std::fill_n (canaux[c] + m, silence, 0.0f);
            m += silence;
            silenceRestant -= silence;
        }
        if (m == 0)
            break;

        if (moteur->estPrepare())
        {
            float* traites[2] = { canaux[0], canauxMoteur == 2 ? canaux[1] : nullptr };
            moteur->traiter (traites, canauxMoteur, m, reglages);
        }
        Tranche tranche { pos - D, m, bloc.getArrayOfReadPointers(), nbCanaux,
                          Mesures::prendre (moteur->mesures.creteEntree), Mesures::prendre (moteur->mesures.creteSortie),
                          Mesures::prendre (moteur->mesures.clipDb), Mesures::prendre (moteur->mesures.limitDb) };
        pic = std::max (pic, tranche.creteEntree);
        ecrasement.ajouter (tranche.clipDb, tranche.limitDb);

        // The output that lines up with the stream: engine positions D to D + the stream's length.
        const int64_t debut = std::max (pos, (int64_t) D), fin = std::min (pos + m, D + lus);
        if (fin > debut)
        {
            const float* mesures[2] = { canaux[0] + (debut - pos), nbCanaux == 2 ? canaux[1] + (debut - pos) : nullptr };
            compteur.ajouter (mesures, (int) (fin - debut));
        }
        if (observateur)
            observateur (tranche);
    }

    const auto sonie = compteur.lire();
    return { sonie.valide ? sonie.lufs : -std::numeric_limits<double>::infinity(),
             20.0 * std::log10 (std::max (1e-12, (double) pic)),
             ecrasement.lire(),
             moteur->mesures.depassements.load(),
             moteur->mesures.picsFantomes.load(),
             compteur.blocs() };
}

SourceFlux depuisTampon (const juce::AudioBuffer<float>& tampon, int nbCanaux, bool enBoucle)
{
    return [&tampon, nbCanaux, enBoucle, position = 0] (float* const* canaux, int n) mutable {
        if (enBoucle && position == tampon.getNumSamples())
            position = 0;
        const int m = std::clamp (tampon.getNumSamples() - position, 0, n);
        for (int c = 0; c < nbCanaux && m > 0; ++c)
            std::copy_n (tampon.getReadPointer (c, position), m, canaux[c]);
        position += m;
        return m;
    };
}

Simulateur::Simulateur (const juce::AudioBuffer<float>& capture_, double taux_, int nbCanaux_)
    : capture (capture_), taux (taux_), nbCanaux (nbCanaux_)
{
}

Simulation Simulateur::simuler (double gain)
{
    return memo.obtenir (gain, [this] (double g) { return executer (g); });
}

Simulation Simulateur::executer (double gain)
{
    return simulerFlux (depuisTampon (capture, nbCanaux), taux, nbCanaux, reglagesAuto (gain));
}
}
