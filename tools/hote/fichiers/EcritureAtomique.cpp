#include "hote/fichiers/EcritureAtomique.h"
#include "hote/fichiers/FichierTemporaire.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace hote
{
namespace
{
juce::String raison (int numero) { return std::strerror (numero); }

/** Puts a folder's entries (the names just given) on the disk; 0 or the error number. */
int synchroniserDossier (const std::string& dossier)
{
    const int fd = ::open (dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int erreur = ::fsync (fd) == 0 ? 0 : errno;
    // Some file systems cannot sync a folder, and say so: there is nothing more to do there.
    if (erreur == EINVAL || erreur == EROFS)
        erreur = 0;
    ::close (fd);
    return erreur;
}
}

Transaction::Transaction (Panne p) : panne (std::move (p)) {}

Transaction::~Transaction() = default; // each temporary removes itself

juce::Result Transaction::ajouter (const juce::File& cible, const std::function<juce::Result (FichierTemporaire&)>& ecrire)
{
    if (echec.failed())
        return echec;
    auto fichier = std::make_unique<FichierTemporaire> (cible, panne);
    auto r = fichier->etat();
    if (r.wasOk())
    {
        const auto ecrit = ecrire (*fichier);
        // The system's reason, when there is one, says more than the caller's words.
        r = fichier->etat().failed() ? fichier->etat() : ecrit;
    }
    if (r.wasOk())
        r = fichier->terminer();
    if (r.failed())
        return echec = r;
    elements.push_back ({ std::move (fichier) });
    return r;
}

juce::String Transaction::reprendre (size_t n)
{
    juce::StringArray repris, perdus;
    while (n-- > 0)
    {
        auto& e = elements[n];
        const auto cible = e.fichier->getCible().getFullPathName();
        const auto& temporaire = e.fichier->getChemin();
        // An exchange again puts the old file back; a name that was new goes back to the
        // temporary, which then goes with it.
        const bool ok = e.echange ? ::renameat2 (AT_FDCWD, temporaire.c_str(), AT_FDCWD, cible.toRawUTF8(), RENAME_EXCHANGE) == 0
                                  : ::rename (cible.toRawUTF8(), temporaire.c_str()) == 0;
        if (ok)
            repris.add (cible);
        else
            perdus.add (cible + " (" + raison (errno) + ")");
    }
    juce::String texte;
    if (! repris.isEmpty())
        texte << "; " << repris.joinIntoString (", ") << (repris.size() > 1 ? " were" : " was") << " taken back";
    if (! perdus.isEmpty())
        texte << "; could not take back " << perdus.joinIntoString (", ");
    return texte;
}

juce::Result Transaction::valider()
{
    if (echec.failed())
        return echec;
    auto resultat = juce::Result::ok();
    {
        // No signal between two names of the set: it waits for the end of them.
        temporaires::Validation garde;
        for (size_t i = 0; i < elements.size() && resultat.wasOk(); ++i)
        {
            auto& e = elements[i];
            const auto cible = e.fichier->getCible().getFullPathName().toStdString();
            const auto& temporaire = e.fichier->getChemin();
            // A file there already is exchanged with the temporary rather than written over, so
            // that it can be put back if a later name of the set cannot be given. Never a folder:
            // the rename then fails as it should.
            struct stat etat
            {};
            if (::lstat (cible.c_str(), &etat) == 0 && ! S_ISDIR (etat.st_mode))
                e.echange = ::renameat2 (AT_FDCWD, temporaire.c_str(), AT_FDCWD, cible.c_str(), RENAME_EXCHANGE) == 0;
            if (! e.echange && ::rename (temporaire.c_str(), cible.c_str()) != 0)
                resultat = juce::Result::fail ("cannot move the result to " + juce::String (cible) + ": " + raison (errno) + reprendre (i));
        }

        std::set<std::string> dossiers;
        for (const auto& e : elements)
            dossiers.insert (e.fichier->getCible().getParentDirectory().getFullPathName().toStdString());
        for (const auto& dossier : dossiers)
            if (resultat.wasOk())
                if (const int erreur = synchroniserDossier (dossier); erreur != 0)
                    resultat = juce::Result::fail ("cannot put the folder " + juce::String (dossier) + " on the disk: " + raison (erreur)
                                                   + reprendre (elements.size()));
        if (resultat.wasOk())
            for (auto& e : elements)
            {
                // What the exchanges left under the temporaries' names is the replaced files.
                if (e.echange)
                    ::unlink (e.fichier->getChemin().c_str());
                e.fichier->deplace();
            }
    }
    elements.clear();
    echec = resultat.failed() ? resultat : juce::Result::fail ("the files were given their names already");
    return resultat;
}

juce::Result ecrireAtomique (const juce::File& cible, const std::function<bool (juce::OutputStream&)>& ecrire, Transaction* transaction)
{
    Transaction seule;
    auto& t = transaction != nullptr ? *transaction : seule;
    auto r = t.ajouter (cible, [&] (FichierTemporaire& fichier) {
        auto flux = fichier.flux();
        const bool ecrit = ecrire (*flux);
        flux.reset(); // its last bytes go out, and their failure is the file's
        return ecrit ? juce::Result::ok() : juce::Result::fail ("cannot write " + cible.getFullPathName());
    });
    if (r.failed() || transaction != nullptr)
        return r;
    return seule.valider();
}

juce::Result ecrireTexte (const juce::File& cible, const juce::String& texte, Transaction* transaction)
{
    return ecrireAtomique (
        cible, [&texte] (juce::OutputStream& flux) { return flux.writeText (texte, false, false, nullptr); }, transaction);
}

juce::Result ecrirePng (const juce::Image& image, const juce::File& cible, Transaction* transaction)
{
    return ecrireAtomique (
        cible, [&image] (juce::OutputStream& flux) { return juce::PNGImageFormat().writeImageToStream (image, flux); },
        transaction);
}
}
