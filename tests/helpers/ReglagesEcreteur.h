#pragma once

#include "engine/Reglages.h"

/** Settings of the clipper's tests, in the engine and alone: the ceiling in dB, the balance
    between clipper and limiter and the knee's softness in %, the rest at their defaults. */
inline Reglages settings (float ceiling, float balance, float softness)
{
    Reglages r;
    r.plafond = ceiling;
    r.caractere = balance;
    r.douceur = softness;
    return r;
}
