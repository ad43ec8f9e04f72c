#pragma once

#include "engine/VersionsProcesseur.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

/** Vector arithmetic of the compiler for the hot loops, as wide as each version's registers:
    16 lanes in AVX-512, 8 in AVX, 4 in SSE, the version every x86-64 runs (wider vectors there
    would live in memory, and have their comparisons split lane by lane). Vectors go through
    references: passed or returned by value, a vector this wide would change the calling
    convention between the versions. */
typedef float Quatre __attribute__ ((vector_size (16)));
typedef float Huit __attribute__ ((vector_size (32)));
typedef float Seize __attribute__ ((vector_size (64)));
typedef int32_t QuatreMasques __attribute__ ((vector_size (16)));
typedef int32_t HuitMasques __attribute__ ((vector_size (32)));

/** The vector of L lanes, and the lanes' masks (the result of comparing two of them). (A vector
    type declared inside a template would lose its width as a template argument.) */
template <int L>
struct VecteurDe;
template <>
struct VecteurDe<4>
{
    using Type = Quatre;
    using Masque = QuatreMasques;
};
template <>
struct VecteurDe<8>
{
    using Type = Huit;
    using Masque = HuitMasques;
};
template <>
struct VecteurDe<16>
{
    using Type = Seize;
};
template <int L>
using Vecteur = typename VecteurDe<L>::Type;
template <int L>
using Masque = typename VecteurDe<L>::Masque;

template <typename V>
constexpr int voies = (int) (sizeof (V) / sizeof (float));

template <typename V>
inline void charger (V& v, const float* p) noexcept { std::memcpy (&v, p, sizeof (V)); }

template <typename V>
inline void ranger (float* p, const V& v) noexcept { std::memcpy (p, &v, sizeof (V)); }

/** The load of a vector from a 64-byte boundary, which never spans two cache lines. */
ORVANE_CIBLE_V4 inline void chargerAligne (Seize& v, const float* p) noexcept
{
    v = (Seize) _mm512_load_ps (p);
}

/** The first n lanes (0 to 15) of the vector at a 64-byte boundary, and zeros: memory past them
    is not read. */
ORVANE_CIBLE_V4 inline void chargerDebut (Seize& v, const float* p, int n) noexcept
{
    v = (Seize) _mm512_maskz_load_ps ((__mmask16) ((1u << n) - 1), p);
}

/** The vector S lanes past the start of `bas`: its lanes S to 15, then `haut`'s first S. From two
    aligned loads, the unaligned vector between them, in one shuffle. (Through the masked form,
    every lane selected: the plain one starts from an undefined vector, which the compiler warns
    may be used uninitialised.) */
template <int S>
ORVANE_CIBLE_V4 inline void decaler (Seize& v, const Seize& bas, const Seize& haut) noexcept
{
    if constexpr (S == 0)
        v = bas;
    else
        v = (Seize) _mm512_maskz_alignr_epi32 ((__mmask16) 0xffff, (__m512i) haut, (__m512i) bas, S);
}

/** Keeps v in a register for its next uses. The compiler would rather fold a loaded vector into
    each instruction that uses it, as a memory operand, loading it again every time: where loads,
    not arithmetic, bound a loop, that costs more than the register. */
template <typename V>
__attribute__ ((always_inline)) inline void dansUnRegistre (V& v) noexcept
{
    asm(""
        : "+v"(v));
}

/** somme += a × b with one rounding: the multiply-add instruction of the v3 and v4 versions.
    Only for their functions (ORVANE_CIBLE_V3, ORVANE_CIBLE_V4), which inline it. */
ORVANE_CIBLE_V3 inline void ajouterProduitFusionne (Huit& somme, const Huit& a, float b) noexcept
{
    somme = (Huit) _mm256_fmadd_ps ((__m256) a, _mm256_set1_ps (b), (__m256) somme);
}

ORVANE_CIBLE_V4 inline void ajouterProduitFusionne (Seize& somme, const Seize& a, float b) noexcept
{
    somme = (Seize) _mm512_fmadd_ps ((__m512) a, _mm512_set1_ps (b), (__m512) somme);
}

/** somme += a × b, lane by lane: fused where the loop asks for it, else a product rounded, then
    a sum. The library is built with no other fusion: this is the only place a version may round
    differently from another. */
template <bool fusion, typename V>
__attribute__ ((always_inline)) inline void ajouterProduit (V& somme, const V& a, float b) noexcept
{
    if constexpr (fusion)
        ajouterProduitFusionne (somme, a, b);
    else
        somme += a * b;
}
