#pragma once

// What the host-side tests share: a scratch folder, WAV files, and the command-line host.
#include "hote/ModuleConstruit.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** A folder of its own for one test, removed afterwards. */
struct Dossier
{
    juce::TemporaryFile temporaire;
    juce::File dossier = temporaire.getFile();
    Dossier() { dossier.createDirectory(); }
    ~Dossier() { dossier.deleteRecursively(); }
    juce::File operator() (const char* nom) const { return dossier.getChildFile (nom); }
};

/** The module this build made. */
inline juce::File moduleConstruit() { return juce::File (cheminModuleConstruit()); }

/** Writes a WAV file (32-bit float by default). */
bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& signal, double taux, int bits = 32);

/** Runs the command-line host on the built module; returns its exit code, with everything it
    printed (standard output and error) in `sortie`. */
int lancerHote (const juce::StringArray& arguments, juce::String& sortie);
