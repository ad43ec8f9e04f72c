/*
 * Finds the peak between samples by copying the signal's spectrum into one sixteen times longer,
 * transforming back and scanning for the largest magnitude, with FFTW planning serialised across
 * threads.
 */
#include "helpers/CreteIdeale.h"
#include "helpers/Decibels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
// FFTW's planner is not thread-safe, its plans' execution is: tests that render in parallel
// measure in parallel too.
std::mutex planification;
}

double creteIdealeDb (const float* x, int n)
{
    constexpr int facteur = 16;
    std::vector<double> entree (x, x + n);
    std::vector<double> sortie ((size_t) n * facteur);
    std::unique_lock verrou (planification);
    auto* spectre = fftw_alloc_complex ((size_t) n / 2 + 1);
    auto* etendu = fftw_alloc_complex (sortie.size() / 2 + 1);
    // FFTW_ESTIMATE plans without touching the arrays, so the samples already in entree survive.
    auto aller = fftw_plan_dft_r2c_1d (n, entree.data(), spectre, FFTW_ESTIMATE);
    auto retour = fftw_plan_dft_c2r_1d ((int) sortie.size(), etendu, sortie.data(), FFTW_ESTIMATE);
    verrou.unlock();
    fftw_execute (aller);
    // FFTW's allocation is uninitialised, and the bins above n / 2 must be zero.
    for (size_t k = 0; k < sortie.size() / 2 + 1; ++k)
        etendu[k][0] = etendu[k][1] = 0.0;
    for (int k = 0; k < n / 2; ++k)
    {
        // FFTW does not normalise: four samples of 1 give bin 0 = 4, and 4 / 4 restores 1.
        etendu[k][0] = spectre[k][0] / n;
        etendu[k][1] = spectre[k][1] / n;
    }
    etendu[n / 2][0] = 0.5 * spectre[n / 2][0] / n; // the Nyquist bin, shared between both sides
    fftw_execute (retour);
    double crete = 0.0;
    for (double v : sortie)
        crete = std::max (crete, std::abs (v));
    // Destroying plans also touches the planner's shared state.
    verrou.lock();
    fftw_destroy_plan (aller);
    fftw_destroy_plan (retour);
    fftw_free (spectre);
    fftw_free (etendu);
    return dB (crete);
}
