// The limiter's gain chain skips blocks that require nothing when it is at rest: the shortcut
// must leave it exactly where the samples one by one would, and must not be taken before the
// chain has settled, to the last bit, after a reduction.
#include "engine/ChaineGain.h"
#include "engine/MinimumGlissant.h"
#include "engine/MoyenneGlissante.h"
#include "engine/SuiviGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr int tailleBloc = 256;

/** The chain's three stages run sample by sample, with no shortcut: the reference. */
struct Chaine
{
    MinimumGlissant minimum;
    MoyenneGlissante moyenne;
    SuiviGain suivi;

    Chaine()
    {
        minimum.preparer (13);
        moyenne.preparer (8);
        // A low rate: the follower of the reduction settles within a few hundred blocks.
        suivi.preparer (1000.0);
    }

    void parEchantillon (std::vector<float>& gains)
    {
        for (auto& g : gains)
            g = suivi.suivre (moyenne.ajouter (minimum.ajouter (g)));
    }
};
} // namespace

TEST (ChaineGain, quietBlocksAtRestLeaveTheChainAsSampleBySampleWould)
{
    Chaine reference;
    ChaineGain raccourcie;
    raccourcie.preparer (13, 8, 1000.0);
    std::mt19937 alea (7);
    std::uniform_real_distribution<float> requis (0.2f, 1.0f);
    int raccourcis = 0;

    // Bursts of reduction, each followed by enough quiet for everything to settle.
    for (int rafale = 0; rafale < 3; ++rafale)
    {
        int raccourcisAvant = raccourcis;
        for (int b = 0; b < 200; ++b)
        {
            std::vector<float> gains (tailleBloc, 1.0f);
            if (b < 3)
                for (auto& g : gains)
                    g = alea() % 4 == 0 ? requis (alea) : 1.0f;

            auto attendus = gains;
            reference.parEchantillon (attendus);
            raccourcis += raccourcie.suivre (gains.data(), tailleBloc) ? 1 : 0;
            ASSERT_EQ (gains, attendus) << "burst " << rafale << ", block " << b;
        }
        EXPECT_GT (raccourcis, raccourcisAvant) << "the quiet after burst " << rafale << " never reached rest";
        EXPECT_EQ (raccourcie.suivi().getReductionLissee(), reference.suivi.getReductionLissee());
    }
}

// Blocks shorter than the windows: just after a reduction, a quiet block's window still holds
// it, and only the stage's own test can tell.
TEST (ChaineGain, theMinimumAndTheMeanTakeTheShortcutOnlyOnceTheirWindowHoldsOnlyOnes)
{
    constexpr int court = 5;
    MinimumGlissant minimum, minimumRaccourci;
    MoyenneGlissante moyenne, moyenneRaccourcie;
    minimum.preparer (13);
    minimumRaccourci.preparer (13);
    moyenne.preparer (8);
    moyenneRaccourcie.preparer (8);
    std::mt19937 alea (3);
    std::uniform_real_distribution<float> requis (0.2f, 1.0f);
    int raccourcisMinimum = 0, raccourcisMoyenne = 0;

    for (int b = 0; b < 140; ++b)
    {
        std::vector<float> entrees (court, 1.0f);
        if (b % 7 == 0)
            for (auto& x : entrees)
                x = requis (alea);
        const bool calme = std::all_of (entrees.begin(), entrees.end(), [] (float x) { return x == 1.0f; });

        const bool minimumAUn = calme && minimumRaccourci.toutAUn();
        const bool moyenneAUn = calme && moyenneRaccourcie.toutAUn();
        raccourcisMinimum += minimumAUn ? 1 : 0;
        raccourcisMoyenne += moyenneAUn ? 1 : 0;
        if (moyenneAUn)
            moyenneRaccourcie.ajouterUns (court);

        for (int i = 0; i < court; ++i)
        {
            ASSERT_EQ (minimumAUn ? 1.0f : minimumRaccourci.ajouter (entrees[(size_t) i]), minimum.ajouter (entrees[(size_t) i]))
                << "block " << b << ", sample " << i;
            ASSERT_EQ (moyenneAUn ? 1.0f : moyenneRaccourcie.ajouter (entrees[(size_t) i]), moyenne.ajouter (entrees[(size_t) i]))
                << "block " << b << ", sample " << i;
        }
    }
    EXPECT_GT (raccourcisMinimum, 40);
    EXPECT_GT (raccourcisMoyenne, 40);
}

// The sliding minimum against the plain one, over windows from one sample to one longer than
// the blocks, through chunk ends, runs of ones that take the shortcut, and the very start,
// where the window still reaches before the first gain.
TEST (ChaineGain, theSlidingMinimumIsTheSmallestOfTheLastGainsWhateverTheWindow)
{
    std::mt19937 alea (11);
    std::uniform_real_distribution<float> requis (0.0f, 1.0f);
    for (const int fenetre : { 1, 2, 13, 77, 300 })
    {
        SCOPED_TRACE (testing::Message() << "window " << fenetre);
        MinimumGlissant minimum;
        minimum.preparer (fenetre);
        std::vector<float> vus;
        int raccourcis = 0;
        for (int b = 0; b < 60; ++b)
        {
            const int n = 1 + (int) (alea() % 260);
            const bool calme = b % 5 >= 2;
            if (calme && minimum.toutAUn())
            {
                ++raccourcis; // the ones left out
                vus.insert (vus.end(), (size_t) n, 1.0f);
                continue;
            }
            for (int i = 0; i < n; ++i)
            {
                const float g = calme || alea() % 3 == 0 ? 1.0f : requis (alea);
                vus.push_back (g);
                const auto debut = vus.size() > (size_t) fenetre ? vus.end() - fenetre : vus.begin();
                ASSERT_EQ (minimum.ajouter (g), *std::min_element (debut, vus.end())) << "gain " << vus.size() - 1;
            }
        }
        EXPECT_GT (raccourcis, 0);
    }
}
