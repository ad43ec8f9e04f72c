// Counts the test executable's heap allocations at their source, the C allocation functions,
// so that malloc, calloc and realloc (JUCE's buffers) are seen as well as operator new (which
// the C++ library builds on malloc). They count only on a thread where a CompteurAllocations
// is alive, so the rest of the test program allocates as usual.
#include "helpers/CompteurAllocations.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace
{
thread_local bool arme = false;
thread_local int compte = 0;
thread_local std::size_t plusGrandeTaille = 0;

void compter (std::size_t taille) noexcept
{
    if (arme)
    {
        ++compte;
        plusGrandeTaille = taille > plusGrandeTaille ? taille : plusGrandeTaille;
    }
}
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer owns malloc and operator new: a definition here would hide its own. It calls
// this hook once for every allocation it makes, whatever the function asked.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
[[maybe_unused]] const int crochetsInstalles = __sanitizer_install_malloc_and_free_hooks (
    [] (const volatile void*, std::size_t taille) { compter (taille); }, [] (const volatile void*) {});
}
#else
// glibc's allocator under its own names: ours replace the public ones for the whole program,
// and free stays glibc's.
extern "C"
{
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;

void* malloc (std::size_t taille) noexcept
{
    compter (taille);
    return __libc_malloc (taille);
}

void* calloc (std::size_t nombre, std::size_t taille) noexcept
{
    compter (nombre * taille);
    return __libc_calloc (nombre, taille);
}

void* realloc (void* p, std::size_t taille) noexcept
{
    compter (taille);
    return __libc_realloc (p, taille);
}

void* aligned_alloc (std::size_t alignement, std::size_t taille) noexcept
{
    compter (taille);
    return __libc_memalign (alignement, taille);
}

int posix_memalign (void** p, std::size_t alignement, std::size_t taille) noexcept
{
    compter (taille);
    if (alignement % sizeof (void*) != 0 || (alignement & (alignement - 1)) != 0)
        return EINVAL;
    void* bloc = __libc_memalign (alignement, taille);
    if (bloc == nullptr)
        return ENOMEM;
    *p = bloc;
    return 0;
}
}
#endif

CompteurAllocations::CompteurAllocations() noexcept
{
    compte = 0;
    plusGrandeTaille = 0;
    arme = true;
}

CompteurAllocations::~CompteurAllocations() { arme = false; }

int CompteurAllocations::nombre() const noexcept { return compte; }

std::size_t CompteurAllocations::plusGrande() const noexcept { return plusGrandeTaille; }
