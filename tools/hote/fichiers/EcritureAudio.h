#pragma once

#include "hote/fichiers/Dither.h"
#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/Encodeur.h"
#include "hote/fichiers/FormatsSortie.h"
#include "hote/fichiers/Etiquettes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace hote
{
/** Checks that an audio file can be written at `sortie` as `demande` asks (see choisirSortie):
    its extension, its codec, depth and bit rate. The message says what is accepted. */
juce::Result verifierSortieAudio (const juce::File& sortie, const DemandeSortie& demande);

/** The format an audio file at `sortie` is written in for `demande`; none where
    verifierSortieAudio refuses it. */
std::optional<FormatSortie> formatSortie (const juce::File& sortie, const DemandeSortie& demande);

/** Writes float samples through an encoder: as they are to a float or lossy format (a lossy
    codec takes floats, undithered); to an integer one through a quantiser (see Quantificateur),
    whose integers the encoder puts in the file unchanged. */
class EcritureEchantillons
{
public:
    /** For an integer format, the quantiser dithers as `mode` says, seeded by `graine`; `taux`
        must be one refusDither admits for `mode`. Its buffers are sized for `tailleMax`
        samples a call, and grow for more. */
    EcritureEchantillons (Encodeur& encodeur, ModeDither mode, double taux, std::uint64_t graine, int nbCanaux, int tailleMax);

    /** Writes the next `n` samples of each channel; false when the encoder could not. */
    bool ecrire (const float* const* echantillons, int n);

    /** The samples of the last call as handed to the encoder, full scale 1.0: for an integer
        file the integers, exactly up to 24 bits. */
    const float* const* getEcrits() const { return ecrits; }

private:
    void dimensionner (int n);

    Encodeur& encodeur;
    const int canaux;
    int taille = 0;
    std::optional<Quantificateur> quantificateur;
    std::vector<std::int32_t> entiers;
    std::vector<float> relus;
    std::vector<std::int32_t*> lignesEntiers;
    std::vector<float*> lignesRelues;
    const float* const* ecrits = nullptr;
};

/** What is done with an audio file once complete, before it takes its name: its temporary's
    path, to be read back. */
using SurEcrit = std::function<juce::Result (const juce::File& temporaire)>;

/** An audio file at `sortie` in the format `demande` resolves to, carrying `etiquettes`, written
    whole or not at all: `ecrire` hands the samples to the encoder it is given, and says whether
    it could; then the encoder's last frames and the container's end are written, every byte
    checked, `surEcrit` (if any) reads the complete file, and the contents go to the disk. With a
    transaction, the file joins it, to be validated with the others; without, it replaces `sortie`
    at once. */
juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, const DemandeSortie& demande,
                          const MetadonneesConteneur& etiquettes, const std::function<juce::Result (Encodeur&)>& ecrire, const SurEcrit& surEcrit = {});

/** The same in a format already resolved (see choisirSortie, refusTaux). */
juce::Result ecrireAudioFormat (Transaction* transaction, const juce::File& sortie, double taux, int canaux, const FormatSortie& format,
                                const MetadonneesConteneur& etiquettes, const std::function<juce::Result (Encodeur&)>& ecrire, const SurEcrit& surEcrit = {});

/** The same, alone, without tags. */
juce::Result ecrireAudio (const juce::File& sortie, double taux, int canaux, const DemandeSortie& demande,
                          const std::function<juce::Result (Encodeur&)>& ecrire);
}
