#pragma once

/** What one meter shows: the bar, the held peak drawn as its number, and how long that peak
    has been held. IN and OUT in dBFS; CLIP and LIMIT as a positive reduction in dB. */
struct EtatJauge
{
    float niveau = -60.0f;
    float maintien = -60.0f;
    float dureeMaintien = 0.0f; // seconds since `maintien` was last raised
};

/** Advances a level gauge (IN, OUT) by dt seconds with the new peak d in dB: the bar falls
    20 dB/s down to −60, and the hold follows it after 1.5 s. */
void avancerNiveau (EtatJauge& jauge, float d, float dt);

/** Advances a reduction gauge (CLIP, LIMIT) by dt seconds with the new reduction r in dB: the
    bar falls 15 dB/s down to 0, with the same hold. */
void avancerReduction (EtatJauge& jauge, float r, float dt);
