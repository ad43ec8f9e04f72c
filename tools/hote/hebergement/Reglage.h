#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace hote
{
/** One setting of the plug-in, read once from its id=value: a parameter of the table and its raw
    value in that parameter's units (dB, dBTP, %, 0 or 1), finite. The module limits it to the
    range and snaps it to the step, as it does any value a host sets. */
struct Reglage
{
    juce::String id;
    float brut = 0.0f;
    bool operator== (const Reglage& o) const { return id == o.id && brut == o.brut; }
};

/** Reads the setting `id`=`texte` as the command line gives it; the refusal, one line, when the
    ID is none of the plug-in's or the value is not a number (see lireNombre). */
std::optional<Reglage> lireReglage (const juce::String& id, const juce::String& texte, juce::String& refus);

/** "id=value", the value as the shortest decimal that reads back to the same float. */
juce::String enTexte (const Reglage& r);

/** The shortest decimal that reads back to `x`, whatever the locale; a negative zero with its
    point ("-0.0"), which a JSON parser would otherwise read as the integer 0. */
std::string decimalCourt (double x);
std::string decimalCourt (float x);

/** Sets `r` into `reglages`, where a value given for the same parameter before is replaced: the
    last one given wins, as it did when each was set on the module in turn. */
void poserReglage (std::vector<Reglage>& reglages, const Reglage& r);
}
