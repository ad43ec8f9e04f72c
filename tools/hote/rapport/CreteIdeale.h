#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace hote
{
/** A file's first and last samples lie next to the silence assumed outside it, which is no
    question of reconstruction: a file's true peak leaves out this much of each end, in seconds
    (see CreteIdeale), in the host and in the judge alike. */
inline constexpr double bordCreteIdealeSecondes = 0.1;

/** Where a decoded signal goes over full scale, as Apple's afclip counts it: samples at or beyond
    +-1.0, and the sample intervals whose reconstruction alone goes over 1.0 between them. */
struct Ecretages
{
    long long echantillons = 0;      // samples with |x| >= 1.0
    long long interEchantillons = 0; // intervals over 1.0 between two samples under it
};

/** The band-limited reconstruction of a segment of samples, by zero-padding its spectrum: the
    segment is taken as one period of a periodic signal, so its ends ring and only its middle
    should be read (see CreteIdeale). Each instance holds its FFT plans and buffers: one per
    thread. */
class ReconstructionIdeale
{
public:
    /** `longueur` samples a segment, `facteur` points per sample in the reconstruction. */
    ReconstructionIdeale (int longueur, int facteur);
    ~ReconstructionIdeale();
    ReconstructionIdeale (const ReconstructionIdeale&) = delete;
    ReconstructionIdeale& operator= (const ReconstructionIdeale&) = delete;

    /** Largest magnitude of the reconstruction of `segment` (`longueur` samples) between its
        samples `debut` and `fin` (fin excluded), linear; with `ecretages`, adds to it the clips
        of the samples from `debut` to `fin` and of the intervals that follow each of them. */
    double crete (const float* segment, int debut, int fin, Ecretages* ecretages = nullptr);

    int longueur() const { return n; }

private:
    void compter (const float* segment, int debut, int fin, Ecretages& ecretages) const;

    struct Plans;
    const int n, facteur;
    std::vector<double> entree, sortie;
    std::unique_ptr<Plans> plans;
};

/** The true peak of a signal by its ideal reconstruction, read block by block in bounded memory
    (a segment a channel): the measure the judge (orvane-juge) gives a file, and the one a lossy
    output's decoded peak is held to. The signal is reconstructed in segments of 65536 samples,
    16 points a sample, of which the middle 32768 alone are read: the ringing of a segment's ends
    left there, from 16384 samples away, is some 1e-4 dB. The `bord` first and last samples lie
    next to the silence assumed outside the signal, which is no question of reconstruction: they
    are left out. */
class CreteIdeale
{
public:
    static constexpr int longueurSegment = 65536;
    static constexpr int marge = 16384;
    static constexpr int milieu = longueurSegment - 2 * marge;
    static constexpr int pointsParEchantillon = 16;

    CreteIdeale (int nbCanaux, int bord);

    /** The next `n` samples of each channel. */
    void ajouter (const float* const* canaux, int n);

    /** The largest magnitude of the reconstruction, linear, between the edges: 0 for silence and
        for a signal no longer than its two edges. Ends the signal: call it once. */
    double finir();

    /** `finir()` in dBTP, -inf for silence. */
    double finirDb();

    /** The clips between the edges, every channel's added up, valid after `finir()`: the
        samples at or beyond full scale, and the intervals between two samples under it whose
        reconstruction goes over it (see Ecretages). */
    long long getClipsEchantillons() const { return ecretages.echantillons; }
    long long getClipsInterEchantillons() const { return ecretages.interEchantillons; }

private:
    void lire (int n);

    ReconstructionIdeale reconstruction;
    const int bord;
    // Each channel's samples from the current segment's start (`base`, which may lie before the
    // signal's, in its silence) to the last received: a segment and what tells its middle's end.
    std::vector<std::vector<float>> tampons;
    long long base, recus = 0;
    double crete = 0.0;
    Ecretages ecretages;
};
}
