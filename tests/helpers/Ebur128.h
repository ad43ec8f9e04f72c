#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ebur128.h>

/** libebur128 over a whole buffer at once, not in histogram mode (the exact gating): the reference
    meter of the tests. Its state stays, for a loudness pooled over several buffers
    (ebur128_loudness_global_multiple). */
class Ebur128
{
public:
    /** Meters the first nbCanaux channels of the buffer (all of them by default) at that rate, in
        libebur128's `modes` (EBUR128_MODE_I, EBUR128_MODE_TRUE_PEAK). */
    Ebur128 (const juce::AudioBuffer<float>& tampon, double taux, int modes, int nbCanaux = -1);
    ~Ebur128();
    Ebur128 (const Ebur128&) = delete;
    Ebur128& operator= (const Ebur128&) = delete;

    /** Integrated loudness, LUFS (EBUR128_MODE_I). */
    double sonie() const;

    /** True peak, linear, the largest over the channels (EBUR128_MODE_TRUE_PEAK). */
    double creteVraie() const;

    ebur128_state* etat = nullptr;

private:
    unsigned nbCanaux = 0;
};
