#pragma once

#include <fftw3.h>

#include <cstddef>
#include <vector>

/** The band-limited reconstruction of a segment of samples, by zero-padding its spectrum: the
    segment is taken as one period of a periodic signal, so its ends ring and only its middle
    should be read (see Jugement.cpp). Each instance holds its FFT plans and buffers: one per
    thread. */
class CreteIdeale
{
public:
    /** `longueur` samples a segment, `facteur` points per sample in the reconstruction. */
    CreteIdeale (int longueur, int facteur);
    ~CreteIdeale();
    CreteIdeale (const CreteIdeale&) = delete;
    CreteIdeale& operator= (const CreteIdeale&) = delete;

    /** Largest magnitude of the reconstruction of `segment` (`longueur` samples) between its
        samples `debut` and `fin` (fin excluded), linear. */
    double crete (const float* segment, int debut, int fin);

    int longueur() const { return n; }

private:
    const int n, facteur;
    std::vector<double> entree, sortie;
    fftw_complex* spectre = nullptr; // n / 2 + 1 bins
    fftw_complex* etendu = nullptr;  // n * facteur / 2 + 1 bins
    fftw_plan aller = nullptr, retour = nullptr;
};
