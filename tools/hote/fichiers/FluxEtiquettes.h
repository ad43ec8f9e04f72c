#pragma once

// The stream TagLib writes an output's tags through: its own file stream leaves every write unchecked.
#include <taglib/tiostream.h>

#include <string>

namespace hote
{
/** A file that TagLib reads and writes in place with plain system calls, every one checked: the
    first failure is kept (its error number), and every write after it is skipped, so that a tag
    write cut short by a full disk is known to the caller, where TagLib's own stream would let a
    file with its audio cut off pass as tagged. Moving the audio along to make room for a larger
    tag goes a block at a time, in bounded memory whatever the file's length. */
class FluxEtiquettes : public TagLib::IOStream
{
public:
    explicit FluxEtiquettes (const std::string& chemin);
    ~FluxEtiquettes() override;
    FluxEtiquettes (const FluxEtiquettes&) = delete;
    FluxEtiquettes& operator= (const FluxEtiquettes&) = delete;

    /** 0, or the error number of the first call that failed (opening the file included). */
    int getErreur() const { return erreur; }

    TagLib::FileName name() const override { return chemin.c_str(); }
    TagLib::ByteVector readBlock (unsigned long longueur) override;
    void writeBlock (const TagLib::ByteVector& octets) override;
    void insert (const TagLib::ByteVector& octets, unsigned long debut = 0, unsigned long remplaces = 0) override;
    void removeBlock (unsigned long debut = 0, unsigned long longueur = 0) override;
    bool readOnly() const override { return fd < 0; }
    bool isOpen() const override { return fd >= 0; }
    void seek (long decalage, Position depuis = Beginning) override;
    long tell() const override { return position; }
    long length() override;
    void truncate (long longueur) override;

private:
    bool lire (long ou, char* octets, size_t n);
    bool ecrire (long ou, const char* octets, size_t n);
    /** Moves the bytes from `de` to the end of the file to `vers`. */
    void deplacerFin (long de, long vers);
    void retenir (int numero);

    std::string chemin;
    int fd = -1;
    long position = 0;
    int erreur = 0;
};
}
