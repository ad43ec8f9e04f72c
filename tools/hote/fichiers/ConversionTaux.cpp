#include "hote/fichiers/ConversionTaux.h"

#include <soxr.h>

#include <algorithm>

namespace hote
{
namespace
{
// Input frames pulled at once: a few tens of milliseconds, well beyond the decoder's frames.
constexpr int tailleBloc = 4096;
}

struct ConversionTaux::Soxr
{
    soxr_t etat = nullptr;
    ~Soxr() { soxr_delete (etat); }
};

std::int64_t longueurConvertie (std::int64_t entree, int tauxEntree, int tauxSortie)
{
    // ceil (entree * sortie / entree's rate - 1/2), in integers: exact for an hour at 384 kHz.
    const std::int64_t a = 2 * entree * tauxSortie + tauxEntree - 1, b = 2 * (std::int64_t) tauxEntree;
    return a / b;
}

ConversionTaux::ConversionTaux() = default;
ConversionTaux::~ConversionTaux() = default;

juce::Result ConversionTaux::ouvrir (int tauxEntree_, int tauxSortie_, int nbCanaux_)
{
    tauxEntree = tauxEntree_;
    tauxSortie = tauxSortie_;
    nbCanaux = juce::jlimit (1, 2, nbCanaux_);
    soxr.reset (new Soxr);
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S); // planar in and out, as the host's channels
    const auto qualite = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    // One thread: the batch already runs a file a core, and each pass must give the same bits.
    const auto execution = soxr_runtime_spec (1);
    soxr_error_t erreur = nullptr;
    soxr->etat = soxr_create (tauxEntree, tauxSortie, (unsigned) nbCanaux, &erreur, &io, &qualite, &execution);
    if (erreur != nullptr || soxr->etat == nullptr)
        return juce::Result::fail ("cannot convert " + juce::String (tauxEntree) + " Hz to " + juce::String (tauxSortie)
                                   + " Hz: " + juce::String (erreur != nullptr ? erreur : "the converter refuses"));
    entree.assign ((size_t) (tailleBloc * nbCanaux), 0.0f);
    recommencer();
    return juce::Result::ok();
}

void ConversionTaux::recommencer()
{
    if (soxr != nullptr)
        soxr_clear (soxr->etat);
    debut = dansEntree = 0;
    lus = donnes = 0;
    entreeFinie = false;
    attendus = -1;
}

int ConversionTaux::lire (const Source& source, float* const* canaux, int n)
{
    int fait = 0;
    while (fait < n && ! (attendus >= 0 && donnes >= attendus))
    {
        if (dansEntree == 0 && ! entreeFinie)
        {
            float* blocs[2] = { entree.data(), nbCanaux > 1 ? entree.data() + tailleBloc : nullptr };
            const int m = juce::jlimit (0, tailleBloc, source (blocs, tailleBloc));
            lus += m;
            debut = 0;
            dansEntree = m;
            if (m < tailleBloc)
            {
                entreeFinie = true;
                attendus = longueurConvertie (lus, tauxEntree, tauxSortie);
            }
        }
        auto voulu = (size_t) (n - fait);
        if (attendus >= 0)
            voulu = (size_t) std::clamp<std::int64_t> (attendus - donnes, 0, (std::int64_t) voulu);
        if (voulu == 0)
            break;
        float* sorties[2] = { canaux[0] + fait, nbCanaux > 1 ? canaux[1] + fait : nullptr };
        size_t pris = 0, rendus = 0;
        if (dansEntree > 0)
        {
            const float* entrees[2] = { entree.data() + debut, nbCanaux > 1 ? entree.data() + tailleBloc + debut : nullptr };
            soxr_process (soxr->etat, (soxr_in_t) entrees, (size_t) dansEntree, &pris, (soxr_out_t) sorties, voulu, &rendus);
            debut += (int) pris;
            dansEntree -= (int) pris;
            if (pris == 0 && rendus == 0)
            {
                // A converter that neither takes nor gives would stall the reading: the input
                // counts as ended there, and what follows is its flush.
                entreeFinie = true;
                dansEntree = 0;
                attendus = longueurConvertie (lus, tauxEntree, tauxSortie);
            }
        }
        else
        {
            // The input has ended: what the converter still holds is the filter's last output.
            soxr_process (soxr->etat, nullptr, 0, nullptr, (soxr_out_t) sorties, voulu, &rendus);
            if (rendus == 0)
            {
                // All given, and the length still takes more (a converter that rounds its own
                // length down): the silence after the input's end.
                rendus = voulu;
                for (int c = 0; c < nbCanaux; ++c)
                    std::fill_n (sorties[c], rendus, 0.0f);
            }
        }
        fait += (int) rendus;
        donnes += (std::int64_t) rendus;
    }
    return fait;
}
}
