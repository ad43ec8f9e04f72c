#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace hote
{
/** What a profile's loudness is: BS.1770's integrated loudness, or the plain RMS of the samples
    (an audiobook's, unweighted and ungated). */
enum class MesureCible
{
    lufs,
    rms
};

/** The file a profile delivers by default: a batch's outputs take its extension, and the
    render its depth, rate and bit rate where the options leave them. */
struct Livrable
{
    const char* extension; // ".wav"
    const char* debit;     // --bitrate's word for a lossy codec ("192"); null for the codec's default
    int bits;              // a lossless output's depth; 0: the render's default
    int taux;              // Hz the input is converted to; 0: the input's own, when the profile takes it
};

/** A platform's or a broadcaster's delivery rules, with their figures as published: one row of profils()' table. */
struct Profil
{
    const char* nom;
    const char* ancien; // the --preset name it answers to, or null
    MesureCible mesure;
    double cible;                                               // LUFS, or dB RMS: what the render aims at
    double bas, haut;                                           // the level accepted (LUFS or dB RMS), inclusive
    double plafond;                                             // dBTP, the render's true-peak ceiling
    std::optional<double> plafondFort;                          // dBTP, the ceiling of a master louder than seuilFort
    double seuilFort = 0.0;                                     // LUFS
    bool cretesVraies = true;                                   // the peak bound is on the true peak (else on the samples)
    double crete = 0.0;                                         // the peak bound: dBTP, or dBFS on the samples
    std::optional<double> fondMax;                              // dB RMS, the noise floor's bound
    std::optional<std::pair<double, double>> tonTete, tonQueue; // s of room tone
    std::optional<double> dureeMax;                             // s per file
    juce::StringArray codecs;                                   // the output codecs accepted, as --codec names them
    int tauxMin = 0, tauxMax = 0;                               // Hz
    std::vector<int> bits;                                      // the lossless depths accepted
    int debitMin = 0;                                           // kbit/s a lossy codec needs at least
    bool debitConstant = false;                                 // exactly debitMin, CBR
    Livrable livrable;
    juce::StringArray apercus;         // the codecs the platform transcodes to, "vorbis:q5", to check
    const char* clipsApercu = nullptr; // the one of them whose decoded clips are held to none, as afclip counts them
    juce::StringArray nonVerifie;      // what the delivery rules ask that nothing here measures

    /** The true-peak or sample-peak bound for a master of that loudness (spotify: -2 dBTP above -14 LUFS). */
    double creteMax (double sonie) const { return plafondFort && sonie > seuilFort ? *plafondFort : crete; }
};

/** Every profile, in the order the help lists them. */
const std::vector<Profil>& profils();

/** The profile of that name or of that old --preset name, or null. */
const Profil* trouverProfil (const juce::String& nom);

/** The names --profile takes: the profiles', then their old --preset names. */
juce::StringArray nomsDesProfils();
}
