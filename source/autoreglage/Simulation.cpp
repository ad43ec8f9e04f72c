#include "autoreglage/Simulation.h"

#include "autoreglage/Sonie.h"
#include "engine/Moteur.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace mirelda::autoreglage
{
namespace
{
constexpr int tailleBloc = 1024;

Reglages reglagesAuto (double gain)
{
    Reglages r;
    r.entree = (float) gain;
    r.plafond = -1.0f;
    r.caractere = 50.0f;
    r.douceur = 30.0f;
    r.delta = false;
    return r;
}

/** The clipper's and the limiter's reductions of one chunk add up; the limiter's of the next chunk
    counts too, because the limiter may act on a peak in the chunk after the one where the clipper
    met it. */
double ecrasementMax (const std::vector<float>& clip, const std::vector<float>& limit)
{
    double plus = 0.0;
    for (size_t i = 0; i < clip.size(); ++i)
    {
        const float suivant = i + 1 < limit.size() ? limit[i + 1] : 0.0f;
        plus = std::max (plus, (double) clip[i] + std::max (limit[i], suivant));
    }
    return plus;
}
}

Simulateur::Simulateur (const juce::AudioBuffer<float>& capture_, double taux_, int nbCanaux_)
    : capture (capture_), taux (taux_), nbCanaux (nbCanaux_)
{
}

Simulation Simulateur::simuler (double gain)
{
    const long cle = std::lround (gain * 1000.0);
    if (auto trouve = memo.find (cle); trouve != memo.end())
        return trouve->second;
    return memo[cle] = executer (gain);
}

Simulation Simulateur::executer (double gain)
{
    auto moteur = std::make_unique<Moteur>();
    moteur->preparer (taux, tailleBloc, nbCanaux);
    const int D = moteur->latence.load();
    const int n = capture.getNumSamples();

    // The capture followed by D samples of silence, so that the delayed output comes out whole.
    travail.setSize (nbCanaux, n + D, false, false, true);
    travail.clear();
    for (int c = 0; c < nbCanaux; ++c)
        travail.copyFrom (c, 0, capture, c, 0, n);

    const auto reglages = reglagesAuto (gain);
    const int canauxMoteur = std::max (1, std::min (moteur->getNbCanaux(), nbCanaux));
    float pic = 0.0f;
    std::vector<float> clip, limit;

    for (int pos = 0; pos < n + D; pos += tailleBloc)
    {
        const int m = std::min (tailleBloc, n + D - pos);
        if (moteur->estPrepare() && m > 0)
        {
            float* canaux[2] = { travail.getWritePointer (0, pos), canauxMoteur == 2 ? travail.getWritePointer (1, pos) : nullptr };
            moteur->traiter (canaux, canauxMoteur, m, reglages);
        }
        pic = std::max (pic, Mesures::prendre (moteur->mesures.creteEntree));
        clip.push_back (Mesures::prendre (moteur->mesures.clipDb));
        limit.push_back (Mesures::prendre (moteur->mesures.limitDb));
    }

    const juce::AudioBuffer<float> sortie (travail.getArrayOfWritePointers(), nbCanaux, D, n);
    const auto sonie = mesurer (sortie, taux);

    return { sonie.valide && std::isfinite (sonie.lufs) ? sonie.lufs : -std::numeric_limits<double>::infinity(),
             20.0 * std::log10 (std::max (1e-12, (double) pic)),
             ecrasementMax (clip, limit) };
}
}
