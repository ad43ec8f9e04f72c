/*
 * Measures one file through analyserFichier and prints its loudness, its true peak and Auto's
 * answer on standard output. A failed analysis returns through echouer before anything is printed,
 * so standard output holds either the whole report or nothing.
 */
#include "hote/AnalyseFichier.h"
#include "hote/Commandes.h"

#include <iostream>

namespace hote
{
int commandeAnalyse (const ArgumentsLus& a)
{
    AnalyseFichier analyse;
    if (auto r = analyserFichier (juce::File::getCurrentWorkingDirectory().getChildFile (a.positionnels[0]), analyse); r.failed())
        return echouer (r.getErrorMessage());

    std::cout << "Integrated loudness  "
              << (analyse.sonieValide ? juce::String (analyse.sonie, 1) + " LUFS" : juce::String ("not measurable (silence)")) << '\n'
              << "True peak            " << juce::String (analyse.creteVraie, 1) << " dBTP\n"
              << "Auto hears           " << juce::String (analyse.autoReglage.secondesEntendues, 1) << " s of non-silent audio\n"
              << "Auto                 " << analyse.autoReglage.message << '\n';
    // Printed as id=value pairs on one line, the form commandeRendu takes for its parameters.
    if (analyse.autoReglage.applique)
    {
        std::cout << "Settings            ";
        for (const auto& [id, valeur] : analyse.autoReglage.reglages)
            std::cout << ' ' << id << '=' << juce::String (valeur);
        std::cout << '\n';
    }
    std::cout << std::flush;
    return 0;
}
}
