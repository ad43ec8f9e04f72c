#pragma once

#include <array>
#include <cstddef>

/** The last Taille samples of one channel, newest first, always readable as one contiguous
    window. Each sample is written twice, Taille places apart, so the window never wraps and
    pushing a sample costs two stores instead of shifting the whole history. */
template <int Taille>
class HistoriqueRecent
{
public:
    /** Forgets everything: the window reads as Taille zeros. */
    void effacer() noexcept
    {
        valeurs.fill (0.0f);
        debut = 0;
    }

    /** Makes x the newest sample (index 0 of the window); the oldest one drops out. */
    void pousser (float x) noexcept
    {
        debut = (debut == 0 ? Taille : debut) - 1;
        valeurs[(std::size_t) debut] = x;
        valeurs[(std::size_t) (debut + Taille)] = x;
    }

    /** The window: entry l is the sample pushed l pushes ago. */
    const float* fenetre() const noexcept { return valeurs.data() + debut; }

private:
    std::array<float, 2 * Taille> valeurs {};
    int debut = 0;
};
