/*
 * Renders an audio file through a plug-in module into another file. Block size, bit depth, output,
 * id=value pairs and module are checked first and refused with codeRefus. Only then does the long
 * work start: an optional Auto pass over the input, then rendre, whose failures give codeEchec.
 * Settings reach rendre as one ordered list.
 */
#include "hote/AnalyseFichier.h"
#include "hote/ChoixModule.h"
#include "hote/Commandes.h"
#include "hote/EcritureAudio.h"
#include "hote/Rendu.h"

#include <iostream>
#include <unistd.h>

namespace hote
{
namespace
{
// Far above any host's block size, and small enough that a block's buffer stays a few hundred kB.
constexpr int blocMaximum = 65536;

// Redraws over itself by the carriage return. `fraction` must stay within 0 to 1, as a negative
// length cast to size_t would be huge; 0.5 gives 20 marks, 20 dots and 50%.
void afficherProgression (double fraction)
{
    const int largeur = 40;
    const int plein = (int) (fraction * largeur);
    std::cerr << "\r[" << std::string ((size_t) plein, '#') << std::string ((size_t) (largeur - plein), '.') << "] "
              << (int) (fraction * 100.0) << "%" << std::flush;
}
}

int commandeRendu (const ArgumentsLus& a)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto entree = cwd.getChildFile (a.positionnels[0]);
    const auto sortie = cwd.getChildFile (a.positionnels[1]);

    OptionsRendu options;
    const auto bloc = lireEntier (a.valeur ("block"));
    if (! bloc || *bloc < 1 || *bloc > blocMaximum)
        return refuser ("--block needs a whole number of samples from 1 to " + juce::String (blocMaximum));
    options.tailleBloc = *bloc;
    // Without --bits the option stays empty, and the check of the output below receives it so.
    if (a.contient ("bits"))
    {
        options.bits = lireEntier (a.valeur ("bits"));
        if (! options.bits)
            return refuser ("--bits needs a whole number of bits, got \"" + a.valeur ("bits") + "\"");
    }
    if (auto r = verifierSortieAudio (sortie, options.bits); r.failed())
        return refuser (r.getErrorMessage());

    std::vector<std::pair<juce::String, juce::String>> donnes;
    // The first two words are the input and the output; settings start at the third.
    for (int i = 2; i < a.positionnels.size(); ++i)
    {
        const auto& p = a.positionnels[i];
        if (! p.contains ("="))
            return refuser ("expected id=value, got \"" + p + "\"");
        // Split at the first sign only, so a value may hold others: "a=b=c" gives "a" and "b=c".
        donnes.emplace_back (p.upToFirstOccurrenceOf ("=", false, false), p.fromFirstOccurrenceOf ("=", false, false));
    }

    juce::File module;
    if (auto r = choisirModule (a, module); r.failed())
        return refuser (r.getErrorMessage());

    if (a.contient ("auto"))
    {
        // What one click on Auto would set, applied before the values given on the line.
        AnalyseFichier analyse;
        if (auto r = analyserFichier (entree, analyse); r.failed())
            return echouer (r.getErrorMessage());
        const auto& reponse = analyse.autoReglage;
        if (! reponse.applique)
            return echouer (reponse.message);
        for (const auto& [id, valeur] : reponse.reglages)
            options.parametres.emplace_back (id, juce::String (valeur));
        std::cout << reponse.message << std::endl;
    }
    // Appended last, so that an id set by Auto and on the line ends with the line's value.
    options.parametres.insert (options.parametres.end(), donnes.begin(), donnes.end());

    // Standard error sent to a file or a pipe gets no bar, whose carriage returns only make sense
    // on a terminal.
    const bool terminal = isatty (STDERR_FILENO) != 0;
    const auto r = rendre (module, entree, sortie, options, terminal ? std::function<void (double)> (afficherProgression) : nullptr);
    // Leaves the bar's line, so that an error message starts on a line of its own.
    if (terminal)
        std::cerr << std::endl;
    return r.wasOk() ? 0 : echouer (r.getErrorMessage());
}
}
