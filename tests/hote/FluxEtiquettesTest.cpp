// The checked stream TagLib tags an output through: growing and shrinking a tag moves the audio
// after it block by block, and every byte must land where a plain rewrite would put it.
#include "Fichiers.h"
#include "hote/fichiers/FluxEtiquettes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
std::string lire (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return std::string (static_cast<const char*> (m.getData()), m.getSize());
}
}

// Each edit against the same edit on a string, on a file of several of the stream's blocks, so
// that the moves run over block boundaries towards either end.
TEST (FluxEtiquettes, growingAndShrinkingATagMovesEveryByteAfterIt)
{
    Dossier d;
    std::mt19937 alea (31);
    std::string origine ((3 << 20) + 12345, '\0');
    for (auto& c : origine)
        c = (char) (alea() & 0xff);

    struct Cas
    {
        const char* nom;
        size_t debut, remplaces, taille; // insert `taille` bytes over `remplaces` at `debut`; taille 0 with remplaces: removeBlock
        bool retrait = false;
    };
    const Cas cas[] = {
        { "a tag grows at the start", 4, 10, 70000 },
        { "a tag shrinks at the start", 4, 70000, 10 },
        { "a tag of the same size", 100, 500, 500 },
        { "a block removed mid-file", 1 << 20, 2000000, 0, true },
        { "bytes inserted near the end", origine.size() - 3, 0, 5 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto f = d ("f.bin");
        ASSERT_TRUE (f.replaceWithData (origine.data(), origine.size()));
        auto attendu = origine;
        {
            hote::FluxEtiquettes flux (f.getFullPathName().toStdString());
            ASSERT_TRUE (flux.isOpen());
            if (c.retrait)
            {
                flux.removeBlock (c.debut, c.remplaces);
                attendu.erase (c.debut, c.remplaces);
            }
            else
            {
                const std::string octets (c.taille, 'T');
                flux.insert (TagLib::ByteVector (octets.data(), (unsigned) octets.size()), c.debut, c.remplaces);
                attendu.replace (c.debut, c.remplaces, octets);
                EXPECT_EQ (flux.tell(), (long) (c.debut + c.taille));
            }
            EXPECT_EQ (flux.getErreur(), 0);
        }
        const auto obtenu = lire (f);
        ASSERT_EQ (obtenu.size(), attendu.size());
        EXPECT_TRUE (obtenu == attendu) << "the bytes differ first at " << std::mismatch (obtenu.begin(), obtenu.end(), attendu.begin()).first - obtenu.begin();
    }
}

// A file that cannot be opened says why, and every call after a failure is refused.
TEST (FluxEtiquettes, aFileThatCannotBeOpenedKeepsItsReason)
{
    Dossier d;
    hote::FluxEtiquettes flux (d ("absent.flac").getFullPathName().toStdString());
    EXPECT_FALSE (flux.isOpen());
    EXPECT_EQ (flux.getErreur(), ENOENT);
}
