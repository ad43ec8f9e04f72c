// The five parameters as the processor declares them, and how raw values map and are limited.
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Creates an OrvaneProcessor and checks its parameters from three sides: what they declare to the
// host, how normalised values become raw ones, and how ecrireParametre limits and announces a
// write. The table of expected declarations follows the order of the processor's own list, so
// moving a parameter breaks the first test. Raw values are read back through the parameter tree's
// atomics.
struct Attendu
{
    const char* id;
    const char* nom;
    float debut, fin, pas, defaut;
    const char* unite;
    const char* texteDefaut;
};

// Holds the four float parameters only; delta is a bool parameter without a range and is checked
// separately as the fifth.
const Attendu attendus[] = {
    { "entree", "Input", 0.0f, 24.0f, 0.1f, 0.0f, "dB", "0.0" },
    { "plafond", "Ceiling", -6.0f, 0.0f, 0.1f, -1.0f, "dBTP", "-1.0" },
    { "caractere", "Clip / Limit", 0.0f, 100.0f, 1.0f, 50.0f, "%", "50" },
    { "douceur", "Soft", 0.0f, 100.0f, 1.0f, 30.0f, "%", "30" },
};
}

TEST (Parametres, fiveParametersInOrderWithRangesDefaultsAndUnits)
{
    OrvaneProcessor processeur;
    const auto& liste = processeur.getParameters();
    ASSERT_EQ (liste.size(), 5);

    for (size_t i = 0; i < std::size (attendus); ++i)
    {
        const auto& a = attendus[i];
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (liste[(int) i]);
        // Stops here if the parameter has another type, since the lines below go through the
        // pointer.
        ASSERT_NE (p, nullptr) << a.id;
        EXPECT_EQ (p->getParameterID(), a.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), a.nom);
        EXPECT_EQ (p->getLabel(), a.unite);
        EXPECT_FLOAT_EQ (p->range.start, a.debut);
        EXPECT_FLOAT_EQ (p->range.end, a.fin);
        EXPECT_FLOAT_EQ (p->range.interval, a.pas);
        EXPECT_FLOAT_EQ (p->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (p->get(), a.defaut) << a.id;
        EXPECT_EQ (p->getCurrentValueAsText(), a.texteDefaut) << a.id;
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    auto* delta = dynamic_cast<juce::AudioParameterBool*> (liste[4]);
    ASSERT_NE (delta, nullptr);
    EXPECT_EQ (delta->getParameterID(), "delta");
    EXPECT_EQ (delta->getName (100), "Delta");
    EXPECT_FALSE (delta->get());
    EXPECT_EQ (delta->getCurrentValueAsText(), "Off");
}

TEST (Parametres, normalisedValuesMapLinearlyOntoRawValues)
{
    OrvaneProcessor processeur;
    struct Cas { const char* id; float normalise; float brut; };
    // Values are scaled to the range, then snapped to the step: 0.0123 of 24 dB is 0.2952 and
    // becomes 0.3, and 0.333 of 100 is 33.3 and becomes 33. Delta goes to 1 or 0, whichever is
    // nearer.
    const Cas cas[] = {
        { "entree", 0.5f, 12.0f }, { "plafond", 0.5f, -3.0f }, { "entree", 1.0f, 24.0f },
        { "plafond", 0.0f, -6.0f }, { "caractere", 0.333f, 33.0f }, { "douceur", 0.996f, 100.0f },
        { "entree", 0.0123f, 0.3f }, { "delta", 0.7f, 1.0f }, { "delta", 0.3f, 0.0f },
    };
    for (const auto& c : cas)
    {
        processeur.parametres.getParameter (c.id)->setValueNotifyingHost (c.normalise);
        EXPECT_NEAR (processeur.parametres.getRawParameterValue (c.id)->load(), c.brut, 1e-4f)
            << c.id << " at normalised " << c.normalise;
    }
}

TEST (Parametres, pluginWritesAreLimitedSnappedAndMadeAsOneGesture)
{
    OrvaneProcessor processeur;

    // Records the value and gesture callbacks in a single list, so that their order can be checked
    // and not just their presence.
    struct Ecoute : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray evenements;
        void parameterValueChanged (int, float v) override { evenements.add ("valeur " + juce::String (v, 4)); }
        void parameterGestureChanged (int, bool debut) override { evenements.add (debut ? "debut" : "fin"); }
    } ecoute;

    struct Cas { const char* id; float brut; float attendu; };
    // Out-of-range values stop at the nearest end, -8 at -6 and 40 at 24; the others snap to the
    // step, 3.04 to 3.0 and 49.6 to 50.
    const Cas cas[] = {
        { "plafond", -8.0f, -6.0f }, { "entree", 40.0f, 24.0f }, { "entree", 3.04f, 3.0f },
        { "caractere", 49.6f, 50.0f }, { "douceur", -3.0f, 0.0f }, { "delta", 0.6f, 1.0f }, { "delta", 0.2f, 0.0f },
    };
    for (const auto& c : cas)
    {
        auto* p = processeur.parametres.getParameter (c.id);
        p->addListener (&ecoute);
        // Emptied for each case, so that the first and last entries belong to this write alone.
        ecoute.evenements.clear();
        // Takes a raw value such as -8 dB, unlike setValueNotifyingHost, which expects one between
        // 0 and 1.
        ecrireParametre (*p, c.brut);
        // The listener is destroyed before the processor, being declared after it, so it must not
        // stay registered.
        p->removeListener (&ecoute);

        EXPECT_NEAR (processeur.parametres.getRawParameterValue (c.id)->load(), c.attendu, 1e-4f) << c.id << " <- " << c.brut;
        // Makes sure there are separate first and last entries before they are indexed; whatever
        // lies between them belongs to the same gesture.
        ASSERT_GE (ecoute.evenements.size(), 2);
        EXPECT_EQ (ecoute.evenements[0], "debut") << c.id;
        EXPECT_EQ (ecoute.evenements[ecoute.evenements.size() - 1], "fin") << c.id;
    }
}
