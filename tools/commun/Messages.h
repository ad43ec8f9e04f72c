#pragma once

#include <juce_core/juce_core.h>

namespace outils
{
/** How much a tool says besides its errors: -q says errors only; -v adds the details of the work
    (what was loaded, with which settings, where it listens). */
enum class Bavardage
{
    erreurs,
    normal,
    details
};

/** The tool's name, which starts every line it writes on standard error ("orvane-hote"); set
    once, by its main, before anything is said. */
void nommerProgramme (const char* nom);
const char* nomProgramme();

void reglerBavardage (Bavardage b);
Bavardage bavardage();

/** Whether the tool says what is not an error: progress, notes, summaries (not under -q). */
inline bool parle() { return bavardage() != Bavardage::erreurs; }

/** Whether the tool says the details of its work (under -v). */
inline bool detaille() { return bavardage() == Bavardage::details; }

/** "PROGRAM: `message`" on standard error, always, on one line whatever names it holds: its
    control characters and bytes that are not UTF-8 are shown as \xNN (lisible), so that a name
    never drives the terminal or breaks the line. */
void ecrireErreur (const juce::String& message);

/** "PROGRAM: note: `message`" on standard error, as ecrireErreur writes it; not under -q. */
void ecrireRemarque (const juce::String& message);

/** "PROGRAM: `message`" on standard error, as ecrireErreur writes it; under -v only. */
void ecrireDetail (const juce::String& message);
}
