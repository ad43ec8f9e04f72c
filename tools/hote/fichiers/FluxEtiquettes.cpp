/*
 * Gives TagLib positioned access to one file through pread and pwrite, which take their offset as
 * an argument, so the only cursor is the position that seek, readBlock, writeBlock and insert
 * move. An insert or a removal shifts the file's tail with deplacerFin before it cuts the file or
 * writes the tag. The first failure stays in erreur and turns later writes and truncations into
 * no-ops, so the caller has to look at getErreur once TagLib is done.
 */
#include "hote/fichiers/FluxEtiquettes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hote
{
namespace
{
/** How much of the audio moves at a time when a tag grows or shrinks. */
constexpr long tailleBloc = 1 << 20;
}

FluxEtiquettes::FluxEtiquettes (const std::string& c) : chemin (c)
{
    // Without O_CREAT the file must exist already; one that cannot be opened for writing is not
    // opened at all.
    fd = ::open (chemin.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        retenir (errno);
}

FluxEtiquettes::~FluxEtiquettes()
{
    if (fd >= 0)
        ::close (fd);
}

void FluxEtiquettes::retenir (int numero)
{
    if (erreur == 0)
        erreur = numero;
}

bool FluxEtiquettes::lire (long ou, char* octets, size_t n)
{
    while (n > 0)
    {
        const auto lus = ::pread (fd, octets, n, (off_t) ou);
        if (lus < 0 && errno == EINTR)
            continue;
        if (lus <= 0)
        {
            retenir (lus < 0 ? errno : EIO); // the file ended before the bytes it holds: cut meanwhile
            return false;
        }
        octets += lus;
        ou += lus;
        n -= (size_t) lus;
    }
    return true;
}

bool FluxEtiquettes::ecrire (long ou, const char* octets, size_t n)
{
    if (erreur != 0)
        return false;
    while (n > 0)
    {
        const auto ecrits = ::pwrite (fd, octets, n, (off_t) ou);
        if (ecrits < 0 && errno == EINTR)
            continue;
        if (ecrits <= 0)
        {
            // A pwrite that returns 0 sets no errno, hence EIO.
            retenir (ecrits < 0 ? errno : EIO);
            return false;
        }
        octets += ecrits;
        ou += ecrits;
        n -= (size_t) ecrits;
    }
    return true;
}

TagLib::ByteVector FluxEtiquettes::readBlock (unsigned long longueur)
{
    // No more than the file holds: a damaged length asks for any number.
    const long n = std::max (0L, std::min ((long) std::min (longueur, (unsigned long) 0x7fffffffUL), length() - position));
    // The cap comes before the cast to long, so a huge unsigned length cannot turn negative; a
    // position past the end gives 0 bytes.
    TagLib::ByteVector octets ((unsigned int) n, 0);
    long lus = 0;
    while (lus < n)
    {
        const auto r = ::pread (fd, octets.data() + lus, (size_t) (n - lus), (off_t) (position + lus));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            retenir (errno);
        if (r <= 0)
            break;
        lus += r;
    }
    // Reaching the end early is no error here, unlike in lire: the vector shrinks to what was
    // read.
    octets.resize ((unsigned int) lus);
    position += lus;
    return octets;
}

void FluxEtiquettes::writeBlock (const TagLib::ByteVector& octets)
{
    if (ecrire (position, octets.data(), octets.size()))
        position += (long) octets.size();
}

void FluxEtiquettes::deplacerFin (long de, long vers)
{
    const long fin = length();
    if (de == vers || de >= fin)
        return;
    std::vector<char> tampon ((size_t) std::min (tailleBloc, fin - de));
    if (vers > de)
        // Towards the end: from the last block back, so that no byte is written over before it moved.
        for (long haut = fin; haut > de && erreur == 0;)
        {
            // With 2.5 MiB to move, this takes the last 1 MiB, the 1 MiB before it, then the 0.5
            // MiB left.
            const long n = std::min (tailleBloc, haut - de);
            const long bas = haut - n;
            if (lire (bas, tampon.data(), (size_t) n))
                ecrire (bas + (vers - de), tampon.data(), (size_t) n);
            haut = bas;
        }
    else
        for (long bas = de; bas < fin && erreur == 0; bas += tailleBloc)
        {
            // Towards the start, front to back: each block lands below its source, over bytes
            // already moved or being replaced.
            const long n = std::min (tailleBloc, fin - bas);
            if (lire (bas, tampon.data(), (size_t) n))
                ecrire (bas - (de - vers), tampon.data(), (size_t) n);
        }
}

// Putting 50 bytes in place of 20 at offset 100 moves the tail from 120 to 150; putting 20 in
// place of 50 moves it from 150 to 120 and cuts 30 bytes off the end.
void FluxEtiquettes::insert (const TagLib::ByteVector& octets, unsigned long debut, unsigned long remplaces)
{
    const long d = (long) debut, taille = (long) octets.size(), r = (long) remplaces;
    if (taille > r)
        deplacerFin (d + r, d + taille);
    else if (taille < r)
    {
        const long fin = length();
        deplacerFin (d + r, d + taille);
        // Skipped if the move failed, so the end of the audio is not cut off before it has been
        // copied down.
        truncate (fin - (r - taille));
    }
    ecrire (d, octets.data(), (size_t) taille);
    position = d + taille;
}

void FluxEtiquettes::removeBlock (unsigned long debut, unsigned long longueur)
{
    const long fin = length();
    deplacerFin ((long) (debut + longueur), (long) debut);
    truncate (fin - (long) longueur);
}

void FluxEtiquettes::seek (long decalage, Position depuis)
{
    switch (depuis)
    {
        case Beginning: position = decalage; break;
        case Current: position += decalage; break;
        case End: position = length() + decalage; break;
    }
    position = std::max (0L, position);
}

long FluxEtiquettes::length()
{
    struct stat etat
    {};
    if (fd < 0 || ::fstat (fd, &etat) != 0)
        return 0;
    return (long) etat.st_size;
}

void FluxEtiquettes::truncate (long longueur)
{
    if (erreur == 0 && ::ftruncate (fd, (off_t) longueur) != 0)
        retenir (errno);
}
}
