#pragma once

#include "hote/fichiers/Decodeur.h"
#include "hote/fichiers/Etiquettes.h"
#include "hote/rapport/Releves.h"
#include "hote/rapport/Verdict.h"

#include "commun/EcrivainJson.h"
#include "engine/Reglages.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace hote
{
/** What the engine reports of a render. */
struct ChiffresMoteur
{
    double creteVraie = ResultatsReleves::rien; // its estimate of the output's true peak, dBTP
    int depassements = 0;                       // overs: events of the true peak above the ceiling
    int picsFantomes = 0;                       // those overs in which no plain sample went over
    double clipMax = 0.0;                       // deepest CLIP reduction, dB
    double limitMax = 0.0;                      // deepest LIMIT reduction, dB
};

/** The settings a render ran with: the plug-in's raw parameter values, and the host's own gain
    before the plug-in (how a target below the file's loudness is reached). */
struct ReglagesAppliques
{
    Reglages module;
    double gainHote = 0.0; // dB
};

/** A loudness target and how the render met it. */
struct ResultatCible
{
    double sonie = 0.0;   // LUFS
    double plafond = 0.0; // dBTP
    bool atteinte = false;
    juce::String message; // one line, in English
};

/** The album a file of a batch is one of: how its one gain was chosen, and what it foresaw. */
struct ResultatAlbum
{
    juce::String regle; // "integrated" or "loudest"
    double gain = 0.0;  // dB, the same for every file
    double sonie = 0.0; // LUFS, the album's by its rule at that gain, as the engine's runs foresaw it
};

/** What the output was written as. */
struct FormatEcrit
{
    juce::String conteneur, codec; // "FLAC", "flac"; empty when not written
    juce::String debit;            // "320 kbit/s CBR", "VBR V2", "q6", "lossless"
    int bits = 0;                  // 16 or 24 (integers), 32 (float); 0 for a lossy codec's floats
    juce::String dither;           // "tpdf", "shaped" or "none" for integers; empty when nothing was quantised
    bool audessusPlafond = false;  // the output as decoded, or a preview codec's, peaks over the ceiling in the last pass allowed
};

/** A codec a lossless deliverable was checked against, as decoded in one pass. */
struct ApercuPasse
{
    juce::String codec;                    // as asked: "vorbis:q5"
    double crete = ResultatsReleves::rien; // dBTP, by the ideal reconstruction
    double sonie = ResultatsReleves::rien; // LUFS
    long long clipsEchantillons = 0;       // decoded samples at or beyond full scale (see Ecretages)
    long long clipsInterEchantillons = 0;  // intervals over full scale between samples under it
};

/** One render of a file held to its ceiling as decoded (see PlafondCodec.h): the limiter's
    ceiling it ran with, and what the output measured decoded; with preview codecs, what each
    of them decoded to. */
struct PasseCodec
{
    double plafond = 0.0;                  // dBTP, the limiter's
    double crete = ResultatsReleves::rien; // dBTP, the output as decoded, by the ideal reconstruction
    double sonie = ResultatsReleves::rien; // LUFS, the output as decoded
    std::vector<ApercuPasse> apercus;
    long long clipsEchantillons = 0; // the output as decoded, as ApercuPasse's
    long long clipsInterEchantillons = 0;
};

/** Everything the report says of one file rendered. */
struct RapportFichier
{
    juce::File entree, sortie;
    ResultatsReleves mesuresEntree, mesuresSortie; // the output's as written: the file decoded back
    FormatEcrit format;
    ChiffresMoteur moteur;
    ReglagesAppliques reglages;
    std::optional<ResultatCible> cible; // an album's file: the album's target
    std::optional<ResultatAlbum> album;
    int latence = 0;                      // samples
    double duree = 0.0;                   // s, of what the input holds
    std::optional<Troncature> troncature; // the input ended before its header says
    double taux = 0.0;                    // Hz, rendered and written
    double tauxEntree = 0.0;              // Hz, of the input (converted to `taux` when they differ)
    juce::String regleSonie;              // how the loudness was measured (see hote::regleSonie)
    int nbCanaux = 0;
    double secondesCalcul = 0.0;         // how long the render took, s
    BilanEtiquettes etiquettes;          // the tags written on the output, and those dropped with why
    std::vector<PasseCodec> passesCodec; // the renders held to the ceiling as decoded, the one written last; none for a lossless output without previews
    Verdict verdict;                     // the output as written against its profile, or the target and ceiling asked
    juce::StringArray apercus;           // the codecs the output was asked to be checked through ("aac:256")
};

/** The report as one JSON object, keys in English (camelCase), numbers locale-free with fixed
    decimals (2 for dB, LU and LUFS, 3 for seconds, the parameter's own for a setting); an
    unmeasured figure is null, and so is the target when there was none, and "truncated" when the
    input held all its header claims. The verdict is an object of its checks (each with its
    name, the figure or text measured, its bounds or what is accepted, and whether it passes),
    then whether the file conforms. */
juce::String enJson (const RapportFichier& rapport);

/** A verdict as the report's JSON gives it, an object written where `j` stands: its profile, its
    checks, what it leaves unchecked, the codecs asked to be checked through, and whether it
    conforms. */
void ecrireVerdict (outils::EcrivainJson& j, const Verdict& verdict, const juce::StringArray& apercus);

/** The CSV summary's header line: one column for each of the JSON's values, named by its path
    ("input.integratedLufs"). Ends with CR LF. */
juce::String enteteCsv();

/** One file's line of the CSV summary, in the header's order: fields that hold a comma, a quote
    or a line break quoted (RFC 4180), unmeasured figures empty. Ends with CR LF. */
juce::String ligneCsv (const RapportFichier& rapport);

/** A field of a CSV row: quoted when it holds a comma, a quote or a line break, its quotes
    doubled (RFC 4180). */
juce::String champCsv (const juce::String& texte);

/** How many columns enteteCsv() names. */
int colonnesCsv();
}
