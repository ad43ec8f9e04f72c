#include "hote/lot/Verrou.h"
#include "hote/fichiers/Octets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hote
{
Verrou::~Verrou()
{
    if (fd < 0)
        return;
    // Removed while still held, so that no other run can take a lock on a file about to go.
    ::unlink (chemin.c_str());
    ::close (fd);
}

juce::Result Verrou::prendre (const juce::File& dossier)
{
    chemin = octets (dossier.getChildFile (nom).getFullPathName());
    const auto lieu = lisible (dossier.getFullPathName());
    const auto echec = [&] (int erreur) { return juce::Result::fail ("cannot lock " + lieu + ": " + juce::String (std::strerror (erreur))); };
    for (;;)
    {
        fd = ::open (chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return echec (errno);
        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            const int erreur = errno;
            char texte[32] = {};
            const auto n = ::pread (fd, texte, sizeof (texte) - 1, 0);
            ::close (fd);
            fd = -1;
            if (erreur != EWOULDBLOCK)
                return echec (erreur);
            const auto pid = juce::String (texte, (size_t) std::max<ssize_t> (0, n)).trim();
            return juce::Result::fail ("another orvane-hote is writing into " + lieu
                                       + (pid.containsOnly ("0123456789") && pid.isNotEmpty() ? " (pid " + pid + ")" : juce::String()));
        }
        struct stat tenu
        {
        }, la {};
        if (::fstat (fd, &tenu) == 0 && ::stat (chemin.c_str(), &la) == 0 && tenu.st_dev == la.st_dev && tenu.st_ino == la.st_ino)
            break;
        ::close (fd); // its holder removed it as we opened it: the lock is on the next one
        fd = -1;
    }
    const auto pid = std::to_string (::getpid()) + "\n";
    if (::ftruncate (fd, 0) != 0 || ::pwrite (fd, pid.data(), pid.size(), 0) != (ssize_t) pid.size())
    {
        // The lock holds without its pid: another run's message then names no process.
    }
    return juce::Result::ok();
}
}
