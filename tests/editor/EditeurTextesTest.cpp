// The editor's value-dependent French texts: knob readings, meter numbers, the status line, the
// ghost-peak panel and the Auto key's captions.
#include "editor/Legendes.h"

#include "parametres/TexteFrancais.h"

#include <gtest/gtest.h>

#include <locale>

namespace
{
using Etat = mirelda::autoreglage::Auto::Etat;
}

TEST (EditorTexts, knobReadings)
{
    // clang-format off
    struct Case { juce::String (*format) (double); double v; const char* expected; };
    // Entry gain shows a plus even at 0, while the ceiling shows none. For the character, each
    // share is rounded on its own: 0.5 gives 100 and 1, which add up to 101, and a share that
    // rounds to 0 switches to the "tout au" wording, as 0.49 does. Literals are split after an
    // escape because a hexadecimal digit right behind it would be read as part of it.
    const Case cases[] = {
        { texteEntree, 0.0, "+0,0 dB" },
        { texteEntree, 24.0, "+24,0 dB" },
        { textePlafond, -1.0, "\xe2\x88\x92" "1,0 dBTP" },
        { textePlafond, 0.0, "0,0 dBTP" },
        { textePlafond, -0.04, "\xe2\x88\x92" "0,0 dBTP" }, // the ceiling's side of 0 shows, however near
        { textePlafond, -0.0, "0,0 dBTP" },
        { texteCaractere, 0.0, "tout au clip" },
        { texteCaractere, 0.49, "tout au clip" },
        { texteCaractere, 0.5, "100 clip \xc2\xb7 1 limit" }, // halves away from zero: 99.5 and 0.5
        { texteCaractere, 50.0, "50 clip \xc2\xb7 50 limit" },
        { texteCaractere, 99.5, "1 clip \xc2\xb7 100 limit" },
        { texteCaractere, 99.51, "tout au limiteur" },
        { texteDouceur, 30.0, "30 %" },
        { texteDouceur, 2.5, "3 %" },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.v), texteUtf8 (c.expected)) << c.v;
}

TEST (EditorTexts, meterNumbers)
{
    // clang-format off
    struct Case { bool level; double v; const char* expected; };
    const Case cases[] = {
        { true, -60.0, "\xe2\x80\x94" },  { true, -59.0, "\xe2\x80\x94" }, { true, -58.9, "\xe2\x88\x92" "58,9" },
        { true, 0.0, "0,0" },             { true, 3.24, "+3,2" },          { true, -1.0, "\xe2\x88\x92" "1,0" },
        // A held level keeps the side of 0 dBFS it lies on, however near: an over shows.
        { true, -0.04, "\xe2\x88\x92" "0,0" }, { true, 0.04, "+0,0" },         { true, -0.0, "0,0" },
        { true, -0.05, "\xe2\x88\x92" "0,1" }, { true, 0.05, "+0,1" },
        { false, -0.0, "0" },
        { false, 0.0, "0" },              { false, 0.04, "0" },            { false, 0.0499, "0" },
        { false, 0.05, "\xe2\x88\x92" "0,1" }, { false, 1.26, "\xe2\x88\x92" "1,3" }, { false, 12.0, "\xe2\x88\x92" "12,0" },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (c.level ? texteNiveau (c.v) : texteReduction (c.v), texteUtf8 (c.expected)) << c.level << " " << c.v;
}

TEST (EditorTexts, numbersIgnoreALocaleTheHostProcessSetsForItsStreams)
{
    // A host may make its own locale the streams' default: its decimal point and its grouping of
    // thousands must not reach the French texts.
    struct Etrange : std::numpunct<char>
    {
        // The three overrides give marks no French text contains, so any leak of the locale is
        // visible: 1234.6 would come out as 1'234#6.
        char do_decimal_point() const override { return '#'; }
        char do_thousands_sep() const override { return '\''; }
        // The string holds the character of value 3, not the digit: it asks for groups of three.
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet and deletes it. global() returns the previous
    // locale, kept here for the restoration below.
    const auto avant = std::locale::global (std::locale (std::locale::classic(), new Etrange));
    const auto reading = texteEtat (1234.56, 0.0, 0, 48000, 48000.0, false);
    const auto level = texteNiveau (1234.56), reduction = texteReduction (1234.56);
    // Restored before the first check, so that neither failure messages nor later tests run under
    // the strange locale.
    std::locale::global (avant);
    EXPECT_TRUE (reading.startsWith (texteUtf8 ("Clip \xe2\x88\x92"
                                                "1234,6 dB")))
        << reading;
    // 48000 samples at 48000 Hz make 1000 ms, a number long enough for the grouping of thousands
    // to show.
    EXPECT_TRUE (reading.contains ("retard de 1000,0 ms")) << reading;
    EXPECT_EQ (level, texteUtf8 ("+1234,6"));
    EXPECT_EQ (reduction, texteUtf8 ("\xe2\x88\x92"
                                     "1234,6"));
}

TEST (EditorTexts, statusLine)
{
    // The ending shared by all the cases, kept apart so that each row shows only what its inputs
    // change.
    const char* tail = " ms, compens\xc3\xa9 par ton logiciel";
    // clang-format off
    struct Case { double clip, limit; int stages, latency; double rate; bool delta; juce::String expected; };
    // The factor shown is two to the power of `stages`: 0 gives 1, 2 gives 4, 3 gives 8. The delay
    // is latency over rate, so 128 samples at 44100 Hz read 2,9 ms. A rate of 0 must not divide:
    // 240 samples then read 5,0 ms, the same as at 48000 Hz.
    const Case cases[] = {
        { 1.23, 0.0, 2, 128, 44100.0, false,
          texteUtf8 ("Clip \xe2\x88\x92" "1,2 dB \xc2\xb7 Limit 0 dB \xc2\xb7 sur\xc3\xa9" "chantillonn\xc3\xa9 \xc3\x97" "4 \xc2\xb7 retard de 2,9") + texteUtf8 (tail) },
        { 0.0499, 0.05, 0, 0, 48000.0, false,
          texteUtf8 ("Clip 0 dB \xc2\xb7 Limit \xe2\x88\x92" "0,1 dB \xc2\xb7 sur\xc3\xa9" "chantillonn\xc3\xa9 \xc3\x97" "1 \xc2\xb7 retard de 0,0") + texteUtf8 (tail) },
        { 0.0, 0.0, 1, 240, 0.0, false,
          texteUtf8 ("Clip 0 dB \xc2\xb7 Limit 0 dB \xc2\xb7 sur\xc3\xa9" "chantillonn\xc3\xa9 \xc3\x97" "2 \xc2\xb7 retard de 5,0") + texteUtf8 (tail) },
        { 0.0, 0.0, 3, 240, 48000.0, true,
          texteUtf8 ("DELTA : tu n'entends que ce que Orvane retire \xc2\xb7 Clip 0 dB \xc2\xb7 Limit 0 dB \xc2\xb7 sur\xc3\xa9"
                "chantillonn\xc3\xa9 \xc3\x97" "8 \xc2\xb7 retard de 5,0") + texteUtf8 (tail) },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (texteEtat (c.clip, c.limit, c.stages, c.latency, c.rate, c.delta), c.expected) << c.expected;
}

TEST (EditorTexts, overCountTakesThePluralFromTwo)
{
    // Zero takes the singular, as French does, so the plural cannot be chosen by testing for "not
    // one".
    EXPECT_EQ (texteDepassements (0), texteUtf8 ("sur 0 d\xc3\xa9passement du plafond"));
    EXPECT_EQ (texteDepassements (1), texteUtf8 ("sur 1 d\xc3\xa9passement du plafond"));
    EXPECT_EQ (texteDepassements (2), texteUtf8 ("sur 2 d\xc3\xa9passements du plafond"));
}

TEST (EditorTexts, autoCaptionsCountTheListeningDownAndPickTheirFont)
{
    constexpr int capacity = 6000;
    // clang-format off
    struct Case { Etat state; int position, capacity; const char* caption; float height; };
    // The countdown rounds the remaining part of 6 s upwards: 1 of 6000 leaves 5.999 s and reads
    // 6, and 5999 still reads 1, so 0 s never shows. Position 0 means playback has not started. A
    // full capture reads as computing even while the state is still Ecoute.
    const Case cases[] = {
        { Etat::Repos, 0, capacity, "AUTO", 12.5f },
        { Etat::Ecoute, 0, capacity, "LANCE LA LECTURE\xe2\x80\xa6", 10.5f },
        { Etat::Ecoute, 1, capacity, "\xc3\x89" "COUTE\xe2\x80\xa6 6 s", 12.5f },
        { Etat::Ecoute, 3000, capacity, "\xc3\x89" "COUTE\xe2\x80\xa6 3 s", 12.5f },
        { Etat::Ecoute, 5999, capacity, "\xc3\x89" "COUTE\xe2\x80\xa6 1 s", 12.5f },
        { Etat::Ecoute, capacity, capacity, "CALCUL\xe2\x80\xa6", 12.5f },
        { Etat::Ecoute, 0, 0, "LANCE LA LECTURE\xe2\x80\xa6", 10.5f }, // no capture sized yet
        { Etat::Calcul, capacity, capacity, "CALCUL\xe2\x80\xa6", 12.5f },
        { Etat::Applique, 0, capacity, "ANNULER L'AUTO", 10.5f },
        { Etat::Echec, 0, capacity, "AUTO", 12.5f },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const auto caption = legendeAuto (c.state, c.position, c.capacity);
        EXPECT_EQ (caption, texteUtf8 (c.caption)) << (int) c.state << " at " << c.position;
        // The height is derived from the caption itself, not from the state: the two longest
        // wordings get 10.5. Both sizes are exact in binary, so a plain equality is enough.
        EXPECT_EQ (hauteurLegendeAuto (caption), c.height) << c.caption;
    }
    EXPECT_FLOAT_EQ (progressionAuto (3000, capacity), 0.5f);
    // An unsized capture gives no progress instead of a division by zero.
    EXPECT_EQ (progressionAuto (10, 0), 0.0f);
}
