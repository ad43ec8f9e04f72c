// The five parameters as the processor declares them, and how raw values map and are limited.
#include "helpers/LocaleVirgule.h"
#include "parametres/Nombre.h"
#include "processor/OrvaneProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace
{
// One row per float parameter, in the order the processor declares them: the row number also
// serves as the index into getParameters(), so moving a row breaks the test. The switch "delta"
// has no row and is checked on its own.
struct Attendu
{
    const char* id;
    const char* nom;
    float debut, fin, pas, defaut;
    const char* unite;
    const char* texteDefaut;
};

// The default text follows the step: a step of 0.1 shows one decimal, as in "-1.0", and a step of
// 1 shows none, as in "50".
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
        // The cast gives null for a parameter of another type, and the assertion after it stops
        // the test before the pointer is used.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (liste[(int) i]);
        ASSERT_NE (p, nullptr) << a.id;
        EXPECT_EQ (p->getParameterID(), a.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), a.nom);
        EXPECT_EQ (p->getLabel(), a.unite);
        EXPECT_FLOAT_EQ (p->range.start, a.debut);
        EXPECT_FLOAT_EQ (p->range.end, a.fin);
        EXPECT_FLOAT_EQ (p->range.interval, a.pas);
        // A skew of 1 means a straight-line mapping, which the mapping test below counts on for
        // its expected values.
        EXPECT_FLOAT_EQ (p->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (p->get(), a.defaut) << a.id;
        EXPECT_EQ (p->getCurrentValueAsText(), a.texteDefaut) << a.id;
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    // Index 4 comes right after the four rows of the table; the size assertion at the top makes it
    // valid.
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
    struct Cas
    {
        const char* id;
        float normalise;
        float brut;
    };
    // Raw is start + normalised * (end - start), then the nearest step. For "plafond", 0.5 gives
    // -6 + 0.5 * 6 = -3. For "entree", 0.0123 * 24 = 0.2952, which snaps to 0.3. For "caractere",
    // 33.3 snaps to 33. The switch goes to 0 or 1, whichever is nearer.
    const Cas cas[] = {
        { "entree", 0.5f, 12.0f },
        { "plafond", 0.5f, -3.0f },
        { "entree", 1.0f, 24.0f },
        { "plafond", 0.0f, -6.0f },
        { "caractere", 0.333f, 33.0f },
        { "douceur", 0.996f, 100.0f },
        { "entree", 0.0123f, 0.3f },
        { "delta", 0.7f, 1.0f },
        { "delta", 0.3f, 0.0f },
    };
    for (const auto& c : cas)
    {
        processeur.parametres.getParameter (c.id)->setValueNotifyingHost (c.normalise);
        // The tolerance is there because multiples of 0.1 have no exact float form.
        EXPECT_NEAR (processeur.parametres.getRawParameterValue (c.id)->load(), c.brut, 1e-4f)
            << c.id << " at normalised " << c.normalise;
    }
}

TEST (Parametres, pluginWritesAreLimitedSnappedAndMadeAsOneGesture)
{
    OrvaneProcessor processeur;

    // Keeps the notifications in order of arrival, so the test can tell that the gesture opens
    // before and closes after everything else.
    struct Ecoute : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray evenements;
        void parameterValueChanged (int, float v) override { evenements.add ("valeur " + juce::String (v, 4)); }
        void parameterGestureChanged (int, bool debut) override { evenements.add (debut ? "debut" : "fin"); }
    } ecoute;

    struct Cas
    {
        const char* id;
        float brut;
        float attendu;
    };
    // The first two and "douceur" lie outside their range and end on its limit; 3.04 and 49.6 lie
    // inside and go to the nearest step, 3.0 and 50.
    const Cas cas[] = {
        { "plafond", -8.0f, -6.0f },
        { "entree", 40.0f, 24.0f },
        { "entree", 3.04f, 3.0f },
        { "caractere", 49.6f, 50.0f },
        { "douceur", -3.0f, 0.0f },
        { "delta", 0.6f, 1.0f },
        { "delta", 0.2f, 0.0f },
    };
    for (const auto& c : cas)
    {
        auto* p = processeur.parametres.getParameter (c.id);
        p->addListener (&ecoute);
        // The same listener serves all the cases, so the log must be emptied or the first event
        // would belong to an earlier write.
        ecoute.evenements.clear();
        ecrireParametre (*p, c.brut);
        p->removeListener (&ecoute);

        EXPECT_NEAR (processeur.parametres.getRawParameterValue (c.id)->load(), c.attendu, 1e-4f) << c.id << " <- " << c.brut;
        // Guards the two index reads below. Two events are enough: a gesture around a value that
        // did not change is accepted.
        ASSERT_GE (ecoute.evenements.size(), 2);
        EXPECT_EQ (ecoute.evenements[0], "debut") << c.id;
        EXPECT_EQ (ecoute.evenements[ecoute.evenements.size() - 1], "fin") << c.id;
    }
}

TEST (Parametres, thePlainTableLimitsAndSnapsBitForBitAsTheParametersDo)
{
    // A leader predicts from the table what an instance will hold: it must agree with the
    // parameters themselves on every value, halfway points and the limits included.
    OrvaneProcessor processeur;
    for (const auto& d : definitionsParametres)
    {
        const auto* p = processeur.parametres.getParameter (d.id);
        ASSERT_NE (p, nullptr) << d.id;
        EXPECT_EQ (p->getName (100), d.nom);
        // A switch shows no unit to the host, whatever its row in the table holds.
        EXPECT_EQ (p->getLabel(), d.interrupteur ? "" : d.unite);
        // The host's default is normalised while the table's is raw, so the table's value is
        // converted before the exact comparison.
        EXPECT_EQ (p->getDefaultValue(), p->convertTo0to1 (d.defaut)) << d.id;

        const auto& plage = p->getNormalisableRange();
        // From 20 % of the range below its start to 20 % above its end. The added half step puts
        // values midway between two steps: for "plafond", i = 0 gives -5.95, between -6.0 and
        // -5.9, where a different rounding would show.
        for (int i = -200; i <= 1200; ++i)
        {
            const float brut = d.debut + (d.fin - d.debut) * (float) i / 1000.0f + d.pas * 0.5f;
            // Compared without tolerance: a difference of one bit fails.
            EXPECT_EQ (d.legale (brut), plage.snapToLegalValue (std::clamp (brut, plage.start, plage.end))) << d.id << " " << brut;
            const float normalise = (float) i / 1000.0f;
            EXPECT_EQ (d.depuisNormalisee (normalise), p->convertFrom0to1 (normalise)) << d.id << " " << normalise;
        }
    }
}

TEST (Parametres, nonFiniteWritesAreIgnoredWithoutAGesture)
{
    OrvaneProcessor processeur;
    int evenements = 0;
    struct Ecoute : juce::AudioProcessorParameter::Listener
    {
        // The count lives outside the listener and is shared by reference, so gestures and value
        // changes from all fifteen writes add up in one number.
        int& n;
        explicit Ecoute (int& compte) : n (compte) {}
        void parameterValueChanged (int, float) override { ++n; }
        void parameterGestureChanged (int, bool) override { ++n; }
    } ecoute (evenements);

    for (const char* id : { "entree", "plafond", "caractere", "douceur", "delta" })
        for (float v : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity() })
        {
            auto* p = processeur.parametres.getParameter (id);
            const float avant = p->getValue();
            p->addListener (&ecoute);
            ecrireParametre (*p, v);
            p->removeListener (&ecoute);
            // NaN differs from itself, so this comparison also fails if a NaN was stored.
            EXPECT_EQ (p->getValue(), avant) << id << " <- " << v;
        }
    EXPECT_EQ (evenements, 0) << "a non-finite write reached the host";
}

TEST (Parametres, numbersReadTheSameUnderACommaDecimalLocale)
{
    struct Cas
    {
        const char* texte;
        std::optional<float> attendu;
    };
    // The whole text must form one finite number, with spaces around it and a single sign allowed.
    // So "3dB" and "0,5" are refused rather than read as 3 and 0, and "1e999" is refused because
    // it overflows.
    const Cas cas[] = {
        { "50.0", 50.0f },
        { "-2.5", -2.5f },
        { "+6", 6.0f },
        { " 7.25 ", 7.25f },
        { "1e1", 10.0f },
        { "0.1", 0.1f },
        { "0,5", std::nullopt },
        { "+-5", std::nullopt },
        { "+", std::nullopt },
        { "1e999", std::nullopt },
        { "nan", std::nullopt },
        { "3dB", std::nullopt },
    };
    // The first pass runs in the locale the process already has, the second with LocaleVirgule
    // alive until the end of the pass.
    for (const bool virgule : { false, true })
    {
        std::optional<LocaleVirgule> locale;
        if (virgule)
            locale.emplace();
        for (const auto& c : cas)
        {
            const auto lu = lireNombre (c.texte);
            // Once both sides agree on having a value, reading *c.attendu below is valid whenever
            // lu holds one.
            ASSERT_EQ (lu.has_value(), c.attendu.has_value()) << "\"" << c.texte << "\"" << (virgule ? " under de_DE" : "");
            if (lu)
            {
                EXPECT_EQ (*lu, *c.attendu) << "\"" << c.texte << "\"";
            }
        }
    }
}
