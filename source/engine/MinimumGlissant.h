#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** The smallest required gain over the last `fenetre` samples, as a monotonic queue in a fixed
    ring: gains increase strictly from front to back, so the front is the minimum, and each
    sample enters and leaves once (amortised constant time, nothing allocated per sample). */
class MinimumGlissant
{
public:
    /** Sizes the ring for a window of `fenetre` samples and empties the queue (allocates). */
    void preparer (int fenetre);

    /** Adds the required gain g of sample time u (times must increase by 1 per call) and
        returns the smallest gain among times u − fenetre + 1 … u. */
    float ajouter (int64_t u, float g) noexcept
    {
        // An older gain at least as large can never be the minimum again: ties drop the older.
        while (fin != debut && valeursMin[(std::size_t) precedent (fin)] >= g)
            fin = precedent (fin);
        tempsMin[(std::size_t) fin] = u;
        valeursMin[(std::size_t) fin] = g;
        fin = suivant (fin);

        // The entry just appended never expires here, so the queue is never read empty.
        while (tempsMin[(std::size_t) debut] <= u - fenetre)
            debut = suivant (debut);
        return valeursMin[(std::size_t) debut];
    }

    /** Whether every gain in the window is 1 (or none has been added): then ones added keep
        returning 1. */
    bool toutAUn() const noexcept { return fin == debut || valeursMin[(std::size_t) debut] >= 1.0f; }

    /** What n calls of ajouter (u0 + i, 1) leave behind, when toutAUn(): the latest alone. */
    void ajouterUns (int64_t u0, int n) noexcept
    {
        tempsMin[(std::size_t) debut] = u0 + n - 1;
        valeursMin[(std::size_t) debut] = 1.0f;
        fin = suivant (debut);
    }

private:
    // The queue holds at most fenetre + 1 entries in fenetre + 2 slots: it is never full, so
    // equal front and back slots always mean empty. Slots move by one with a wrap, not a
    // division per access.
    int suivant (int emplacement) const noexcept { return emplacement + 1 == taille ? 0 : emplacement + 1; }
    int precedent (int emplacement) const noexcept { return (emplacement == 0 ? taille : emplacement) - 1; }

    std::vector<int64_t> tempsMin; // sample time of each slot
    std::vector<float> valeursMin; // required gain of each slot
    int debut = 0;                 // slot of the front
    int fin = 0;                   // slot after the back
    int taille = 1;                // ring slots: window + 2
    int64_t fenetre = 1;
};
