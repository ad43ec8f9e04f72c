#pragma once

#include <algorithm>

/** The hottest loops exist in three versions, for the instruction sets hosts run on: any
    x86-64 (SSE2), x86-64-v3 (AVX2 and FMA: every x86-64 of the last decade that runs a DAW) and
    x86-64-v4 (AVX-512). Nothing is built for the build machine alone, so the module loads on any
    x86-64. Each part of the engine takes a version when it is prepared and keeps it.

    The versions give the same bits, except where a loop fuses products into additions on
    purpose (FiltresEnBloc, FiltresMiroirs: v3 and v4), which round once instead of twice. */
enum class VersionProcesseur
{
    portable,
    v3,
    v4
};

/** The best version this processor runs. */
VersionProcesseur versionProcesseur() noexcept;

/** The version this process runs unless told otherwise: the processor's best, or a lower one
    named by the environment variable ORVANE_VERSION_MAX ("x86-64", "x86-64-v3" or "x86-64-v4"),
    for a processor that lowers its clock under 512-bit multiply-adds, or to compare versions.
    Both are read once, when the module loads. */
VersionProcesseur versionRetenue() noexcept;

/** `processeur` capped by the version named `plafond`; a name of no version, or none, caps nothing. */
VersionProcesseur plafonnerVersion (VersionProcesseur processeur, const char* plafond) noexcept;

/** "x86-64", "x86-64-v3" or "x86-64-v4". */
const char* nomVersion (VersionProcesseur version) noexcept;

/** `version`, or the processor's best if that is lower. */
inline VersionProcesseur versionPossible (VersionProcesseur version) noexcept { return std::min (version, versionProcesseur()); }

/** The one of three versions of a function for `version`, never above what the processor runs. */
template <typename Fonction>
Fonction selonVersion (VersionProcesseur version, Fonction portable, Fonction v3, Fonction v4) noexcept
{
    switch (versionPossible (version))
    {
        case VersionProcesseur::v4: return v4;
        case VersionProcesseur::v3: return v3;
        case VersionProcesseur::portable: break;
    }
    return portable;
}

/** The versions are written once, as an inlined body that each version's function compiles for
    its instruction set; the portable one has no attribute. */
#define ORVANE_CIBLE_V3 __attribute__ ((target ("arch=x86-64-v3")))
#define ORVANE_CIBLE_V4 __attribute__ ((target ("arch=x86-64-v4")))
