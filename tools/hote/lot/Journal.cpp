/*
 * Keeps an append-only text record of rendered outputs, by which a caller can tell whether files
 * on disk are still as they were noted. Reading fills a map keyed by each line's first output
 * path, noting appends to the file and then updates that map, and the two queries consult the map
 * only. Earlier records therefore count only once lire has run. Files are compared by what stat
 * reports, never by their contents.
 */
#include "hote/lot/Journal.h"
#include "hote/fichiers/Octets.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hote
{
namespace
{
// A line: the settings' hash, then each output's path, size and time, then the CSV row, then
// whether it conforms, all separated by tabs; a field's backslashes, tabs and line breaks
// escaped. A line of an earlier version, without the last field, is of a file that conformed.
constexpr const char* motConforme = "conforms";
constexpr const char* motNonConforme = "does not conform";
// Tabs and line breaks become a backslash and a letter, so a raw tab in the file can only separate
// fields and a raw newline can only end a line.
std::string echapper (const std::string& s)
{
    std::string e;
    for (const char c : s)
    {
        if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
            e.push_back ('\\');
        e.push_back (c == '\t' ? 't' : c == '\n' ? 'n'
                                   : c == '\r'   ? 'r'
                                                 : c);
    }
    return e;
}

std::string desechapper (const std::string& e)
{
    std::string s;
    for (size_t i = 0; i < e.size(); ++i)
    {
        // A lone backslash at the very end has nothing to pair with and is kept as it is.
        if (e[i] != '\\' || i + 1 == e.size())
        {
            s.push_back (e[i]);
            continue;
        }
        const char c = e[++i];
        s.push_back (c == 't' ? '\t' : c == 'n' ? '\n'
                                   : c == 'r'   ? '\r'
                                                : c);
    }
    return s;
}

// Splits before unescaping: the reverse order would turn an escaped tab into a separator. It
// starts with one empty field, so a line with n separators gives n + 1 fields, empty ones
// included.
std::vector<std::string> champs (const std::string& ligne)
{
    std::vector<std::string> c (1);
    for (size_t i = 0; i < ligne.size(); ++i)
    {
        if (ligne[i] == '\\' && i + 1 < ligne.size())
        {
            // The pair is copied whole, so that an escaped backslash cannot make the character
            // after it look escaped.
            c.back().append (ligne, i, 2);
            ++i;
        }
        else if (ligne[i] == '\t')
            c.emplace_back();
        else
            c.back().push_back (ligne[i]);
    }
    for (auto& x : c)
        x = desechapper (x);
    return c;
}

std::optional<juce::int64> entier (const std::string& s)
{
    juce::int64 n = 0;
    const auto [fin, erreur] = std::from_chars (s.data(), s.data() + s.size(), n);
    // The whole field must be a number from zero up: "12x" stops early, an overflow sets the
    // error, and "-3" parses but is refused.
    if (s.empty() || erreur != std::errc() || fin != s.data() + s.size() || n < 0)
        return std::nullopt;
    return n;
}
}

juce::Result Journal::lire()
{
    // Cleared before the file is looked for, so a missing journal succeeds with an empty map.
    lignes.clear();
    if (! existe (fichier.getFullPathName()))
        return juce::Result::ok();
    juce::MemoryBlock contenu;
    if (! fichier.loadFileAsData (contenu))
        return juce::Result::fail ("cannot read " + lisible (fichier.getFullPathName()));
    const std::string tout ((const char*) contenu.getData(), contenu.getSize());
    size_t debut = 0;
    // Only text ended by a newline counts as a line; a tail without one is not read.
    for (auto fin = tout.find ('\n'); fin != std::string::npos; debut = fin + 1, fin = tout.find ('\n', debut))
    {
        // A line the journal cannot read (cut short by a crash, or edited) keeps nothing.
        auto c = champs (tout.substr (debut, fin - debut));
        LigneJournal l;
        // With n outputs a line has 1 + 3n + 2 fields, a multiple of three, and one without the
        // last field has 3n + 2, which never is. One output gives 6 or 5, two give 9 or 8, so the
        // count alone tells the forms apart.
        if (c.size() >= 6 && c.size() % 3 == 0)
        {
            if (c.back() != motConforme && c.back() != motNonConforme)
                continue;
            l.conforme = c.back() == motConforme;
            c.pop_back();
        }
        // Past this check there is at least one group of path, size and time, which the use of the
        // first output below relies on.
        if (c.size() < 5 || (c.size() - 2) % 3 != 0)
            continue;
        l.empreinte = depuisOctets (c[0]);
        bool lisibleLigne = true;
        for (size_t i = 1; i + 2 < c.size(); i += 3)
        {
            const auto taille = entier (c[i + 1]), modifie = entier (c[i + 2]);
            if (! taille || ! modifie)
                lisibleLigne = false;
            else
                l.sorties.push_back ({ depuisOctets (c[i]), *taille, *modifie });
        }
        l.csv = depuisOctets (c.back());
        // A later line with the same first output replaces the earlier one, so the last render
        // noted wins.
        if (lisibleLigne)
            lignes[l.sorties.front().chemin] = l;
    }
    return juce::Result::ok();
}

// The record needs at least one output, since the first one's path is its key.
juce::Result Journal::noter (const LigneJournal& l)
{
    std::string ligne = echapper (octets (l.empreinte));
    for (const auto& s : l.sorties)
        ligne += "\t" + echapper (octets (s.chemin)) + "\t" + std::to_string (s.taille) + "\t" + std::to_string (s.modifie);
    ligne += "\t" + echapper (octets (l.csv)) + "\t" + (l.conforme ? motConforme : motNonConforme) + "\n";

    const auto echec = [this] (int erreur) {
        return juce::Result::fail ("cannot write " + lisible (fichier.getFullPathName()) + ": " + juce::String (std::strerror (erreur)));
    };
    const int fd = ::open (octets (fichier.getFullPathName()).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return echec (errno);
    // One write of a line under PIPE_BUF's order of size lands whole with O_APPEND; fsync makes it
    // survive a crash of the machine right after.
    const bool ecrit = ::write (fd, ligne.data(), ligne.size()) == (ssize_t) ligne.size() && ::fsync (fd) == 0;
    // Saved before the close, which may itself change errno.
    const int erreur = errno;
    ::close (fd);
    if (! ecrit)
        return echec (erreur);
    // The map changes only after the line is written and synced, so a failure leaves it as it was.
    lignes[l.sorties.front().chemin] = l;
    return juce::Result::ok();
}

// Returns the record only if it conforms, has the same settings hash, and lists the same outputs
// in the same order, each still matching its noted state. The pointer refers into the map, so a
// later lire invalidates it.
const LigneJournal* Journal::intacte (const juce::String& empreinte, const juce::StringArray& sorties) const
{
    const auto l = lignes.find (sorties[0]);
    if (l == lignes.end() || ! l->second.conforme || l->second.empreinte != empreinte || (int) l->second.sorties.size() != sorties.size())
        return nullptr;
    for (int i = 0; i < sorties.size(); ++i)
    {
        const auto& notee = l->second.sorties[(size_t) i];
        const auto maintenant = constater (sorties[i]);
        if (notee.chemin != sorties[i] || ! maintenant || ! (*maintenant == notee))
            return nullptr;
    }
    return &l->second;
}

// Looser than intacte: the file may be any output of a record, not just its first, and whether
// that record conforms does not matter.
bool Journal::connait (const juce::String& empreinte, const juce::String& chemin) const
{
    const auto maintenant = constater (chemin);
    if (! maintenant)
        return false;
    for (const auto& [_, l] : lignes)
        if (l.empreinte == empreinte)
            for (const auto& s : l.sorties)
                if (s == *maintenant)
                    return true;
    return false;
}

// Gives nothing for a missing path or for anything but a regular file, such as a directory; a
// symbolic link is followed to its target.
std::optional<SortieJournal> Journal::constater (const juce::String& chemin)
{
    struct stat s
    {};
    if (::stat (octets (chemin).c_str(), &s) != 0 || ! S_ISREG (s.st_mode))
        return std::nullopt;
    // Seconds are widened to 64 bits before the multiplication, and the time is kept in
    // nanoseconds: 2 s and 5 ns give 2000000005.
    return SortieJournal { chemin, (juce::int64) s.st_size, (juce::int64) s.st_mtim.tv_sec * 1000000000 + s.st_mtim.tv_nsec };
}
}
