// How the auto-adjust picks the input gain and words its summary, over engines modelled as simple
// curves of loudness, peak and reduction against the gain (the real engine is exercised in
// AnalyseAnalyserTest.cpp).
#include "parametres/TexteFrancais.h"
#include "autoreglage/Decision.h"
#include "autoreglage/Explication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace mirelda::autoreglage;

namespace
{

/** An engine's behaviour as functions of the gain in dB. */
struct ModelEngine
{
    std::function<double (double)> loudness, peak, reduction;

    // Fills Simulation by position, so the order loudness, peak, reduction matters. The answer
    // depends on the gain alone: asking twice for one gain gives the same result.
    Simulation operator() (double gain) const { return { loudness (gain), peak (gain), reduction (gain) }; }
};

// With the default slope, one dB of gain moves the value by one dB: line (-14.5) gives -10.0 at a
// gain of 4.5.
std::function<double (double)> line (double atZero, double slope = 1.0)
{
    // Captures by copy, because the returned function outlives the parameters.
    return [=] (double g) { return atZero + slope * g; };
}

std::function<double (double)> constant (double value)
{
    return [=] (double) { return value; };
}

/** Decides over the model engine, noting each gain simulated (in thousandths of a dB), every one
    of which must be on the Input's 0.1 dB step and within the host's -60 to +24 dB. */
Decision decideOnSteps (double inputLoudness, const ModelEngine& engine, const Visee& target, std::set<long>& asked)
{
    const auto decision = decider (
        inputLoudness, [&] (double gain) {
            // Whole thousandths make gains that differ only by floating-point error count as one
            // entry: 4.5 is kept as 4500.
            asked.insert (std::lround (gain * 1000.0));
            return engine (gain);
        },
        target);
    // Checked once the decision is made, one entry per distinct gain. A gain of 4.55 would be kept
    // as 4550 and leave a remainder of 50; the test for zero works for negative gains too.
    for (long milli : asked)
    {
        EXPECT_EQ (milli % 100, 0) << "simulated a gain of " << milli / 1000.0 << " dB, off the 0.1 dB step";
        EXPECT_TRUE (milli >= -60000 && milli <= 24000) << "simulated a gain of " << milli / 1000.0 << " dB";
    }
    return decision;
}

// One row of the table: a mix, the engine it goes through, and the gain and full summary text
// expected for them.
struct DecisionCase
{
    const char* name;
    double inputLoudness;
    ModelEngine engine;
    // Where the reduction at the target passes 8 dB, the value expected is lowered by the excess
    // plus 0.1. From -30 LUFS the target needs +20 dB, where the model g - 3 reduces by 17 dB: 20
    // - 9.1 = 10.9.
    double expectedGain;
    // Compared whole, so it also pins the rounding to tenths and the decimal comma: -10.05 has to
    // read −10,1 and -9.98 has to read −10,0.
    const char* expectedSummary;
};

// clang-format off
const DecisionCase decisionCases[] = {
    { "already loud: gain left at 0",
      -8.4, { line (-8.4), line (-3.0), constant (2.3) }, 0.0,
      "Déjà à −8,4 LUFS, plus fort que −10 : Input laissé à 0 dB, plafond −1 dBTP, 2,3 dB écrasés au plus" },
    { "already loud with too much reduction: warned, gain 0 never lowered",
      -8.4, { line (-8.4), line (-3.0), constant (9.0) }, 0.0,
      "Déjà à −8,4 LUFS, plus fort que −10 : Input laissé à 0 dB, plafond −1 dBTP, 9,0 dB écrasés au plus — c'est trop : baisse le son avant Orvane" },
    { "input at exactly -10.05 LUFS counts as loud",
      -10.05, { line (-10.05), line (-20.0), constant (0.0) }, 0.0,
      "Déjà à −10,1 LUFS, plus fort que −10 : Input laissé à 0 dB, plafond −1 dBTP, aucune crête écrasée" },
    { "input just under the loud threshold but output at 0 dB already on target",
      -10.06, { line (-9.98), line (-20.0), constant (0.0) }, 0.0,
      "Input +0,0 dB → −10,0 LUFS, plafond −1 dBTP, aucune crête écrasée" },
    { "first guess on target",
      -14.5, { line (-14.5), line (-20.0), [] (double g) { return std::max (0.0, g - 1.4); } }, 4.5,
      "Input +4,5 dB → −10,0 LUFS, plafond −1 dBTP, 3,1 dB écrasés au plus" },
    { "compressed loudness curve needs the secant steps; -9.96 reads -10,0",
      -20.0, { [] (double g) { return -20.0 + 12.0 * (1.0 - std::exp (-g / 8.0)); }, line (-20.0), constant (1.0) },
      14.5, "Input +14,5 dB → −10,0 LUFS, plafond −1 dBTP, 1,0 dB écrasés au plus" },
    { "too much reduction at the target: gain lowered once by the excess",
      -30.0, { line (-30.0), line (-40.0), [] (double g) { return std::max (0.0, g - 3.0); } }, 10.9,
      "Input +10,9 dB → −19,1 LUFS : pour −10 il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie" },
    { "reduction that stays high: at most four lowerings",
      -30.0, { line (-30.0), line (-40.0), [] (double g) { return g > 0.0 ? 9.0 : 0.0; } }, 15.6,
      "Input +15,6 dB → −14,4 LUFS : pour −10 il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie" },
    { "quiet mix: +24 dB is not enough",
      -50.0, { line (-50.0), line (-60.0), constant (0.0) }, 24.0,
      "Input +24 dB (au maximum) → −26,0 LUFS : ton mix arrive très bas, monte-le avant Orvane, plafond −1 dBTP, aucune crête écrasée" },
    { "peak bound rounded down to 0.1 dB holds the gain",
      -25.0, { line (-25.0), line (-3.04), constant (0.0) }, 10.0,
      "Input +10,0 dB → −15,0 LUFS : pour −10 il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie" },
    { "held by the peak bound but close enough to the target: plain summary",
      -20.3, { line (-20.3), line (-3.0), constant (0.0) }, 10.0,
      "Input +10,0 dB → −10,3 LUFS, plafond −1 dBTP, 8,0 dB écrasés au plus" },
    { "gained peak already 7 dB over full scale: gain 0",
      -30.0, { line (-30.0), line (7.5), constant (6.0) }, 0.0,
      "Input +0,0 dB → −30,0 LUFS : pour −10 il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie" },
};
// clang-format on
}

TEST (AutoDecision, picksTheGainAndSummaryForEachKindOfMix)
{
    for (const auto& c : decisionCases)
    {
        SCOPED_TRACE (c.name);
        // New for each row, so that the count and the minimum below concern this row alone.
        std::set<long> asked;
        // The empty braces take the default target, which the summaries in the table put at −10
        // LUFS under a −1 dBTP ceiling.
        const auto decision = decideOnSteps (c.inputLoudness, c.engine, {}, asked);

        EXPECT_NEAR (decision.gain, c.expectedGain, 1e-9) << "expected +" << c.expectedGain << " dB, chose +" << decision.gain << " dB";
        EXPECT_EQ (expliquer (decision), texteUtf8 (c.expectedSummary));

        // Bounds the search's cost in distinct gains; one simulated twice is in the set once.
        EXPECT_LE (asked.size(), 17u) << "distinct gains simulated";
        // The set is sorted, so its first entry is the lowest gain tried; this needs at least one
        // simulation per row. With the default target, even a trial below 0 dB fails, not just a
        // final choice.
        EXPECT_GE (*asked.begin(), 0) << "simulated a gain of " << *asked.begin() / 1000.0 << " dB, under the plug-in's Input";
    }
}

TEST (AutoDecision, searchEndsOnTheNearerSideOfATargetItCannotHit)
{
    // Loudness jumps by 0.3 LU per 0.1 dB: -10.1 at 5.0 dB, -9.8 at 5.1 dB; 5.0 is nearer.
    const auto steps = [] (double g) { return -25.1 + 3.0 * std::round (g * 10.0) / 10.0; };
    // The peak stays low and the reduction at 0, so neither limits the gain and only the loudness
    // steps decide.
    const auto decision = decider (-25.1, [&] (double g) { return Simulation { steps (g), -30.0 + g, 0.0 }; });
    // At 5.0 dB the output is 0.1 LU from the target, at 5.1 dB it is 0.2 LU away.
    EXPECT_NEAR (decision.gain, 5.0, 1e-9) << "expected +5.0 dB, chose +" << decision.gain << " dB";
    // Missing the target by the size of a step must not be reported as a gain held back.
    EXPECT_FALSE (decision.limite);
}

TEST (AutoDecision, summariesAtTheEdgesOfTheirThresholds)
{
    // Builds the decision by hand, without a search, so that only the wording is under test. The
    // reduction goes into both sortie and ecrasement, and fields not set here keep their defaults.
    const auto summary = [] (bool limited, double gain, double output, double reduction) {
        Decision d;
        d.limite = limited;
        d.gain = gain;
        d.sortie = { output, -20.0, reduction };
        d.ecrasement = reduction;
        return expliquer (d);
    };
    // 0.05 dB is the least reduction that is mentioned, and it reads 0,1; the next check, at
    // 0.049, must report no crushed peak.
    EXPECT_EQ (summary (false, 2.0, -10.02, 0.05), texteUtf8 ("Input +2,0 dB → −10,0 LUFS, plafond −1 dBTP, 0,1 dB écrasés au plus"));
    EXPECT_EQ (summary (false, 2.0, -10.02, 0.049), texteUtf8 ("Input +2,0 dB → −10,0 LUFS, plafond −1 dBTP, aucune crête écrasée"));
    // Just under +24 dB, a limited gain gets the advice about crushing peaks; the table's row at
    // +24 dB expects the message about a quiet mix instead.
    EXPECT_EQ (summary (true, 23.9, -12.0, 0.0),
               texteUtf8 ("Input +23,9 dB → −12,0 LUFS : pour −10 il faudrait écraser plus de 8 dB — monte plutôt la colle de Sonvaro ou baisse les crêtes de la batterie"));
    // Limited too, but only 0.5 LU short of the target: the plain summary is expected, without
    // advice.
    EXPECT_EQ (summary (true, 5.0, -10.5, 0.0), texteUtf8 ("Input +5,0 dB → −10,5 LUFS, plafond −1 dBTP, aucune crête écrasée"));
}

namespace
{
/** An engine whose limiter removes exactly the gained peak's overshoot of the ceiling. */
ModelEngine limiting (double loudness, double peak, double ceiling)
{
    // A peak of -8 dB raised by 10 dB under a -1 dB ceiling passes it by 3 dB, which is the
    // reduction returned. The loudness line ignores that reduction.
    return { line (loudness), line (peak), [=] (double g) { return std::max (0.0, peak + g - ceiling); } };
}

struct TargetCase
{
    const char* name;
    double inputLoudness;
    ModelEngine engine;
    // Its second value repeats the ceiling given to the engine in the same row; change both
    // together, or the model limits at another level than the one decided for.
    Visee target;
    // May be negative here: going from -9 LUFS to -23 takes -14 dB.
    double expectedGain;
    // True when the peak bound, 8 dB over the ceiling, stops the gain short. With a -3 dB peak and
    // a -2 dB ceiling it allows 9 dB where the target needs 16. A 9 dB peak under -1 allows -2 dB,
    // but the target needs only -4, so that row is not limited.
    bool expectedLimited;
};

// clang-format off
const TargetCase targetCases[] = {
    { "EBU R128 on a loud master: attenuated before the plug-in",
      -9.0, limiting (-9.0, -0.3, -1.0), { -23.0, -1.0, true }, -14.0, false },
    { "streaming target on a quiet podcast: raised",
      -24.0, limiting (-24.0, -8.0, -1.0), { -14.0, -1.0, true }, 10.0, false },
    { "a lower ceiling lowers the peak bound with it",
      -30.0, limiting (-30.0, -3.0, -2.0), { -14.0, -2.0, true }, 9.0, true },
    { "peaks far over full scale: the bound itself is an attenuation",
      -10.0, limiting (-10.0, 9.0, -1.0), { -14.0, -1.0, true }, -4.0, false },
};
// clang-format on
}

TEST (HostTargets, reachAnyTargetUnderAnyCeilingAttenuatingWhereNeeded)
{
    for (const auto& c : targetCases)
    {
        SCOPED_TRACE (c.name);
        std::set<long> asked;
        // Checks the 0.1 dB step and the host's range as well; there is no floor at 0 dB here,
        // since these targets may call for attenuation.
        const auto decision = decideOnSteps (c.inputLoudness, c.engine, c.target, asked);

        EXPECT_NEAR (decision.gain, c.expectedGain, 1e-9) << "expected " << c.expectedGain << " dB, chose " << decision.gain << " dB";
        EXPECT_EQ (decision.limite, c.expectedLimited);
        // Holds even for the first row, whose input is 14 LU louder than its target: it is turned
        // down, not left alone as already loud.
        EXPECT_FALSE (decision.deja);
    }
}
