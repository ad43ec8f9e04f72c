// orvane-unites-lv2 URI CONTACT DSP.TTL: completes an LV2 bundle's description with what JUCE does
// not write: the parameters' units and steps, so that LV2 hosts show and step them as VST3 hosts
// do, and the plug-in's class, under which hosts file it (VST3 hosts under Dynamics and
// Mastering). It also gives the maintainer the e-mail CONTACT, as a mailto: IRI: JUCE writes the
// e-mail between angle brackets as it is, and an empty or bare one is a relative IRI, which hosts
// resolve against the file (lv2info showed the path of dsp.ttl as the author's e-mail). JUCE's
// build step writes dsp.ttl afresh each time; this runs after it, and replaces the file whole.
#include "parametres/Definitions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void ecrireUnite (std::FILE* f, const DefinitionParametre& d)
{
    if (std::strcmp (d.unite, "dB") == 0)
        std::fputs ("units:db", f);
    else if (std::strcmp (d.unite, "%") == 0)
        std::fputs ("units:pc", f);
    else
        std::fprintf (f, "[ a units:Unit ; rdfs:label \"%s\" ; units:symbol \"%s\" ; units:render \"%%.%df %s\" ]",
                      d.unite, d.unite, d.decimales, d.unite);
}

void ecrireComplements (std::FILE* f, const char* uri)
{
    std::fprintf (f, "\n@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                     "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                     "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                     "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                     "@prefix plug:  <%s:> .\n",
                  uri);
    std::fprintf (f, "\n<%s>\n\ta lv2:LimiterPlugin .\n", uri);
    for (const auto& d : definitionsParametres)
    {
        if (d.interrupteur)
            continue; // already a toggle
        std::fprintf (f, "\nplug:%s\n\tunits:unit ", d.id);
        ecrireUnite (f, d);
        std::fprintf (f, " ;\n\tpprop:rangeSteps %ld", std::lround ((d.fin - d.debut) / d.pas) + 1);
        if (d.decimales == 0)
            std::fputs (" ;\n\tlv2:portProperty lv2:integer", f);
        std::fputs (" .\n", f);
    }
}

int echec (const std::string& chemin, int erreur)
{
    std::fprintf (stderr, "orvane-unites-lv2: %s: %s\n", chemin.c_str(), std::strerror (erreur));
    return 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 4 || argv[2][0] == '\0' || std::strpbrk (argv[2], "<> \t\n:") != nullptr)
    {
        std::fputs ("usage: orvane-unites-lv2 URI CONTACT DSP.TTL (CONTACT an e-mail address)\n", stderr);
        return 2;
    }
    const std::string chemin = argv[3];

    std::string texte;
    struct stat etat;
    {
        std::FILE* f = std::fopen (chemin.c_str(), "rb");
        if (f == nullptr)
            return echec (chemin, errno);
        if (fstat (fileno (f), &etat) != 0)
        {
            const int erreur = errno;
            std::fclose (f);
            return echec (chemin, erreur);
        }
        char bloc[4096];
        for (size_t n; (n = std::fread (bloc, 1, sizeof (bloc), f)) > 0;)
            texte.append (bloc, n);
        const bool lu = std::ferror (f) == 0;
        std::fclose (f);
        if (! lu)
            return echec (chemin, EIO);
    }

    // The maintainer is the description's one foaf:mbox.
    const std::string cle = "foaf:mbox <";
    const auto debut = texte.find (cle);
    const auto fin = debut == std::string::npos ? debut : texte.find ('>', debut + cle.size());
    if (fin == std::string::npos)
    {
        std::fprintf (stderr, "orvane-unites-lv2: %s: no maintainer's foaf:mbox to set\n", chemin.c_str());
        return 1;
    }
    texte.replace (debut + cle.size(), fin - debut - cle.size(), std::string ("mailto:") + argv[2]);

    // Under a hidden name beside it until complete, so that no host ever reads half a description.
    const auto barre = chemin.rfind ('/');
    const auto dossier = barre == std::string::npos ? std::string() : chemin.substr (0, barre + 1);
    const auto nom = barre == std::string::npos ? chemin : chemin.substr (barre + 1);
    std::string temporaire = dossier + "." + nom + ".XXXXXX";
    const int fd = mkstemp (temporaire.data());
    if (fd < 0)
        return echec (temporaire, errno);
    // mkstemp makes it private; the description keeps the permissions JUCE's step gave it.
    std::FILE* f = fchmod (fd, etat.st_mode & 07777) == 0 ? fdopen (fd, "wb") : nullptr;
    if (f == nullptr)
    {
        const int erreur = errno;
        close (fd);
        unlink (temporaire.c_str());
        return echec (temporaire, erreur);
    }
    std::fwrite (texte.data(), 1, texte.size(), f);
    ecrireComplements (f, argv[1]);
    const bool ecrit = std::ferror (f) == 0;
    if (std::fclose (f) != 0 || ! ecrit || std::rename (temporaire.c_str(), chemin.c_str()) != 0)
    {
        const int erreur = errno != 0 ? errno : EIO;
        unlink (temporaire.c_str());
        return echec (ecrit ? chemin : temporaire, erreur);
    }
    return 0;
}
