#pragma once

// What the host-side tests share: a scratch folder, WAV files, the command-line host, and the
// tests that hold for either format of the module.
#include "helpers/Wav.h"
#include "hote/hebergement/ModuleConstruit.h"

#include "engine/BlocHote.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <vector>

/** A folder of its own for one test, removed afterwards. */
struct Dossier
{
    juce::TemporaryFile temporaire;
    juce::File dossier = temporaire.getFile();
    Dossier() { dossier.createDirectory(); }
    ~Dossier() { dossier.deleteRecursively(); }
    juce::File operator() (const char* nom) const { return dossier.getChildFile (nom); }
};

/** The module of that format this build made. */
inline juce::File moduleConstruit (hote::Format format = hote::Format::vst3) { return juce::File (cheminModuleConstruit (format)); }

/** A suite whose tests run once with each format: `class Suite : public ParFormat {};`, its
    TEST_P, and INSTANTIATE_TEST_SUITE_P (Formats, Suite, formats, nomDuFormat). */
class ParFormat : public ::testing::TestWithParam<hote::Format>
{
protected:
    juce::File module() const { return moduleConstruit (GetParam()); }
    bool vst3() const { return GetParam() == hote::Format::vst3; }
};
namespace hote
{
inline void PrintTo (Format format, std::ostream* o) { *o << nomFormat (format); }
}
inline const auto formats = ::testing::Values (hote::Format::vst3, hote::Format::lv2);
inline std::string nomDuFormat (const ::testing::TestParamInfo<hote::Format>& info) { return info.param == hote::Format::vst3 ? "vst3" : "lv2"; }

/** A file as the ffmpeg command decodes it, both channels in floats (a mono file on both): the
    decoders of another program than the host's, for what it wrote. Empty when it does not decode. */
juce::AudioBuffer<float> decoderStereoParFFmpeg (const juce::File& fichier);

/** Reads a mono or stereo audio file whole (what a test checks of a render's output). */
juce::Result lireFichierAudio (const juce::File& fichier, juce::AudioBuffer<float>& signal, double& taux);

/** The rows of a CSV text (RFC 4180: quoted fields may hold commas, quotes and line breaks), each
    a list of its fields. */
std::vector<juce::StringArray> lireCsv (const juce::String& texte);

/** Which of a program's outputs `executer` collects. */
enum class Flux
{
    deux,
    sortie,
    erreurs
};

/** Runs a program (`ligne`: its path and arguments); returns its exit code, or -1 if it could
    not start, with what it printed in `texte`: standard output and error, or one of them. */
int executer (const juce::StringArray& ligne, juce::String& texte, Flux flux = Flux::deux);

/** The built module of that format, loaded as a host does for that rate and block size; null,
    with the failure reported, when it does not load. */
std::unique_ptr<juce::AudioPluginInstance> chargerConstruit (hote::Format format, double taux = 48000.0, int bloc = tailleBlocHote);

/** What the host printed, without the lines a Debug build's framework adds (its assertions). */
juce::String sansAssertions (const juce::String& texte);

/** Runs the command-line host with these arguments alone (for the commands that load no module,
    and its refusals); returns its exit code, with what it printed in `texte`. */
int executerHote (const juce::StringArray& arguments, juce::String& texte, Flux flux = Flux::deux);

/** Runs the command-line host on the built module of that format; returns its exit code, with
    what it printed in `texte`: standard output and error, or one of them (a Debug module's
    framework prints its assertions on standard error). */
int lancerHote (const juce::StringArray& arguments, juce::String& texte, hote::Format format = hote::Format::vst3,
                Flux flux = Flux::deux);

/** An audiobook's chapter as ACX hears one, mono: `tete` s of room tone (white noise at `fondDb`
    dB RMS), `voixSecondes` of a voice (a 220 Hz sine whose RMS is `voixDb`, over the same room),
    then `queue` s of room tone. */
juce::AudioBuffer<float> chapitre (double taux, double tete, double voixSecondes, double queue, double fondDb, double voixDb);
