#pragma once

/** The linear targets one call of the engine works towards, from the user's settings. */
struct Cibles
{
    float gainPlafond = 1.0f; // the ceiling, linear
    float gainEntree = 1.0f;  // the input gain, linear
    float seuil = 0.0f;       // clip threshold, linear; 0 when the clipper is off
    float genou = 0.0f;       // half-width of the clipper's knee, linear
};
