// Replaces the global allocation functions of the test executable with counting ones. They
// count only on a thread where a CompteurAllocations is alive, so the rest of the test
// program allocates as usual.
#include "helpers/CompteurAllocations.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool arme = false;
thread_local int compte = 0;

void* allouer (std::size_t taille)
{
    if (arme)
        ++compte;
    if (void* p = std::malloc (taille == 0 ? 1 : taille))
        return p;
    throw std::bad_alloc();
}

void* allouerAligne (std::size_t taille, std::align_val_t alignement)
{
    if (arme)
        ++compte;
    const auto a = static_cast<std::size_t> (alignement);
    if (void* p = std::aligned_alloc (a, (taille + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
}

CompteurAllocations::CompteurAllocations() noexcept
{
    compte = 0;
    arme = true;
}

CompteurAllocations::~CompteurAllocations() { arme = false; }

int CompteurAllocations::nombre() const noexcept { return compte; }

void* operator new (std::size_t taille) { return allouer (taille); }
void* operator new[] (std::size_t taille) { return allouer (taille); }
void* operator new (std::size_t taille, std::align_val_t a) { return allouerAligne (taille, a); }
void* operator new[] (std::size_t taille, std::align_val_t a) { return allouerAligne (taille, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
