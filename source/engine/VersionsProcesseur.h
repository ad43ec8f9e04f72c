#pragma once

/** The hottest loops exist in three versions, for the instruction sets hosts run on: any
    x86-64 (SSE2), x86-64-v3 (AVX2 and FMA: every x86-64 of the last decade that runs a DAW) and
    x86-64-v4 (AVX-512). Nothing is built for the build machine alone, so the module loads on any
    x86-64; the version the processor runs is picked when it runs.

    The v3 and v4 versions fuse products into additions, which round once instead of twice: the
    versions agree within float rounding, not bit for bit. */
enum class VersionProcesseur
{
    portable,
    v3,
    v4
};

/** The best version this processor runs. */
inline VersionProcesseur versionProcesseur() noexcept
{
    return __builtin_cpu_supports ("x86-64-v4") ? VersionProcesseur::v4
           : __builtin_cpu_supports ("x86-64-v3") ? VersionProcesseur::v3
                                                   : VersionProcesseur::portable;
}

/** The one of three versions of a function that this processor runs. */
template <typename Fonction>
Fonction selonVersion (Fonction portable, Fonction v3, Fonction v4) noexcept
{
    switch (versionProcesseur())
    {
        case VersionProcesseur::v4: return v4;
        case VersionProcesseur::v3: return v3;
        case VersionProcesseur::portable: break;
    }
    return portable;
}

/** "x86-64", "x86-64-v3" or "x86-64-v4". */
const char* nomVersion (VersionProcesseur version) noexcept;

/** Functions whose compiler-vectorised body is simply compiled once per version, the loader
    picking one through an indirect function. ThreadSanitizer cannot run the code that makes that
    choice, which runs before the sanitizer starts: its builds keep the portable version there.
    Loops whose best shape depends on the register count are written per version instead, and
    picked with selonVersion(). */
#if defined(__SANITIZE_THREAD__)
 #define ORVANE_VERSIONS_PROCESSEUR
#else
 #define ORVANE_VERSIONS_PROCESSEUR __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif

#define ORVANE_CIBLE_V3 __attribute__ ((target ("arch=x86-64-v3")))
#define ORVANE_CIBLE_V4 __attribute__ ((target ("arch=x86-64-v4")))
