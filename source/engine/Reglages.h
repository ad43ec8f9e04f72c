#pragma once

/** The parameter snapshot handed to every Moteur::traiter call: raw values in the parameters'
    own units. The engine clamps each to the range it can handle. */
struct Reglages
{
    float entree = 0.0f;     // dB of input gain, applied within [-24, 36]
    float plafond = -1.0f;   // ceiling in dBTP, applied within [-12, 0]
    float caractere = 50.0f; // percent: 0 = the clipper holds every peak, 100 = the limiter does
    float douceur = 30.0f;   // percent: clipper knee softness, 0 = hard clip
    bool delta = false;      // output what the processing removes instead of the result
};
