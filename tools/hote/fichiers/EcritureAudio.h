#pragma once

#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/Dither.h"
#include "hote/fichiers/Etiquettes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace hote
{
/** Checks that an audio file can be written at `sortie` at `bits` bits (none: the format's
    default): its extension, in any case, must be one of a format the framework writes (WAV, AIFF
    or FLAC), which picks the format, and that format must have that depth. The message says what
    is accepted. */
juce::Result verifierSortieAudio (const juce::File& sortie, std::optional<int> bits);

/** The depth an audio file at `sortie` is written at for `bits` (see ecrireAudio); none where
    verifierSortieAudio refuses them. */
std::optional<int> profondeurSortie (const juce::File& sortie, std::optional<int> bits);

/** Writes float samples through one of the framework's writers: as they are to a float file;
    to an integer one through a quantiser (see Quantificateur), whose integers the writer puts
    in the file unchanged, where its own conversion from floats would truncate them. */
class EcritureEchantillons
{
public:
    /** For an integer writer, the quantiser dithers as `mode` says, seeded by `graine`; `taux`
        must be one refusDither admits for `mode`. Its buffers are sized for `tailleMax`
        samples a call, and grow for more. */
    EcritureEchantillons (juce::AudioFormatWriter& ecrivain, ModeDither mode, double taux, std::uint64_t graine, int nbCanaux,
                          int tailleMax);

    /** Writes the next `n` samples of each channel; false when the writer could not. */
    bool ecrire (const float* const* echantillons, int n);

    /** The samples of the last call as the file holds them, full scale 1.0: for an integer file
        the integers, exactly up to 24 bits. */
    const float* const* getEcrits() const { return ecrits; }

private:
    void dimensionner (int n);

    juce::AudioFormatWriter& ecrivain;
    const int canaux;
    int taille = 0;
    std::optional<Quantificateur> quantificateur;
    std::vector<std::int32_t> entiers;
    std::vector<float> relus;
    std::vector<std::int32_t*> lignesEntiers;
    std::vector<float*> lignesRelues;
    const float* const* ecrits = nullptr;
};

/** An audio file at `sortie` in its format at `bits` (none: 32-bit float where the format has
    it, else 24), written whole or not at all: `ecrire` puts the samples in through the writer it
    is given, and says whether it could. Every byte the writer writes is checked, its last ones
    and its header's rewrite in its destructor too, then the contents go to the disk. With a
    transaction, the file joins it, to be validated with the others; without, it replaces `sortie`
    at once. */
juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire);

/** The same with the container's key/values by FFmpeg's names (a WAV's bext chunk, see
    clesBext), and `achever`, when given, handed the temporary once its audio is complete and
    before it has its name (to tag it), whose failure fails the file. */
juce::Result ecrireAudio (Transaction* transaction, const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const MetadonneesConteneur& metadonnees, const std::function<juce::Result (const juce::File& temporaire)>& achever,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire);

/** The same, alone. */
juce::Result ecrireAudio (const juce::File& sortie, double taux, int canaux, std::optional<int> bits,
                          const std::function<juce::Result (juce::AudioFormatWriter&)>& ecrire);
}
