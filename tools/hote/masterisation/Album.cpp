#include "hote/masterisation/Album.h"

#include "autoreglage/CompteurSonie.h"

#include <atomic>
#include <algorithm>
#include <limits>
#include <thread>

namespace hote
{
using namespace mirelda::autoreglage;

namespace
{
/** Runs fn (i) for i = 0 … n − 1 on at most `paralleles` threads. */
void enParallele (int n, int paralleles, const std::function<void (int)>& fn)
{
    std::atomic<int> suivant { 0 };
    std::vector<std::thread> fils;
    for (int t = 0; t < std::clamp (paralleles, 1, n); ++t)
        fils.emplace_back ([&] {
            for (int i; (i = suivant++) < n;)
                fn (i);
        });
    for (auto& f : fils)
        f.join();
}
}

namespace
{
/** The album's loudness by its rule, from each file's blocks: all of them gated together, or the
    loudest file's own reading. */
SonieIntegree sonieAlbum (const std::vector<const std::vector<double>*>& blocs, RegleAlbum regle)
{
    SonieIntegree album;
    std::vector<double> tous;
    for (const auto* b : blocs)
    {
        if (regle == RegleAlbum::integree)
            tous.insert (tous.end(), b->begin(), b->end());
        else if (const auto s = integrer (*b); s.valide && (! album.valide || s.lufs > album.lufs))
            album = s;
    }
    return regle == RegleAlbum::integree ? integrer (tous) : album;
}
}

std::optional<Decision> deciderAlbum (std::vector<std::unique_ptr<SimulationFichier>>& fichiers, const Visee& visee, int paralleles,
                                      RegleAlbum regle)
{
    const int n = (int) fichiers.size();
    std::vector<std::vector<double>> entrees ((size_t) n);
    enParallele (n, paralleles, [&] (int i) { entrees[(size_t) i] = fichiers[(size_t) i]->blocsEntree(); });
    std::vector<const std::vector<double>*> blocsEntree;
    for (const auto& b : entrees)
        blocsEntree.push_back (&b);
    const auto sonieEntree = sonieAlbum (blocsEntree, regle);
    if (! sonieEntree.valide)
        return std::nullopt; // no gain brings silence to a loudness

    // Each file remembers its own runs, so a gain asked for again is only pooled again.
    const auto simuler = [&] (double gain) {
        std::vector<Simulation> s ((size_t) n);
        enParallele (n, paralleles, [&] (int i) { s[(size_t) i] = fichiers[(size_t) i]->simuler (gain); });

        Simulation total { 0.0, -std::numeric_limits<double>::infinity(), 0.0 };
        std::vector<const std::vector<double>*> blocsSortie;
        for (const auto& f : s)
        {
            blocsSortie.push_back (&f.blocsSortie);
            total.blocsSortie.insert (total.blocsSortie.end(), f.blocsSortie.begin(), f.blocsSortie.end());
            total.crete = std::max (total.crete, f.crete);
            total.ecrasement = std::max (total.ecrasement, f.ecrasement);
            total.depassements += f.depassements;
            total.picsFantomes += f.picsFantomes;
        }
        const auto sonie = sonieAlbum (blocsSortie, regle);
        total.sonie = sonie.valide ? sonie.lufs : -std::numeric_limits<double>::infinity();
        return total;
    };
    return decider (sonieEntree.lufs, simuler, visee);
}
}
