/*
 * Reaches one decision for a whole album. The files' loudness blocks are pooled and integrated as
 * one programme, then decider receives a function that simulates every file at a trial gain and
 * merges the results. Files run in parallel, each task writing only its own slot, and merging
 * starts once enParallele has joined its threads.
 */
#include "hote/Album.h"

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace hote
{
using namespace mirelda::autoreglage;

// Threads draw the next index from a shared counter, so a long file does not hold up the rest; the
// order of the calls is not fixed. `n` must be at least 1, as std::clamp needs its bounds in
// order, and `fn` must not throw, since an exception leaving a thread ends the program.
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

namespace
{
/** The output blocks of a file at one gain: only the output that lines up with the file counts. */
std::vector<double> blocsSortie (SimulationFichier& fichier, double gain, Simulation& s)
{
    const auto& lecture = fichier.getLecture();
    CompteurSonie compteur (lecture.getTaux(), lecture.getNbCanaux());
    const auto longueur = lecture.getLongueur();
    s = fichier.simuler (gain, [&] (const Tranche& t) {
        // With t.debut = -100 and t.n = 512 in a long file, debut is 0 and fin 412: the pointers
        // below skip the first 100 samples and 412 are counted.
        const auto debut = std::max<int64_t> (0, t.debut), fin = std::min<int64_t> (longueur, t.debut + t.n);
        if (fin <= debut)
            return;
        // In mono, nbCanaux - 1 is 0 and both pointers name the same channel.
        const float* canaux[2] = { t.sortie[0] + (debut - t.debut), t.sortie[t.nbCanaux - 1] + (debut - t.debut) };
        compteur.ajouter (canaux, (int) (fin - debut));
    });
    return compteur.blocs();
}
}

Decision deciderAlbum (std::vector<std::unique_ptr<SimulationFichier>>& fichiers, const Visee& visee, int paralleles)
{
    const int n = (int) fichiers.size();
    std::vector<std::vector<double>> entrees ((size_t) n);
    enParallele (n, paralleles, [&] (int i) { entrees[(size_t) i] = fichiers[(size_t) i]->blocsEntree(); });
    std::vector<double> album;
    for (const auto& b : entrees)
        album.insert (album.end(), b.begin(), b.end());
    const auto sonieEntree = integrer (album);

    std::map<long, Simulation> memo;
    const auto simuler = [&] (double gain) {
        // Gains share a result to the nearest thousandth: 1.2339 and 1.2341 both give key 1234,
        // and the second reuses the first's simulation.
        const long cle = std::lround (gain * 1000.0);
        if (auto trouve = memo.find (cle); trouve != memo.end())
            return trouve->second;

        std::vector<Simulation> s ((size_t) n);
        std::vector<std::vector<double>> sorties ((size_t) n);
        enParallele (n, paralleles, [&] (int i) { sorties[(size_t) i] = blocsSortie (*fichiers[(size_t) i], gain, s[(size_t) i]); });

        std::vector<double> blocs;
        Simulation total { 0.0, -std::numeric_limits<double>::infinity(), 0.0 };
        for (int i = 0; i < n; ++i)
        {
            blocs.insert (blocs.end(), sorties[(size_t) i].begin(), sorties[(size_t) i].end());
            // The album takes its worst file's peak and ecrasement, and the counts add up.
            // Loudness cannot be merged so, hence the new integration over the pooled blocks.
            total.crete = std::max (total.crete, s[(size_t) i].crete);
            total.ecrasement = std::max (total.ecrasement, s[(size_t) i].ecrasement);
            total.depassements += s[(size_t) i].depassements;
            total.picsFantomes += s[(size_t) i].picsFantomes;
        }
        const auto sonie = integrer (blocs);
        total.sonie = sonie.valide ? sonie.lufs : -std::numeric_limits<double>::infinity();
        return memo[cle] = total;
    };
    return decider (sonieEntree.lufs, simuler, visee);
}
}
